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
  const std::string file = "number,name,cost,price,stock,place,printer\r\n"
                           "A1,Tea,1.5,3,10,Y,a,b\r\n"
                           "\r\n"
                           "   \n"
                           "A2, " + longName + " ,0,2,0,\xA4\x57,\n"
                           "A3,\"Q\",1,1,1,,\xBC\x70\xA9\xD0";
  CsvImport csv = splitImportCsv(file);
  ASSERT_FALSE(csv.fault);
  ASSERT_EQ(csv.rows.size(), 3u);
  EXPECT_EQ(csv.rows[0].row, 2);
  EXPECT_EQ(csv.rows[0].fields, fields("A1", "Tea", "1.5", "3", "10", "Y", "a,b")) << "field 7 is the rest";
  EXPECT_EQ(csv.rows[1].row, 5);
  EXPECT_EQ(csv.rows[1].fields[1], " " + longName + " ") << "any length, not trimmed";
  EXPECT_EQ(csv.rows[1].fields[6], "");
  EXPECT_EQ(csv.rows[2].row, 6);
  EXPECT_EQ(csv.rows[2].fields[1], "\"Q\"") << "quotes have no meaning";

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
  } cases[] = {
      {"a workbook name with an emoji", emoji, 2, "「😀」不能儲存."},
      {"a file name with a pair no code defines", fileBytes, 2, "「\uFFFD」不能儲存."},
      {"blank number", row(3, fields(" ", "Tea", "1", "2", "3", "", "")), 1},
      {"blank name", row(3, fields("A2", "", "1", "2", "3", "", "")), 2},
      {"number stored already", row(3, fields("OLD", "Tea", "1", "2", "3", "", "")), 1},
      {"number repeated in the file", row(3, fields("A1", "Tea", "1", "2", "3", "", "")), 1},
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

}  // namespace
