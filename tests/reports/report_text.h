#pragma once
// Report grids read back in UTF-8 for the assertions: the cells hold code page 950 bytes.

#include <string>
#include <vector>

#include "reports/report_grid.h"
#include "test_database.h"

namespace qbtest {

// One grid row (0 = titles) in UTF-8.
inline std::vector<std::string> rowText(const reports::ReportGrid& g, int row) {
  std::vector<std::string> out;
  for (int c = 0; c < g.columnCount(); ++c) out.push_back(utf8(g.cell(c, row)));
  return out;
}
// The texts of one column from row 1 on, in UTF-8.
inline std::vector<std::string> columnText(const reports::ReportGrid& g, int col) {
  std::vector<std::string> out;
  for (int r = 1; r < g.rowCount(); ++r) out.push_back(utf8(g.cell(col, r)));
  return out;
}

}  // namespace qbtest
