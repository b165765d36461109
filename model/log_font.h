#pragma once
// The 60 bytes of a Windows LOGFONTA, as the receipt layout stores its fonts.
//
// Layout (little-endian): height, width, escapement, orientation, weight (five
// int32), then the bytes italic, underline, strike-out, character set, output
// precision, clip precision, quality, pitch and family, then a 32-byte face name
// (code page 950, NUL-padded).

#include <array>
#include <string>

#include "engine286/types.h"

struct LogFont {
  int4 height = 0;
  int4 width = 0;
  int4 escapement = 0;
  int4 orientation = 0;
  int4 weight = 400;  // 400 regular, 700 bold
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
  nat1 charSet = 136;  // Big5
  nat1 outPrecision = 0;
  nat1 clipPrecision = 0;
  nat1 quality = 0;
  nat1 pitchAndFamily = 0;
  std::string faceName;  // code page 950 bytes, at most 31

  static constexpr size_t kSize = 60;
  static constexpr int4 kRegular = 400;
  static constexpr int4 kBold = 700;
  static constexpr nat1 kBig5CharSet = 136;

  std::array<int1, kSize> toBytes() const;
  // Reads the first 60 bytes; false (and a default font) for fewer.
  static bool fromBytes(const int1* bytes, size_t n, LogFont& out);
};

// The face name of the receipt fonts, 細明體, in code page 950.
inline constexpr const char* kMingLiUFace = "\xB2\xD3\xA9\xFA\xC5\xE9";
