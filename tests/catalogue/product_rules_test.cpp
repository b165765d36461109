/*
 * Exercises the catalogue product rules on a real test database: listing products through a filter
 * and a sort code, the totals of a selection, finding and removing what refers to a product, and
 * inserting, updating and number-checking products. Each test builds its records with the
 * CatalogueDb helpers. The fixture first adds categories A and B and units cup and box. Its
 * `numbers` turns a selection's oids into product numbers through a cursor, so every expectation
 * reads as a list of strings.
 */
#include "catalogue/product_rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string_view>

#include "catalogue_db.h"
#include "model/categories.h"
#include "model/vexal_cursor.h"

using namespace catalogue;

using namespace qbtest;

namespace {

class ProductRulesDb : public qbtest::CatalogueDb {
 protected:
  // Runs before each test body, so every test's products can refer to these two categories and two
  // units.
  ProductRulesDb() {
    a = addProductCategory("A");
    b = addProductCategory("B");
    cup = addUnit("cup");
    box = addUnit("box");
  }
  // The numbers the filter lists, in list order.
  static std::vector<std::string> numbers(const ProductFilter& f) {
    std::vector<std::string> out;
    vexalCursor<Product> c;
    // selectProducts hands back only oids; each one is fetched to read its number, keeping the
    // selection's own order.
    for (oid_t id : selectProducts(f).products) {
      c.moveToExisting(dbReference<Product>(id));
      out.push_back(c.record.id);
    }
    return out;
  }
  // Used where only the membership of a list is checked, not its order.
  static std::vector<std::string> sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
  }

  dbReference<ProductCategory> a, b;
  dbReference<Unit> cup, box;
};

using V = std::vector<std::string>;

TEST_F(ProductRulesDb, FilterConditionsCombineAsTheListAsks) {
  addProduct({.id = "A1", .name = "Tea", .category = a, .unit = cup});
  addProduct({.id = "A10", .name = "Green tea", .noStock = true, .category = b, .unit = cup});
  addProduct({.id = "BA1", .name = "50% juice", .category = b, .unit = box});
  addProduct({.id = "A2", .name = "O'Neil cake", .category = a, .unit = box});
  addProduct({.id = "A100", .name = "Old tea", .canSale = false, .category = a, .unit = cup});
  addProduct({.id = "B5", .name = "500 juice", .noStock = true, .category = b, .unit = cup});

  struct Case {
    const char* what;
    std::function<void(ProductFilter&)> set;
    V expected;
  } cases[] = {
      {"everything sold", [](ProductFilter&) {}, {"A1", "A10", "BA1", "A2", "B5"}},
      {"number contains A1 in every category and stock kind",
       [&](ProductFilter& f) {
         // Once a number is set, the other conditions drop out. A10 (category b, no stock) and BA1
         // (category b, name without Tea) still come back.
         f.category = a;
         f.id = "A1";
         f.name = "Tea";
         f.stockOnly = true;
       },
       {"A1", "A10", "BA1"}},
      {"number, not saleable too",
       [](ProductFilter& f) {
         // Clearing canSale together with a number widens the match to the unsaleable A100.
         f.id = "A1";
         f.canSale = false;
       },
       {"A1", "A10", "BA1", "A100"}},
      {"category", [&](ProductFilter& f) { f.category = b; }, {"A10", "BA1", "B5"}},
      {"stock only",
       [&](ProductFilter& f) {
         // Within category b, only BA1 lacks noStock.
         f.category = b;
         f.stockOnly = true;
       },
       {"BA1"}},
      {"name part", [](ProductFilter& f) { f.name = "tea"; }, {"A10"}},
      {"percent typed matches itself", [](ProductFilter& f) { f.name = "50%"; }, {"BA1"}},
      {"quote typed matches itself", [](ProductFilter& f) { f.name = "O'Neil"; }, {"A2"}},
      {"underscore typed matches itself", [](ProductFilter& f) { f.name = "50_"; }, {}},
      {"quote in a number", [](ProductFilter& f) { f.id = "'"; }, {}},
  };
  // The name match is a case-sensitive part: "tea" finds Green tea but not Tea, and Old tea drops
  // out as unsaleable. %, _ and a quote are matched as typed, so "50_" finds nothing.
  for (const Case& c : cases) {
    ProductFilter f;
    c.set(f);
    EXPECT_EQ(sorted(numbers(f)), sorted(c.expected)) << c.what;
  }
}

