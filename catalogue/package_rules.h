#pragma once
// The rules of the package list and the package editor, without a window.
//
// A package (set meal) owns its items: each PackageItem belongs to one package and goes when the
// package goes. The editor writes its items at once into the open transaction (the list commits
// after a save and rolls back after a cancel); the package's `items` array is written from the
// editor's rows when the list stores the package.
//
// Totals are always summed from the item records in double precision, never read back from a
// shown (rounded) text: with 0 decimals two items of 2.5 make 5, not 6.
//
// Typed texts (the filter, a name to check) are bound as query values; the in-use test of a
// category goes by reference.

#include <string>
#include <string_view>
#include <vector>

#include "common/grid_table.h"
#include "engine286/reference.h"
#include "engine286/types.h"

struct Package;
struct PackageItem;
struct PackageCategory;
struct Product;
class dbQuery;

namespace catalogue {

// ---- totals

struct ItemTotals {
  double quantity = 0;  // sum of the quantities
  double amount = 0;    // sum of quantity x price
};
// Summed from the records the references name (a reference to no live item counts nothing).
ItemTotals itemTotals(const std::vector<dbReference<PackageItem>>& items);
// The shown forms: the quantity by formatQuantity, the amount with priceDecimals decimals.
std::string totalQuantityText(const ItemTotals& t);
std::string totalAmountText(const ItemTotals& t);

// ---- the package list

struct PackageFilter {
  std::string name;    // trimmed; not empty: contained in the name, and `canSale` is ignored
  bool canSale = true; // only packages for sale
};
// The list's condition, ordered by name.
void buildPackageQuery(const PackageFilter& filter, dbQuery& q);

// The list's table: 類別, 套裝名稱, 總數量, 總金額, 可銷售, 凍熱 (the record id of a row is the
// package; the two totals sort as numbers).
qb::GridTable packageListTable();
// Replaces the data rows by one row per selected package, in name order: category name, name,
// total quantity and total amount (priceDecimals decimals), "是"/"否", "熱"/"凍".
void fillPackageTable(const PackageFilter& filter, qb::GridTable& table);

// True when a package is named exactly `name` (bound, not trimmed).
bool packageNameTaken(std::string_view name);
// The items of a stored package, in its order.
std::vector<dbReference<PackageItem>> itemsOf(dbReference<Package> package);
// Removes the package with its items; other packages' items stay.
void removePackage(dbReference<Package> package);

// ---- the editor's items

// The editor's table: 貨號, 貨品名稱, 單位, 數量, 單價, 總金額 (the record id of a row is the item).
qb::GridTable packageItemTable();
// The cells of an item's row, read from the records: product number, name, unit name,
// formatQuantity(quantity), price and quantity x price with priceDecimals decimals. Every row
// shows its numbers alike whichever handler wrote it.
std::vector<std::string> itemCells(dbReference<PackageItem> item);
// Replaces the data rows by one row per item.
void fillItemTable(const std::vector<dbReference<PackageItem>>& items, qb::GridTable& table);

// Writes a new item at once; gives its reference.
dbReference<PackageItem> addPackageItem(dbReference<Product> product, real4 quantity, real4 price);
// Stores the item's new quantity and price at once; false when it no longer exists.
bool changePackageItem(dbReference<PackageItem> item, real4 quantity, real4 price);
// Removes the item at once (nothing when it no longer exists).
void removePackageItem(dbReference<PackageItem> item);

}  // namespace catalogue
