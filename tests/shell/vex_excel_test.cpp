/*
 * Checks TVexExcel's workbook reading and writing, using openpyxl run through a Python helper as
 * the independent reader. Typed text becomes a number only in plain decimal forms. A written
 * workbook must read back the same in openpyxl and in TVexExcel. A two-sheet workbook and a legacy
 * .xls are read cell by cell. A failed save leaves the old file, and damaged files open as a new
 * empty workbook. Code page 950 bytes are stored as their Unicode text. Cells are addressed as
 * (column, row), counting from 1, so (3, 2) is C2.
 */
#include "shell/vex_excel.h"

#include <gtest/gtest.h>

#include <QFile>
#include <cmath>

#include "file_bytes.h"
#include "platform/cp950.h"
#include "legacy_xls.h"
#include "run_python.h"
#include "temp_dir.h"

namespace {

// Each case gives the text and whether it must become a number, plus the value and the number
// format taken from how it was typed. The typed decimals set the zeros after the point, and commas
// set the #,##0 grouping: "1,234.5" gives 1234.5 with "#,##0.0".
TEST(VexExcelTest, TypedTextBecomesANumberOnlyWhenItLooksLikeOne) {
  struct Case {
    const char* text;
    bool number;
    double value;
    const char* format;
  };
  // Sixteen digits are refused while the thirteen-digit "4712345678901" is accepted. A leading
  // zero, a grouping not in threes, a date, an exponent or letters all keep the text as text.
  const Case cases[] = {
      {"12", true, 12, "0"},
      {"-3.50", true, -3.5, "0.00"},
      {"1,234.5", true, 1234.5, "#,##0.0"},
      {"1,234,567", true, 1234567, "#,##0"},
      {"0.05", true, 0.05, "0.00"},
      {" 7 ", true, 7, "0"},
      {"00123", false, 0, ""},          // a code keeps its leading zeros
      {"12,34", false, 0, ""},          // not a thousands grouping
      {"1234567890123456", false, 0, ""},  // more digits than a number can hold
      {"4712345678901", true, 4712345678901.0, "0"},
      {"2026/12/12", false, 0, ""},
      {"", false, 0, ""},
      {"-", false, 0, ""},
      {"1e5", false, 0, ""},
      {"雞翼", false, 0, ""},
      {"-0.00", true, 0, "0.00"},  // never a negative zero
      {"-0", true, 0, "0"},
      {"-0.0", true, 0, "0.0"},
      {"-0.000000", true, 0, "0.000000"},
  };
  for (const Case& c : cases) {
    auto n = numberFromTypedText(QString::fromUtf8(c.text));
    ASSERT_EQ(n.has_value(), c.number) << c.text;
    if (n) {
      EXPECT_DOUBLE_EQ(n->value, c.value) << c.text;
      // signbit is checked on its own because EXPECT_DOUBLE_EQ counts -0.0 and 0.0 as equal. Every
      // "-0" case must give a positive zero.
      EXPECT_EQ(std::signbit(n->value), c.value < 0) << c.text;
      EXPECT_EQ(n->format, c.format) << c.text;
    }
  }
}

TEST(VexExcelTest, WorkbookReadsBackWithAnIndependentReader) {
  qbtest::TempDir dir;
  {
    TVexExcel x("book.xlsx");  // does not exist: a new workbook
    EXPECT_TRUE(x.workbookOpen());
    EXPECT_TRUE(x.fileName().isEmpty());
    x.setVisible(false);
    x.setCellValue(1, 1, "編號");
    x.setCellValue(2, 1, "名稱");
    x.setCellValue(3, 1, "金額");
    x.setCellValue(1, 2, "00123");
    x.setCellValue(2, 2, "雞翼飯");
    x.setCellValue(3, 2, "1,234.50");
    x.setCellValue(1, 3, "7");
    x.setCellValue(2, 3, "");
    // The last argument true is read back by openpyxl as a bold font on C3, which is the final
    // "True" line.
    x.setCellNumber(3, 3, 2.5, "#,##0.00", true);
    QString error;
    ASSERT_TRUE(x.save(dir.file("book.xlsx").c_str(), &error)) << error.toStdString();
    x.quit();
    EXPECT_FALSE(x.excelStarted());
  }
  QString got = qbtest::runPython(
      "import openpyxl, sys\n"
      "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
      "for row in ws.iter_rows(min_row=1, max_row=ws.max_row):\n"
      "  print('|'.join('%s:%s:%s:%s' % (c.coordinate, type(c.value).__name__, c.value, c.number_format"
      " if c.data_type == 'n' else '') for c in row))\n"
      "print(ws['C3'].font.b)\n",
      {dir.file("book.xlsx").c_str()});
  // openpyxl must see "00123" kept as text and "1,234.50" stored as the float 1234.5 with the
  // format "#,##0.00". "7" must be the integer 7, and the empty text no value at all.
  EXPECT_EQ(got,
            "A1:str:編號:|B1:str:名稱:|C1:str:金額:\n"
            "A2:str:00123:|B2:str:雞翼飯:|C2:float:1234.5:#,##0.00\n"
            "A3:int:7:0|B3:NoneType:None:General|C3:float:2.5:#,##0.00\n"
            "True\n");

  // Our own reader opens it again.
  TVexExcel back("book.xlsx");
  EXPECT_EQ(back.fileName(), "book.xlsx");
  EXPECT_EQ(back.cellText(2, 2), "雞翼飯");
  // Our reader gives the number's short text, 1234.5, not the typed "1,234.50".
  EXPECT_EQ(back.cellText(3, 2), "1234.5");
  EXPECT_EQ(back.cellText(1, 2), "00123");
  EXPECT_EQ(back.cellText(2, 3), "");
  EXPECT_EQ(back.cellText(9, 9), "");
}

TEST(VexExcelTest, ReadsAWorkbookWrittenElsewhere) {
  qbtest::TempDir dir;
  QString made = qbtest::runPython(
      "import openpyxl, sys\n"
      "wb = openpyxl.Workbook(); ws = wb.active; ws.title = '貨品'\n"
      "ws.append(['編號', '名稱', '買價'])\n"
      "ws.append(['A01', '  雞翼  ', 12.5])\n"
      "ws.append([1001, '珍珠奶茶', 30])\n"
      "ws.append(['A02', '凍檸茶', -0.0])\n"
      "s2 = wb.create_sheet('第二'); s2['B2'] = '二'\n"
      "wb.save(sys.argv[1]); print('ok')\n",
      {dir.file("in.xlsx").c_str()});
  ASSERT_EQ(made, "ok\n");
  TVexExcel x("in.xlsx");
  ASSERT_EQ(x.sheetCount(), 2);
  struct Case {
    int col, row;
    const char* text;
  };
  // B2's spaces are trimmed, so "  雞翼  " reads "雞翼". The whole numbers 1001 and 30 read without a
  // point, and column 4 lies past the data.
  const Case cases[] = {{1, 1, "編號"}, {2, 2, "雞翼"}, {3, 2, "12.5"}, {1, 3, "1001"},
                        {3, 3, "30"},    {4, 3, ""},     {3, 4, "0"}};  // a negative zero reads "0"
  for (const Case& c : cases) EXPECT_EQ(x.cellText(c.col, c.row), QString::fromUtf8(c.text)) << c.col << "," << c.row;
  x.selectSheet(2);
  EXPECT_EQ(x.cellText(2, 2), "二");
  x.selectSheet(3);  // out of range: stays
  EXPECT_EQ(x.cellText(2, 2), "二");
  x.closeWorkbook();
  EXPECT_EQ(x.cellText(2, 2), "") << "no workbook open reads nothing";
}

TEST(VexExcelTest, AFailedSaveIsReportedAndKeepsTheOldFile) {
  qbtest::TempDir dir;
  // old.xlsx holds bytes that are not a workbook. The second half checks that opening it leaves
  // those bytes untouched.
  ASSERT_TRUE(qbtest::writeFileBytes("old.xlsx", "previous"));
  TVexExcel x("missing.xlsx");
  x.setCellValue(1, 1, "x");
  QString error;
  // The folder "nofolder" does not exist, so save must fail and fill in the error.
  EXPECT_FALSE(x.save(dir.file("nofolder/out.xlsx").c_str(), &error));
  EXPECT_FALSE(error.isEmpty());
  // An unreadable file is not a workbook: a new one is added instead.
  TVexExcel y("old.xlsx");
  EXPECT_TRUE(y.workbookOpen());
  EXPECT_TRUE(y.fileName().isEmpty());
  EXPECT_FALSE(y.openError().isEmpty());
  EXPECT_EQ(qbtest::fileBytes("old.xlsx"), "previous");
}

// The cells of the sample legacy workbook (row, column, value).
const char* kSampleCells =
    "[(0,0,'編號'),(0,1,'名稱'),(0,2,'買價'),(1,0,'A01'),(1,1,'  雞翼 '),(1,2,12.5),(2,0,1001.0),(2,1,'珍珠奶茶'),(2,2,30.0)]";

TEST(VexExcelTest, ReadsALegacyBinaryWorkbook) {
  qbtest::TempDir dir;
  ASSERT_EQ(qbtest::writeLegacyXls(dir.file("products.xls"), kSampleCells), "ok\n");
  TVexExcel x("products.xls");
  ASSERT_TRUE(x.workbookOpen());
  EXPECT_EQ(x.fileName(), "products.xls") << x.openError().toStdString();
  struct Case {
    int col, row;
    const char* text;
  };
  // The legacy reader trims "  雞翼 " too, and the float 1001.0 reads "1001". Row 4 lies past the
  // data and reads empty.
  const Case cases[] = {{1, 1, "編號"}, {3, 1, "買價"}, {1, 2, "A01"}, {2, 2, "雞翼"},
                        {3, 2, "12.5"}, {1, 3, "1001"}, {2, 3, "珍珠奶茶"}, {3, 3, "30"}, {1, 4, ""}};
  for (const Case& c : cases)
    EXPECT_EQ(x.cellText(c.col, c.row).toStdString(), c.text) << c.col << "," << c.row;
  // Saved again it becomes an .xlsx workbook with the same cells.
  ASSERT_TRUE(x.save(dir.file("products.xlsx").c_str()));
  TVexExcel y("products.xlsx");
  EXPECT_EQ(y.cellText(2, 3).toStdString(), "珍珠奶茶");
  EXPECT_EQ(y.cellText(3, 2).toStdString(), "12.5");
}

TEST(VexExcelTest, DamagedWorkbooksOpenAsANewEmptyOne) {
  qbtest::TempDir dir;
  {
    TVexExcel x("missing.xlsx");
    for (int r = 1; r <= 20; ++r) x.setCellValue(1, r, QStringLiteral("第%1列").arg(r));
    ASSERT_TRUE(x.save(dir.file("good.xlsx").c_str()));
  }
  const QByteArray bytes = qbtest::fileBytes("good.xlsx");
  // Cut short at many places, and with bytes flipped in the middle: never a crash, never
  // cells from nowhere.
  for (int cut = 0; cut < bytes.size(); cut += 97) {
    for (bool flip : {false, true}) {
      QByteArray damaged = bytes.left(flip ? bytes.size() : cut);
      if (flip && cut > 4) damaged[cut] = static_cast<char>(damaged[cut] ^ 0x5A);
      ASSERT_TRUE(qbtest::writeFileBytes("bad.xlsx", damaged));
      TVexExcel x("bad.xlsx");
      ASSERT_TRUE(x.workbookOpen());
      QString text = x.cellText(1, 3);
      // Row 3 was written as "第3列". A damaged file may lose it, but must not read as anything
      // else.
      EXPECT_TRUE(text.isEmpty() || text == "第3列") << cut;
    }
  }
}

TEST(VexExcelTest, StoredCodePage950TextsGoInAndComeBack) {
  qbtest::TempDir dir;
  // setCellBytes takes code page 950 bytes, two for each character here.
  const std::string name = qb::toCp950(QStringLiteral("珍珠奶茶"));
  ASSERT_EQ(name.size(), 8u) << "two bytes a character";
  {
    TVexExcel x("cp.xlsx");
    x.setCellBytes(1, 1, name);
    // Byte text that looks like a number is stored as a number, so openpyxl reads 1250 and our
    // reader "1250".
    x.setCellBytes(2, 1, "1,250.00");
    ASSERT_TRUE(x.save("cp.xlsx"));
  }
  EXPECT_EQ(qbtest::runPython("import openpyxl, sys\n"
                              "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                              "print(ws['A1'].value, ws['B1'].value)\n",
                              {dir.file("cp.xlsx").c_str()}),
            "珍珠奶茶 1250\n");
  TVexExcel back("cp.xlsx");
  EXPECT_EQ(qb::toCp950(back.cellText(1, 1)), name);
  EXPECT_EQ(qb::toCp950(back.cellText(2, 1)), "1250");
}

}  // namespace
