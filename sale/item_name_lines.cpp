#include "sale/item_name_lines.h"

#include <algorithm>

namespace qb::sale {

namespace {

// The largest cut at or below n that does not split a double-byte character.
size_t characterBoundary(std::string_view s, size_t n) {
  size_t i = 0;
  while (i < n && i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    const size_t width = (c >= 0x81 && c <= 0xFE && i + 1 < s.size()) ? 2 : 1;
    if (i + width > n) break;
    i += width;
  }
  return i == 0 ? std::min(n, s.size()) : i;
}

}  // namespace

std::vector<std::string> itemNameLines(std::string_view name) {
  std::vector<std::string> out;
  std::string_view rest = name;
  while (out.size() < 2 && rest.size() > 14) {
    const std::string_view head = rest.substr(0, 15);
    size_t blank = std::string_view::npos;
    for (size_t i = 0; i < head.size(); i = i + 1) {
      const auto c = static_cast<unsigned char>(head[i]);
      if (c == ' ') blank = i;
      if (c >= 0x81 && c <= 0xFE) ++i;  // the trail byte of a double-byte character is never a blank
    }
    if (blank != std::string_view::npos) {
      out.emplace_back(rest.substr(0, blank));
      rest.remove_prefix(blank + 1);
    } else {
      const size_t cut = characterBoundary(rest, 14);
      out.emplace_back(rest.substr(0, cut));
      rest.remove_prefix(cut);
    }
  }
  out.emplace_back(rest);
  return out;
}

}  // namespace qb::sale
