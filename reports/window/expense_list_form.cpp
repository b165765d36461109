/*
 * Builds the sundry-expense list on the shared list frame and runs its insert, change and delete
 * actions. The constructor sets out the period, category and remark filters above the grid.
 * loadGrid reads the matching expenses into `table` and shows their total. Insert and change both
 * pass through runEditor, which shows a TExpenseForm until a store succeeds or the editor is
 * closed; afterEditor then refills the filter if categories changed and reloads the rows. Combo
 * item i+1 stands for categories_[i], with item 0 being "所有", so the two are always refilled
 * together.
 */
#include "reports/window/expense_list_form.h"

#include <QAction>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "platform/cp950.h"
#include "platform/dialogs.h"
#include "platform/modal_result.h"
#include "reports/window/expense_form.h"
#include "reports/window/ledger_parts.h"
#include "shell/kit/editor_loop.h"
#include "shell/number_format.h"
#include "shell/services.h"

namespace {

using qb::kit::Store;

// The list frame's settings: the window size, the panel actions with their captions, the help
// page, the grid code and the print's top offset and last text column.
qb::kit::ListDesign design() {
  using qb::kit::ListAct;
  return {.objectName = "ExpenseListForm",
          .title = "雜項支出列表",
          .size = {795, 568},
          .panel = {{ListAct::Insert, "加入資料"},
                    {ListAct::Update, "更改資料"},
                    {ListAct::Delete, "刪除資料"},
                    {ListAct::Export, "輸出資料"},
                    {ListAct::Print, "列印資料"},
                    {ListAct::Help},
                    {ListAct::Close}},
          .helpPage = "\\help\\expense.htm",
          .gridCode = TExpenseListForm::kGridCode,
          .print = {.y = 150, .lastTextColumn = 3}};
}

}  // namespace

TExpenseListForm::TExpenseListForm(ShellContext& ctx, QWidget* owner) : ListForm(ctx, design(), table, owner) {
  auto* filters = new QHBoxLayout;
  // period_ owns the two date pickers; fromDate and toDate are those same widgets exposed as
  // members.
  period_ = qb::kit::addDateRange(this, filters, 30);
  fromDate = period_.from;
  toDate = period_.to;
  category = new QComboBox(this);
  category->setEditable(false);
  category->setMinimumWidth(140);
  name = new TALEdit(this);
  searchButton = new QPushButton("尋找", this);
  filters->addWidget(new QLabel("類別:", this));
  filters->addWidget(category);
  filters->addWidget(new QLabel("備註:", this));
  filters->addWidget(name, 1);
  filters->addWidget(searchButton);
  outer->addLayout(filters);
  totalAmount = new QLabel("總金額: 0", this);
  outer->addWidget(totalAmount);
  // Enter in the remark field reloads the rows directly. The search button and a category change
  // go through searchButtonClick, which does the same.
  qb::kit::searchOnEnter(name, [this] { loadGrid(); });
  connect(searchButton, &QPushButton::clicked, this, [this] { searchButtonClick(); });
  fillFilter({});
  // This is connected after the first fill. Later refills block signals, so only the user's own
  // choice of category reloads the rows.
  connect(category, &QComboBox::currentIndexChanged, this, [this] { searchButtonClick(); });

  table = reports::expenseListColumns();
  table.setRowHeight(21);
  addGrid(true);
  drawListCells(*grid, {4});
  loadGrid();
}

// The rebuild runs under a signal blocker so clear/addItem/setCurrentIndex start no search. It
// resets to "所有" and only then seeks `select`, so a deleted category leaves the filter on "所有".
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
  // Shifts past "所有": currentIndex 3 gives categories_[2]; index 0 (or -1 on an empty combo) gives
  // a negative i and a null reference.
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
  const history::StampRange period = period_.stamps();
  reports::ExpenseList found;
  // Rows are read only when the remark converts through searchBytes. Otherwise showList runs,
  // `found` stays default-constructed, and its total is what the label shows.
  if (const auto typed = searchBytes(name->text())) {
    found = reports::expenseList(dbDateTime(static_cast<int4>(period.from)), dbDateTime(static_cast<int4>(period.to)),
                                 filterCategory(), typed->front());
    showFound(std::move(found.table));
  } else {
    showList();
  }
  totalAmount->setText("總金額: " + formatNumber(found.total));
}

dbReference<Expense> TExpenseListForm::selectedExpense() const { return dbReference<Expense>(selectedId()); }

// `select` only matters when the editor changed categories; the rows reload in every case.
void TExpenseListForm::afterEditor(const TExpenseForm& editor, const dbReference<ExpenseCategory>& select) {
  if (editor.categoryChanged) fillFilter(select);
  loadGrid();
}

