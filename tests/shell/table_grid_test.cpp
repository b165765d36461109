/*
 * Tests how a GridTable is shown in a StringGrid, mapped between grid rows and record ids, and
 * sorted by a click on a column title. It also tests how the table is passed to the print preview
 * and written to an Excel file. UiScript answers each modal window, file choice, question and
 * message in the order queued. The exported file is read back through Python's openpyxl.
 */
#include "shell/table_grid.h"

#include <gtest/gtest.h>

#include "qt_app.h"
#include "temp_dir.h"
#include "ui_script.h"
#include "shell/grid_export.h"
#include "shell/print_preview_form.h"
#include "run_python.h"

#include <QTest>

namespace {

using qb::GridTable;
using qb::SortKind;

GridTable employees() {
  // The number sort kind orders 9, 10, 100 by value, where text order would put 10 and 100 before
  // 9.
  GridTable t({{"編號", 60, SortKind::Number}, {"姓名", 120}});
  t.addRow(2001, {"10", "陳大文"});
  t.addRow(2002, {"9", "Ann"});
  t.addRow(2003, {"100", "Bob"});
  t.addTotalsRow({"", "3 人"});
  return t;
}

class TableGridTest : public ::testing::Test {
 protected:
  TableGridTest() {
    qbtest::qtApp();
    grid = std::make_unique<qb::StringGrid>();
    grid->setRowSelect(true);
    grid->setTitleSort(true);
  }
  qbtest::TempDir dir;
  qbtest::UiScript ui;
  std::unique_ptr<qb::StringGrid> grid;
  GridTable table = employees();
};

TEST_F(TableGridTest, ShowsTheTableAndMapsRowsToRecords) {
  showTable(*grid, table);
  EXPECT_EQ(grid->colCount(), 2);
  // The five rows are the title row, three records and the totals row.
  EXPECT_EQ(grid->rowCount(), 5);
  EXPECT_EQ(grid->fixedRows(), 1);
  EXPECT_EQ(grid->fixedCols(), 0);
  EXPECT_EQ(grid->colWidth(1), 120);
  EXPECT_EQ(grid->cell(1, 1), "陳大文");
  EXPECT_EQ(grid->cell(1, 4), "3 人");

  EXPECT_TRUE(selectRecord(*grid, table, 2003));
  EXPECT_EQ(grid->row(), 3);
  EXPECT_EQ(selectedRecord(*grid, table), 2003u);
  EXPECT_FALSE(selectRecord(*grid, table, 4711));
  grid->selectCell(0, 4);
  // The totals row carries no record, so it maps to 0.
  EXPECT_EQ(selectedRecord(*grid, table), 0u);  // the totals row is no record

  // A refill with fewer rows keeps the selection inside the table.
  table.removeRow(3);
  table.removeRow(2);
  showTable(*grid, table);
  EXPECT_EQ(grid->rowCount(), 3);
  EXPECT_EQ(grid->row(), 2);
}

TEST_F(TableGridTest, ATitleClickSortsTheTableAndKeepsTheSelectedRecord) {
  showTable(*grid, table);
  sortTableOnTitleClick(*grid, table);
  selectRecord(*grid, table, 2001);
  grid->resize(400, 300);
  grid->show();
  const QRect title = grid->cellRect(0, 0);
  // The first click sorts ascending and the second descending. The totals row stays last either
  // way.
  for (const auto& [clicks, order] : {std::pair{1, std::vector<std::string>{"9", "10", "100", ""}},
                                      std::pair{1, std::vector<std::string>{"100", "10", "9", ""}}}) {
    for (int i = 0; i < clicks; ++i) QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, title.center());
    std::vector<std::string> shown;
    for (int r = 1; r < grid->rowCount(); ++r) shown.push_back(grid->cell(0, r).toStdString());
    EXPECT_EQ(shown, order);  // by number, totals last
    // The table itself is reordered, not only the grid. Its row 1 holds the first record shown.
    EXPECT_EQ(table.cell(0, 1), order[0]);
    // The selection follows record 2001 through each sort.
    EXPECT_EQ(selectedRecord(*grid, table), 2001u);
    EXPECT_EQ(grid->cell(1, grid->row()), "陳大文");
  }
}

TEST_F(TableGridTest, PrintAndExportReadTheTable) {
  ui.expectModal<TPrintPreviewForm>(qb::mrCancel, [&](TPrintPreviewForm& p) {
    ASSERT_NE(p.printedTable(), nullptr);
    EXPECT_EQ(*p.printedTable(), table);
    EXPECT_EQ(p.lastTextColumn, 1);
    // 130 is the top passed to runPrintPreview below, plus 24 for each of the table's five rows.
    EXPECT_EQ(p.gridBottom, 130 + 5 * 24);
  });
  runPrintPreview(nullptr, table, "Shop", "員工列表", "", 130, -1);

  const QString path = QString::fromStdString(dir.file("staff.xlsx"));
  ui.expectFile(qb::FileChoice::Save, path);
  ui.expectYesNo("4資料已成功輸出到" + path + ", 開啟嗎?", false);
  EXPECT_TRUE(exportGridToExcel(nullptr, table));
  // The script prints each sheet row with its cells joined by "|" and empty cells as "". The
  // output shows the title row, the records and the totals row in table order.
  EXPECT_EQ(qbtest::runPython("import openpyxl, sys\n"
                              "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                              "for row in ws.iter_rows(min_row=1, max_row=ws.max_row, max_col=ws.max_column):\n"
                              "  print('|'.join('' if c.value is None else str(c.value) for c in row))\n",
                              {dir.file("staff.xlsx").c_str()})
                .toStdString(),
            "編號|姓名\n10|陳大文\n9|Ann\n100|Bob\n|3 人\n");

  GridTable empty({{"編號", 60}});
  ui.expectMessage("沒有資料.");
  // A table without rows ends at the message and returns false, and no file choice is queued for
  // it.
  EXPECT_FALSE(exportGridToExcel(nullptr, empty));
}

}  // namespace
