/*
 * Turns doubles into the program's amount and quantity texts, reads such texts back, and reads and
 * writes times of day. Every fixed-decimal writer goes through roundAt, which splits a
 * non-negative magnitude into its whole part and the shown digits of the last place. The sign is
 * added afterwards, so rounding is symmetric and a magnitude that rounds to zero is written "0".
 * The grouping and reformatting routines parse a text with parseNumber and format it again through
 * formatNumber. Any call given -1 decimals reads priceDecimals at that moment.
 */
#include "common/number_rule.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <stdexcept>

// Defined at global scope, outside qb, to match the header's extern declaration.
int priceDecimals = -1;

namespace qb {
namespace {


// The thousandths of the fraction of x >= 0, truncated after the 0.0001 allowance: 0 to 1000.
int thousandths(double x, double whole) { return static_cast<int>(std::trunc((x - whole + 0.0001) * 1000.0)); }

// Drops every comma wherever it stands, so "1,2,3" becomes "123"; the placement of commas is not
// checked here.
std::string withoutCommas(std::string_view text) {
  std::string t;
  t.reserve(text.size());
  for (char c : text)
    if (c != ',') t += c;
  return t;
}

// Strips only the six ASCII white-space characters and gives a view into its argument, so that
// argument must outlive the result (in parseNumber it views the local copy t).
std::string_view trimmed(std::string_view s) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

// The character scan admits digits and signs anywhere; from_chars then refuses misplaced signs,
// trailing text and values beyond int. It also fails on a lone "+".
bool isWholeNumber(std::string_view s, int& out) {
  const std::string_view t = trimmed(s);
  if (t.empty()) return false;
  for (char c : t)
    if (!((c >= '0' && c <= '9') || c == '-' || c == '+')) return false;
  const char* first = t.data();
  // from_chars takes no leading '+', so one is skipped; "+-5" is refused here because from_chars
  // would otherwise read the "-5" left after the skip.
  if (*first == '+') {
    ++first;
    if (first != t.data() + t.size() && *first == '-') return false;
  }
  auto [end, ec] = std::from_chars(first, t.data() + t.size(), out);
  return ec == std::errc() && end == t.data() + t.size();
}

// Builds the exception without throwing it and quotes the text as given, commas included.
std::invalid_argument notANumber(std::string_view text) {
  return std::invalid_argument("'" + std::string(text) + "' is not a valid floating point value");
}

std::string twoDigits(int v) {
  char buf[16];
  // Pads to at least two digits; a larger value is not cut, so 123 gives "123".
  std::snprintf(buf, sizeof buf, "%02d", v);
  return buf;
}

}  // namespace

namespace {

// A non-negative value as the rule shows it: the whole part and the shown decimals as a whole
// number of the last place (2.675 at two places: 2 and 68).
struct Shown {
  double whole = 0;
  // In units of the last shown place: 0 to 99 at two places, 0 to 9 at one, always 0 at none.
  int fraction = 0;
};

// Expects x >= 0; callers pass fabs. At one place, 0.96 gives m = 960 and k = 1010, which reaches
// 1000, so the result is {1, 0}. At two places, 0.005 gives m = 5 and k = 10, so the fraction is 1
// and the text is "0.01".
Shown roundAt(double x, int places) {
  const double g = std::floor(x);
  const int m = thousandths(x, g);
  const int unit = places == 0 ? 1000 : places == 1 ? 100 : 10;  // thousandths per last place
  const int k = m + unit / 2;
  if (k >= 1000) return {g + 1, 0};
  return {g, k / unit};
}

int amountPlaces(int n) {
  // A settings value that is still -1 falls back to 2 on the next line. Any other count except 0
  // and 1, such as 3, is shown with 2 places.
  if (n == -1) n = priceDecimals;
  if (n == -1) n = 2;
  return n == 0 || n == 1 ? n : 2;  // 2 is the only other count the program uses
}

bool isZero(const Shown& s) { return s.whole == 0 && s.fraction == 0; }

// The text of a magnitude with a minus sign in front; the zero text "0" stays without one.
std::string negated(std::string magnitude) { return magnitude == "0" ? magnitude : "-" + magnitude; }

// Writes `text` and gives the end.
char* put(char* out, std::string_view text) {
  // Writes without a bound; the caller's buffer must have room for the text.
  for (char c : text) *out++ = c;
  return out;
}

// Writes whole "." fraction with `places` digits after the point (none for 0 places).
char* putShown(char* out, char* end, const Shown& s, int places) {
  // s.whole is already whole, so precision 0 only writes its digits. With fraction 5 at two
  // places, the tens digit '0' and then '5' give "3.05".
  out = std::to_chars(out, end, s.whole, std::chars_format::fixed, 0).ptr;
  if (places == 0) return out;
  *out++ = '.';
  if (places == 2) *out++ = static_cast<char>('0' + s.fraction / 10);
  *out++ = static_cast<char>('0' + s.fraction % 10);
  return out;
}

}  // namespace

NumberText amountText(double x, int n) {
  NumberText t;
  char* out = t.buffer_;
  const int places = amountPlaces(n);
  if (!std::isfinite(x)) {
    out = put(out, "Nan");
  } else if (const Shown s = roundAt(std::fabs(x), places); isZero(s)) {
    out = put(out, "0");
  } else {
    if (x < 0) *out++ = '-';
    out = putShown(out, std::end(t.buffer_), s, places);
  }
  t.size_ = static_cast<std::size_t>(out - t.buffer_);
  return t;
}

NumberText quantityText(double x) {
  NumberText t;
  char* out = t.buffer_;
  if (!std::isfinite(x)) {
    out = put(out, "Nan");
  } else if (const Shown s = roundAt(std::fabs(x), 2); isZero(s)) {
    out = put(out, "0");
  } else {
    if (x < 0) *out++ = '-';
    // The decimals are dropped only when they round to zero: 3.004 gives "3" and 3.5 gives "3.50".
    out = putShown(out, std::end(t.buffer_), s, s.fraction == 0 ? 0 : 2);
  }
  t.size_ = static_cast<std::size_t>(out - t.buffer_);
  return t;
}

double shownAmount(double x, int n) {
  if (!std::isfinite(x)) return 0;
  const int places = amountPlaces(n);
  const Shown s = roundAt(std::fabs(x), places);
  // Rebuilt from the rounded parts, so 2.675 at two places gives 2 + 68/100. A value that rounds
  // to zero becomes -0.0 for a negative x, and unsignedZero turns that into 0.
  const double v = s.whole + s.fraction / (places == 0 ? 1.0 : places == 1 ? 10.0 : 100.0);
  return unsignedZero(x < 0 ? -v : v);
}

double shownQuantity(double x) {
  if (!std::isfinite(x)) return 0;
  const Shown s = roundAt(std::fabs(x), 2);
  const double v = s.whole + s.fraction / 100.0;
  return unsignedZero(x < 0 ? -v : v);
}

std::string formatNumber(double x, int n) { return std::string(amountText(x, n).view()); }

std::string formatQuantity(double x) { return std::string(quantityText(x).view()); }

std::string groupThousands(std::string_view t) {
  if (t.size() < 4) return std::string(t);
  // Splits off the last three characters and recurses: "1234567" becomes "1234" and "567", then
  // "1" and "234", which gives "1,234,567".
  return groupThousands(t.substr(0, t.size() - 3)) + "," + std::string(t.substr(t.size() - 3));
}

long double parseNumber(std::string_view text) {
  // Only a text that is empty as given reads as 0; "," or "  " trims to empty, sees no digit and
  // throws.
  if (text.empty()) return 0;
  const std::string t = withoutCommas(text);
  const std::string_view s = trimmed(t);
  // sign, digits with at most one point, optional exponent; nothing else
  std::size_t i = 0;
  // The sign is skipped for from_chars and applied again at the end through s[0]. A second point
  // stops the loop, leaves i short of the end and throws.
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
  // An 'e' must be followed by at least one digit, after an optional sign: "1e" and "1e+" throw.
  if (valid && i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    const std::size_t expDigits = j;
    while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j;
    valid = j > expDigits;
    i = j;
  }
  if (!valid || i != s.size()) throw notANumber(text);
  long double value = 0;
  auto [end, ec] = std::from_chars(s.data() + numberStart, s.data() + s.size(), value);
  // Overflow such as "1e99999" throws too; s is non-empty here because a digit was seen.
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
  // Unlike parseNumber, an empty or all-blank text throws here.
  if (trimmed(t).empty()) throw notANumber(text);
  return formatNumber(static_cast<double>(parseNumber(t)), -1);
}

std::string groupNumberText(std::string_view t) {
  // The sign is split off so the digits can be grouped; negated keeps a zero result unsigned, so
  // "-0.001" gives "0" and "-1234" gives "-1,234.00".
  if (t.size() > 1 && t.front() == '-') return negated(groupNumberText(t.substr(1)));
  const std::string r = reformatNumberText(t);
  const std::size_t point = r.find('.');
  if (point != std::string::npos) return groupThousands(std::string_view(r).substr(0, point)) + r.substr(point);
  return groupThousands(r);
}

std::string formatNumberGrouped(double x, int n) {
  // Caught first because formatNumber's "Nan" would not parse back in groupNumberText.
  if (!std::isfinite(x)) return "NAN";
  return groupNumberText(formatNumber(x, n));
}

// -0.0 compares equal to 0, so it is replaced by +0.0.
double unsignedZero(double x) { return x == 0 ? 0.0 : x; }

std::string generalText(double x, int digits) {
  char text[64];
  // 17 significant digits are enough to give back any double, and the 64-byte buffer holds the
  // longest general text at that precision.
  const int precision = std::clamp(digits, 1, 17);
  const auto r = std::to_chars(text, std::end(text), unsignedZero(x), std::chars_format::general, precision);
  return std::string(text, r.ptr);
}

std::string shortestText(float x, bool plain) {
  char text[128];  // the longest plain float: a sign, "0." and 45 places before its last digit
  // The float is widened to pass through unsignedZero and then narrowed back, which cannot change
  // its value.
  const float v = static_cast<float>(unsignedZero(x));
  // Without a format, to_chars writes the shortest text that reads back as the same float; fixed
  // gives the shortest such text without an exponent.
  const auto r = plain ? std::to_chars(text, std::end(text), v, std::chars_format::fixed)
                       : std::to_chars(text, std::end(text), v);
  return std::string(text, r.ptr);
}

bool amountsEqual(double a, double b) { return b - 0.0000001 < a && a - 0.000001 < b; }

std::string timeOfDayText(const dbDateTime& d) {
  if (d.stamp < 0) return "00:00";
  return twoDigits(d.hour()) + ":" + twoDigits(d.minute());
}

bool setTimeOfDay(dbDateTime& d, std::string_view text) {
  // Only the characters at positions 0–1 and 3–4 are read, so trailing text after "HH:MM" is
  // ignored; "12:" gives an empty minute, which is refused.
  if (text.size() < 3 || text[2] != ':') return false;
  int hour = 0, minute = 0;
  if (!isWholeNumber(text.substr(0, 2), hour) || !isWholeNumber(text.substr(3, 2), minute)) return false;
  // Only a stamp of exactly -1 is replaced by the current time; the local date of the base is kept
  // and only its clock fields change.
  const std::time_t base = d.stamp == -1 ? static_cast<std::time_t>(dbDateTime::now().stamp) : d.stamp;
  std::tm local{};
  localtime_r(&base, &local);
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = minute == 59 ? 59 : 0;
  // Every refusal returns before this point, so d changes only on success.
  d.stamp = dbDateTime::stampOf(local);
  return true;
}

}  // namespace qb
