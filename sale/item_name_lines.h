#pragma once
// How an item cell of the sale screens breaks a name (code page 950 bytes) into lines.
//
// A name shorter than 15 bytes is one line. A longer one is broken into at most three lines: a
// line ends before the last blank among the first 15 bytes (the blank is dropped), or, without a
// blank there, after 14 bytes (13 when the 14th byte would split a double-byte character); the
// rest is broken again the same way while it is longer than 14 bytes; the third piece is what
// remains, however long.

#include <string>
#include <string_view>
#include <vector>

namespace qb::sale {

std::vector<std::string> itemNameLines(std::string_view name);

}  // namespace qb::sale
