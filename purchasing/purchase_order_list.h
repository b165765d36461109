#pragma once
// The purchase-order list without a window: the list's search and table, its print totals, and
// cancelling and restoring a whole order (order numbers: purchasing/order_numbers.h).
//
// Typed texts (the number and remark filters) are bound as query values, never joined into the
// condition; the number filter is a whole number like an order number.
//
// Cancelling takes every line's received quantity out of its product's stock at the line's price
// and restoring puts it back (model/stock_cost.h); where the stock ends at zero the average cost
// becomes the product's purchase price. Nothing here commits.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/grid_table.h"
#include "engine286/reference.h"
#include "engine286/types.h"
#include "purchasing/order_numbers.h"

struct PurchaseOrder;

namespace purchasing {

// ---- the list

enum class OrderState {
  All,        // 所有
  Active,     // 未注銷
  Cancelled,  // 已注銷
  Unstored,   // 未存入: every order with a line received less than ordered, of any date, number,
              // remark and state
};

struct OrderFilter {
  std::int32_t from = 0;  // first second of the period (transDate stamps, both ends included)
  std::int32_t to = 0;    // last second
  std::string number{};   // as typed; not empty (once trimmed): that whole number only, another
                          // text lists nothing
  std::string remark{};   // code page 950; not empty (once trimmed): remarks containing it as typed
  OrderState state = OrderState::All;
};

// The list's table: 日期, 編號, 供應商名稱, 採購數量, 存入數量, 總金額, 己注銷 (record id = the order;
// design widths 100, 80, 180, 160, 80, 80, 80; rows 21 pixels; numbers sort as numbers).
qb::GridTable orderListTable();

// The cells of one order's row: date, number, the supplier's name ("非供應商" without one), the
// sums over its lines of ordered, received and ordered x price, and "是" / "否" for cancelled.
std::vector<std::string> orderRow(const PurchaseOrder& order);

// Replaces the data rows of `table` by the orders the filter selects, newest first. Gives their
// number.
int fillOrderTable(const OrderFilter& filter, qb::GridTable& table);

// Rewrites the row of `order` (when the table lists it) from the stored record.
void refreshOrderRow(qb::GridTable& table, dbReference<PurchaseOrder> order);

struct OrderTotals {
  double ordered = 0;
  double amount = 0;  // sum of ordered x price
};
// The sums over the orders the table lists (cancelled ones included), from their lines.
OrderTotals listedTotals(const qb::GridTable& table);

// The third title line of the printed list: "由 " from " 至 " to "   總數量: " ... "   總金額: " ...
std::string printSubtitle(const std::string& fromDate, const std::string& toDate, const OrderTotals& totals);

// ---- cancelling

// Cancels an order that is not cancelled: each line's received quantity leaves its product's
// stock at the line's price (a stock ending at zero, or a line of nothing at a stock of zero,
// takes the product's purchase price as the average cost), then the order is marked cancelled.
// False, with nothing changed, when the order does not exist or is cancelled already.
bool cancelOrder(dbReference<PurchaseOrder> order);
// The reverse for a cancelled order: the lines enter stock again and the mark is cleared.
bool restoreOrder(dbReference<PurchaseOrder> order);

}  // namespace purchasing
