// Every record type written to a stored row and read back: every field filled
// with a value of its own (code page 950 texts, references, arrays of
// references, 60-byte fonts and picture bytes, dates), then compared field by
// field through the table's description.

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine286/describers.h"
#include "model/first_start_settings.h"
#include "model/log_font.h"
#include "model/pos_receipt_setup.h"
#include "model/receipt_design_values.h"
#include "model/record_types.h"
#include "model/sale_order.h"
#include "model/setting.h"
#include "record_fill.h"

namespace {

using recordfill::expectEqualFields;
using recordfill::Filler;
using recordfill::RawRecord;

// Sizes the row with recordSize first, then fills it. storeRecord must report the same size it was
// given room for, so any disagreement between the two passes shows as a non-fatal failure while
// the row is still returned.
std::vector<byte> store(const dbTableDescriptor& t, const void* record) {
  size_t size = t.firstField->recordSize(record, t.fixedSize);
  std::vector<byte> row(size);
  EXPECT_EQ(t.firstField->storeRecord(row.data(), record, t.fixedSize), size);
  return row;
}

// For each registered type: fill a raw buffer, store it, copy the row into a second buffer,
// compare field by field, then store the copy again to check the row is reproduced byte for byte.
TEST(RecordRoundTrip, EveryTypeKeepsEveryField) {
  for (const dbTableDescriptor* t : recordTables()) {
    SCOPED_TRACE(t->getName());
    RawRecord original(*t);
    Filler filler;  // owns the texts while the record points at them
    filler.fill(t->fieldList, original.bytes());
    std::vector<byte> row = store(*t, original.bytes());
    RawRecord back(*t);
    t->firstField->copyStoredFields(back.bytes(), row.data());
    expectEqualFields(t->fieldList, original.bytes(), back.bytes());
    // Storing the fetched record again gives the same row.
    std::vector<byte> again = store(*t, back.bytes());
    EXPECT_EQ(again, row);
  }
}

// A default SaleOrder stored and read back. back starts with remark null and id 99, values the
// stored default does not hold, so the checks show copyStoredFields overwrote them from the row.
TEST(RecordRoundTrip, NewRecordsStoreEmptyTextsNullReferencesAndNoDates) {
  SaleOrder order;
  std::vector<byte> row = store(SaleOrder::dbDescriptor, &order);
  SaleOrder back;
  back.remark = nullptr;
  back.id = 99;
  SaleOrder::dbDescriptor.firstField->copyStoredFields(&back, row.data());
  EXPECT_STREQ(back.remark, "");
  EXPECT_EQ(back.id, 0);
  // -1 is the stamp of the absent date the test name refers to.
  EXPECT_EQ(back.transDate.getStamp(), -1);
  EXPECT_TRUE(back.customer.isNull());
  EXPECT_EQ(back.saleItems.length(), 0u);
  EXPECT_EQ(back.saleItems.allocatedSlots(), 0u);  // an empty array owns nothing
  EXPECT_FALSE(back.cancel);
  // A text set to null is stored as the empty text too.
  order.remark = nullptr;
  EXPECT_EQ(store(SaleOrder::dbDescriptor, &order), row);
}

// Both expected order numbers begin with the digits of the year passed in, 2026.
TEST(FirstStart, SettingDefaults) {
  Setting s;
  setFirstStartSetting(s, 2026);
  EXPECT_EQ(s.poID, 202610001);
  EXPECT_EQ(s.soID, 202630001);
  EXPECT_EQ(s.cashier_port, 0);
  EXPECT_EQ(s.display_port, 0);
  EXPECT_FALSE(s.printReceipt);
  EXPECT_TRUE(s.inPO);
  EXPECT_FALSE(s.useDeliveryID);
  EXPECT_EQ(s.dec_len, 0);
  EXPECT_EQ(s.priceDisplay, 1);
  EXPECT_EQ(s.printCount, 1);
  EXPECT_FALSE(s.allowNegative);
  EXPECT_STREQ(s.productUnit, "\xB3\xE6\xA6\xEC");  // 單位
  EXPECT_STREQ(s.productID, "\xBD\x73\xB8\xB9");    // 編號
  EXPECT_EQ(s.queueNo, 1);
}

// The second argument of setReceiptDesignValues reappears in printer, kPrinter and bPrinter. The
// store test passes -1 and reads -1 back.
TEST(FirstStart, ReceiptDesignValuesSurviveStoring) {
  POSReceiptSetup setup;
  setReceiptDesignValues(setup, 2);
  std::vector<byte> row = store(POSReceiptSetup::dbDescriptor, &setup);
  POSReceiptSetup back;
  POSReceiptSetup::dbDescriptor.firstField->copyStoredFields(&back, row.data());
  EXPECT_STREQ(back.title, "\xA6\xAC\xBE\xDA");  // 收據
  EXPECT_STREQ(back.bFoot, "\xBD\xD0\xB5\xA5\xA5\x73\xB8\xB9");  // 請等叫號
  // The thank-you line must start at character 19 of foot.
  EXPECT_EQ(std::string(back.foot).find("\r\n** THANK YOU - COME AGAIN **\r\n"), 19u);
  EXPECT_EQ(back.pageWidth, 80);
  EXPECT_EQ(back.kPrinterWidth, 80);
  EXPECT_EQ(back.bPrinterWidth, 80);
  EXPECT_EQ(back.printer, 2);
  EXPECT_EQ(back.kPrinter, 2);
  EXPECT_EQ(back.bPrinter, 2);
  EXPECT_EQ(back.charCount, 30);
  EXPECT_EQ(back.tableTop, 33);
  EXPECT_EQ(back.tableLeft, 2);
  EXPECT_TRUE(back.printLine && back.isChinese && back.bCut && back.kCut && back.cut && back.mergeItem);
  EXPECT_EQ(back.image.length(), 0u);
  EXPECT_EQ(back.bImage.length(), 0u);
  EXPECT_EQ(back.chineseColor, kWindowTextColor);
  struct FontCase {
    const dbArray<int1>& font;
    int4 height;
    int4 weight;
  } fonts[] = {
      {back.chineseFont, -19, 700}, {back.englishFont, -16, 700}, {back.titleFont, -24, 700},
      {back.footFont, -11, 400},    {back.tableFont, -11, 400},   {back.bFootFont, -16, 400},
      {back.receiveFont, -13, 700}, {back.waitFont, -16, 400},    {back.nameFont, -16, 400},
      {back.optionFont, -16, 400},
  };
  // Every font array must be exactly 60 bytes and parse with LogFont::fromBytes; ASSERT ends the
  // test at the first one that does not.
  for (const FontCase& f : fonts) {
    ASSERT_EQ(f.font.length(), 60u);
    LogFont lf;
    ASSERT_TRUE(LogFont::fromBytes(f.font.elements(), f.font.length(), lf));
    EXPECT_EQ(lf.height, f.height);
    EXPECT_EQ(lf.weight, f.weight);
    EXPECT_EQ(lf.charSet, 136);
    EXPECT_EQ(lf.faceName, kMingLiUFace);
  }
}

}  // namespace
