#include "common/typed_number.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "common/number_rule.h"

namespace qb {

namespace {

struct Digits {
  int whole;     // significant digits the field holds exactly
  int decimals;  // decimals shown; -1: the amounts'
};

Digits digitsOf(NumberKind kind) {
  switch (kind) {
    case NumberKind::Amount: return {7, -1};
    case NumberKind::Quantity: return {7, 2};
    case NumberKind::Balance: return {12, -1};
    case NumberKind::Whole: return {10, 0};  // limited by the int4 range, not by digits
  }
  return {7, 2};
}

bool isWhole(NumberKind kind) { return kind == NumberKind::Whole; }

// The largest whole number: the int4 range.
constexpr std::int64_t kWholeLimit = std::numeric_limits<std::int32_t>::max();

int shownDecimals(NumberKind kind, int decimals) {
  int d = digitsOf(kind).decimals;
  if (d == -1) d = decimals;
  if (d == -1) d = priceDecimals;
  return d >= 0 && d <= 2 ? d : 2;
}

// The first magnitude refused: what would show as 10^(digits - decimals).
double firstRefused(NumberKind kind, int d) {
  return std::pow(10.0, digitsOf(kind).whole - d) - 0.5 * std::pow(10.0, -d);
}

std::string_view trimmed(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// An optional sign and decimal digits; a value beyond any int4 reads as a large double.
std::optional<double> wholeNumber(std::string_view t) {
  std::size_t i = t.front() == '+' || t.front() == '-' ? 1 : 0;
  if (i == t.size()) return std::nullopt;
  double v = 0;
  for (std::size_t k = i; k < t.size(); ++k) {
    if (t[k] < '0' || t[k] > '9') return std::nullopt;
    v = v * 10 + (t[k] - '0');
  }
  return t.front() == '-' ? -v : v;
}

// Commas only as the program writes them: between groups of three digits before the point
// ("1,234.5"; not "1,5" or "12,34", which a comma used as the decimal point would give).
bool commasInPlace(std::string_view t) {
  if (t.find(',') == std::string_view::npos) return true;
  if (!t.empty() && (t.front() == '+' || t.front() == '-')) t.remove_prefix(1);
  t = t.substr(0, t.find_first_of(".eE"));
  std::size_t group = 0;  // digits since the last comma
  bool comma = false;
  for (char c : t) {
    if (c == ',') {
      if (group == 0 || (comma ? group != 3 : group > 3)) return false;
      comma = true;
      group = 0;
    } else {
      ++group;
    }
  }
  return comma && group == 3;  // no comma after the point
}

}  // namespace

TypedNumber readTypedNumber(std::string_view text, NumberKind kind, Separators separators, int decimals) {
  TypedNumber n;
  const std::string_view t = trimmed(text);
  if (t.empty()) return n;
  const bool commas = separators == Separators::Thousands ? commasInPlace(t) : t.find(',') == std::string_view::npos;
  const std::optional<double> v = isWhole(kind) ? wholeNumber(t) : commas ? readNumber(t) : std::nullopt;
  if (!v || std::isnan(*v)) {
    n.fault = TypedNumber::Fault::NotANumber;
    return n;
  }
  n.value = *v;
  n.fault = withinNumberLimit(*v, kind, decimals) ? TypedNumber::Fault::None : TypedNumber::Fault::TooLarge;
  return n;
}

bool withinNumberLimit(double value, NumberKind kind, int decimals) {
  if (isWhole(kind)) return std::fabs(value) <= static_cast<double>(kWholeLimit);
  return std::fabs(value) < firstRefused(kind, shownDecimals(kind, decimals));
}

std::string numberLimitText(NumberKind kind, int decimals) {
  if (isWhole(kind)) return groupThousands(std::to_string(kWholeLimit));
  const int d = shownDecimals(kind, decimals);
  const std::string t = formatNumber(std::pow(10.0, digitsOf(kind).whole - d) - std::pow(10.0, -d), d);
  const std::size_t point = std::min(t.find('.'), t.size());
  return groupThousands(std::string_view(t).substr(0, point)) + t.substr(point);
}

CheckedNumber checkNumber(std::string_view text, const NumberField& field, int decimals) {
  const TypedNumber n = readTypedNumber(text, field.kind, field.separators, decimals);
  CheckedNumber c;
  c.fault = n.fault;
  c.value = n.value;
  switch (n.fault) {
    case TypedNumber::Fault::None: break;
    case TypedNumber::Fault::Blank:
    case TypedNumber::Fault::NotANumber:
      c.refusal = field.badMessage.empty() ? std::string(field.name) + "錯誤." : std::string(field.badMessage);
      break;
    case TypedNumber::Fault::TooLarge: c.refusal = outOfRangeMessage(field, decimals); break;
  }
  return c;
}

std::string outOfRangeMessage(const NumberField& field, int decimals) {
  const std::string limit = numberLimitText(field.kind, decimals);
  return std::string(field.name) + "必須在 -" + limit + " 至 " + limit + " 之間.";
}

}  // namespace qb
