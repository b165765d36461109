#pragma once
// Purchase-order numbers: reading a typed number, finding the order that has it, and the number
// proposed for the next new order (`poID` of the settings).
//
// Order numbers are whole int4 values below 2147483647, so that the proposed next number (the
// highest stored one plus 1) never wraps. Numbers are compared as numbers: "007" is order 7's
// own number, and the number is bound into the query, never joined into its text.

#include <cstdint>
#include <optional>
#include <string_view>

#include "engine286/reference.h"

struct PurchaseOrder;

namespace purchasing {

// The largest number an order may have: its successor must still be an int4.
inline constexpr std::int32_t kLastOrderNumber = 2147483646;

// A typed order number: optional blanks around an optional sign and decimal digits ("007" is 7),
// within int4 and not above kLastOrderNumber. Nothing otherwise (an empty text too).
std::optional<std::int32_t> parseOrderNumber(std::string_view text);

// The order (other than `except`) that has this number, or a null reference.
dbReference<PurchaseOrder> orderWithNumber(std::int32_t number, dbReference<PurchaseOrder> except = {});

// The number proposed for the next new order: `poID` of the settings (0 without a setting record).
std::int32_t proposedOrderNumber();
// After an order was stored under `number`: `poID` becomes number + 1 when the number is not below
// it, so it never goes down and never wraps.
void noteStoredOrderNumber(std::int32_t number);

}  // namespace purchasing
