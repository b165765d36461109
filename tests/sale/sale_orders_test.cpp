/*
 * Tests the sale order list and the changes made to stored orders. The fixture builds the standard
 * catalogue, and each test adds orders through add. fillSaleOrders fills a grid table for a date
 * range, a state and typed filters. setSaleOrderCancelled and correctSaleOrder then change the
 * stored order together with product stock, average cost, cash on hand and customer mark. The
 * tests check these side records after each call, and for failures they check what the caller's
 * rollback must undo.
 */
#include <gtest/gtest.h>

#include "common/number_rule.h"
#include "model/vexal_cursor.h"
#include "sale/sale_orders.h"
#include "sale_catalogue.h"
#include "test_database.h"

namespace qbtest {
namespace {

using qb::sale::SaleOrderFilter;
using qb::sale::SaleOrderState;

class SaleOrderRules : public ::testing::Test {
 protected:
  SaleOrderRules() {
    cat = standardSaleCatalogue(build);
    // The catalogue is committed here so that a later data.rollback() in a test drops only that
    // test's uncommitted changes and keeps the catalogue.
    data.commit();
  }

  // The defaults give a cash sale numbered 1 on 2 Jan 2024 at 10:00, with no customer, employee or
  // remark. Tests set only what they need through designated initializers.
  struct Order {
    int number = 1;
    dbDateTime date = dbDateTime(2024, 1, 2, 10, 0);
    std::vector<SaleLineSpec> lines;
    dbReference<Customer> customer{};
    bool isCash = true;
    bool cancel = false;
    const char* remark = "";
    dbReference<Employee> employee{};
  };
  // Stores the sale through addSale, then reopens the stored record writable to set the remark and
  // a discount of 10. Because every order carries that discount, a listed amount equal to the
  // plain sum of the lines proves the discount is left out.
  dbReference<SaleOrder> add(const Order& o) {
    SaleSpec s;
    s.id = o.number;
    s.date = o.date;
    s.lines = o.lines;
    s.customer = o.customer;
    s.isCash = o.isCash;
    s.cancel = o.cancel;
    s.employee = o.employee;
    const dbReference<SaleOrder> ref = addSale(s);
    vexalCursor<SaleOrder> c(cursorWritable);
    c.moveToExisting(ref);
    c.record.remark = o.remark;
    c.record.discount = 10;  // never part of the list's totals
    c.storeCurrent();
    return ref;
  }
  // The numbers listed, top to bottom.
  std::vector<std::string> numbers(const SaleOrderFilter& f) {
    // Data rows start after t.titleRows(), so the loop reads only order numbers and never the
    // title row.
    qb::GridTable t = qb::sale::saleOrderTable();
    qb::sale::fillSaleOrders(f, t);
    std::vector<std::string> out;
    for (int r = t.titleRows(); r < t.rowCount(); ++r) out.emplace_back(t.cell(qb::sale::colNumber, r));
    return out;
  }
  // The range covers the whole day, inclusive at both ends. For day(2), orders at 2 Jan 00:00:00
  // and 23:59:30 are inside; 1 Jan 23:59:59 and 3 Jan 00:00 are outside.
  SaleOrderFilter day(int d) {
    SaleOrderFilter f;
    f.from = dbDateTime(2024, 1, d, 0, 0, 0);
    f.to = dbDateTime(2024, 1, d, 23, 59, 59);
    return f;
  }
  double mark(dbReference<Customer> c) { return storedRecord(c).mark; }

