#pragma once
// The grid's file writers and its comma-separated reader.
//
// Each writer writes rows 0 .. rowCount() - 1 and columns 0 .. colCount() - 1 of a grid, or of
// the same texts given as a GridText (a window's plain table, without a widget),
// as UTF-8 text and replaces the file only once the new one is complete (an existing
// file stays untouched on failure). They return false with a reason in `*error`.
// - saveGridCsv: one line per row ending in CR LF; a field holding a comma, a quote or a
//   line break is quoted, its quotes doubled.
// - saveGridHtml: a complete HTML page with one table; the fixed rows form the table
//   head (th cells); column widths from the grid; `borders` draws the cell borders.
// - saveGridDocument: a word-processor document (rich text format) with one table whose
//   column widths follow the grid; the fixed rows are bold; `borders` draws cell borders.
// - loadGridCsv: reads such a file (a leading byte-order mark is skipped, quoted fields
//   may hold commas, quotes and line breaks) into the grid: the row and column counts
//   become those of the file (at least 1 each).
#include <QString>
#include <QStringList>
#include <vector>

namespace qb {

class StringGrid;

// The texts a writer reads: rows of cells (a missing cell reads as empty), one width in pixels per
// column (the column count), and the number of leading fixed rows.
class GridText {
 public:
  GridText(std::vector<QStringList> rows, std::vector<int> widths, int fixedRows);
  explicit GridText(const StringGrid& grid);
  int rowCount() const { return static_cast<int>(rows_.size()); }
  int colCount() const { return static_cast<int>(widths_.size()); }
  int fixedRows() const { return fixedRows_; }
  int colWidth(int col) const { return widths_.at(static_cast<std::size_t>(col)); }
  QString cell(int col, int row) const;

 private:
  std::vector<QStringList> rows_;
  std::vector<int> widths_;
  int fixedRows_;
};

bool saveGridCsv(const GridText& grid, const QString& fileName, QString* error = nullptr);
bool saveGridHtml(const GridText& grid, const QString& fileName, bool borders, QString* error = nullptr);
bool saveGridDocument(const GridText& grid, const QString& fileName, bool borders, QString* error = nullptr);
bool saveGridCsv(const StringGrid& grid, const QString& fileName, QString* error = nullptr);
bool saveGridHtml(const StringGrid& grid, const QString& fileName, bool borders, QString* error = nullptr);
bool saveGridDocument(const StringGrid& grid, const QString& fileName, bool borders, QString* error = nullptr);
bool loadGridCsv(StringGrid& grid, const QString& fileName, QString* error = nullptr);

}  // namespace qb
