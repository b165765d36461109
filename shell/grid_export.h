#pragma once
// The export action of the list and report windows: their grid into an Excel workbook.
//
// exportGridToExcel(window, table, actionPanel, variant): the window's plain table (the record
// ids are not written; every column is). The form with a grid (for a window not yet filled
// from a table) is the same, its grid's column 0 (the hidden object id) left out.
// 1. Nothing while `actionPanel` (when given) is hidden: the window serves as a picker.
// 2. A table without data rows (only its title rows): "沒有資料." and stop.
// 3. The save dialog (filter "Excel File|*.xlsx", default extension ".xlsx"); a cancel stops.
//    A name chosen with ".xls" becomes ".xlsx" (workbookFileName, vex_excel.h): the file
//    written, asked about and named in the messages below.
// 4. An existing file: "檔案存在, 取代它嗎?"; no stops. The old file is not deleted here:
//    it is replaced only once the new workbook is complete.
// 5. With the busy cursor, every row from 0 (the titles) and every column from 1 (the
//    hidden object-id column 0 is left out) goes into sheet row r + 1, column c through
//    TVexExcel::setCellValue (numbers become numbers). Variants: without the title row,
//    grid row r (from 1) goes to sheet row r; extra columns follow the grid's columns
//    (their titles in the title row, their cells from `extraCells` for each data row);
//    `lastColumn` (>= 1) writes the grid's columns 1 .. lastColumn only; `firstColumn` 0 writes
//    a grid's column 0 as well, into sheet column 1, the others shifted right by one (a table
//    always writes from its column 0, so lastColumn 0 is its first column); `beforeWrite` runs
//    after the questions, just before the cells are read (a list bringing its cells up to
//    date).
// 6. Success: (rows - 1) + "資料已成功輸出到" + file + ", 開啟嗎?"; yes opens the file
//    with the shell. A failure says so ("資料未能輸出到" + file + ".") and asks nothing.
// Returns true when the workbook was written.
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;
namespace qb {
class StringGrid;
class GridTable;
}

struct GridExportVariant {
  bool titleRow = true;
  int lastColumn = -1;  // -1: every column; counted as the grid's (or table's) columns
  int firstColumn = 1;  // grids only: 0 writes column 0 too (a grid without an object-id column)
  std::function<void()> beforeWrite;
  QStringList extraTitles;
  std::function<QStringList(int gridRow)> extraCells;
};

bool exportGridToExcel(QWidget* window, const qb::GridTable& table, const QWidget* actionPanel = nullptr,
                       const GridExportVariant& variant = {});
bool exportGridToExcel(QWidget* window, const qb::StringGrid& grid, const QWidget* actionPanel = nullptr,
                       const GridExportVariant& variant = {});

// The question after a finished export; yes opens `fileName` with the shell.
void offerToOpenExport(const QString& question, const QString& fileName, QWidget* window);

// The busy cursor for the lifetime of the object.
class BusyCursor {
 public:
  BusyCursor();
  ~BusyCursor();
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};