  TestDatabase data;
  SaleBuilder build;
  SaleCatalogue cat;
};

// Row 0 is the title row, and rows follow newest first. Order 2 lists quantity 2 + 1.5 = 3.50 and
// amount 2×25 + 1.5×10 = 65.00, with the discount not subtracted. Order 3, a cancelled return,
// lists -1 and -12.50.
TEST_F(SaleOrderRules, ListsThePeriodNewestFirstWithPlainTotals) {
  const auto staff = addStaff(7, "Bob");
  add({.number = 1, .date = dbDateTime(2024, 1, 1, 23, 59, 59), .lines = {{cat.tea, 1, 15}}});
  add({.number = 2, .date = dbDateTime(2024, 1, 2, 0, 0, 0), .lines = {{cat.burger, 2, 25}, {cat.tea, 1.5f, 10}},
       .customer = cat.member, .employee = staff});
  add({.number = 3, .date = dbDateTime(2024, 1, 2, 23, 59, 30), .lines = {{cat.fries, -1, 12.5f}}, .cancel = true});
  add({.number = 4, .date = dbDateTime(2024, 1, 3, 0, 0, 0), .lines = {{cat.tea, 1, 15}}});

  qb::GridTable t = qb::sale::saleOrderTable();
  EXPECT_EQ(t.columnCount(), 7);
  EXPECT_EQ(t.cell(6, 0), "己注銷");
  EXPECT_EQ(t.columnWidth(0), 130);
  // The returned vector holds the numbers of orders that could not be read whole, as the lost-line
  // test shows. None is damaged here.
  EXPECT_TRUE(qb::sale::fillSaleOrders(day(2), t).empty());
  ASSERT_EQ(t.dataRowCount(), 2);
  EXPECT_EQ(t.rowCells(1), (std::vector<std::string>{"2024/01/02 23:59", "3", "", "", "-1", "-12.50", "是"}));
  EXPECT_EQ(t.rowCells(2), (std::vector<std::string>{"2024/01/02 00:00", "2", "M001 Ann", "Bob", "3.50", "65.00", "否"}));
  // recordId maps a table row back to its stored order, here row 2 to order 2.
  EXPECT_EQ(storedRecord(dbReference<SaleOrder>(t.recordId(2))).id, 2);

  SaleOrderFilter f = day(2);
  f.from = dbDateTime(2024, 1, 1, 0, 0, 0);
  EXPECT_EQ(numbers(f), (std::vector<std::string>{"3", "2", "1"}));
  f.state = SaleOrderState::NotCancelled;
  EXPECT_EQ(numbers(f), (std::vector<std::string>{"2", "1"}));
  f.state = SaleOrderState::Cancelled;
  EXPECT_EQ(numbers(f), (std::vector<std::string>{"3"}));
  EXPECT_TRUE(numbers(day(5)).empty());

  // Widths handed in replace the design widths.
  EXPECT_EQ(qb::sale::saleOrderTable({1, 2, 3, 4, 5, 6, 7}).columnWidth(6), 7);
}

// Each typed text must match only literally, never as query syntax or wildcards. "50%" lists 10
// and 13 but not 11 ("500 off"), and "0_" lists nothing. The customer filter matches the code, so
// "M001" finds the catalogue member. The number filter must parse as a whole int32 after trimming
// blanks: "+11" passes, while "1 1" and the eleven-digit value list nothing.
TEST_F(SaleOrderRules, TypedFiltersAreBoundValues) {
  const auto quote = build.customer("C'1", "Quote", cat.members);
  const auto like = build.customer("C_1", "Under", cat.members);
  add({.number = 10, .lines = {{cat.tea, 1, 15}}, .customer = quote, .remark = "50% off"});
  add({.number = 11, .lines = {{cat.tea, 1, 15}}, .customer = like, .remark = "500 off"});
  add({.number = 12, .lines = {{cat.tea, 1, 15}}, .customer = cat.member, .remark = "5x0% off"});
  add({.number = 13, .lines = {{cat.tea, 1, 15}}, .remark = "half: 50%"});

  struct Case {
    const char* number;
    const char* customer;
    const char* remark;
    std::vector<std::string> listed;
  };
  const Case cases[] = {
      {"", "", "50%", {"10", "13"}},  // equal dates: stored order
      {"", "", "0_", {}},
      {"", "", "' or ''='", {}},
      {"", "C'1", "", {"10"}},
      {"", "C_1", "", {"11"}},
      {"", "CX1", "", {}},
      {"", "M001", "off", {"12"}},
      {"11", "", "", {"11"}},
      {"+11", "", "", {"11"}},
      {" 11 ", "", "", {"11"}},  // blanks around are not part of the number
      {"1 1", "", "", {}},
      {"  ", "", "", {"10", "11", "12", "13"}},  // blanks alone: any number
      {"abc", "", "", {}},
      {"11 or 1=1", "", "", {}},
      {"99999999999", "", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.number) + "|" + c.customer + "|" + c.remark);
    SaleOrderFilter f = day(2);
    f.number = c.number;
    f.customer = c.customer;
    f.remark = c.remark;
    EXPECT_EQ(numbers(f), c.listed);
  }
}

// Removing one sale item leaves order 20 with a reference that can no longer be read. The listing
// must still show the order, mark it with kDamagedMark, total only the readable tea line (1 and
// 15.00), and return its number.
TEST_F(SaleOrderRules, AnOrderWithALostLineIsListedMarkedAndKept) {
  const auto order = add({.number = 20, .lines = {{cat.burger, 2, 25}, {cat.tea, 1, 15}}});
  add({.number = 21, .lines = {{cat.tea, 1, 15}}});
  {
    const SaleOrder o = storedRecord(order);
    vexalCursor<SaleItem> items(cursorWritable);
    items.moveToExisting(o.saleItems[0]);
    items.removeCurrent();
  }
  data.commit();
  build.unit("uncommitted");  // a change of the open transaction that the listing must not commit

  qb::GridTable t = qb::sale::saleOrderTable();
  EXPECT_EQ(qb::sale::fillSaleOrders(day(2), t), std::vector<std::int32_t>{20});
  ASSERT_EQ(t.dataRowCount(), 2);
  const int row = t.rowOf(order.getOid());
  EXPECT_EQ(t.cell(qb::sale::colNumber, row), std::string("20") + qb::sale::kDamagedMark);
  EXPECT_EQ(t.cell(qb::sale::colQuantity, row), "1");
  EXPECT_EQ(t.cell(qb::sale::colAmount, row), "15.00");
  EXPECT_EQ(qb::sale::damagedMessage({20, 23}),
            "銷售編號 20, 23 出了問題: 有貨品資料不能讀取, 總數量和總金額只計算其餘的貨品.");

  // Rolling back drops the uncommitted unit. One unit and two orders afterwards prove that the
  // listing committed nothing and deleted no damaged order.
  data.rollback();
  vexalCursor<Unit> units;
  EXPECT_EQ(units.selectAll(), 1);  // only the catalogue's: nothing was committed
  vexalCursor<SaleOrder> orders;
  EXPECT_EQ(orders.selectAll(), 2);

  // Cancelling it refuses and leaves everything for the caller's rollback.
  EXPECT_THROW(qb::sale::setSaleOrderCancelled(order, true), qb::sale::SaleOrderFailure);
}

// Cancelling adds the line quantity back to stock. The new average is (stock × average + quantity
// × cost) / new stock. When the new stock is zero, the average is the product's purchasePrice,
// which is 9 in these cases.
TEST_F(SaleOrderRules, CancellingPutsGoodsBackAtTheLineCost) {
  struct Case {
    double stock, average;
    float quantity, cost;
    double wantStock, wantAverage;
  };
  const Case cases[] = {
      {2, 7, 2, 5, 4, 6},     // (2 x 7 + 2 x 5) / 4
      {-2, 7, 2, 5, 0, 9},    // ends at zero: the purchase price
      {0, 7, 2, 5, 2, 5},     // from nothing: the line's cost
      {10, 4, -2, 5, 8, 3.75},  // a return line takes goods out: (10 x 4 - 2 x 5) / 8
  };
  // Numbers count up from 30, so each case gets its own product and order number.
  int number = 30;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stock);
    const auto p = build.product("S" + std::to_string(number), "Stock", cat.food, cat.piece, [&](Product& x) {
      x.totalQuantity = c.stock;
      x.averagePrice = c.average;
      x.purchasePrice = 9;
    });
    const auto order = add({.number = number++, .lines = {{p, c.quantity, 20, c.cost}}});
    // A real change returns true. The second call on an already cancelled order returns false and
    // leaves stock as it was.
    ASSERT_TRUE(qb::sale::setSaleOrderCancelled(order, true));
    EXPECT_DOUBLE_EQ(storedRecord(p).totalQuantity, c.wantStock);
    EXPECT_DOUBLE_EQ(storedRecord(p).averagePrice, c.wantAverage);
    EXPECT_TRUE(storedRecord(order).cancel);
    EXPECT_FALSE(qb::sale::setSaleOrderCancelled(order, true));  // already cancelled: nothing more
    EXPECT_DOUBLE_EQ(storedRecord(p).totalQuantity, c.wantStock);
  }
}

