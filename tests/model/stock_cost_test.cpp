// Stock and moving average cost: receipts, take-outs, sales, cancelled sale lines and
// corrections, including the zero cases and the residues of single-precision line quantities.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "model/stock_cost.h"

namespace {

using qb::stock::StockCost;
namespace st = qb::stock;

// One row of the rule table: the stock before, the call under test wrapped in a function so each
// row can pass its own arguments, and the quantity and average the call must return.
struct RuleCase {
  std::string what;
  StockCost before;
  std::function<StockCost(StockCost)> rule;
  double quantity;
  double average;
};

// Receiving 5 at 12 into {10, 9} gives (90 + 60) / 15 = 10. Taking 4 at 7 out of {10, 8} gives (80
// - 28) / 6. Taking 8 at 9 out of {10, 5} would leave 50 - 72 = -22 of value, so the average stays
// 5. At zero quantity the fourth argument, when given, is the average; into negative or zero stock
// the receipt price wins.
TEST(StockCost, RuleTable) {
  const std::vector<RuleCase> cases = {
      {"receipt into stock moves the average", {10, 9}, [](StockCost s) { return st::receive(s, 5, 12); }, 15, 10},
      {"receipt ending at zero takes the receipt price", {-3, 4}, [](StockCost s) { return st::receive(s, 3, 7); }, 0,
       7},
      {"receipt ending at zero takes the zero-case price", {-3, 4},
       [](StockCost s) { return st::receive(s, 3, 7, 6); }, 0, 6},
      {"receipt into negative stock takes the receipt price", {-3, 4},
       [](StockCost s) { return st::receive(s, 5, 7, 6); }, 2, 7},
      {"receipt into zero stock takes the receipt price", {0, 4}, [](StockCost s) { return st::receive(s, 2, 7, 6); },
       2, 7},
      {"take-out to zero takes the price", {4, 5}, [](StockCost s) { return st::takeOut(s, 4, 7); }, 0, 7},
      {"take-out to zero takes the zero-case price", {4, 5}, [](StockCost s) { return st::takeOut(s, 4, 7, 6); }, 0,
       6},
      {"take-out moves the average back", {10, 8}, [](StockCost s) { return st::takeOut(s, 4, 7); }, 6, 52.0 / 6},
      {"take-out that would give a negative average keeps it", {10, 5},
       [](StockCost s) { return st::takeOut(s, 8, 9); }, 2, 5},
      {"correction moves only the stock", {12, 3.25}, [](StockCost s) { return st::correct(s, -5); }, 7, 3.25},
      {"deleting the correction brings the stock back", {7, 3.25},
       [](StockCost s) { return st::deleteCorrection(s, -5, 9); }, 12, 3.25},
      {"deleting a correction to zero takes the purchase price", {3, 4},
       [](StockCost s) { return st::deleteCorrection(s, 3, 6); }, 0, 6},
      {"receiving nothing changes nothing", {-3, 4}, [](StockCost s) { return st::receive(s, 0, 7); }, -3, 4},
  };
  // SCOPED_TRACE prints the row's text with any failure below, since all rows share one loop.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const StockCost r = c.rule(c.before);
    EXPECT_DOUBLE_EQ(r.quantity, c.quantity);
    // The average is compared with a tolerance because values such as 52 / 6 have no exact double.
    EXPECT_NEAR(r.average, c.average, 1e-9);
  }
}

// A sale moves only the quantity, and the line is costed at the unchanged average. A negative
// quantity, as on a return line, adds stock back at that same average.
TEST(StockCost, SaleKeepsTheAverageAndHandsItToTheLine) {
  const auto sale = st::sell({5, 7}, 2);
  EXPECT_EQ(sale.stock.quantity, 3);
  EXPECT_EQ(sale.stock.average, 7);
  EXPECT_EQ(sale.lineCost, 7);
  const auto back = st::sell({3, 7}, -2);  // a return line
  EXPECT_EQ(back.stock.quantity, 5);
  EXPECT_EQ(back.stock.average, 7);
}

