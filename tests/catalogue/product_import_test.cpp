#include "catalogue/product_import.h"

#include <gtest/gtest.h>

#include "catalogue_db.h"
#include "catalogue/product_rules.h"
#include "model/vexal_cursor.h"

using namespace catalogue;
using namespace qbtest;

namespace {

std::array<std::string, 7> fields(const char* a, const char* b, const char* c, const char* d, const char* e,
                                  const char* f, const char* g) {
  return {a, b, c, d, e, f, g};
}

TEST(ProductImportCsv, LinesSplitAtSixCommasAndBlankLinesAreSkipped) {
  const std::string longName(400, 'x');
  // The same lines with 上 and 廚房 as Big5 and as UTF-8 bytes split alike.
  for (const auto& [upper, kitchen] : {std::pair<std::string, std::string>{"\xA4\x57", "\xBC\x70\xA9\xD0"},
                                       std::pair<std::string, std::string>{"上", "廚房"}}) {
    SCOPED_TRACE(upper);
    const std::string file = "number,name,cost,price,stock,place,printer\r\n"
                             "A1,Tea,1.5,3,10,Y,a,b\r\n"
                             "\r\n"
                             "   \n"
                             "A2, " + longName + " ,0,2,0," + upper + ",\n"
                             "A3,\"Q\",1,1,1,," + kitchen;
    CsvImport csv = splitImportCsv(file);
    ASSERT_FALSE(csv.fault);
    ASSERT_EQ(csv.rows.size(), 3u);
    EXPECT_EQ(csv.rows[0].row, 2);
    EXPECT_EQ(csv.rows[0].fields, fields("A1", "Tea", "1.5", "3", "10", "Y", "a,b")) << "field 7 is the rest";
    EXPECT_EQ(csv.rows[1].row, 5);
    EXPECT_EQ(csv.rows[1].fields[1], " " + longName + " ") << "any length, not trimmed";
    EXPECT_EQ(csv.rows[1].fields[5], "\xA4\x57");
    EXPECT_EQ(csv.rows[1].fields[6], "");
    EXPECT_EQ(csv.rows[2].row, 6);
    EXPECT_EQ(csv.rows[2].fields[1], "\"Q\"") << "quotes have no meaning";
    EXPECT_EQ(csv.rows[2].fields[6], "\xBC\x70\xA9\xD0");
  }

  struct Case {
    const char* line;
    int field;
  } shortLines[] = {{"A4", 2}, {"A4,Tea", 3}, {"A4,Tea,1,2,3", 6}};
  for (const Case& c : shortLines) {
    CsvImport bad = splitImportCsv(std::string("titles\nA1,Tea,1,2,3,,\n") + c.line + "\nA5,x,1,1,1,,\n");
    ASSERT_TRUE(bad.fault) << c.line;
    EXPECT_EQ(bad.fault->row, 3);
    EXPECT_EQ(bad.fault->field, c.field) << c.line;
  }
}

using ProductImportDb = qbtest::CatalogueDb;

TEST_F(ProductImportDb, EveryRowIsCheckedBeforeAnythingIsStored) {
  auto cat = addProductCategory("Drinks");
  auto cup = addUnit("cup");
  addProduct({.id = "OLD", .name = "Old", .category = cat, .unit = cup});
  auto row = [](int r, std::array<std::string, 7> f) { return ImportRow{r, f}; };
  const ImportRow good = row(2, fields("A1", "Tea", "1", "2", "3", "", ""));
  // A field that cannot be stored: the first such field, before the row's other faults.
  ImportRow emoji = row(3, fields("A2", "", "1", "2", "3", "", ""));
  setImportField(emoji, 2, qb::writeCp950FromUtf8("雞😀"));
  setImportField(emoji, 3, qb::writeCp950FromUtf8("鸡"));
  const ImportRow fileBytes = splitImportCsv("titles\n\nA2,\xAC\xF5\x81\x40,1,2,3,,\n").rows.at(0);  // line 3
  struct Case {
    const char* what;
    ImportRow bad;
    int field;
    std::string reason = "";
    bool unreadable = false;
  } cases[] = {
      {"a workbook name with an emoji", emoji, 2, "「😀」不能儲存."},
      {"a file name with a pair no code defines", fileBytes, 2, "", true},
      {"blank number", row(3, fields(" ", "Tea", "1", "2", "3", "", "")), 1},
      {"blank name", row(3, fields("A2", "", "1", "2", "3", "", "")), 2},
      {"number stored already", row(3, fields("OLD", "Tea", "1", "2", "3", "", "")), 1, "貨品編號已存在."},
      {"number repeated in the file", row(3, fields("A1", "Tea", "1", "2", "3", "", "")), 1, "檔案內貨品編號重複."},
      {"cost not a number", row(3, fields("A2", "Tea", "x", "2", "3", "", "")), 3},
      {"blank price", row(3, fields("A2", "Tea", "1", "", "3", "", "")), 4},
      {"grouped stock", row(3, fields("A2", "Tea", "1", "2", "1,234.00", "", "")), 5},
      {"stock beyond a real4", row(3, fields("A2", "Tea", "1", "2", "1e40", "", "")), 5,
       "期初存量必須在 -99,999.99 至 99,999.99 之間."},
      {"stock beyond what a real4 holds exactly", row(3, fields("A2", "Tea", "1", "2", "1e20", "", "")), 5,
       "期初存量必須在 -99,999.99 至 99,999.99 之間."},
      {"price beyond the amounts' limit", row(3, fields("A2", "Tea", "1", "100000", "3", "", "")), 4,
       "銷售價格必須在 -99,999.99 至 99,999.99 之間."},
  };
  for (const Case& c : cases) {
    auto fault = checkImportRows({good, c.bad});
    ASSERT_TRUE(fault) << c.what;
    EXPECT_EQ(fault->row, 3) << c.what;
    EXPECT_EQ(fault->field, c.field) << c.what;
    EXPECT_EQ(fault->reason, c.reason) << c.what;
    EXPECT_EQ(fault->unreadable, c.unreadable) << c.what;
  }
  EXPECT_FALSE(checkImportRows({good, row(3, fields("A2", "Cake", " 0 ", "2.5", "-1", "", ""))}));
  EXPECT_FALSE(checkImportRows({good, row(3, fields("A2", "Cake", "99999.99", "99999.99", "99999.99", "", ""))}));
}

TEST_F(ProductImportDb, RowsBecomeProductsOfTheTemplate) {
  auto cat = addProductCategory("Drinks");
  auto cup = addUnit("cup");
  auto box = addUnit("box");
  addProduct({.id = "OLD", .name = "Old", .category = cat, .unit = cup});
  addProduct({.id = "OLD2", .name = "Old", .category = cat, .unit = box});
  ASSERT_EQ(lastProductUnit(), box);
  const std::vector<ImportRow> rows = {
      {2, fields("W1", "\xAC\xF5\xAF\xF9", "0", "25", "0", "Y", "\xA6\xAC\xBB\xC8")},
      {3, fields("W2", "Cake", "12.5", "30", "4", "\xA4\x57", "\xBC\x70\xA9\xD0")},
      {4, fields("W3", "Pie", "1", "2", "3", "y", "other")},
  };
  ASSERT_EQ(storeImportRows(rows, ImportSource::Workbook, {cat, box}), 3);
  struct Expect {
    const char* id;
    bool noStock, isHot;
    int printer;
    double average, stock;
  } expected[] = {{"W1", true, true, 0, 0, 0}, {"W2", false, true, 1, 12.5, 4}, {"W3", false, false, 2, 1, 3}};
  for (const Expect& e : expected) {
    vexalCursor<Product> c;
    ASSERT_TRUE(c.moveToExisting(productById(e.id)));
    EXPECT_EQ(c.record.noStock, e.noStock) << e.id;
    EXPECT_EQ(c.record.isHot, e.isHot) << e.id;
    EXPECT_EQ(c.record.printer, e.printer) << e.id;
    EXPECT_DOUBLE_EQ(c.record.averagePrice, e.average) << e.id;
    EXPECT_DOUBLE_EQ(c.record.totalQuantity, e.stock) << e.id;
    EXPECT_FLOAT_EQ(c.record.initStock, static_cast<float>(e.stock)) << e.id;
    EXPECT_EQ(c.record.category, cat);
    EXPECT_EQ(c.record.unit, box);
    EXPECT_TRUE(c.record.canSale);
    EXPECT_STREQ(c.record.description, "");
  }
  vexalCursor<Product> c;
  c.moveToExisting(productById("W1"));
  EXPECT_STREQ(c.record.name, "\xAC\xF5\xAF\xF9");
  // "Y" means the upper grid only in a workbook.
  storeImportRows({{2, fields("C1", "x", "1", "1", "1", "Y", "")}}, ImportSource::Csv, {cat, box});
  c.moveToExisting(productById("C1"));
  EXPECT_FALSE(c.record.isHot);
}

// The rows 蘿蔔糕 (upper grid, kitchen) and 啫啫雞煲 (lower grid, bar) as Big5 with the Hong Kong
// supplement, which is what they are stored as.
const std::string kTurnipCake = "\xC5\xDA\xBD\xB3\xBF\x7C";
const std::string kClaypotChicken = "\x94\xDC\x94\xDC\xC2\xFB\xDE\x73";
const std::string kBig5Menu = "\xBD\x73\xB8\xB9,\xA6\x57\xBA\xD9,\xB6\x52\xBB\xF9,\xBD\xE6\xBB\xF9,"
                              "\xA6\x73\xB6\x71,\xA6\xEC\xB8\x6D,\xA6\x43\xA6\x4C\xBE\xF7\r\n"
                              "R1," + kTurnipCake + ",5,12,0,\xA4\x57,\xBC\x70\xA9\xD0\r\n"
                              "R2," + kClaypotChicken + ",20,68,0,\xA4\x55,\xA4\xF4\xA7\x61\r\n";
const std::string kUtf8Menu = "編號,名稱,買價,賣價,存量,位置,列印機\r\n"
                              "R1,蘿蔔糕,5,12,0,上,廚房\r\n"
                              "R2,啫啫雞煲,20,68,0,下,水吧\r\n";

// A file saved as UTF-8 (as Linux editors and spreadsheets save it), with or without a byte-order
// mark, gives the products its Big5 twin gives.
TEST_F(ProductImportDb, AFileInUtf8OrBig5GivesTheSameProducts) {
  auto cat = addProductCategory("Snacks");
  auto plate = addUnit("plate");
  data.commit();
  struct Case {
    const char* code;
    std::string file;
  } cases[] = {
      {"UTF-8", kUtf8Menu},
      {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" + kUtf8Menu},
      {"Big5 with the Hong Kong supplement", kBig5Menu},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const CsvImport csv = splitImportCsv(c.file);
    ASSERT_FALSE(csv.fault);
    ASSERT_FALSE(csv.question) << "Chinese in UTF-8 or in Big5 tells its code";
    ASSERT_EQ(csv.rows.size(), 2u);
    EXPECT_EQ(csv.rows[0].fields, fields("R1", kTurnipCake.c_str(), "5", "12", "0", "\xA4\x57", "\xBC\x70\xA9\xD0"));
    EXPECT_EQ(csv.rows[1].fields,
              fields("R2", kClaypotChicken.c_str(), "20", "68", "0", "\xA4\x55", "\xA4\xF4\xA7\x61"));
    ASSERT_FALSE(checkImportRows(csv.rows));
    ASSERT_EQ(storeImportRows(csv.rows, ImportSource::Csv, {cat, plate}), 2);
    ASSERT_NE(productById("R1").getOid(), 0u);
    ASSERT_NE(productById("R2").getOid(), 0u);
    const Product turnipCake = fetch(productById("R1"));
    EXPECT_EQ(utf8(turnipCake.name), "蘿蔔糕");
    EXPECT_TRUE(turnipCake.isHot);
    EXPECT_EQ(turnipCake.printer, 1);
    const Product chicken = fetch(productById("R2"));
    EXPECT_EQ(utf8(chicken.name), "啫啫雞煲");
    EXPECT_FALSE(chicken.isHot);
    EXPECT_EQ(chicken.printer, 2);
    data.rollback();
  }
}

// A character neither code holds is refused by its line and field and named; bytes that read as
// neither UTF-8 nor Big5 are refused saying so, never as a bare U+FFFD.
TEST_F(ProductImportDb, AFileLineThatCannotBeStoredIsRefusedByLineAndField) {
  struct Case {
    const char* what;
    std::string file;
    int row, field;
    std::string message;
  } cases[] = {
      {"an emoji in a UTF-8 file", kUtf8Menu + "R3,凍檸茶😀,3,12,0,下,水吧\r\n", 4, 2,
       "第4行第2欄錯誤, 沒有輸入貨品. 「😀」不能儲存."},
      {"a simplified-only character in a UTF-8 file's last field", "titles\nR1,蘿蔔糕,5,12,0,上,鸡\n", 2, 7,
       "第2行第7欄錯誤, 沒有輸入貨品. 「鸡」不能儲存."},
      {"a pair no code defines in a Big5 file", kBig5Menu + "R3,\xAC\xF5\x81\x40,3,12,0,,\r\n", 4, 2,
       "第4行第2欄的文字無法讀取, 請以 UTF-8 或 Big5 儲存檔案."},
      // Neither code reads the file: the Big5 reading stops at 蘿蔔糕 on line 2, the UTF-8 one gets
      // further, to the stray byte, which is named.
      {"a UTF-8 file with a byte that is no UTF-8", kUtf8Menu + "R3,Tea,3,12,0,,\xFF\r\n", 4, 7,
       "第4行第7欄的文字無法讀取, 請以 UTF-8 或 Big5 儲存檔案."},
      {"a UTF-8 line with a byte that is no UTF-8 after its Chinese", "titles\nR1,蘿蔔糕,5,12,0,上,\xFF\n", 2, 7,
       "第2行第7欄的文字無法讀取, 請以 UTF-8 或 Big5 儲存檔案."},
      // A byte-order mark says UTF-8, so the line with the stray byte is the one named.
      {"a marked UTF-8 file with a byte that is no UTF-8", "\xEF\xBB\xBF" + kUtf8Menu + "R3,Tea,3,12,0,,\xFF\r\n", 4,
       7, "第4行第7欄的文字無法讀取, 請以 UTF-8 或 Big5 儲存檔案."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CsvImport csv = splitImportCsv(c.file);
    ASSERT_FALSE(csv.fault);
    const auto fault = checkImportRows(csv.rows);
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->row, c.row);
    EXPECT_EQ(fault->field, c.field);
    EXPECT_EQ(fault->message(), c.message);
  }
}

// Big5 pairs that are two-byte UTF-8 characters too (羹 C3 BC is "ü"), and two-byte UTF-8 letters
// that are Big5 pairs too (the é of Café): a file whose text is only such is asked about, showing
// the first field that reads differently both ways, and read in the code chosen.
TEST(ProductImportCsv, AFileThatReadsAsDifferentTextInBothCodesIsAskedAbout) {
  const std::string titles = "number,name,cost,price,stock,place,printer\r\n";
  struct Case {
    const char* what;
    std::string file;
    int row, field;
    std::string asBig5, asUtf8;
  } cases[] = {
      {"羹 in Big5", titles + "P1,\xC3\xBC,1,2,3,,\r\n", 2, 2, "羹", "ü"},
      {"蠔 in Big5", titles + "P1,\xC4\xAE,1,2,3,,\r\n", 2, 2, "蠔", "Į"},
      {"禮 in Big5, the last field of a later line", titles + "P1,Tea,1,2,3,,\r\nP2,Pie,1,2,3,,\xC2\xA7\r\n", 3, 7,
       "禮", "§"},
      {"Café in UTF-8", titles + "P1,Café,1,2,3,,\r\n", 2, 2, "Caf矇", "Café"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CsvImport csv = splitImportCsv(c.file);
    ASSERT_TRUE(csv.question);
    EXPECT_TRUE(csv.rows.empty()) << "nothing is read before the owner chooses";
    EXPECT_EQ(csv.question->row, c.row);
    EXPECT_EQ(csv.question->field, c.field);
    EXPECT_EQ(csv.question->asBig5, c.asBig5);
    EXPECT_EQ(csv.question->asUtf8, c.asUtf8) << "as read, also a character that cannot be stored";
    // Read in the code chosen (Į is no character code page 950 or the supplement holds).
    const auto f = static_cast<std::size_t>(c.field - 1);
    const CsvImport big5 = splitImportCsv(c.file, FileCode::Big5);
    ASSERT_FALSE(big5.question);
    EXPECT_EQ(big5.rows.back().unstorableField, 0);
    EXPECT_EQ(qb::utf8FromCp950(big5.rows.back().fields[f]), c.asBig5);
    const CsvImport utf8 = splitImportCsv(c.file, FileCode::Utf8);
    ASSERT_FALSE(utf8.question);
    const ImportRow& r = utf8.rows.back();
    EXPECT_EQ(r.unstorableField == c.field ? r.unstorable : qb::utf8FromCp950(r.fields[f]), c.asUtf8);
  }
  EXPECT_EQ(splitImportCsv(titles + "P1,\xC3\xBC,1,2,3,,\r\n").question->text(),
            "檔案的編碼無法確定: 第2行第2欄讀作 Big5 是「羹」, 讀作 UTF-8 是「ü」. 請選擇檔案的編碼.");
  // A long field is cut for the question.
  std::string soup;
  for (int i = 0; i < 13; ++i) soup += "\xC3\xBC";
  const CsvImport longName = splitImportCsv(titles + "P1," + soup + ",1,2,3,,\r\n");
  ASSERT_TRUE(longName.question);
  EXPECT_EQ(longName.question->asBig5, "羹羹羹羹羹羹羹羹羹羹羹羹…");
  EXPECT_EQ(longName.question->asUtf8, "üüüüüüüüüüüü…");
}

// The cases that look alike but leave nothing to ask: a UTF-8 character of three bytes or more, a
// byte that is no UTF-8, a byte-order mark, text that only one code reads, text the same both ways.
TEST(ProductImportCsv, AFileWhoseBytesTellItsCodeIsReadInItWithoutAQuestion) {
  const std::string row = ",1,2,3,,\r\n";
  struct Case {
    const char* what;
    std::string file;
    std::string name;  // field 2 of line 2 as stored, in UTF-8
  } cases[] = {
      {"蘿蔔糕 in UTF-8 under English titles", "number,name\r\nP1,蘿蔔糕" + row, "蘿蔔糕"},
      {"Café in UTF-8 under UTF-8 Chinese titles", "編號,名稱\r\nP1,Café" + row, "Café"},
      {"羹 in Big5 under Big5 Chinese titles", "\xBD\x73\xB8\xB9,\xA6\x57\xBA\xD9\r\nP1,\xC3\xBC" + row, "羹"},
      {"a two-byte UTF-8 letter no Big5 pair reads", "number,name\r\nP1,2×3" + row, "2×3"},
      {"ASCII alone", "number,name\r\nP1,Tea" + row, "Tea"},
      {"C3 BC after a byte-order mark", "\xEF\xBB\xBFnumber,name\r\nP1,\xC3\xBC" + row, "ü"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CsvImport csv = splitImportCsv(c.file);
    ASSERT_FALSE(csv.question);
    ASSERT_EQ(csv.rows.size(), 1u);
    EXPECT_EQ(csv.rows[0].unstorableField, 0);
    EXPECT_EQ(qb::utf8FromCp950(csv.rows[0].fields[1]), c.name);
  }
  // A byte-order mark says UTF-8 whatever code is given.
  EXPECT_EQ(qb::utf8FromCp950(splitImportCsv("\xEF\xBB\xBFt\r\nP1,\xC3\xBC" + row, FileCode::Big5).rows.at(0).fields[1]),
            "ü");
  // A line short of six commas is refused before anything is asked.
  const CsvImport shortLine = splitImportCsv("t\r\nP1,\xC3\xBC" + row + "P2,\xC3\xBC,1\r\n");
  EXPECT_FALSE(shortLine.question);
  ASSERT_TRUE(shortLine.fault);
  EXPECT_EQ(shortLine.fault->row, 3);
}

}  // namespace
