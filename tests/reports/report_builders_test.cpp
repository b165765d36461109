// The grid reports built over records written straight into a new database file.

#include <gmock/gmock.h>

#include "common/number_rule.h"
#include "reports/report_builders.h"
#include "report_database.h"
#include "report_text.h"

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using namespace qbtest;
using Cells = std::vector<std::string>;

// Apple (average price 2, 10 in stock) and Pear (average price 1, 4 in stock) exist before every
// test body. day(d) gives that day of March 2024 with two decimals.
class ReportBuilders : public ReportDatabase {
 protected:
  // The report centre's default period on 10 March 2024: 00:00:00 to 23:59:59.
  reports::ReportInput day(int d = 10) const {
    return {{at(2024, 3, d, 0, 0, 0), at(2024, 3, d, 23, 59, 59)}, 2};
  }
  dbReference<Product> apple = addProduct({.id = "A1", .name = "Apple", .averagePrice = 2, .totalQuantity = 10});
  dbReference<Product> pear = addProduct({.id = "P1", .name = "Pear", .averagePrice = 1, .totalQuantity = 4});
};

// --- Purchases ------------------------------------------------------------------------------

class PurchaseReports : public ReportBuilders {
 protected:
  // The acme member is initialised before this body runs, although it is declared below it.
  PurchaseReports() {
    // Ordered 10, received 4 at 2.
    addPurchase({.id = 1, .date = at(2024, 3, 10, 9), .lines = {{apple, 10, 4, 2}}, .supplier = acme});
    // Cancelled, short too: counts nowhere but in the not-received list.
    addPurchase({.id = 2, .date = at(2024, 3, 10, 10), .lines = {{apple, 5, 1, 3}}, .cancel = true, .supplier = acme});
    // Without a supplier, received in full.
    addPurchase({.id = 3, .date = at(2024, 3, 10, 11), .lines = {{apple, 1, 1, 1}, {pear, 2, 2, 0.5f}}});
    // Outside the period.
    addPurchase({.id = 4, .date = at(2024, 3, 11, 0, 0, 0), .lines = {{apple, 7, 7, 1}}, .supplier = acme});
  }
  dbReference<Supplier> acme = addSupplier("S1", "Acme");
};

// Order 3, without a supplier, buys 1 at 1 and 2 at 0.5: 3 units for 2.00. Acme's order 1 counts
// its ordered 10 at 2 = 20.00, not the 4 received. The cancelled order 2 and order 4, the next
// day, count nowhere here.
TEST_F(PurchaseReports, OrderedQuantityCountsAndCancelledOrdersStayOutOfThePeriodReports) {
  const reports::Report bySupplier = reports::buildSupplierPurchases(day());
  EXPECT_EQ(bySupplier.code, reports::ReportCode::SupplierPurchases);
  EXPECT_EQ(bySupplier.caption, "供應商採購報表");
  ASSERT_EQ(bySupplier.rowCount(), 4);
  EXPECT_THAT(rowText(bySupplier, 0), ElementsAre("供應商名稱", "供應商編號", "採購數量", "採購金額"));
  EXPECT_EQ(bySupplier.table.hiddenColumnWidth(), 1);
  EXPECT_THAT(rowText(bySupplier, 1), ElementsAre("非供應商", "0", "3", "2.00"));
  EXPECT_THAT(rowText(bySupplier, 2), ElementsAre("Acme", "S1", "10", "20.00"));
  EXPECT_THAT(rowText(bySupplier, 3), ElementsAre("總數:", "2", "13", "22.00"));
  // Only the Acme row stands for a record; the no-supplier row and the totals row carry 0.
  EXPECT_THAT(recordIds(bySupplier), ElementsAre(0u, acme.getOid(), 0u));
  EXPECT_EQ(fixedRows(bySupplier), 1);
  EXPECT_EQ(bySupplier.lastTextColumn, 1);

  const reports::Report byProduct = reports::buildProductPurchases(day());
  ASSERT_EQ(byProduct.rowCount(), 4);
  // Apple comes from 10 at 2 and 1 at 1: 11 units for 21.00, an average of 21 / 11, written 1.91.
  EXPECT_THAT(rowText(byProduct, 1), ElementsAre("Apple", "A1", "1.91", "11", "21.00"));
  EXPECT_EQ(byProduct.table.recordId(1), apple.getOid());
  // The totals row leaves the average blank.
  EXPECT_THAT(rowText(byProduct, 3), ElementsAre("總數:", "2", "", "13", "22.00"));

  const reports::Report detail = reports::buildPurchaseDetail(day(), reports::PurchaseDetailOrder::ByDate);
  EXPECT_THAT(rowText(detail, 1), ElementsAre("2024/03/10", "1", "Acme", "A1", "Apple", "2.00", "10", "4", "20.00"));
  // The cancelled order 2 gets no row in the detail.
  EXPECT_THAT(columnText(detail, 1), ::testing::Not(::testing::Contains("2")));

  const reports::Report notIn = reports::buildNotReceived(day());
  ASSERT_EQ(notIn.rowCount(), 4);
  // Outstanding per order: order 1 ordered 10, received 4, leaves 6; cancelled order 2 ordered 5,
  // received 1, leaves 4. Order 3 was received in full and is absent. The last row counts 2 orders
  // with 15 ordered and 10 outstanding.
  EXPECT_THAT(columnText(notIn, 1), ElementsAre("1", "2", "2"));
  EXPECT_THAT(columnText(notIn, 4), ElementsAre("10", "5", "15"));
  EXPECT_THAT(columnText(notIn, 5), ElementsAre("6", "4", "10"));
}

