#pragma once
// The rules of the product editor and the product list, without a window: the list's search,
// storing a new or changed product (its number's uniqueness, its category's next number, the
// average-cost reset of a change), and what a deletion removes.
//
// Typed and stored texts (a filter, a number, a name) are bound as query values, never joined
// into condition text; records are found by reference.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/grid_table.h"
#include "engine286/reference.h"
#include "engine286/types.h"

struct Product;
struct ProductCategory;
struct Unit;
class dbQuery;

namespace catalogue {

// ---- the product list's search

struct ProductFilter {
  dbReference<ProductCategory> category;  // null: every category ("所有")
  std::string id;    // trimmed; not empty: contained in the number, replacing category, stock and name
  std::string name;  // trimmed; not empty: contained in the name
  bool canSale = true;
  bool stockOnly = false;
  // The sort code: 0 or ±6 selection order; c > 0 ascending by column c, -c descending.
  int sortColumn = 0;
};

// The condition and order of the list.
void buildProductQuery(const ProductFilter& filter, dbQuery& q);

struct ProductSelection {
  std::vector<oid_t> products;  // in list order
  double totalQuantity = 0;     // sum of totalQuantity
  double totalValue = 0;        // sum of totalQuantity x averagePrice
};
ProductSelection selectProducts(const ProductFilter& filter);

// The product list's table: 類別, the number caption, 名稱, the unit caption, 總存量, 總金額,
// 買價, 賣價 (the captions are stored code page 950 bytes; the four amount columns sort as
// numbers), with the widths given (eight; the design widths 100, 70, 150, 50, 60, 60, 60, 60).
qb::GridTable productListTable(const std::string& numberCaption, const std::string& unitCaption,
                               const std::vector<int>& widths);
// Replaces the data rows of `table` by one row per selected product (record id = the product):
// category, number, name, unit, stock (quantity), stock value (totalQuantity x averagePrice),
// average cost and sale price (amounts with priceDecimals decimals). Gives the selection.
ProductSelection fillProductTable(const ProductFilter& filter, qb::GridTable& table);

// ---- lookups

// The first product numbered exactly `id`, or null.
dbReference<Product> productById(std::string_view id);
// True when any sale line, purchase line or stock correction refers to the product.
bool hasStockHistory(dbReference<Product> product);

// ---- storing (nothing here commits: the editor's opener commits or rolls back)

// True when `number` is held by a product and is not `current`, the number the changed product
// holds already (none for a new product): a product may keep its own number, even one another
// product holds too.
bool productNumberTaken(std::string_view number, std::optional<std::string_view> current = std::nullopt);

// Inserts a new product as the editor left it: its stock starts at its opening stock and its
// average cost at its purchase price; the category's next number grows by 1 (not beyond the
// int4 limit; a null or removed category changes nothing). Used by the product list and by the
// purchase-order editor for a product created from an unknown code.
dbReference<Product> insertProduct(Product product, dbReference<ProductCategory> category);

// The average-cost reset of a change: a product without stock, or one no sale line, purchase line
// or stock correction has ever moved, takes its purchase price as average cost; otherwise the
// cost its stock moves made stays.
void resetAverageCost(Product& changed, dbReference<Product> product);

// Stores the changed values into the product after the average-cost reset. False (nothing
// written) when the product no longer exists.
bool updateProduct(dbReference<Product> product, Product changed);

// ---- deletion

// The records a deletion of the product takes with it: the packages, the stock corrections, the
// purchase orders and the sale orders that hold a line of it (whole orders and packages, their
// lines for other products included).
struct ProductUse {
  std::vector<oid_t> packages;
  std::vector<oid_t> corrections;
  std::vector<oid_t> purchaseOrders;
  std::vector<oid_t> saleOrders;
};
ProductUse productUse(dbReference<Product> product);
// Each removes the records with their lines; nothing else changes (no stock, cost, cash or
// customer total is given back).
void removePackages(const std::vector<oid_t>& packages);
void removeCorrections(const std::vector<oid_t>& corrections);
void removePurchaseOrders(const std::vector<oid_t>& orders);
void removeSaleOrders(const std::vector<oid_t>& orders);
void removeProduct(dbReference<Product> product);

}  // namespace catalogue
