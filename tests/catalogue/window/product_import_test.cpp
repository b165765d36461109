// The product list's import, driven under offscreen with the scripted seam, on a real database.

#include <gtest/gtest.h>

#include <QAction>

#include "catalogue/product_rules.h"
#include "catalogue/window/product_list_form.h"
#include "catalogue_window_fixture.h"
#include "file_bytes.h"
#include "legacy_xls.h"
#include "model/product_category.h"
#include "model/unit.h"
#include "platform/modal_result.h"
#include "shell/vex_excel.h"

using namespace qbtest;

namespace {

class ProductImportTest : public qbtest::CatalogueWindowTest {
 protected:
  ProductImportTest() {
    drinks = addProductCategory("Drinks", "D", 1);
    cakes = addProductCategory("Cakes", "C", 1);
    auto cup = addUnit("cup");
    box = addUnit("box");
    addProduct({.id = "OLD1", .name = "Old", .category = drinks, .unit = cup});
    addProduct({.id = "OLD2", .name = "Old", .category = drinks, .unit = box});
    ctx.commit();
  }
  // The list filtered on Cakes, as a user would choose it.
  void chooseCakes(TProductListForm& list) {
    list.category->setCurrentIndex(2);
    list.categoryChange();
  }
  QString path(const char* name) { return QString::fromStdString(dir.file(name)); }
  // Imports the file, expecting the message, then drops what is uncommitted, so that the test sees
  // only what the import committed.
  void importFile(TProductListForm& list, const char* name, const QString& message) {
    ui.expectFile(qb::FileChoice::Open, path(name));
    ui.expectMessage(message);
    list.importActionExecute();
    session.rollback();
  }
  Product stored(const char* id) {
    vexalCursor<Product> c;
    EXPECT_TRUE(c.moveToExisting(catalogue::productById(id))) << id;
    return c.record;
  }