TEST_F(PurchaseReports, ProductPurchasesFollowTheSupplierLimit) {
  struct Case {
    reports::PartnerLimit limit;
    Cells apple;
  } cases[] = {
      {reports::PartnerLimit::one(acme.getOid()), {"Apple", "A1", "2.00", "10", "20.00"}},
      // The "非供應商" row: only the orders without a supplier.
      {reports::PartnerLimit::without(), {"Apple", "A1", "1.00", "1", "1.00"}},
  };
  for (const Case& c : cases) {
    const reports::Report g = reports::buildProductPurchases(day(), c.limit);
    EXPECT_THAT(rowText(g, 1), ElementsAreArray(c.apple));
    EXPECT_EQ(g.table.recordId(1), apple.getOid());
  }
  // A supplier without purchases in the period: no rows, the bare message, still commits.
  const reports::Report none =
      reports::buildProductPurchases(day(), reports::PartnerLimit::one(addSupplier("S2", "Idle").getOid()));
  // Only the title row remains. This message has no final full stop, and the report commits,
  // unlike the empty customer sales report below.
  EXPECT_EQ(none.rowCount(), 1);
  EXPECT_EQ(none.message, "沒有資料");
  EXPECT_TRUE(none.commit);
}

TEST_F(PurchaseReports, SuppliersOfOneProductCountOnlyItsLines) {
  // Pear was bought only in order 3, with no supplier, so the one row is the no-supplier row: 2 at
  // 0.5 = 1.00.
  const reports::Report g = reports::buildSupplierPurchases(day(), pear);
  EXPECT_EQ(g.code, reports::ReportCode::ProductSuppliers);
  EXPECT_EQ(g.caption, "貨品 'Pear' 供應商報表");
  ASSERT_EQ(g.rowCount(), 3);
  EXPECT_THAT(rowText(g, 1), ElementsAre("非供應商", "0", "2", "1.00"));
  EXPECT_EQ(g.table.recordId(1), 0u);
}

TEST_F(PurchaseReports, PurchaseDetailClosingRows) {
  const reports::Report g = reports::buildPurchaseDetail(day(), reports::PurchaseDetailOrder::BySupplier);
  // Order 3 (no supplier) first: its two lines, subtotal, separator; then order 1.
  EXPECT_THAT(columnText(g, 1), ElementsAre("3", "", "", "", "1", "", "", "", "", "", "", "3"));
  EXPECT_THAT(rowText(g, 3), ElementsAre("", "", "", "", "", "總數", "3", "3", "2.00"));
  const int n = g.rowCount();
  // Closing rows: amount 20 + 1 + 1 = 22.00, ordered quantity 10 + 1 + 2 = 13.00, received 4 + 1 +
  // 2 = 7.00. The range runs from the first order listed, 3, to the last, 1.
  EXPECT_THAT(rowText(g, n - 3), ElementsAre("", "", "", "", "", "", "", "總金額: ", "22.00"));
  EXPECT_THAT(rowText(g, n - 2), ElementsAre("採購編號:", "", "", "", "", "", "", "總數量: ", "13.00"));
  EXPECT_THAT(rowText(g, n - 1), ElementsAre("由:", "3", "至", "1", "", "", "", "總存入: ", "7.00"));
  // Only the rows that name an order stand for a record.
  for (int r = 1; r < n; ++r) EXPECT_EQ(g.table.recordId(r) != 0, r == 1 || r == 5) << r;
}

// --- Sales ----------------------------------------------------------------------------------

class SaleReports : public ReportBuilders {
 protected:
  dbReference<Customer> ann = addCustomer("C1", "Ann", 100);
  dbReference<Customer> bob = addCustomer("C2", "Bob", 7);
  dbReference<Employee> eve = addStaff(5, "Eve");
};

