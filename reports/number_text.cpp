/*
 * Writes report cell text by hand. Each value is split into its whole part and its thousandths,
 * and those thousandths are rounded to the wanted decimals, carrying into the whole part when they
 * reach a full unit. cellNumber reads such text back.
 */
#include "reports/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace reports {
namespace {

// The argument is the floor of a non-negative value. Below 1e18 it is written exactly as an
// integer; larger values go through printf with no decimals.
std::string digits(double whole) {
  char buf[64];
  if (whole < 1e18) {
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(whole));
    return std::string(buf, end);
  }
  std::snprintf(buf, sizeof buf, "%.0f", whole);
  return buf;
}

// The 0.0001 nudge keeps stored binary fractions from losing a thousandth: 2.675 held as 2.67499…
// gives 0.67509…×1000, truncated to 675 rather than 674.
int thousandths(double x, double whole) { return static_cast<int>(std::trunc((x - whole + 0.0001) * 1000.0)); }

}  // namespace

std::string amountText(double x, int n) {
  if (x > -0.000001 && x < 0.000001) return "0";
  if (!std::isfinite(x)) return "Nan";
  if (x < 0) return "-" + amountText(-x, n);
  // Any decimals other than 0 or 1, a negative count included, fall to the two-decimal branch.
  if (n < 0) n = 2;
  const double g = std::floor(x);
  const int m = thousandths(x, g);
  switch (n) {
    case 0: return digits(m + 500 >= 1000 ? g + 1 : g);
    case 1: {
      const int k = m + 50;
      if (k < 100) return digits(g) + ".0";
      if (k < 1000) return digits(g) + "." + std::to_string(k / 100);
      return digits(g + 1) + ".0";
    }
    default: {
      // Adding 5 rounds the thousandths to hundredths: 1.996 gives m 996 and k 1001, so the result
      // carries to "2.00"; 1.05 gives k 55, which is "1.05".
      const int k = m + 5;
      if (k < 10) return digits(g) + ".00";
      if (k < 100) return digits(g) + ".0" + std::to_string(k / 10);
      if (k < 1000) return digits(g) + "." + std::to_string(k / 10);
      return digits(g + 1) + ".00";
    }
  }
}

std::string quantityText(double x) {
  if (x > -0.0001 && x < 0.0001) return "0";
  if (!std::isfinite(x)) return "Nan";
  if (x < 0) return "-" + quantityText(-x);
  const double g = std::floor(x);
  const int k = thousandths(x, g) + 5;
  // Hundredths that round to zero drop the decimals: 3.004 gives k 9 and prints "3".
  if (k < 10) return digits(g);
  if (k < 100) return digits(g) + ".0" + std::to_string(k / 10);
  if (k < 1000) return digits(g) + "." + std::to_string(k / 10);
  return digits(g + 1);
}

// Commas and spaces anywhere are removed, and a leading "+" is skipped, since from_chars rejects
// it. Any other unread character makes the whole text count 0.
double cellNumber(std::string_view text) {
  std::string s;
  for (char c : text)
    if (c != ',' && c != ' ') s += c;
  if (s.empty()) return 0;
  const char* first = s.data();
  if (*first == '+') ++first;
  double v = 0;
  auto [end, ec] = std::from_chars(first, s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size()) return 0;
  return v;
}

}  // namespace reports
