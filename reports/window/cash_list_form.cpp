#include "reports/window/cash_list_form.h"

#include <QAction>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <limits>

#include "platform/cp950.h"
#include "platform/dialogs.h"
#include "platform/modal_result.h"
#include "platform/seam.h"
#include "purchasing/window/list_parts.h"
#include "reports/cash_drawer.h"
#include "reports/window/cash_form.h"
#include "reports/window/ledger_parts.h"
#include "reports/window/period_picker.h"
#include "shell/history_cleanup.h"
#include "shell/number_format.h"
#include "shell/print_preview_form.h"
#include "shell/services.h"
#include "shell/table_grid.h"

TCashListForm::TCashListForm(ShellContext& ctx, QWidget* owner) : qb::Form(owner), ctx_(ctx) {
  setObjectName("CashListForm");
  setWindowTitle("現金管理列表");
  resize(792, 561);
  auto* outer = new QVBoxLayout(this);

  insertAction = addKeyAction("加入 F2", QKeySequence(Qt::Key_F2), [this] { insertActionExecute(); });
  updateAction = addKeyAction("更改 F3", QKeySequence(Qt::Key_F3), [this] { updateActionExecute(); });
  deleteAction = addKeyAction("刪除 F4", QKeySequence(Qt::Key_F4), [this] { deleteActionExecute(); });
  printAction = addKeyAction("列印 F11", QKeySequence(Qt::Key_F11), [this] { printActionExecute(); });
  helpAction = addKeyAction("說明 F1", QKeySequence(Qt::Key_F1), [this] { helpActionExecute(); });
  closeAction = addKeyAction("關閉 Esc", QKeySequence(Qt::Key_Escape), [this] { closeActionExecute(); });
  exportAction = addKeyAction("輸出 F5", QKeySequence(Qt::Key_F5), [] {});
  resetAction = addKeyAction("resetAction", QKeySequence(Qt::CTRL | Qt::Key_R), [this] { resetActionExecute(); });
  actionPanel = purchasing_ui::actionPanel(this, {{insertAction, "加入資料"},
                                                 {updateAction, "更改資料"},
                                                 {deleteAction, "刪除資料"},
                                                 {printAction, "列印資料"},
                                                 {helpAction, QString()},
                                                 {closeAction, QString()}});
  outer->addWidget(actionPanel);

  auto* filters = new QHBoxLayout;
  fromDate = purchasing_ui::datePicker(this);
  toDate = purchasing_ui::datePicker(this);
  const QDate today = qb::seam().now().date();
  toDate->setDate(today);
  fromDate->setDate(today.addDays(-30));
  remark = new TALEdit(this);
  searchButton = new QPushButton("尋找", this);
  balance = new QLabel("0", this);
  balance->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  balance->setMinimumWidth(120);
  filters->addWidget(new QLabel("日期由:", this));
  filters->addWidget(fromDate);
  filters->addWidget(new QLabel("至", this));
  filters->addWidget(toDate);
  filters->addWidget(new QLabel("備註:", this));
  filters->addWidget(remark, 1);
  filters->addWidget(searchButton);
  filters->addWidget(new QLabel("現金結餘:", this));
  filters->addWidget(balance);
  outer->addLayout(filters);
  purchasing_ui::searchOnEnter(remark, [this] { loadGrid(); });
  connect(searchButton, &QPushButton::clicked, this, [this] { searchButtonClick(); });

  grid = new qb::StringGrid(this);
  outer->addWidget(grid, 1);
  reports::window::setUpLedgerGrid(grid, 4, 5);
  table = reports::cashBookColumns();
  table.setRowHeight(20);
  reports::window::applyStoredWidths(table, ctx_.records, kGridCode);
  showTable(*grid, table);
  connect(grid, &qb::StringGrid::cellDoubleClicked, this, [this](int c, int r) { gridDblClick(c, r); });
  setWindowState(windowState() | Qt::WindowMaximized);
  loadGrid();
}

void TCashListForm::applyRights(const rights::ListRights& r) {
  insertAction->setEnabled(r.insert);
  if (r.updateGiven) {
    updateAction->setEnabled(r.update);
    // Setting the cash to zero changes what the book stands for: the update right governs it.
    resetAction->setEnabled(r.update);
  }
  deleteAction->setEnabled(r.remove);
}

