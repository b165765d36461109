/*
 * Keeps a report grid as code page 950 rows under a separate title row and converts it into the
 * UTF-8 GridTable that the window uses. A leading column titled "ID" is not carried over as a
 * column. Its decimal text becomes each row's record id, and its width becomes the hidden column
 * width. The last text column is shifted left by one so that it still names the same column.
 */
#include "reports/report_grid.h"

#include <cstdlib>

#include "model/cp950_text.h"

namespace reports {

Row& ReportGrid::addRow() {
  // Each new row gets one empty cell for each title, so every column has a text.
  rows.emplace_back(titles.size());
  return rows.back();
}

const std::string& ReportGrid::cell(int col, int row) const {
  static const std::string empty;
  // Row 0 is the title row and row n is rows[n-1]. A row beyond rows makes at() throw, while a
  // column out of range returns the shared empty string.
  const Row& r = row == 0 ? titles : rows.at(static_cast<size_t>(row - 1));
  return col >= 0 && static_cast<size_t>(col) < r.size() ? r[static_cast<size_t>(col)] : empty;
}

void ReportGrid::setColumns(std::vector<std::pair<std::string, int>> columns) {
  titles.clear();
  widths.clear();
  for (auto& [title, width] : columns) {
    titles.push_back(std::move(title));
    widths.push_back(width);
  }
  rows.clear();
}

namespace {
bool hasIdColumn(const ReportGrid& g) { return !g.titles.empty() && g.titles[0] == "ID"; }
}  // namespace

int tableLastTextColumn(const ReportGrid& g) { return g.lastTextColumn - (hasIdColumn(g) ? 1 : 0); }

qb::GridTable reportTable(const ReportGrid& g) {
  const size_t first = hasIdColumn(g) ? 1 : 0;
  const int lastText = tableLastTextColumn(g);
  std::vector<qb::GridTable::Column> columns;
  for (size_t c = first; c < g.titles.size(); ++c) {
    const int col = static_cast<int>(c - first);
    columns.push_back({qb::utf8FromCp950(g.titles[c]), g.widths[c],
                       col > lastText ? qb::SortKind::Number : qb::SortKind::Text});
  }
  qb::GridTable table(std::move(columns));
  if (first == 1) table.setHiddenColumnWidth(g.widths[0]);
  for (size_t r = 0; r < g.rows.size(); ++r) {
    const Row& row = g.rows[r];
    std::vector<std::string> cells;
    for (size_t c = first; c < row.size(); ++c) cells.push_back(qb::utf8FromCp950(row[c]));
    // When totalsRow is set, only the last row is added as the totals row, and it gets no record
    // id.
    if (g.totalsRow && r + 1 == g.rows.size()) {
      table.addTotalsRow(std::move(cells));
    } else {
      const std::string& id = first == 1 ? row[0] : std::string();
      // strtoul reads the id in decimal. An empty text, which is the case without an ID column,
      // gives 0, and so does a text that does not start with digits.
      table.addRow(static_cast<qb::GridTable::RecordId>(std::strtoul(id.c_str(), nullptr, 10)), std::move(cells));
    }
  }
  return table;
}

}  // namespace reports
