/*
 * Adapts replaceFile to Qt: it turns the target into an absolute path in local encoding, hands the
 * caller's writer the decoded temporary name, and brings the reason for a failure back as a
 * QString.
 */
#include "platform/safe_file_write.h"

#include <QFile>
#include <QFileInfo>

#include "platform/files/replacing_file.h"

namespace qb {

bool replaceFileSafely(const QString& target, const std::function<bool(const QString&, QString*)>& write,
                       QString* error) {
  std::string reason;
  const bool ok = replaceFile(
      QFile::encodeName(QFileInfo(target).absoluteFilePath()).toStdString(),
      [&](const std::string& temp, std::string* err) {
        QString text;
        const bool written = write(QFile::decodeName(QByteArray::fromStdString(temp)), &text);
        // A failed write passes its error text on as replaceFile's reason.
        if (!written) *err = text.toStdString();
        return written;
      },
      &reason);
  if (!ok && error != nullptr) *error = QString::fromStdString(reason);
  return ok;
}

}  // namespace qb
