/*
 * Drives StringGrid through its own calls, mouse and key events sent to its viewport, and grab(),
 * which forces a paint. The tests check that texts outlive shrinking counts, that sorting and
 * selecting keep to the data rows below fixed title rows, and how title clicks call the sort
 * hooks. They also check that scrolled lookup and painting touch only visible cells and that long
 * texts are cut at the column line. A draw-cell hook records which cells get painted and with
 * which state flags.
 */
#include "platform/string_grid.h"

#include <gtest/gtest.h>

#include <QApplication>

#include "qt_app.h"
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <functional>
#include <set>

#include "window_picture.h"

namespace {

using qb::StringGrid;

void app() { qbtest::qtApp(); }

// A list like the windows build: hidden id column, then code, name, amount.
void fillList(StringGrid& g, const std::vector<QStringList>& rows) {
  g.setColCount(4);
  g.setRowCount(1);
  g.setFixedRows(0);
  g.setFixedCols(0);
  g.setCell(0, 0, "ID");
  g.setCell(1, 0, "編號");
  g.setCell(2, 0, "名稱");
  g.setCell(3, 0, "金額");
  for (const auto& r : rows) g.appendRow(r);
  g.setFixedRows(1);
}

TEST(StringGridTest, RowsBeyondTheCountKeepTheirTexts) {
  app();
  StringGrid g;
  fillList(g, {{"8194", "1", "甲", "10"}, {"8195", "2", "乙", "20"}, {"0", "", "總數:", "30"}});
  ASSERT_EQ(g.rowCount(), 4);
  g.setRowCount(3);  // the report centre hides its totals row like this
  // Lowering the row count only hides rows: their texts stay, and raising the count brings them
  // back unchanged.
  EXPECT_EQ(g.cell(2, 3), "總數:");
  g.setRowCount(4);
  EXPECT_EQ(g.rowTexts(3), (QStringList{"0", "", "總數:", "30"}));
  // A cell written outside the counts does not grow them.
  g.setCell(7, 9, "x");
  EXPECT_EQ(g.rowCount(), 4);
  EXPECT_EQ(g.colCount(), 4);
  // cell reads outside the counts too, and a cell never written is empty.
  EXPECT_EQ(g.cell(7, 9), "x");
  EXPECT_EQ(g.cell(50, 50), "");
  // Appending empties the reused row's old texts.
  g.setRowCount(2);
  // appendRow reuses the first row past the count, returns its index 2, clears the row's old texts
  // and fills the missing cells with empty ones.
  int r = g.appendRow({"1"});
  EXPECT_EQ(r, 2);
  EXPECT_EQ(g.rowTexts(2), (QStringList{"1", "", "", ""}));
}

// Numbers, including ones with thousands separators or a minus sign, sort by value before any
// text. The sort is stable both ways, so the two 99 rows keep ids 2 then 5, ascending and
// descending.
TEST(StringGridTest, SortsDataRowsByNumbersThenTexts) {
  app();
  StringGrid g;
  fillList(g, {{"1", "b", "乙", "1,200.00"},
               {"2", "a", "甲", "99"},
               {"3", "c", "丙", "-5"},
               {"4", "d", "丁", "無"},
               {"5", "e", "戊", "99"}});
  struct Case {
    int col;
    bool ascending;
    QStringList ids;
  };
  const Case cases[] = {
      {3, true, {"3", "2", "5", "1", "4"}},   // -5, 99, 99 (stable), 1200, then text
      {3, false, {"4", "1", "2", "5", "3"}},  // reversed, equal keys keep their order
      {1, true, {"2", "1", "3", "4", "5"}},
  };
  for (const Case& c : cases) {
    g.sortByColumn(c.col, c.ascending);
    QStringList ids;
    // Row 0 is skipped: only the rows below the fixed title row take part in the sort.
    for (int r = 1; r < g.rowCount(); ++r) ids << g.cell(0, r);
    EXPECT_EQ(ids, c.ids) << "column " << c.col;
    EXPECT_EQ(g.cell(1, 0), "編號") << "the title row never moves";
  }
  // Whole rows move together.
  g.sortByColumn(2, true);
  // Every id still sits beside its original name, so cells move as whole rows.
  for (int r = 1; r < g.rowCount(); ++r) {
    QString id = g.cell(0, r), name = g.cell(2, r);
    EXPECT_EQ(QStringList({"1", "2", "3", "4", "5"}).indexOf(id),
              QStringList({"乙", "甲", "丙", "丁", "戊"}).indexOf(name));
  }
}

// With title sorting on, a click on a title runs the can-sort hook, which may refuse by clearing
// allow, then sorts by that column, then runs the click hook. Here the can-sort hook hides the
// totals row and the click hook shows it again, so the totals row stays last.
TEST(StringGridTest, TitleClickHonoursTheSortHooks) {
  app();
  StringGrid g;
  fillList(g, {{"1", "b", "", ""}, {"2", "a", "", ""}, {"0", "總數:", "", ""}});
  g.setTitleSort(true);
  g.resize(400, 200);
  // Keep the totals row out of the sort, as the report centre does.
  bool refuse = false;
  g.setCanSortHook([&](int, bool& allow) {
    if (refuse) allow = false;
    else g.setRowCount(g.rowCount() - 1);
  });
  int sorted = -1;
  g.setClickSortHook([&](int col) {
    sorted = col;
    g.setRowCount(g.rowCount() + 1);
  });
  QPoint title = g.cellRect(1, 0).center();
  QMouseEvent press(QEvent::MouseButtonPress, title, g.viewport()->mapToGlobal(title), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  // The first click sorts ascending, so "a" rises to row 1.
  QApplication::sendEvent(g.viewport(), &press);
  EXPECT_EQ(sorted, 1);
  EXPECT_EQ(g.rowTexts(1)[1], "a");
  EXPECT_EQ(g.rowTexts(3)[1], "總數:");
  // A second click reverses.
  QApplication::sendEvent(g.viewport(), &press);
  EXPECT_EQ(g.rowTexts(1)[1], "b");
  // A second click on the same title reverses the direction.
  EXPECT_FALSE(g.sortAscending());
  // A refused click changes nothing.
  refuse = true;
  sorted = -1;
  // With allow cleared, neither the sort nor the click hook runs.
  QApplication::sendEvent(g.viewport(), &press);
  EXPECT_EQ(sorted, -1);
  EXPECT_EQ(g.rowTexts(1)[1], "b");
}

TEST(StringGridTest, SelectionStaysOnDataRows) {
  app();
  StringGrid g;
  fillList(g, {{"1", "a", "", ""}, {"2", "b", "", ""}, {"3", "c", "", ""}});
  g.setRowSelect(true);
  g.setFixedCols(1);
  // Row selection spans every non-fixed column, here 1 to 3, whichever column was asked for.
  g.selectCell(2, 3);
  EXPECT_EQ(g.row(), 3);
  EXPECT_EQ(g.selection().left, 1);
  EXPECT_EQ(g.selection().right, 3);
  g.selectCell(1, 0);  // the title row cannot be selected
  EXPECT_EQ(g.row(), 3);
  g.setRowCount(2);  // shrinking pulls the selection back onto a data row
  EXPECT_EQ(g.row(), 1);
  g.setRowCount(1);  // the title row alone cannot stay fixed: the lists test row() < 1
  EXPECT_EQ(g.fixedRows(), 0);
  EXPECT_EQ(g.row(), 0);
  // The deliberate empty selection of the sale screen's item grids stays empty.
  g.setRowCount(4);
  // A selection of all -1 is kept, and it means no current row.
  g.setSelection(StringGrid::Selection{-1, -1, -1, -1});
  EXPECT_EQ(g.row(), -1);
}

TEST(StringGridTest, WidthsAndOwnerDrawing) {
  app();
  StringGrid g;
  fillList(g, {{"1", "a", "b", "c"}});
  g.setColWidth(0, 1);
  g.setColWidth(1, 60);
  g.setColWidth(2, 300);
  g.setColWidth(3, 200);
  EXPECT_EQ(g.totalColWidth(), 561);
  // Cells are placed by summed widths: column 2 starts at 1 + 60 = 61, and row 1 starts one
  // default row height down.
  EXPECT_EQ(g.cellRect(2, 1), QRect(61, g.defaultRowHeight(), 300, g.defaultRowHeight()));
  int calls = 0;
  bool sawFixedTitle = false;
  // The hook gets each painted cell with its state flags; title cells come with StateFixed.
  g.setDrawCellHook([&](QPainter&, int c, int r, const QRect&, int state) {
    ++calls;
    if (r == 0 && c == 2 && (state & StringGrid::StateFixed)) sawFixedTitle = true;
  });
  g.resize(700, 200);
  g.show();
  // grab forces a paint; 2 rows of 4 columns give at least 8 calls.
  g.grab();
  EXPECT_TRUE(sawFixedTitle);
  EXPECT_GE(calls, 8);
}

TEST(StringGridTest, ScrolledGridFindsAndPaintsOnlyVisibleCells) {
  app();
  StringGrid g;
  g.setColCount(3);
  g.setRowCount(1);
  g.setFixedRows(0);
  g.setDefaultRowHeight(20);
  g.setColWidth(0, 1);
  g.setColWidth(1, 100);
  g.setColWidth(2, 100);
  for (int i = 1; i <= 5000; ++i) g.appendRow({QString::number(i), QStringLiteral("列%1").arg(i), ""});
  g.setFixedRows(1);
  g.setRowSelect(true);
  g.resize(300, 220);
  g.show();
  // With 20-pixel rows and the fixed title at the top, scrolling by 1000 rows puts row 1001 at
  // viewport y 20, so y 25 falls on it.
  g.verticalScrollBar()->setValue(20 * 1000);  // row 1001 directly under the title row
  int c = -1, r = -1;
  // x 50 lies in column 1, which spans 1 to 100 after the one-pixel column 0.
  ASSERT_TRUE(g.cellAt(QPoint(50, 25), &c, &r));
  EXPECT_EQ(c, 1);
  EXPECT_EQ(r, 1001);
  ASSERT_TRUE(g.cellAt(QPoint(50, 5), &c, &r));
  EXPECT_EQ(r, 0) << "the title row stays in place";
  EXPECT_FALSE(g.cellAt(QPoint(250, 25), &c, &r)) << "right of the last column";

  // cellRect gives coordinates in the scrolled viewport, so a click at its centre selects row
  // 1003.
  QPoint at = g.cellRect(2, 1003).center();
  QMouseEvent press(QEvent::MouseButtonPress, at, g.viewport()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(g.viewport(), &press);
  EXPECT_EQ(g.row(), 1003);

  int painted = 0;
  g.setDrawCellHook([&](QPainter&, int, int row, const QRect&, int) {
    ++painted;
    // Only the fixed title and the rows around the 220-pixel view may be painted; the bounds leave
    // room for a partly shown row at each edge.
    EXPECT_TRUE(row == 0 || (row >= 1000 && row <= 1012)) << row;
  });
  g.grab();
  EXPECT_GT(painted, 0);
  // Fewer than 60 painted cells out of 15000 shows that painting stops at what is on screen.
  EXPECT_LT(painted, 60);
}

}  // namespace

namespace {

// With multi-row select, control-clicks add rows to the chosen set or take them out, and the last
// row clicked becomes current; plain clicks and cursor keys reset the set to one row.
TEST(StringGridTest, SeveralRowsAreChosenByControlClicksAndDrawnSelected) {
  app();
  StringGrid g;
  g.setRowSelect(true);
  g.setMultiRowSelect(true);
  fillList(g, {{"1", "a", "", ""}, {"2", "b", "", ""}, {"3", "c", "", ""}, {"4", "d", "", ""}});
  g.resize(400, 200);
  auto click = [&g](int row, Qt::KeyboardModifiers mods) {
    QTest::mouseClick(g.viewport(), Qt::LeftButton, mods, g.cellRect(1, row).center());
  };
  click(1, {});
  click(3, Qt::ControlModifier);
  click(4, Qt::ControlModifier);
  EXPECT_EQ(g.selectedRows(), (std::vector<int>{1, 3, 4}));
  EXPECT_EQ(g.row(), 4) << "the row last clicked is the current one";
  click(3, Qt::ControlModifier);
  EXPECT_EQ(g.selectedRows(), (std::vector<int>{1, 4})) << "a second control-click takes the row out";
  std::set<int> drawnSelected;
  g.setDrawCellHook([&](QPainter&, int, int r, const QRect&, int state) {
    if (state & StringGrid::StateSelected) drawnSelected.insert(r);
  });
  g.show();
  g.grab();
  // Chosen rows, and only they, are painted with StateSelected.
  EXPECT_EQ(drawnSelected, (std::set<int>{1, 4}));
  g.setRowSelected(0, true);  // a title row is never chosen
  g.setRowSelected(2, true);
  EXPECT_EQ(g.selectedRows(), (std::vector<int>{1, 2, 4}));
  // Shrinking to 3 rows drops the mark on row 4, and growing back does not restore it.
  g.setRowCount(3);
  g.setRowCount(5);
  EXPECT_EQ(g.selectedRows(), (std::vector<int>{1, 2})) << "rows cut off lose their mark";
  // The shrink left the current row at 2, so Down lands on 3 and makes it the only chosen row.
  QTest::keyClick(&g, Qt::Key_Down);
  EXPECT_EQ(g.selectedRows(), (std::vector<int>{3})) << "a cursor key chooses one row";
  click(2, {});
  EXPECT_EQ(g.selectedRows(), (std::vector<int>{2}));

  // Without setMultiRowSelect the control modifier changes nothing.
  StringGrid single;
  single.setRowSelect(true);
  fillList(single, {{"1", "a", "", ""}, {"2", "b", "", ""}});
  single.resize(400, 200);
  single.selectCell(1, 1);
  QTest::mouseClick(single.viewport(), Qt::LeftButton, Qt::ControlModifier, single.cellRect(1, 2).center());
  EXPECT_EQ(single.selectedRows(), (std::vector<int>{2})) << "without the mode a click chooses one row";
}

// A text longer than its column is cut short of the line between the columns, whoever paints the
// cells: nothing of it reaches the next column, and the line stays whole between the two.
TEST(StringGridTest, ALongTextStopsAtTheLineBeforeTheNextColumn) {
  app();
  const QString solid(40, QChar(0x2588));  // a text with ink in every pixel column it covers
  const std::pair<const char*, std::function<void(StringGrid&)>> painters[] = {
      {"the grid's own painting", [](StringGrid&) {}},
      {"a draw hook that fills and writes its cell",
       [](StringGrid& g) {
         // This hook fills its whole rect and writes the full text from its left edge, so the grid
         // has to keep both inside the cell.
         g.setDrawCellHook([&g](QPainter& p, int c, int r, const QRect& rect, int) {
           p.fillRect(rect, g.palette().color(QPalette::Base));
           p.setPen(Qt::black);
           p.drawText(rect.adjusted(1, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, g.cell(c, r));
         });
       }},
  };
  for (const auto& [name, paint] : painters) {
    SCOPED_TRACE(name);
    StringGrid g;
    g.setColCount(3);
    g.setRowCount(2);
    g.setFixedCols(0);
    g.setFixedRows(1);
    for (int c = 0; c < 3; ++c) g.setColWidth(c, 70);
    g.setCell(1, 1, solid);
    paint(g);
    g.resize(300, 100);
    g.show();
    const QImage shot = g.grab().toImage();
    const QRect cell = qbtest::cellIn(g, 1, 1, g);
    const QRect next = qbtest::cellIn(g, 2, 1, g);
    const QColor base = g.palette().color(QPalette::Base);
    // Neighbouring cells touch: the last pixel column of one comes right before the first of the
    // next.
    ASSERT_EQ(cell.right() + 1, next.left());
    // The margins keep the ink check away from the grid lines: one pixel in at the left and top,
    // and off the right and bottom edges.
    ASSERT_TRUE(qbtest::inkSpan(shot, cell.adjusted(1, 1, -1, -2), base).any()) << "the text is drawn";
    EXPECT_FALSE(qbtest::inkSpan(shot, next.adjusted(0, 1, -1, -2), base).any()) << "the text runs into the next column";
    const QColor line = g.palette().color(QPalette::Mid);
    // The cell's last pixel column must keep the Mid line colour at every height, so no painter
    // drew over the line.
    for (int y = cell.top(); y < cell.bottom(); ++y)
      ASSERT_EQ(shot.pixelColor(cell.right(), y).rgb(), line.rgb()) << "the line between the columns at y " << y;
  }
}

}  // namespace
