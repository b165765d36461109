/*
 * Checks the package rules on a fresh database: totals summed from stored items, the filtered and
 * name-ordered list, exact name checks, deleting a package with its items, category use by
 * reference, and the item rows. The fixture sets two price decimals, adds a cup unit, Tea with
 * that unit and Cake with none, and puts priceDecimals back to -1 on teardown. Its helpers create
 * categories and packages and read back the listed names.
 */
#include "catalogue/package_rules.h"

#include <gtest/gtest.h>

#include "catalogue_db.h"
#include "common/number_rule.h"
#include "model/categories.h"
#include "model/package.h"
#include "model/package_category.h"
#include "model/package_item.h"
#include "model/vexal_cursor.h"

using namespace catalogue;
using namespace qbtest;

namespace {

class PackageRulesDb : public qbtest::CatalogueDb {
 protected:
  PackageRulesDb() {
    priceDecimals = 2;
    cup = addUnit("cup");
    tea = addProduct({.id = "T1", .name = "Tea", .unit = cup});
    cake = addProduct({.id = "C1", .name = "Cake"});
  }
  // priceDecimals is global, so it is reset here to keep later tests from inheriting 2.
  ~PackageRulesDb() override { priceDecimals = -1; }

  static dbReference<PackageCategory> category(const char* name) {
    PackageCategory c;
    c.name = name;
    return insertRecord(c);
  }
  // A package with its items, for sale or not.
  static dbReference<Package> package(const char* name, const std::vector<PackageLineSpec>& lines, bool canSale = true,
                                      dbReference<PackageCategory> cat = {}) {
    const dbReference<Package> ref = addPackage(name, lines);
    // addPackage stores defaults, so the record is reopened writable to set the sale flag and
    // category. isHot is set exactly when a category is given, which the list shows as 熱 or 凍.
    vexalCursor<Package> c(cursorWritable);
    c.moveToExisting(ref);
    c.record.canSale = canSale;
    c.record.isHot = cat.getOid() != 0;
    c.record.category = cat;
    c.storeCurrent();
    return ref;
  }
  // Column 1 (name) of the listed rows.
  static std::vector<std::string> listed(const PackageFilter& f) {
    qb::GridTable t = packageListTable();
    fillPackageTable(f, t);
    std::vector<std::string> out;
    // Starts after the title rows so only package names are collected.
    for (int r = t.titleRows(); r < t.rowCount(); ++r) out.emplace_back(t.cell(1, r));
    return out;
  }

