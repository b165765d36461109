#include "model/cp950_text.h"

#include <iconv.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include "engine286/text_bytes.h"

namespace qb {
namespace {

static_assert(std::endian::native == std::endian::little, "UTF-16 text is converted as UTF-16LE");

constexpr char32_t kReplacement = 0xFFFD;

// One iconv conversion, opened once by the thread that uses it and kept until the thread ends.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error(std::string("iconv cannot convert to ") + to);
  }
  ~Converter() { iconv_close(cd_); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts the bytes `in` into a string of the target code's units (char or char16_t). At a
  // sequence iconv cannot convert (or one cut short at the end) it calls onError(rest, stand),
  // which appends what stands for it to the empty `stand` and gives how many bytes of `rest` it
  // took (at least one); that is appended to the output and the conversion goes on.
  //
  // A text full of such sequences (supplement characters) converts in linear time: the output
  // buffer only ever grows, by doubling, and after such a sequence iconv is offered the input in
  // pieces that start small and double while they convert cleanly. (Converting through an inner
  // step, as from UTF-8, iconv redoes the piece it was offered up to a failing character, so one
  // offer of the whole rest would cost up to several thousand characters at each of them.)
  template <class Out, class OnError>
  Out run(std::string_view in, OnError onError) {
    constexpr std::size_t unit = sizeof(typename Out::value_type);
    constexpr std::size_t kFirstPiece = 64;  // bytes offered after a sequence iconv could not convert
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // the initial state, whatever the last call left
    Out out(in.size() * 2 + 16, 0);
    Out stand;
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    std::size_t piece = srcLeft;  // bytes offered to iconv at once
    std::size_t used = 0;         // units written
    while (srcLeft > 0) {
      const std::size_t offered = std::min(piece, srcLeft);
      std::size_t offeredLeft = offered;
      char* dst = reinterpret_cast<char*>(out.data() + used);
      std::size_t dstLeft = (out.size() - used) * unit;
      const std::size_t r = iconv(cd_, &src, &offeredLeft, &dst, &dstLeft);
      const int error = errno;
      srcLeft -= offered - offeredLeft;
      used = out.size() - dstLeft / unit;
      if (r != static_cast<std::size_t>(-1)) {  // the piece converted
        piece *= 2;
        continue;
      }
      if (error == E2BIG) {
        out.resize(out.size() * 2);
        continue;
      }
      if (error == EINVAL && offeredLeft < srcLeft) {  // the piece ends inside a sequence, not the text
        piece = std::max(piece, offered) * 2;
        continue;
      }
      // EILSEQ, or EINVAL for a sequence cut short at the end of the text.
      stand.clear();
      const std::size_t n = std::min(std::max<std::size_t>(onError(std::string_view(src, srcLeft), stand), 1), srcLeft);
      src += n;
      srcLeft -= n;
      if (out.size() - used < stand.size()) out.resize(std::max(out.size() * 2, used + stand.size()));
      std::copy(stand.begin(), stand.end(), out.begin() + static_cast<std::ptrdiff_t>(used));
      used += stand.size();
      piece = kFirstPiece;
      iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    }
    out.resize(used);
    return out;
  }

 private:
  iconv_t cd_;
};

Converter& fromCp950ToUtf8() {
  thread_local Converter c("UTF-8", "CP950");
  return c;
}
Converter& fromUtf8ToCp950() {
  thread_local Converter c("CP950", "UTF-8");
  return c;
}
Converter& fromCp950ToUtf16() {
  thread_local Converter c("UTF-16LE", "CP950");
  return c;
}
Converter& fromUtf16ToCp950() {
  thread_local Converter c("CP950", "UTF-16LE");
  return c;
}

// The Hong Kong supplement as far as the stored code takes it: the pairs code page 950 leaves
// undefined and the supplement defines, with their characters both ways. Built once, on the first
// text that needs it, from glibc's own tables; read-only afterwards.
struct Supplement {
  std::unordered_map<std::uint16_t, std::u32string> read;  // pair (lead << 8 | trail) -> characters
  std::map<std::u32string, std::uint16_t> write;           // characters -> pair

