/*
 * Breaks a code page 950 name into at most three lines, cutting at the last blank in each 15-byte
 * window or else at a character boundary within 14 bytes.
 */
#include "sale/item_name_lines.h"

#include "model/cp950_text.h"

namespace qb::sale {

std::vector<std::string> itemNameLines(std::string_view name) {
  std::vector<std::string> out;
  std::string_view rest = name;
  while (out.size() < 2 && rest.size() > 14) {
    const std::string_view head = rest.substr(0, 15);
    size_t blank = std::string_view::npos;
    // The trail byte of a double-byte character is never a blank.
    for (size_t i = 0; i < head.size(); i += cp950CharWidth(head, i))
      if (head[i] == ' ') blank = i;
    if (blank != std::string_view::npos) {
      out.emplace_back(rest.substr(0, blank));
      rest.remove_prefix(blank + 1);
    } else {
      // Example: 20 bytes without a blank give 14 bytes (13 if a double-byte character starts at
      // the 14th), then 6.
      const size_t cut = cp950Boundary(rest, 14);
      out.emplace_back(rest.substr(0, cut));
      rest.remove_prefix(cut);
    }
  }
  out.emplace_back(rest);
  return out;
}

}  // namespace qb::sale
