#include "shell/table_grid.h"

#include <algorithm>

void showTable(qb::StringGrid& grid, const qb::GridTable& table) {
  const qb::StringGrid::Selection before = grid.selection();
  const int currentCol = grid.col();
  grid.setColCount(std::max(table.columnCount(), 1));
  grid.setRowCount(std::max(table.rowCount(), 1));
  grid.setFixedRows(std::min(table.titleRows(), std::max(table.rowCount() - 1, 0)));
  grid.setFixedCols(0);
  grid.setDefaultRowHeight(table.rowHeight());
  for (int c = 0; c < table.columnCount(); ++c) grid.setColWidth(c, table.columnWidth(c));
  for (int r = 0; r < table.rowCount(); ++r)
    for (int c = 0; c < table.columnCount(); ++c) grid.setCell(c, r, QString::fromStdString(table.cell(c, r)));
  if (table.rowCount() == 0)
    for (int c = 0; c < grid.colCount(); ++c) grid.setCell(c, 0, QString());
  if (table.dataRowCount() == 0) return;
  const int row = std::clamp(before.top, table.titleRows(), table.rowCount() - 1);
  if (before.top >= 0) grid.selectCell(std::max(currentCol, 0), row);
}

void sortTableOnTitleClick(qb::StringGrid& grid, qb::GridTable& table) {
  grid.setClickSortHook([&grid, &table](int col) {
    if (col >= table.columnCount()) return;
    const qb::GridTable::RecordId selected = selectedRecord(grid, table);
    table.sortBy(col, grid.sortAscending());
    showTable(grid, table);
    if (selected != 0) selectRecord(grid, table, selected);
  });
}

qb::GridTable::RecordId selectedRecord(const qb::StringGrid& grid, const qb::GridTable& table) {
  const int row = grid.row();
  if (row < table.titleRows() || row >= table.rowCount()) return 0;
  return table.recordId(row);
}

bool selectRecord(qb::StringGrid& grid, const qb::GridTable& table, qb::GridTable::RecordId id) {
  const int row = table.rowOf(id);
  if (row < 0) return false;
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
  return qb::GridText(std::move(rows), std::move(widths), fixedRows < 0 ? table.titleRows() : fixedRows);
}

qb::GridTable tableOfGrid(const qb::StringGrid& grid) {
  std::vector<qb::GridTable::Column> columns;
  for (int c = 0; c < grid.colCount(); ++c) columns.push_back({grid.cell(c, 0).toStdString(), grid.colWidth(c)});
  qb::GridTable table(std::move(columns));
  const auto cells = [&grid](int r) {
    std::vector<std::string> out;
    for (int c = 0; c < grid.colCount(); ++c) out.push_back(grid.cell(c, r).toStdString());
    return out;
  };
  int r = 1;
  for (; r < grid.fixedRows() && r < grid.rowCount(); ++r) table.addTitleRow(cells(r));
  for (; r < grid.rowCount(); ++r) table.addRow(0, cells(r));
  return table;
}

void takeColumnWidths(qb::GridTable& table, const qb::StringGrid& grid) {
  for (int c = 0; c < table.columnCount() && c < grid.colCount(); ++c) table.setColumnWidth(c, grid.colWidth(c));
}