  Supplement() {
    iconv_t cp950 = iconv_open("UTF-32LE", "CP950");
    iconv_t hkscs = iconv_open("UTF-32LE", "BIG5-HKSCS");
    if (cp950 == reinterpret_cast<iconv_t>(-1) || hkscs == reinterpret_cast<iconv_t>(-1))
      throw std::runtime_error("iconv cannot read BIG5-HKSCS");
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead)
      for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
        const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
        if (cp950CharLength(pair, 2) != 2) continue;
        if (!decode(cp950, pair).empty()) continue;  // code page 950's own: never the supplement's
        const std::u32string chars = decode(hkscs, pair);
        if (chars.empty()) continue;
        const auto key = static_cast<std::uint16_t>(lead << 8 | trail);
        read.emplace(key, chars);
        write.emplace(chars, key);  // no two such pairs share their characters; the first would stay
      }
    iconv_close(cp950);
    iconv_close(hkscs);
  }

  // The characters of one pair, empty when the code defines none.
  static std::u32string decode(iconv_t cd, const char (&pair)[2]) {
    char32_t out[4] = {};
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(pair);
    std::size_t srcLeft = 2;
    char* dst = reinterpret_cast<char*>(out);
    std::size_t dstLeft = sizeof out;
    if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<std::size_t>(-1) || srcLeft != 0) return {};
    iconv(cd, nullptr, nullptr, &dst, &dstLeft);
    return std::u32string(out, (sizeof out - dstLeft) / sizeof(char32_t));
  }
};

const Supplement& supplement() {
  static const Supplement s;
  return s;
}

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

void appendUtf16(std::u16string& out, char32_t c) {
  if (c < 0x10000) {
    out += static_cast<char16_t>(c);
  } else {
    c -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (c >> 10));
    out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
  }
}

template <class Out>
void append(Out& out, char32_t c) {
  if constexpr (sizeof(typename Out::value_type) == 1)
    appendUtf8(out, c);
  else
    appendUtf16(out, c);
}

// Reading: what stands for the bytes at the start of `rest` that code page 950 does not define:
// a supplement pair's characters, else U+FFFD for the one byte.
template <class Out>
std::size_t readSupplement(std::string_view rest, Out& out) {
  if (cp950CharLength(rest.data(), rest.size()) == 2) {
    const auto key = static_cast<std::uint16_t>(static_cast<unsigned char>(rest[0]) << 8 |
                                                static_cast<unsigned char>(rest[1]));
    const auto& read = supplement().read;
    if (const auto found = read.find(key); found != read.end()) {
      for (char32_t c : found->second) append(out, c);
      return 2;
    }
  }
  append(out, kReplacement);
  return 1;
}

// One character of the text being written: its code point and how many input bytes it takes; a
// code point of kReplacement with `valid` false for bytes that are no character.
struct Decoded {
  char32_t code = kReplacement;
  std::size_t bytes = 1;
  bool valid = false;
};

bool continuation(std::string_view s, std::size_t i) {
  return i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80;
}

Decoded decodeUtf8(std::string_view s) {
  if (s.empty()) return {kReplacement, 0, false};
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = b(0);
  if (lead < 0x80) return {lead, 1, true};
  std::size_t n;
  char32_t c;
  unsigned char lo = 0x80, hi = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    n = 2, c = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    n = 3, c = lead & 0x0F;
    if (lead == 0xE0) lo = 0xA0;
    if (lead == 0xED) hi = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    n = 4, c = lead & 0x07;
    if (lead == 0xF0) lo = 0x90;
    if (lead == 0xF4) hi = 0x8F;
  } else {
    return {};
  }
  if (s.size() < 2 || b(1) < lo || b(1) > hi) return {};
  for (std::size_t i = 1; i < n; ++i) {
    if (!continuation(s, i)) return {};
    c = c << 6 | (b(i) & 0x3F);
  }
  return {c, n, true};
}

Decoded decodeUtf16(std::string_view s) {
  const auto at = [&](std::size_t i) {
    return static_cast<char32_t>(static_cast<unsigned char>(s[i]) | static_cast<unsigned char>(s[i + 1]) << 8);
  };
  if (s.size() < 2) return {kReplacement, s.size(), false};
  const char32_t first = at(0);
  if (first >= 0xD800 && first <= 0xDBFF) {
    if (s.size() >= 4 && at(2) >= 0xDC00 && at(2) <= 0xDFFF)
      return {0x10000 + ((first - 0xD800) << 10) + (at(2) - 0xDC00), 4, true};
    return {kReplacement, 2, false};
  }
  if (first >= 0xDC00 && first <= 0xDFFF) return {kReplacement, 2, false};
  return {first, 2, true};
}