  dbReference<ProductCategory> drinks, cakes;
  dbReference<Unit> box;
};

TEST_F(ProductImportTest, AWorkbookStoresItsRowsUntilColumnOneIsEmpty) {
  ASSERT_EQ(qbtest::writeLegacyXls(dir.file("list.xls"),
                                   "[(0,0,'編號'),(0,1,'名稱'),(0,2,'買價'),"
                                   "(1,0,'W1'),(1,1,'雞翼'),(1,2,0.0),(1,3,25.0),(1,4,0.0),(1,5,'Y'),(1,6,'收銀'),"
                                   "(2,0,'W2'),(2,1,'珍珠奶茶'),(2,2,12.5),(2,3,30.0),(2,4,4.0),(2,5,'下'),"
                                   "(3,0,'W3'),(3,1,'蛋撻'),(3,2,1.0),(3,3,2.0),(3,4,3.0),(3,5,'上'),(3,6,'廚房'),"
                                   "(5,0,'W5'),(5,1,'never'),(5,2,1.0),(5,3,1.0),(5,4,1.0)]"),
            "ok\n");
  TProductListForm list(ctx);
  chooseCakes(list);
  ui.expectFile(qb::FileChoice::Open, path("list.xls"));
  ui.expectMessage("3資料已成功由" + path("list.xls") + "輸入.");
  list.importAction->trigger();
  session.rollback();  // the import committed
  EXPECT_EQ(countOf<Product>(), 5);
  EXPECT_EQ(ui.lastFileChoice().filter, "Excel File|*.xls;*.xlsx|CSV File|*.csv");

  const Product w1 = stored("W1");
  EXPECT_TRUE(w1.noStock) << "price 0: non-stock";
  EXPECT_DOUBLE_EQ(w1.averagePrice, 0);
  EXPECT_TRUE(w1.isHot) << "Y from a workbook is the upper grid";
  EXPECT_EQ(w1.printer, 0);
  EXPECT_STREQ(w1.name, "\xC2\xFB\xC1\x6C");
  EXPECT_EQ(w1.category, cakes) << "the filter's category";
  EXPECT_EQ(w1.unit, box) << "the unit of the last product";
  const Product w2 = stored("W2");
  EXPECT_FALSE(w2.noStock);
  EXPECT_DOUBLE_EQ(w2.averagePrice, 12.5);
  EXPECT_DOUBLE_EQ(w2.totalQuantity, 4);
  EXPECT_FALSE(w2.isHot);
  EXPECT_EQ(w2.printer, 2) << "an empty printer field: the bar";
  EXPECT_STREQ(w2.name, "\xAC\xC3\xAF\x5D\xA5\xA4\xAF\xF9");
  EXPECT_EQ(stored("W3").printer, 1);
  EXPECT_EQ(list.grid->rowCount(), 1 + 3) << "the list reloads on Cakes";

  // The same file again: its numbers are stored already, nothing is stored.
  ui.expectFile(qb::FileChoice::Open, path("list.xls"));
  ui.expectMessage("第2行第1欄錯誤, 沒有輸入貨品. 貨品編號已存在.");
  list.importActionExecute();
  EXPECT_EQ(countOf<Product>(), 5);
}

TEST_F(ProductImportTest, ACommaSeparatedFileIsReadAsStoredBytesAndABadRowStoresNothing) {
  // Code page 950 bytes: 紅茶, 上, 廚房.
  ASSERT_TRUE(qbtest::writeFileBytes("list.CSV",
                                     "number,name,cost,price,stock,place,printer\r\n"
                                     "C1,\xAC\xF5\xAF\xF9,1,2,3,Y,\xBC\x70\xA9\xD0\r\n"
                                     "\r\n"
                                     "C2,Pie,0,5,0,\xA4\x57,\r\n"));
  ASSERT_TRUE(qbtest::writeFileBytes("bad.csv",
                                     "titles\n"
                                     "B1,Tea,1,2,3,,\n"
                                     "B2,Cake,x,2,3,,\n"
                                     "B3,Pie,1,2,3,,\n"));
  TProductListForm list(ctx);
  chooseCakes(list);
  importFile(list, "bad.csv", "第3行第3欄錯誤, 沒有輸入貨品.");
  EXPECT_EQ(countOf<Product>(), 2);
  // A number beyond its field's limit: the message says which limit.
  ASSERT_TRUE(qbtest::writeFileBytes("big.csv", "titles\nB1,Tea,1,2,3,,\nB2,Cake,1,2,1e20,,\n"));
  importFile(list, "big.csv", "第3行第5欄錯誤, 沒有輸入貨品. 期初存量必須在 -99,999.99 至 99,999.99 之間.");
  EXPECT_EQ(countOf<Product>(), 2);
  // A number twice in the file: the message says so.
  ASSERT_TRUE(qbtest::writeFileBytes("twice.csv", "titles\nB1,Tea,1,2,3,,\nB1,Cake,1,2,3,,\n"));
  importFile(list, "twice.csv", "第3行第1欄錯誤, 沒有輸入貨品. 檔案內貨品編號重複.");
  EXPECT_EQ(countOf<Product>(), 2);

  importFile(list, "list.CSV", "2資料已成功由" + path("list.CSV") + "輸入.");
  const Product c1 = stored("C1");
  EXPECT_STREQ(c1.name, "\xAC\xF5\xAF\xF9");
  EXPECT_FALSE(c1.isHot) << "Y means nothing in a comma-separated file";
  EXPECT_EQ(c1.printer, 1);
  const Product c2 = stored("C2");
  EXPECT_TRUE(c2.isHot);
  EXPECT_EQ(c2.printer, 2);
  EXPECT_TRUE(c2.noStock);
}

// A file saved as UTF-8 imports as its Big5 twin does; one with bytes that read as neither is
// refused saying so, and nothing of it is stored.
TEST_F(ProductImportTest, AUtf8FileImportsAndAFileInNeitherCodeIsRefusedSayingSo) {
  const QByteArray menu = "\xEF\xBB\xBF編號,名稱,買價,賣價,存量,位置,列印機\r\n"
                          "R1,蘿蔔糕,5,12,0,上,廚房\r\n"
                          "R2,啫啫雞煲,20,68,0,下,水吧\r\n";
  ASSERT_TRUE(qbtest::writeFileBytes(path("menu.csv"), menu));
  // Big5 rows, the second with a pair no code defines.
  ASSERT_TRUE(qbtest::writeFileBytes(path("odd.csv"), "titles\r\n"
                                                      "R1,\xC5\xDA\xBD\xB3\xBF\x7C,5,12,0,,\r\n"
                                                      "R2,\xAC\xF5\x81\x40,3,12,0,,\r\n"));
  TProductListForm list(ctx);
  chooseCakes(list);
  importFile(list, "odd.csv", "第3行第2欄的文字無法讀取, 請以 UTF-8 或 Big5 儲存檔案.");
  EXPECT_EQ(countOf<Product>(), 2);

  importFile(list, "menu.csv", "2資料已成功由" + path("menu.csv") + "輸入.");
  EXPECT_EQ(q(stored("R1").name), "蘿蔔糕");
  EXPECT_EQ(stored("R1").printer, 1);
  EXPECT_EQ(q(stored("R2").name), "啫啫雞煲");
}

TEST_F(ProductImportTest, RefusalsLeaveEverythingAsItWas) {
  ASSERT_TRUE(qbtest::writeFileBytes("notes.txt", "titles\nT1,Tea,1,2,3,,\n"));
  ASSERT_TRUE(qbtest::writeFileBytes("fake.xls", "not a workbook"));
  TProductListForm list(ctx);
  ui.expectMessage("請先選擇類別.");
  list.importActionExecute();

  chooseCakes(list);
  ui.expectFile(qb::FileChoice::Open, std::nullopt);
  list.importActionExecute();
  struct Case {
    const char* file;
    QString message;
  } cases[] = {
      {"notes.txt", "只可以輸入 .xls, .xlsx 或 .csv 檔案."},
      {"missing.csv", "檔案未能開啟: " + path("missing.csv")},
      {"fake.xls", "檔案未能開啟: " + path("fake.xls")},
  };
  for (const Case& c : cases) {
    ui.expectFile(qb::FileChoice::Open, path(c.file));
    ui.expectMessage(c.message);
    list.importActionExecute();
  }
  EXPECT_EQ(countOf<Product>(), 2);

  // Without the insert right the import does nothing.
  rights::ListRights r;
  r.insert = false;
  list.applyRights(r);
  list.importAction->trigger();

  // Without any product there is no unit to give.
  {
    vexalCursor<Product> c(cursorWritable);
    c.selectAll();
    c.removeSelected();
  }
  list.applyRights(rights::ListRights{});
  ui.expectMessage("需要先建立最少一個貨品, 才可以使用這功能.");
  list.importActionExecute();
}

}  // namespace

