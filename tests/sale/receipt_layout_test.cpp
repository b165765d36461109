#include "sale/receipt_layout.h"

#include <gtest/gtest.h>

#include "model/pos_receipt_setup.h"
#include "model/receipt_design_values.h"
#include "model/vexal_buffer.h"

namespace {

TEST(ReceiptLayoutTest, RecordValuesReadAsTheWindowHoldsThem) {
  POSReceiptSetup record;
  setReceiptDesignValues(record, 2);
  // A font array shorter than a LOGFONT reads as that holder's design font.
  const int1 shortFont[3] = {1, 2, 3};
  record.titleFont.assign(shortFont, 3, true);
  record.titleColor = 0x00FF00;
  // A font with bytes a screen font cannot show keeps them.
  LogFont odd;
  odd.height = -21;
  odd.escapement = 900;
  odd.outPrecision = 3;
  odd.faceName = "Courier";
  const auto oddBytes = odd.toBytes();
  record.nameFont.assign(oddBytes.data(), oddBytes.size(), true);
  record.charCount = -56;  // 200 typed by an older window
  record.image.assign(reinterpret_cast<const int1*>("\xFF\xD8jpeg"), 6, true);

  const ReceiptLayout l = ReceiptLayout::fromRecord(record);
  POSReceiptSetup design;
  setReceiptDesignValues(design, 2);
  LogFont designTitle;
  ASSERT_TRUE(LogFont::fromBytes(design.titleFont.elements(), design.titleFont.length(), designTitle));
  EXPECT_EQ(l.titleFont.font.toBytes(), designTitle.toBytes());
  EXPECT_EQ(l.titleFont.color, 0x00FF00);
  EXPECT_EQ(l.nameFont.font.toBytes(), oddBytes);
  EXPECT_EQ(l.charCount, 10);
  EXPECT_EQ(l.printer, 2);
  EXPECT_EQ(l.foot, "       \xC5\x77\xAA\xEF\xA6\x41\xA6\xB8\xA5\xFA\xC1\x7B\r\n** THANK YOU - COME AGAIN **\r\n");

  // Back into a record and out again: nothing changes.
  POSReceiptSetup again;
  vexalBuffer texts;
  l.toRecord(again, texts);
  EXPECT_TRUE(ReceiptLayout::fromRecord(again) == l);
  EXPECT_EQ(again.nameFont.length(), 60u);
  EXPECT_EQ(again.image.length(), 6u);

  for (auto [typed, stored] : {std::pair{5LL, 10}, {300LL, 127}, {127LL, 127}, {10LL, 10}, {-56LL, 10}})
    EXPECT_EQ(ReceiptLayout::clampCharCount(typed), stored) << typed;
}

}  // namespace
