#include "catalogue/window/package_list_form.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "catalogue/package_rules.h"
#include "catalogue/product_rules.h"
#include "catalogue/window/package_form.h"
#include "engine286/insert_record.h"
#include "model/package.h"
#include "model/vexal_cursor.h"
#include "platform/cp950.h"
#include "platform/dialogs.h"
#include "platform/modal_result.h"
#include "shell/table_grid.h"

namespace {
std::string bytes(const QString& s) { return qb::toCp950(s); }

TXiButton* plainButton(const QString& caption, QWidget* parent) {
  auto* b = new TXiButton(caption, parent);
  b->setMinimumSize(96, 40);
  return b;
}
}  // namespace

TPackageListForm::TPackageListForm(ShellContext& ctx, QWidget* owner)
    : qb::Form(owner), ctx_(ctx), table_(catalogue::packageListTable()) {
  setObjectName("PackageListForm");
  setWindowTitle(QStringLiteral("套餐列表"));
  resize(800, 600);
  auto* outer = new QVBoxLayout(this);

  closeAction = addKeyAction(QStringLiteral("關閉 Esc"), Qt::Key_Escape, [this] { closeActionExecute(); });
  helpAction = addKeyAction(QStringLiteral("說明 F1"), Qt::Key_F1, [this] { helpActionExecute(); });

  auto* actions = new QHBoxLayout;
  insertButton = plainButton(QStringLiteral("加入"), this);
  updateButton = plainButton(QStringLiteral("更改"), this);
  deleteButton = plainButton(QStringLiteral("刪除"), this);
  closeButton = plainButton(QString(), this);
  closeButton->setAction(closeAction);
  for (QWidget* b : {insertButton, updateButton, deleteButton, closeButton}) actions->addWidget(b);
  actions->addStretch();
  outer->addLayout(actions);

  outer->addWidget(new QLabel(QStringLiteral("輸入套裝名稱, 然後按 [Enter] 鍵:"), this));
  auto* filter = new QHBoxLayout;
  name = new TALEdit(this);
  name->setMinimumWidth(300);
  filter->addWidget(name);
  canSale = new QCheckBox(QStringLiteral("可銷售"), this);
  canSale->setChecked(true);
  filter->addWidget(canSale);
  filter->addStretch();
  outer->addLayout(filter);

  grid = new qb::StringGrid(this);
  grid->setRowSelect(true);
  grid->setColSizing(true);
  grid->setDefaultRowHeight(28);
  outer->addWidget(grid, 1);

  connect(insertButton, &TXiButton::clicked, this, [this] { insertButtonClick(); });
  connect(updateButton, &TXiButton::clicked, this, [this] { updateButtonClick(); });
  connect(deleteButton, &TXiButton::clicked, this, [this] { deleteButtonClick(); });
  connect(canSale, &QCheckBox::clicked, this, [this] { canSaleClick(); });
  name->setKeyPressHandler([this](QChar& key) { nameKeyPress(key); });
  connect(grid, &qb::StringGrid::cellDoubleClicked, this, [this](int, int row) {
    if (row >= 1) updateButtonClick();
  });
  grid->setKeyHook([this](int key, Qt::KeyboardModifiers) {
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
    gridKeyPress();
    return true;
  });

  setWindowState(windowState() | Qt::WindowMaximized);
  setFirstFocus(name);
  loadGrid();
}

void TPackageListForm::applyRights(const rights::ListRights& r) {
  insertButton->setEnabled(r.insert);
  if (r.updateGiven) updateButton->setEnabled(r.update);
  deleteButton->setEnabled(r.remove);
}

void TPackageListForm::loadGrid() {
  catalogue::PackageFilter f;
  f.name = catalogue::trimmed(bytes(name->text()));
  f.canSale = canSale->isChecked();
  if (grid->colCount() == table_.columnCount()) takeColumnWidths(table_, *grid);  // widths the user dragged
  catalogue::fillPackageTable(f, table_);
  showTable(*grid, table_);
}

dbReference<Package> TPackageListForm::selectedPackage() const {
  return dbReference<Package>(selectedRecord(*grid, table_));
}

void TPackageListForm::insertButtonClick() {
  if (!insertButton->isEnabled()) return;
  editPackage({});
}

void TPackageListForm::updateButtonClick() {
  if (!updateButton->isEnabled()) return;
  const dbReference<Package> ref = selectedPackage();
  vexalCursor<Package> stored;
  if (ref.getOid() == 0 || !stored.moveToExisting(ref)) {
    showMessageBox(QStringLiteral("沒有選擇資料."), this);
    return;
  }
  editPackage(ref);
}

void TPackageListForm::editPackage(dbReference<Package> ref) {
  const bool adding = ref.getOid() == 0;
  dbReference<Package> saved;
  {
    TPackageForm editor(ctx_, this);
    if (!adding) editor.showPackage(ref);
    while (editor.execute() == qb::mrOk) {
      vexalCursor<Package> c(cursorWritable);
      if (!adding && !c.moveToExisting(ref)) break;
      const std::string typed = bytes(editor.name->text());
      if ((adding || typed != (c.record.name ? c.record.name : "")) && catalogue::packageNameTaken(typed)) {
        showMessageBox(QStringLiteral("名稱已存在"), this);
        continue;
      }
      if (adding) {
        Package record;
        if (!editor.storePackage(record)) continue;
        saved = insertRecord(record);
      } else {
        if (!editor.storePackage(c.record)) continue;
        c.storeCurrent();
        saved = ref;
      }
      break;
    }
  }
  // The editor is gone: end the transaction, then show what it left.
  if (saved.getOid() != 0)
    ctx_.commit();
  else
    ctx_.rollback();
  loadGrid();
  if (saved.getOid() != 0) selectRecord(*grid, table_, saved.getOid());
}

void TPackageListForm::deleteButtonClick() {
  if (!deleteButton->isEnabled()) return;
  const dbReference<Package> ref = selectedPackage();
  const int row = grid->row();
  if (ref.getOid() == 0) {
    showMessageBox(QStringLiteral("沒有選擇資料."), this);
    return;
  }
  const QString packageName = QString::fromStdString(table_.cell(1, row));
  if (!askYesNo(QStringLiteral("刪除套裝 '") + packageName + QStringLiteral("' 嗎?"), this)) return;
  catalogue::removePackage(ref);
  table_.removeRow(row);
  showTable(*grid, table_);
  ctx_.commit();
}

void TPackageListForm::gridKeyPress() {
  if (selectedPackage().getOid() != 0) setModalResult(qb::mrOk);
}

void TPackageListForm::nameKeyPress(QChar& key) {
  if (key != QChar('\r')) return;
  key = QChar(0);
  loadGrid();
}

void TPackageListForm::canSaleClick() { loadGrid(); }

void TPackageListForm::closeActionExecute() { setModalResult(qb::mrCancel); }

void TPackageListForm::helpActionExecute() { openHelpPage(ctx_, QStringLiteral("\\help\\package.htm"), this); }
