/*
 * Checks the cash book: entries, their changes and their deletion move the drawer cash, a reset
 * stores an entry of minus the cash, and the list keeps to a period and filters remarks literally.
 * The fixture's at builds dates, entry builds the values to store, and entries counts the stored
 * Cash records.
 */
#include "reports/cash_book.h"

#include <string>
#include <vector>

#include "common/number_rule.h"
#include "model/vexal_cursor.h"
#include "report_database.h"
#include "reports/cash_drawer.h"
#include "reports/drawer_balance.h"

namespace {

using qbtest::addConfig;
using qbtest::addStaff;

class CashBookRules : public qbtest::ReportDatabase {
 protected:
  static reports::CashValues entry(float amount, const dbDateTime& when, std::string remark = "") {
    reports::CashValues v;
    v.amount = amount;
    v.transDate = when;
    v.remark = std::move(remark);
    return v;
  }
  static int entries() {
    vexalCursor<Cash> c;
    return c.selectAll();
  }
};

// A Config record starts the drawer at 1000; +500 and -200 take it to 1300.
TEST_F(CashBookRules, EntriesMoveTheCashByTheirAmountOrItsChange) {
  addConfig(1000);
  const auto in = reports::insertCashEntry(entry(500, at(2024, 5, 1)));
  EXPECT_DOUBLE_EQ(reports::drawerCash(), 1500);
  const auto out = reports::insertCashEntry(entry(-200, at(2024, 5, 2)));
  EXPECT_DOUBLE_EQ(reports::drawerCash(), 1300);

  // Changing 500 to 300 moves the drawer by -200, to 1100; repeating the same values still
  // succeeds and moves nothing.
  EXPECT_TRUE(reports::updateCashEntry(in, entry(300, at(2024, 5, 1), "float")));
  EXPECT_DOUBLE_EQ(reports::drawerCash(), 1100);
  EXPECT_TRUE(reports::updateCashEntry(in, entry(300, at(2024, 5, 1), "float")));
  EXPECT_DOUBLE_EQ(reports::drawerCash(), 1100);
  EXPECT_EQ(reports::cashValues(in)->remark, "float");

  // Deleting the -200 puts it back; an entry already deleted can be neither deleted nor changed
  // again, and its values are empty.
  EXPECT_TRUE(reports::deleteCashEntry(out));
  EXPECT_DOUBLE_EQ(reports::drawerCash(), 1300);
  EXPECT_FALSE(reports::deleteCashEntry(out));
  EXPECT_FALSE(reports::updateCashEntry(out, entry(1, at(2024, 5, 1))));
  EXPECT_DOUBLE_EQ(reports::drawerCash(), 1300);
  EXPECT_FALSE(reports::cashValues(out));
}

TEST_F(CashBookRules, ResetLeavesAnEntryOfMinusTheCashSoBalancesBeforeItStayRight) {
  addConfig(700);
  const auto ann = addStaff(7, "Ann");
  // 700 + 20 = 720 in the drawer at 10:00.
  reports::insertCashEntry(entry(20, at(2024, 5, 10, 9)));
  const dbDateTime before = at(2024, 5, 10, 10);
  EXPECT_DOUBLE_EQ(reports::drawerBalanceAt(before), 720);

  const dbDateTime when = at(2024, 5, 10, 11);
  const dbReference<Cash> trace = reports::resetDrawerCash(ann, when);
  EXPECT_DOUBLE_EQ(reports::drawerCash(), 0);
  const auto stored = reports::cashValues(trace);
  ASSERT_TRUE(stored);
  EXPECT_DOUBLE_EQ(stored->amount, -720);
  EXPECT_EQ(stored->employee.getOid(), ann.getOid());
  EXPECT_EQ(stored->transDate, when);
  EXPECT_EQ(stored->remark, reports::cashResetRemark());
  // The balance of a moment before the reset is what the drawer held then, not 720 less.
  EXPECT_DOUBLE_EQ(reports::drawerBalanceAt(before), 720);
  // An entry dated at the moment counts as before it, so the balance at the reset itself is 0.
  EXPECT_DOUBLE_EQ(reports::drawerBalanceAt(when), 0);

  // A drawer already at 0 (or without a Config record) gets no entry.
  EXPECT_EQ(reports::resetDrawerCash(ann, at(2024, 5, 10, 12)).getOid(), 0u);
  EXPECT_EQ(entries(), 2);
  EXPECT_DOUBLE_EQ(reports::drawerCash(), 0);
}

TEST_F(CashBookRules, ListIsOldestFirstInThePeriodAndTheRemarkFilterContainsItsTextLiterally) {
  priceDecimals = 2;
  const auto ann = addStaff(7, "Ann");
  auto add = [&](const dbDateTime& d, float amount, const char* remark, dbReference<Employee> e = {}) {
    reports::CashValues v = entry(amount, d, remark);
    v.employee = e;
    reports::insertCashEntry(v);
  };
  // The entries on 2024-04-30 and 2024-05-04 fall outside the period; the rest are listed by date
  // and time.
  add(at(2024, 5, 3, 23, 59, 59), -1234.5f, "50% to bank", ann);
  add(at(2024, 5, 1, 0, 0, 0), 500, "float 500");
  add(at(2024, 5, 2), 50, "it's 50%");
  add(at(2024, 4, 30, 23, 59, 59), 1, "50% early");
  add(at(2024, 5, 4, 0, 0, 0), 1, "50% late");
  add(at(2024, 5, 2, 13), 5, "a_b");

  const dbDateTime from = at(2024, 5, 1, 0, 0, 0), to = at(2024, 5, 3, 23, 59, 59);
  struct Case {
    const char* remark;
    std::vector<std::string> remarks;  // in the listed order
  };
  // Blank remarks filter nothing; %, _ and the apostrophe match as plain characters, so 50% skips
  // float 500 and _ finds only a_b.
  const Case cases[] = {
      {"", {"float 500", "it's 50%", "a_b", "50% to bank"}},
      {"  ", {"float 500", "it's 50%", "a_b", "50% to bank"}},
      {"50%", {"it's 50%", "50% to bank"}},
      {"it's", {"it's 50%"}},
      {"_", {"a_b"}},
      {"%", {"it's 50%", "50% to bank"}},
  };
  for (const Case& c : cases) {
    const qb::GridTable t = reports::cashBookList(from, to, c.remark);
    std::vector<std::string> remarks;
    for (int r = t.titleRows(); r < t.rowCount(); ++r) remarks.emplace_back(t.cell(3, r));
    EXPECT_EQ(remarks, c.remarks) << c.remark;
  }

  const qb::GridTable all = reports::cashBookList(from, to, "");
  EXPECT_EQ(all.rowCells(0), (std::vector<std::string>{"日期", "員工編號", "員工名稱", "備註", "金額"}));
  // -1234.5 shows with two decimals and a thousands separator; an entry without an employee leaves
  // both employee cells empty.
  EXPECT_EQ(all.rowCells(4), (std::vector<std::string>{"2024/05/03", "7", "Ann", "50% to bank", "-1,234.50"}));
  EXPECT_EQ(all.rowCells(1), (std::vector<std::string>{"2024/05/01", "", "", "float 500", "500.00"}));
}

}  // namespace
