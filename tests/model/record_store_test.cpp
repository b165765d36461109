// Every record type inserted into a database file, committed, and fetched back
// after the file was closed and opened again; the stored descriptions of a
// reopened file match the record types without conversion; the shop name and
// data level record.

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine286/database.h"
#include "engine286/insert_record.h"
#include "model/pos_receipt_setup.h"
#include "model/receipt_design_values.h"
#include "model/record_types.h"
#include "model/sale_item.h"
#include "model/sale_order.h"
#include "model/shop_data.h"
#include "model/shop_record.h"
#include "record_fill.h"
#include "temp_dir.h"
#include "error_lines.h"

namespace {

using recordfill::expectEqualFields;
using recordfill::Filler;
using recordfill::RawRecord;

// Each test works on one database file in its own temporary directory. Calling open() again closes
// the file and opens it anew, which is how the tests show that committed data survives.
class RecordStore : public testing::Test {
 protected:
  void SetUp() override { registerRecordTypes(); }
  void TearDown() override {
    // Closes only a database that is open. reset then frees the object before dir, declared
    // earlier, is destroyed.
    if (db && db->isOpened()) db->close();
    db.reset();
  }
  // Closing first means every call starts a fresh dbDatabase on the same file. Whatever opening
  // writes to the error stream is kept in openMessages for the test to check.
  void open() {
    if (db && db->isOpened()) db->close();
    db = std::make_unique<dbDatabase>();
    qbtest::ErrorLines errorLines;
    ASSERT_TRUE(db->openFile("Quillbay", dir.file("Quillbay.vxl").c_str()));
    openMessages = errorLines.take();
  }

