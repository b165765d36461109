#pragma once
// What the report window tests share: a grid column read back, and an outside tool's output.

#include <QProcess>
#include <QStringList>

#include "platform/string_grid.h"

namespace qbtest {

inline QStringList column(const qb::StringGrid& g, int col) {
  QStringList out;
  for (int r = 0; r < g.rowCount(); ++r) out << g.cell(col, r);
  return out;
}

// The program's standard output, or "ERROR: " and its error output when it fails.
inline QString run(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  if (!p.waitForFinished(30000) || p.exitCode() != 0) return "ERROR: " + QString::fromUtf8(p.readAllStandardError());
  return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace qbtest