TEST_F(SaleReports, PeriodEndsAreIncludedAndReturnsCancelOut) {
  // The last second of the day counts, the first of the next day does not.
  addSale({.id = 1, .date = at(2024, 3, 10, 23, 59, 59), .lines = {{apple, 2, 5, 3}}, .discount = 10, .customer = ann});
  addSale({.id = 2, .date = at(2024, 3, 11, 0, 0, 0), .lines = {{apple, 9, 5, 3}}, .customer = ann});
  addSale({.id = 3, .date = at(2024, 3, 10, 0, 0, 0), .lines = {{pear, 1, 4, 1}}});
  // Bob returns everything he bought.
  addSale({.id = 4, .date = at(2024, 3, 10, 12), .lines = {{pear, 2, 4, 1}, {pear, -2, 4, 1}}, .customer = bob});
  addSale({.id = 5, .date = at(2024, 3, 10, 13), .lines = {{apple, 50, 5, 3}}, .cancel = true, .customer = ann});

  const reports::Report customers = reports::buildCustomerSales(day());
  EXPECT_EQ(customers.code, reports::ReportCode::CustomerSales);
  ASSERT_EQ(customers.rowCount(), 4);
  // The no-customer row holds sale 3's pear, 1 x 4.00.
  EXPECT_THAT(rowText(customers, 1), ElementsAre("非客戶", "0", "0", "1", "4.00"));
  EXPECT_THAT(rowText(customers, 2), ElementsAre("Ann", "C1", "100", "2", "10.00"));
  // The totals row counts 2 rows, sums the third column 0 + 100, and writes the quantity sum 1 + 2
  // as 3.00 beside the amount 14.00.
  EXPECT_THAT(rowText(customers, 3), ElementsAre("總數:", "2", "100", "3.00", "14.00"));
  EXPECT_THAT(recordIds(customers), ElementsAre(0u, ann.getOid(), 0u));

  const reports::Report products = reports::buildProductSales(day());
  ASSERT_EQ(products.rowCount(), 4);
  // Apple: 2 x 5 = 10.00, profit 2 x (5 - 3) = 4.00. Pear nets 1 from sale 3 (Bob's +2 and -2
  // cancel). Totals: 2 products, 3 units, 14.00, profit 4 + 3 = 7.00.
  EXPECT_THAT(rowText(products, 1), ElementsAre("Apple", "A1", "3.00", "5.00", "2", "10.00", "4.00"));
  EXPECT_EQ(products.table.recordId(1), apple.getOid());
  EXPECT_THAT(rowText(products, 2).at(4), "1");
  EXPECT_THAT(rowText(products, 3), ElementsAre("總數:", "2", "", "", "3", "14.00", "7.00"));

  const reports::Report ofApple = reports::buildCustomerSales(day(), apple);
  EXPECT_EQ(ofApple.code, reports::ReportCode::ProductCustomers);
  EXPECT_EQ(ofApple.caption, "貨品 'Apple' 客戶報表");
  ASSERT_EQ(ofApple.rowCount(), 3);
  EXPECT_THAT(rowText(ofApple, 1), ElementsAre("Ann", "C1", "100", "2", "10.00"));
  EXPECT_EQ(ofApple.table.recordId(1), ann.getOid());
}

TEST_F(SaleReports, ProductSalesFollowTheCustomerLimitAndShowTotalsWithoutSales) {
  addSale({.id = 1, .date = at(2024, 3, 10), .lines = {{apple, 2, 5, 3}}, .customer = ann});
  addSale({.id = 2, .date = at(2024, 3, 10), .lines = {{pear, 3, 4, 1}}});
  // one(ann) keeps Ann's apple sale only; without() keeps only the sale with no customer, the
  // pear.
  EXPECT_THAT(columnText(reports::buildProductSales(day(), reports::PartnerLimit::one(ann.getOid())), 0),
              ElementsAre("Apple", "總數:"));
  EXPECT_THAT(columnText(reports::buildProductSales(day(), reports::PartnerLimit::without()), 0),
              ElementsAre("Pear", "總數:"));
  // On the 20th there are no sales: product sales still write a zero totals row with no message,
  // while customer sales write only the title and do not commit.
  const reports::Report empty = reports::buildProductSales(day(20));
  ASSERT_EQ(empty.rowCount(), 2);
  EXPECT_THAT(rowText(empty, 1), ElementsAre("總數:", "0", "", "", "0", "0", "0"));
  EXPECT_TRUE(empty.message.empty());
  // Customer sales without any order: the message and the title row only.
  const reports::Report none = reports::buildCustomerSales(day(20));
  EXPECT_EQ(none.rowCount(), 1);
  EXPECT_EQ(none.message, "沒有資料.");
  EXPECT_FALSE(none.commit);
}

