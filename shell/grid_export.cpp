/*
 * Exports a grid's table to a new .xlsx workbook, then offers to open the file. Both
 * exportGridToExcel overloads go through exportTable. It checks that the action panel is shown and
 * that there are data rows, asks for a file name, writes the cells under a busy cursor and reports
 * the outcome. A GridExportVariant can run a step before writing, skip the title row, stop at a
 * last column and add extra columns after the table's own.
 */
#include "shell/grid_export.h"

#include <QApplication>
#include <QFileInfo>
#include <QWidget>
#include <algorithm>

#include "platform/dialogs.h"
#include "platform/seam.h"
#include "platform/shell_open.h"
#include "platform/string_grid.h"
#include "shell/table_grid.h"
#include "shell/vex_excel.h"

// The destructor restores the cursor, so leaving the write block, even by an exception, ends the
// wait cursor.
BusyCursor::BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
BusyCursor::~BusyCursor() { QApplication::restoreOverrideCursor(); }

void offerToOpenExport(const QString& question, const QString& fileName, QWidget* window) {
  if (askYesNo(question, window)) qb::openDocument(fileName, window);
}

namespace {

// Writes the table's columns from `firstColumn` on (sheet column 1 is table column firstColumn).
// `read` gives the table; it is read again after the variant's beforeWrite.
bool exportTable(QWidget* window, const std::function<qb::GridTable()>& read, int firstColumn,
                 const QWidget* actionPanel, const GridExportVariant& variant) {
  // A hidden action panel (the picker use) makes the export do nothing and return false without a
  // message.
  if (actionPanel && actionPanel->isHidden()) return false;
  qb::GridTable table = read();
  if (table.dataRowCount() <= 0) {
    showMessageBox(QStringLiteral("沒有資料."), window);
    return false;
  }
  qb::FileChoice choice(qb::FileChoice::Save, QString(), QStringLiteral("Excel File|*.xlsx"), QStringLiteral(".xlsx"));
  if (!qb::seam().chooseFile(choice, window)) return false;
  // The chosen name goes through workbookFileName before the existence check, so the overwrite
  // question is about the file that is actually written.
  const QString fileName = workbookFileName(choice.fileName);
  if (QFileInfo::exists(fileName) && !askYesNo(QStringLiteral("檔案存在, 取代它嗎?"), window)) return false;

  QString error;
  bool written;
  {
    BusyCursor busy;
    if (variant.beforeWrite) {
      variant.beforeWrite();
      // The table is read again because beforeWrite may change what the grid holds.
      table = read();
    }
    TVexExcel excel(fileName);
    excel.newWorkbook();  // never build on the old file's contents
    excel.setVisible(false);
    // With titleRow, table row r goes to sheet row r + 1, title row included; without it, row 0 is
    // skipped and row r goes to sheet row r.
    const int firstRow = variant.titleRow ? 0 : 1;
    const int rowShift = variant.titleRow ? 1 : 0;
    const int shift = 1 - firstColumn;  // table column c goes to sheet column c + shift
    // cols is one past the last table column written: lastColumn 3 of a 6-column table gives 4,
    // and a lastColumn before firstColumn writes every column.
    const int cols =
        variant.lastColumn >= firstColumn ? std::min(variant.lastColumn + 1, table.columnCount()) : table.columnCount();
    for (int c = firstColumn; c < cols; ++c) excel.setColumnPixels(c + shift, table.columnWidth(c));
    for (int r = firstRow; r < table.rowCount(); ++r) {
      for (int c = firstColumn; c < cols; ++c)
        excel.setCellValue(c + shift, r + rowShift, QString::fromUtf8(table.cell(c, r)));
      QStringList extra;
      if (r == 0)
        extra = variant.extraTitles;
      else if (variant.extraCells)
        extra = variant.extraCells(r);
      // Extra cells follow the last written column: with cols 4 and shift 1 they start at sheet
      // column 5. extraTitles apply to row 0 only, so they are written only with titleRow.
      for (int i = 0; i < extra.size(); ++i) excel.setCellValue(cols + shift + i, r + rowShift, extra[i]);
    }
    written = excel.save(fileName, &error);
    excel.quit();
  }
  if (!written) {
    showMessageBox(QStringLiteral("資料未能輸出到") + fileName + QStringLiteral("."), window);
    return false;
  }
  // The count leaves out row 0, the title row.
  offerToOpenExport(QString::number(table.rowCount() - 1) + QStringLiteral("資料已成功輸出到") + fileName +
                        QStringLiteral(", 開啟嗎?"),
                    fileName, window);
  return true;
}

}  // namespace

bool exportGridToExcel(QWidget* window, const qb::GridTable& table, const QWidget* actionPanel,
                       const GridExportVariant& variant) {
  return exportTable(window, [&table] { return table; }, 0, actionPanel, variant);
}

bool exportGridToExcel(QWidget* window, const qb::StringGrid& grid, const QWidget* actionPanel,
                       const GridExportVariant& variant) {
  // A StringGrid's column 0 is skipped unless the variant's firstColumn is 0, whereas a GridTable
  // always exports from column 0.
  return exportTable(window, [&grid] { return tableOfGrid(grid); }, variant.firstColumn == 0 ? 0 : 1, actionPanel,
                     variant);
}
