#pragma once
// Purchase-order numbers: reading a typed number, finding the order that has it, and the number
// proposed for the next new order (the first free one from `poID` of the settings).
//
// Order numbers are whole int4 values, up to 2147483647 as the settings take the next one. No
// number follows the last one: after an order of that number the proposed number stays there,
// taken, and a new order then has no number left until the owner sets another next number in the
// settings. Numbers are compared as numbers: "007" is order 7's own number, and the number is
// bound into the query, never joined into its text.

#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

#include "engine286/reference.h"

struct PurchaseOrder;

namespace purchasing {

// The largest number an order may have, the largest int4.
inline constexpr std::int32_t kLastOrderNumber = std::numeric_limits<std::int32_t>::max();

// A typed order number: optional blanks around an optional sign and decimal digits ("007" is 7),
// within int4 and not above kLastOrderNumber. Nothing otherwise (an empty text too).
std::optional<std::int32_t> parseOrderNumber(std::string_view text);

// The order (other than `except`) that has this number, or a null reference.
dbReference<PurchaseOrder> orderWithNumber(std::int32_t number, dbReference<PurchaseOrder> except = {});

// The next order number of the settings: `poID` (0 without a setting record).
std::int32_t proposedOrderNumber();
// The number the editor of a new order proposes: the first number from proposedOrderNumber() on
// that no order has (one lookup when that one is free, else one walk over the order numbers), so
// that an order keyed in is not refused for its number; nothing when none is left.
std::optional<std::int32_t> newOrderNumber();
// After an order was stored under `number`: `poID` becomes number + 1 when the number is not below
// it, so it never goes down; after kLastOrderNumber it becomes that number itself, never wrapping.
void noteStoredOrderNumber(std::int32_t number);

// Whether a new order can be numbered from `number` (the settings' next one) on: some number from
// it up to kLastOrderNumber is no order's. When none is left (newOrderNumber() gives nothing), the
// order list says noOrderNumberLeftMessage() and opens no editor for a new order.
bool orderNumberLeft(std::int32_t number);
const char* noOrderNumberLeftMessage();

}  // namespace purchasing