TEST_F(SaleReports, SalesDetailOfOneOrderOfThreeLinesHasTwelveRows) {
  addSale({.id = 31,
           .date = at(2024, 3, 10, 15),
           .lines = {{apple, 2, 5, 3}, {pear, 1, 4, 1}, {apple, -1, 5, 3}},
           .employee = eve});
  const reports::Report g = reports::buildSalesDetail(day(), reports::SalesDetailOrder::ByDate);
  ASSERT_EQ(g.rowCount(), 12);
  // The customer cell joins the no-customer label and the employee with a slash. The columns after
  // the name hold quantity, cost amount (2 x 3 = 6.00) and sale amount (2 x 5 = 10.00).
  EXPECT_THAT(rowText(g, 1), ElementsAre("31", "2024/03/10", "非客戶/Eve", "A1", "Apple", "2", "6.00", "10.00"));
  EXPECT_THAT(rowText(g, 2), ElementsAre("", "", "", "P1", "Pear", "1", "1.00", "4.00"));
  EXPECT_THAT(rowText(g, 3), ElementsAre("", "", "", "A1", "Apple", "-1", "-3.00", "-5.00"));
  // Subtotal of the three lines: quantity 2 + 1 - 1 = 2, cost 6 + 1 - 3 = 4.00, amount 10 + 4 - 5
  // = 9.00.
  EXPECT_THAT(rowText(g, 4), ElementsAre("", "", "", "", "總數", "2", "4.00", "9.00"));
  for (int r : {5, 6, 7}) EXPECT_THAT(rowText(g, r), ::testing::Each(""));
  // Closing rows: amount 9.00, cost 4.00, profit 9 - 4 = 5.00, the range 31 to 31 and quantity 2.
  EXPECT_THAT(rowText(g, 8), ElementsAre("", "", "", "", "", "總金額: ", "", "9.00"));
  EXPECT_THAT(rowText(g, 9), ElementsAre("", "", "", "", "", "總成本: ", "", "4.00"));
  EXPECT_THAT(rowText(g, 10), ElementsAre("銷售編號:", "", "", "", "", "總利潤: ", "", "5.00"));
  EXPECT_THAT(rowText(g, 11), ElementsAre("由: 31", "至: ", "31", "", "", "總數量: ", "", "2"));
  // The order's row stands for the order, no other row for a record.
  const std::vector<qb::GridTable::RecordId> ids = recordIds(g);
  EXPECT_NE(ids[0], 0u);
  EXPECT_THAT(std::vector<qb::GridTable::RecordId>(ids.begin() + 1, ids.end()), ::testing::Each(0u));
}

TEST_F(SaleReports, SalesDetailByEmployeePutsOrdersWithoutEmployeeFirst) {
  addSale({.id = 1, .date = at(2024, 3, 10, 8), .lines = {{apple, 1, 5}}, .customer = ann, .employee = eve});
  addSale({.id = 2, .date = at(2024, 3, 10, 9), .lines = {{apple, 1, 5}}, .customer = bob});
  const reports::Report byEmployee = reports::buildSalesDetail(day(), reports::SalesDetailOrder::ByEmployee);
  // Order 2 has no employee and comes first, so order 1 starts at row 4 after order 2's line,
  // subtotal and blank. The customer cell shows the employee after a slash only when there is one.
  EXPECT_EQ(rowText(byEmployee, 1)[0], "2");
  EXPECT_EQ(rowText(byEmployee, 1)[2], "Bob");
  EXPECT_EQ(rowText(byEmployee, 4)[2], "Ann/Eve");
  const reports::Report byDate = reports::buildSalesDetail(day(), reports::SalesDetailOrder::ByDate);
  // By date, order 1 at 08:00 comes before order 2 at 09:00.
  EXPECT_EQ(rowText(byDate, 1)[0], "1");
}

// --- Income and expense ---------------------------------------------------------------------

class IncomeReport : public ReportBuilders {
 protected:
  // The sheet's label -> amount pairs, top to bottom.
  static std::vector<std::pair<std::string, std::string>> lines(const reports::Report& g) {
    std::vector<std::pair<std::string, std::string>> out;
    for (int r = 1; r < g.rowCount(); ++r) {
      const Cells row = rowText(g, r);
      // Only rows with a label in column 2 give a pair; heading rows, whose text is in column 1,
      // are skipped.
      if (!row[2].empty()) out.emplace_back(row[2], row[3]);
    }
    return out;
  }
  static std::string amountOf(const reports::Report& g, const std::string& label) {
    for (auto& [l, a] : lines(g))
      if (l == label) return a;
    // A label with no line gives "(none)", so a missing line can be told apart from an amount of
    // "0".
    return "(none)";
  }
};

