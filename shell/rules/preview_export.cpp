/*
 * Builds the print preview's export table: columns of kNarrowColumn pixels or less are dropped,
 * the remaining columns shift left keeping their widths, the non-empty title lines and two blank
 * rows go first, and the text column limit is moved left by the narrow columns it covered.
 */
#include "shell/rules/preview_export.h"

#include <algorithm>

namespace qb {

PreviewExport shapePreviewExport(const GridTable& printed, const std::vector<std::string>& titleLines, int lastTextColumn) {
  std::vector<int> wide;
  for (int c = 0; c < printed.columnCount(); ++c)
    if (printed.columnWidth(c) > PreviewExport::kNarrowColumn) wide.push_back(c);

  std::vector<std::vector<std::string>> rows;
  for (const std::string& line : titleLines)
    if (!line.empty()) rows.push_back({line});
  PreviewExport out;
  // The blank separator rows appear only after at least one title line; with none, headRows is 0.
  if (!rows.empty()) rows.insert(rows.end(), 2, std::vector<std::string>());
  out.headRows = static_cast<int>(rows.size());
  for (int r = 0; r < printed.rowCount(); ++r) {
    std::vector<std::string> row;
    for (int c : wide) row.emplace_back(printed.cell(c, r));
    rows.push_back(std::move(row));
  }

  std::vector<GridTable::Column> columns(static_cast<std::size_t>(std::max(printed.columnCount(), 1)));
  for (std::size_t c = 0; c < wide.size(); ++c) columns[c].width = printed.columnWidth(wide[c]);
  // The first row fills the column titles rather than becoming a title row, so title rows are
  // added from index 1 on; a title line fills only column 0's title.
  if (!rows.empty())
    for (std::size_t c = 0; c < columns.size() && c < rows[0].size(); ++c) columns[c].title = rows[0][c];
  out.table.setColumns(std::move(columns));
  for (std::size_t r = 1; r < rows.size(); ++r) out.table.addTitleRow(std::move(rows[r]));

  int narrow = 0;
  for (int c = 0; c <= lastTextColumn && c < printed.columnCount(); ++c)
    if (printed.columnWidth(c) <= PreviewExport::kNarrowColumn) ++narrow;
  // For example, lastTextColumn 4 with columns 1 and 3 narrow gives 4 - 2 = 2.
  out.textColumns = narrow < lastTextColumn ? lastTextColumn - narrow : lastTextColumn;
  return out;
}

}  // namespace qb
