#pragma once
// Amounts, quantities and times of day as every window and printout shows them.
//
// Amounts are always written with "." as the decimal point and "," between groups of thousands,
// whatever the regional settings, and are read back after the commas are removed. Rounding is
// the program's own rule, not printf's: the fraction is first truncated to thousandths (a value
// within 0.0001 below a thousandth counts as reaching it), then rounded half up at the wanted
// decimal, symmetrically for negative values. So 2.675 (held as 2.67499999...) gives "2.68".
// No routine here depends on the C or Qt locale.

#include <QString>

#include "engine286/date_time.h"

// The number of decimals of amounts: -1 until the main window sets it from the settings
// (then 0, 1 or 2). A decimals argument of -1 means this value, and -1 here means 2.
extern int priceDecimals;

// An amount with `decimals` decimals (0, 1 or 2; -1 = priceDecimals). Values within a
// millionth of zero give "0"; not a number (or infinite) gives "Nan".
QString formatNumber(double value, int decimals = -1);

// A quantity: two decimals, or none when they round to zero ("3", "3.50", "3.05").
QString formatQuantity(double value);

// Digits only (no sign, no point): "1234567" -> "1,234,567".
QString groupThousands(const QString& digits);

// The number again through formatNumber with priceDecimals; commas are ignored. Throws
// std::invalid_argument for a text that is not a number.
QString reformatNumberText(const QString& text);

// An empty text gives 0; otherwise the commas are removed and the rest read as a decimal
// number ("." is the decimal point). Throws std::invalid_argument for a text that is not a number.
long double parseNumber(const QString& text);

// The number reformatted (priceDecimals) and grouped: "-1234" -> "-1,234.00".
QString groupNumberText(const QString& text);

// formatNumber grouped; beyond +-1e14 or not a number gives "NAN".
QString formatNumberGrouped(double value, int decimals = -1);

// Equal as amounts: a above b by less than 0.000001, or below it by less than 0.0000001.
bool amountsEqual(double a, double b);

// "HH:MM" of `d` in local time; "00:00" when it has no date (stamp below 0).
QString timeOfDayText(const dbDateTime& d);

// Sets the time of day of `d` from "HH:MM" (seconds 59 when the minute is 59, so "23:59"
// closes a day). A value without a date first becomes the current date and time (the seam's
// clock). False, and `d` unchanged, when the third character is not ":" or the hour or minute
// is not a whole number; a text of fewer than three characters is refused the same way.
// Out-of-range hours and minutes roll over as dbDateTime's local-time routine does.
bool setTimeOfDay(dbDateTime& d, const QString& text);
