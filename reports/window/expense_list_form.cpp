#include "reports/window/expense_list_form.h"

#include <QAction>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "platform/cp950.h"
#include "platform/dialogs.h"
#include "platform/modal_result.h"
#include "platform/seam.h"
#include "purchasing/window/list_parts.h"
#include "reports/window/expense_form.h"
#include "reports/window/ledger_parts.h"
#include "shell/grid_export.h"
#include "shell/history_cleanup.h"
#include "shell/number_format.h"
#include "shell/print_preview_form.h"
#include "shell/services.h"
#include "shell/table_grid.h"

TExpenseListForm::TExpenseListForm(ShellContext& ctx, QWidget* owner) : qb::Form(owner), ctx_(ctx) {
  setObjectName("ExpenseListForm");
  setWindowTitle("雜項支出列表");
  resize(795, 568);
  auto* outer = new QVBoxLayout(this);

  insertAction = addKeyAction("加入 F2", QKeySequence(Qt::Key_F2), [this] { insertActionExecute(); });
  updateAction = addKeyAction("更改 F3", QKeySequence(Qt::Key_F3), [this] { updateActionExecute(); });
  deleteAction = addKeyAction("刪除 F4", QKeySequence(Qt::Key_F4), [this] { deleteActionExecute(); });
  exportAction = addKeyAction("輸出 F5", QKeySequence(Qt::Key_F5), [this] { exportActionExecute(); });
  printAction = addKeyAction("列印 F11", QKeySequence(Qt::Key_F11), [this] { printActionExecute(); });
  helpAction = addKeyAction("說明 F1", QKeySequence(Qt::Key_F1), [this] { helpActionExecute(); });
  closeAction = addKeyAction("關閉 Esc", QKeySequence(Qt::Key_Escape), [this] { closeActionExecute(); });
  actionPanel = purchasing_ui::actionPanel(this, {{insertAction, "加入資料"},
                                                 {updateAction, "更改資料"},
                                                 {deleteAction, "刪除資料"},
                                                 {exportAction, "輸出資料"},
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
  category = new QComboBox(this);
  category->setEditable(false);
  category->setMinimumWidth(140);
  name = new TALEdit(this);
  searchButton = new QPushButton("尋找", this);
  filters->addWidget(new QLabel("日期由:", this));
  filters->addWidget(fromDate);
  filters->addWidget(new QLabel("至", this));
  filters->addWidget(toDate);
  filters->addWidget(new QLabel("類別:", this));
  filters->addWidget(category);
  filters->addWidget(new QLabel("備註:", this));
  filters->addWidget(name, 1);
  filters->addWidget(searchButton);
  outer->addLayout(filters);
  totalAmount = new QLabel("總金額: 0", this);
  outer->addWidget(totalAmount);
  purchasing_ui::searchOnEnter(name, [this] { loadGrid(); });
  connect(searchButton, &QPushButton::clicked, this, [this] { searchButtonClick(); });
  fillFilter({});
  connect(category, &QComboBox::currentIndexChanged, this, [this] { searchButtonClick(); });

  grid = new qb::StringGrid(this);
  outer->addWidget(grid, 1);
  reports::window::setUpLedgerGrid(grid, 4, 1);
  grid->setTitleSort(true);
  table = reports::expenseListColumns();
  table.setRowHeight(21);
  reports::window::applyStoredWidths(table, ctx_.records, kGridCode);
  showTable(*grid, table);
  sortTableOnTitleClick(*grid, table);
  connect(grid, &qb::StringGrid::cellDoubleClicked, this, [this](int c, int r) { gridDblClick(c, r); });
  grid->setKeyHook([this](int key, Qt::KeyboardModifiers) {
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
    gridKeyPress();
    return true;
  });
  setWindowState(windowState() | Qt::WindowMaximized);
  loadGrid();
}

void TExpenseListForm::applyRights(const rights::ListRights& r) {
  insertAction->setEnabled(r.insert);
  if (r.updateGiven) updateAction->setEnabled(r.update);
  deleteAction->setEnabled(r.remove);
}

void TExpenseListForm::fillFilter(const dbReference<ExpenseCategory>& select) {
  categories_ = reports::expenseCategories();
  QSignalBlocker quiet(category);
  category->clear();
  category->addItem("所有");
  for (const auto& c : categories_) category->addItem(qb::fromCp950(c.name));
  category->setCurrentIndex(0);
  selectFilterCategory(select);
}

dbReference<ExpenseCategory> TExpenseListForm::filterCategory() const {
  const int i = category->currentIndex() - 1;
  if (i < 0 || i >= static_cast<int>(categories_.size())) return {};
  return categories_[static_cast<std::size_t>(i)].ref;
}

void TExpenseListForm::selectFilterCategory(const dbReference<ExpenseCategory>& select) {
  for (std::size_t i = 0; i < categories_.size(); ++i)
    if (select.getOid() != 0 && categories_[i].ref.getOid() == select.getOid()) {
      category->setCurrentIndex(static_cast<int>(i) + 1);
      return;
    }
}

void TExpenseListForm::loadGrid() {
  const history::StampRange period = history::stamps({fromDate->date(), toDate->date()});
  reports::ExpenseList found =
      reports::expenseList(dbDateTime(static_cast<int4>(period.from)), dbDateTime(static_cast<int4>(period.to)),
                           filterCategory(), qb::toCp950(name->text()));
  reports::window::showFound(*grid, table, std::move(found.table));
  totalAmount->setText("總金額: " + formatNumber(found.total));
}

dbReference<Expense> TExpenseListForm::selectedExpense() const {
  return dbReference<Expense>(selectedRecord(*grid, table));
}

void TExpenseListForm::afterEditor(const TExpenseForm& editor, const dbReference<ExpenseCategory>& select) {
  if (editor.categoryChanged) fillFilter(select);
  loadGrid();
}

void TExpenseListForm::insertActionExecute() {
  if (!insertAction->isEnabled()) return;
  TExpenseForm editor(ctx_, this);
  editor.selectCategory(filterCategory());
  editor.id->setText(QString::number(reports::nextExpenseNumber()));
  while (editor.showModal() == qb::mrOk) {
    const auto number = reports::parseExpenseNumber(editor.id->text().toStdString());
    if (number && reports::expenseNumberTaken(*number)) {
      showMessageBox("編號已存在", this);
      continue;
    }
    reports::ExpenseValues v;
    if (!editor.storeExpense(v)) continue;
    dbReference<Expense> added;
    if (reports::insertExpense(v, &added).kick) reports::window::kickCashDrawer(ctx_);
    afterEditor(editor, editor.selectedCategory());
    selectRecord(*grid, table, added.getOid());
    ctx_.commit();
    return;
  }
  // Cancelled: the categories the editor changed are committed already; the filter follows them.
  afterEditor(editor, filterCategory());
}

void TExpenseListForm::updateActionExecute() {
  if (!updateAction->isEnabled()) return;
  const dbReference<Expense> expense = selectedExpense();
  if (expense.getOid() == 0) {
    showMessageBox("沒有選擇資料.", this);
    return;
  }
  std::optional<reports::ExpenseValues> stored = reports::expenseValues(expense);
  if (!stored) return;
  TExpenseForm editor(ctx_, this);
  editor.showExpense(*stored);
  ctx_.commit();
  while (editor.showModal() == qb::mrOk) {
    stored = reports::expenseValues(expense);
    if (!stored) break;
    const auto number = reports::parseExpenseNumber(editor.id->text().toStdString());
    if (number && *number != stored->id && reports::expenseNumberTaken(*number, expense)) {
      showMessageBox("編號已存在", this);
      continue;
    }
    reports::ExpenseValues v;
    if (!editor.storeExpense(v)) continue;
    if (reports::updateExpense(expense, v).kick) reports::window::kickCashDrawer(ctx_);
    afterEditor(editor, editor.selectedCategory());
    selectRecord(*grid, table, expense.getOid());
    ctx_.commit();
    return;
  }
  afterEditor(editor, filterCategory());
}

void TExpenseListForm::deleteActionExecute() {
  if (!deleteAction->isEnabled()) return;
  const dbReference<Expense> expense = selectedExpense();
  if (expense.getOid() == 0) {
    showMessageBox("沒有選擇資料.", this);
    return;
  }
  const std::optional<reports::ExpenseValues> stored = reports::expenseValues(expense);
  if (!stored) return;
  if (!askYesNo(QString("刪除雜項支出編號 '%1' 嗎?").arg(stored->id), this)) return;
  if (reports::deleteExpense(expense).kick) reports::window::kickCashDrawer(ctx_);
  loadGrid();
  ctx_.commit();
}

void TExpenseListForm::exportActionExecute() {
  takeColumnWidths(table, *grid);
  exportGridToExcel(this, table, actionPanel);
}

void TExpenseListForm::printActionExecute() {
  takeColumnWidths(table, *grid);
  const QString period = "由" + fromDate->date().toString("yyyy/MM/dd") + "至" + toDate->date().toString("yyyy/MM/dd");
  runPrintPreview(this, table, shopName, windowTitle() + " " + totalAmount->text(), period, 150, 3, 700,
                  [this](TPrintPreviewForm&) { ctx_.commit(); });
}

void TExpenseListForm::helpActionExecute() { openHelpPage(ctx_, "\\help\\expense.htm", this); }

void TExpenseListForm::closeActionExecute() {
  reports::window::storeGridWidths(*grid, ctx_.records, kGridCode);
  ctx_.commit();
  setModalResult(qb::mrCancel);
}

void TExpenseListForm::searchButtonClick() { loadGrid(); }

void TExpenseListForm::gridDblClick(int col, int row) {
  if (col < 0 || row < table.titleRows()) return;
  updateActionExecute();
}

void TExpenseListForm::gridKeyPress() { updateActionExecute(); }

void registerExpenseWindow(ShellContext& ctx) {
  registerWorkWindow(WorkWindow::Expenses, [&ctx](const WorkWindowRequest& request, QWidget* owner) {
    TExpenseListForm form(ctx, owner);
    form.applyRights(request.rights);
    return form.showModal();
  });
}