// Writing: the character at the start of `rest` that code page 950 cannot hold. Its supplement
// pair when there is one (a letter and its combining mark may share a pair), else "?", and the
// character is noted as refused when it is the first.
template <Decoded (*decode)(std::string_view)>
std::size_t writeSupplement(std::string_view rest, std::string& out, std::string& refused) {
  const Decoded first = decode(rest);
  if (first.valid) {
    const auto& write = supplement().write;
    const Decoded next = decode(rest.substr(first.bytes));
    if (next.valid && next.bytes > 0) {
      if (const auto found = write.find(std::u32string{first.code, next.code}); found != write.end()) {
        out += static_cast<char>(found->second >> 8);
        out += static_cast<char>(found->second & 0xFF);
        return first.bytes + next.bytes;
      }
    }
    if (const auto found = write.find(std::u32string{first.code}); found != write.end()) {
      out += static_cast<char>(found->second >> 8);
      out += static_cast<char>(found->second & 0xFF);
      return first.bytes;
    }
  }
  if (refused.empty()) appendUtf8(refused, first.code);
  out += '?';
  return std::max<std::size_t>(first.bytes, 1);
}

std::string checked(Cp950Written written) {
  if (!written.stored()) throw UnstorableText(written.refused);
  return std::move(written.bytes);
}

}  // namespace

UnstorableText::UnstorableText(std::string character)
    : std::runtime_error(unstorableMessage(character)), character_(std::move(character)) {}

std::string unstorableMessage(std::string_view characterUtf8) {
  return "「" + std::string(characterUtf8) + "」不能儲存.";
}

Cp950Written writeCp950FromUtf8(std::string_view text) {
  Cp950Written w;
  if (text.empty()) return w;
  w.bytes = fromUtf8ToCp950().run<std::string>(
      text, [&](std::string_view rest, std::string& out) { return writeSupplement<decodeUtf8>(rest, out, w.refused); });
  return w;
}

Cp950Written writeCp950FromUtf16(const char16_t* text, std::size_t size) {
  Cp950Written w;
  if (size == 0) return w;
  const std::string_view in(reinterpret_cast<const char*>(text), size * sizeof(char16_t));
  w.bytes = fromUtf16ToCp950().run<std::string>(
      in, [&](std::string_view rest, std::string& out) { return writeSupplement<decodeUtf16>(rest, out, w.refused); });
  return w;
}

bool isUtf8(std::string_view bytes) {
  while (!bytes.empty()) {
    const Decoded d = decodeUtf8(bytes);
    if (!d.valid) return false;
    bytes.remove_prefix(d.bytes);
  }
  return true;
}

std::string cp950FromUtf8(std::string_view text) { return checked(writeCp950FromUtf8(text)); }

std::string cp950FromUtf16(const char16_t* text, std::size_t size) { return checked(writeCp950FromUtf16(text, size)); }

std::string utf8FromCp950(std::string_view bytes) {
  if (bytes.empty()) return {};
  return fromCp950ToUtf8().run<std::string>(bytes, readSupplement<std::string>);
}

std::u16string utf16FromCp950(std::string_view bytes) {
  if (bytes.empty()) return {};
  return fromCp950ToUtf16().run<std::u16string>(bytes, readSupplement<std::u16string>);
}

bool cp950Readable(std::string_view bytes) {
  bool readable = true;
  if (bytes.empty()) return readable;
  fromCp950ToUtf8().run<std::string>(bytes, [&](std::string_view rest, std::string& out) {
    const std::size_t taken = readSupplement(rest, out);
    if (taken == 1) readable = false;  // one byte that is no character
    return taken;
  });
  return readable;
}

std::size_t cp950CharWidth(std::string_view bytes, std::size_t pos) {
  return cp950CharLength(bytes.data() + pos, bytes.size() - pos);
}

std::size_t cp950Boundary(std::string_view bytes, std::size_t n) {
  if (n >= bytes.size()) return bytes.size();
  std::size_t i = 0;
  while (i < n) {
    const std::size_t width = cp950CharWidth(bytes, i);
    if (i + width > n) break;
    i += width;
  }
  return i;
}

std::size_t cp950CharStart(std::string_view bytes, std::size_t pos) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const std::size_t width = cp950CharWidth(bytes, i);
    if (pos < i + width) return i;
    i += width;
  }
  return pos;
}

std::string cp950Upper(std::string_view bytes) {
  std::string out(bytes);
  ::cp950Upper(out.data(), out.size());
  return out;
}

std::string cp950Lower(std::string_view bytes) {
  std::string out(bytes);
  ::cp950Lower(out.data(), out.size());
  return out;
}

}  // namespace qb