namespace {

TEST_F(ProductImportTest, AnXlsxWorkbookIsReadToo) {
  {
    TVexExcel book("");
    const char* cells[2][7] = {{"編號", "名稱", "買價", "賣價", "存量", "位置", "列印機"},
                               {"X1", "奶茶", "2", "18", "5", "上", "水吧"}};
    for (int r = 0; r < 2; ++r)
      for (int c = 0; c < 7; ++c) book.setCellText(c + 1, r + 1, QString::fromUtf8(cells[r][c]));
    ASSERT_TRUE(book.save(path("list.XLSX")));
  }
  TProductListForm list(ctx);
  chooseCakes(list);
  ui.expectFile(qb::FileChoice::Open, path("list.XLSX"));
  ui.expectMessage("1資料已成功由" + path("list.XLSX") + "輸入.");
  list.importActionExecute();
  const Product x1 = stored("X1");
  EXPECT_STREQ(x1.name, "\xA5\xA4\xAF\xF9");
  EXPECT_DOUBLE_EQ(x1.totalQuantity, 5);
  EXPECT_TRUE(x1.isHot);
}

// A row with an emoji stores nothing of the file and the message names its row and column; the
// same file with the Hong Kong characters the menu writes stores them as typed.
TEST_F(ProductImportTest, ARowWithACharacterThatCannotBeStoredIsRefusedByItsRowAndColumn) {
  const auto writeBook = [&](const char* name3) {
    TVexExcel book("");
    const char* cells[3][7] = {{"編號", "名稱", "買價", "賣價", "存量", "位置", "列印機"},
                               {"H1", "啫啫雞煲", "20", "68", "0", "上", "廚房"},
                               {"H2", name3, "3", "12", "0", "下", "水吧"}};
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 7; ++c) book.setCellText(c + 1, r + 1, QString::fromUtf8(cells[r][c]));
    ASSERT_TRUE(book.save(path("menu.xlsx")));
  };
  writeBook("凍檸茶😀");
  TProductListForm list(ctx);
  chooseCakes(list);
  importFile(list, "menu.xlsx", "第3行第2欄錯誤, 沒有輸入貨品. 「😀」不能儲存.");
  EXPECT_EQ(countOf<Product>(), 2) << "nothing of the file";

