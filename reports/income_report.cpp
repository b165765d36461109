// The income and expense sheet (14): sales income, purchase spending, sundry expenses by
// category, gross profit, and the cash flow from the drawer at the start of the period to the
// drawer at its end.
//
// The cash flow follows the drawer: "+ 銷售現金收入:" is the period's cash sales (non-cash sales
// never enter the drawer), so opening + cash sales - drawer expenses + cash book = closing, where
// the closing balance is the drawer balance at the period's end (reports/drawer_balance.h).
// An expense whose category is not among the expense categories counts in the totals and shows
// in a row "無類別".

#include "engine286/typed_cursor.h"
#include "model/cash.h"
#include "model/expense.h"
#include "model/expense_category.h"
#include "reports/drawer_balance.h"
#include "reports/report_build.h"
#include "reports/report_builders.h"
#include "reports/report_texts.h"
#include "reports/sale_values.h"

namespace reports {

Report buildIncomeAndExpense(const ReportInput& in) {
  const detail::Numbers n{in.decimals};
  Report r = detail::newReport(ReportCode::IncomeAndExpense, txt::kIncomeExpense,
                               {{"", 150}, {txt::kSalesIncomeHeading, 150}, {"", 200}, {"", 100}}, 1, false);
  qb::GridTable& t = r.table;
  auto line = [&](std::string_view label, double v) { t.addRow(0, {"", "", label, n.a(v)}); };
  auto heading = [&](const char* text) { t.addRow(0, {"", text}); };
  auto blank = [&] { t.addRow(); };

  // Sales: every uncancelled sale for the income, the cash sales for the drawer.
  const detail::Takings takings = detail::periodTakings(in.period);
  const double sales = takings.all, cashSales = takings.cash;
  line(txt::kSalesTotal, sales);

  blank();
  heading(txt::kPurchaseSpending);
  double purchases = 0;
  {
    dbQuery q;
    detail::periodQuery(q, in.period, "and cancel=false");
    dbCursor<PurchaseOrder> orders;
    dbCursor<PurchaseItem> lines;
    if (orders.selectByQuery(q) > 0) {
      do forEachPurchaseLine(*orders.current(), lines, [&](const PurchaseItem& l) {
          purchases += double(l.price) * double(l.ordered);
        });
      while (orders.fetchNext() != nullptr);
    }
  }
  line(txt::kPurchaseTotal, purchases);

  blank();
  heading(txt::kSundryExpenses);
  double expenses = 0, drawerExpenses = 0, uncategorised = 0;
  {
    vexalCursor<ExpenseCategory> categories;
    const int count = categories.selectAll();
    std::vector<double> sums(static_cast<size_t>(count), 0.0);
    dbQuery q;
    detail::periodQuery(q, in.period, nullptr);
    dbCursor<Expense> rows;
    if (rows.selectByQuery(q) > 0) {
      do {
        const Expense& e = *rows.current();
        expenses += e.cost;
        if (e.cash) drawerExpenses += e.cost;
        if (count > 0 && categories.seekReference(e.category) != nullptr)
          sums[static_cast<size_t>(categories.position())] += e.cost;
        else
          uncategorised += e.cost;
      } while (rows.fetchNext() != nullptr);
    }
    t.addRow(0, {"", "", txt::kExpenseCategory});
    for (int i = 0; i < count; ++i)
      if (sums[static_cast<size_t>(i)] != 0)
        line(qb::utf8FromCp950(categories.fetchAt(i)->name), sums[static_cast<size_t>(i)]);
    if (uncategorised != 0) line(txt::kNoCategory, uncategorised);
  }
  line(txt::kExpenseTotal, expenses);

  blank();
  line(txt::kGrossProfit, sales - (purchases + expenses));

  double cashBook = 0;
  {
    dbQuery q;
    detail::periodQuery(q, in.period, nullptr);
    dbCursor<Cash> entries;
    if (entries.selectByQuery(q) > 0) {
      do cashBook += entries->amount;
      while (entries.fetchNext() != nullptr);
    }
  }
  const double closing = drawerBalanceAt(in.period.to);
  const double opening = closing - cashSales + drawerExpenses - cashBook;

  blank();
  heading(txt::kCashFlow);
  line(txt::kOpeningBalance, opening);
  line(txt::kCashSalesIn, cashSales);
  if (!qb::amountsEqual(drawerExpenses, 0)) line(txt::kMinusSundry, 0 - drawerExpenses);
  if (!qb::amountsEqual(cashBook, 0)) line(txt::kMinusCashBook, cashBook);
  line(txt::kClosingBalance, closing);

  r.commit = true;
  return r;
}

}  // namespace reports
