// The purchase-order list's rules on a real database file: numbers, the search, the rows and their
// totals, cancelling and restoring an order.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "common/number_rule.h"
#include "purchasing/purchase_order_list.h"
#include "purchasing_fixture.h"

namespace {

using purchasing::OrderFilter;
using purchasing::OrderState;

// Each test opens its own PurchasingDatabase. Setting the shared price decimals to 2 gives money
// cells such as 25.00.
class PurchaseOrderList : public ::testing::Test {
 protected:
  PurchaseOrderList() { priceDecimals = 2; }

  // Numbers of the orders the filter lists, in list order.
  static std::vector<std::string> listed(const OrderFilter& f) {
    qb::GridTable t = purchasing::orderListTable();
    purchasing::fillOrderTable(f, t);
    std::vector<std::string> numbers;
    // Column 1 is the order number, read from every row below the title rows.
    for (int r = t.titleRows(); r < t.rowCount(); ++r) numbers.emplace_back(t.cell(1, r));
    return numbers;
  }
  // With only a day given, the stamp is that day's first second, so stamp(8) opens the period on
  // day 8.
  static std::int32_t stamp(int day, int hour = 0, int minute = 0, int second = 0) {
    return dbDateTime(2024, 5, day, hour, minute, second).stamp;
  }