TEST_F(IncomeReport, SheetOfAPeriod) {
  // The config's 1000 is the drawer now; the sheet ends at that closing balance, 1047 + 15 - 12 -
  // 50 = 1000.
  addConfig(1000);
  auto rent = addExpenseCategory("Rent");
  auto food = addExpenseCategory("Food");
  addExpenseCategory("Idle");
  // Sales: 15 with a 10 % discount (ignored), a cash sale; 20 non-cash; a cancelled one.
  addSale({.id = 1, .date = at(2024, 3, 10), .lines = {{apple, 2, 10}, {pear, -1, 5}}, .isCash = true, .discount = 10});
  addSale({.id = 2, .date = at(2024, 3, 10), .lines = {{apple, 1, 20}}, .isCash = false});
  addSale({.id = 3, .date = at(2024, 3, 10), .lines = {{apple, 9, 20}}, .cancel = true});
  // Ordered 10 at 2 gives the purchase total 20.00, though only 4 were received.
  addPurchase({.id = 1, .date = at(2024, 3, 10), .lines = {{apple, 10, 4, 2}}});
  // Food's 5 and -5 net to nothing and get no line. Rent's 0.001 keeps a line written as 0, and
  // Idle, without expenses, has none. Miscellaneous expenses: 0.001 + 7, written 7.00; gross
  // profit 35 - 20 - 7 = 8.00.
  addExpense(at(2024, 3, 10), 5, true, food);
  addExpense(at(2024, 3, 10), -5, false, food);
  addExpense(at(2024, 3, 10), 0.001f, false, rent);
  addExpense(at(2024, 3, 10), 7, true);  // no category
  addCashEntry(at(2024, 3, 10), 100);
  addCashEntry(at(2024, 3, 10), -150);

  const reports::Report g = reports::buildIncomeAndExpense(day());
  EXPECT_EQ(g.code, reports::ReportCode::IncomeAndExpense);
  EXPECT_THAT(rowText(g, 0), ElementsAre("", "銷售收入:", "", ""));
  using L = std::pair<std::string, std::string>;
  // O = K - cash sales + drawer expenses - cash book = 1000 - 15 + 12 + 50.
  EXPECT_THAT(lines(g), ElementsAre(L{"銷售總收入:", "35.00"}, L{"採購總支出:", "20.00"}, L{"支出類別", ""},
                                    L{"Rent", "0"}, L{"無類別", "7.00"}, L{"雜項總支出:", "7.00"},
                                    L{"毛利:", "8.00"}, L{"期初現金結餘:", "1047.00"}, L{"+ 銷售現金收入:", "15.00"},
                                    L{"- 雜項支出:", "-12.00"}, L{"- 現金管理更改:", "-50.00"},
                                    L{"= 現金結餘:", "1000.00"}));
  // Twenty rows in all, headings and blank rows included, with the title row counted.
  EXPECT_EQ(g.rowCount(), 20);
  EXPECT_EQ(g.lastTextColumn, 1);
}