TEST(StockCost, SingleResiduesOfLineQuantitiesCountAsZero) {
  // Lines hold single-precision quantities: 0 - 1.6f - 0.5f + 2.1f leaves about -1.2e-7, which
  // divided into the sum gave an average near -17,600,000.
  StockCost s{0, 4};
  s = st::sell(s, static_cast<float>(1.6)).stock;
  s = st::sell(s, static_cast<float>(0.5)).stock;
  s = st::receive(s, static_cast<float>(2.1), 5);
  // The residue counts as zero stock, so the quantity is exactly 0 and the receipt price 5 becomes
  // the average instead of a huge quotient.
  EXPECT_EQ(s.quantity, 0);
  EXPECT_EQ(s.average, 5);

  // Larger single-precision quantities leave larger residues: 123456.7 in, 100000.1 and 23456.6
  // out ends near 0.002, a unit in the last place of 23456.6.
  s = st::receive({0, 4}, static_cast<float>(123456.7), 5);
  s = st::sell(s, static_cast<float>(100000.1)).stock;
  s = st::sell(s, static_cast<float>(23456.6)).stock;
  EXPECT_EQ(s.quantity, 0);

  // The comparison is two-sided and scales with the last place of the larger operand as a 4-byte
  // real (4 units: 0.00024 next to 1000, 0.5 next to 2,000,000), never below 0.0001.
  struct Case { double x, before, q; bool zero; };
  // Each row gives the result x, the two operands, and whether x counts as zero. The boundary is
  // strict: next to 2,000,000 a float's last place is 0.125, so 4 units make 0.5, and x = 0.5 is
  // not zero while 0.25 is. Next to 1 the floor of 0.0001 applies, so 0.00009 is zero and -0.00011
  // is not.
  for (const auto& c : std::vector<Case>{{-1.2e-7, -2.1, 2.1, true}, {1.2e-7, 2.1, 2.1, true},
                                         {0.00009, 1, 1, true}, {-0.00011, 1, 1, false},
                                         {0.0002, 1000, 1, true}, {0.0002, 1, -1000, true},
                                         {0.0003, 1000, 1, false}, {0.0009, 1000, 1, false},
                                         {0.25, 2e6, -1999999.75, true}, {-0.25, -2e6, 1999999.75, true},
                                         {1.5, 2e6, -1999998.5, false}, {0.5, 2e6, -1999999.5, false}}) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(st::isZeroStock(c.x, c.before, c.q), c.zero);
  }
}

TEST(StockCost, ARealRemainderOfALargeStockStays) {
  // Both quantities are exact in a 4-byte real: what is left is stock, not noise.
  struct Case { StockCost before; float q; double left; };
  // Next to 2,000,000 the tolerance is 0.5, so a remainder of 1.5 or 1 stays. Next to 150,000 the
  // last place is 1/64, so 4 units make 0.0625 and 0.25 stays.
  for (const auto& c : std::vector<Case>{{{2000000, 3}, 1999998.5f, 1.5}, {{2000000, 3}, 1999999.f, 1},
                                         {{150000, 3}, 149999.75f, 0.25}}) {
    SCOPED_TRACE(c.q);
    EXPECT_EQ(st::sell(c.before, c.q).stock.quantity, c.left);
    const StockCost out = st::takeOut(c.before, c.q, 3);
    EXPECT_EQ(out.quantity, c.left);
    // Taking out at the average price, 3, leaves the average at 3 whatever remains.
    EXPECT_EQ(out.average, 3);
    EXPECT_EQ(st::correct(c.before, -c.q).quantity, c.left);
  }
}

TEST(StockCost, CancelAndRestoreOfASaleLineGiveTheStockBack) {
  struct Case { StockCost start; float q; float lineCost; };
  for (const auto& c : std::vector<Case>{{{10, 8}, 2, 7.5f}, {{7.3, 6.25}, 1.6f, 5.5f}, {{123.45, 17.125}, 0.5f, 19.99f},
                                         {{2.5, 3}, 12, 4}}) {
    SCOPED_TRACE(c.start.quantity);
    const StockCost cancelled = st::cancelSaleLine(c.start, c.q, c.lineCost);
    // The average must move on cancel, so the round trip below really undoes a change; on restore
    // only the quantity must come back exactly.
    EXPECT_NE(cancelled.average, c.start.average);
    const StockCost restored = st::restoreSaleLine(cancelled, c.q, c.lineCost);
    EXPECT_EQ(restored.quantity, c.start.quantity);
    EXPECT_NEAR(restored.average, c.start.average, 1e-9);
  }
}

// Each rule gets one NaN or infinite argument and must return the starting {10, 8} unchanged; the
// index in the trace names the failing rule.
TEST(StockCost, NonFiniteInputsChangeNothing) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const StockCost s{10, 8};
  const std::vector<std::function<StockCost()>> rules = {
      [&] { return st::receive(s, nan, 7); },         [&] { return st::receive(s, 2, inf); },
      [&] { return st::receive(s, 2, 7, nan); },      [&] { return st::takeOut(s, inf, 7); },
      [&] { return st::takeOut(s, 2, nan); },         [&] { return st::sell(s, nan).stock; },
      [&] { return st::correct(s, -inf); },           [&] { return st::deleteCorrection(s, nan, 3); },
  };
  for (size_t i = 0; i < rules.size(); ++i) {
    SCOPED_TRACE(i);
    const StockCost r = rules[i]();
    EXPECT_EQ(r.quantity, 10);
    EXPECT_EQ(r.average, 8);
  }
  // An average that is not a number is replaced by the next receipt's price.
  const StockCost healed = st::receive({4, nan}, 2, 7);
  // 4 + 2 gives 6, and the NaN average is not mixed in: the result is the receipt price 7.
  EXPECT_EQ(healed.quantity, 6);
  EXPECT_EQ(healed.average, 7);
}

}  // namespace
