#pragma once
// The rules of the price list, without a window: the listed products under the category and
// range filters with their cost, price, profit and stock values, the totals of the status bar,
// and the bulk change of the chosen products' sale prices.
//
// The cost here is the moving average cost (averagePrice). A range takes part only when both of
// its texts are filled; both bounds are inclusive, read as numbers and bound as values (never
// joined into condition text), and the category goes by reference.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/grid_table.h"
#include "engine286/reference.h"
#include "engine286/types.h"

struct Product;
struct ProductCategory;

namespace catalogue {

struct TypedRange {
  std::string from{}, to{};  // as typed
};

struct PriceListFilter {
  dbReference<ProductCategory> category{};  // null: every category ("所有")
  TypedRange purchase{};  // averagePrice
  TypedRange sale{};      // salePrice
  TypedRange quantity{};  // totalQuantity
  TypedRange profit{};    // salePrice - averagePrice
};

// Sums over the listed rows, in double precision.
struct PriceListTotals {
  int rows = 0;
  double quantity = 0;   // totalQuantity
  double cost = 0;       // totalQuantity x averagePrice
  double value = 0;      // totalQuantity x salePrice
  double profit = 0;     // totalQuantity x (salePrice - averagePrice)
};

// The table: 類別 (70), 名稱 (150), the unit caption (40, stored code page 950 bytes), 採購金額,
// 銷售金額, 利潤, 總存量, 總採購額, 總銷售額, 總利潤 (60 each).
qb::GridTable priceListTable(const std::string& unitCaption);

// Replaces the data rows by the products the filter lists, in table order (record id = the
// product). Nothing (table untouched) when a filled range holds a text that is not a number.
std::optional<PriceListTotals> fillPriceListTable(const PriceListFilter& filter, qb::GridTable& table);

// "貨品資料: " rows "   總數量: " ... "   總採購金額: " ... "   總銷售金額: " ... "   總利潤: " ...
std::string priceListStatus(const PriceListTotals& totals);

// ---- the bulk change

enum class PriceChangeFault {
  None,
  NotANumber,  // "更改銷售金額必須是數值."
  Zero,        // "請輸入更改銷售金額, 正數代表加價, 負數代表減價."
  BelowZero,   // "更改後銷售金額不能少於零: " + product
  TooLarge,    // "更改後銷售金額不能超過 99,999.99: " + product (the amounts' limit)
};
struct PriceChange {
  PriceChangeFault fault = PriceChangeFault::None;
  std::string product;  // the first product at fault (stored name, code page 950 bytes)
  int changed = 0;
};
// Adds the typed amount to the sale price of each product, or changes nothing at all when the
// amount is no number, zero as an amount, or would take any product's price below zero or beyond
// the amounts' limit (common/typed_number.h). A product that no longer exists is passed over.
PriceChange changeSalePrices(const std::vector<oid_t>& products, std::string_view amountText);
// The message of a fault (UTF-8), the product's name appended where it names one; "" for None.
std::string priceChangeMessage(const PriceChange& change);

}  // namespace catalogue