TEST_F(ProductRulesDb, SortCodesOrderTheListAndNegativeCodesReverseIt) {
  addProduct({.id = "P2", .name = "b", .averagePrice = 3, .totalQuantity = 1, .salePrice = 9, .category = b, .unit = cup});
  addProduct({.id = "P3", .name = "c", .averagePrice = 1, .totalQuantity = 3, .salePrice = 7, .category = a, .unit = box});
  addProduct({.id = "P1", .name = "a", .averagePrice = 2, .totalQuantity = 2, .salePrice = 8, .category = a, .unit = cup});
  struct Case {
    int code;
    V expected;
  } cases[] = {
      {0, {"P2", "P3", "P1"}},  {6, {"P2", "P3", "P1"}},  {-6, {"P2", "P3", "P1"}},
      {2, {"P1", "P2", "P3"}},  {-2, {"P3", "P2", "P1"}}, {3, {"P1", "P2", "P3"}},
      {-3, {"P3", "P2", "P1"}}, {5, {"P2", "P1", "P3"}},  {7, {"P3", "P1", "P2"}},
      {8, {"P3", "P1", "P2"}},  {-8, {"P2", "P1", "P3"}},
  };
  // Codes 0, 6 and -6 all keep the insertion order P2, P3, P1. Any other code sorts, and its
  // negative gives the exact reverse, for example 2 → P1, P2, P3 and -2 → P3, P2, P1.
  for (const Case& c : cases) {
    ProductFilter f;
    f.sortColumn = c.code;
    EXPECT_EQ(numbers(f), c.expected) << c.code;
  }
  // Category a was added before b, and only P2 is in b, so sorting by category leaves P2 last.
  ProductFilter byCategory;
  byCategory.sortColumn = 1;
  EXPECT_EQ(numbers(byCategory).back(), "P2");
  ProductFilter byUnit;
  byUnit.sortColumn = -4;
  EXPECT_EQ(numbers(byUnit).back(), "P3");
  // Value is average price times quantity over every sold product: P2 3×1 + P3 1×3 + P1 2×2 = 10.
  // Quantity is 1+3+2 = 6.
  ProductSelection s = selectProducts({});
  EXPECT_DOUBLE_EQ(s.totalQuantity, 6);
  EXPECT_DOUBLE_EQ(s.totalValue, 3 + 3 + 4);
}

TEST_F(ProductRulesDb, UseOfAProductFindsWholeOrdersAndRemovalTakesTheirLines) {
  auto tea = addProduct({.id = "T", .name = "Tea", .category = a, .unit = cup});
  auto cake = addProduct({.id = "C", .name = "Cake", .totalQuantity = 5, .category = a, .unit = cup});
  addPackage("Set", {{tea, 1, 10}, {cake, 1, 20}});
  addPackage("Cake set", {{cake, 2, 20}});
  addStockCorrection(tea, dbDateTime(1704153600), 3);
  addStockCorrection(cake, dbDateTime(1704153600), 3);
  addPurchase({.id = 1, .lines = {{cake, 1, 5}, {tea, 4, 2}}});
  addSale({.id = 1, .lines = {{cake, 1, 20}, {tea, 1, 10}}});
  addSale({.id = 2, .lines = {{cake, 1, 20}}});
  EXPECT_TRUE(hasStockHistory(tea));
  // A category or unit counts as in use once any product refers to it.
  EXPECT_TRUE(qb::categories::inUse(a));
  EXPECT_FALSE(qb::categories::inUse(b));
  EXPECT_TRUE(qb::categories::inUse(cup));
  EXPECT_FALSE(qb::categories::inUse(box));
  EXPECT_EQ(productById("T"), tea);
  // The number is matched exactly, so a lower-case "t" finds nothing.
  EXPECT_EQ(productById("t").getOid(), 0u);

  // Packages and orders come back whole. Removing them also takes cake's lines from "Set",
  // purchase 1 and sale 1, which leaves only sale 2 and "Cake set" behind.
  ProductUse use = productUse(tea);
  EXPECT_EQ(use.packages.size(), 1u);
  EXPECT_EQ(use.corrections.size(), 1u);
  EXPECT_EQ(use.purchaseOrders.size(), 1u);
  EXPECT_EQ(use.saleOrders.size(), 1u);
  removePackages(use.packages);
  removeCorrections(use.corrections);
  removePurchaseOrders(use.purchaseOrders);
  removeSaleOrders(use.saleOrders);
  removeProduct(tea);

  EXPECT_EQ(countOf<Product>(), 1);
  EXPECT_EQ(countOf<Package>(), 1);
  EXPECT_EQ(countOf<PackageItem>(), 1);
  EXPECT_EQ(countOf<Stock>(), 1);
  EXPECT_EQ(countOf<PurchaseOrder>(), 0);
  EXPECT_EQ(countOf<PurchaseItem>(), 0);
  EXPECT_EQ(countOf<SaleOrder>(), 1);
  EXPECT_EQ(countOf<SaleItem>(), 1) << "the other product's line of order 1 went with it";
  // Removing orders does not change the other product's stock.
  vexalCursor<Product> c;
  c.moveToExisting(cake);
  EXPECT_EQ(c.record.totalQuantity, 5) << "nothing is given back";
  EXPECT_TRUE(hasStockHistory(cake));
}

