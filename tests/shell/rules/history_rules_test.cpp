// The rules of the history clean-up: its dates, and which sales go.

#include "shell/rules/history_rules.h"

#include <gtest/gtest.h>

#include "model/sale_order.h"
#include "model/vexal_cursor.h"
#include "shell/rules/database_records.h"
#include "test_database.h"
#include "trade_records.h"

namespace {

// Today's date lands two years back and one year back, with the time of day dropped. A 29 February
// with no match in the target year falls to 28 February, as the 2024 and 2028 cases show.
TEST(HistoryDates, TheProposedRangeIsTwoYearsBackToOneYearBack) {
  struct Case {
    dbDateTime today, from, to;
  } cases[] = {
      {dbDateTime(2024, 2, 29, 10, 0), dbDateTime(2022, 2, 28), dbDateTime(2023, 2, 28)},
      {dbDateTime(2025, 3, 1), dbDateTime(2023, 3, 1), dbDateTime(2024, 3, 1)},
      {dbDateTime(2024, 1, 2, 23, 59, 59), dbDateTime(2022, 1, 2), dbDateTime(2023, 1, 2)},
      {dbDateTime(2028, 2, 29), dbDateTime(2026, 2, 28), dbDateTime(2027, 2, 28)},
  };
  for (const Case& c : cases) {
    const history::DayRange r = history::defaultRange(c.today);
    // The streamed date names the failing case, since several cases share this one expectation.
    EXPECT_EQ(r.from, c.from) << c.today.year() << "/" << c.today.month() << "/" << c.today.day();
    EXPECT_EQ(r.to, c.to) << c.today.year() << "/" << c.today.month() << "/" << c.today.day();
  }
}

// The stamp range runs from midnight of the first day to the last second of the last day. The
// 15:00 and 01:00 times given do not narrow it.
TEST(HistoryDates, StampsCoverWholeDaysWhateverTheTimesGiven) {
  const history::StampRange s = history::stamps({dbDateTime(2022, 2, 28, 15, 0), dbDateTime(2023, 2, 28, 1, 0)});
  auto at = [](int y, int m, int d, int h, int mi, int sec) { return dbDateTime(y, m, d, h, mi, sec).getStamp(); };
  EXPECT_TRUE(s.contains(at(2022, 2, 28, 0, 0, 0)));
  EXPECT_FALSE(s.contains(at(2022, 2, 27, 23, 59, 59)));
  EXPECT_TRUE(s.contains(at(2023, 2, 28, 23, 59, 30)));
  // The very last second of the last day is inside the range, and the next midnight on the
  // following line is outside it.
  EXPECT_TRUE(s.contains(at(2023, 2, 28, 23, 59, 59)));
  EXPECT_FALSE(s.contains(at(2023, 3, 1, 0, 0, 0)));
}

// The result holds indexes into dates, not the dates themselves. For 3, the earliest are the two
// 10s at indexes 1 and 3, then 30 at index 4; equal dates keep their index order. Asking for more
// than there are gives all five, and 0 gives none.
TEST(HistoryDates, OldestFirstTakesTheEarliestInDateOrder) {
  const std::vector<std::int64_t> dates{50, 10, 40, 10, 30};
  EXPECT_EQ(history::oldestFirst(dates, 3), (std::vector<std::size_t>{1, 3, 4}));
  EXPECT_EQ(history::oldestFirst(dates, 9).size(), 5u);
  EXPECT_TRUE(history::oldestFirst(dates, 0).empty());
}

// The typed text may have surrounding spaces and a leading plus. Anything else, including 0,
// negatives, fractions, trailing letters and a number too big for long long, gives -1.
TEST(HistoryDates, TheCountTypedIsAWholeNumberFromOne) {
  const struct {
    const char* typed;
    long long count;
  } cases[] = {{" 3 ", 3}, {"3", 3}, {"+4", 4}, {"3.5", -1}, {"abc", -1}, {"0", -1},
               {"-2", -1}, {"", -1}, {"3x", -1}, {"99999999999999999999", -1}};
  for (const auto& c : cases) EXPECT_EQ(history::parseCount(c.typed), c.count) << c.typed;
}

class SalesCleanUpTest : public ::testing::Test {
 protected:
  qbtest::TestDatabase data;
  DatabaseRecords records{data.db};
  // The sale numbers stored, in stored order.
  std::vector<int> numbers() {
    std::vector<int> out;
    vexalCursor<SaleOrder> c;
    // selectAll gives the number selected, so an empty table skips the loop. fetchCurrent must run
    // before record is read on each pass.
    for (bool more = c.selectAll() > 0; more; more = c.next()) {
      c.fetchCurrent();
      out.push_back(c.record.id);
    }
    return out;
  }
};

TEST_F(SalesCleanUpTest, AsksFromTenSalesAndRemovesTheOldestKeepingTheOthersNumbers) {
  // The scrambled order keeps "remove the oldest" from passing by simply dropping the first stored
  // records.
  const int days[] = {5, 1, 9, 3, 7, 2, 10, 4, 8, 6, 11};  // scrambled stored order; sale n on day n
  for (int d : days) qbtest::addSale({.id = d, .date = dbDateTime(2022, 6, d, 12, 0)});
  // Sale 50 lies outside every range used here, so each removal below must leave it.
  qbtest::addSale({.id = 50, .date = dbDateTime(2023, 6, 1)});  // after the range
  const history::StampRange range = history::stamps({dbDateTime(2022, 6, 1), dbDateTime(2022, 6, 30)});

  // The 1 to 9 June range holds nine sales, and with nine no count is asked for; the eleven in the
  // full range on the next lines do ask.
  EXPECT_FALSE(history::SalesCleanUp(records, history::stamps({dbDateTime(2022, 6, 1), dbDateTime(2022, 6, 9)}))
                   .asksCount());
  history::SalesCleanUp sales(records, range);
  // total counts only the sales inside the range, so sale 50 is not among the 11.
  EXPECT_EQ(sales.total(), 11u);
  EXPECT_TRUE(sales.asksCount());
  using Fault = history::SalesCleanUp::Count::Fault;
  // readCount builds on parseCount and the total. " 11 " equals the total and is taken, 12 exceeds
  // it and gives TooMany, and 0 and "x" fail parsing. A refused count is 0.
  const struct {
    const char* typed;
    Fault fault;
    std::size_t count;
  } answers[] = {{"3", Fault::None, 3},        {" 11 ", Fault::None, 11}, {"12", Fault::TooMany, 0},
                 {"0", Fault::NotANumber, 0}, {"x", Fault::NotANumber, 0}};
  for (const auto& a : answers) {
    const history::SalesCleanUp::Count n = sales.readCount(a.typed);
    EXPECT_EQ(n.fault, a.fault) << a.typed;
    EXPECT_EQ(n.count, a.count) << a.typed;
  }

  // The three oldest are days 1, 2 and 3; the rest keep their stored order.
  sales.remove(3);
  EXPECT_EQ(numbers(), (std::vector<int>{5, 9, 7, 10, 4, 8, 6, 11, 50}));
  // A fresh clean-up reads the eight sales still in range. Asking for 99 removes all of them but
  // never sale 50.
  history::SalesCleanUp(records, range).remove(99);  // more than there are: all of them
  EXPECT_EQ(numbers(), (std::vector<int>{50}));
}

// remaining counts a kind's records outside the range, the ones a clean-up would keep. Purchases
// give 2 left and 1 inside, and the stock correction at 23:59 on 31 May is outside.
TEST_F(SalesCleanUpTest, TheTableCountsEachKindInsideAndOutsideTheRange) {
  const dbDateTime in(2022, 6, 15, 12, 0), before(2022, 5, 31, 23, 59), after(2022, 7, 1);
  qbtest::addPurchase({.id = 1, .date = in});
  qbtest::addPurchase({.id = 2, .date = before});
  qbtest::addPurchase({.id = 3, .date = after});
  qbtest::addSale({.id = 1, .date = in});
  qbtest::addSale({.id = 2, .date = in});
  qbtest::addStockCorrection(qbtest::addProduct({.id = "A"}), before, 1);
  qbtest::addExpense(in, 5, false);
  const history::StampRange range = history::stamps({dbDateTime(2022, 6, 1), dbDateTime(2022, 6, 30)});

  const struct {
    HistoryKind kind;
    const char* name;
    int remaining;
    int inRange;
  } want[] = {{HistoryKind::PurchaseOrders, "採購記錄", 2, 1},
              {HistoryKind::SaleOrders, "銷售記錄", 0, 2},
              {HistoryKind::StockCorrections, "存貨更正記錄", 1, 0},
              {HistoryKind::Expenses, "雜項支出記錄", 0, 1},
              {HistoryKind::CashEntries, "現金管理記錄", 0, 0}};
  const std::vector<history::HistoryLine> lines = history::historyLines(records, range);
  // This stops the test before the loop could index past the expected rows.
  ASSERT_EQ(lines.size(), std::size(want));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].kind, want[i].kind) << i;
    EXPECT_STREQ(lines[i].name, want[i].name) << i;
    EXPECT_EQ(lines[i].remaining, want[i].remaining) << want[i].name;
    EXPECT_EQ(lines[i].inRange, want[i].inRange) << want[i].name;
  }
}

}  // namespace
