/*
 * Reads and checks the category dialog's typed numbers and builds automatic numbers. wholeNumberIn
 * trims blanks, takes one sign and up to 18 digits, then range-checks. readCategoryNumbers checks
 * each field in turn, and automaticNumber appends the count to the prefix.
 */
#include "model/categories.h"

#include <limits>

namespace qb::categories {

namespace {
bool isBlank(char c) { return static_cast<unsigned char>(c) <= 32; }
}  // namespace

std::optional<std::int64_t> wholeNumberIn(std::string_view text, std::int64_t low, std::int64_t high) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // Eighteen digits keep v below 10^18, so v * 10 cannot overflow; a lone "+" or "-" is empty here
  // and is refused.
  if (text.empty() || text.size() > 18) return std::nullopt;
  std::int64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  if (negative) v = -v;
  if (v < low || v > high) return std::nullopt;
  return v;
}

CategoryNumberError readCategoryNumbers(std::string_view count, std::string_view discount,
                                        std::string_view expireDay, bool customer, CategoryNumbers& out) {
  CategoryNumbers n;
  auto c = wholeNumberIn(count, 0, std::numeric_limits<std::int32_t>::max());
  if (!c) return CategoryNumberError::Count;
  n.count = static_cast<std::int32_t>(*c);
  if (customer) {
    auto d = wholeNumberIn(discount, 0, 100);
    if (!d) return CategoryNumberError::Discount;
    auto e = wholeNumberIn(expireDay, 0, 32767);
    if (!e) return CategoryNumberError::ExpireDay;
    n.discount = static_cast<std::int32_t>(*d);
    n.expireDay = static_cast<std::int32_t>(*e);
  }
  // On any error out keeps its old values: count "5" with discount "150" returns Discount before
  // this line.
  out = n;
  return CategoryNumberError::None;
}

std::string automaticNumber(std::string_view initString, std::int32_t count) {
  return std::string(initString) + std::to_string(count);
}

}  // namespace qb::categories
