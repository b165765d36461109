#pragma once
// Walking the lines of orders: each line record fetched through its reference, in array order.
// The value of a sale in every report is the sum over its lines of quantity x price; the cost of
// a line is quantity x the line's stored averagePrice. Discounts and coupons never enter.

#include "engine286/typed_cursor.h"
#include "model/purchase_item.h"
#include "model/purchase_order.h"
#include "model/sale_item.h"
#include "model/sale_order.h"

namespace reports {

// Calls f(const SaleItem&) for every line of the order.
template <class F>
void forEachSaleLine(const SaleOrder& order, dbCursor<SaleItem>& lines, F&& f) {
  const size_t n = order.saleItems.length();
  for (size_t i = 0; i < n; ++i) f(*lines.moveTo(order.saleItems[i]));
}

// Calls f(const PurchaseItem&) for every line of the order.
template <class F>
void forEachPurchaseLine(const PurchaseOrder& order, dbCursor<PurchaseItem>& lines, F&& f) {
  const size_t n = order.purchaseItems.length();
  for (size_t i = 0; i < n; ++i) f(*lines.moveTo(order.purchaseItems[i]));
}

// quantity x price over the lines of the order.
inline double saleValue(const SaleOrder& order, dbCursor<SaleItem>& lines) {
  double total = 0;
  forEachSaleLine(order, lines, [&](const SaleItem& line) { total += double(line.quantity) * double(line.price); });
  return total;
}

}  // namespace reports