void TCashListForm::showBalance() { balance->setText(formatNumberGrouped(reports::drawerCash())); }

void TCashListForm::loadGrid() {
  const history::StampRange period = history::stamps({fromDate->date(), toDate->date()});
  qb::GridTable found = reports::cashBookList(dbDateTime(static_cast<int4>(period.from)),
                                              dbDateTime(static_cast<int4>(period.to)), qb::toCp950(remark->text()));
  reports::window::showFound(*grid, table, std::move(found));
  showBalance();
  ctx_.commit();
}

dbReference<Cash> TCashListForm::selectedEntry() const { return dbReference<Cash>(selectedRecord(*grid, table)); }

void TCashListForm::insertActionExecute() {
  if (!insertAction->isEnabled()) return;
  TCashForm dialog(ctx_, this);
  dialog.showCurrentEmployee();
  if (dialog.showModal() != qb::mrOk) return;
  reports::CashValues v;
  dialog.storeCash(v);
  const dbReference<Cash> added = reports::insertCashEntry(v);
  showBalance();
  reports::window::kickCashDrawer(ctx_);
  loadGrid();
  selectRecord(*grid, table, added.getOid());
}

void TCashListForm::updateActionExecute() {
  if (!updateAction->isEnabled()) return;
  const dbReference<Cash> entry = selectedEntry();
  if (entry.getOid() == 0) {
    showMessageBox("沒有選擇資料.", this);
    return;
  }
  const std::optional<reports::CashValues> stored = reports::cashValues(entry);
  if (!stored) return;
  TCashForm dialog(ctx_, this);
  dialog.showCurrentEmployee();
  dialog.showCash(*stored);
  ctx_.commit();
  if (dialog.showModal() != qb::mrOk) return;
  reports::CashValues v;
  dialog.storeCash(v);
  if (!reports::updateCashEntry(entry, v)) return;
  showBalance();
  reports::window::kickCashDrawer(ctx_);
  loadGrid();
}

void TCashListForm::deleteActionExecute() {
  if (!deleteAction->isEnabled()) return;
  const dbReference<Cash> entry = selectedEntry();
  if (entry.getOid() == 0) {
    showMessageBox("沒有選擇資料.", this);
    return;
  }
  const int row = table.rowOf(entry.getOid());
  if (!askYesNo("刪除 '" + QString::fromStdString(table.cell(0, row)) + "' 的資料嗎?", this)) return;
  if (!reports::deleteCashEntry(entry)) return;
  showBalance();
  reports::window::kickCashDrawer(ctx_);
  loadGrid();
}

void TCashListForm::resetActionExecute() {
  if (!resetAction->isEnabled()) return;
  if (!askYesNo("把現金改為零嗎?", this)) return;
  reports::resetDrawerCash(currentEmployee, reports::window::stampOf(qb::seam().now()));
  balance->setText("0");
  ctx_.commit();
  loadGrid();
}

void TCashListForm::printActionExecute() {
  takeColumnWidths(table, *grid);
  runPrintPreview(this, table, shopName, windowTitle(), QString(), 130, 3, std::numeric_limits<int>::max(),
                  [this](TPrintPreviewForm&) { ctx_.commit(); });
}

void TCashListForm::helpActionExecute() { openHelpPage(ctx_, "\\help\\cash.htm", this); }

void TCashListForm::closeActionExecute() {
  reports::window::storeGridWidths(*grid, ctx_.records, kGridCode);
  ctx_.commit();
  setModalResult(qb::mrCancel);
}

void TCashListForm::searchButtonClick() { loadGrid(); }

void TCashListForm::gridDblClick(int col, int row) {
  if (col < 0 || row < table.titleRows()) return;
  updateActionExecute();
}

void registerCashBookWindow(ShellContext& ctx) {
  registerWorkWindow(WorkWindow::CashBook, [&ctx](const WorkWindowRequest& request, QWidget* owner) {
    TCashListForm form(ctx, owner);
    form.applyRights(request.rights);
    return form.showModal();
  });
}
