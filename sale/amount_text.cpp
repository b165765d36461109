#include "sale/amount_text.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace qb::sale {

namespace {

std::string digits(double whole) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.0f", whole);
  return buf;
}

// The thousandths of the fraction of x >= 0, truncated after the 0.0001 allowance: 0 to 1000.
int thousandths(double x, double whole) { return static_cast<int>(std::trunc((x - whole + 0.0001) * 1000.0)); }

std::string_view trimmed(std::string_view t) {
  while (!t.empty() && std::isspace(static_cast<unsigned char>(t.front()))) t.remove_prefix(1);
  while (!t.empty() && std::isspace(static_cast<unsigned char>(t.back()))) t.remove_suffix(1);
  return t;
}

}  // namespace

std::string amountText(double x, int n) {
  if (x > -0.000001 && x < 0.000001) return "0";
  if (!std::isfinite(x)) return "Nan";
  if (x < 0) return "-" + amountText(-x, n);
  const double g = std::floor(x);
  const int m = thousandths(x, g);
  switch (n) {
    case 0:
      return digits(m + 500 >= 1000 ? g + 1 : g);
    case 1: {
      const int k = m + 50;
      if (k < 100) return digits(g) + ".0";
      if (k < 1000) return digits(g) + "." + std::to_string(k / 100);
      return digits(g + 1) + ".0";
    }
    default: {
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
  if (k < 10) return digits(g);
  if (k < 100) return digits(g) + ".0" + std::to_string(k / 10);
  if (k < 1000) return digits(g) + "." + std::to_string(k / 10);
  return digits(g + 1);
}

std::optional<double> readAmount(std::string_view text) {
  std::string s;
  for (char c : trimmed(text))
    if (c != ',') s += c;
  if (s.empty()) return 0.0;
  for (char c : s)
    if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+')) return std::nullopt;
  char* end = nullptr;
  const double v = std::strtod(s.c_str(), &end);
  if (end != s.c_str() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::optional<long> readWhole(std::string_view text) {
  const std::string s(trimmed(text));
  if (s.empty() || s.size() > 12) return std::nullopt;
  size_t i = (s[0] == '-' || s[0] == '+') ? 1 : 0;
  if (i == s.size()) return std::nullopt;
  for (size_t k = i; k < s.size(); ++k)
    if (!std::isdigit(static_cast<unsigned char>(s[k]))) return std::nullopt;
  return std::strtol(s.c_str(), nullptr, 10);
}

double shownAmount(double value, int decimals) { return readAmount(amountText(value, decimals)).value_or(value); }

std::int64_t hundredths(double value) { return std::llround(value * 100.0); }

}  // namespace qb::sale
