/*
 * Writes a small StringGrid to CSV, HTML and a rich-text document, then reads each file back with
 * separate test readers that must give the same pipe-joined rows; the CSV is also reloaded with
 * loadGridCsv. Saving goes through replaceFileSafely: a writer that fails leaves the old file and
 * no temporary file, and a successful replace keeps the old file's permission bits. Relative names
 * resolve inside the TempDir, which serves as the working folder while it lives.
 */
#include "platform/string_grid_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>

#include "qt_app.h"
#include <QFile>

#include "file_bytes.h"
#include "platform/safe_file_write.h"
#include "platform/string_grid.h"
#include "table_readers.h"
#include "temp_dir.h"

namespace {

using namespace qb;

void app() { qbtest::qtApp(); }

// Title row and two rows with Chinese texts, a comma, a quote and a line break.
void fill(StringGrid& g) {
  g.setColCount(3);
  g.setRowCount(3);
  g.setFixedRows(1);
  // The texts hold a comma, quotes and a line break, the characters each writer has to escape for
  // its format.
  const QStringList rows[] = {{"編號", "名稱", "金額"},
                              {"A01", "雞翼, 大", "1,234.50"},
                              {"A02", "\"特價\" 飯\n二行", "-3"}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) g.setCell(c, r, rows[r][c]);
  g.setColWidth(0, 60);
  g.setColWidth(1, 200);
  g.setColWidth(2, 80);
}

// Rows as the test readers return them: cells joined by |, each row ended by a newline, and a line
// break inside a cell written as \n, so each row stays on one line.
const char* kExpected = "編號|名稱|金額\nA01|雞翼, 大|1,234.50\nA02|\"特價\" 飯\\n二行|-3\n";

TEST(StringGridFilesTest, CsvReadsBackWithAnIndependentReader) {
  app();
  qbtest::TempDir dir;
  StringGrid g;
  fill(g);
  ASSERT_TRUE(saveGridCsv(g, "out.csv"));
  QString got = qbtest::csvRows(dir.file("out.csv"));
  EXPECT_EQ(got, QString::fromUtf8(kExpected));
  // And our own reader gives the same cells back.
  StringGrid back;
  ASSERT_TRUE(loadGridCsv(back, "out.csv"));
  ASSERT_EQ(back.rowCount(), 3);
  ASSERT_EQ(back.colCount(), 3);
  // Whole rows are compared, so a quote or line break lost on the way back shows up here.
  for (int r = 0; r < 3; ++r) EXPECT_EQ(back.rowTexts(r), g.rowTexts(r)) << r;
}

TEST(StringGridFilesTest, HtmlAndDocumentReadBack) {
  app();
  qbtest::TempDir dir;
  StringGrid g;
  fill(g);
  ASSERT_TRUE(saveGridHtml(g, "out.htm", false));
  QString html = qbtest::htmlTableRows(dir.file("out.htm"));
  EXPECT_EQ(html, QString::fromUtf8(kExpected));
  // The fixed title row is written as <th> cells inside <thead>.
  EXPECT_TRUE(qbtest::fileBytes("out.htm").contains("<thead>\n<tr><th>編號</th>")) << "the title row is the table head";

  // The document: rich text whose table cells decode back to the grid's texts.
  ASSERT_TRUE(saveGridDocument(g, "out.doc", true));
  QString doc = qbtest::documentTableRows(dir.file("out.doc"));
  // \brdrs in the document marks cell borders.
  EXPECT_TRUE(qbtest::fileBytes("out.doc").contains("\\brdrs")) << "cell borders";
  EXPECT_EQ(doc, QString::fromUtf8(kExpected));
}

TEST(StringGridFilesTest, AFailedWriteLeavesTheOldFile) {
  app();
  qbtest::TempDir dir;
  ASSERT_TRUE(qbtest::writeFileBytes("keep.csv", "old content"));
  ::chmod("keep.csv", 0640);
  QString error;
  // The writer writes part of the temporary file and then fails with an error; replaceFileSafely
  // must pass that error on, keep the old content and remove the temporary file.
  bool ok = replaceFileSafely(
      "keep.csv",
      [](const QString& temp, QString* err) {
        QFile f(temp);
        f.open(QIODevice::WriteOnly);
        f.write("half");
        *err = "disk full";
        return false;
      },
      &error);
  EXPECT_FALSE(ok);
  EXPECT_EQ(error, "disk full");
  EXPECT_EQ(qbtest::fileBytes("keep.csv"), "old content");
  int files = 0;
  // Counts every entry in the folder; only keep.csv may be left.
  for (auto& e : std::filesystem::directory_iterator(dir.path())) (void)e, ++files;
  EXPECT_EQ(files, 1) << "no temporary file is left behind";

  // A successful replace keeps the replaced file's permissions.
  StringGrid g;
  fill(g);
  ASSERT_TRUE(saveGridCsv(g, "keep.csv"));
  struct stat st;
  ASSERT_EQ(::stat("keep.csv", &st), 0);
  // The 0640 set before saving survives the replace.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_TRUE(qbtest::fileBytes("keep.csv").startsWith("編號"));

  // A folder that does not exist: a failure, reported.
  EXPECT_FALSE(saveGridHtml(g, dir.file("no/such/folder/x.htm").c_str(), false, &error));
  EXPECT_FALSE(error.isEmpty());
}

}  // namespace
