// The stored description of every record type: field names, type codes,
// stored offsets, fixed sizes, referenced tables and indexes, exactly as the
// database files of the shop hold them. A change here means that existing
// files no longer open without conversion.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "engine286/table_descriptor.h"
#include "model/record_types.h"
#include "error_lines.h"

namespace {

// One expected field descriptor, compared position by position with its table's descriptor chain.
// An array element appears under the array's path plus "[]", and a date's inner number under the
// date's path plus ".stamp".
struct Field {
  // Matched with pathName. Two entries may share an offset, as "transDate" and "transDate.stamp"
  // do at 16 in SaleOrder, where the second describes the number held inside the first.
  const char* path;
  // Compared with storedType as a raw number. The spacing of the offsets shows the stored width
  // each code takes in these rows: a code 7 field is followed 8 bytes later (ProductCategory name
  // at 12, initString at 20), and a code 3 field 4 bytes later (count at 28 in a 32-byte row).
  int type;
  // Compared with storedOffset. The first field sits at 12 in every table except Config, whose one
  // listed field is at 16. Element entries such as "items[]" and "chineseFont[]" carry 0.
  size_t offset;
  // A non-null name is checked against the name of targetTable, so the referenced type must be
  // registered too. Arrays of references name it on both the array entry and its element entry, as
  // Package does with PackageItem.
  const char* target;  // referenced table, or null
};

// Expected description of one table. The layout tests expect recordTables() to hold exactly as
// many tables as kGolden has entries.
struct Golden {
  const char* table;
  // Compared with fixedSize, which is not rounded up to any alignment. SaleOrder's last field,
  // isCash, is at 54 and its row is 55 bytes; PurchaseOrder ends at 41 and Setting at 63 the same
  // way.
  size_t fixedSize;
  // Compared with joinList over hashedFields, so "" means the table has no hashed field.
  const char* hashed;   // path names of hashed fields, blank-separated
  // Joined over indexedFields through nextTreeKey. SaleOrder, PurchaseOrder and Expense index
  // "transDate.stamp", the inner number, not the date entry itself.
  const char* indexed;  // path names of T-tree indexed fields
  // Every descriptor of the table in chain order, the ".stamp" and "[]" entries included, so its
  // size must equal fieldCount.
  std::vector<Field> fields;
};

// clang-format off
const std::vector<Golden> kGolden = {
    {"ProductCategory", 32, "", "",
     {{"name", 7, 12, nullptr},
      {"initString", 7, 20, nullptr},
      {"count", 3, 28, nullptr}}},
    {"Unit", 20, "", "",
     {{"name", 7, 12, nullptr}}},
    {"Product", 84, "id", "",
     {{"id", 7, 12, nullptr},
      {"name", 7, 20, nullptr},
      {"description", 7, 28, nullptr},
      {"purchasePrice", 5, 36, nullptr},
      {"salePrice", 5, 40, nullptr},
      {"category", 8, 44, "ProductCategory"},
      {"unit", 8, 48, "Unit"},
      {"averagePrice", 6, 56, nullptr},
      {"totalQuantity", 6, 64, nullptr},
      {"bound", 5, 72, nullptr},
      {"initStock", 5, 76, nullptr},
      {"canSale", 0, 80, nullptr},
      {"noStock", 0, 81, nullptr},
      {"isHot", 0, 82, nullptr},
      {"printer", 1, 83, nullptr}}},
    {"OptionCategory", 20, "", "",
     {{"name", 7, 12, nullptr}}},
    {"Option", 32, "", "",
     {{"name", 7, 12, nullptr},
      {"price", 5, 20, nullptr},
      {"isHot", 0, 24, nullptr},
      {"category", 8, 28, "OptionCategory"}}},
    {"PackageCategory", 20, "", "",
     {{"name", 7, 12, nullptr}}},
    {"PackageItem", 24, "", "",
     {{"product", 8, 12, "Product"},
      {"price", 5, 16, nullptr},
      {"quantity", 5, 20, nullptr}}},
    {"Package", 36, "", "",
     {{"name", 7, 12, nullptr},
      {"items", 9, 20, "PackageItem"},
      {"items[]", 8, 0, "PackageItem"},
      {"canSale", 0, 28, nullptr},
      {"isHot", 0, 29, nullptr},
      {"category", 8, 32, "PackageCategory"}}},
    {"SaleItem", 36, "", "",
     {{"averagePrice", 5, 12, nullptr},
      {"price", 5, 16, nullptr},
      {"quantity", 5, 20, nullptr},
      {"product", 8, 24, "Product"},
      {"option", 7, 28, nullptr}}},
    {"SaleOrder", 55, "id", "transDate.stamp",
     {{"id", 3, 12, nullptr},
      {"transDate", 19, 16, nullptr},
      {"transDate.stamp", 3, 16, nullptr},
      {"customer", 8, 20, "Customer"},
      {"saleItems", 9, 24, "SaleItem"},
      {"saleItems[]", 8, 0, "SaleItem"},
      {"remark", 7, 32, nullptr},
      {"employee", 8, 40, "Employee"},
      {"discount", 1, 44, nullptr},
      {"receive", 5, 48, nullptr},
      {"cancel", 0, 52, nullptr},
      {"discountPrice", 1, 53, nullptr},
      {"isCash", 0, 54, nullptr}}},
    {"PurchaseItem", 28, "", "",
     {{"quantity", 5, 12, nullptr},
      {"price", 5, 16, nullptr},
      {"product", 8, 20, "Product"},
      {"ordered", 5, 24, nullptr}}},
    {"PurchaseOrder", 41, "id", "transDate.stamp",
     {{"id", 3, 12, nullptr},
      {"transDate", 19, 16, nullptr},
      {"transDate.stamp", 3, 16, nullptr},
      {"supplier", 8, 20, "Supplier"},
      {"purchaseItems", 9, 24, "PurchaseItem"},
      {"purchaseItems[]", 8, 0, "PurchaseItem"},
      {"remark", 7, 32, nullptr},
      {"cancel", 0, 40, nullptr}}},
    {"Stock", 40, "", "",
     {{"transDate", 19, 12, nullptr},
      {"transDate.stamp", 3, 12, nullptr},
      {"product", 8, 16, "Product"},
      {"averagePrice", 5, 20, nullptr},
      {"quantity", 5, 24, nullptr},
      {"remark", 7, 28, nullptr},
      {"employee", 8, 36, "Employee"}}},
    {"SupplierCategory", 32, "", "",
     {{"name", 7, 12, nullptr},
      {"initString", 7, 20, nullptr},
      {"count", 3, 28, nullptr}}},
    {"Supplier", 116, "id", "",
     {{"id", 7, 12, nullptr},
      {"name", 7, 20, nullptr},
      {"address1", 7, 28, nullptr},
      {"address2", 7, 36, nullptr},
      {"address3", 7, 44, nullptr},
      {"address4", 7, 52, nullptr},
      {"person", 7, 60, nullptr},
      {"telephone", 7, 68, nullptr},
      {"fax", 7, 76, nullptr},
      {"email", 7, 84, nullptr},
      {"website", 7, 92, nullptr},
      {"remark", 7, 100, nullptr},
      {"removed", 0, 108, nullptr},
      {"category", 8, 112, "SupplierCategory"}}},
    {"CustomerCategory", 36, "", "",
     {{"name", 7, 12, nullptr},
      {"initString", 7, 20, nullptr},
      {"count", 3, 28, nullptr},
      {"discount", 1, 32, nullptr},
      {"expireDay", 2, 34, nullptr}}},
    {"Customer", 128, "id", "",
     {{"id", 7, 12, nullptr},
      {"name", 7, 20, nullptr},
      {"address1", 7, 28, nullptr},
      {"address2", 7, 36, nullptr},
      {"address3", 7, 44, nullptr},
      {"address4", 7, 52, nullptr},
      {"person", 7, 60, nullptr},
      {"telephone", 7, 68, nullptr},
      {"fax", 7, 76, nullptr},
      {"email", 7, 84, nullptr},
      {"website", 7, 92, nullptr},
      {"remark", 7, 100, nullptr},
      {"removed", 0, 108, nullptr},
      {"category", 8, 112, "CustomerCategory"},
      {"expireDate", 19, 116, nullptr},
      {"expireDate.stamp", 3, 116, nullptr},
      {"mark", 6, 120, nullptr}}},
    {"Employee", 84, "id", "",
     {{"id", 3, 12, nullptr},
      {"barcode", 7, 16, nullptr},
      {"name", 7, 24, nullptr},
      {"hkid", 7, 32, nullptr},
      {"telephone", 7, 40, nullptr},
      {"address", 7, 48, nullptr},
      {"remark", 7, 56, nullptr},
      {"permission", 3, 64, nullptr},
      {"removed", 0, 68, nullptr},
      {"addPermission", 3, 72, nullptr},
      {"updatePermission", 3, 76, nullptr},
      {"deletePermission", 3, 80, nullptr}}},
    {"ExpenseCategory", 20, "", "",
     {{"name", 7, 12, nullptr}}},
    {"Expense", 37, "", "transDate.stamp",
     {{"id", 3, 12, nullptr},
      {"name", 7, 16, nullptr},
      {"category", 8, 24, "ExpenseCategory"},
      {"cost", 5, 28, nullptr},
      {"transDate", 19, 32, nullptr},
      {"transDate.stamp", 3, 32, nullptr},
      {"cash", 0, 36, nullptr}}},
    {"Cash", 32, "", "",
     {{"employee", 8, 12, "Employee"},
      {"transDate", 19, 16, nullptr},
      {"transDate.stamp", 3, 16, nullptr},
      {"amount", 5, 20, nullptr},
      {"remark", 7, 24, nullptr}}},
    {"Config", 24, "", "",
     {{"cash", 6, 16, nullptr}}},
    {"Setting", 63, "", "",
     {{"cashier_port", 1, 12, nullptr},
      {"poID", 3, 16, nullptr},
      {"soID", 3, 20, nullptr},
      {"printReceipt", 0, 24, nullptr},
      {"receiptType", 1, 25, nullptr},
      {"display_port", 1, 26, nullptr},
      {"deliveryID", 3, 28, nullptr},
      {"deliveryDay", 3, 32, nullptr},
      {"inPO", 0, 36, nullptr},
      {"dec_len", 1, 37, nullptr},
      {"useDeliveryID", 0, 38, nullptr},
      {"priceDisplay", 1, 39, nullptr},
      {"printCount", 1, 40, nullptr},
      {"allowNegative", 0, 41, nullptr},
      {"productUnit", 7, 44, nullptr},
      {"productID", 7, 52, nullptr},
      {"queueNo", 2, 60, nullptr},
      {"clickNegative", 0, 62, nullptr}}},
    {"POSReceiptSetup", 284, "", "",
     {{"chinese", 7, 12, nullptr},
      {"english", 7, 20, nullptr},
      {"foot", 7, 28, nullptr},
      {"pageWidth", 5, 36, nullptr},
      {"chineseLeft", 2, 40, nullptr},
      {"chineseTop", 2, 42, nullptr},
      {"chineseColor", 3, 44, nullptr},
      {"chineseFont", 9, 48, nullptr},
      {"chineseFont[]", 1, 0, nullptr},
      {"englishLeft", 2, 56, nullptr},
      {"englishTop", 2, 58, nullptr},
      {"englishColor", 3, 60, nullptr},
      {"englishFont", 9, 64, nullptr},
      {"englishFont[]", 1, 0, nullptr},
      {"footColor", 3, 72, nullptr},
      {"footFont", 9, 76, nullptr},
      {"footFont[]", 1, 0, nullptr},
      {"tableColor", 3, 84, nullptr},
      {"tableFont", 9, 88, nullptr},
      {"tableFont[]", 1, 0, nullptr},
      {"idWidth", 2, 96, nullptr},
      {"productWidth", 2, 98, nullptr},
      {"tableLeft", 3, 100, nullptr},
      {"tableTop", 2, 104, nullptr},
      {"title", 7, 108, nullptr},
      {"titleLeft", 2, 116, nullptr},
      {"titleTop", 2, 118, nullptr},
      {"titleColor", 3, 120, nullptr},
      {"titleFont", 9, 124, nullptr},
      {"titleFont[]", 1, 0, nullptr},
      {"tableHeight", 2, 132, nullptr},
      {"footLeft", 2, 134, nullptr},
      {"charCount", 1, 136, nullptr},
      {"printer", 3, 140, nullptr},
      {"printLine", 0, 144, nullptr},
      {"unitPriceWidth", 2, 146, nullptr},
      {"imageTop", 2, 148, nullptr},
      {"imageLeft", 2, 150, nullptr},
      {"image", 9, 152, nullptr},
      {"image[]", 1, 0, nullptr},
      {"kPrinter", 3, 160, nullptr},
      {"bPrinter", 3, 164, nullptr},
      {"isChinese", 0, 168, nullptr},
      {"kPrinterWidth", 5, 172, nullptr},
      {"bPrinterWidth", 5, 176, nullptr},
      {"bPrinterHeight", 5, 180, nullptr},
      {"bFootColor", 3, 184, nullptr},
      {"bFootFont", 9, 188, nullptr},
      {"bFootFont[]", 1, 0, nullptr},
      {"bFoot", 7, 196, nullptr},
      {"bCut", 0, 204, nullptr},
      {"kCut", 0, 205, nullptr},
      {"bImageTop", 2, 206, nullptr},
      {"bImageLeft", 2, 208, nullptr},
      {"bImage", 9, 212, nullptr},
      {"bImage[]", 1, 0, nullptr},
      {"cut", 0, 220, nullptr},
      {"mergeItem", 0, 221, nullptr},
      {"receiveColor", 3, 224, nullptr},
      {"receiveFont", 9, 228, nullptr},
      {"receiveFont[]", 1, 0, nullptr},
      {"waitLeft", 2, 236, nullptr},
      {"waitTop", 2, 238, nullptr},
      {"waitColor", 3, 240, nullptr},
      {"waitFont", 9, 244, nullptr},
      {"waitFont[]", 1, 0, nullptr},
      {"nameLeft", 2, 252, nullptr},
      {"nameTop", 2, 254, nullptr},
      {"nameColor", 3, 256, nullptr},
      {"nameFont", 9, 260, nullptr},
      {"nameFont[]", 1, 0, nullptr},
      {"optionLeft", 2, 268, nullptr},
      {"optionTop", 2, 270, nullptr},
      {"optionColor", 3, 272, nullptr},
      {"optionFont", 9, 276, nullptr},
      {"optionFont[]", 1, 0, nullptr}}},
    {"ColWidth", 16, "", "",
     {{"type", 1, 12, nullptr},
      {"col", 1, 13, nullptr},
      {"width", 2, 14, nullptr}}},
    {"BusinessTime", 20, "", "",
     {{"from", 19, 12, nullptr},
      {"from.stamp", 3, 12, nullptr},
      {"to", 19, 16, nullptr},
      {"to.stamp", 3, 16, nullptr}}},
    {"BackupRecord", 41, "", "",
     {{"lastBackupDate", 19, 12, nullptr},
      {"lastBackupDate.stamp", 3, 12, nullptr},
      {"everytime", 0, 16, nullptr},
      {"everyday", 0, 17, nullptr},
      {"lastBackup", 1, 18, nullptr},
      {"totalBackup", 1, 19, nullptr},
      {"path", 7, 20, nullptr},
      {"path2", 7, 28, nullptr},
      {"backupPath", 0, 36, nullptr},
      {"backupPath2", 0, 37, nullptr},
      {"everyhour", 0, 38, nullptr},
      {"hour", 1, 39, nullptr},
      {"isEveryTime", 0, 40, nullptr}}},
    {"PrintPreviewSetup", 32, "", "",
     {{"pageSize", 1, 12, nullptr},
      {"pageHeight", 6, 16, nullptr},
      {"pageWidth", 6, 24, nullptr}}},
    {"VexalException", 36, "", "",
     {{"transDate", 19, 12, nullptr},
      {"transDate.stamp", 3, 12, nullptr},
      {"command", 3, 16, nullptr},
      {"errBuf", 9, 20, nullptr},
      {"errBuf[]", 1, 0, nullptr},
      {"errMsg", 7, 28, nullptr}}},
    {"ShopRecord", 22, "", "",
     {{"shopName", 7, 12, nullptr},
      {"dataLevel", 2, 20, nullptr}}},
    {"ReceiptPrinters", 36, "", "",
     {{"printerName", 7, 12, nullptr},
      {"kPrinterName", 7, 20, nullptr},
      {"bPrinterName", 7, 28, nullptr}}},
};
// clang-format on

const dbTableDescriptor* findTable(const char* name) {
  // Linear search by name over recordTables(). It returns nullptr when no table has that name, and
  // the callers report that as a failure instead of dereferencing it.
  for (const dbTableDescriptor* t : recordTables())
    if (std::string(t->getName()) == name) return t;
  return nullptr;
}

// Joins the pathName of each descriptor on a singly linked list, following the link given as a
// member pointer (nextHashKey or nextTreeKey), with one blank between names. A list of id then
// name yields "id name"; an empty list yields the empty text the golden entries use for none.
std::string joinList(const dbFieldDescriptor* fd, dbFieldDescriptor* dbFieldDescriptor::*next) {
  std::string out;
  // The blank goes only before the second and later names, because out is still empty while the
  // first one is added.
  for (; fd != nullptr; fd = fd->*next) out += (out.empty() ? "" : " ") + fd->pathName;
  return out;
}

// Checks the set of tables, not their contents: the count of recordTables() against kGolden, that
// every golden name is found, and that each golden name appears exactly once on the engine-wide
// registered chain, which would show a type registered twice. Names on that chain that kGolden
// lacks are not counted.
TEST(RecordLayout, EveryTableIsRegisteredOnceAndHasAGoldenDescription) {
  // Called here because the other two tests of this file read recordTables() without calling it
  // themselves.
  registerRecordTypes();
  EXPECT_EQ(recordTables().size(), kGolden.size());
  for (const Golden& g : kGolden) EXPECT_NE(findTable(g.table), nullptr) << g.table;
  std::vector<std::string> registered;
  // Walks the engine-wide list from registeredTables() through nextRegistered. Unlike
  // recordTables(), it may also hold other registered types, such as those of the search tests.
  for (const dbTableDescriptor* t = dbTableDescriptor::registeredTables(); t != nullptr; t = t->nextRegistered)
    registered.push_back(t->getName());
  for (const Golden& g : kGolden)
    EXPECT_EQ(std::count(registered.begin(), registered.end(), g.table), 1) << g.table;
}

// Compares every table field by field with kGolden, with SCOPED_TRACE adding the table and path to
// each failure. Because ASSERT_* returns from the test body, a missing table or an overlong chain
// ends the whole test, not just that table's checks.
TEST(RecordLayout, StoredDescriptionsMatchTheFileFormat) {
  for (const Golden& g : kGolden) {
    SCOPED_TRACE(g.table);
    const dbTableDescriptor* t = findTable(g.table);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->fixedSize, g.fixedSize);
    // fieldCount includes the element and ".stamp" entries, so Package counts 6 descriptors and
    // SaleOrder 13.
    EXPECT_EQ(t->fieldCount, g.fields.size());
    size_t i = 0;
    for (const dbFieldDescriptor* fd = t->firstField; fd != nullptr; fd = fd->nextInTable, ++i) {
      // Stops before g.fields[i] would read past the golden list when the chain holds more
      // descriptors than expected.
      ASSERT_LT(i, g.fields.size());
      const Field& f = g.fields[i];
      SCOPED_TRACE(f.path);
      EXPECT_EQ(fd->pathName, f.path);
      EXPECT_EQ(fd->storedType, f.type);
      EXPECT_EQ(fd->storedOffset, f.offset);
      // No stored field of any table carries an inverse field name.
      EXPECT_EQ(fd->inverseFieldName, nullptr);
      // A null golden target requires no referenced table. Otherwise the referenced descriptor
      // must exist and bear the expected name.
      if (f.target == nullptr) {
        EXPECT_EQ(fd->targetTable, nullptr);
      } else {
        ASSERT_NE(fd->targetTable, nullptr);
        EXPECT_STREQ(fd->targetTable->getName(), f.target);
      }
    }
    // The joined text compares the order of the key lists too, not just which fields are on them.
    EXPECT_EQ(joinList(t->hashedFields, &dbFieldDescriptor::nextHashKey), g.hashed);
    EXPECT_EQ(joinList(t->indexedFields, &dbFieldDescriptor::nextTreeKey), g.indexed);
  }
}

// For each table, the size in memory must be at least the declared size, and describing the type
// once more through its own describeFunction must write nothing to the error stream.
TEST(RecordLayout, EveryMemberIsDescribed) {
  // The registration warns on the error stream when described fields cover less
  // than the record; a fresh description of each type must stay silent.
  for (const dbTableDescriptor* t : recordTables()) {
    SCOPED_TRACE(t->getName());
    EXPECT_GE(t->memorySize, t->declaredSize);
    // Collects what is written to the error stream until take() is called.
    qbtest::ErrorLines errorLines;
    { dbTableDescriptor copy(t->getName(), nullptr, t->declaredSize, t->describeFunction, const_cast<dbTableDescriptor*>(t)); }
    EXPECT_EQ(errorLines.take(), "");
  }
}

}  // namespace
