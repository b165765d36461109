#include "model/cp950_text.h"

#include <iconv.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <stdexcept>
#include <string>

#include "engine286/text_bytes.h"

namespace qb {
namespace {

static_assert(std::endian::native == std::endian::little, "UTF-16 text is converted as UTF-16LE");

// One iconv conversion, opened once by the thread that uses it and kept until the thread ends.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error(std::string("iconv cannot convert to ") + to);
  }
  ~Converter() { iconv_close(cd_); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts the bytes `in` into a string of the target code's units (char or char16_t). On a
  // sequence it cannot convert (or one cut short at the end) it writes `bad` and skips
  // skip(rest) input bytes (at least one), then goes on.
  template <class Out, class Skip>
  Out run(std::string_view in, std::basic_string_view<typename Out::value_type> bad, Skip skip) {
    constexpr std::size_t unit = sizeof(typename Out::value_type);
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // the initial state, whatever the last call left
    Out out(in.size() * 2 + 16, 0);
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    std::size_t used = 0;  // units written
    while (srcLeft > 0) {
      char* dst = reinterpret_cast<char*>(out.data() + used);
      std::size_t dstLeft = (out.size() - used) * unit;
      const std::size_t r = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
      used = out.size() - dstLeft / unit;
      if (r != static_cast<std::size_t>(-1)) break;
      if (errno == E2BIG) {
        out.resize(out.size() * 2);
        continue;
      }
      // EILSEQ, or EINVAL for a sequence cut short at the end: replace and skip.
      const std::size_t n = std::min(std::max<std::size_t>(skip(std::string_view(src, srcLeft)), 1), srcLeft);
      src += n;
      srcLeft -= n;
      out.resize(std::max(out.size(), used + bad.size() + srcLeft * 2 + 16));
      std::copy(bad.begin(), bad.end(), out.begin() + static_cast<std::ptrdiff_t>(used));
      used += bad.size();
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

// Length of the UTF-8 sequence that starts with `lead` (1 for a byte that starts none).
std::size_t utf8Length(unsigned char lead) {
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
  if (lead >= 0xC2) return 2;
  return 1;
}

// Bytes of the UTF-16LE character that starts `rest`: a surrogate pair is skipped as a whole.
std::size_t utf16Length(std::string_view rest) {
  auto at = [&](std::size_t i) {
    return static_cast<unsigned>(static_cast<unsigned char>(rest[i])) |
           static_cast<unsigned>(static_cast<unsigned char>(rest[i + 1])) << 8;
  };
  if (rest.size() >= 4 && at(0) >= 0xD800 && at(0) <= 0xDBFF && at(2) >= 0xDC00 && at(2) <= 0xDFFF) return 4;
  return 2;
}

std::size_t oneByte(std::string_view) { return 1; }

}  // namespace

std::string utf8FromCp950(std::string_view bytes) {
  if (bytes.empty()) return {};
  return fromCp950ToUtf8().run<std::string>(bytes, "\xEF\xBF\xBD", oneByte);
}

std::string cp950FromUtf8(std::string_view text) {
  if (text.empty()) return {};
  return fromUtf8ToCp950().run<std::string>(
      text, "?", [](std::string_view rest) { return utf8Length(static_cast<unsigned char>(rest[0])); });
}

std::u16string utf16FromCp950(std::string_view bytes) {
  if (bytes.empty()) return {};
  return fromCp950ToUtf16().run<std::u16string>(bytes, u"\uFFFD", oneByte);
}

std::string cp950FromUtf16(const char16_t* text, std::size_t size) {
  if (size == 0) return {};
  const std::string_view in(reinterpret_cast<const char*>(text), size * sizeof(char16_t));
  return fromUtf16ToCp950().run<std::string>(in, "?", utf16Length);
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