  dbReference<Unit> cup;
  dbReference<Product> tea, cake;
};

using V = std::vector<std::string>;

// Each line spec is product, quantity, price. Quantity is 2.5 + 2.5 + 0.5 = 5.5 and amount is
// 2.5×1 + 2.5×1 + 0.5×10 = 10.
TEST_F(PackageRulesDb, TotalsAreSummedFromTheItemsNotFromRoundedTexts) {
  const auto items = itemsOf(package("A", {{tea, 2.5f, 1}, {cake, 2.5f, 1}, {tea, 0.5f, 10}}));
  ItemTotals t = itemTotals(items);
  EXPECT_DOUBLE_EQ(t.quantity, 5.5);
  EXPECT_DOUBLE_EQ(t.amount, 10.0);
  // With no decimals two quantities of 2.5 make 5, never 3 + 3.
  priceDecimals = 0;
  t = itemTotals({items[0], items[1]});
  EXPECT_EQ(totalAmountText(t), "5");
  EXPECT_EQ(totalQuantityText(t), "5");
  priceDecimals = 2;
  // With two decimals a quantity of 0.5 shows as 0.50.
  EXPECT_EQ(totalQuantityText(itemTotals({items[2]})), "0.50");
  // A reference to an item that is gone counts nothing.
  removePackageItem(items[2]);
  // The 5.0 left is the first two items at 2.5 each.
  EXPECT_DOUBLE_EQ(itemTotals(items).amount, 5.0);
}

// An empty name with canSale true lists only packages for sale; with false it lists all. Names
// sort so that "50% OFF" comes first. A non-empty name matches as a substring whatever the sale
// flag, so "H" finds B LUNCH and "_" finds nothing.
TEST_F(PackageRulesDb, TheListFiltersByBoundNameOrBySaleFlagInNameOrder) {
  const auto set = category("Set");
  package("B LUNCH", {{tea, 1, 3}, {cake, 0.5f, 4}}, true, set);
  package("A BREAKFAST", {{tea, 1, 2}}, false);
  package("50% OFF", {{cake, 1, 1}});
  package("O'NEIL", {{cake, 1, 1}}, false);
  EXPECT_EQ(listed({.name = "", .canSale = true}), (V{"50% OFF", "B LUNCH"}));
  EXPECT_EQ(listed({.name = "", .canSale = false}), (V{"50% OFF", "A BREAKFAST", "B LUNCH", "O'NEIL"}));
  // A filter lists packages not for sale too; its quote and wildcard are plain characters.
  EXPECT_EQ(listed({.name = "A", .canSale = true}), (V{"A BREAKFAST"}));
  EXPECT_EQ(listed({.name = "H", .canSale = true}), (V{"B LUNCH"}));
  EXPECT_EQ(listed({.name = "O'N", .canSale = true}), (V{"O'NEIL"}));
  EXPECT_EQ(listed({.name = "0%", .canSale = true}), (V{"50% OFF"}));
  EXPECT_EQ(listed({.name = "_", .canSale = true}), V{});

  qb::GridTable t = packageListTable();
  // The same table is refilled, and each fill replaces the earlier rows.
  fillPackageTable({.name = "LUNCH"}, t);
  ASSERT_EQ(t.dataRowCount(), 1);
  // Quantity is 1 + 0.5 = 1.50 and amount is 1×3 + 0.5×4 = 5.00. The package is for sale (是) and
  // has a category (熱).
  EXPECT_EQ(t.rowCells(1), (V{"Set", "B LUNCH", "1.50", "5.00", "是", "熱"}));
  fillPackageTable({.name = "BREAK"}, t);
  // Amount is 1×2 = 2.00; the package is not for sale (否) and has no category (凍).
  EXPECT_EQ(t.rowCells(1), (V{"", "A BREAKFAST", "1.00", "2.00", "否", "凍"}));
  EXPECT_EQ(t.rowCells(0), (V{"類別", "套裝名稱", "總數量", "總金額", "可銷售", "凍熱"}));
}

TEST_F(PackageRulesDb, NamesAreComparedWholeAndBound) {
  package("TEA SET", {{tea, 1, 3}});
  package("IT'S", {{tea, 1, 3}});
  EXPECT_TRUE(packageNameTaken("TEA SET"));
  EXPECT_FALSE(packageNameTaken("TEA SET "));
  EXPECT_FALSE(packageNameTaken("TEA"));
  EXPECT_TRUE(packageNameTaken("IT'S"));
  EXPECT_FALSE(packageNameTaken("' or ''='"));
}

// Removing ONE takes its two items; TWO keeps its single item, with amount 1×4.
TEST_F(PackageRulesDb, DeletingAPackageTakesItsItemsOnly) {
  const auto one = package("ONE", {{tea, 1, 3}, {tea, 2, 3}});
  const auto two = package("TWO", {{cake, 1, 4}});
  const auto kept = itemsOf(two);
  removePackage(one);
  EXPECT_EQ(countOf<Package>(), 1);
  EXPECT_EQ(countOf<PackageItem>(), 1);
  EXPECT_DOUBLE_EQ(itemTotals(kept).amount, 4.0);
}

// KID'S with a trailing blank differs from the used category only by that blank, yet it is not in
// use, because use is found through the reference.
TEST_F(PackageRulesDb, ACategoryIsInUseByReferenceWhateverItsName) {
  const auto quoted = category("KID'S");
  const auto free = category("FREE");
  const auto twin = category("KID'S ");
  package("MEAL", {{tea, 1, 3}}, true, quoted);
  EXPECT_TRUE(qb::categories::inUse(quoted));
  EXPECT_FALSE(qb::categories::inUse(free));
  EXPECT_FALSE(qb::categories::inUse(twin));
}

// The columns are id, name, unit, quantity, price and amount, with 0.5×10 = 5.00. A whole quantity
// shows without decimals and a fractional one with priceDecimals places. Cake has no unit, so its
// cell is blank.
TEST_F(PackageRulesDb, ItemRowsReadTheirNumbersFromTheRecords) {
  const auto item = addPackageItem(tea, 0.5f, 10);
  EXPECT_EQ(itemCells(item), (V{"T1", "Tea", "cup", "0.50", "10.00", "5.00"}));
  // Sets quantity 1234 and price 1000, giving an amount of 1,234,000. The call returns true while
  // the item exists and false after it is removed.
  EXPECT_TRUE(changePackageItem(item, 1234, 1000));
  // No thousands separators: the same form whichever handler wrote the row.
  EXPECT_EQ(itemCells(item), (V{"T1", "Tea", "cup", "1234", "1000.00", "1234000.00"}));
  qb::GridTable t = packageItemTable();
  // Rows follow the order of the references given, and recordId ties row 1 to the first one.
  fillItemTable({item, addPackageItem(cake, 2, 3)}, t);
  EXPECT_EQ(t.recordId(1), item.getOid());
  EXPECT_EQ(t.rowCells(2), (V{"C1", "Cake", "", "2", "3.00", "6.00"}));
  removePackageItem(item);
  EXPECT_FALSE(changePackageItem(item, 1, 1));
  EXPECT_EQ(countOf<PackageItem>(), 1);
}

}  // namespace
