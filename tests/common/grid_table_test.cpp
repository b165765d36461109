/*
 * Tests qb::GridTable, a table with title rows on top, data rows that each carry a hidden record
 * id, and an optional totals row at the bottom. products() builds a two-column table (a text
 * column 120 wide, a number column 80 wide) with four records and a totals row. The helpers
 * names() and ids() read back the rows below the titles. The tests cover shape queries, bounds
 * errors, sorts that move whole rows while titles and totals stay put, sort stability, extra title
 * rows, and texts copied within the table while its text buffer grows. Title rows can only be
 * added before any data row.
 */
#include "common/grid_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using qb::GridTable;
using qb::SortKind;

// Rows 1 to 4 hold records 11 to 14 and row 5 is the totals row. "apple" has an empty price, which
// the number sort reads as 0, and the price of "Tea" carries a thousands comma.
GridTable products() {
  GridTable t({{"名稱", 120, SortKind::Text}, {"價錢", 80, SortKind::Number}});
  t.addRow(11, {"Tea", "1,200.00"});
  t.addRow(12, {"茶", "99.50"});
  t.addRow(13, {"apple", ""});
  t.addRow(14, {"Bun", "-3"});
  t.addTotalsRow({"合計", "1,296.50"});
  return t;
}

// The first column's texts from row 1 on, and the record ids of those rows.
std::vector<std::string> names(const GridTable& t) {
  std::vector<std::string> out;
  // Starting at titleRows() skips every title row, however many there are. A totals row is
  // included, since it is the last row before rowCount().
  for (int r = t.titleRows(); r < t.rowCount(); ++r) out.emplace_back(t.cell(0, r));
  return out;
}
std::vector<GridTable::RecordId> ids(const GridTable& t) {
  std::vector<GridTable::RecordId> out;
  for (int r = t.titleRows(); r < t.rowCount(); ++r) out.push_back(t.recordId(r));
  return out;
}

TEST(GridTable, HoldsTitlesRowsAndHiddenRecordIds) {
  GridTable t = products();
  EXPECT_EQ(t.columnCount(), 2);
  // totalWidth is the sum of the column widths: 120 + 80 = 200.
  EXPECT_EQ(t.totalWidth(), 200);
  EXPECT_EQ(t.titleRows(), 1);
  // There is one title row, four data rows and one totals row, so 6 rows in all. dataRowCount
  // gives 5 because it counts everything below the titles, the totals row included.
  EXPECT_EQ(t.rowCount(), 6);
  EXPECT_EQ(t.dataRowCount(), 5);
  EXPECT_EQ(t.rowCells(0), (std::vector<std::string>{"名稱", "價錢"}));
  // Title rows report record id 0, as the totals row does below, so 0 is never a record's id and
  // rowOf(0) finds nothing.
  EXPECT_EQ(t.recordId(0), 0u);
  EXPECT_EQ(t.recordId(2), 12u);
  EXPECT_EQ(t.rowOf(13), 3);
  EXPECT_EQ(t.rowOf(99), -1);
  EXPECT_EQ(t.rowOf(0), -1);  // title and totals rows are no record's
  EXPECT_TRUE(t.isTotalsRow(5));
  EXPECT_EQ(t.recordId(5), 0u);

  // addRow returns the index of the new row, which the cell calls below use.
  const int short_ = t.addRow(15, {"only a name"});
  EXPECT_EQ(t.cell(1, short_), "");  // filled up to the column count
  t.setCell(1, short_, "5");
  EXPECT_EQ(t.cell(1, short_), "5");
  t.removeRow(short_);
  EXPECT_EQ(t.rowOf(15), -1);

  // clearRows drops the data and totals rows but keeps the title row and its texts.
  t.clearRows();
  EXPECT_EQ(t.rowCount(), 1);
  EXPECT_EQ(t.cell(1, 0), "價錢");
}

TEST(GridTable, RefusesCellsOutsideItsShape) {
  GridTable t = products();
  // A row with more texts than columns throws rather than being cut short, while a shorter row is
  // padded.
  EXPECT_THROW(t.addRow(1, {"a", "b", "c"}), std::out_of_range);
  // cell takes (column, row). Column 2 of two columns and row 6 of six rows are each one past the
  // end.
  EXPECT_THROW(t.cell(2, 1), std::out_of_range);
  EXPECT_THROW(t.cell(0, 6), std::out_of_range);
  EXPECT_THROW(t.cell(-1, 0), std::out_of_range);
  EXPECT_THROW(t.setCell(0, -1, "x"), std::out_of_range);
  EXPECT_THROW(t.removeRow(0), std::out_of_range);  // a title row
  // Adding a title row once data rows exist throws logic_error. ExtraTitleRowsStayOnTop adds its
  // title row before any data row.
  EXPECT_THROW(t.addTitleRow({"late"}), std::logic_error);
  EXPECT_THROW(t.sortBy(2), std::out_of_range);
  // None of the refused calls changed the table.
  EXPECT_EQ(t.rowCount(), 6);
}

