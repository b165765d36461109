/*
 * Bridges a qb::GridTable and the qb::StringGrid that shows it: showTable copies widths, title
 * rows and cell texts into the grid, optionally behind a leading id column, and the sort and draw
 * hooks installed here keep calling back into that same grid and table. Grid rows match table rows
 * one to one, so record lookups go through the table's row indices. Widths flow back through
 * takeColumnWidths, and restoreListWidths and storeListWidths persist them in ShellRecords with
 * the hidden column at stored index 0.
 */
#include "shell/table_grid.h"

#include <QPainter>
#include <algorithm>

#include "shell/rules/shell_records.h"

namespace {
// Offset of table column 0 in the grid: 1 when the id column takes grid column 0.
int firstTableColumn(IdColumn id) { return id == IdColumn::Shown ? 1 : 0; }
}  // namespace

void showTable(qb::StringGrid& grid, const qb::GridTable& table, IdColumn id) {
  const qb::StringGrid::Selection before = grid.selection();
  const int currentCol = grid.col();
  const int first = firstTableColumn(id);
  // At least one column and one row even for an empty table, so the grid always has a cell.
  grid.setColCount(std::max(table.columnCount() + first, 1));
  grid.setRowCount(std::max(table.rowCount(), 1));
  // Fixed rows are capped at rowCount - 1 so one non-fixed row remains, e.g. 2 title rows in a
  // 2-row table give 1 fixed row.
  grid.setFixedRows(std::min(table.titleRows(), std::max(table.rowCount() - 1, 0)));
  grid.setFixedCols(0);
  grid.setDefaultRowHeight(table.rowHeight());
  if (first > 0) grid.setColWidth(0, table.hiddenColumnWidth());
  for (int c = 0; c < table.columnCount(); ++c) grid.setColWidth(c + first, table.columnWidth(c));
  for (int r = 0; r < table.rowCount(); ++r) {
    if (first > 0) grid.setCell(0, r, r == 0 ? QStringLiteral("ID") : QString());
    for (int c = 0; c < table.columnCount(); ++c)
      grid.setCell(c + first, r, QString::fromUtf8(table.cell(c, r)));
  }
  // With no table rows the grid still keeps one placeholder row; it is blanked so texts of the
  // previous fill do not linger.
  if (table.rowCount() == 0)
    for (int c = 0; c < grid.colCount(); ++c) grid.setCell(c, 0, QString());
  // Without data rows there is no row to put the selection back on.
  if (table.dataRowCount() == 0) return;
  // The old top row is clamped into the data rows, e.g. titleRows 1, rowCount 5 and a previous top
  // of 9 give row 4; a previous top of -1 (nothing selected) is clamped too but then not applied.
  const int row = std::clamp(before.top, table.titleRows(), table.rowCount() - 1);
  // The current column is kept, with -1 mapped to 0.
  if (before.top >= 0) grid.selectCell(std::max(currentCol, 0), row);
}

void sortTableOnTitleClick(qb::StringGrid& grid, qb::GridTable& table, IdColumn id) {
  // The hook captures grid and table by reference, so both must outlive it.
  grid.setClickSortHook([&grid, &table, id](int gridCol) {
    const int col = gridCol - firstTableColumn(id);
    // Clicks on the id column or past the table's last column do nothing.
    if (col < 0 || col >= table.columnCount()) return;
    // The record is taken before sorting because sorting moves rows; 0 means there is nothing to
    // reselect.
    const qb::GridTable::RecordId selected = selectedRecord(grid, table);
    table.sortBy(col, grid.sortAscending());
    showTable(grid, table, id);
    if (selected != 0) selectRecord(grid, table, selected);
  });
}

qb::GridTable::RecordId selectedRecord(const qb::StringGrid& grid, const qb::GridTable& table) {
  const int row = grid.row();
  // Title rows and rows past the table give 0, the no-record value.
  if (row < table.titleRows() || row >= table.rowCount()) return 0;
  return table.recordId(row);
}

bool selectRecord(qb::StringGrid& grid, const qb::GridTable& table, qb::GridTable::RecordId id) {
  const int row = table.rowOf(id);
  if (row < 0) return false;
  // Keeps the current column, using 0 when none is current.
  grid.selectCell(std::max(grid.col(), 0), row);
  return true;
}