void TExpenseListForm::insertActionExecute() {
  if (!may(insertAction)) return;
  TExpenseForm editor(ctx_, this);
  // The new expense starts in the filter's category (none under "所有") with the next free number; a
  // null reference tells runEditor it is adding.
  editor.selectCategory(filterCategory());
  editor.id->setText(QString::number(reports::nextExpenseNumber()));
  runEditor(editor, {});
}

void TExpenseListForm::updateActionExecute() {
  if (!may(updateAction)) return;
  const dbReference<Expense> expense(chosenId());
  // Oid 0 means no row is chosen; an expense gone since the list was read is skipped silently.
  if (expense.getOid() == 0) return;
  const std::optional<reports::ExpenseValues> stored = reports::expenseValues(expense);
  if (!stored) return;
  TExpenseForm editor(ctx_, this);
  editor.showExpense(*stored);
  // Commits the reads before the modal editor starts its own loop.
  ctx_.commit();
  runEditor(editor, expense);
}

void TExpenseListForm::runEditor(TExpenseForm& editor, dbReference<Expense> expense) {
  // editUntilStored repeats show, taken and store until store returns Stored or the editor is
  // closed.
  const bool adding = expense.isNull();
  const bool stored = qb::kit::editUntilStored(
      {.show = [&] { return editor.showModal(); },
       .taken =
           [&]() -> std::optional<QString> {
             // Refuses "編號已存在" only for a number other than the expense's current one that another
             // expense holds. Keeping 12 on expense 12 passes; changing to 15 while 15 exists is
             // refused. When adding, current is empty, so any taken number is refused. An
             // unparsable number passes here and storeExpense reports it.
             std::optional<std::int32_t> current;
             if (!adding) {
               const std::optional<reports::ExpenseValues> values = reports::expenseValues(expense);
               if (!values) return std::nullopt;  // gone: store says so
               current = values->id;
             }
             const auto number = reports::parseExpenseNumber(editor.id->text().toStdString());
             return qb::kit::refuseIf(number && number != current && reports::expenseNumberTaken(*number, expense),
                                      "編號已存在");
           },
       .store =
           [&] {
             // Checked again at store time because the expense can vanish while the editor is
             // open; Again keeps the editor open after storeExpense has shown its fault.
             if (!adding && !reports::expenseValues(expense)) return Store::Gone;
             reports::ExpenseValues v;
             if (!editor.storeExpense(v)) return Store::Again;
             // insertExpense writes the new record into `expense`, so the row selection below
             // finds the new expense.
             const reports::DrawerEffect effect =
                 adding ? reports::insertExpense(v, &expense) : reports::updateExpense(expense, v);
             if (effect.kick) reports::window::kickCashDrawer(ctx_);
             return Store::Stored;
           },
       .messageOwner = this});
  // A cancelled editor still refreshes, keeping the filter's own choice.
  if (!stored) {
    // Cancelled: the categories the editor changed are committed already; the filter follows them.
    afterEditor(editor, filterCategory());
    return;
  }
  // After a save the filter follows the editor's category; then the stored row is selected in the
  // reloaded grid and everything is committed.
  afterEditor(editor, editor.selectedCategory());
  selectRecord(*grid, table, expense.getOid());
  ctx_.commit();
}

void TExpenseListForm::deleteActionExecute() {
  if (!may(deleteAction)) return;
  const dbReference<Expense> expense(chosenId());
  if (expense.getOid() == 0) return;
  const std::optional<reports::ExpenseValues> stored = reports::expenseValues(expense);
  if (!stored) return;
  // Asks with the expense's stored number; the drawer is kicked only when the delete moved drawer
  // cash, before the commit.
  if (!askYesNo(QString("刪除雜項支出編號 '%1' 嗎?").arg(stored->id), this)) return;
  if (reports::deleteExpense(expense).kick) reports::window::kickCashDrawer(ctx_);
  loadGrid();
  ctx_.commit();
}

// The print title carries the total label's text after the window title.
QString TExpenseListForm::printCaption() const { return windowTitle() + " " + totalAmount->text(); }

void TExpenseListForm::searchButtonClick() { loadGrid(); }

void registerExpenseWindow(ShellContext& ctx) {
  // ctx is captured by reference, so it must outlive the registration. Each request builds a fresh
  // list, applies the request's rights and returns the modal result.
  registerWorkWindow(WorkWindow::Expenses, [&ctx](const WorkWindowRequest& request, QWidget* owner) {
    TExpenseListForm form(ctx, owner);
    form.applyRights(request.rights);
    return form.showModal();
  });
}
