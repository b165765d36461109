// The product report over movements written straight into a new database file.

#include <gmock/gmock.h>

#include "reports/product_report.h"
#include "report_database.h"
#include "report_text.h"

namespace {

using ::testing::ElementsAre;
using namespace qbtest;
using reports::ProductReportKind;

// Each report kind is built over the same period for one product through build().
class ProductReport : public ReportDatabase {
 protected:
  // 1 March 2024 00:00:00 to 10 March 2024 18:00:00, two amount decimals.
  reports::ReportInput period() const { return {{at(2024, 3, 1, 0, 0, 0), at(2024, 3, 10, 18, 0, 0)}, 2}; }
  reports::Report build(ProductReportKind kind, dbReference<Product> p) const {
    return reports::buildProductReport(kind, period(), p);
  }
};

// Each case has its own product holding 5 now, with the same movements in the period: a purchase of
// 10 received, a sale of 3 and a correction of -2; what moved after the period's end differs.
TEST_F(ProductReport, InOutBalancesWorkBackFromTheStockNowThroughWhatMovedAfterThePeriod) {
  struct Case {
    const char* name;
    std::vector<std::string> balances;  // in stamp order
  };
  // Stock now is 5 and, inside the period, +10 is received, 3 sold and 2 corrected away. The
  // balance at the period end is the stock now minus what moved after it, and earlier balances
  // step back through each row. Example, "sale of 2 after": 5 + 2 = 7 at the end, 7 + 2 = 9 before
  // the correction, 9 + 3 = 12 before the sale.
  const std::vector<Case> cases = {
      {"nothing after", {"10", "7", "5"}},
      {"sale of 2 after", {"12", "9", "7"}},
      {"cancelled sale after", {"10", "7", "5"}},
      {"other product's correction after", {"10", "7", "5"}},
      {"purchase of 4 after", {"6", "3", "1"}},
      {"correction of 1 after", {"9", "6", "4"}},
  };
  // The other product holds 50 and shares the orders, so its lines and its correction must not
  // reach p's balances.
  const dbReference<Product> other = addProduct({.id = "O", .name = "Other", .totalQuantity = 50});
  const dbDateTime after = at(2024, 3, 10, 18, 0, 1);
  int number = 100;
  std::vector<dbReference<Product>> products;
  for (const Case& c : cases) {
    const dbReference<Product> p = addProduct({.id = "P", .name = c.name, .totalQuantity = 5});
    products.push_back(p);
    // Stored out of date order: the rows come in stamp order all the same.
    addStockCorrection(p, at(2024, 3, 3, 9, 5), -2, 4, "broken\r\nbox");
    // The sale is dated with no time given; the date column shows it at 12:00. Its amount column
    // shows the line's cost 4, not the price 9.
    addSale({.id = number++, .date = at(2024, 3, 2), .lines = {{other, 1, 9, 4}, {p, 3, 9, 4}}});
    // Ordered 12, received 10: the row shows the 10 received.
    addPurchase({.id = number++, .date = at(2024, 3, 1, 8, 30), .lines = {{p, 12, 10, 4}, {other, 5, 5, 4}}});
    // Neither a cancelled order in the period nor another product's lines are movements.
    addPurchase({.id = number++, .date = at(2024, 3, 4), .lines = {{p, 7, 7, 4}}, .cancel = true});
    addSale({.id = number++, .date = at(2024, 3, 4), .lines = {{p, 1, 9, 4}}, .cancel = true});
    const std::string name = c.name;
    if (name == "sale of 2 after") addSale({.id = number++, .date = after, .lines = {{p, 2, 9, 4}}});
    if (name == "cancelled sale after")
      addSale({.id = number++, .date = after, .lines = {{p, 2, 9, 4}}, .cancel = true});
    if (name == "other product's correction after") addStockCorrection(other, after, 8, 4, "");
    if (name == "purchase of 4 after") addPurchase({.id = number++, .date = after, .lines = {{p, 4, 4, 4}}});
    if (name == "correction of 1 after") addStockCorrection(p, after, 1, 4, "");
  }

  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    const reports::Report g = build(ProductReportKind::InOut, products[i]);
    EXPECT_EQ(g.caption, "貨品進銷存報表");
    EXPECT_THAT(rowText(g, 0), ElementsAre("日期", "交易類別", "交易編號", "備註", "數量", "金額", "結餘數量"));
    EXPECT_EQ(widths(g), (std::vector<int>{1, 100, 69, 60, 300, 50, 70, 50}));
    // Title and three movements: the in-out report has no totals row.
    ASSERT_EQ(g.rowCount(), 4);
    EXPECT_EQ(columnText(g, 6), cases[i].balances);
    EXPECT_EQ(columnText(g, 1), (std::vector<std::string>{"採購單", "銷售單", "存貨更正"}));
    EXPECT_EQ(columnText(g, 4), (std::vector<std::string>{"10", "-3", "-2"}));
    EXPECT_EQ(columnText(g, 5), (std::vector<std::string>{"4.00", "4.00", "4.00"}));
    EXPECT_EQ(columnText(g, 0), (std::vector<std::string>{"2024/03/01 08:30", "2024/03/02 12:00", "2024/03/03 09:05"}));
    // Row 3 is the correction and column 3 the remark; row 2, the sale, has none.
    EXPECT_EQ(g.table.cell(3, 3), "broken box");
    EXPECT_EQ(g.table.cell(2, 3), "");
    EXPECT_FALSE(endsWithTotals(g));
    EXPECT_EQ(fixedRows(g), 1);
    EXPECT_EQ(g.lastTextColumn, 3);
    EXPECT_TRUE(g.commit);
  }
}