  qbtest::TempDir dir;
  std::unique_ptr<dbDatabase> db;
  std::string openMessages;
};

TEST_F(RecordStore, EveryTypeSurvivesCommitCloseAndReopen) {
  open();
  // Keyed by table, holding the oid each insert returned and the buffer that was inserted, so each
  // table's fetched row can be compared with what went in after reopening.
  std::map<const dbTableDescriptor*, std::pair<oid_t, std::unique_ptr<RawRecord>>> inserted;
  std::vector<std::unique_ptr<Filler>> fillers;  // own the texts until the rows are written
  for (dbTableDescriptor* t : recordTables()) {
    // Opening the file binds every registered table to this database.
    EXPECT_EQ(t->boundDatabase(), db.get()) << t->getName();
    auto record = std::make_unique<RawRecord>(*t);
    fillers.push_back(std::make_unique<Filler>());
    fillers.back()->fill(t->fieldList, record->bytes());
    oid_t id = 0;
    db->insertRecord(t, &id, record->bytes());
    // id held 0 before the insert, so a non-zero value shows that insertRecord set it.
    EXPECT_NE(id, 0u);
    inserted[t] = {id, std::move(record)};
  }
  db->commit();
  open();
  // Empty: the reopened file's stored descriptions opened without any message, that is without
  // conversion.
  EXPECT_EQ(openMessages, "");
  for (dbTableDescriptor* t : recordTables()) {
    SCOPED_TRACE(t->getName());
    auto& [id, original] = inserted[t];
    // Each table holds exactly one row, and its first row is the inserted one.
    EXPECT_EQ(db->rowCount(t), 1u);
    EXPECT_EQ(db->firstRow(t), id);
    RawRecord back(*t);
    db->fetchRecord(t, id, back.bytes());
    expectEqualFields(t->fieldList, original->bytes(), back.bytes());
    // The stored description is the one the record type gives.
    size_t size = 0;
    // getRow reads the row stored under the table's tableOid; matches compares it with the
    // description the record type gives.
    EXPECT_TRUE(t->matches(db->getRow(t->tableOid, size)));
  }
}

// Two lines inserted from one SaleItem object, with option changed in between, must become two
// distinct records. The order then stores references to both in its array.
TEST_F(RecordStore, SaleOrderWithItsLinesThroughTypedInsert) {
  open();
  SaleItem line;
  line.price = 12.5f;
  line.quantity = -1;
  line.option = "\xA5\x5B\xA6\xE5";  // 加冰
  dbReference<SaleItem> first = insertRecord(line);
  // A null option is stored as the empty text, as the fetch of the second line checks.
  line.option = nullptr;
  dbReference<SaleItem> second = insertRecord(line);
  EXPECT_FALSE(first.isNull());
  EXPECT_NE(first, second);

  SaleOrder order;
  order.id = 202630001;
  order.transDate = dbDateTime(2026, 12, 31, 23, 59, 59);
  order.saleItems.append(first);
  order.saleItems.append(second);
  order.discountPrice = 127;
  order.isCash = true;
  dbReference<SaleOrder> ref = insertRecord(order);
  db->commit();

  SaleOrder back;
  db->fetchRecord(&SaleOrder::dbDescriptor, ref.objectId(), &back);
  EXPECT_EQ(back.id, 202630001);
  EXPECT_EQ(back.transDate, order.transDate);
  ASSERT_EQ(back.saleItems.length(), 2u);
  // std::as_const selects the const at(), so reading the element does not go through the writable
  // access used further down.
  EXPECT_EQ(*std::as_const(back.saleItems).at(0), first);
  EXPECT_EQ(*std::as_const(back.saleItems).at(1), second);
  EXPECT_EQ(back.discountPrice, 127);
  EXPECT_TRUE(back.isCash);
  EXPECT_STREQ(back.remark, "");
  SaleItem l2;
  db->fetchRecord(&SaleItem::dbDescriptor, second.objectId(), &l2);
  EXPECT_STREQ(l2.option, "");
  db->fetchRecord(&SaleItem::dbDescriptor, first.objectId(), &l2);
  EXPECT_STREQ(l2.option, "\xA5\x5B\xA6\xE5");

  // Changing the fetched lines changes the record buffer only, until it is stored.
  *back.saleItems.at(0) = dbReference<SaleItem>();
  SaleOrder again;
  db->fetchRecord(&SaleOrder::dbDescriptor, ref.objectId(), &again);
  EXPECT_EQ(*std::as_const(again.saleItems).at(0), first);
}

// A 300000-byte picture and a 5000-byte one must survive commit and reopen byte for byte, along
// with a 60-byte font and the texts.
TEST_F(RecordStore, ReceiptLayoutWithPicturesLargerThanThePage) {
  open();
  POSReceiptSetup setup;
  setReceiptDesignValues(setup, -1);
  std::vector<int1> picture(300000), ticket(5000);
  // i * 7 alone would repeat every 256 bytes. The added i / 251 shifts the pattern, so a misplaced
  // chunk of the stored picture would not compare equal.
  for (size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<int1>(i * 7 + i / 251);
  for (size_t i = 0; i < ticket.size(); ++i) ticket[i] = static_cast<int1>(255 - i % 256);
  setup.image.assign(picture.data(), picture.size(), true);
  setup.bImage.assign(ticket.data(), ticket.size(), false);  // the caller's bytes, alive until stored
  dbReference<POSReceiptSetup> ref = insertRecord(setup);
  db->commit();
  open();
  POSReceiptSetup back;
  db->fetchRecord(&POSReceiptSetup::dbDescriptor, ref.objectId(), &back);
  ASSERT_EQ(back.image.length(), picture.size());
  EXPECT_EQ(std::memcmp(back.image.elements(), picture.data(), picture.size()), 0);
  ASSERT_EQ(back.bImage.length(), ticket.size());
  EXPECT_EQ(std::memcmp(back.bImage.elements(), ticket.data(), ticket.size()), 0);
  ASSERT_EQ(back.tableFont.length(), 60u);
  EXPECT_EQ(std::memcmp(back.tableFont.elements(), setup.tableFont.elements(), 60), 0);
  EXPECT_EQ(back.printer, -1);
  EXPECT_STREQ(back.bFoot, setup.bFoot);
}

// A fresh file reads as level 0 with no name. Of the two stored levels the later one, 12, wins,
// and all three stores share a single ShopRecord row.
TEST_F(RecordStore, ShopNameAndDataLevel) {
  open();
  ShopData fresh = readShopData(*db);
  EXPECT_EQ(fresh.dataLevel, 0);
  EXPECT_EQ(fresh.shopName, "");
  storeDataLevel(*db, 2);
  storeShopName(*db, "\xA7\xD6\xC0\x5C");
  storeDataLevel(*db, 12);
  db->commit();
  open();
  ShopData stored = readShopData(*db);
  EXPECT_EQ(stored.dataLevel, 12);
  EXPECT_EQ(stored.shopName, "\xA7\xD6\xC0\x5C");
  EXPECT_EQ(db->rowCount(&ShopRecord::dbDescriptor), 1u);
}

}  // namespace
