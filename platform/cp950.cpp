#include "platform/cp950.h"

#include <iconv.h>

#include <cerrno>
#include <stdexcept>

namespace qb {
namespace {

class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error(std::string("iconv cannot convert to ") + to);
  }
  ~Converter() { iconv_close(cd_); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts `in`; on a sequence it cannot convert, writes `bad` (as target bytes) and skips
  // `skip` input bytes, then goes on.
  std::string run(std::string_view in, std::string_view bad, std::size_t skip) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    std::string out;
    out.resize(in.size() * 2 + 16);
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    std::size_t used = 0;
    while (srcLeft > 0) {
      char* dst = out.data() + used;
      std::size_t dstLeft = out.size() - used;
      std::size_t r = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
      used = out.size() - dstLeft;
      if (r != static_cast<std::size_t>(-1)) break;
      if (errno == E2BIG) {
        out.resize(out.size() * 2);
        continue;
      }
      // EILSEQ or EINVAL (a sequence cut short at the end): replace and skip.
      std::size_t n = std::min(skip, srcLeft);
      src += n;
      srcLeft -= n;
      if (out.size() - used < bad.size()) out.resize(out.size() * 2 + bad.size());
      out.replace(used, bad.size(), bad);
      used += bad.size();
      iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    }
    out.resize(used);
    return out;
  }

 private:
  iconv_t cd_;
};

}  // namespace

std::string toCp950(const QString& text) {
  if (text.isEmpty()) return std::string();
  thread_local Converter conv("CP950", "UTF-16LE");
  const std::string_view in(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
  std::string out;
  // Convert per character group so that a surrogate pair skips as a whole.
  std::size_t i = 0;
  const std::size_t n = static_cast<std::size_t>(text.size());
  std::size_t runStart = 0;
  auto flush = [&](std::size_t end) {
    if (end > runStart) out += conv.run(in.substr(runStart * 2, (end - runStart) * 2), "?", 2);
  };
  while (i < n) {
    const QChar c = text.at(static_cast<qsizetype>(i));
    if (c.isHighSurrogate() && i + 1 < n && text.at(static_cast<qsizetype>(i + 1)).isLowSurrogate()) {
      flush(i);
      out += conv.run(in.substr(i * 2, 4), "?", 4);
      i += 2;
      runStart = i;
      continue;
    }
    ++i;
  }
  flush(n);
  return out;
}

QString fromCp950(std::string_view bytes) {
  if (bytes.empty()) return QString();
  thread_local Converter conv("UTF-16LE", "CP950");
  static const char replacement[2] = {'\xFD', '\xFF'};  // U+FFFD in UTF-16LE
  const std::string out = conv.run(bytes, std::string_view(replacement, 2), 1);
  return QString(reinterpret_cast<const QChar*>(out.data()), static_cast<qsizetype>(out.size() / 2));
}

std::size_t cp950Length(const QString& text) { return toCp950(text).size(); }

std::size_t cp950Boundary(std::string_view bytes, std::size_t n) {
  if (n >= bytes.size()) return bytes.size();
  std::size_t i = 0;
  while (i < n) {
    std::size_t width = isCp950LeadByte(static_cast<unsigned char>(bytes[i])) && i + 1 < bytes.size() ? 2 : 1;
    if (i + width > n) break;
    i += width;
  }
  return i;
}

std::size_t cp950CharStart(std::string_view bytes, std::size_t pos) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    std::size_t width = isCp950LeadByte(static_cast<unsigned char>(bytes[i])) && i + 1 < bytes.size() ? 2 : 1;
    if (pos < i + width) return i;
    i += width;
  }
  return pos;
}

namespace {
std::string mapAscii(std::string_view bytes, char from, char to, int delta) {
  std::string out(bytes);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(out[i]);
    if (isCp950LeadByte(c)) {
      ++i;  // skip the trail byte
      continue;
    }
    if (out[i] >= from && out[i] <= to) out[i] = static_cast<char>(out[i] + delta);
  }
  return out;
}
}  // namespace

std::string cp950Upper(std::string_view bytes) { return mapAscii(bytes, 'a', 'z', 'A' - 'a'); }

std::string cp950Lower(std::string_view bytes) { return mapAscii(bytes, 'A', 'Z', 'a' - 'A'); }

}  // namespace qb