// Stock now is 0.999 after three corrections of 0.333. Working back gives 0.999, 0.666 and 0.333,
// which write as 1, 0.67 and 0.33. Summing the rounded texts would give 0.99 and 0.66 instead.
TEST_F(ProductReport, BalancesComeFromStoredQuantitiesNotFromTheRoundedTexts) {
  const dbReference<Product> p = addProduct({.id = "P", .name = "Rice", .totalQuantity = 0.999});
  for (int day = 2; day <= 4; ++day) addStockCorrection(p, at(2024, 3, day), 0.333f, 1, "");
  const reports::Report g = build(ProductReportKind::InOut, p);
  EXPECT_EQ(columnText(g, 4), (std::vector<std::string>{"0.33", "0.33", "0.33"}));
  EXPECT_EQ(columnText(g, 6), (std::vector<std::string>{"0.33", "0.67", "1"}));
}

// Sale 8 falls after the period, and the other product's lines and correction are not this
// product's movements.
TEST_F(ProductReport, SalesPurchasesAndCorrectionsListTheirMovementsOldestFirstWithATotalRow) {
  const dbReference<Product> p = addProduct({.id = "P", .name = "Cake"});
  const dbReference<Product> other = addProduct({.id = "O", .name = "Other"});
  const dbReference<Customer> ann = addCustomer("C1", "Ann");
  const dbReference<Supplier> bob = addSupplier("S1", "Bob");
  addSale({.id = 7, .date = at(2024, 3, 5), .lines = {{p, 2, 12.5f, 8}, {other, 1, 3, 1}}, .customer = ann});
  addSale({.id = 6, .date = at(2024, 3, 4), .lines = {{p, -1, 12.5f, 8}}});
  addSale({.id = 8, .date = at(2024, 3, 11), .lines = {{p, 1, 12.5f, 8}}});  // after the period
  addPurchase({.id = 3, .date = at(2024, 3, 6), .lines = {{p, 5, 0, 4.5f}}, .supplier = bob});
  addPurchase({.id = 2, .date = at(2024, 3, 2), .lines = {{p, 4, 4, 4}}});
  addStockCorrection(p, at(2024, 3, 9, 7, 5), 1.5f, 2, "found\r\none");
  addStockCorrection(p, at(2024, 3, 8, 23, 59), -0.5f, 2, "");
  addStockCorrection(other, at(2024, 3, 8), 3, 2, "other");

  const reports::Report s = build(ProductReportKind::Sales, p);
  EXPECT_EQ(s.caption, "貨品銷售報表");
  EXPECT_THAT(rowText(s, 0), ElementsAre("日期", "銷售編號", "客戶", "成本", "單價", "數量", "金額", "利潤"));
  EXPECT_EQ(widths(s), (std::vector<int>{1, 80, 60, 229, 70, 70, 50, 70, 70}));
  // Title, sale 6, sale 7 and the totals row. The totals row holds the row count 2, the quantity
  // -1 + 2 = 1, the amount -12.50 + 25.00 and the profit -4.50 + 9.00.
  ASSERT_EQ(s.rowCount(), 4);
  // The return line gives -1 x 12.50 = -12.50 and a profit of -1 x (12.50 - 8) = -4.50; with no
  // customer, the customer cell is blank.
  EXPECT_THAT(rowText(s, 1), ElementsAre("2024/03/04", "6", "", "8.00", "12.50", "-1", "-12.50", "-4.50"));
  EXPECT_THAT(rowText(s, 2), ElementsAre("2024/03/05", "7", "Ann (C1)", "8.00", "12.50", "2", "25.00", "9.00"));
  // The amount sum is written as a quantity, the profit sum as an amount.
  EXPECT_THAT(rowText(s, 3), ElementsAre("", "", "", "總數", "2", "1", "12.50", "4.50"));
  EXPECT_TRUE(endsWithTotals(s));
  EXPECT_EQ(s.lastTextColumn, 2);

  const reports::Report po = build(ProductReportKind::Purchases, p);
  EXPECT_EQ(po.caption, "貨品採購報表");
  EXPECT_THAT(rowText(po, 0), ElementsAre("日期", "採購編號", "銷售編號", "供應商", "單價", "數量", "金額"));
  // Purchase 2 received 4 at 4.00, giving 16.00; its total row counts 2 rows, 4 received and
  // 16.00.
  ASSERT_EQ(po.rowCount(), 4);
  EXPECT_THAT(rowText(po, 1), ElementsAre("2024/03/02", "2", "", "", "4.00", "4", "16.00"));
  // Ordered but not received: 0.
  EXPECT_THAT(rowText(po, 2), ElementsAre("2024/03/06", "3", "", "Bob (S1)", "4.50", "0", "0"));
  EXPECT_THAT(rowText(po, 3), ElementsAre("", "", "", "總數", "2", "4", "16.00"));
  EXPECT_EQ(po.lastTextColumn, 3);

  // The two corrections are listed oldest first, although the later one was stored first; the
  // other product's correction stays out.
  const reports::Report st = build(ProductReportKind::Corrections, p);
  EXPECT_EQ(st.caption, "貨品存貨更正報表");
  EXPECT_THAT(rowText(st, 0), ElementsAre("日期", "備註", "單價", "數量", "金額"));
  ASSERT_EQ(st.rowCount(), 4);
  // -0.5 x 2 = -1.00 and 1.5 x 2 = 3.00; the total row gives 2 rows, quantity 1 and amount 2.
  EXPECT_THAT(rowText(st, 1), ElementsAre("2024/03/08 23:59", "", "2.00", "-0.50", "-1.00"));
  EXPECT_THAT(rowText(st, 2), ElementsAre("2024/03/09 07:05", "found one", "2.00", "1.50", "3.00"));
  EXPECT_THAT(rowText(st, 3), ElementsAre("", "總數", "2", "1", "2"));
  EXPECT_EQ(st.lastTextColumn, 1);

  // One sale of 2 at 12.50, cost 8: the amount sum is written as a quantity ("25"), the profit
  // sum as an amount.
  const dbReference<Product> single = addProduct({.id = "S", .name = "Single"});
  addSale({.id = 9, .date = at(2024, 3, 5), .lines = {{single, 2, 12.5f, 8}}});
  const reports::Report one = build(ProductReportKind::Sales, single);
  ASSERT_EQ(one.rowCount(), 3);
  const std::vector<std::string> sale = rowText(one, 1);
  EXPECT_THAT(std::vector<std::string>(sale.begin() + 3, sale.end()),
              ElementsAre("8.00", "12.50", "2", "25.00", "9.00"));
  // With one sale the amount sum is the whole number 25, written without decimals.
  EXPECT_THAT(rowText(one, 2), ElementsAre("", "", "", "總數", "1", "2", "25", "9.00"));

  // The window's table keeps the total row last through a title sort.
  qb::GridTable t = s.table;
  ASSERT_EQ(t.columnCount(), 8);
  EXPECT_EQ(t.column(0).title, "日期");
  t.sortBy(6, false);
  t.sortBy(6, false);
  ASSERT_EQ(t.rowCount(), 4);
  EXPECT_EQ(t.cell(1, 1), "7");
  EXPECT_EQ(t.cell(3, 3), "總數");
}

