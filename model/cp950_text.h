#pragma once
// Stored texts (code page 950 bytes) to and from UTF-8, for the rules that need no Qt.
//
// Records hold code page 950 bytes; the plain tables the rules fill (common/grid_table.h) and
// the rules' messages are UTF-8. These two functions are the conversion between them outside the
// windows (the windows convert to and from QString with platform/cp950.h). Both go through
// iconv("CP950").

#include <string>
#include <string_view>

namespace qb {

// Code page 950 bytes as UTF-8; a byte sequence that is not valid becomes U+FFFD per byte.
std::string utf8FromCp950(std::string_view bytes);

// UTF-8 text as code page 950 bytes; a character the code page cannot hold (or a byte that is
// not valid UTF-8) becomes "?".
std::string cp950FromUtf8(std::string_view text);

}  // namespace qb
