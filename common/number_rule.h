#pragma once
// Amounts, quantities and times of day as every window, table and printout shows them, without Qt.
//
// Amounts are always written with "." as the decimal point and "," between groups of thousands,
// whatever the regional settings, and are read back after the commas are removed. Rounding is
// the program's own rule, not printf's: the fraction is first truncated to thousandths (a value
// within 0.0001 below a thousandth counts as reaching it), then rounded half up at the wanted
// decimal, symmetrically for negative values. So 2.675 (held as 2.67499999...) gives "2.68".
// A value that rounds to zero at the places shown is written as zero is, "0", never with a sign:
// -0.004 at two decimals, -0.04 at one and -0.4 at none all give "0", and the shown value of such
// a value is 0 (never -0.0). The texts without fixed decimals (generalText, shortestText) keep the
// same rule, and a zero kept as a value goes through it too (unsignedZero): nothing here writes
// "-0".
// No routine here depends on the C locale. Texts are ASCII (and so UTF-8).
//
// The rules of every subsystem call these directly (qb::formatNumber ...); the windows use the
// QString forms of shell/number_format.h, which call these.

#include <optional>
#include <string>
#include <string_view>

#include "engine286/date_time.h"

// The number of decimals of amounts: -1 until the main window sets it from the settings
// (then 0, 1 or 2). A decimals argument of -1 means this value, and -1 here means 2.
extern int priceDecimals;

namespace qb {

// An amount with `decimals` decimals (0, 1 or 2; -1 = priceDecimals). A value that rounds to
// zero at those decimals gives "0"; not a number (or infinite) gives "Nan".
std::string formatNumber(double value, int decimals = -1);

// A quantity: two decimals, or none when they round to zero ("3", "3.50", "3.05"). A value that
// rounds to zero at two decimals gives "0".
std::string formatQuantity(double value);

// The same texts in a buffer of their own, for writers that copy them on (a table's cells,
// a report of a million rows): nothing is allocated.
class NumberText {
 public:
  std::string_view view() const { return {buffer_, size_}; }
  operator std::string_view() const { return view(); }

 private:
  friend NumberText amountText(double, int);
  friend NumberText quantityText(double);
  char buffer_[328];  // the longest finite double in whole digits, a sign, a point, two places
  std::size_t size_ = 0;
};
NumberText amountText(double value, int decimals = -1);
NumberText quantityText(double value);

// The value the amount or quantity text shows, as reading it back would give (0 for "Nan"): the
// figure a column of such texts adds up to. A value that rounds to zero gives 0, never -0.0.
double shownAmount(double value, int decimals = -1);
double shownQuantity(double value);

// Digits only (no sign, no point): "1234567" -> "1,234,567".
std::string groupThousands(std::string_view digits);

// An empty text gives 0; otherwise the commas are removed, spaces around trimmed, and the rest
// read as a decimal number ("." is the decimal point, an exponent allowed). Throws
// std::invalid_argument for a text that is not a number.
long double parseNumber(std::string_view text);

// parseNumber without the exception: nullopt for a text that is not a number (an empty text
// gives 0).
std::optional<double> readNumber(std::string_view text);

// The number again through formatNumber with priceDecimals; commas are ignored. Throws
// std::invalid_argument for a text that is not a number (an empty one included).
std::string reformatNumberText(std::string_view text);

// The number reformatted (priceDecimals) and grouped: "-1234" -> "-1,234.00"; a number that
// rounds to zero gives "0" ("-0.001" included).
std::string groupNumberText(std::string_view text);

// formatNumber grouped, for every finite value: a value that rounds to zero (as any within a
// ten-thousandth of zero does) gives "0", never with a sign; not a number (or infinite) gives
// "NAN".
std::string formatNumberGrouped(double value, int decimals = -1);

// The rule's zero as a value: a zero of either sign gives 0 (a -0.0 would be written and shown
// with its sign), any other value is itself.
double unsignedZero(double value);

// A general decimal text of at most `digits` significant digits (1 to 17), as printf's "%g"
// writes it: no trailing zeros, an exponent only below 0.0001 or beyond `digits` whole digits.
// 80 gives "80", 57.25 "57.25", 0.1 + 0.2 "0.3", 1e20 "1e+20"; zero gives "0", a negative zero
// too. For a size in millimetres or a number cell of a sheet.
std::string generalText(double value, int digits = 15);

// The shortest text that reads back as the same single-precision value (a stored real4): 1.1
// gives "1.1" (not 1.10000002384186), 2 gives "2", 1e-7 "1e-07"; `plain` writes no exponent
// (1e-7 gives "0.0000001", 1e6 "1000000"). Zero gives "0", a negative zero too.
std::string shortestText(float value, bool plain = false);

// Equal as amounts: a above b by less than 0.000001, or below it by less than 0.0000001.
bool amountsEqual(double a, double b);

// "HH:MM" of `d` in local time; "00:00" when it has no date (stamp below 0).
std::string timeOfDayText(const dbDateTime& d);

// Sets the time of day of `d` from "HH:MM" (seconds 59 when the minute is 59, so "23:59"
// closes a day). A value without a date first becomes the current date and time
// (dbDateTime::now(), the program's clock). False, and `d` unchanged, when the third character
// is not ":" or the hour or minute is not a whole number; a text of fewer than three characters
// is refused the same way. Out-of-range hours and minutes roll over as dbDateTime's local-time
// routine does.
bool setTimeOfDay(dbDateTime& d, std::string_view text);

}  // namespace qb
