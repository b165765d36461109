#pragma once
// Sundry expenses: their categories' list, the list's rows, the next number, storing, changing
// and deleting an expense with its effect on the cash in the drawer.
//
// An expense paid from the drawer (`cash` set) moves `cash` of the one Config record in the same
// transaction as the expense: insert subtracts its cost, delete adds it back, a change adds the
// old drawer amount back and subtracts the new one. The functions that move the drawer say
// whether the drawer is to be kicked open; the caller kicks it before it commits. Nothing here
// commits.
//
// Typed texts (the remark filter) are bound as values, never joined into condition
// text; the category filter is the category record itself.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/grid_table.h"
#include "engine286/date_time.h"
#include "engine286/reference.h"
#include "model/expense.h"
#include "model/expense_category.h"

namespace reports {

// ---- categories

struct ExpenseCategoryItem {
  dbReference<ExpenseCategory> ref;
  std::string name;  // code page 950
};

// Every category in the order of a select of all of them (the order of the combo boxes).
std::vector<ExpenseCategoryItem> expenseCategories();

// Adding, renaming and deleting them: model/categories.h.

// ---- typed values

// An expense number: optional blanks, an optional sign and decimal digits, within the whole
// numbers' limit (common/typed_number.h: 999,999,999).
std::optional<std::int32_t> parseExpenseNumber(std::string_view text);

// ---- expenses

// The number proposed for a new expense: the highest stored number + 1, or 1 without any.
// Above the int4 range when the highest number is its largest value.
std::int64_t nextExpenseNumber();

// Whether an expense other than `except` has the number.
bool expenseNumberTaken(std::int32_t number, const dbReference<Expense>& except = {});

struct ExpenseValues {
  dbReference<ExpenseCategory> category;
  std::int32_t id = 0;
  std::string name;  // the remark, code page 950
  float cost = 0;
  dbDateTime transDate;
  bool cash = true;  // paid from the drawer
};

// The stored values of an expense, or nothing when it no longer exists.
std::optional<ExpenseValues> expenseValues(const dbReference<Expense>& expense);

// What a change did to the drawer.
struct DrawerEffect {
  bool kick = false;  // the drawer is to be opened
};

// Inserts the expense; a drawer expense lowers Config.cash by its cost and kicks.
DrawerEffect insertExpense(const ExpenseValues& v, dbReference<Expense>* inserted = nullptr);
// Stores new values into the expense: Config.cash gets the old drawer amount back and loses the
// new one; kicks only when that moved the balance. No effect when the expense no longer exists.
DrawerEffect updateExpense(const dbReference<Expense>& expense, const ExpenseValues& v);
// Removes the expense; a drawer expense gives its cost back to Config.cash and kicks.
DrawerEffect deleteExpense(const dbReference<Expense>& expense);

// The list's rows: the expenses dated in [from, to] (stamps, both ends included), of `category`
// when it is not null, whose remark equals `remark` exactly when `remark` is not empty (code
// page 950), in the order of the selection. Columns 日期, 類別, 編號, 備註, 支出; the record id of
// each row is its expense.
struct ExpenseList {
  qb::GridTable table;
  double total = 0;
};
ExpenseList expenseList(const dbDateTime& from, const dbDateTime& to, const dbReference<ExpenseCategory>& category,
                        std::string_view remark);
// The list's columns without rows (titles and design widths).
qb::GridTable expenseListColumns();

}  // namespace reports
