#pragma once
// What the report window tests share: the fixture (the window test's, with the scripted seam at
// 10 March 2024 09:30, two amount decimals and the database open), a grid column read back, an
// outside tool's output and a workbook's rows read back.

#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>

#include "platform/string_grid.h"
#include "run_python.h"
#include "window_test.h"

namespace qbtest {

class ReportWindowFixture : public WindowTest {
 protected:
  ReportWindowFixture() {
    priceDecimals = 2;
    ui.setNow(QDateTime(QDate(2024, 3, 10), QTime(9, 30)));
    openDatabase();
  }
};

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

// The rows of a workbook's first sheet, read by an independent reader: one line per row, cells
// joined by "|", empty cells empty.
inline QString sheetRows(const QString& book) {
  const QString dump =
      "import openpyxl, sys\n"
      "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
      "for row in ws.iter_rows(min_row=1, max_row=ws.max_row, max_col=ws.max_column):\n"
      "  print('|'.join('' if c.value is None else str(c.value) for c in row))\n";
  return runPython(dump, {book});
}

}  // namespace qbtest
