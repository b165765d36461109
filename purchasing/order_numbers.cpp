/*
 * Reads typed purchase-order numbers, finds the order that already holds a number, and keeps the
 * settings' next number (`poID`) in step with stored orders. proposedOrderNumber() reads `poID`
 * from the settings record, and newOrderNumber() and orderNumberLeft() search for a free number
 * from there. After an order is stored, noteStoredOrderNumber() moves `poID` past its number.
 */
#include "purchasing/order_numbers.h"

#include <limits>

#include "common/trimmed.h"
#include "engine286/query.h"
#include "model/number_lookup.h"
#include "model/purchase_order.h"
#include "model/setting.h"
#include "model/vexal_cursor.h"

namespace purchasing {

std::optional<std::int32_t> parseOrderNumber(std::string_view typed) {
  const std::string trimmed = qb::trimmed(typed);
  std::string_view text = trimmed;
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  std::int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    // The running value is capped just above 2^32, so a long run of digits cannot overflow int64;
    // the int4 range is checked after the sign is applied.
    if (value > std::int64_t{1} << 32) return std::nullopt;
  }
  if (negative) value = -value;
  // The lower limit admits negative numbers down to int4's minimum, so "-5" gives -5.
  if (value < std::numeric_limits<std::int32_t>::min() || value > kLastOrderNumber) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

dbReference<PurchaseOrder> orderWithNumber(std::int32_t number, dbReference<PurchaseOrder> except) {
  vexalCursor<PurchaseOrder> c;
  if (c.selectByQuery(byIntNumber<PurchaseOrder>(number)) > 0) {
    do {
      // The first selected order that is not `except` wins, so an order being edited is never
      // reported as holding its own number.
      if (c.currentReference() != except) return c.currentReference();
    } while (c.next());
  }
  return {};
}

std::int32_t proposedOrderNumber() {
  vexalCursor<Setting> s;
  // Without a setting record, 0 is proposed; otherwise the first selected record's `poID` is used.
  if (s.selectAll() == 0) return 0;
  s.fetchCurrent();
  return s.record.poID;
}

std::optional<std::int32_t> newOrderNumber() { return firstFreeNumber<PurchaseOrder>(proposedOrderNumber()); }

void noteStoredOrderNumber(std::int32_t number) {
  vexalCursor<Setting> s(cursorWritable);
  if (s.selectAll() == 0) return;
  s.fetchCurrent();
  // For example, with poID 10, storing order 12 sets it to 13, while storing order 5 leaves it at
  // 10.
  if (number < s.record.poID) return;
  s.record.poID = number < kLastOrderNumber ? number + 1 : kLastOrderNumber;
  s.storeCurrent();
}

bool orderNumberLeft(std::int32_t number) { return firstFreeNumber<PurchaseOrder>(number).has_value(); }

const char* noOrderNumberLeftMessage() {
  return "採購編號已用完, 不能加入採購單. 請店主在 [系統設定] 設定下一個採購編號.";
}

}  // namespace purchasing
