#pragma once
// Byte-string operations of the condition language on code page 950 text.
//
// Stored text is 8-bit code page 950: ASCII bytes stand alone, and a lead byte
// 0x81..0xFE followed by a trail byte (0x40..0x7E or 0xA1..0xFE) forms one
// double-byte character. These operations never split such a character, so a
// trail byte that happens to equal "%", "_", "\" or an ASCII letter is never
// taken for one. On ASCII text they give the plain byte-wise results.
// cp950CharLength is the program's one rule of where a character starts and ends: the cut and
// wrap rules of the rest of the program use it too (model/cp950_text.h).

#include <cstddef>

// Bytes of the character that starts at `s` (1 or 2); `avail` bytes remain (at least 1).
inline std::size_t cp950CharLength(const char* s, std::size_t avail) {
  const unsigned char lead = static_cast<unsigned char>(s[0]);
  if (lead < 0x81 || lead == 0xFF || avail < 2) return 1;
  const unsigned char trail = static_cast<unsigned char>(s[1]);
  if ((trail >= 0x40 && trail <= 0x7E) || (trail >= 0xA1 && trail <= 0xFE)) return 2;
  return 1;
}

// LIKE: "%" matches any run of characters, "_" one character; with `escape`
// (a byte, or -1 for none) an escape followed by a character matches that
// character itself. `str` and `pattern` are zero-terminated.
bool cp950Like(const char* str, const char* pattern, int escape);

// Whether `needle` (`nlen` bytes) occurs in `hay` (`hlen` bytes) starting and
// ending on character boundaries. Right operands above 512 bytes (size
// including the terminator) are searched with a Horspool skip table.
bool cp950Contains(const char* hay, std::size_t hlen, const char* needle, std::size_t nlen);

// ASCII letters of single-byte characters changed in place; trail bytes kept.
void cp950Upper(char* s, std::size_t len);
void cp950Lower(char* s, std::size_t len);