// The only sale lies before the period. For every kind, and for both no product and a product,
// there are no rows, no totals, no fixed rows and still a commit.
TEST_F(ProductReport, WithoutProductOrMovementOnlyTheTitlesAreWritten) {
  const dbReference<Product> p = addProduct({.id = "P", .name = "Idle", .totalQuantity = 3});
  addSale({.id = 1, .date = at(2024, 2, 28), .lines = {{p, 1, 1, 1}}});
  for (ProductReportKind kind : {ProductReportKind::InOut, ProductReportKind::Purchases, ProductReportKind::Sales,
                                 ProductReportKind::Corrections}) {
    for (dbReference<Product> which : {dbReference<Product>(), p}) {
      const reports::Report g = build(kind, which);
      EXPECT_EQ(g.table.dataRowCount(), 0);
      EXPECT_FALSE(endsWithTotals(g));
      EXPECT_EQ(fixedRows(g), 0);
      EXPECT_TRUE(g.commit);
    }
  }
  EXPECT_EQ(utf8(reports::productReportName(p)), "Idle (編號: P)");
  // No product gives an empty name.
  EXPECT_EQ(reports::productReportName({}), "");
}

// The stamp column sorts as numbers, so "20" comes before "100". Equal stamps keep their order,
// "a" before "c", and the totals row stays last.
TEST(ProductReportSort, OrdersByTheStampKeepingEqualStampsAndTheTotalRowInPlace) {
  reports::Report g;
  g.table.setColumns({{"D", 1, qb::SortKind::Number}, {"x", 10}});
  for (auto [stamp, x] : {std::pair{"300", "a"}, {"20", "b"}, {"300", "c"}, {"100", "d"}}) g.table.addRow(0, {stamp, x});
  g.table.addTotalsRow({"", "total"});
  g.table.sortBy(0);
  EXPECT_EQ(columnText(g, 1), (std::vector<std::string>{"b", "d", "a", "c", "total"}));
}

}  // namespace
