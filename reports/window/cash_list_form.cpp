/*
 * Lists cash-book entries. design() gives the window its panel buttons, a key-only export, the
 * help page, the grid code and the print settings. The constructor adds a date range, a remark
 * search, a 尋找 button, a 現金結餘 label and a Ctrl+R reset action, then loads the grid. loadGrid is
 * the single refresh path: it searches by period and remark or shows the plain list, reads the
 * drawer balance and commits. Insert, update and delete go through TCashForm or a yes/no question,
 * change the book through reports functions, refresh the balance, kick the drawer and reload.
 */
#include "reports/window/cash_list_form.h"

#include <QAction>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <limits>

#include "platform/cp950.h"
#include "platform/dialogs.h"
#include "platform/modal_result.h"
#include "platform/seam.h"
#include "reports/cash_drawer.h"
#include "reports/window/cash_form.h"
#include "reports/window/ledger_parts.h"
#include "reports/window/period_picker.h"
#include "shell/number_format.h"
#include "shell/services.h"

namespace {

qb::kit::ListDesign design() {
  using qb::kit::ListAct;
  return {.objectName = "CashListForm",
          .title = "現金管理列表",
          .size = {792, 561},
          .panel = {{ListAct::Insert, "加入資料"},
                    {ListAct::Update, "更改資料"},
                    {ListAct::Delete, "刪除資料"},
                    {ListAct::Print, "列印資料"},
                    {ListAct::Help},
                    {ListAct::Close}},
          .keysOnly = {{ListAct::Export}},
          .helpPage = "\\help\\cash.htm",
          .gridCode = TCashListForm::kGridCode,
          .print = {.lastTextColumn = 3, .landscapeAbove = std::numeric_limits<int>::max()}};
}

}  // namespace

TCashListForm::TCashListForm(ShellContext& ctx, QWidget* owner) : ListForm(ctx, design(), table, owner) {
  resetAction = addKeyAction("resetAction", QKeySequence(Qt::CTRL | Qt::Key_R), [this] { resetActionExecute(); });
  auto* filters = new QHBoxLayout;
  // fromDate and toDate are the range's own widgets; loadGrid reads the period through
  // period_.stamps().
  period_ = qb::kit::addDateRange(this, filters, 30);
  fromDate = period_.from;
  toDate = period_.to;
  remark = new TALEdit(this);
  searchButton = new QPushButton("尋找", this);
  balance = new QLabel("0", this);
  balance->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  balance->setMinimumWidth(120);
  filters->addWidget(new QLabel("備註:", this));
  filters->addWidget(remark, 1);
  filters->addWidget(searchButton);
  filters->addWidget(new QLabel("現金結餘:", this));
  filters->addWidget(balance);
  outer->addLayout(filters);
  // Enter in the remark field and the 尋找 button both run loadGrid.
  qb::kit::searchOnEnter(remark, [this] { loadGrid(); });
  connect(searchButton, &QPushButton::clicked, this, [this] { searchButtonClick(); });

  // The columns are set before addGrid and the first loadGrid, so the grid is built and filled on
  // them.
  table = reports::cashBookColumns();
  table.setRowHeight(20);
  addGrid(false);
  drawListCells(*grid, {4}, 5);
  loadGrid();
}

void TCashListForm::applyRights(const rights::ListRights& r) {
  ListForm::applyRights(r);
  // Setting the cash to zero changes what the book stands for: the update right governs it.
  if (r.updateGiven) resetAction->setEnabled(r.update);
}

void TCashListForm::showBalance() { balance->setText(formatNumberGrouped(reports::drawerCash())); }

void TCashListForm::loadGrid() {
  const history::StampRange period = period_.stamps();
  // When searchBytes yields bytes, the first of them filters the remark, and the period's stamps
  // are converted to dbDateTime for the search; otherwise showList runs instead.
  if (const auto typed = searchBytes(remark->text()))
    showFound(reports::cashBookList(dbDateTime(static_cast<int4>(period.from)),
                                    dbDateTime(static_cast<int4>(period.to)), typed->front()));
  else
    showList();
  // The balance is reread from the drawer on every reload, before the commit.
  showBalance();
  ctx_.commit();
}

dbReference<Cash> TCashListForm::selectedEntry() const { return dbReference<Cash>(selectedId()); }

void TCashListForm::insertActionExecute() {
  if (!may(insertAction)) return;
  TCashForm dialog(ctx_, this);
  dialog.showCurrentEmployee();
  // Any result other than mrOk leaves the book untouched.
  if (dialog.showModal() != qb::mrOk) return;
  reports::CashValues v;
  dialog.storeCash(v);
  // The new entry's id is kept so its row can be selected again after loadGrid rebuilds the grid.
  const dbReference<Cash> added = reports::insertCashEntry(v);
  showBalance();
  reports::window::kickCashDrawer(ctx_);
  loadGrid();
  selectRecord(*grid, table, added.getOid());
}

void TCashListForm::updateActionExecute() {
  if (!may(updateAction)) return;
  const dbReference<Cash> entry(chosenId());
  // An oid of 0 means no row is chosen; a missing stored entry also ends the update quietly.
  if (entry.getOid() == 0) return;
  const std::optional<reports::CashValues> stored = reports::cashValues(entry);
  if (!stored) return;
  TCashForm dialog(ctx_, this);
  dialog.showCurrentEmployee();
  dialog.showCash(*stored);
  // The read is committed before the dialog waits on the user.
  ctx_.commit();
  if (dialog.showModal() != qb::mrOk) return;
  reports::CashValues v;
  dialog.storeCash(v);
  // If updateCashEntry fails, the balance is not refreshed, the drawer is not kicked and the list
  // is not reloaded.
  if (!reports::updateCashEntry(entry, v)) return;
  showBalance();
  reports::window::kickCashDrawer(ctx_);
  loadGrid();
}

void TCashListForm::deleteActionExecute() {
  if (!may(deleteAction)) return;
  const dbReference<Cash> entry(chosenId());
  if (entry.getOid() == 0) return;
  // rowOf finds the grid row so the question can name the entry by its first cell.
  const int row = table.rowOf(entry.getOid());
  if (!askYesNo("刪除 '" + QString::fromUtf8(table.cell(0, row)) + "' 的資料嗎?", this)) return;
  if (!reports::deleteCashEntry(entry)) return;
  showBalance();
  reports::window::kickCashDrawer(ctx_);
  loadGrid();
}

void TCashListForm::resetActionExecute() {
  if (!may(resetAction)) return;
  if (!askYesNo("把現金改為零嗎?", this)) return;
  // Unlike insert, update and delete, the reset does not call kickCashDrawer.
  reports::resetDrawerCash(currentEmployee, reports::window::stampOf(qb::seam().now()));
  balance->setText("0");
  ctx_.commit();
  loadGrid();
}

void TCashListForm::searchButtonClick() { loadGrid(); }

// A double click changes the entry; Enter does nothing.
void TCashListForm::gridDblClick(int col, int row) {
  // A double click on a title row, or at a negative column, is ignored.
  if (col < 0 || row < table.titleRows()) return;
  updateActionExecute();
}

void registerCashBookWindow(ShellContext& ctx) {
  // The lambda holds ctx by reference, so the ShellContext must outlive the registration; each
  // request builds a fresh form, applies the request's rights and returns its modal result.
  registerWorkWindow(WorkWindow::CashBook, [&ctx](const WorkWindowRequest& request, QWidget* owner) {
    TCashListForm form(ctx, owner);
    form.applyRights(request.rights);
    return form.showModal();
  });
}