// Order a totals 2×25 + 15 = 65. Cancelling it takes 65 off Rich's mark (500 → 435) and off cash
// on hand, and puts two burgers and one tea back in stock. Un-cancelling reverses each step,
// including the burger average of 8.
TEST_F(SaleOrderRules, CancelThenUncancelRestoresStockCashAndMark) {
  data.insert(Customer{});  // another customer, untouched
  const auto rich = addCustomer("R1", "Rich", 500);
  const auto poor = addCustomer("P1", "Poor", 30);
  const auto a = add({.number = 40, .lines = {{cat.burger, 2, 25, 8}, {cat.tea, 1, 15, 2}}, .customer = rich});
  const auto b = add({.number = 41, .lines = {{cat.tea, 2, 25, 2}}, .customer = poor});
  const auto c = add({.number = 42, .lines = {{cat.fries, 4, 10, 3}}, .isCash = false});
  // The cash is read after all three orders are added, so later checks see only what cancelling
  // changes.
  const double cash0 = cashOnHand();

  ASSERT_TRUE(qb::sale::setSaleOrderCancelled(a, true));
  EXPECT_DOUBLE_EQ(mark(rich), 435);
  EXPECT_DOUBLE_EQ(cashOnHand(), cash0 - 65);
  EXPECT_DOUBLE_EQ(storedRecord(cat.burger).totalQuantity, 102);
  EXPECT_DOUBLE_EQ(storedRecord(cat.tea).totalQuantity, 101);
  ASSERT_TRUE(qb::sale::setSaleOrderCancelled(a, false));
  EXPECT_DOUBLE_EQ(mark(rich), 500);
  EXPECT_DOUBLE_EQ(cashOnHand(), cash0);
  EXPECT_DOUBLE_EQ(storedRecord(cat.burger).totalQuantity, 100);
  EXPECT_DOUBLE_EQ(storedRecord(cat.burger).averagePrice, 8);
  EXPECT_DOUBLE_EQ(storedRecord(cat.tea).totalQuantity, 100);
  EXPECT_FALSE(storedRecord(a).cancel);

  // A mark below the total ends at exactly 0; un-cancelling adds the whole total.
  ASSERT_TRUE(qb::sale::setSaleOrderCancelled(b, true));
  // Here 30 − 50 would give −20, but the mark stops at 0. Un-cancelling then adds the full 50, so
  // the mark ends at 50, not back at 30.
  EXPECT_EQ(mark(poor), 0.0);
  ASSERT_TRUE(qb::sale::setSaleOrderCancelled(b, false));
  EXPECT_DOUBLE_EQ(mark(poor), 50);

  // A sale on account never moved the cash on hand: neither does its cancel.
  ASSERT_TRUE(qb::sale::setSaleOrderCancelled(c, true));
  EXPECT_DOUBLE_EQ(cashOnHand(), cash0);
  EXPECT_DOUBLE_EQ(storedRecord(cat.fries).totalQuantity, 104);

  // Un-cancel checks no stock: the goods go out even below zero.
  {
    vexalCursor<Product> p(cursorWritable);
    p.moveToExisting(cat.fries);
    p.record.totalQuantity = 1;
    p.storeCurrent();
  }
  ASSERT_TRUE(qb::sale::setSaleOrderCancelled(c, false));
  EXPECT_DOUBLE_EQ(storedRecord(cat.fries).totalQuantity, -3);
}

