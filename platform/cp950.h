#pragma once
// Code page 950 (Big5 with the Hong Kong additions) text at the Qt boundary.
//
// Stored and printed texts are 8-bit code page 950 bytes (std::string); windows show QString.
// Conversion goes through iconv("CP950") in both directions and only here. Lengths in the cut
// and wrap rules count code page 950 bytes (a Chinese character is two bytes), never Qt
// characters.

#include <QString>
#include <cstddef>
#include <string>
#include <string_view>

namespace qb {

// A QString as code page 950 bytes; a character the code page cannot hold becomes "?".
std::string toCp950(const QString& text);

// Code page 950 bytes as a QString; a byte sequence that is not valid becomes U+FFFD per byte.
QString fromCp950(std::string_view bytes);

// True for a byte that starts a two-byte character (0x81..0xFE).
inline bool isCp950LeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

// The number of code page 950 bytes of `text`.
std::size_t cp950Length(const QString& text);

// The largest n' <= n such that the first n' bytes of `bytes` end on a character boundary
// (a lead byte followed by its trail byte counts as one character; a lone lead byte at the
// very end counts as one byte).
std::size_t cp950Boundary(std::string_view bytes, std::size_t n);

// Offset of the character that contains byte `pos` (pos itself when it starts a character).
std::size_t cp950CharStart(std::string_view bytes, std::size_t pos);

// ASCII letters a-z made capital; the second byte of a two-byte character is never touched
// (Big5 trail bytes include the codes of a-z).
std::string cp950Upper(std::string_view bytes);
std::string cp950Lower(std::string_view bytes);

}  // namespace qb
