/*
 * Implements LIKE matching, a substring test and ASCII case changes on code page 950 byte strings,
 * stepping through text one whole character at a time with cp950CharLength. cp950Like matches
 * greedily and, on a mismatch, returns to the latest "%" and lets it take one more character.
 * cp950Contains finds byte-level hits with memmem or a Horspool skip table and accepts one only
 * when forward-only walkers show it starts and ends on character boundaries.
 */
#include "engine286/text_bytes.h"

#include <cstring>

namespace {

std::size_t charLen(const char* s) {
  // Zero-terminated: a lead byte before the terminator stands alone.
  return cp950CharLength(s, s[1] == '\0' ? 1 : 2);
}

}  // namespace

// Only the latest "%" needs a retry point; for example "ab" against "%b" first fails on "a", then
// retries from "b" and matches.
bool cp950Like(const char* str, const char* pattern, int escape) {
  const char* savedPattern = nullptr;  // pattern after the last "%"
  const char* savedStr = nullptr;      // where the string stood when it was met
  const char* p = pattern;
  const char* s = str;
  for (;;) {
    // Runs of "%" just move the retry point, and a trailing "%" is consumed here before the
    // end-of-string test.
    if (*p == '%') {
      p += 1;
      savedPattern = p;
      savedStr = s;
      continue;
    }
    if (*s == '\0') return *p == '\0';
    const std::size_t sn = charLen(s);
    // The escape is compared as an unsigned byte, so -1 never matches a pattern byte.
    if (escape >= 0 && static_cast<unsigned char>(*p) == static_cast<unsigned>(escape)) {
      // The escaped character matches itself; a lone escape matches nothing.
      const char* lit = p + 1;
      if (*lit != '\0') {
        const std::size_t ln = charLen(lit);
        if (ln == sn && std::memcmp(lit, s, sn) == 0) {
          p = lit + ln;
          s += sn;
          continue;
        }
      }
    } else if (*p == '_') {
      p += 1;
      s += sn;
      continue;
    } else if (*p != '\0') {
      // Literals match only whole characters of equal length, so a trail byte equal to the pattern
      // byte does not match it.
      const std::size_t pn = charLen(p);
      if (pn == sn && std::memcmp(p, s, sn) == 0) {
        p += pn;
        s += sn;
        continue;
      }
    }
    if (savedPattern == nullptr) return false;
    // savedStr lies before s, which is not at the terminator here, so it can always advance one
    // character.
    savedStr += charLen(savedStr);
    s = savedStr;
    p = savedPattern;
  }
}

namespace {

// Moves a boundary walker forward to the first character start at or after `pos`.
struct BoundaryWalker {
  const char* hay;
  std::size_t hlen;
  std::size_t at = 0;  // a character start
  // at only moves forward, so ascending queries cost one pass in total; a position inside a
  // double-byte character gives false.
  bool isBoundary(std::size_t pos) {
    while (at < pos) at += cp950CharLength(hay + at, hlen - at);
    return at == pos;
  }
};

}  // namespace

bool cp950Contains(const char* hay, std::size_t hlen, const char* needle, std::size_t nlen) {
  if (nlen == 0) return true;
  if (hlen < nlen) return false;
  BoundaryWalker starts{hay, hlen};
  auto accept = [&](std::size_t pos) {
    if (!starts.isBoundary(pos)) return false;
    // For bytes A4 41, one double-byte character, a needle "A" found at byte 1 is rejected because
    // byte 1 is no character start.
    BoundaryWalker ends{hay, hlen, pos};
    return ends.isBoundary(pos + nlen);
  };
  if (hlen + 1 <= 512) {
    for (const char* hit = static_cast<const char*>(memmem(hay, hlen, needle, nlen)); hit != nullptr;) {
      const std::size_t pos = static_cast<std::size_t>(hit - hay);
      if (accept(pos)) return true;
      // The next search begins one byte after the previous hit, so overlapping hits are tried too.
      hit = static_cast<const char*>(memmem(hit + 1, hlen - pos - 1, needle, nlen));
    }
    return false;
  }
  std::size_t shift[256];
  for (std::size_t& v : shift) v = nlen;
  // For needle "abc" the shifts are a 2, b 1 and every other byte 3.
  for (std::size_t i = 0; i + 1 < nlen; i++) shift[static_cast<unsigned char>(needle[i])] = nlen - 1 - i;
  for (std::size_t pos = 0; pos + nlen <= hlen;) {
    std::size_t i = nlen;
    while (i > 0 && hay[pos + i - 1] == needle[i - 1]) i -= 1;
    if (i == 0 && accept(pos)) return true;
    pos += shift[static_cast<unsigned char>(hay[pos + nlen - 1])];
  }
  return false;
}

void cp950Upper(char* s, std::size_t len) {
  for (std::size_t i = 0; i < len;) {
    std::size_t n = cp950CharLength(s + i, len - i);
    // Only single-byte characters change, so a trail byte in a..z inside a double-byte character
    // is kept.
    if (n == 1 && s[i] >= 'a' && s[i] <= 'z') s[i] = static_cast<char>(s[i] - 'a' + 'A');
    i += n;
  }
}

void cp950Lower(char* s, std::size_t len) {
  for (std::size_t i = 0; i < len;) {
    std::size_t n = cp950CharLength(s + i, len - i);
    if (n == 1 && s[i] >= 'A' && s[i] <= 'Z') s[i] = static_cast<char>(s[i] - 'A' + 'a');
    i += n;
  }
}
