#include "model/cp950_text.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <string>

namespace qb {
namespace {

// Length of the UTF-8 sequence that starts with `lead` (1 for a byte that starts none).
std::size_t utf8Length(unsigned char lead) {
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
  if (lead >= 0xC2) return 2;
  return 1;
}

// Converts `in` from one code to the other; a sequence iconv refuses becomes `bad`, and the
// input goes on after `skip(rest)` bytes.
template <class Skip>
std::string convert(const char* to, const char* from, std::string_view in, std::string_view bad, Skip skip) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error(std::string("iconv cannot convert to ") + to);
  std::string out(in.size() * 2 + 16, '\0');
  char* src = const_cast<char*>(in.data());
  std::size_t srcLeft = in.size();
  std::size_t used = 0;
  while (srcLeft > 0) {
    char* dst = out.data() + used;
    std::size_t dstLeft = out.size() - used;
    const std::size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    used = out.size() - dstLeft;
    if (r != static_cast<std::size_t>(-1)) break;
    if (errno == E2BIG) {
      out.resize(out.size() * 2);
      continue;
    }
    const std::size_t n = std::min(skip(std::string_view(src, srcLeft)), srcLeft);
    src += n;
    srcLeft -= n;
    out.resize(std::max(out.size(), used + bad.size() + srcLeft * 2 + 16));
    out.replace(used, bad.size(), bad);
    used += bad.size();
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  iconv_close(cd);
  out.resize(used);
  return out;
}

}  // namespace

std::string utf8FromCp950(std::string_view bytes) {
  return convert("UTF-8", "CP950", bytes, "\xEF\xBF\xBD", [](std::string_view) { return std::size_t{1}; });
}

std::string cp950FromUtf8(std::string_view text) {
  return convert("CP950", "UTF-8", text, "?",
                 [](std::string_view rest) { return utf8Length(static_cast<unsigned char>(rest[0])); });
}

}  // namespace qb
