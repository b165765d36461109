#include <gtest/gtest.h>

#include <QFile>

#include "controls/xi_button.h"

#include "file_bytes.h"
#include "platform/string_grid.h"
#include "qt_app.h"
#include "table_readers.h"
#include "shell/print_preview_form.h"
#include "temp_dir.h"
#include "ui_script.h"

namespace {

using qb::FileChoice;
using qb::StringGrid;

// A report: hidden id, product, category, quantity, amount; two text columns after the id.
void fillReport(StringGrid& g) {
  g.setColCount(5);
  g.setRowCount(1);
  g.setFixedRows(0);
  g.setColWidth(0, 1);
  const QStringList titles{"ID", "貨品", "類別", "數量", "金額"};
  for (int c = 0; c < 5; ++c) g.setCell(c, 0, titles[c]);
  g.appendRow({"8194", "雞翼, 大", "炸物", "3", "1,234.50"});
  g.appendRow({"8195", "\"珍珠\"奶茶", "飲品", "12", "360.00"});
  g.appendRow({"0", "總數:", "", "15", "1,594.50"});
  g.setFixedRows(1);
}

class PreviewExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fillReport(grid);
    form.setTitles("快樂快餐店", "貨品銷售報表", "由2024/1/1至2024/1/31");
    form.printGrid(50, 150, grid, 2);
  }
  // Runs the export into `name` and checks the closing question.
  void exportTo(const std::string& name) {
    const QString path = QString::fromStdString(dir.file(name));
    ui.expectFile(FileChoice::Save, path);
    ui.expectYesNo("3 個資料已成功輸出到" + path + ", 開啟嗎?", true);
    form.exportButtonClick();
    ASSERT_FALSE(ui.shellOpens().empty());
    EXPECT_EQ(ui.shellOpens().back().toLocalFile(), path);
  }
  struct App {
    App() { qbtest::qtApp(); }
  } app;  // before the widgets
  qbtest::TempDir dir;
  qbtest::UiScript ui;
  StringGrid grid;
  TPrintPreviewForm form;
};

// Title lines, two empty rows, then the grid without its hidden id column.
const char* kRows =
    "快樂快餐店||||\n貨品銷售報表||||\n由2024/1/1至2024/1/31||||\n||||\n||||\n"
    "貨品|類別|數量|金額|\n雞翼, 大|炸物|3|1,234.50|\n\"珍珠\"奶茶|飲品|12|360.00|\n總數:||15|1,594.50|\n";

TEST_F(PreviewExportTest, WorkbookHasTitlesTextsAndNumbers) {
  exportTo("report.xlsx");
  EXPECT_EQ(ui.lastFileChoice().filter, "Excel File|*.xlsx|Comma 分隔檔案|*.csv|HTML|*.htm|DOC|*.doc");
  QString got = qbtest::runPython(
      "import openpyxl, sys\n"
      "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
      "for row in ws.iter_rows(min_row=1, max_row=ws.max_row, max_col=4):\n"
      "  print('|'.join('' if c.value is None else '%s:%s%s' % (type(c.value).__name__, c.value,"
      " ':%s:%s' % (c.number_format, c.font.b) if c.data_type == 'n' else '') for c in row))\n",
      {dir.file("report.xlsx").c_str()});
  EXPECT_EQ(got.toStdString(),
            "str:快樂快餐店|||\nstr:貨品銷售報表|||\nstr:由2024/1/1至2024/1/31|||\n|||\n|||\n"
            "str:貨品|str:類別|str:數量|str:金額\n"
            "str:雞翼, 大|str:炸物|int:3:#,##0.00:True|float:1234.5:#,##0.00:True\n"
            "str:\"珍珠\"奶茶|str:飲品|int:12:#,##0.00:True|int:360:#,##0.00:True\n"
            "str:總數:||int:15:#,##0.00:True|float:1594.5:#,##0.00:True\n");
}

// The workbook is always .xlsx: a name chosen with .xls is saved with .xlsx, which the message and
// the shell open name.
TEST_F(PreviewExportTest, AnXlsNameIsSavedUnderItsXlsxName) {
  const QString saved = QString::fromStdString(dir.file("report.xlsx"));
  ui.expectFile(FileChoice::Save, QString::fromStdString(dir.file("report.xls")));
  ui.expectYesNo("3 個資料已成功輸出到" + saved + ", 開啟嗎?", true);
  form.exportButtonClick();
  ASSERT_FALSE(ui.shellOpens().empty());
  EXPECT_EQ(ui.shellOpens().back().toLocalFile(), saved);
  EXPECT_FALSE(QFile::exists(QString::fromStdString(dir.file("report.xls"))));
  EXPECT_EQ(qbtest::runPython("import openpyxl, sys\n"
                              "print(openpyxl.load_workbook(sys.argv[1]).worksheets[0]['A2'].value)\n",
                              {dir.file("report.xlsx").c_str()}),
            "貨品銷售報表\n");
}

TEST_F(PreviewExportTest, CommaSeparatedHtmlAndDocument) {
  exportTo("report.csv");
  EXPECT_EQ(qbtest::csvRows(dir.file("report.csv")), QString::fromUtf8(kRows));
  exportTo("report.htm");
  EXPECT_EQ(qbtest::htmlTableRows(dir.file("report.htm")), QString::fromUtf8(kRows));
  exportTo("report.doc");
  EXPECT_EQ(qbtest::documentTableRows(dir.file("report.doc")), QString::fromUtf8(kRows));
}

TEST_F(PreviewExportTest, RefusalsAndFailures) {
  // An existing file, answered no: untouched.
  const QString path = QString::fromStdString(dir.file("old.csv"));
  ASSERT_TRUE(qbtest::writeFileBytes(path, "old"));
  ui.expectFile(FileChoice::Save, path);
  ui.expectYesNo("檔案存在, 取代它嗎?", false);
  form.exportButtonClick();
  EXPECT_EQ(qbtest::fileBytes(path), "old");

  // A name of none of the four kinds writes nothing and says so.
  const QString other = QString::fromStdString(dir.file("report.txt"));
  ui.expectFile(FileChoice::Save, other);
  ui.expectMessage("不能輸出到這種檔案: " + other);
  form.exportButtonClick();
  EXPECT_FALSE(QFile::exists(other));

  // A write that fails is reported as a failure.
  const QString bad = QString::fromStdString(dir.file("missing/report.htm"));
  ui.expectFile(FileChoice::Save, bad);
  ui.expectMessage("資料未能輸出到" + bad + ".");
  form.exportButtonClick();
  EXPECT_TRUE(ui.shellOpens().empty());

  // Without a laid-out grid there is nothing to export.
  TPrintPreviewForm empty;
  empty.setTitles("快樂快餐店", "", "");
  empty.FormShow();
  EXPECT_TRUE(empty.exportButton->isHidden());
  ui.expectMessage("無法使用這功能.");
  empty.exportButtonClick();
}

}  // namespace