TEST(GridTable, SortsDataRowsKeepingTitlesAndTotals) {
  // Each case gives the column, the kind to sort by (which overrides the column's own kind), the
  // direction, and the expected first-column texts, with the totals row always last.
  struct Case {
    const char* what;
    int column;
    SortKind kind;
    bool ascending;
    std::vector<std::string> names;
  } cases[] = {
      {"text ascending: code point order", 0, SortKind::Text, true, {"Bun", "Tea", "apple", "茶", "合計"}},
      {"text descending", 0, SortKind::Text, false, {"茶", "apple", "Tea", "Bun", "合計"}},
      {"number ascending: commas read, empty is 0", 1, SortKind::Number, true, {"Bun", "apple", "茶", "Tea", "合計"}},
      {"number descending", 1, SortKind::Number, false, {"Tea", "茶", "apple", "Bun", "合計"}},
      {"numbers as text", 1, SortKind::Text, true, {"apple", "Bun", "Tea", "茶", "合計"}},
  };
  // Each case sorts a fresh table, so no case sees another's order.
  for (const Case& c : cases) {
    GridTable t = products();
    t.sortBy(c.column, c.kind, c.ascending);
    // Code point order puts the uppercase "Bun" and "Tea" before the lowercase "apple", and the
    // CJK text last. Compared as text, the prices order as "" < "-3" < "1,200.00" < "99.50",
    // because '-' comes before '1' and '1' before '9'.
    EXPECT_EQ(names(t), c.names) << c.what;
    EXPECT_EQ(t.cell(0, 0), "名稱") << c.what;
    // prices and idOf are parallel lists. The price found in a row gives the record id that must
    // have moved with it, which shows that cells and hidden ids move together.
    const std::vector<std::string> prices = {"-3", "", "99.50", "1,200.00"};
    const std::vector<GridTable::RecordId> idOf = {14, 13, 12, 11};  // whole rows move
    // The condition r + 1 < rowCount() stops before the totals row, whose price is not in the
    // list.
    for (int r = 1; r + 1 < t.rowCount(); ++r) {
      const auto at = std::find(prices.begin(), prices.end(), t.cell(1, r)) - prices.begin();
      EXPECT_EQ(t.recordId(r), idOf[static_cast<std::size_t>(at)]) << c.what;
    }
    // sortBy remembers its column and direction for sortColumn() and sortAscending().
    EXPECT_EQ(t.sortColumn(), c.column);
    EXPECT_EQ(t.sortAscending(), c.ascending);
  }
}

TEST(GridTable, SortIsStableAndFollowsTheColumnsKind) {
  GridTable t({{"Name", 50, SortKind::Text}, {"Qty", 50, SortKind::Number}});
  t.addRow(1, {"a", "2"});
  t.addRow(2, {"b", "10"});
  t.addRow(3, {"c", "2"});
  t.addRow(4, {"d", "x"});  // no number: 0
  // With no kind given, sortBy uses the column's Number kind. "x" reads as 0, the two 2s keep
  // their insertion order (a, then c), and 10 comes last. Compared as text, "10" would sort before
  // "2".
  t.sortBy(1);  // the column's own kind: 10 after 2
  EXPECT_EQ(ids(t), (std::vector<GridTable::RecordId>{4, 1, 3, 2}));
  // Descending keeps a before c for the equal 2s, so the result is not the ascending order
  // reversed: 10, 2 (a), 2 (c), 0.
  t.sortBy(1, false);  // equal keys keep their order
  EXPECT_EQ(ids(t), (std::vector<GridTable::RecordId>{2, 1, 3, 4}));
}

TEST(GridTable, ExtraTitleRowsStayOnTop) {
  // These columns state no kind. The result 1, 2 shows that "y" sorts before "z".
  GridTable t({{"A", 10}, {"B", 10}});
  t.addTitleRow({"sub a", "sub b"});
  // Both rows are short, so their second cells are filled with empty texts.
  t.addRow(2, {"z"});
  t.addRow(1, {"y"});
  t.sortBy(0);
  EXPECT_EQ(t.titleRows(), 2);
  // The second title row stays above the data after the sort.
  EXPECT_EQ(t.cell(0, 1), "sub a");
  EXPECT_EQ(ids(t), (std::vector<GridTable::RecordId>{1, 2}));
}

// The texts live in one buffer of the table that grows as rows come: a cell copied from the
// table itself into a new row or another cell must not be read from the old buffer.
TEST(GridTable, TextsCopiedWithinTheTableSurviveTheBufferGrowing) {
  GridTable t({{"A", 10}, {"B", 10}});
  const std::string first(100, 'x');
  t.addRow(1, {first});
  for (int i = 0; i < 200; ++i) {
    // The second cell is copied from cell (0, 1), the 100-'x' text, while the row is being added.
    // The next line then copies that new cell into the row's own first cell. Two hundred rows of
    // 50- and 100-character texts make the buffer grow many times during these copies.
    const int r = t.addRow(2, {std::string(50, char('a' + i % 26)), t.cell(0, 1)});
    t.setCell(0, r, t.cell(1, r));
  }
  // Every row from 2 on must hold the 100-'x' text in both cells.
  for (int r = 2; r < t.rowCount(); ++r) {
    ASSERT_EQ(t.cell(1, r), first) << r;
    ASSERT_EQ(t.cell(0, r), first) << r;
  }
  // A title cell changed after the rows were added must survive clearRows, which keeps title rows.
  t.setCell(1, 0, "new title");
  t.clearRows();
  EXPECT_EQ(t.rowCells(0), (std::vector<std::string>{"A", "new title"}));
}

}  // namespace
