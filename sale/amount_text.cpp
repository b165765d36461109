/*
 * Turns sale amounts and quantities into screen texts through the shared number rule and reads
 * such texts back. It also derives the two forms a sale keeps: the amount as shown, read back, and
 * whole hundredths for comparing. The quantity helpers decide by the formatted text, not the
 * double.
 */
#include "sale/amount_text.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

#include "common/number_rule.h"

namespace qb::sale {

std::string amountText(double x, int decimals) { return qb::formatNumber(x, decimals); }

std::string quantityText(double x) { return qb::formatQuantity(x); }

std::string withQuantity(const std::string& text, double quantity) {
  const std::string q = quantityText(quantity);
  // The formatted texts are compared rather than the doubles, so a quantity that formats as "1",
  // such as 0.999 with two decimals, leaves the text alone.
  return q == "1" ? text : text + " X" + q;
}

std::string quantityFirst(const std::string& text, double quantity) {
  const std::string q = quantityText(quantity);
  return q == "1" ? text : q + "X " + text;
}

std::optional<double> readAmount(std::string_view text) {
  const auto v = qb::readNumber(text);
  // readNumber may give infinity or not a number; both are refused here, so callers only see
  // finite amounts.
  if (!v || !std::isfinite(*v)) return std::nullopt;
  return v;
}

std::optional<long> readWhole(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  const std::string s(text);
  if (s.empty() || s.size() > 12) return std::nullopt;
  // A lone sign is refused at the next step; otherwise the digit check starts after the sign.
  size_t i = (s[0] == '-' || s[0] == '+') ? 1 : 0;
  if (i == s.size()) return std::nullopt;
  for (size_t k = i; k < s.size(); ++k)
    if (!std::isdigit(static_cast<unsigned char>(s[k]))) return std::nullopt;
  return std::strtol(s.c_str(), nullptr, 10);
}

// Keeping the value read back from its text makes stored amounts equal what the screen showed; the
// unrounded value is kept only when that text cannot be read.
double shownAmount(double value, int decimals) { return readAmount(amountText(value, decimals)).value_or(value); }

std::int64_t hundredths(double value) {
  // Saturates at half an int64's range instead of wrapping, so that the difference of two still
  // fits; not a number gives 0.
  constexpr double kSaturated = 4e18;
  const double h = value * 100.0;
  if (std::isnan(h)) return 0;
  if (h <= -kSaturated) return -static_cast<std::int64_t>(kSaturated);
  if (h >= kSaturated) return static_cast<std::int64_t>(kSaturated);
  // llround rounds halves away from zero: 0.125 gives 12.5, which becomes 13.
  return std::llround(h);
}

}  // namespace qb::sale
