/*
 * Turns a help path below a root, a local file or a web or mail link into one call of
 * seam().shellOpen, after checks that return false without calling the shell. openUnderRoot builds
 * its path with pathUnderRoot and then goes through openDocument, which also requires the file to
 * exist.
 */
#include "platform/shell_open.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QUrl>

#include "platform/seam.h"

namespace qb {

QString pathUnderRoot(const QString& rootPath, const QString& relative) {
  QString rel = relative;
  rel.replace('\\', '/');
  while (rel.startsWith('/')) rel.remove(0, 1);
  // Backslashes become slashes and leading slashes go, so "\help\login.htm" reads as
  // "help/login.htm"; any colon, as in a drive letter, is refused.
  if (rel.isEmpty() || QDir::isAbsolutePath(rel) || rel.contains(':')) return QString();
  const QStringList parts = rel.split('/', Qt::SkipEmptyParts);
  for (const QString& part : parts)
    if (part == "..") return QString();
  // An empty root resolves against ".", and empty parts such as the one in "a//b" were dropped by
  // the split.
  return QDir(rootPath.isEmpty() ? QStringLiteral(".") : rootPath).filePath(parts.join('/'));
}

bool openUnderRoot(const QString& rootPath, const QString& relative, QWidget* parent) {
  const QString path = pathUnderRoot(rootPath, relative);
  if (path.isEmpty()) return false;
  return openDocument(path, parent);
}

bool openDocument(const QString& path, QWidget* parent) {
  QFileInfo info(path);
  if (path.isEmpty() || !info.exists()) return false;
  return seam().shellOpen(QUrl::fromLocalFile(info.absoluteFilePath()), parent);
}

bool openLink(const QString& link, QWidget* parent) {
  const QUrl url(link.trimmed(), QUrl::StrictMode);
  if (!url.isValid()) return false;
  const QString scheme = url.scheme().toLower();
  if (scheme == "mailto") {
    if (url.path().isEmpty()) return false;
  } else if (scheme == "http" || scheme == "https") {
    if (url.host().isEmpty()) return false;
  } else {
    return false;
  }
  return seam().shellOpen(url, parent);
}

}  // namespace qb
