#include "platform/safe_file_write.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace qb {

bool replaceFileSafely(const QString& target, const std::function<bool(const QString&, QString*)>& write,
                       QString* error) {
  QString reason;
  QFileInfo info(target);
  QTemporaryFile temp(info.absoluteDir().filePath(QStringLiteral(".") + info.fileName() + QStringLiteral(".XXXXXX")));
  temp.setAutoRemove(false);
  if (!temp.open()) {
    if (error) *error = temp.errorString();
    return false;
  }
  const QString tempPath = temp.fileName();
  mode_t mode;
  struct stat st;
  if (::stat(QFile::encodeName(info.absoluteFilePath()).constData(), &st) == 0) {
    mode = st.st_mode & 07777;
  } else {
    mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  temp.close();
  bool ok = write(tempPath, &reason);
  if (ok) {
    QByteArray from = QFile::encodeName(tempPath);
    QByteArray to = QFile::encodeName(info.absoluteFilePath());
    if (std::rename(from.constData(), to.constData()) != 0) {
      ok = false;
      reason = QString::fromLocal8Bit(std::strerror(errno));
    } else {
      // The temporary file was made private: give the result the permissions of the file
      // it replaced, or those of a newly created file.
      ::chmod(to.constData(), mode);
    }
  }
  if (!ok) {
    QFile::remove(tempPath);
    if (error) *error = reason.isEmpty() ? QStringLiteral("write failed") : reason;
  }
  return ok;
}

}  // namespace qb
