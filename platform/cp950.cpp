#include "platform/cp950.h"

namespace qb {

std::string toCp950(const QString& text) {
  return cp950FromUtf16(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size()));
}

QString fromCp950(std::string_view bytes) {
  const std::u16string text = utf16FromCp950(bytes);
  return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

std::size_t cp950Length(const QString& text) { return toCp950(text).size(); }

}  // namespace qb