qb::GridText gridText(const qb::GridTable& table, int fixedRows) {
  std::vector<QStringList> rows;
  for (int r = 0; r < table.rowCount(); ++r) {
    QStringList cells;
    for (const std::string& text : table.rowCells(r)) cells << QString::fromStdString(text);
    rows.push_back(std::move(cells));
  }
  std::vector<int> widths;
  for (int c = 0; c < table.columnCount(); ++c) widths.push_back(table.columnWidth(c));
  // Any negative fixedRows, not only -1, falls back to the table's title rows.
  return qb::GridText(std::move(rows), std::move(widths), fixedRows < 0 ? table.titleRows() : fixedRows);
}

qb::GridTable tableOfGrid(const qb::StringGrid& grid) {
  std::vector<qb::GridTable::Column> columns;
  // Row 0's texts become the column titles, so row 0 is used up here and further title rows start
  // at grid row 1.
  for (int c = 0; c < grid.colCount(); ++c) columns.push_back({grid.cell(c, 0).toStdString(), grid.colWidth(c)});
  qb::GridTable table(std::move(columns));
  const auto cells = [&grid](int r) {
    std::vector<std::string> out;
    for (int c = 0; c < grid.colCount(); ++c) out.push_back(grid.cell(c, r).toStdString());
    return out;
  };
  // Grid rows 1 to fixedRows - 1 become further title rows, e.g. fixedRows 3 adds rows 1 and 2 and
  // fixedRows 0 or 1 adds none; every later row is a data row with record id 0.
  int r = 1;
  for (; r < grid.fixedRows() && r < grid.rowCount(); ++r) table.addTitleRow(cells(r));
  for (; r < grid.rowCount(); ++r) table.addRow(0, cells(r));
  return table;
}

void takeColumnWidths(qb::GridTable& table, const qb::StringGrid& grid, IdColumn id) {
  const int first = firstTableColumn(id);
  // Bounded on both sides: when the grid has fewer columns than the table, the remaining table
  // widths stay as they were.
  if (first > 0 && grid.colCount() > 0) table.setHiddenColumnWidth(grid.colWidth(0));
  for (int c = 0; c < table.columnCount() && c + first < grid.colCount(); ++c)
    table.setColumnWidth(c, grid.colWidth(c + first));
}

void restoreListWidths(qb::GridTable& table, ShellRecords& records, int gridCode) {
  const std::vector<int> saved = records.colWidths(gridCode);
  // First use of a list: the design widths are stored so later restores find an entry.
  if (saved.empty()) {
    storeListWidths(table, records, gridCode);
    return;
  }
  // A negative stored width leaves the design width, and a stored list shorter than the table
  // leaves the tail untouched, e.g. saved {40, 80} sets only table column 0 of a three-column
  // table.
  if (saved[0] >= 0) table.setHiddenColumnWidth(saved[0]);
  for (int c = 0; c < table.columnCount() && c + 1 < static_cast<int>(saved.size()); ++c)
    if (saved[c + 1] >= 0) table.setColumnWidth(c, saved[c + 1]);
}

void storeListWidths(const qb::GridTable& table, ShellRecords& records, int gridCode) {
  // The stored layout starts with the hidden column's width, matching what restoreListWidths
  // reads.
  std::vector<int> widths{table.hiddenColumnWidth()};
  for (int c = 0; c < table.columnCount(); ++c) widths.push_back(table.columnWidth(c));
  records.storeColWidths(gridCode, widths);
}

void drawListCells(qb::StringGrid& grid, std::set<int> rightAligned, int rightSpare) {
  // rightAligned is moved into the hook so it lives as long as the hook; grid is captured by
  // reference.
  grid.setDrawCellHook([&grid, rightAligned = std::move(rightAligned), rightSpare](QPainter& p, int col, int row,
                                                                                   const QRect& rect, int state) {
    QColor back = grid.palette().color(QPalette::Base);
    QColor ink = Qt::black;
    // Row 0 always gets the fixed colour, even in a grid without fixed rows, and selection
    // highlighting applies only to the other rows.
    if (row == 0 || row < grid.fixedRows()) {
      back = grid.fixedColor();
    } else if (state & qb::StringGrid::StateSelected) {
      back = grid.palette().color(QPalette::Highlight);
      ink = Qt::white;
    }
    p.fillRect(rect, back);
    p.setPen(ink);
    const bool right = rightAligned.count(col) > 0;
    // The left pad is 1 pixel; the right pad is rightSpare in right-aligned columns and 1
    // elsewhere.
    p.drawText(rect.adjusted(1, 0, right ? -rightSpare : -1, 0), (right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter,
               grid.cell(col, row));
  });
}
