#pragma once
// The number rule of the report cells, without Qt: amounts with a given number of decimals and
// quantities with two or none, written without thousands separators, and read back.

#include <string>
#include <string_view>

namespace reports {

// An amount with 0, 1 or 2 decimals; "0" within a millionth of zero; "Nan" when not finite.
std::string amountText(double value, int decimals);
// A quantity: two decimals, or none when they round to zero; "0" within 0.0001 of zero.
std::string quantityText(double value);
// A cell text read back as a number: empty or unreadable text counts 0; commas are ignored.
double cellNumber(std::string_view text);
// Equal as amounts (the program's tolerance).
inline bool amountsEqual(double a, double b) { return b - 0.0000001 < a && a - 0.000001 < b; }

}  // namespace reports