// The drawer balance now is fixed at 500, so the period's closing balance is worked back through
// the drawer movements after it.
TEST_F(IncomeReport, MovementsAfterTheEndMoveTheClosingBalanceOnlyThroughTheDrawer) {
  addConfig(500);
  const auto after = at(2024, 3, 11, 0, 0, 0);
  struct Case {
    const char* what;
    std::function<void()> add;
    double closingChange;
  } cases[] = {
      {"drawer expense of 20", [&] { addExpense(after, 20, true); }, +20},
      {"expense not from the drawer", [&] { addExpense(after, 20, false); }, 0},
      {"cash book +30", [&] { addCashEntry(after, 30); }, -30},
      {"cash sale of 40", [&] { addSale({.date = after, .lines = {{apple, 4, 10}}, .isCash = true}); }, -40},
      {"non-cash sale", [&] { addSale({.date = after, .lines = {{apple, 4, 10}}, .isCash = false}); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const reports::Report before = reports::buildIncomeAndExpense(day());
    c.add();
    const reports::Report now = reports::buildIncomeAndExpense(day());
    // Both closing amounts are read back from their texts; readNumber gives an optional,
    // dereferenced here.
    const double k0 = *qb::readNumber(amountOf(before, "= 現金結餘:"));
    const double k1 = *qb::readNumber(amountOf(now, "= 現金結餘:"));
    EXPECT_DOUBLE_EQ(k1 - k0, c.closingChange);
    // The period itself is untouched: opening moves with closing.
    EXPECT_DOUBLE_EQ(*qb::readNumber(amountOf(now, "期初現金結餘:")) - *qb::readNumber(amountOf(before, "期初現金結餘:")),
                     c.closingChange);
  }
}

TEST_F(IncomeReport, EmptyPeriodGivesZerosAndEqualBalances) {
  addConfig(80);
  const reports::Report g = reports::buildIncomeAndExpense(day());
  // An empty period writes 0 for sales and gross profit and leaves out the drawer expense and cash
  // book lines; opening and closing both equal the config's 80.00.
  EXPECT_EQ(amountOf(g, "銷售總收入:"), "0");
  EXPECT_EQ(amountOf(g, "毛利:"), "0");
  EXPECT_EQ(amountOf(g, "- 雜項支出:"), "(none)");
  EXPECT_EQ(amountOf(g, "- 現金管理更改:"), "(none)");
  EXPECT_EQ(amountOf(g, "期初現金結餘:"), "80.00");
  EXPECT_EQ(amountOf(g, "= 現金結餘:"), "80.00");
}

// A day that began with an empty drawer: its cash sales went into the drawer as the sale screen
// showed them, but come back from their real4 prices a little larger, so the balance before them
// works out at about -0.000146. It reads as zero, without a sign, at every decimals setting; so
// does the day before, which has no records at all.
TEST_F(IncomeReport, ADayThatBeganWithAnEmptyDrawerOpensAtZeroWithoutASign) {
  // The config is the sum of the three cash sales, 4066.4; the non-cash sale of 45.5 never touches
  // the drawer.
  addConfig(1288.8 + 1688.8 + 1088.8);
  addSale({.id = 1, .date = at(2024, 3, 10, 10), .lines = {{pear, 1, 45.5f}}, .isCash = false});
  addSale({.id = 2, .date = at(2024, 3, 10, 14), .lines = {{apple, 1, 1288.8f}}});
  addSale({.id = 3, .date = at(2024, 3, 10, 15), .lines = {{apple, 1, 1688.8f}}});
  addSale({.id = 4, .date = at(2024, 3, 10, 16), .lines = {{apple, 1, 1088.8f}}});
  for (int decimals : {0, 1, 2}) {
    SCOPED_TRACE(testing::Message() << decimals << " decimals");
    const reports::Report sheet = reports::buildIncomeAndExpense({day().period, decimals});
    EXPECT_EQ(amountOf(sheet, "期初現金結餘:"), "0");
    // Closing is 4066.4 written at 0, 1 and 2 decimals, while opening is 0 at each setting.
    EXPECT_EQ(amountOf(sheet, "= 現金結餘:"), decimals == 0 ? "4066" : decimals == 1 ? "4066.4" : "4066.40");
    const reports::Report dayBefore = reports::buildIncomeAndExpense({day(9).period, decimals});
    EXPECT_EQ(amountOf(dayBefore, "期初現金結餘:"), "0");
    EXPECT_EQ(amountOf(dayBefore, "= 現金結餘:"), "0");
    // No cell of either sheet may start with "-0".
    for (const reports::Report* r : {&sheet, &dayBefore})
      for (int row = 0; row < r->rowCount(); ++row)
        for (const std::string& cell : rowText(*r, row)) EXPECT_FALSE(cell.starts_with("-0")) << cell;
  }
}

// --- Stock, slow-moving, payments -----------------------------------------------------------

class StockReports : public ReportBuilders {};

TEST_F(StockReports, StockAtThePeriodEndTakesBackLaterMovements) {
  // The two setting texts become column titles, in the order the header row shows.
  addSetting("No.", "Unit");
  const auto after = at(2024, 3, 11, 8);
  struct Case {
    const char* what;
    std::function<void()> add;
    const char* quantity;  // apple: 10 now
  } cases[] = {
      {"nothing after the end", [] {}, "10"},
      {"purchase ordered 5, received 3", [&] { addPurchase({.date = after, .lines = {{apple, 5, 3, 2}}}); }, "7"},
      {"correction of -4", [&] { addStockCorrection(apple, after, -4, 2); }, "11"},
      {"cancelled purchase", [&] { addPurchase({.date = after, .lines = {{apple, 9, 9, 2}}, .cancel = true}); }, "11"},
      {"sale of 2", [&] { addSale({.date = after, .lines = {{apple, 2, 9, 2}}}); }, "13"},
      {"correction inside the period", [&] { addStockCorrection(apple, at(2024, 3, 10), -100, 2); }, "13"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.add();
    // The second argument answers whether to keep only products with stock above zero; false keeps
    // them all.
    const reports::Report g = reports::buildStock(day(), [] { return false; });
    EXPECT_THAT(rowText(g, 0), ElementsAre("類別", "Unit", "No.", "貨品名稱", "平均買價", "現存量", "總金額"));
    EXPECT_EQ(rowText(g, 1)[5], c.quantity);
  }
}

TEST_F(StockReports, StockValueAndAverageCostAtTheEnd) {
  auto tea = addProduct({.id = "T", .name = "Tea", .averagePrice = 3, .totalQuantity = 10, .noStock = false});
  addProduct({.id = "S", .name = "Service", .totalQuantity = 3, .noStock = true});
  addSale({.date = at(2024, 3, 12), .lines = {{tea, 2, 9, 2.5f}}});
  const reports::Report g = reports::buildStock(day(), [] { return false; });
  // Service, a no-stock product, gets no row; the last row is the totals row.
  EXPECT_THAT(columnText(g, 3), ElementsAre("Apple", "Pear", "Tea", ""));
  // Tea holds 10 now and sold 2 after the period at cost 2.5, so the end stock is 12 worth 10 x 3
  // + 2 x 2.5 = 35.00. The average 35 / 12 is written 2.92.
  EXPECT_THAT(rowText(g, 3), ElementsAre("", "", "T", "Tea", "2.92", "12", "35.00"));
  EXPECT_EQ(g.table.recordId(3), tea.getOid());
}

TEST_F(StockReports, PositiveOnlyDropsProductsAtZeroOrBelowAndTheCountFollows) {
  addProduct({.id = "Z", .name = "Zero", .totalQuantity = 0});
  addProduct({.id = "N", .name = "Negative", .averagePrice = 1, .totalQuantity = -2});
  int asked = 0;
  const reports::Report all = reports::buildStock(day(), [&] { return ++asked, false; });
  EXPECT_THAT(columnText(all, 3), ElementsAre("Apple", "Pear", "Zero", "Negative", ""));
  // Zero has no average price, so it is written 0; the totals row counts 4 products.
  EXPECT_EQ(rowText(all, 3)[4], "0");
  EXPECT_EQ(rowText(all, 5)[1], "4");
  const reports::Report positive = reports::buildStock(day(), [&] { return ++asked, true; });
  EXPECT_THAT(columnText(positive, 3), ElementsAre("Apple", "Pear", ""));
  // Only Apple and Pear stay: 2 products, quantity 10 + 4 = 14, value 20 + 4 = 24. asked shows the
  // answer is requested once per build.
  EXPECT_THAT(rowText(positive, 3), ElementsAre("總數:", "2", "", "", "", "14", "24"));
  EXPECT_EQ(asked, 2);
}

TEST_F(StockReports, StockByCategory) {
  auto a = addProductCategory("A");
  auto b = addProductCategory("B");
  for (float q : {1.0f, 2.0f, 3.5f})
    addProduct({.id = "x", .name = "x", .averagePrice = 2, .totalQuantity = q, .category = a});
  addProduct({.id = "y", .name = "y", .averagePrice = 1, .totalQuantity = 1, .category = b});
  addProduct({.id = "n", .name = "n", .totalQuantity = 50, .noStock = true, .category = b});
  const reports::Report g = reports::buildStockByCategory(day());
  // Apple and Pear have no category: their group comes first.
  ASSERT_EQ(g.rowCount(), 5);
  EXPECT_THAT(rowText(g, 2), ElementsAre("A", "3", "6.50", "13.00"));
  EXPECT_THAT(rowText(g, 3), ElementsAre("B", "1", "1", "1.00"));
  EXPECT_THAT(rowText(g, 4), ElementsAre("總數:", "6", "21.50", "38"));
  // The group rows of A and B stand for their categories; the no-category row and the totals row
  // carry 0.
  EXPECT_THAT(recordIds(g), ElementsAre(0u, a.getOid(), b.getOid(), 0u));
}

TEST_F(StockReports, SlowMovingListsProductsUnsoldAfterTheCutoff) {
  const dbDateTime cutoff = at(2024, 1, 1, 0, 0, 0);
  auto atCutoff = addProduct({.id = "C", .name = "AtCutoff", .totalQuantity = 1});
  auto later = addProduct({.id = "L", .name = "Later", .totalQuantity = 1});
  auto cancelledOnly = addProduct({.id = "X", .name = "CancelledOnly", .totalQuantity = 1});
  addProduct({.id = "E", .name = "Empty", .totalQuantity = 0});
  addSale({.date = cutoff, .lines = {{atCutoff, 1, 1}}});
  addSale({.date = dbDateTime(cutoff.stamp + 1), .lines = {{later, 1, 1}}});
  addSale({.date = at(2024, 2, 1), .lines = {{cancelledOnly, 1, 1}}, .cancel = true});
  // apple sold long ago, pear never.
  addSale({.date = at(2023, 6, 1), .lines = {{apple, 1, 1}}});

  const reports::Report g = reports::buildSlowMoving(day(), {cutoff, 0, true});
  EXPECT_EQ(g.code, reports::ReportCode::SlowMoving);
  // A sale at the cutoff still counts as unsold after it, and one a second later does not. A
  // cancelled sale is no sale, so CancelledOnly shows an empty last sale date. Apple shows its
  // last sale, Pear none, and the closing row counts 4.
  EXPECT_THAT(columnText(g, 3), ElementsAre("Apple", "Pear", "AtCutoff", "CancelledOnly", ""));
  EXPECT_THAT(columnText(g, 1), ElementsAre("2023/06/01", "", "2024/01/01", "", "4"));
  // Without the stock filter the product at 0 comes too.
  EXPECT_THAT(columnText(reports::buildSlowMoving(day(), {cutoff, 0, false}), 3),
              ElementsAre("Apple", "Pear", "AtCutoff", "CancelledOnly", "Empty", ""));
}

TEST_F(StockReports, SlowMovingByCategoryAndItsDefaultDate) {
  auto a = addProductCategory("A");
  addProductCategory("B");
  addProduct({.id = "1", .name = "A-in", .totalQuantity = 2, .category = a});
  addProduct({.id = "2", .name = "A-out", .totalQuantity = 0, .category = a});
  EXPECT_THAT(reports::productCategoryNames(), ElementsAre("A", "B"));
  // With 1 only category A's products are kept; the stock filter drops A-out at 0. With 2,
  // category B, no product matches.
  EXPECT_THAT(columnText(reports::buildSlowMoving(day(), {at(2024, 1, 1), 1, true}), 3), ElementsAre("A-in", ""));
  EXPECT_THAT(columnText(reports::buildSlowMoving(day(), {at(2024, 1, 1), 1, false}), 3),
              ElementsAre("A-in", "A-out", ""));
  const reports::Report none = reports::buildSlowMoving(day(), {at(2024, 1, 1), 2, false});
  EXPECT_EQ(none.message, "沒有資料.");
  EXPECT_EQ(none.rowCount(), 1);

  const dbDateTime d = reports::slowMovingDefaultDate(at(2024, 2, 29, 15, 30));
  // 29 February 2024 15:30 gives midnight on 1 March 2023.
  EXPECT_EQ(d, at(2023, 3, 1, 0, 0, 0));
}

TEST_F(StockReports, PaymentsSplitCashAndNonCash) {
  addSale({.date = at(2024, 3, 10), .lines = {{apple, 3, 10}}, .isCash = true});
  addSale({.date = at(2024, 3, 10), .lines = {{apple, 2, 10}}, .isCash = false});
  addSale({.date = at(2024, 3, 10), .lines = {{apple, 5, 10}}, .isCash = true, .cancel = true});
  const reports::Report g = reports::buildPayments(day());
  EXPECT_THAT(rowText(g, 0), ElementsAre("方式", "金額"));
  // Cash is 3 x 10 = 30.00 and non-cash 2 x 10 = 20.00; the cancelled cash sale stays out, and the
  // total is 50.00.
  EXPECT_THAT(columnText(g, 0), ElementsAre("現金", "非現金:", "總額:"));
  EXPECT_THAT(columnText(g, 1), ElementsAre("30.00", "20.00", "50.00"));
}

TEST_F(StockReports, StockListsWithoutPeriod) {
  addSetting("Code", "U");
  auto kg = addUnit("kg");
  auto fruit = addProductCategory("Fruit");
  auto low = addProduct({.id = "L", .name = "Low", .averagePrice = 2, .totalQuantity = 1, .salePrice = 5, .bound = 3,
                         .initStock = 6, .category = fruit, .unit = kg});
  addProduct({.id = "NS", .name = "NoStock", .totalQuantity = 0, .bound = 3, .noStock = true});
  auto stopped = addProduct({.id = "S", .name = "Stopped", .totalQuantity = 4, .canSale = false});
  addProduct({.id = "S0", .name = "StoppedEmpty", .totalQuantity = 0, .canSale = false});
  addPurchase({.id = 70, .date = at(2024, 1, 1), .lines = {{stopped, 1, 1, 1}}});
  addPurchase({.id = 71, .date = at(2024, 2, 1), .lines = {{stopped, 1, 0, 1}}, .cancel = true});

  const reports::Report lack = reports::buildLackOfStock(day());
  EXPECT_THAT(rowText(lack, 0),
              ElementsAre("貨品類別", "貨品名稱", "Code", "U", "最低存量", "採購額", "銷售額", "現存量", "現存額"));
  ASSERT_EQ(lack.rowCount(), 3);
  // Low holds 1, under its bound of 3. The row shows the average price 2.00, the sale price 5.00
  // and the value 1 x 2 = 2.00. NoStock, under its bound too, gets no row.
  EXPECT_THAT(rowText(lack, 1), ElementsAre("Fruit", "Low", "L", "kg", "3", "2.00", "5.00", "1", "2.00"));
  EXPECT_EQ(lack.table.recordId(1), low.getOid());

  const reports::Report opening = reports::buildOpeningStock(day());
  // NoStock gets no opening row; Low's opening quantity is its initial stock, 6.
  EXPECT_THAT(columnText(opening, 3), ElementsAre("Apple", "Pear", "Low", "Stopped", "StoppedEmpty", ""));
  EXPECT_EQ(rowText(opening, 3)[4], "6");

  // The last purchase shown may be a cancelled one.
  const reports::Report stoppedList = reports::buildStoppedSaleStock(day());
  ASSERT_EQ(stoppedList.rowCount(), 3);
  // Stopped, with no sale allowed and 4 in stock, shows order 71 of 1 February although that order
  // was cancelled. StoppedEmpty, at 0, gets no row.
  EXPECT_THAT(rowText(stoppedList, 1), ElementsAre("", "S", "Stopped", "2024/02/01", "71", "4"));
  EXPECT_EQ(stoppedList.table.recordId(1), stopped.getOid());
  EXPECT_THAT(rowText(stoppedList, 2), ElementsAre("總數:", "1", "", "", "", ""));
}

}  // namespace

namespace {

// The table the window shows, prints and exports: record ids instead of the ID column, UTF-8
// texts, the totals row kept last by sorting.
TEST_F(SaleReports, ReportTableCarriesRecordIdsAndKeepsTheTotalsRowLast) {
  addSale({.id = 1, .date = at(2024, 3, 10), .lines = {{apple, 2, 5}}, .customer = ann});
  addSale({.id = 2, .date = at(2024, 3, 10), .lines = {{apple, 1, 5}}});
  const reports::Report g = reports::buildCustomerSales(day());
  qb::GridTable t = g.table;
  ASSERT_EQ(t.columnCount(), 5);
  EXPECT_EQ(t.cell(0, 0), "客戶名稱");
  EXPECT_EQ(g.lastTextColumn, 1);
  // Ann bought 2 and the no-customer sale 1, so sorting by quantity descending puts Ann first
  // while the totals row stays at row 3.
  EXPECT_EQ(t.recordId(1), 0u);  // 非客戶
  EXPECT_EQ(t.recordId(2), ann.getOid());
  EXPECT_TRUE(t.isTotalsRow(3));
  t.sortBy(3, false);  // quantity, descending
  EXPECT_EQ(t.cell(0, 1), "Ann");
  EXPECT_EQ(t.cell(0, 3), "總數:");

  const qb::GridTable payments = reports::buildPayments(day()).table;
  ASSERT_EQ(payments.columnCount(), 2);
  EXPECT_EQ(payments.cell(0, 1), "現金");
  // The payments table also keeps its totals row, at row 3 after cash and non-cash.
  EXPECT_TRUE(payments.isTotalsRow(3));
}

}  // namespace
