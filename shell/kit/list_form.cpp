/*
 * Builds a list window from its design. The constructor turns each design action into a keyed
 * QAction held in the matching public pointer, then lays out one button per panel action. Picker
 * mode is not a flag: it is read from whether actionPanel is hidden, so the opener sets it after
 * construction. addGrid appends the grid to `outer` below whatever the window added, and wires
 * double click and Enter to gridDblClick and gridKeyPress. takeWidths runs before each step that
 * replaces, clears, prints, exports or stores table_, so the column sizes the user dragged
 * survive.
 */
#include "shell/kit/list_form.h"

#include <QAction>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "controls/xi_button.h"
#include "platform/dialogs.h"
#include "platform/modal_result.h"
#include "shell/kit/action_button.h"
#include "shell/print_preview_form.h"

namespace qb::kit {

namespace {

struct StandardAction {
  const char* caption;
  Qt::Key key;
};

// Delete and Cancel share F4, and addListAction puts both into deleteAction.
StandardAction standard(ListAct act) {
  switch (act) {
    case ListAct::Insert: return {"加入 F2", Qt::Key_F2};
    case ListAct::Update: return {"更改 F3", Qt::Key_F3};
    case ListAct::Delete: return {"刪除 F4", Qt::Key_F4};
    case ListAct::Cancel: return {"注銷 F4", Qt::Key_F4};
    case ListAct::Export: return {"輸出 F5", Qt::Key_F5};
    case ListAct::Import: return {"輸入 F6", Qt::Key_F6};
    case ListAct::Print: return {"列印 F11", Qt::Key_F11};
    case ListAct::Help: return {"說明 F1", Qt::Key_F1};
    case ListAct::Close: return {"關閉 Esc", Qt::Key_Escape};
  }
  // Reached only for a value outside the enumerators: an empty caption and no key.
  return {"", Qt::Key_unknown};
}

}  // namespace

ListForm::ListForm(ShellContext& ctx, ListDesign design, qb::GridTable& table, QWidget* owner)
    : qb::Form(owner), ctx_(ctx), design_(std::move(design)), table_(table) {
  setObjectName(design_.objectName);
  setWindowTitle(design_.title);
  resize(design_.size);
  outer = new QVBoxLayout(this);
  // All actions are created before addPanel, which reads their pointers; keysOnly actions get a
  // key but no button.
  for (const ListAction& a : design_.panel) addListAction(a);
  for (const ListAction& a : design_.keysOnly) addListAction(a);
  addPanel();
  setWindowState(windowState() | Qt::WindowMaximized);
}

ListForm::~ListForm() = default;

QAction* ListForm::addListAction(const ListAction& a) {
  const StandardAction s = standard(a.act);
  // A design's own caption drops the key entirely, so such an action runs only from its button.
  const bool own = !a.caption.isEmpty();
  const QString caption = own ? a.caption : QString::fromUtf8(s.caption);
  const QKeySequence key = own ? QKeySequence() : QKeySequence(s.key);
  switch (a.act) {
    // The pointer is assigned and returned in one step; a second entry of the same kind replaces
    // the pointer.
    case ListAct::Insert: return insertAction = addKeyAction(caption, key, [this] { insertActionExecute(); });
    case ListAct::Update: return updateAction = addKeyAction(caption, key, [this] { updateActionExecute(); });
    case ListAct::Delete:
    case ListAct::Cancel: return deleteAction = addKeyAction(caption, key, [this] { deleteActionExecute(); });
    case ListAct::Export: return exportAction = addKeyAction(caption, key, [this] { exportActionExecute(); });
    case ListAct::Import: return importAction = addKeyAction(caption, key, [this] { importActionExecute(); });
    case ListAct::Print: return printAction = addKeyAction(caption, key, [this] { printActionExecute(); });
    case ListAct::Help: return helpAction = addKeyAction(caption, key, [this] { helpActionExecute(); });
    case ListAct::Close: return closeAction = addKeyAction(caption, key, [this] { closeActionExecute(); });
  }
  return nullptr;
}

void ListForm::addPanel() {
  actionPanel = new QWidget(this);
  actionPanel->setObjectName("actionPanel");
  panelRow_ = new QHBoxLayout(actionPanel);
  for (const ListAction& a : design_.panel) {
    QAction* action = nullptr;
    switch (a.act) {
      case ListAct::Insert: action = insertAction; break;
      case ListAct::Update: action = updateAction; break;
      case ListAct::Delete:
      case ListAct::Cancel: action = deleteAction; break;
      case ListAct::Export: action = exportAction; break;
      case ListAct::Import: action = importAction; break;
      case ListAct::Print: action = printAction; break;
      case ListAct::Help: action = helpAction; break;
      case ListAct::Close: action = closeAction; break;
    }
    QWidget* button = nullptr;
    // The design's look picks the button kind; PlainFocus is the only look whose push buttons take
    // the focus.
    if (design_.look == ButtonLook::Xi) {
      button = panelActionButton(action, actionPanel, a.hint);
    } else {
      button = actionPushButton(action, actionPanel, a.hint, design_.look == ButtonLook::PlainFocus);
    }
    panelRow_->addWidget(button);
    // Kept in panel order so panelButton can find a button by its action.
    buttons_.emplace_back(a.act, button);
  }
  // The stretch after the last button holds the buttons at the left.
  panelRow_->addStretch();
  outer->addWidget(actionPanel);
}

QWidget* ListForm::panelButton(ListAct act) const {
  for (const auto& [a, button] : buttons_)
    if (a == act) return button;
  return nullptr;
}

void ListForm::applyRights(const rights::ListRights& r) {
  if (insertAction) insertAction->setEnabled(r.insert);
  // Update keeps its current enabled state unless the rights give it, while insert and delete
  // always follow the rights.
  if (updateAction && r.updateGiven) updateAction->setEnabled(r.update);
  if (deleteAction) deleteAction->setEnabled(r.remove);
}

bool ListForm::pickerMode() const { return actionPanel->isHidden(); }

bool ListForm::may(const QAction* action) const { return !pickerMode() && action && action->isEnabled(); }

qb::StringGrid* ListForm::addGrid(bool sortByTitle) {
  grid = new qb::StringGrid(this);
  grid->setRowSelect(true);
  grid->setColSizing(true);
  // Title sorting is wired only on request, and it sorts table_ rather than the widget rows.
  if (sortByTitle) {
    grid->setTitleSort(true);
    sortTableOnTitleClick(*grid, table_, design_.idColumn);
  }
  outer->addWidget(grid, 1);
  // Stored widths go into the table before showTable, so the first display already uses them; grid
  // code 0 skips the lookup.
  if (design_.gridCode != 0) restoreListWidths(table_, ctx_.records, design_.gridCode);
  showTable(*grid, table_, design_.idColumn);
  connect(grid, &qb::StringGrid::cellDoubleClicked, this, [this](int c, int r) { gridDblClick(c, r); });
  grid->setKeyHook([this](int key, Qt::KeyboardModifiers) {
    // Only Return and Enter are taken (true); every other key gets false.
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
    gridKeyPress();
    return true;
  });
  return grid;
}

qb::GridTable::RecordId ListForm::selectedId() const { return selectedRecord(*grid, table_); }

qb::GridTable::RecordId ListForm::chosenId() {
  const qb::GridTable::RecordId id = selectedId();
  // An id of 0 means no data row is selected, and the message tells the user so.
  if (id == 0) showMessageBox(QStringLiteral("沒有選擇資料."), this);
  return id;
}

void ListForm::takeWidths() { takeColumnWidths(table_, *grid, design_.idColumn); }

void ListForm::showList() { showTable(*grid, table_, design_.idColumn); }

void ListForm::showFound(qb::GridTable found) {
  // The grid's current widths are taken first, so the copy below carries what the user sees now.
  takeWidths();
  found.setHiddenColumnWidth(table_.hiddenColumnWidth());
  // The copy stops at the smaller column count: with 5 old columns and 4 found ones, columns 0 to
  // 3 keep their widths.
  for (int c = 0; c < table_.columnCount() && c < found.columnCount(); ++c)
    found.setColumnWidth(c, table_.columnWidth(c));
  table_ = std::move(found);
  showList();
}

void ListForm::emptyTable() {
  takeWidths();
  // Only the rows go, so the columns and the widths just taken stay for the next result.
  table_.clearRows();
}

QString ListForm::printCaption() const { return windowTitle(); }

void ListForm::exportActionExecute() {
  takeWidths();
  exportGridToExcel(this, table_, actionPanel, exportVariant());
}

void ListForm::printActionExecute() {
  // A picker prints nothing.
  if (pickerMode()) return;
  takeWidths();
  const ListPrint& p = design_.print;
  // The preview's callback commits what the preview stored; gridFont passes the grid's font,
  // otherwise nullopt leaves the preview's own.
  runPrintPreview(this, table_, shopName, printCaption(), printSubtitle(), p.y, p.lastTextColumn, p.landscapeAbove,
                  [this](TPrintPreviewForm&) { ctx_.commit(); },
                  p.gridFont ? std::optional<QFont>(grid->font()) : std::nullopt);
}

void ListForm::helpActionExecute() { openHelpPage(ctx_, design_.helpPage, this); }

void ListForm::closeActionExecute() {
  // Widths are stored and committed only with a grid code and outside a picker, but the window
  // closes with mrCancel in every case.
  if (design_.gridCode != 0 && !pickerMode()) {
    takeWidths();
    storeListWidths(table_, ctx_.records, design_.gridCode);
    ctx_.commit();
  }
  setModalResult(qb::mrCancel);
}

void ListForm::gridDblClick(int col, int row) {
  // When the id column is shown, grid column 0 holds it, so data cells start at 1; clicks on the
  // id column, on title rows or past the last row are ignored.
  const int firstCol = design_.idColumn == IdColumn::Shown ? 1 : 0;
  if (col < firstCol || row < table_.titleRows() || row >= table_.rowCount()) return;
  if (pickerMode())
    gridKeyPress();
  else
    updateActionExecute();
}

void ListForm::gridKeyPress() {
  // In a picker, Enter with no selected row does nothing.
  if (!pickerMode())
    updateActionExecute();
  else if (selectedId() != 0)
    setModalResult(qb::mrOk);
}

}  // namespace qb::kit
