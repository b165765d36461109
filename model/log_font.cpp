/*
 * Converts a LogFont to and from the fixed 60-byte record that the receipt layout stores. Each
 * field is copied at its fixed offset, and the integers go through memcpy, so no unaligned or
 * type-punned access is made.
 */
#include "model/log_font.h"

#include <algorithm>
#include <cstring>

namespace {
void putInt(int1* p, int4 v) { std::memcpy(p, &v, 4); }
int4 getInt(const int1* p) {
  int4 v;
  std::memcpy(&v, p, 4);
  return v;
}
}  // namespace

std::array<int1, LogFont::kSize> LogFont::toBytes() const {
  // Value-initialised, and at most 31 face bytes are written from offset 28, so byte 59 always
  // stays 0 and the stored face name is always NUL-terminated.
  std::array<int1, kSize> b{};
  putInt(&b[0], height);
  putInt(&b[4], width);
  putInt(&b[8], escapement);
  putInt(&b[12], orientation);
  putInt(&b[16], weight);
  b[20] = italic ? 1 : 0;
  b[21] = underline ? 1 : 0;
  b[22] = strikeOut ? 1 : 0;
  b[23] = static_cast<int1>(charSet);
  b[24] = static_cast<int1>(outPrecision);
  b[25] = static_cast<int1>(clipPrecision);
  b[26] = static_cast<int1>(quality);
  b[27] = static_cast<int1>(pitchAndFamily);
  // A longer name is cut: a 40-byte face keeps only its first 31 bytes.
  std::memcpy(&b[28], faceName.data(), std::min<size_t>(faceName.size(), 31));
  return b;
}

bool LogFont::fromBytes(const int1* bytes, size_t n, LogFont& out) {
  // The reset comes before the size check, so a false result still leaves a fully defaulted font
  // in out.
  out = LogFont();
  if (bytes == nullptr || n < kSize) return false;
  out.height = getInt(bytes);
  out.width = getInt(bytes + 4);
  out.escapement = getInt(bytes + 8);
  out.orientation = getInt(bytes + 12);
  out.weight = getInt(bytes + 16);
  out.italic = bytes[20] != 0;
  out.underline = bytes[21] != 0;
  out.strikeOut = bytes[22] != 0;
  out.charSet = static_cast<nat1>(bytes[23]);
  out.outPrecision = static_cast<nat1>(bytes[24]);
  out.clipPrecision = static_cast<nat1>(bytes[25]);
  out.quality = static_cast<nat1>(bytes[26]);
  out.pitchAndFamily = static_cast<nat1>(bytes[27]);
  const char* face = reinterpret_cast<const char*>(bytes + 28);
  // strnlen stops after 32 bytes, so a face field with no NUL ends at offset 60 and the read stays
  // within the record.
  out.faceName.assign(face, strnlen(face, 32));
  return true;
}