TEST_F(ProductRulesDb, ANewProductStartsAtItsOpeningStockAndPurchasePriceAndRaisesTheCategory) {
  const auto cat = addProductCategory("Drinks", "D", 4);
  const auto full = addProductCategory("Full", "F", std::numeric_limits<int4>::max());
  Product p;
  p.id = "NEW";
  p.name = "New";
  p.purchasePrice = 6;
  p.initStock = 3;
  p.averagePrice = 99;
  p.totalQuantity = 42;
  // The averagePrice and totalQuantity set on p are ignored: the new record starts at initStock 3
  // and purchasePrice 6, and the category's count goes from 4 to 5.
  const auto ref = insertProduct(p, cat);
  EXPECT_DOUBLE_EQ(fetch(ref).totalQuantity, 3);
  EXPECT_DOUBLE_EQ(fetch(ref).averagePrice, 6);
  EXPECT_EQ(fetch(cat).count, 5);
  insertProduct(p, {});  // no category: nothing else changes
  EXPECT_EQ(fetch(cat).count, 5);
  insertProduct(p, full);  // the next number stays within its field
  EXPECT_EQ(fetch(full).count, std::numeric_limits<int4>::max());
  // The same number "NEW" went in three times, so insertProduct itself does not refuse a taken
  // number.
  EXPECT_EQ(countOf<Product>(), 3);
}

TEST_F(ProductRulesDb, ANumberIsTakenByAnotherProductNeverByTheProductsOwn) {
  addProduct({.id = "T'1", .name = "Tea", .category = a, .unit = cup});
  addProduct({.id = "C", .name = "Cake", .category = a, .unit = cup});
  addProduct({.id = "C", .name = "Cake again", .category = a, .unit = cup});
  struct Case {
    const char* number;
    std::optional<std::string_view> current;
    bool taken;
  } cases[] = {
      {"T'1", std::nullopt, true}, {"t'1", std::nullopt, false}, {"' or ''='", std::nullopt, false},
      {"T'1", "C", true},          {"C", "C", false},            {"N", "C", false},
  };
  // Matching is case-sensitive and quotes are literal. When a current number is given, every
  // product holding it is skipped: "C" is free for "C" even though two products hold it.
  for (const Case& c : cases)
    EXPECT_EQ(productNumberTaken(c.number, c.current), c.taken) << c.number << " for " << c.current.value_or("new");
}

TEST_F(ProductRulesDb, AChangeResetsTheAverageCostOnlyWithoutStockOrStockHistory) {
  struct Case {
    const char* what;
    double stock;
    bool history;
    double averageAfter;
  } cases[] = {
      {"no history", 5, false, 4},
      {"history and stock", 5, true, 9},
      {"history, no stock", 0, true, 4},
  };
  // Gives each case its own number, P1 to P3.
  int n = 0;
  for (const Case& c : cases) {
    const std::string id = "P" + std::to_string(++n);
    const auto p = addProduct({.id = id.c_str(), .name = c.what, .averagePrice = 9, .totalQuantity = c.stock,
                               .purchasePrice = 3, .category = a, .unit = cup});
    if (c.history) addStockCorrection(p, dbDateTime(1704153600), 1);
    Product changed = fetch(p);
    changed.purchasePrice = 4;
    changed.name = "Changed";
    // The average resets to the new purchase price of 4 unless the product has both stock history
    // and stock. Only then does it keep 9. The stock itself is never touched.
    ASSERT_TRUE(updateProduct(p, changed)) << c.what;
    EXPECT_DOUBLE_EQ(fetch(p).averagePrice, c.averageAfter) << c.what;
    EXPECT_STREQ(fetch(p).name, "Changed");
    EXPECT_DOUBLE_EQ(fetch(p).totalQuantity, c.stock);
  }
  const auto gone = addProduct({.id = "G", .name = "Gone", .category = a, .unit = cup});
  const Product stored = fetch(gone);
  removeProduct(gone);
  // An update of a removed product fails and does not create it again, so three products remain.
  EXPECT_FALSE(updateProduct(gone, stored));
  EXPECT_EQ(countOf<Product>(), 3);
}

}  // namespace
