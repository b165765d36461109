#include "catalogue/window/option_list_form.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "catalogue/category_rules.h"
#include "catalogue/window/option_form.h"
#include "engine286/insert_record.h"
#include "model/option.h"
#include "model/vexal_cursor.h"
#include "platform/cp950.h"
#include "platform/dialogs.h"
#include "platform/modal_result.h"
#include "shell/shell_context.h"
#include "shell/table_grid.h"

TOptionListForm::TOptionListForm(ShellContext& ctx, QWidget* owner)
    : qb::Form(owner), ctx_(ctx), table_(catalogue::optionListTable()) {
  setObjectName("OptionListForm");
  setWindowTitle(QStringLiteral("選項列表"));
  resize(800, 600);
  auto* outer = new QVBoxLayout(this);

  QAction* closeAction = addKeyAction(QStringLiteral("關閉 Esc"), Qt::Key_Escape, [this] { closeActionExecute(); });
  addKeyAction(QStringLiteral("說明 F1"), Qt::Key_F1, [this] { helpActionExecute(); });

  auto* panel = new QWidget(this);
  panel->setObjectName("actionPanel");
  auto* ap = new QHBoxLayout(panel);
  insertButton = new TXiButton(QStringLiteral("加入"), panel);
  updateButton = new TXiButton(QStringLiteral("更改"), panel);
  deleteButton = new TXiButton(QStringLiteral("刪除"), panel);
  closeButton = new TXiButton(panel);
  closeButton->setAction(closeAction);
  for (TXiButton* b : {insertButton, updateButton, deleteButton, closeButton}) {
    b->setMinimumSize(96, 40);
    ap->addWidget(b);
  }
  ap->addStretch();
  outer->addWidget(panel);
  connect(insertButton, &TXiButton::clicked, this, [this] { insertButtonClick(); });
  connect(updateButton, &TXiButton::clicked, this, [this] { updateButtonClick(); });
  connect(deleteButton, &TXiButton::clicked, this, [this] { deleteButtonClick(); });

  grid = new qb::StringGrid(this);
  grid->setRowSelect(true);
  grid->setColSizing(true);
  table_.setRowHeight(28);
  outer->addWidget(grid, 1);
  connect(grid, &qb::StringGrid::cellDoubleClicked, this, [this](int c, int r) { gridDblClick(c, r); });
  grid->setKeyHook([this](int key, Qt::KeyboardModifiers) {
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
    gridKeyPress();
    return true;
  });

  setWindowState(windowState() | Qt::WindowMaximized);
  showTable(*grid, table_);  // the design widths, before a fill keeps the user's
  loadGrid();
}

void TOptionListForm::applyRights(const rights::ListRights& r) {
  insertButton->setEnabled(r.insert);
  if (r.updateGiven) updateButton->setEnabled(r.update);
  deleteButton->setEnabled(r.remove);
}

void TOptionListForm::loadGrid() {
  takeColumnWidths(table_, *grid);
  catalogue::fillOptionTable(table_);
  showTable(*grid, table_);
  if (grid->rowCount() > 1 && grid->row() < 1) grid->selectCell(0, 1);
}

std::uint32_t TOptionListForm::selectedOption() const { return selectedRecord(*grid, table_); }

void TOptionListForm::finishEdit(bool saved) {
  if (saved)
    ctx_.commit();
  else
    ctx_.rollback();
  loadGrid();
}

void TOptionListForm::insertButtonClick() {
  if (!insertButton->isEnabled()) return;
  bool saved = false;
  {
    TOptionForm editor(ctx_, this);
    while (editor.showModal() == qb::mrOk) {
      if (catalogue::nameTaken<Option>(editor.nameBytes())) {
        showMessageBox(QStringLiteral("名稱已存在"), this);
        continue;
      }
      Option record;
      if (!editor.storeOption(record)) continue;
      insertRecord(record);
      saved = true;
      break;
    }
  }
  finishEdit(saved);
  if (saved && grid->rowCount() > 1) grid->selectCell(0, grid->rowCount() - 1);
}

void TOptionListForm::updateButtonClick() {
  if (!updateButton->isEnabled()) return;
  const dbReference<Option> ref(selectedOption());
  vexalCursor<Option> stored;
  if (ref.getOid() == 0 || !stored.moveToExisting(ref)) {
    showMessageBox(QStringLiteral("沒有選擇資料."), this);
    return;
  }
  bool saved = false;
  {
    TOptionForm editor(ctx_, this);
    editor.showOption(stored.record);
    const std::string storedName = stored.record.name ? stored.record.name : "";
    while (editor.showModal() == qb::mrOk) {
      const std::string typed = editor.nameBytes();
      if (typed != storedName && catalogue::nameTaken<Option>(typed)) {
        showMessageBox(QStringLiteral("名稱已存在"), this);
        continue;
      }
      vexalCursor<Option> c(cursorWritable);
      if (!c.moveToExisting(ref)) break;
      if (!editor.storeOption(c.record)) continue;
      c.storeCurrent();
      saved = true;
      break;
    }
  }
  finishEdit(saved);
}

void TOptionListForm::deleteButtonClick() {
  if (!deleteButton->isEnabled()) return;
  const int row = grid->row();
  const dbReference<Option> ref(selectedOption());
  vexalCursor<Option> c(cursorWritable);
  if (ref.getOid() == 0 || !c.moveToExisting(ref)) {
    showMessageBox(QStringLiteral("沒有選擇資料."), this);
    return;
  }
  if (!askYesNo(QStringLiteral("刪除選項 '") + qb::fromCp950(c.record.name ? c.record.name : "") +
                    QStringLiteral("' 嗎?"),
                this))
    return;
  c.removeCurrent();
  takeColumnWidths(table_, *grid);
  table_.removeRow(row);
  showTable(*grid, table_);
  ctx_.commit();
}

void TOptionListForm::gridDblClick(int col, int row) {
  if (col < 0 || row < 1 || row >= grid->rowCount()) return;
  if (updateButton->isEnabled()) updateButtonClick();
}

void TOptionListForm::gridKeyPress() {
  if (selectedOption() != 0) setModalResult(qb::mrOk);
}

void TOptionListForm::closeActionExecute() { setModalResult(qb::mrCancel); }

void TOptionListForm::helpActionExecute() { openHelpPage(ctx_, QStringLiteral("\\help\\option.htm"), this); }