  qbtest::PurchasingDatabase data;
};

// Besides sign and spaces, the int32 minimum is accepted. Any text beyond a single number, such as
// the "or" clause or a hex prefix, makes the whole input invalid.
TEST_F(PurchaseOrderList, OrderNumbersAreWholeInt4) {
  const std::vector<std::pair<const char*, std::optional<std::int32_t>>> cases = {
      {"7", 7}, {"007", 7}, {" 12 ", 12}, {"-3", -3}, {"+5", 5}, {"2147483647", 2147483647},
      {"-2147483648", std::numeric_limits<std::int32_t>::min()},
      {"2147483648", std::nullopt}, {"4294967303", std::nullopt}, {"99999999999999999999", std::nullopt},
      {"", std::nullopt}, {"  ", std::nullopt}, {"-", std::nullopt}, {"1.5", std::nullopt}, {"1e3", std::nullopt},
      {"7a", std::nullopt}, {"7 or 1=1", std::nullopt}, {"0x10", std::nullopt}};
  for (const auto& [text, expected] : cases) EXPECT_EQ(purchasing::parseOrderNumber(text), expected) << text;
}

TEST_F(PurchaseOrderList, NextNumberOnlyRisesAndNeverWraps) {
  qbtest::addSetting("編號", "單位");
  {
    // Puts 10 into poID of the one Setting record, which proposedOrderNumber then reads.
    vexalCursor<Setting> s(cursorWritable);
    s.selectAll();
    s.fetchCurrent();
    s.record.poID = 10;
    s.storeCurrent();
  }
  EXPECT_EQ(purchasing::proposedOrderNumber(), 10);
  // noteStoredOrderNumber only raises the proposal: 3 leaves it at 10, 10 makes it 11, and 25
  // makes it 26.
  purchasing::noteStoredOrderNumber(3);  // below: stays
  EXPECT_EQ(purchasing::proposedOrderNumber(), 10);
  purchasing::noteStoredOrderNumber(10);  // at: moves past it
  EXPECT_EQ(purchasing::proposedOrderNumber(), 11);
  purchasing::noteStoredOrderNumber(25);
  EXPECT_EQ(purchasing::proposedOrderNumber(), 26);
  // The last number: none follows it, so it stays the next one (taken) and never wraps.
  for (const std::int32_t stored : {2147483647, 2147483647, 30}) {
    purchasing::noteStoredOrderNumber(stored);
    EXPECT_EQ(purchasing::proposedOrderNumber(), 2147483647) << stored;
  }
}

// A number is left for a new order while one from the proposed number up to the last is free; the
// editor of a new order proposes the first free one.
TEST_F(PurchaseOrderList, ANumberIsLeftWhileOneFromTheProposedOnIsFree) {
  // The taken numbers are kLast-3, kLast-1 and kLast. A proposed kLast-3 is taken, so the editor
  // gets kLast-2. From kLast-1 on, every number is taken, which leaves none.
  constexpr std::int32_t kLast = purchasing::kLastOrderNumber;
  for (const std::int32_t taken : {kLast - 3, kLast - 1, kLast}) qbtest::addPurchase({.id = taken});
  qbtest::addSetting("編號", "單位");
  const struct {
    std::int32_t proposed;
    bool left;
    std::optional<std::int32_t> editorNumber;  // newOrderNumber()
  } cases[] = {{-5, true, -5},        {kLast - 4, true, kLast - 4},   {kLast - 3, true, kLast - 2},
               {kLast - 2, true, kLast - 2}, {kLast - 1, false, std::nullopt}, {kLast, false, std::nullopt}};
  for (const auto& c : cases) {
    EXPECT_EQ(purchasing::orderNumberLeft(c.proposed), c.left) << c.proposed;
    vexalCursor<Setting> s(cursorWritable);
    ASSERT_EQ(s.selectAll(), 1);
    // orderNumberLeft uses its argument, while newOrderNumber reads poID from Setting. The case's
    // number is therefore stored before the second call.
    s.record.poID = c.proposed;
    s.storeCurrent();
    EXPECT_EQ(purchasing::newOrderNumber(), c.editorNumber) << c.proposed;
  }
}

TEST_F(PurchaseOrderList, TakenNumbersCompareAsNumbers) {
  const auto seven = qbtest::addPurchase({.id = 7});
  const auto eight = qbtest::addPurchase({.id = 8});
  // "007" parses to 7 and finds order 7.
  EXPECT_EQ(purchasing::orderWithNumber(*purchasing::parseOrderNumber("007")), seven);
  // The second argument excludes that order, so an order's own number does not count as taken.
  EXPECT_TRUE(purchasing::orderWithNumber(7, seven).isNull());  // its own number
  EXPECT_EQ(purchasing::orderWithNumber(8, seven), eight);
  EXPECT_TRUE(purchasing::orderWithNumber(9).isNull());
}

TEST_F(PurchaseOrderList, SearchByPeriodNumberRemarkAndState) {
  // Each order gets one line with 5 ordered and the given quantity received. The Unstored state
  // relies on this.
  auto order = [](int id, dbDateTime date, const char* remark, bool cancel, float received) {
    PurchaseOrder o;
    o.id = id;
    o.transDate = date;
    o.remark = remark;
    o.cancel = cancel;
    PurchaseItem line;
    line.ordered = 5;
    line.quantity = received;
    o.purchaseItems.append(insertRecord(line));
    insertRecord(o);
  };
  order(1, dbDateTime(2024, 5, 8, 0, 0, 0), "rice 50%", false, 5);   // first second of the period
  order(2, dbDateTime(2024, 5, 10, 23, 59, 59), "o'brien", true, 5);  // last second
  order(3, dbDateTime(2024, 5, 11, 0, 0, 0), "later", false, 2);      // the next day, short
  order(4, dbDateTime(2024, 5, 7, 23, 59, 59), "earlier", true, 1);   // the day before, short
  order(5, dbDateTime(2024, 5, 9, 12, 0, 0), "rice", false, 5);

  // Both ends of the period are included. Orders 3 and 4 lie one second outside it, and the rows
  // come newest first: 2, 5, 1.
  OrderFilter f{.from = stamp(8), .to = stamp(10, 23, 59, 59)};
  EXPECT_EQ(listed(f), (std::vector<std::string>{"2", "5", "1"}));  // newest first

  // The number text must parse as a whole number, so "005" and " 5 " find order 5. The remark is
  // matched as plain text inside the remark, so "%" and "0%" find only order 1 and a quote finds
  // order 2.
  const std::vector<std::tuple<std::string, std::string, OrderState, std::vector<std::string>>> cases = {
      {"", "", OrderState::Active, {"5", "1"}},
      {"", "", OrderState::Cancelled, {"2"}},
      {"005", "", OrderState::All, {"5"}},
      {" 5 ", "", OrderState::All, {"5"}},
      {"5 or 1=1", "", OrderState::All, {}},
      {"abc", "", OrderState::All, {}},
      {"", "rice", OrderState::All, {"5", "1"}},
      {"", "50%", OrderState::All, {"1"}},  // its own wildcard matches itself
      {"", "0%", OrderState::All, {"1"}},
      {"", "o'b", OrderState::All, {"2"}},
      {"", "%", OrderState::All, {"1"}},
      // Not fully received: every date, number and remark, cancelled too.
      {"1", "zzz", OrderState::Unstored, {"3", "4"}},
  };
  // The period set above stays in f; only number, remark and state change per case.
  for (const auto& [number, remark, state, expected] : cases) {
    f.number = number;
    f.remark = remark;
    f.state = state;
    EXPECT_EQ(listed(f), expected) << number << " / " << remark;
  }
}

// Row 1 is ordered 10+1.5 (11.50) and received 4+1.5 (5.50). Its amount is 10 at 2 plus 1.5 at
// 3.333, which is 24.9995 and shows as 25.00. The 10:00 order lists before the 9:00 one, and an
// order without a supplier shows a fixed text instead of a name.
TEST_F(PurchaseOrderList, RowShowsSupplierAndLineSums) {
  const auto tea = qbtest::addStockProduct("A1", "Tea", 0, 0);
  const auto acme = qbtest::addSupplier("S1", "Acme");
  const auto withSupplier = qbtest::addPurchase({.id = 12,
                                                 .date = dbDateTime(2024, 5, 9, 10, 0, 0),
                                                 .lines = {{tea, 10, 4, 2}, {tea, 1.5, 1.5, 3.333f}},
                                                 .supplier = acme});
  const auto without = qbtest::addPurchase({.id = 13, .date = dbDateTime(2024, 5, 9, 9, 0, 0), .cancel = true});
  qb::GridTable t = purchasing::orderListTable();
  // fillOrderTable returns how many orders it listed.
  EXPECT_EQ(purchasing::fillOrderTable({.from = stamp(1), .to = stamp(31)}, t), 2);
  EXPECT_EQ(t.rowCells(0), (std::vector<std::string>{"日期", "編號", "供應商名稱", "採購數量", "存入數量", "總金額", "己注銷"}));
  EXPECT_EQ(t.recordId(1), withSupplier.getOid());
  EXPECT_EQ(t.rowCells(1), (std::vector<std::string>{"2024/05/09", "12", "Acme", "11.50", "5.50", "25.00", "否"}));
  EXPECT_EQ(t.rowCells(2), (std::vector<std::string>{"2024/05/09", "13", "非供應商", "0", "0", "0", "是"}));

  // Totals count every listed order from its lines, cancelled ones too.
  const auto cancelled = qbtest::addPurchase(
      {.id = 14, .date = dbDateTime(2024, 5, 9, 11, 0, 0), .lines = {{tea, 2, 0, 1.25}}, .cancel = true});
  // Refilling the same table puts the 11:00 cancelled order first, in row 1.
  purchasing::fillOrderTable({.from = stamp(1), .to = stamp(31)}, t);
  ASSERT_EQ(t.recordId(1), cancelled.getOid());
  // Totals add the listed rows: ordered 11.5+0+2 gives 13.5, and the amount 24.9995+0+2.5 gives
  // 27.4995, which the subtitle shows as 27.50.
  const purchasing::OrderTotals totals = purchasing::listedTotals(t);
  EXPECT_NEAR(totals.ordered, 13.5, 1e-6);
  EXPECT_NEAR(totals.amount, 20 + 1.5 * 3.333 + 2.5, 1e-4);
  EXPECT_EQ(purchasing::printSubtitle("2024/05/01", "2024/05/31", totals),
            "由 2024/05/01 至 2024/05/31   總數量: 13.50   總金額: 27.50");

  // A changed order's row is rewritten in place.
  {
    vexalCursor<PurchaseOrder> c(cursorWritable);
    c.moveToExisting(without);
    c.record.id = 99;
    c.storeCurrent();
  }
  // Only the changed order's row, found by its oid, is rewritten with the stored number 99.
  purchasing::refreshOrderRow(t, without);
  EXPECT_EQ(t.cell(1, t.rowOf(without.getOid())), "99");
}

// purchasePrice is the product's purchase price. received and price describe the order's single
// line, which has 10 ordered.
struct CancelCase {
  const char* what;
  double stock, average;
  float purchasePrice;
  float received, price;
  double stockAfter, averageAfter;
};

// Cancelling takes each line's received goods out at the line's price. For the first case, 80
// minus 28 leaves 52 over 6. In the dearer case, 10 minus 80 would leave -70 over 1, so the
// average stays 2. When stock lands on zero, the average takes the purchase price 5, even if
// nothing was received.
TEST_F(PurchaseOrderList, CancelTakesReceivedGoodsOutAndRestorePutsThemBack) {
  const std::vector<CancelCase> cases = {
      {"4 at 7 from 10 at 8", 10, 8, 5, 4, 7, 6, 52.0 / 6},
      {"stock back to zero", 4, 7, 5, 4, 7, 0, 5},  // the purchase price, not the line's
      // Goods partly sold: 10 at 7 received, 8 sold. The stock goes below zero, the average
      // stays as it was instead of turning negative or absurd.
      {"partly sold", 2, 7, 5, 10, 7, -8, 7},
      {"dearer than the stock is worth", 5, 2, 5, 4, 20, 1, 2},
      {"nothing received at stock zero", 0, 3, 5, 0, 7, 0, 5},
      {"nothing received at stock", 3, 3, 5, 0, 7, 3, 3},
  };
  for (const CancelCase& c : cases) {
    SCOPED_TRACE(c.what);
    const auto product = qbtest::addStockProduct("P", "P", c.stock, c.average, c.purchasePrice);
    const auto order = qbtest::addPurchase({.id = 1, .lines = {{product, 10, c.received, c.price}}});
    ASSERT_TRUE(purchasing::cancelOrder(order));
    Product p = qbtest::fetch(product);
    EXPECT_NEAR(p.totalQuantity, c.stockAfter, 1e-9);
    EXPECT_NEAR(p.averagePrice, c.averageAfter, 1e-6);
    EXPECT_TRUE(std::isfinite(p.averagePrice) && p.averagePrice >= 0);
    EXPECT_TRUE(qbtest::fetch(order).cancel);
    // A second cancel returns false and moves no stock.
    EXPECT_FALSE(purchasing::cancelOrder(order));  // once only
    EXPECT_NEAR(qbtest::fetch(product).totalQuantity, c.stockAfter, 1e-9);
  }
}

// Tea: 80 minus 4 at 7 minus 1.5 at 9 leaves 4.5 worth 38.5, and restore adds both back to 10
// worth 80, an average of 8. Rice moves by its received 4, not its ordered 6. At zero it takes
// purchase price 6, and after restore it is 4 at 7.
TEST_F(PurchaseOrderList, RestoreAfterCancelGivesTheStockBack) {
  const auto tea = qbtest::addStockProduct("A1", "Tea", 10, 8, 5);
  const auto rice = qbtest::addStockProduct("B1", "Rice", 4, 7, 6);
  const auto order = qbtest::addPurchase({.id = 1, .lines = {{tea, 4, 4, 7}, {rice, 6, 4, 7}, {tea, 3, 1.5, 9}}});
  // Restore on an order that is not cancelled does nothing; otherwise tea would not read 4.5 after
  // the cancel.
  EXPECT_FALSE(purchasing::restoreOrder(order));  // not cancelled
  ASSERT_TRUE(purchasing::cancelOrder(order));
  EXPECT_NEAR(qbtest::fetch(tea).totalQuantity, 4.5, 1e-9);
  EXPECT_EQ(qbtest::fetch(rice).totalQuantity, 0);
  EXPECT_EQ(qbtest::fetch(rice).averagePrice, 6);
  ASSERT_TRUE(purchasing::restoreOrder(order));
  EXPECT_FALSE(qbtest::fetch(order).cancel);
  EXPECT_EQ(qbtest::fetch(tea).totalQuantity, 10);
  EXPECT_NEAR(qbtest::fetch(tea).averagePrice, 8, 1e-9);
  EXPECT_EQ(qbtest::fetch(rice).totalQuantity, 4);
  EXPECT_NEAR(qbtest::fetch(rice).averagePrice, 7, 1e-9);
  // The lines themselves are untouched.
  vexalCursor<PurchaseItem> items;
  // All three item records survive the cancel and the restore.
  EXPECT_EQ(items.selectAll(), 3);
}

}  // namespace
