#pragma once
// Stored texts (code page 950 bytes): their characters, and their conversion to and from UTF-8
// and UTF-16, without Qt.
//
// Records hold code page 950 bytes; the plain tables the rules fill (common/grid_table.h) and the
// rules' messages are UTF-8, and the windows convert to and from QString through the UTF-16 forms
// (platform/cp950.h). Every conversion of the program goes through here, through iconv("CP950"):
// each thread opens its converters once and keeps them, so a conversion costs no iconv_open and
// threads never share a converter's state.
//
// Characters: an ASCII byte stands alone, and a lead byte 0x81..0xFE followed by a trail byte
// (0x40..0x7E or 0xA1..0xFE) forms one double-byte character (cp950CharLength,
// engine286/text_bytes.h, the one rule the engine's conditions follow too). Any other byte, a lead
// byte whose next byte is no trail byte and a lead byte at the very end count as one-byte
// characters. Byte counts of the wrap and cut rules count these bytes, and a cut never splits a
// double-byte character; a trail byte that looks like an ASCII letter, blank or sign ("兀" is
// 0xA4 0x61, "a") is never taken for one.

#include <cstddef>
#include <string>
#include <string_view>

namespace qb {

// Code page 950 bytes as UTF-8; a byte sequence that is not valid becomes U+FFFD per byte.
std::string utf8FromCp950(std::string_view bytes);

// UTF-8 text as code page 950 bytes; a character the code page cannot hold (or a byte that is
// not valid UTF-8) becomes "?".
std::string cp950FromUtf8(std::string_view text);

// Code page 950 bytes as UTF-16; a byte sequence that is not valid becomes U+FFFD per byte.
std::u16string utf16FromCp950(std::string_view bytes);

// UTF-16 text (`size` code units) as code page 950 bytes; a character the code page cannot hold
// (one outside the BMP as a whole, a lone surrogate too) becomes "?".
std::string cp950FromUtf16(const char16_t* text, std::size_t size);

// Bytes of the character that starts at `pos` of `bytes` (1 or 2; pos < bytes.size()).
std::size_t cp950CharWidth(std::string_view bytes, std::size_t pos);

// The largest n' <= n such that the first n' bytes of `bytes` end on a character boundary.
std::size_t cp950Boundary(std::string_view bytes, std::size_t n);

// Offset of the character that contains byte `pos` (pos itself when it starts a character or
// lies beyond the end).
std::size_t cp950CharStart(std::string_view bytes, std::size_t pos);

// ASCII letters of one-byte characters made capital (small); trail bytes are never touched.
std::string cp950Upper(std::string_view bytes);
std::string cp950Lower(std::string_view bytes);

}  // namespace qb
