/*
 * Exercises the sales-summary functions against a ReportDatabase fixture seeded with products,
 * staff, a config record, sales, purchases, expenses and cash entries. summaryPeriod turns picker
 * dates and "HH:MM" texts into a period. buildSalesSummary takes a SummaryRequest and returns a
 * found flag plus a two-column grid of label and value rows, which the helpers read back by label.
 * Further tests cover the cash-on-hand row, the shift kept in the one BusinessTime record through
 * proposeSummaryShift and storeSummaryShift, and how summaryPrinter reads the receipt setup.
 */
#include "reports/sales_summary.h"

#include "common/number_rule.h"
#include "model/business_time.h"
#include "model/pos_receipt_setup.h"
#include "report_database.h"

namespace {

using namespace qbtest;

class SalesSummaryTest : public ReportDatabase {
 protected:
  // Column 0 and column 1 of every row, titles included.
  static std::vector<std::pair<std::string, std::string>> rows(const qb::GridTable& t) {
    std::vector<std::pair<std::string, std::string>> out;
    for (int r = 0; r < t.rowCount(); ++r) out.emplace_back(t.cell(0, r), t.cell(1, r));
    return out;
  }
  // Starts at row 1 so the 項目/數據 title row is never matched, and returns "(none)" when no row has
  // the label, which lets a test assert that a row such as 現金收取 is left out.
  static std::string value(const qb::GridTable& t, const std::string& label) {
    for (int r = 1; r < t.rowCount(); ++r)
      if (t.cell(0, r) == label) return std::string(t.cell(1, r));
    return "(none)";
  }
  // The report date is the period start, which is why 報表日期 reads 2024/03/10 below; the default
  // empty reference with the text 所有 counts every employee's sales.
  reports::SalesSummary build(const dbDateTime& from, const dbDateTime& to, dbReference<Employee> who = {},
                              const std::string& whoText = "所有") {
    reports::SummaryRequest r;
    r.period = {from, to};
    r.reportDate = from;
    r.employee = who;
    r.employeeText = whoText;
    return reports::buildSalesSummary(r);
  }
};

// A parsed text replaces the picker's time of day, and a refused one keeps it, seconds included.
// In the last case the end, 2024-03-10 20:00, moves to 2024-03-11 20:00 and still lies before the
// 2024-03-12 08:00 start, so the move is one day, not until after the start.
TEST_F(SalesSummaryTest, PeriodTakesTheTimeTextsAndRunsOverMidnightWhenTheStartIsLater) {
  struct Case {
    const char* what;
    dbDateTime fromPicker;
    const char* fromTime;
    dbDateTime toPicker;
    const char* toTime;
    dbDateTime from, to;
  };
  const dbDateTime day = at(2024, 3, 10, 9, 30, 15);
  const Case cases[] = {
      {"18:00 to 02:00 on one date ends at 02:00 next day", day, "18:00", day, "02:00", at(2024, 3, 10, 18, 0, 0),
       at(2024, 3, 11, 2, 0, 0)},
      {"equal instants stay one instant", day, "12:30", day, "12:30", at(2024, 3, 10, 12, 30, 0),
       at(2024, 3, 10, 12, 30, 0)},
      {"24:00 ends at 00:00 of the next day", day, "00:00", day, "24:00", at(2024, 3, 10, 0, 0, 0),
       at(2024, 3, 11, 0, 0, 0)},
      {"a minute of 59 closes with second 59", day, "08:00", day, "23:59", at(2024, 3, 10, 8, 0, 0),
       at(2024, 3, 10, 23, 59, 59)},
      {"refused texts keep the pickers' times", day, "8.00", at(2024, 3, 12, 10, 0, 0), "ab:cd", day,
       at(2024, 3, 12, 10, 0, 0)},
      {"a later start date moves the end a day", at(2024, 3, 12), "08:00", day, "20:00", at(2024, 3, 12, 8, 0, 0),
       at(2024, 3, 11, 20, 0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const reports::ReportPeriod p = reports::summaryPeriod(c.fromPicker, c.fromTime, c.toPicker, c.toTime);
    EXPECT_EQ(p.from.stamp, c.from.stamp);
    EXPECT_EQ(p.to.stamp, c.to.stamp);
  }
}

// Traced figures: 發票數量 2 leaves out cancelled sale 3 and next-day sale 4; quantity 2 + 1 + 1.5 =
// 4.50; cash 2 × 1200 + 1 × 10 = 2,410.00, with sale 1's discount of 50 not taken off; non-cash
// 1.5 × 10 = 15.00; start and end are the times of sales 1 and 2.
TEST_F(SalesSummaryTest, RowsCountTheUncancelledSalesOfThePeriodAndOfTheChosenEmployee) {
  auto tea = addProduct({.id = "T", .name = "Tea"});
  auto ann = addStaff(1, "Ann");
  auto bob = addStaff(2, "Bob");
  addConfig(0);
  addSale({.id = 1, .date = at(2024, 3, 10, 9, 5), .lines = {{tea, 2, 1200}, {tea, 1, 10}}, .isCash = true,
           .discount = 50, .employee = ann});
  addSale({.id = 2, .date = at(2024, 3, 10, 14, 40), .lines = {{tea, 1.5, 10}}, .isCash = false, .employee = bob});
  addSale({.id = 3, .date = at(2024, 3, 10, 16, 0), .lines = {{tea, 9, 9}}, .cancel = true, .employee = ann});
  addSale({.id = 4, .date = at(2024, 3, 11, 9, 0), .lines = {{tea, 9, 9}}, .employee = ann});  // after the period

  const auto all = build(at(2024, 3, 10, 0, 0, 0), at(2024, 3, 10, 23, 59, 59));
  ASSERT_TRUE(all.found);
  EXPECT_EQ(rows(all.table), (std::vector<std::pair<std::string, std::string>>{
                                 {"項目", "數據"},
                                 {"報表日期", "2024/03/10"},
                                 {"員工", "所有"},
                                 {"開始時間", "09:05"},
                                 {"結束時間", "14:40"},
                                 {"發票數量", "2"},
                                 {"總銷售數量", "4.50"},
                                 {"現金收取", "2,410.00"},
                                 {"非現金收取", "15.00"},
                                 {"總銷售金額", "2,425.00"},
                                 {"現金結餘", "-81.00"},  // the later cash sale of 81 taken back
                             }));
  EXPECT_EQ(all.table.columnWidth(0), 150);
  EXPECT_EQ(all.table.columnWidth(1), 100);

  // Only Bob's non-cash sale: no 現金收取 row; the balance is the drawer's, whoever is chosen.
  const auto bobs = build(at(2024, 3, 10, 0, 0, 0), at(2024, 3, 10, 23, 59, 59), bob, "Bob");
  ASSERT_TRUE(bobs.found);
  EXPECT_EQ(value(bobs.table, "員工"), "Bob");
  EXPECT_EQ(value(bobs.table, "發票數量"), "1");
  EXPECT_EQ(value(bobs.table, "現金收取"), "(none)");
  EXPECT_EQ(value(bobs.table, "非現金收取"), "15.00");
  EXPECT_EQ(value(bobs.table, "總銷售金額"), "15.00");
  EXPECT_EQ(value(bobs.table, "現金結餘"), "-81.00");

  // Nobody's sale: the title row alone.
  auto cid = addStaff(3, "Cid");
  const auto none = build(at(2024, 3, 10, 0, 0, 0), at(2024, 3, 10, 23, 59, 59), cid, "Cid");
  EXPECT_FALSE(none.found);
  EXPECT_EQ(none.table.rowCount(), 1);
  EXPECT_FALSE(build(at(2024, 3, 12), at(2024, 3, 13)).found);
}

TEST_F(SalesSummaryTest, CashOnHandIsTheDrawerBalanceAtTheEndWhateverElseHappenedLater) {
  auto tea = addProduct({.id = "T", .name = "Tea"});
  auto ann = addStaff(1, "Ann");
  // The config value is the drawer as it stands now, and the balance at the period end is worked
  // back from it by undoing what is stamped after the end, here one second after it.
  addConfig(1000);
  const dbDateTime from = at(2024, 3, 10, 8, 0, 0), to = at(2024, 3, 10, 20, 0, 0);
  addSale({.id = 1, .date = at(2024, 3, 10, 12), .lines = {{tea, 1, 5}}, .employee = ann});
  const dbDateTime later = at(2024, 3, 10, 20, 0, 1);
  addSale({.id = 2, .date = later, .lines = {{tea, 2, 50}}, .isCash = true});
  addPurchase({.date = later, .lines = {{tea, 10, 10, 3}}});
  addExpense(later, 20, true);
  addCashEntry(later, 200);
  // 1000 - 100 + 20 - 200: the purchase never moved the drawer.
  EXPECT_EQ(value(build(from, to).table, "現金結餘"), "720.00");
  // A later non-cash sale of 4 × 25 never touched the drawer, and choosing Ann does not change the
  // drawer figure either.
  addSale({.id = 3, .date = later, .lines = {{tea, 4, 25}}, .isCash = false});
  EXPECT_EQ(value(build(from, to).table, "現金結餘"), "720.00");
  EXPECT_EQ(value(build(from, to, ann, "Ann").table, "現金結餘"), "720.00");
}

// The morning shift of a day that began with an empty drawer: the afternoon's cash sales, kept in
// the drawer as the sale screen showed them, are taken back by the values of their real4 prices,
// a little larger, so the drawer at noon works out at about -0.000146. It reads as zero, without
// a sign, at every decimals setting.
TEST_F(SalesSummaryTest, CashOnHandThatRoundsToZeroIsWrittenWithoutASign) {
  auto meal = addProduct({.id = "M", .name = "Meal"});
  addConfig(1288.8 + 1688.8 + 1088.8);
  // Sale 1 is non-cash, and sales 2 to 4 default to cash and fall after the noon end, so they are
  // undone from the drawer.
  addSale({.id = 1, .date = at(2024, 3, 10, 9, 30), .lines = {{meal, 1, 45.5f}}, .isCash = false});
  addSale({.id = 2, .date = at(2024, 3, 10, 14), .lines = {{meal, 1, 1288.8f}}});
  addSale({.id = 3, .date = at(2024, 3, 10, 15), .lines = {{meal, 1, 1688.8f}}});
  addSale({.id = 4, .date = at(2024, 3, 10, 16), .lines = {{meal, 1, 1088.8f}}});
  // "0" carries no decimal places even at 2, and every row, not only the balance, is checked for a
  // leading "-0".
  for (int decimals : {0, 1, 2}) {
    SCOPED_TRACE(testing::Message() << decimals << " decimals");
    priceDecimals = decimals;
    const auto morning = build(at(2024, 3, 10, 8, 0, 0), at(2024, 3, 10, 12, 0, 0));
    EXPECT_TRUE(morning.found);
    EXPECT_EQ(value(morning.table, "現金結餘"), "0");
    for (const auto& [label, text] : rows(morning.table)) EXPECT_FALSE(text.starts_with("-0")) << label << " " << text;
  }
  // The loop leaves priceDecimals at 2; this puts back -1.
  priceDecimals = -1;
}

TEST_F(SalesSummaryTest, ShiftIsStoredAsTimesOfDayOnTheStoredDates) {
  // Without a record the proposal inserts today 00:00:00 to 23:59:59.
  const dbDateTime now = at(2024, 3, 10, 9, 30, 0);
  const reports::SummaryShift first = reports::proposeSummaryShift(now);
  EXPECT_EQ(first.fromTime, "00:00");
  EXPECT_EQ(first.toTime, "24:00");
  EXPECT_EQ(first.fromDate, now);
  EXPECT_EQ(first.toDate, now);
  dbCursor<BusinessTime> b;
  // The count stays 1 after every store below as well, so storing updates the single record rather
  // than adding one.
  ASSERT_EQ(b.selectAll(), 1);
  EXPECT_EQ(b->from, at(2024, 3, 10, 0, 0, 0));
  EXPECT_EQ(b->to, at(2024, 3, 10, 23, 59, 59));

  struct Case {
    const char* fromTime;
    const char* toTime;
    dbDateTime from, to;
  };
  // Unlike summaryPeriod, storing never moves a day: 18:00–02:00 keeps both on 2024-03-10 with the
  // end before the start, and 24:00 is 23:59:59 of the same day. "25:00" is stored as 01:00, and
  // the refused "x" leaves the end at the 23:59:59 the case before stored.
  const Case cases[] = {
      {"18:00", "02:00", at(2024, 3, 10, 18, 0, 0), at(2024, 3, 10, 2, 0, 0)},
      {"18:00", "24:00", at(2024, 3, 10, 18, 0, 0), at(2024, 3, 10, 23, 59, 59)},  // the end of its own day
      {"25:00", "x", at(2024, 3, 10, 1, 0, 0), at(2024, 3, 10, 23, 59, 59)},       // rolled hour, refused text
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fromTime) + " " + c.toTime);
    reports::storeSummaryShift(c.fromTime, c.toTime);
    ASSERT_EQ(b.selectAll(), 1);
    EXPECT_EQ(b->from, c.from);
    EXPECT_EQ(b->to, c.to);
  }
}

// With no receipt setup there is no printer; choices 0, 1 and 2 then return (printer, pageWidth),
// (kPrinter, kPrinterWidth) and (bPrinter, bPrinterWidth), set to distinct numbers so each pair
// can be told apart.
TEST_F(SalesSummaryTest, PrinterChoiceReadsTheReceiptSetUp) {
  EXPECT_FALSE(reports::summaryPrinter(0).has_value());
  POSReceiptSetup s;
  s.printer = 0;
  s.pageWidth = 58;
  s.kPrinter = 1;
  s.kPrinterWidth = 80;
  s.bPrinter = 2;
  s.bPrinterWidth = 76;
  data.insert(s);
  const std::pair<int, double> expected[] = {{0, 58}, {1, 80}, {2, 76}};
  for (int choice = 0; choice < 3; ++choice) {
    const auto p = reports::summaryPrinter(choice);
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->index, expected[choice].first);
    EXPECT_DOUBLE_EQ(p->widthMm, expected[choice].second);
  }
}

}  // namespace
