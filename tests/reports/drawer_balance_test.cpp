/*
 * Checks drawerBalanceAt, which starts from the cash held now and takes back every drawer movement
 * dated after the given moment, and drawerMovementsAfter, which splits those movements by kind.
 * Each case adds its kind of record at, before and just after the moment, and the records stay, so
 * the balance builds up case by case.
 */
#include "reports/drawer_balance.h"

#include <functional>

#include "report_database.h"

namespace {

using qbtest::addCashEntry;
using qbtest::addConfig;
using qbtest::addExpense;
using qbtest::addProduct;
using qbtest::addPurchase;
using qbtest::addSale;

class DrawerBalanceTest : public qbtest::ReportDatabase {};

// Each record moves the balance at `moment` by `change` when it is dated after the moment, and
// never when it is dated at the moment itself or before it.
TEST_F(DrawerBalanceTest, EachDrawerMovementAfterTheMomentIsTakenBackAndNothingElse) {
  const dbDateTime moment = at(2024, 3, 10, 23, 59, 59);
  auto product = addProduct({.id = "A", .name = "Tea"});
  struct Case {
    const char* what;
    std::function<void(const dbDateTime&)> add;
    double change;
  };
  // Taking back a later cash sale lowers the earlier balance, and a later drawer expense raises
  // it: the sale's 3 × 15 - 1 × 5 = 40 and the discounted sale's full 10 both count.
  const Case cases[] = {
      {"cash sale of 40 (two lines, one a return)",
       [&](const dbDateTime& d) { addSale({.date = d, .lines = {{product, 3, 15}, {product, -1, 5}}, .isCash = true}); },
       -40},
      {"cash sale with a discount counts its lines in full",
       [&](const dbDateTime& d) { addSale({.date = d, .lines = {{product, 1, 10}}, .isCash = true, .discount = 10}); },
       -10},
      {"non-cash sale", [&](const dbDateTime& d) { addSale({.date = d, .lines = {{product, 2, 50}}, .isCash = false}); },
       0},
      {"cancelled cash sale",
       [&](const dbDateTime& d) { addSale({.date = d, .lines = {{product, 2, 50}}, .isCash = true, .cancel = true}); },
       0},
      {"expense paid from the drawer", [&](const dbDateTime& d) { addExpense(d, 20, true); }, +20},
      {"expense paid otherwise", [&](const dbDateTime& d) { addExpense(d, 70, false); }, 0},
      {"cash book +30", [&](const dbDateTime& d) { addCashEntry(d, 30); }, -30},
      {"cash book -15", [&](const dbDateTime& d) { addCashEntry(d, -15); }, +15},
      {"received purchase", [&](const dbDateTime& d) { addPurchase({.date = d, .lines = {{product, 10, 10, 3}}}); }, 0},
  };
  addConfig(1000);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const double before = reports::drawerBalanceAt(moment);
    c.add(moment);                               // at the moment: before it
    c.add(at(2024, 3, 1));                       // well before
    EXPECT_DOUBLE_EQ(reports::drawerBalanceAt(moment), before);
    c.add(dbDateTime(moment.stamp + 1));         // one second later
    EXPECT_DOUBLE_EQ(reports::drawerBalanceAt(moment), before + c.change);
  }
  // All of it together: 1000 - 40 - 10 + 20 - 30 + 15.
  EXPECT_DOUBLE_EQ(reports::drawerBalanceAt(moment), 955);
  const reports::DrawerMovements m = reports::drawerMovementsAfter(moment);
  // Only the records after the moment count: sales of 40 + 10 and a cash book of 30 - 15, while
  // the cash now stays at 1000.
  EXPECT_DOUBLE_EQ(m.cashNow, 1000);
  EXPECT_DOUBLE_EQ(m.cashSales, 50);
  EXPECT_DOUBLE_EQ(m.drawerExpenses, 20);
  EXPECT_DOUBLE_EQ(m.cashBook, 15);
}

TEST_F(DrawerBalanceTest, WithoutConfigRecordTheDrawerStartsFromZero) {
  addCashEntry(at(2024, 5, 2), 25);
  // With no cash now, the +25 entry after 2024-05-01 leaves -25 before it and 0 after it.
  EXPECT_DOUBLE_EQ(reports::drawerBalanceAt(at(2024, 5, 1)), -25);
  EXPECT_DOUBLE_EQ(reports::drawerBalanceAt(at(2024, 5, 3)), 0);
}

}  // namespace
