#pragma once
// Stored texts (code page 950 bytes): their characters, and their conversion to and from UTF-8
// and UTF-16, without Qt.
//
// Records hold code page 950 bytes; the plain tables the rules fill (common/grid_table.h) and the
// rules' messages are UTF-8, and the windows convert to and from QString through the UTF-16 forms
// (platform/cp950.h). Every conversion of the program goes through here.
//
// The stored code: code page 950 (iconv "CP950") first, and the Hong Kong supplement (iconv
// "BIG5-HKSCS") for what code page 950 has no character for, such as the menu characters 啫 嘅 餸.
// - Reading: a byte pair that code page 950 defines reads as code page 950 says, so every text
//   written before the supplement reads as it always did. A pair only the supplement defines reads
//   as its character; some of these lie outside the BMP (a surrogate pair in UTF-16), and four are
//   a letter followed by a combining mark (two code points).
// - Writing: a character code page 950 holds is written as code page 950 writes it. Any other
//   character is written as its supplement pair, and only as a pair that code page 950 leaves
//   undefined, so that it reads back as the same character (the supplement also gives other
//   characters to a few hundred pairs that code page 950 defines; those are never written for
//   them).
// - Neither holds it (an emoji, a simplified-only character, a lone surrogate, a byte that is no
//   UTF-8): the text cannot be stored. The checked conversions throw UnstorableText, naming the
//   first such character; nothing is ever stored as "?".
//
// Characters of the bytes: an ASCII byte stands alone, and a lead byte 0x81..0xFE followed by a
// trail byte (0x40..0x7E or 0xA1..0xFE) forms one double-byte character (cp950CharLength,
// engine286/text_bytes.h, the one rule the engine's conditions follow too); the supplement's pairs
// (lead bytes 0x87..0xA0, 0xC6..0xC8 and 0xF9..0xFE) are such characters too. Any other byte, a
// lead byte whose next byte is no trail byte and a lead byte at the very end count as one-byte
// characters. Byte counts of the wrap and cut rules count these bytes, and a cut never splits a
// double-byte character; a trail byte that looks like an ASCII letter, blank or sign ("兀" is
// 0xA4 0x61, "a") is never taken for one.
//
// The converters are opened once per thread and kept, so a conversion costs no iconv_open and
// threads never share a converter's state.

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace qb {

// A text that holds a character neither code page 950 nor its Hong Kong supplement holds.
// what() is the program's message, "「😀」不能儲存." (UTF-8), with the first such character.
class UnstorableText : public std::runtime_error {
 public:
  explicit UnstorableText(std::string character);
  // The character as UTF-8 (U+FFFD for a lone surrogate or a byte that is no UTF-8).
  const std::string& character() const { return character_; }

 private:
  std::string character_;
};

// "「" + character + "」不能儲存." (UTF-8).
std::string unstorableMessage(std::string_view characterUtf8);

// A text written as stored bytes, whether or not every character could be held.
struct Cp950Written {
  std::string bytes;    // the stored bytes; a character neither code holds stands as "?" here
  std::string refused;  // the first character neither code holds (UTF-8), empty when none
  bool stored() const { return refused.empty(); }
};

// UTF-8 / UTF-16 text (`size` code units) as stored bytes, with the first character that cannot
// be stored, if any.
Cp950Written writeCp950FromUtf8(std::string_view text);
Cp950Written writeCp950FromUtf16(const char16_t* text, std::size_t size);

// Every byte of `bytes` belongs to a well-formed UTF-8 character (no overlong form, no
// surrogate, nothing beyond U+10FFFF, none cut short at the end); the empty text is.
bool isUtf8(std::string_view bytes);

// UTF-8 / UTF-16 text as stored bytes; throws UnstorableText for a character neither code holds.
std::string cp950FromUtf8(std::string_view text);
std::string cp950FromUtf16(const char16_t* text, std::size_t size);

// Stored bytes as UTF-8 / UTF-16; a byte that starts no character either code defines becomes
// U+FFFD, and the bytes after it are read on.
std::string utf8FromCp950(std::string_view bytes);
std::u16string utf16FromCp950(std::string_view bytes);

// Every byte of `bytes` belongs to a character one of the codes defines, so that they read back
// without a U+FFFD (bytes that come from outside, such as a file of code page 950 text).
bool cp950Readable(std::string_view bytes);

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