// A product deleted after the sale makes the cancel throw. Changes made before the throw are left
// for the caller's rollback, which brings the burger stock back to 100.
TEST_F(SaleOrderRules, AMissingProductOrCashRecordFailsPartWay) {
  const auto gone = build.product("G1", "Gone", cat.food, cat.piece);
  const auto order = add({.number = 50, .lines = {{cat.burger, 1, 25, 8}, {gone, 1, 5, 1}}});
  {
    vexalCursor<Product> p(cursorWritable);
    p.moveToExisting(gone);
    p.removeCurrent();
  }
  data.commit();
  EXPECT_THROW(qb::sale::setSaleOrderCancelled(order, true), qb::sale::SaleOrderFailure);
  data.rollback();
  EXPECT_DOUBLE_EQ(storedRecord(cat.burger).totalQuantity, 100);

  const auto cashSale = add({.number = 51, .lines = {{cat.burger, 1, 25, 8}}});
  {
    vexalCursor<Config> c(cursorWritable);
    c.selectAll();
    c.removeCurrent();
  }
  // With the Config record gone, the cancel must fail, and its message must name order 51.
  try {
    qb::sale::setSaleOrderCancelled(cashSale, true);
    ADD_FAILURE() << "no failure";
  } catch (const qb::sale::SaleOrderFailure& e) {
    EXPECT_NE(std::string(e.what()).find("51"), std::string::npos);
  }
}