  writeBook("嘅餸");
  importFile(list, "menu.xlsx", "2資料已成功由" + path("menu.xlsx") + "輸入.");
  EXPECT_EQ(q(stored("H1").name), "啫啫雞煲");
  EXPECT_EQ(q(stored("H2").name), "嘅餸");
}

// A file whose bytes read as different text in Big5 and in UTF-8 is asked about, naming the first
// field that differs: a cancel stores nothing, and the file is read in the code chosen. Chinese
// in UTF-8 tells its code, and is read without a question.
TEST_F(ProductImportTest, AFileThatReadsAsTextInBothCodesIsImportedInTheCodeTheOwnerChooses) {
  // 羹, 蠔 and 禮 in Big5 under English titles.
  const QByteArray titles = "number,name,cost,price,stock,place,printer\r\n";
  ASSERT_TRUE(qbtest::writeFileBytes(path("soup.csv"), titles + "S1,\xC3\xBC,5,12,0,,\r\n"
                                                                "S2,\xC4\xAE,5,12,0,,\r\n"
                                                                "S3,\xC2\xA7,5,12,0,,\r\n"));
  ASSERT_TRUE(qbtest::writeFileBytes(path("cafe.csv"), titles + "K1,Café,5,12,0,,\r\n"));
  ASSERT_TRUE(qbtest::writeFileBytes(path("turnip.csv"), titles + "T1,蘿蔔糕,5,12,0,上,廚房\r\n"));
  TProductListForm list(ctx);
  chooseCakes(list);
  // Imports the file answering the question, expecting the message (none after a cancel).
  const auto importAnswering = [&](const char* file, const QString& question, int answer, const QString& message) {
    ui.expectFile(qb::FileChoice::Open, path(file));
    ui.expectChoice(question, answer);
    if (!message.isEmpty()) ui.expectMessage(message);
    list.importActionExecute();
    session.rollback();
  };
  const QString soup = "檔案的編碼無法確定: 第2行第2欄讀作 Big5 是「羹」, 讀作 UTF-8 是「ü」. 請選擇檔案的編碼.";

  importAnswering("soup.csv", soup, -1, "");
  EXPECT_EQ(ui.lastChoices(), QStringList({"Big5 (&B)", "UTF-8 (&U)"}));
  EXPECT_EQ(countOf<Product>(), 2) << "cancelled: nothing stored";
  // Read as UTF-8, S2 is "Į", which cannot be stored: nothing of the file is.
  importAnswering("soup.csv", soup, 1, "第3行第2欄錯誤, 沒有輸入貨品. 「Į」不能儲存.");
  EXPECT_EQ(countOf<Product>(), 2);
  importAnswering("soup.csv", soup, 0, "3資料已成功由" + path("soup.csv") + "輸入.");
  EXPECT_EQ(q(stored("S1").name), "羹");
  EXPECT_EQ(q(stored("S2").name), "蠔");
  EXPECT_EQ(q(stored("S3").name), "禮");

  importAnswering("cafe.csv", "檔案的編碼無法確定: 第2行第2欄讀作 Big5 是「Caf矇」, 讀作 UTF-8 是「Café」. 請選擇檔案的編碼.",
                  1, "1資料已成功由" + path("cafe.csv") + "輸入.");
  EXPECT_EQ(q(stored("K1").name), "Café");

  importFile(list, "turnip.csv", "1資料已成功由" + path("turnip.csv") + "輸入.");
  EXPECT_EQ(q(stored("T1").name), "蘿蔔糕");
  EXPECT_EQ(stored("T1").printer, 1);
}

}  // namespace
