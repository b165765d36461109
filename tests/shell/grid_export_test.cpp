/*
 * Exercises exportGridToExcel, which writes a StringGrid's rows into an .xlsx workbook after a
 * scripted save dialog and questions; each file is then read back with openpyxl in a Python
 * process. fillList builds the grid that every test exports, and sheetDump turns the first sheet
 * into typed text lines. GridExportTest supplies the Qt application, a private folder, the UI
 * script that answers dialogs and records shell opens, and the parent window. The cases cover the
 * saved cells, renaming .xls to .xlsx, refusals, a failed write, and the title and column
 * variants.
 */
#include "shell/grid_export.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QWidget>

#include "file_bytes.h"
#include "platform/string_grid.h"
#include "qt_app.h"
#include "run_python.h"
#include "temp_dir.h"
#include "ui_script.h"

namespace {

using qb::FileChoice;
using qb::StringGrid;

// An employee list as the window builds it: id, number, name, telephone, plus an amount.
void fillList(StringGrid& g, int records) {
  // Five columns, with column 0 the hidden id at width 1 and the name column 300 wide; the
  // telephone keeps its own width.
  g.setColCount(5);
  g.setRowCount(1);
  // No fixed row while rows are added. A grid with records gets its title row fixed at the end,
  // and an empty one keeps none.
  g.setFixedRows(0);
  g.setColWidth(0, 1);
  g.setColWidth(2, 300);
  const QStringList titles{"ID", "編號", "名稱", "電話", "金額"};
  for (int c = 0; c < 5; ++c) g.setCell(c, 0, titles[c]);
  for (int i = 1; i <= records; ++i)
    g.appendRow({QString::number(8193 + i), QString::number(i), QStringLiteral("員工%1").arg(i),
                 QStringLiteral("0912-00%1").arg(i), QStringLiteral("1,00%1.50").arg(i)});
  if (records) g.setFixedRows(1);
}

QString sheetDump(const std::string& path) {
  // Prints each row as type:value cells joined by |, with empty cells as nothing, so a test sees
  // whether a cell was written as int, float or str.
  return qbtest::runPython(
      "import openpyxl, sys\n"
      "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
      "for row in ws.iter_rows(min_row=1, max_row=ws.max_row, max_col=ws.max_column):\n"
      "  print('|'.join('' if c.value is None else '%s:%s' % (type(c.value).__name__, c.value) for c in row))\n",
      {path.c_str()});
}

class GridExportTest : public ::testing::Test {
 protected:
  // Declared first so the Qt application exists before the widget members are constructed.
  struct App {
    App() { qbtest::qtApp(); }
  } app;  // before the widgets
  qbtest::TempDir dir;
  qbtest::UiScript ui;
  QWidget window;
  StringGrid grid;
};

TEST_F(GridExportTest, FiveRecordsGoToSheetRowsTwoToSixAndTheFileOpens) {
  fillList(grid, 5);
  const QString path = QString::fromStdString(dir.file("員工.xlsx"));
  ui.expectFile(FileChoice::Save, path);
  // The message begins with the record count, 5.
  ui.expectYesNo("5資料已成功輸出到" + path + ", 開啟嗎?", true);
  EXPECT_TRUE(exportGridToExcel(&window, grid));
  EXPECT_EQ(ui.lastFileChoice().filter, "Excel File|*.xlsx");
  // The sheet's columns are about as wide as the grid's (name 300 pixels, telephone 64).
  EXPECT_EQ(qbtest::runPython("import openpyxl, sys\n"
                              "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                              "print(round(ws.column_dimensions['B'].width), round(ws.column_dimensions['C'].width))\n",
                              {dir.file("員工.xlsx").c_str()}),
            "43 9\n");
  EXPECT_EQ(ui.lastFileChoice().defaultExt, ".xlsx");
  ASSERT_EQ(ui.shellOpens().size(), 1u);
  EXPECT_EQ(ui.shellOpens()[0].toLocalFile(), path);
  // The hidden id column is dropped, so column A holds the numbers. 1 becomes an int, 1,001.50
  // becomes the float 1001.5, and the telephone stays text.
  EXPECT_EQ(sheetDump(dir.file("員工.xlsx")),
            "str:編號|str:名稱|str:電話|str:金額\n"
            "int:1|str:員工1|str:0912-001|float:1001.5\n"
            "int:2|str:員工2|str:0912-002|float:1002.5\n"
            "int:3|str:員工3|str:0912-003|float:1003.5\n"
            "int:4|str:員工4|str:0912-004|float:1004.5\n"
            "int:5|str:員工5|str:0912-005|float:1005.5\n");
}

// The workbook is always .xlsx: a name chosen with .xls (in any case) is saved with .xlsx, which
// the existence question, the message and the shell open all name; a file of the .xls name is
// left alone.
TEST_F(GridExportTest, AnXlsNameIsSavedUnderItsXlsxName) {
  fillList(grid, 1);
  const QString legacy = QString::fromStdString(dir.file("old.xls"));
  ASSERT_TRUE(qbtest::writeFileBytes(legacy, "legacy"));
  // The third case chooses old.xls again after the first case wrote old.xlsx, so only that case is
  // asked the replace question.
  struct Case {
    const char* chosen;
    const char* saved;
    bool exists;
  } cases[] = {{"old.xls", "old.xlsx", false}, {"NEW.XLS", "NEW.xlsx", false}, {"old.xls", "old.xlsx", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen);
    const QString saved = QString::fromStdString(dir.file(c.saved));
    ui.expectFile(FileChoice::Save, QString::fromStdString(dir.file(c.chosen)));
    if (c.exists) ui.expectYesNo("檔案存在, 取代它嗎?", true);
    ui.expectYesNo("1資料已成功輸出到" + saved + ", 開啟嗎?", true);
    ASSERT_TRUE(exportGridToExcel(&window, grid));
    ASSERT_FALSE(ui.shellOpens().empty());
    EXPECT_EQ(ui.shellOpens().back().toLocalFile(), saved);
    EXPECT_EQ(sheetDump(dir.file(c.saved)),
              "str:編號|str:名稱|str:電話|str:金額\nint:1|str:員工1|str:0912-001|float:1001.5\n");
  }
  // The .xls file keeps its bytes, and NEW.XLS was never created.
  EXPECT_EQ(qbtest::fileBytes(legacy), "legacy");
  EXPECT_FALSE(QFile::exists(QString::fromStdString(dir.file("NEW.XLS"))));
}

TEST_F(GridExportTest, NothingToExportPickerAndCancelledDialog) {
  fillList(grid, 0);
  // With no records the export shows a message and returns false.
  ui.expectMessage("沒有資料.");
  EXPECT_FALSE(exportGridToExcel(&window, grid));

  fillList(grid, 2);
  QWidget panel(&window);
  panel.hide();  // the list serves as a picker: nothing is asked
  // With the panel hidden it returns false and shows no dialog.
  EXPECT_FALSE(exportGridToExcel(&window, grid, &panel));
  panel.show();

  // A cancelled save dialog gives false, writes no file and opens nothing.
  ui.expectFile(FileChoice::Save, std::nullopt);
  EXPECT_FALSE(exportGridToExcel(&window, grid, &panel));
  EXPECT_TRUE(QDir(dir.path().c_str()).entryList(QDir::Files | QDir::Hidden).isEmpty());
  EXPECT_TRUE(ui.shellOpens().empty());
}

TEST_F(GridExportTest, ExistingFileIsKeptOnNoAndReplacedOnYes) {
  fillList(grid, 1);
  const QString path = QString::fromStdString(dir.file("old.xlsx"));
  ASSERT_TRUE(qbtest::writeFileBytes(path, "keep me"));
  ui.expectFile(FileChoice::Save, path);
  // No keeps the old bytes and returns false.
  ui.expectYesNo("檔案存在, 取代它嗎?", false);
  EXPECT_FALSE(exportGridToExcel(&window, grid));
  EXPECT_EQ(qbtest::fileBytes(path), "keep me");

  ui.expectFile(FileChoice::Save, path);
  ui.expectYesNo("檔案存在, 取代它嗎?", true);
  // Declining to open means no shell open is recorded.
  ui.expectYesNo("1資料已成功輸出到" + path + ", 開啟嗎?", false);
  EXPECT_TRUE(exportGridToExcel(&window, grid));
  EXPECT_TRUE(ui.shellOpens().empty());
  EXPECT_EQ(sheetDump(dir.file("old.xlsx")), "str:編號|str:名稱|str:電話|str:金額\nint:1|str:員工1|str:0912-001|float:1001.5\n");
}

TEST_F(GridExportTest, AFailedWriteIsReportedNeverAsSuccess) {
  fillList(grid, 2);
  // A folder of that name exists: the workbook cannot take its place.
  const QString path = QString::fromStdString(dir.file("taken.xlsx"));
  // A folder takes the file's name, so the write must fail.
  ASSERT_TRUE(QDir().mkdir(path));
  ui.expectFile(FileChoice::Save, path);
  ui.expectYesNo("檔案存在, 取代它嗎?", true);
  ui.expectMessage("資料未能輸出到" + path + ".");
  EXPECT_FALSE(exportGridToExcel(&window, grid));
  EXPECT_TRUE(QFileInfo(path).isDir());
  // Neither a workbook nor a temporary file is left in the folder, and no success line appears.
  EXPECT_EQ(QDir(dir.path().c_str()).entryList(QDir::Files | QDir::Hidden).size(), 0) << "no temporary file left";
  for (const QString& line : ui.transcript()) EXPECT_FALSE(line.contains("成功")) << line.toStdString();
}

TEST_F(GridExportTest, SaleOrderAndCustomerVariants) {
  fillList(grid, 2);
  const QString orders = QString::fromStdString(dir.file("orders.xlsx"));
  ui.expectFile(FileChoice::Save, orders);
  ui.expectYesNo(false);
  GridExportVariant noTitles;
  // Without the title row the sheet starts with the first record.
  noTitles.titleRow = false;
  EXPECT_TRUE(exportGridToExcel(&window, grid, nullptr, noTitles));
  EXPECT_EQ(sheetDump(dir.file("orders.xlsx")),
            "int:1|str:員工1|str:0912-001|float:1001.5\nint:2|str:員工2|str:0912-002|float:1002.5\n");

  const QString customers = QString::fromStdString(dir.file("customers.xlsx"));
  ui.expectFile(FileChoice::Save, customers);
  ui.expectYesNo(false);
  GridExportVariant extra;
  extra.extraTitles = QStringList{"到期日期", "地址", "備註"};
  // Called for each grid row from 1. An empty QString leaves the cell blank, as row 1's date
  // shows.
  extra.extraCells = [&](int r) {
    return QStringList{r == 1 ? QString() : "2027/01/31", "台北市" + grid.cell(1, r), "VIP"};
  };
  EXPECT_TRUE(exportGridToExcel(&window, grid, nullptr, extra));
  const QString prices = QString::fromStdString(dir.file("prices.xlsx"));
  ui.expectFile(FileChoice::Save, prices);
  ui.expectYesNo(false);
  GridExportVariant firstTwo;
  // Keeps grid columns up to 2, the number and the name.
  firstTwo.lastColumn = 2;
  // Runs before the rows are read, so the sheet holds the changed name.
  firstTwo.beforeWrite = [&] { grid.setCell(2, 1, "已更新"); };
  EXPECT_TRUE(exportGridToExcel(&window, grid, nullptr, firstTwo));
  EXPECT_EQ(sheetDump(dir.file("prices.xlsx")), "str:編號|str:名稱\nint:1|str:已更新\nint:2|str:員工2\n");
  // Read after the grid was changed, yet the customers file keeps the old name because it was
  // written earlier.
  EXPECT_EQ(sheetDump(dir.file("customers.xlsx")),
            "str:編號|str:名稱|str:電話|str:金額|str:到期日期|str:地址|str:備註\n"
            "int:1|str:員工1|str:0912-001|float:1001.5||str:台北市1|str:VIP\n"
            "int:2|str:員工2|str:0912-002|float:1002.5|str:2027/01/31|str:台北市2|str:VIP\n");
}

}  // namespace
