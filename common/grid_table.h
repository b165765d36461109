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
//   (UTF-8 literals in the source), numbers (qb::formatNumber, common/number_rule.h) and
//   record texts are all alike, the grid shows a cell with QString::fromUtf8, and tests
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
// - Storage: the texts of every cell stand one after the other in one buffer of the table and a
//   cell is a place in it, so a row costs no allocation of its own and a table of a million rows
//   fills in time linear in its rows (builders that know their size reserve it first). cell()
//   gives a view into that buffer, valid until the next row is added or cell set; a sort moves
//   the rows' places, never their texts.
// - Sorting reorders the data rows only (title rows never move) by one column, stably:
//   - SortKind::Text: by the bytes of the UTF-8 text, which is the order of the characters' code
//     points (so digits before capitals before small letters before Chinese characters);
//   - SortKind::Number: by the value the text reads as (commas ignored, as qb::readNumber); an
//     empty cell or a text that is no number counts as 0.
//   Totals rows stay last in their own order. Descending is the exact reverse order of
//   ascending except that equal keys keep their order.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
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

  // Makes room for `rows` more rows holding `textBytes` more bytes of text, so that filling them
  // moves nothing.
  void reserve(int rows, std::size_t textBytes);

  // Adds a title row after the existing ones. Throws std::logic_error once a data row exists.
  void addTitleRow(std::vector<std::string> cells);
  // Appends a data row for the record `id`; gives its row number. The texts are copied into the
  // table (a braced list of texts, numbers' views and literals takes the second form).
  int addRow(RecordId id, const std::vector<std::string>& cells);
  int addRow(RecordId id, std::initializer_list<std::string_view> cells);
  // Appends a data row of empty cells for the record `id` (0 = none), to be filled with setCell.
  int addRow(RecordId id = 0);
  // Appends a totals row (id 0, kept last by sorting); gives its row number.
  int addTotalsRow(const std::vector<std::string>& cells);
  int addTotalsRow(std::initializer_list<std::string_view> cells);
  // Removes every data row; columns and title rows stay.
  void clearRows();
  // Removes one data row (a title row cannot be removed: std::out_of_range).
  void removeRow(int row);

  std::string_view cell(int col, int row) const { return text(cellAt(col, row)); }
  void setCell(int col, int row, std::string_view text);
  // A copy of a row's texts.
  std::vector<std::string> rowCells(int row) const;

  // The record of a row: 0 for title and totals rows.
  RecordId recordId(int row) const { return rowAt(row).id; }
  bool isTotalsRow(int row) const { return rowAt(row).totals; }
  bool isTitleRow(int row) const { return row >= 0 && row < titleRows_; }
  // The first data row of the record `id`, or -1 (also for id 0).
  int rowOf(RecordId id) const;

  // Sorts by a column in the column's own kind, or in the kind given (see the contract).
  void sortBy(int col, bool ascending = true) { sortBy(col, column(col).sort, ascending); }
  void sortBy(int col, SortKind kind, bool ascending = true);
  // The last sort (-1 before the first one).
  int sortColumn() const { return sortColumn_; }
  bool sortAscending() const { return sortAscending_; }

  // Equal columns, layout, last sort and rows (texts, ids, totals marks).
  bool operator==(const GridTable& other) const;

 private:
  // A text in the buffer.
  struct Cell {
    std::uint32_t at = 0;
    std::uint32_t size = 0;
  };
  // A row: its cells are cells_[first .. first + columnCount()).
  struct Row {
    std::size_t first = 0;
    RecordId id = 0;
    bool totals = false;
  };
  static std::size_t index(int i);
  const Row& rowAt(int row) const { return rows_.at(index(row)); }
  const Cell& cellAt(int col, int row) const;
  std::string_view text(const Cell& c) const { return std::string_view(text_).substr(c.at, c.size); }
  bool inBuffer(std::string_view text) const;
  Cell store(std::string_view text);
  template <class Texts>
  int append(RecordId id, bool totals, const Texts& cells);

  std::vector<Column> columns_;
  std::vector<Row> rows_;
  std::vector<Cell> cells_;
  std::string text_;  // every cell's text, one after the other
  int titleRows_ = 0;
  int rowHeight_ = 24;
  int hiddenColumnWidth_ = 0;
  int sortColumn_ = -1;
  bool sortAscending_ = true;
};

}  // namespace qb