// Correcting moves the order total of 65 from Old (100 → 35) to the new customer and replaces the
// employee and remark. Passing an empty customer only takes the total off the current one. An
// empty order reference returns false.
TEST_F(SaleOrderRules, ACorrectedCustomerTakesTheTotalAlong) {
  const auto staff = addStaff(7, "Bob");
  const auto other = addStaff(8, "Cid");
  const auto old = addCustomer("O1", "Old", 100);
  const auto order = add({.number = 60, .lines = {{cat.burger, 2, 25}, {cat.tea, 1, 15}}, .customer = old, .employee = staff});
  const std::string remark = "new remark";
  ASSERT_TRUE(qb::sale::correctSaleOrder(order, cat.member, other, remark));
  EXPECT_DOUBLE_EQ(mark(old), 35);
  EXPECT_DOUBLE_EQ(mark(cat.member), 65);
  vexalCursor<SaleOrder> stored;
  const SaleOrder& o = *stored.moveToExisting(order);
  EXPECT_EQ(o.customer, cat.member);
  EXPECT_EQ(o.employee, other);
  EXPECT_EQ(std::string(o.remark), "new remark");
  EXPECT_EQ(qb::sale::customerCell(o.customer), "M001 Ann");
  EXPECT_EQ(qb::sale::employeeCell(o.employee), "Cid");

  // The same customer again moves nothing; no customer takes it off the old one only.
  ASSERT_TRUE(qb::sale::correctSaleOrder(order, cat.member, other, remark));
  EXPECT_DOUBLE_EQ(mark(cat.member), 65);
  ASSERT_TRUE(qb::sale::correctSaleOrder(order, {}, {}, ""));
  EXPECT_DOUBLE_EQ(mark(cat.member), 0);
  EXPECT_EQ(qb::sale::customerCell({}), "");
  EXPECT_FALSE(qb::sale::correctSaleOrder(dbReference<SaleOrder>(), {}, {}, ""));
}

}  // namespace
}  // namespace qbtest
