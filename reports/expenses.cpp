/*
 * Backs the expense windows: categories, number parsing and allocation, reading and writing
 * Expense records, and the filtered list. Writes keep the drawer in step through moveDrawerCash.
 * An expense paid in cash takes its cost out of the drawer, and an update or delete puts back what
 * the stored record took. Each write returns a DrawerEffect whose kick tells the caller whether
 * the drawer's cash moved; nothing here commits. fill points the record's name into the values'
 * string, so the values must outlive the write.
 */
#include "reports/expenses.h"


#include "common/number_rule.h"
#include "common/typed_number.h"
#include "engine286/insert_record.h"
#include "engine286/query.h"
#include "model/config.h"
#include "model/cp950_text.h"
#include "model/date_conversion.h"
#include "model/vexal_cursor.h"
#include "reports/cash_drawer.h"

namespace reports {

namespace {

// Blanks at both ends off (ASCII blanks never stand inside a code page 950 character).
std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// What an expense took from the drawer: its cost when it was paid in cash, otherwise 0.
double drawerAmount(bool cash, double cost) { return cash ? cost : 0.0; }

}  // namespace

// ---- categories

std::vector<ExpenseCategoryItem> expenseCategories() {
  std::vector<ExpenseCategoryItem> out;
  vexalCursor<ExpenseCategory> c;
  if (c.selectAll() > 0) {
    do out.push_back({c.currentReference(), c.record.name});
    while (c.fetchNext() != nullptr);
  }
  return out;
}

// ---- typed values

std::optional<std::int32_t> parseExpenseNumber(std::string_view text) {
  const qb::TypedNumber n = qb::readTypedNumber(text, qb::NumberKind::Whole);
  if (!n) return std::nullopt;
  return static_cast<std::int32_t>(n.value);
}

// ---- expenses

std::int64_t nextExpenseNumber() {
  dbQuery q;
  // Sorting by id in descending order brings the highest number first: a highest number of 41
  // gives 42, and an empty table gives 1. The 64-bit result still holds the largest 32-bit number
  // plus one.
  q.appendText("order by id desc");
  vexalCursor<Expense> e;
  if (e.selectByQuery(q) > 0) return std::int64_t{e.record.id} + 1;
  return 1;
}

// `except` lets the expense being edited keep its own number; when adding, pass a null reference
// so that every record with the number counts.
bool expenseNumberTaken(std::int32_t number, const dbReference<Expense>& except) {
  dbQuery q;
  q.appendText("id=").appendInt4(&number);
  vexalCursor<Expense> e;
  if (e.selectByQuery(q) > 0) {
    do
      if (e.currentReference().getOid() != except.getOid()) return true;
    while (e.fetchNext() != nullptr);
  }
  return false;
}

std::optional<ExpenseValues> expenseValues(const dbReference<Expense>& expense) {
  vexalCursor<Expense> e;
  const Expense* r = e.moveToExisting(expense);
  if (r == nullptr) return std::nullopt;
  ExpenseValues v;
  v.category = r->category;
  v.id = r->id;
  v.name = r->name;
  v.cost = r->cost;
  v.transDate = r->transDate;
  v.cash = r->cash;
  return v;
}

namespace {
void fill(Expense& r, const ExpenseValues& v) {
  r.category = v.category;
  r.id = v.id;
  r.name = v.name.c_str();
  r.cost = v.cost;
  r.transDate = v.transDate;
  r.cash = v.cash;
}
}  // namespace

DrawerEffect insertExpense(const ExpenseValues& v, dbReference<Expense>* inserted) {
  DrawerEffect effect;
  if (v.cash) {
    // The drawer moves before the record is inserted; both changes stay uncommitted here.
    moveDrawerCash(-static_cast<double>(v.cost));
    effect.kick = true;
  }
  Expense r;
  fill(r, v);
  const dbReference<Expense> ref = insertRecord(r);
  if (inserted) *inserted = ref;
  return effect;
}

DrawerEffect updateExpense(const dbReference<Expense>& expense, const ExpenseValues& v) {
  vexalCursor<Expense> e(cursorWritable);
  // When the expense no longer exists, nothing is written and the returned effect is
  // value-initialized, with no kick.
  if (e.moveToExisting(expense) == nullptr) return {};
  // For example, a stored cash expense of 100 edited to a cash expense of 80 gives back 100 and
  // out 80, so the drawer gains 20. Edited to a non-cash expense, the drawer gains the whole 100.
  const double back = drawerAmount(e.record.cash, e.record.cost);
  const double out = drawerAmount(v.cash, v.cost);
  const double before = drawerCash();
  // The move runs even when back equals out; the kick then depends only on whether the cash
  // actually changed, compared with amountsEqual.
  const double after = moveDrawerCash(back - out);
  fill(e.record, v);
  e.storeCurrent();
  return {!qb::amountsEqual(before, after)};
}

DrawerEffect deleteExpense(const dbReference<Expense>& expense) {
  vexalCursor<Expense> e(cursorWritable);
  if (e.moveToExisting(expense) == nullptr) return {};
  DrawerEffect effect;
  if (e.record.cash) {
    moveDrawerCash(e.record.cost);
    effect.kick = true;
  }
  e.removeCurrent();
  return effect;
}

qb::GridTable expenseListColumns() {
  qb::GridTable table({{"日期", 150},
                       {"類別", 80},
                       {"編號", 80, qb::SortKind::Number},
                       {"備註", 280},
                       {"支出", 100, qb::SortKind::Number}});
  table.setHiddenColumnWidth(qb::GridTable::kIdColumnWidth);
  return table;
}

ExpenseList expenseList(const dbDateTime& from, const dbDateTime& to, const dbReference<ExpenseCategory>& category,
                        std::string_view remark) {
  dbQuery q;
  q.appendFragment(dbDateTime::rangeCondition("transDate", from, to));
  // A null category (oid 0) lists expenses of every category.
  if (category.getOid() != 0) q.appendText(" and category=").addReference(&category);
  // A remark that is blank after trimming adds no condition; otherwise the expense name must equal
  // the bound remark.
  if (!trimmed(remark).empty()) q.appendText(" and name=").bindText(remark);

  ExpenseList list;
  list.table = expenseListColumns();
  list.table.setRowHeight(21);
  vexalCursor<Expense> e;
  vexalCursor<ExpenseCategory> c;
  if (e.selectByQuery(q) > 0) {
    do {
      const Expense& r = e.record;
      std::string categoryName;
      // An expense whose category no longer exists shows an empty category.
      if (const ExpenseCategory* cat = c.moveToExisting(r.category)) categoryName = qb::utf8FromCp950(cat->name);
      list.table.addRow(e.currentReference().getOid(),
                        {qb::utf8FromCp950(formatDbDate(r.transDate)) + " " + qb::timeOfDayText(r.transDate),
                         categoryName, std::to_string(r.id), qb::utf8FromCp950(r.name), qb::formatNumber(r.cost)});
      // The total is the sum of the costs of all listed rows.
      list.total += r.cost;
    } while (e.fetchNext() != nullptr);
  }
  return list;
}

}  // namespace reports
