#pragma once
// Reports read back for the assertions: their tables hold UTF-8 texts; a row's record stands
// beside its cells, not among them.

#include <string>
#include <vector>

#include "reports/report.h"
#include "test_database.h"

namespace qbtest {

// One row of the report's table (0 = titles).
inline std::vector<std::string> rowText(const reports::Report& r, int row) { return r.table.rowCells(row); }
// The texts of one column from row 1 on.
inline std::vector<std::string> columnText(const reports::Report& r, int col) {
  std::vector<std::string> out;
  for (int row = 1; row < r.rowCount(); ++row) out.emplace_back(r.table.cell(col, row));
  return out;
}
// The record ids of the rows from row 1 on.
inline std::vector<qb::GridTable::RecordId> recordIds(const reports::Report& r) {
  std::vector<qb::GridTable::RecordId> out;
  for (int row = 1; row < r.rowCount(); ++row) out.push_back(r.table.recordId(row));
  return out;
}
// The design widths: the grid's hidden first column, then the table's columns.
inline std::vector<int> widths(const reports::Report& r) {
  std::vector<int> out{r.table.hiddenColumnWidth()};
  for (int c = 0; c < r.table.columnCount(); ++c) out.push_back(r.table.columnWidth(c));
  return out;
}
// The fixed rows of the grid that shows the report: the title row once a data row is there.
inline int fixedRows(const reports::Report& r) { return r.table.dataRowCount() > 0 ? 1 : 0; }
// The last row is a totals row (sorting keeps it last).
inline bool endsWithTotals(const reports::Report& r) {
  return r.table.dataRowCount() > 0 && r.table.isTotalsRow(r.rowCount() - 1);
}

}  // namespace qbtest
