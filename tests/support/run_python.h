#pragma once
// Runs a short script with the system's Python (Debian's, with its packages such as
// openpyxl) and returns what it printed; a failed run gives "ERROR: " and its errors.
// Tests use it to read the program's output files with an independent reader.
#include <QProcess>
#include <QString>
#include <QStringList>

namespace qbtest {

inline QString runPython(const QString& script, const QStringList& args = {}) {
  QProcess p;
  QStringList all{QStringLiteral("-c"), script};
  all << args;
  p.start(QStringLiteral("/usr/bin/python3"), all);
  if (!p.waitForFinished(30000) || p.exitCode() != 0)
    return QStringLiteral("ERROR: ") + QString::fromUtf8(p.readAllStandardError());
  return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace qbtest
