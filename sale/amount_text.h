#pragma once
// Amounts and quantities of the sale screens as texts, without Qt, by the program's number rule
// (common/number_rule.h), and the amounts a sale keeps: as shown, compared in hundredths.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qb::sale {

// An amount with `decimals` decimals (0, 1 or 2); a value that rounds to zero there gives "0",
// never with a sign.
std::string amountText(double value, int decimals);

// A quantity: two decimals, or none when they round to zero ("3", "3.50"); a value that rounds to
// zero gives "0".
std::string quantityText(double value);

// A text followed by " X" and the quantity when the quantity does not read as 1 ("漢堡 X2",
// "薯條 X0.50"); the text alone otherwise.
std::string withQuantity(const std::string& text, double quantity);
// The quantity, "X" and a blank before a text when the quantity does not read as 1 ("2X 漢堡"),
// the text alone otherwise: the count stays in sight when a narrow cell cuts the text's end.
std::string quantityFirst(const std::string& text, double quantity);

// The number in a text (commas ignored, blanks around trimmed, empty = 0); nullopt when the text
// is not a number.
std::optional<double> readAmount(std::string_view text);

// A whole number text (an optional sign and digits, blanks around allowed); nullopt otherwise.
std::optional<long> readWhole(std::string_view text);

// The amount as shown with `decimals` decimals, read back: every amount of a sale is kept so.
double shownAmount(double value, int decimals);

// Whole hundredths of an amount, for comparisons of amounts as the screen shows them; saturated
// at +-4e18 (never wrapping, and the difference of two still fits), 0 for a value that is not a
// number.
std::int64_t hundredths(double value);

}  // namespace qb::sale
