// The price list's rules on the real database file: what the filters list, the totals, and the
// bulk change of sale prices.

#include "catalogue/price_list.h"

#include <gtest/gtest.h>

#include "catalogue_db.h"
#include "common/number_rule.h"
#include "model/product.h"

namespace {

using qbtest::addProduct;
using V = std::vector<std::string>;

class PriceListRules : public qbtest::CatalogueDb {
 protected:
  // Money cells use two decimals.
  PriceListRules() { priceDecimals = 2; }
  // Column c of the data rows of a fill with `f`.
  static V listed(const catalogue::PriceListFilter& f, int c = 1) {
    qb::GridTable t = catalogue::priceListTable("unit");
    EXPECT_TRUE(catalogue::fillPriceListTable(f, t));
    V out;
    for (int r = 1; r < t.rowCount(); ++r) out.emplace_back(t.cell(c, r));
    return out;
  }
  // Reads the sale price back from the stored record.
  static float salePrice(dbReference<Product> p) {
    vexalCursor<Product> c;
    EXPECT_NE(c.moveToExisting(p), nullptr);
    return c.record.salePrice;
  }
};

TEST_F(PriceListRules, EveryProductInTableOrderWithItsValuesAndTheTotals) {
  const auto drinks = qbtest::addProductCategory("DRINK");
  const auto cup = qbtest::addUnit("cup");
  const auto tea = addProduct({.id = "2", .name = "TEA", .averagePrice = 4, .totalQuantity = 3, .salePrice = 10,
                               .category = drinks, .unit = cup});
  addProduct({.id = "1", .name = "CAKE", .averagePrice = 2.5, .totalQuantity = 1.5, .salePrice = 5});
  qb::GridTable t = catalogue::priceListTable("\xB3\xE6\xA6\xEC");  // 單位
  EXPECT_EQ(t.rowCells(0), (V{"類別", "名稱", "單位", "採購金額", "銷售金額", "利潤", "總存量", "總採購額", "總銷售額",
                              "總利潤"}));
  EXPECT_EQ(t.totalWidth(), 681) << "the one-pixel id column counted";
  // The totals are returned only when the filters are accepted; a refused range gives none, as the
  // last loop checks.
  const auto totals = catalogue::fillPriceListTable({}, t);
  ASSERT_TRUE(totals);
  ASSERT_EQ(t.dataRowCount(), 2);
  EXPECT_EQ(t.recordId(1), tea.getOid());
  EXPECT_EQ(t.rowCells(1), (V{"DRINK", "TEA", "cup", "4.00", "10.00", "6.00", "3", "12.00", "30.00", "18.00"}));
  EXPECT_EQ(t.rowCells(2), (V{"", "CAKE", "", "2.50", "5.00", "2.50", "1.50", "3.75", "7.50", "3.75"}));
  EXPECT_EQ(catalogue::priceListStatus(*totals),
            "貨品資料: 2   總數量: 4.50   總採購金額: 15.75   總銷售金額: 37.50   總利潤: 21.75");
  EXPECT_EQ(catalogue::priceListStatus({}), "貨品資料: 0   總數量: 0   總採購金額: 0   總銷售金額: 0   總利潤: 0");
}

// A range applies only when both ends are typed, and both bounds are inclusive. Per-unit profit is
// A 8.1, B 2 and C 2.5, so 2 to 2.5 lists B and C. Stock of −5 to 1 lists B (1) and C (−2). Commas
// are dropped, so 1000 to −1 is empty. The last case keeps A: category gives A and C, cost keeps
// both, and profit 8 to 9 keeps only A.
TEST_F(PriceListRules, RangesAndTheCategoryListWhatTheyAsk) {
  const auto quoted = qbtest::addProductCategory("IT'S");
  const auto other = qbtest::addProductCategory("OTHER");
  addProduct({.name = "A", .averagePrice = 2, .totalQuantity = 100, .salePrice = 10.1f, .category = quoted});
  addProduct({.name = "B", .averagePrice = 8, .totalQuantity = 1, .salePrice = 10, .category = other});
  addProduct({.name = "C", .averagePrice = 1, .totalQuantity = -2, .salePrice = 3.5, .category = quoted});
  struct Case {
    const char* what;
    catalogue::PriceListFilter filter;
    V expected;
  } cases[] = {
      {"no filter", {}, {"A", "B", "C"}},
      {"category by reference, quote and all", {.category = quoted}, {"A", "C"}},
      {"a one-sided range is ignored", {.purchase = {"5", ""}, .sale = {"", "4"}}, {"A", "B", "C"}},
      {"blanks count as empty", {.quantity = {" ", "1"}}, {"A", "B", "C"}},
      {"average cost, both bounds inclusive", {.purchase = {"1", "2"}}, {"A", "C"}},
      {"a typed 10.1 meets the stored 10.1", {.sale = {"10.1", "10.1"}}, {"A"}},
      {"stock, negative allowed", {.quantity = {"-5", "1"}}, {"B", "C"}},
      {"profit per unit, not the stock profit", {.profit = {"2", "2.5"}}, {"B", "C"}},
      {"commas ignored, ranges joined", {.category = quoted, .quantity = {"1,000", "-1"}}, {}},
      {"ranges joined with the category", {.category = quoted, .purchase = {"0", "9"}, .profit = {"8", "9"}},
       {"A"}},
  };
  for (const Case& c : cases) EXPECT_EQ(listed(c.filter), c.expected) << c.what;

  qb::GridTable t = catalogue::priceListTable("unit");
  ASSERT_TRUE(catalogue::fillPriceListTable({}, t));
  // Text that is not a plain number, including a trailing quote or appended words, is refused. The
  // fill reports failure and keeps the three rows from the previous fill.
  for (const catalogue::TypedRange& bad : {catalogue::TypedRange{"abc", "1"}, {"1", "1 or 1=1"}, {"1'", "2"}}) {
    EXPECT_FALSE(catalogue::fillPriceListTable({.profit = bad}, t)) << bad.from << " " << bad.to;
    EXPECT_EQ(t.dataRowCount(), 3) << "a refused range leaves the table as it was";
  }
}

// Adds the typed amount to each listed product's sale price, or changes nothing and names the
// product at fault. −15 takes TEN to −5 whichever order the ids come in. An amount too small to
// count is Zero, as is empty text, and 1e400 is not a number.
TEST_F(PriceListRules, TheBulkChangeAddsTheAmountOrChangesNothing) {
  using F = catalogue::PriceChangeFault;
  const auto ten = addProduct({.name = "TEN", .salePrice = 10});
  const auto twenty = addProduct({.name = "TWENTY", .salePrice = 20});
  const auto seven = addProduct({.name = "SEVEN", .salePrice = 0.7f});
  const std::vector<oid_t> both{ten.getOid(), twenty.getOid()};
  struct Case {
    const char* amount;
    std::vector<oid_t> products;
    F fault;
    const char* product;
    float ten, twenty;
  } cases[] = {
      {"abc", both, F::NotANumber, "", 10, 20},
      {"1e400", both, F::NotANumber, "", 10, 20},
      {"0.0000005", both, F::Zero, "", 10, 20},
      {"-0.00000005", both, F::Zero, "", 10, 20},
      {"", both, F::Zero, "", 10, 20},
      {"-15", both, F::BelowZero, "TEN", 10, 20},
      {"-15", {twenty.getOid(), ten.getOid()}, F::BelowZero, "TEN", 10, 20},
      {"3.5e38", both, F::TooLarge, "TEN", 10, 20},
      {"99980", both, F::TooLarge, "TWENTY", 10, 20},  // 99,990 for TEN, 100,000 for TWENTY
      {"-2.5", both, F::None, "", 7.5f, 17.5f},
      {"2.5", {twenty.getOid()}, F::None, "", 7.5f, 20},
      {"-7.5", {ten.getOid(), 999999}, F::None, "", 0, 20},
  };
  // The cases run in order on the same records, so the expected prices build up. TEN goes 10 → 7.5
  // → 0 and TWENTY goes 20 → 17.5 → 20; the unknown id 999999 is passed over.
  for (const Case& c : cases) {
    const catalogue::PriceChange r = catalogue::changeSalePrices(c.products, c.amount);
    EXPECT_EQ(r.fault, c.fault) << c.amount;
    EXPECT_EQ(r.product, c.product) << c.amount;
    EXPECT_EQ(salePrice(ten), c.ten) << c.amount;
    EXPECT_EQ(salePrice(twenty), c.twenty) << c.amount;
  }
  const catalogue::PriceChange seventy = catalogue::changeSalePrices({seven.getOid()}, "-0.7");
  EXPECT_EQ(seventy.fault, F::None) << "0.7 held as a real4 less 0.7 is zero as an amount";
  EXPECT_EQ(salePrice(seven), 0.0f);
  // From 0, adding 99999.99 lands exactly on the limit, which is allowed.
  EXPECT_EQ(catalogue::changeSalePrices({seven.getOid()}, "99999.99").fault, F::None) << "the limit itself";
  EXPECT_EQ(salePrice(seven), 99999.99f);
  EXPECT_EQ(catalogue::priceChangeMessage({F::BelowZero, "TEN", 0}), "更改後銷售金額不能少於零: TEN");
  EXPECT_EQ(catalogue::priceChangeMessage({F::NotANumber, "", 0}), "更改銷售金額必須是數值.");
  EXPECT_EQ(catalogue::priceChangeMessage({F::TooLarge, "TEN", 0}), "更改後銷售金額不能超過 99,999.99: TEN");
}

}  // namespace
