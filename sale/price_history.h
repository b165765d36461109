#pragma once
// What the sale-line dialog shows of a product: its number, name, unit and sale price, and the
// prices at which it was sold before.
//
// The price history lists the lines of `product` in the stored sales that are not cancelled,
// newest sale first (the lines of one sale in their order), limited to one customer when one is
// given. It reads whole sales and stops after the sale that brings the list to 20 lines or more,
// so it shows at least the 20 newest lines and more when that last sale holds the product
// several times. Both references are bound parameters of the query; a line or customer that can
// no longer be read is left out (a lost line) or shown as no customer.
//
// Texts of the table are UTF-8 (common/grid_table.h); the product's texts are code page 950
// as stored.

#include <optional>
#include <string>
#include <string_view>

#include "common/grid_table.h"
#include "engine286/reference.h"

struct Customer;
struct Product;

namespace qb::sale {

struct ProductFacts {
  std::string id, name, unit;  // code page 950; unit is the name of the product's Unit
  double salePrice = 0;
};

// The product's facts, or nullopt when the reference names no product.
std::optional<ProductFacts> productFacts(const dbReference<Product>& product);

// The product whose number is exactly `number` (bound, never condition text), or null.
dbReference<Product> productWithNumber(std::string_view number);

// Columns "客戶" (the sale's customer name, "非客戶" without one), "銷售日期" (short date),
// "數量" (quantity rule), "單價" (price with priceDecimals); record id: the SaleItem.
qb::GridTable priceHistory(const dbReference<Product>& product, const dbReference<Customer>& customer);

// The history stops after the sale that brings it to this many lines.
inline constexpr int kPriceHistoryLines = 20;

}  // namespace qb::sale
