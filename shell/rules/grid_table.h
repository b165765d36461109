#pragma once
// GridTable: the plain table behind every grid window, its printout and its export.
//
// A window's rules fill a GridTable from the records (through typed cursors and bound queries);
// the window shows it in its qb::StringGrid with showTable (shell/table_grid.h) and hands the
// same table to print (runPrintPreview, shell/print_preview_form.h) and to export
// (exportGridToExcel, shell/grid_export.h). Nothing reads a table back out of a widget, and a
// window finds the record of a row with recordId(row), never by parsing a cell.
//
// Contract:
// - Text: every cell is UTF-8 text. Records hold code page 950 bytes: the rules convert a stored
//   text when they put it in a cell (qb::utf8FromCp950, model/cp950_text.h), so that column titles
//   (UTF-8 literals in the source), numbers (qb::formatNumber, shell/rules/number_rule.h) and
//   record texts are all alike, the grid shows a cell with QString::fromStdString, and tests
//   compare cells with plain literals. Byte counts of the cut and wrap rules are counted on the
//   stored text before it is converted.
// - Columns: set once by the constructor (or setColumns, which empties the table): a title and a
//   width in screen pixels (96 per inch). The record id is not a column (hiddenColumnWidth keeps
//   the width of the grid's hidden id column). Every row is rowHeight() pixels high on screen and
//   on paper (24 unless set).
// - Rows: numbered from 0. The first titleRows() rows are title rows (fixed rows of the grid,
//   repeated on every printed page): the constructor adds one holding the column titles;
//   addTitleRow adds more, only before the first data row. Data rows follow, each with a hidden
//   record id (the object id of its record; 0 = none). A totals row is a data row with id 0 that
//   sorting keeps after every other data row.
// - Every row has exactly columnCount() cells: a row given fewer texts is filled up with empty
//   cells; more texts than columns, a column or row out of range, throw std::out_of_range.
// - Sorting reorders the data rows only (title rows never move) by one column, stably:
//   - SortKind::Text: by the bytes of the UTF-8 text, which is the order of the characters' code
//     points (so digits before capitals before small letters before Chinese characters);
//   - SortKind::Number: by the value the text reads as (commas ignored, as qb::readNumber); an
//     empty cell or a text that is no number counts as 0.
//   Totals rows stay last in their own order. Descending is the exact reverse order of
//   ascending except that equal keys keep their order.

#include <cstdint>
#include <string>
#include <vector>

namespace qb {

enum class SortKind { Text, Number };

class GridTable {
 public:
  using RecordId = std::uint32_t;  // object id of a record; 0 = none

  struct Column {
    std::string title;
    int width = 64;  // screen pixels
    SortKind sort = SortKind::Text;  // the order a click on the title sorts by
    bool operator==(const Column&) const = default;
  };

  GridTable() = default;
  // The columns and one title row of their titles.
  explicit GridTable(std::vector<Column> columns);
  // Replaces the columns; the table holds only the title row of their titles afterwards.
  void setColumns(std::vector<Column> columns);

  int columnCount() const { return static_cast<int>(columns_.size()); }
  const Column& column(int col) const { return columns_.at(index(col)); }
  int columnWidth(int col) const { return column(col).width; }
  void setColumnWidth(int col, int pixels) { columns_.at(index(col)).width = pixels; }
  // The width of the window's grid: every column's width plus the hidden first column's. The
  // print rule compares it with its landscape limit.
  int totalWidth() const;
  // The hidden first column of a list or report grid, before the table's columns: the record id
  // (1 pixel; the ids themselves are the rows' record ids) or a report's sort key. It holds no cell
  // of the table; only its width counts. 0 (the default) for a grid without one.
  static constexpr int kIdColumnWidth = 1;  // the hidden record-id column of a list
  int hiddenColumnWidth() const { return hiddenColumnWidth_; }
  void setHiddenColumnWidth(int pixels) { hiddenColumnWidth_ = pixels; }
  int rowHeight() const { return rowHeight_; }
  void setRowHeight(int pixels) { rowHeight_ = pixels; }

  int rowCount() const { return static_cast<int>(rows_.size()); }  // title rows included
  int titleRows() const { return titleRows_; }
  int dataRowCount() const { return rowCount() - titleRows_; }

  // Adds a title row after the existing ones. Throws std::logic_error once a data row exists.
  void addTitleRow(std::vector<std::string> cells);
  // Appends a data row for the record `id`; gives its row number.
  int addRow(RecordId id, std::vector<std::string> cells);
  // Appends a totals row (id 0, kept last by sorting); gives its row number.
  int addTotalsRow(std::vector<std::string> cells);
  // Removes every data row; columns and title rows stay.
  void clearRows();
  // Removes one data row (a title row cannot be removed: std::out_of_range).
  void removeRow(int row);

  const std::string& cell(int col, int row) const { return rows_.at(index(row)).cells.at(index(col)); }
  void setCell(int col, int row, std::string text);
  const std::vector<std::string>& rowCells(int row) const { return rows_.at(index(row)).cells; }

  // The record of a row: 0 for title and totals rows.
  RecordId recordId(int row) const { return rows_.at(index(row)).id; }
  bool isTotalsRow(int row) const { return rows_.at(index(row)).totals; }
  bool isTitleRow(int row) const { return row >= 0 && row < titleRows_; }
  // The first data row of the record `id`, or -1 (also for id 0).
  int rowOf(RecordId id) const;

  // Sorts by a column in the column's own kind, or in the kind given (see the contract).
  void sortBy(int col, bool ascending = true) { sortBy(col, column(col).sort, ascending); }
  void sortBy(int col, SortKind kind, bool ascending = true);
  // The last sort (-1 before the first one).
  int sortColumn() const { return sortColumn_; }
  bool sortAscending() const { return sortAscending_; }

  bool operator==(const GridTable&) const = default;

 private:
  struct Row {
    std::vector<std::string> cells;
    RecordId id = 0;
    bool totals = false;
    bool operator==(const Row&) const = default;
  };
  static std::size_t index(int i);
  int append(Row row);
  std::vector<std::string> sized(std::vector<std::string> cells) const;

  std::vector<Column> columns_;
  std::vector<Row> rows_;
  int titleRows_ = 0;
  int rowHeight_ = 24;
  int hiddenColumnWidth_ = 0;
  int sortColumn_ = -1;
  bool sortAscending_ = true;
};

}  // namespace qb
