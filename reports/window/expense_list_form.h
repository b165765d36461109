#pragma once
// TExpenseListForm ("雜項支出列表"): the sundry expenses of a period of whole days, of one
// category or all, and of one whole remark, with their total; adds, changes and deletes expenses
// through TExpenseForm (each action commits), prints and exports the list.
//
// An expense paid from the drawer moves the cash in the drawer in the expense's own transaction
// and kicks the drawer open (insert, delete, and a change that moved the balance), before the
// commit. The category filter holds the category records; it is filled again after any editor
// that changed categories, saved or cancelled, and keeps its choice by record.

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <vector>

#include "common/grid_table.h"
#include "controls/al_edit.h"
#include "reports/expenses.h"
#include "shell/kit/list_form.h"

class TExpenseForm;

class TExpenseListForm : public qb::kit::ListForm {
  Q_OBJECT
 public:
  static constexpr int kGridCode = 9;

  explicit TExpenseListForm(ShellContext& ctx, QWidget* owner = nullptr);

  void loadGrid();
  // The category the filter shows (null for "所有").
  dbReference<ExpenseCategory> filterCategory() const;
  void selectFilterCategory(const dbReference<ExpenseCategory>& category);
  // The expense of the selected data row, or null.
  dbReference<Expense> selectedExpense() const;

  void insertActionExecute() override;
  void updateActionExecute() override;
  void deleteActionExecute() override;
  void searchButtonClick();

  QDateEdit* fromDate;
  QDateEdit* toDate;
  QComboBox* category;
  TALEdit* name;
  QPushButton* searchButton;
  QLabel* totalAmount;
  // What the grid shows, prints and exports.
  qb::GridTable table;

 protected:
  QString printCaption() const override;
  QString printSubtitle() const override { return period_.text(); }

 private:
  // Fills the filter again ("所有" and every category) and selects `select` ("所有" when null or gone).
  void fillFilter(const dbReference<ExpenseCategory>& select);
  // After an editor: the filter again when it changed categories, then the rows; the commit.
  void afterEditor(const TExpenseForm& editor, const dbReference<ExpenseCategory>& select);
  // Shows the editor until it stores `expense` (null: a new one, then the new one's) or is closed;
  // the filter and rows follow either way, a store is committed.
  void runEditor(TExpenseForm& editor, dbReference<Expense> expense);

  qb::kit::DateRange period_;
  std::vector<reports::ExpenseCategoryItem> categories_;
};

// Registers WorkWindow::Expenses.
void registerExpenseWindow(ShellContext& ctx);
