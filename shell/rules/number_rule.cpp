/*
 * Formats and reads the numbers shown as text. formatNumber rounds to 0, 1 or 2 decimals by taking
 * the thousandths of the fraction and adding half a unit, and formatQuantity rounds to hundredths
 * but prints no point when they round to zero. The grouped forms reformat the text and put commas
 * into its integer part. parseNumber takes an optional sign, digits with one point and an optional
 * exponent once commas are removed and blanks trimmed, and throws std::invalid_argument otherwise;
 * readNumber turns that throw into nothing. The global priceDecimals supplies the decimal count
 * when formatNumber is given -1.
 */
#include "shell/rules/number_rule.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <stdexcept>

// -1 means unset; formatNumber then falls back to 2 decimals.
int priceDecimals = -1;

namespace qb {
namespace {

// The integer part of a non-negative value as plain digits.
std::string digits(double whole) {
  // "%.0f" of the largest doubles prints over 300 digits, hence the 400 bytes.
  char buf[400];
  std::snprintf(buf, sizeof buf, "%.0f", whole);
  return buf;
}

// The thousandths of the fraction of x >= 0, truncated after the 0.0001 allowance: 0 to 1000.
int thousandths(double x, double whole) { return static_cast<int>(std::trunc((x - whole + 0.0001) * 1000.0)); }

std::string withoutCommas(std::string_view text) {
  std::string t;
  t.reserve(text.size());
  for (char c : text)
    if (c != ',') t += c;
  return t;
}

std::string_view trimmed(std::string_view s) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

bool isWholeNumber(std::string_view s, int& out) {
  const std::string_view t = trimmed(s);
  if (t.empty()) return false;
  for (char c : t)
    if (!((c >= '0' && c <= '9') || c == '-' || c == '+')) return false;
  const char* first = t.data();
  // from_chars refuses a leading '+', so it is skipped, but "+-5" is refused outright rather than
  // read as -5; misplaced signs such as "1-2" fail the end check.
  if (*first == '+') {
    ++first;
    if (first != t.data() + t.size() && *first == '-') return false;
  }
  auto [end, ec] = std::from_chars(first, t.data() + t.size(), out);
  return ec == std::errc() && end == t.data() + t.size();
}

std::invalid_argument notANumber(std::string_view text) {
  return std::invalid_argument("'" + std::string(text) + "' is not a valid floating point value");
}

std::string twoDigits(int v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d", v);
  return buf;
}

}  // namespace

std::string formatNumber(double x, int n) {
  // Values within a millionth of zero print "0" with no decimals, tested before the sign so a tiny
  // negative never prints "-0".
  if (x > -0.000001 && x < 0.000001) return "0";
  if (!std::isfinite(x)) return "Nan";
  // Negatives format their magnitude, so rounding is the same for both signs.
  if (x < 0) return "-" + formatNumber(-x, n);
  if (n == -1) n = priceDecimals;
  if (n == -1) n = 2;
  const double g = std::floor(x);
  // e.g. x = 2.346: g = 2, m = 346.
  const int m = thousandths(x, g);
  switch (n) {
    case 0: {
      // Adding 500 thousandths rounds half up: 2.5 gives m 500, k 1000, so "3".
      const int k = m + 500;
      return digits(k >= 1000 ? g + 1 : g);
    }
    case 1: {
      const int k = m + 50;
      if (k < 100) return digits(g) + ".0";
      // k / 100 is the tenths digit after rounding: 2.346 gives k 396, "2.3"; k of 1000 or more
      // carries into the integer.
      if (k < 1000) return digits(g) + "." + std::to_string(k / 100);
      return digits(g + 1) + ".0";
    }
    default: {  // 2 (the only other count the program uses)
      // Rounds to hundredths: 2.346 gives k 351, "2.35"; 2.05 gives k 55, "2.05"; 2.004 gives k 9,
      // "2.00"; 2.996 gives k 1001, "3.00".
      const int k = m + 5;
      if (k < 10) return digits(g) + ".00";
      if (k < 100) return digits(g) + ".0" + std::to_string(k / 10);
      if (k < 1000) return digits(g) + "." + std::to_string(k / 10);
      return digits(g + 1) + ".00";
    }
  }
}

std::string formatQuantity(double x) {
  // The zero band here is a ten-thousandth, wider than formatNumber's millionth.
  if (x > -0.0001 && x < 0.0001) return "0";
  if (!std::isfinite(x)) return "Nan";
  if (x < 0) return "-" + formatQuantity(-x);
  const double g = std::floor(x);
  const int k = thousandths(x, g) + 5;
  // Values that round to a whole number print no point; the others keep two decimals, e.g. 1.5
  // prints "1.50".
  if (k < 10) return digits(g);
  if (k < 100) return digits(g) + ".0" + std::to_string(k / 10);
  if (k < 1000) return digits(g) + "." + std::to_string(k / 10);
  return digits(g + 1);
}

std::string groupThousands(std::string_view t) {
  if (t.size() < 4) return std::string(t);
  // Recurses on all but the last three characters: "1234567" becomes "1,234,567". groupNumberText
  // hands it only the integer digits.
  return groupThousands(t.substr(0, t.size() - 3)) + "," + std::string(t.substr(t.size() - 3));
}

long double parseNumber(std::string_view text) {
  // Empty text reads as 0, but a text of blanks only leaves no digit and throws.
  if (text.empty()) return 0;
  const std::string t = withoutCommas(text);
  const std::string_view s = trimmed(t);
  // sign, digits with at most one point, optional exponent; nothing else
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  const std::size_t numberStart = i;
  bool digitSeen = false, point = false;
  for (; i < s.size(); ++i) {
    if (s[i] >= '0' && s[i] <= '9')
      digitSeen = true;
    else if (s[i] == '.' && !point)
      point = true;
    else
      break;
  }
  bool valid = digitSeen;
  // An exponent needs at least one digit: "1e" and "1e+" are refused.
  if (valid && i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    const std::size_t expDigits = j;
    while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j;
    valid = j > expDigits;
    i = j;
  }
  // Any text left after the number, such as "12abc" or a second point, makes the whole text
  // invalid.
  if (!valid || i != s.size()) throw notANumber(text);
  long double value = 0;
  // Parsing starts after the sign, since from_chars refuses '+', and a leading '-' is applied on
  // return.
  auto [end, ec] = std::from_chars(s.data() + numberStart, s.data() + s.size(), value);
  if (ec == std::errc::result_out_of_range || end != s.data() + s.size()) throw notANumber(text);
  return s[0] == '-' ? -value : value;
}

std::optional<double> readNumber(std::string_view text) {
  try {
    return static_cast<double>(parseNumber(text));
  } catch (const std::invalid_argument&) {
    return std::nullopt;
  }
}

std::string reformatNumberText(std::string_view text) {
  const std::string t = withoutCommas(text);
  // Blank text, or commas only, is refused here instead of reading as 0.
  if (trimmed(t).empty()) throw notANumber(text);
  // Passes -1, so priceDecimals decides the decimals.
  return formatNumber(static_cast<double>(parseNumber(t)), -1);
}

std::string groupNumberText(std::string_view t) {
  // The sign is taken off first so groupThousands sees digits only: "-1234.5" becomes "-1,234.50"
  // when priceDecimals is unset.
  if (t.size() > 1 && t.front() == '-') return "-" + groupNumberText(t.substr(1));
  const std::string r = reformatNumberText(t);
  const std::size_t point = r.find('.');
  if (point != std::string::npos) return groupThousands(std::string_view(r).substr(0, point)) + r.substr(point);
  return groupThousands(r);
}

std::string formatNumberGrouped(double x, int n) {
  // Uses the same ten-thousandth zero band as formatQuantity.
  if (x > -0.0001 && x < 0.0001) return "0";
  if (!std::isfinite(x)) return "NAN";
  if (x < 0) return "-" + formatNumberGrouped(-x, n);
  return groupNumberText(formatNumber(x, n));
}

// The tolerance differs by side: a may lie up to 0.0000001 below b and up to 0.000001 above it.
bool amountsEqual(double a, double b) { return b - 0.0000001 < a && a - 0.000001 < b; }

std::string timeOfDayText(const dbDateTime& d) {
  // A negative stamp counts as no time and shows "00:00".
  if (d.stamp < 0) return "00:00";
  return twoDigits(d.hour()) + ":" + twoDigits(d.minute());
}

bool setTimeOfDay(dbDateTime& d, std::string_view text) {
  // Expects "HH:MM" with the colon at index 2; substr(3, 2) takes at most two minute digits, so
  // "09:30:15" reads as 09:30.
  if (text.size() < 3 || text[2] != ':') return false;
  int hour = 0, minute = 0;
  if (!isWholeNumber(text.substr(0, 2), hour) || !isWholeNumber(text.substr(3, 2), minute)) return false;
  // A stamp of -1 means unset, so the current moment supplies the day.
  const std::time_t base = d.stamp == -1 ? static_cast<std::time_t>(dbDateTime::now().stamp) : d.stamp;
  std::tm local{};
  // The day is taken in local time, and stampOf turns the edited fields back into a stamp.
  localtime_r(&base, &local);
  local.tm_hour = hour;
  local.tm_min = minute;
  // Minute 59 gets second 59, so "23:59" lands on the day's last second.
  local.tm_sec = minute == 59 ? 59 : 0;
  d.stamp = dbDateTime::stampOf(local);
  return true;
}

}  // namespace qb
