/*
 * Adapts QString to the UTF-16 code page 950 converter by passing the string's UTF-16 units and
 * their count. The checking functions all go through writeCp950 and read either its refused
 * character or its bytes.
 */
#include "platform/cp950.h"

namespace qb {

Cp950Written writeCp950(const QString& text) {
  return writeCp950FromUtf16(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size()));
}

std::string toCp950(const QString& text) {
  return cp950FromUtf16(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size()));
}

std::optional<std::string> searchCp950(const QString& text) {
  Cp950Written w = writeCp950(text);
  // Bytes that hold "?" for a refused character are never returned, so such a search matches
  // nothing.
  if (!w.stored()) return std::nullopt;
  return std::move(w.bytes);
}

QString unstorableCharacter(const QString& text) { return QString::fromStdString(writeCp950(text).refused); }

QString unstorableMessage(const QString& text) {
  const Cp950Written w = writeCp950(text);
  if (w.stored()) return {};
  return QString::fromStdString(unstorableMessage(w.refused));
}

QString fromCp950(std::string_view bytes) {
  const std::u16string text = utf16FromCp950(bytes);
  // Each UTF-16 unit maps one to one onto a QChar, so the converter's output is taken as is.
  return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

std::size_t cp950Length(const QString& text) { return writeCp950(text).bytes.size(); }

}  // namespace qb
