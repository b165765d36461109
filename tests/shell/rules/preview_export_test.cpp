/*
 * shapePreviewExport turns a printed report table into an export table. It puts the non-empty
 * title lines first, then empty rows, then the report's rows with narrow columns dropped and a
 * trailing freed column added. It also reports headRows, the rows before the column titles, and
 * textColumns, the last text column's index after the dropping. rows() flattens a table into
 * strings so whole tables compare in one check.
 */
#include "shell/rules/preview_export.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using qb::GridTable;

// Every row of a table as "a|b|c".
std::vector<std::string> rows(const GridTable& t) {
  std::vector<std::string> out;
  for (int r = 0; r < t.rowCount(); ++r) {
    std::string line;
    // Cells are joined with "|", so an empty last column still leaves a trailing "|".
    for (int c = 0; c < t.columnCount(); ++c) line += (c ? "|" : "") + std::string(t.cell(c, r));
    out.push_back(line);
  }
  return out;
}

// A report with a hidden 1-pixel column between the texts and the numbers.
GridTable report() {
  GridTable t({{"貨品", 120}, {"類別", 80}, {"code", 1}, {"數量", 60}, {"金額", 90}});
  t.addRow(8194, {"雞翼, 大", "炸物", "X1", "3", "1,234.50"});
  t.addTotalsRow({"總數:", "", "", "3", "1,234.50"});
  return t;
}

TEST(PreviewExport, TitleLinesEmptyRowsThenThePrintedRowsWithoutNarrowColumns) {
  // The empty middle title is skipped. Two title lines plus two empty rows make the four head
  // rows.
  const qb::PreviewExport e = qb::shapePreviewExport(report(), {"快樂快餐店", "", "由2024/1/1至2024/1/31"}, 2);
  EXPECT_EQ(rows(e.table), (std::vector<std::string>{
                               "快樂快餐店||||",
                               "由2024/1/1至2024/1/31||||",
                               "||||",
                               "||||",
                               "貨品|類別|數量|金額|",
                               "雞翼, 大|炸物|3|1,234.50|",
                               "總數:||3|1,234.50|",
                           }));
  EXPECT_EQ(e.headRows, 4);
  EXPECT_EQ(e.table.titleRows(), e.table.rowCount());
  EXPECT_EQ(e.table.columnWidth(2), 60);  // packed with its width
  EXPECT_EQ(e.table.columnWidth(4), 64);  // the freed column
  // lastTextColumn 2 names the hidden column. Once it is dropped, the last remaining text column,
  // 類別, is at index 1.
  EXPECT_EQ(e.textColumns, 1);            // up to 類別: the hidden column is not counted
}

// Each case checks that the column titles row sits at index headRows, and how lastTextColumn
// shifts. 3 becomes 2 because the hidden column before it is gone, while 0 and -1 come back as
// given.
TEST(PreviewExport, TextColumnsAndHeadRowsByCase) {
  struct Case {
    const char* what;
    std::vector<std::string> titles;
    int lastTextColumn;
    int headRows;
    int textColumns;
  } cases[] = {
      {"no title lines: no empty rows either", {"", "", ""}, 1, 0, 1},
      {"the hidden column inside the text columns", {"T"}, 3, 3, 2},
      {"nothing left after the narrow columns keeps the count", {"T"}, 0, 3, 0},
      {"every column text", {"T"}, -1, 3, -1},
  };
  for (const Case& c : cases) {
    const qb::PreviewExport e = qb::shapePreviewExport(report(), c.titles, c.lastTextColumn);
    EXPECT_EQ(e.headRows, c.headRows) << c.what;
    EXPECT_EQ(e.textColumns, c.textColumns) << c.what;
    EXPECT_EQ(e.table.cell(0, c.headRows), "貨品") << c.what;
  }
}

}  // namespace
