/*
 * Tests ReceiptLayout against the POSReceiptSetup record it is read from and written back to.
 * fromRecord falls back to design fonts for font arrays too short to be fonts, keeps unusual font
 * bytes as stored, and clamps the character count. toRecord followed by fromRecord must give an
 * equal layout. readReceiptNumber parses typed text into one of the receiptNumberFields, reached
 * through member pointers. It returns an empty string when it reads the text, and a refusal
 * message that leaves the layout unchanged otherwise.
 */
#include "sale/receipt_layout.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <string_view>

#include "model/pos_receipt_setup.h"
#include "model/receipt_design_values.h"
#include "model/vexal_buffer.h"

namespace {

TEST(ReceiptLayoutTest, RecordValuesReadAsTheWindowHoldsThem) {
  POSReceiptSetup record;
  // Fills the record with the design values for 2, which is why l.printer reads 2 and the design
  // compared below is built the same way.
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
  // 200 - 256 = -56 in a signed byte. That is below the minimum, so it reads as 10.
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
  // toRecord needs a buffer for its texts; its content is not examined here.
  vexalBuffer texts;
  l.toRecord(again, texts);
  EXPECT_TRUE(ReceiptLayout::fromRecord(again) == l);
  // 60 is the length of the odd font's bytes, written back unchanged.
  EXPECT_EQ(again.nameFont.length(), 60u);
  EXPECT_EQ(again.image.length(), 6u);

  // Typed counts are held to 10..127: 5 becomes 10, 300 becomes 127, and -56 becomes 10.
  for (auto [typed, stored] : {std::pair{5LL, 10}, {300LL, 127}, {127LL, 127}, {10LL, 10}, {-56LL, 10}})
    EXPECT_EQ(ReceiptLayout::clampCharCount(typed), stored) << typed;
}

// Throws on an unknown name, so a misspelled case fails instead of reading some other field.
const ReceiptNumberField& numberField(std::string_view name) {
  for (const ReceiptNumberField& f : receiptNumberFields())
    if (f.name == name) return f;
  throw std::logic_error("no field " + std::string(name));
}

TEST(ReceiptLayoutTest, TypedNumbersReadIntoTheirFieldsOrAreRefusedSayingWhy) {
  struct Case {
    const char* field;
    const char* typed;
    const char* refusal;  // empty: read
    double value;
  } cases[] = {
      {"pageWidth", " 57.5 ", "", 57.5},
      {"pageWidth", "+1e3", "", 1000},
      {"bPrinterHeight", "-1000000", "", -1000000},  // as tall as its lines
      {"pageWidth", "-58", "收銀列印機紙張寬度不能小於 0: -58", 0},
      {"kPrinterWidth", " -57.5", "廚房列印機紙張寬度不能小於 0: -57.5", 0},
      {"bPrinterWidth", "-1e3", "水吧列印機紙張寬度不能小於 0: -1000", 0},
      {"pageWidth", "0", "", 0},  // no receipt
      {"bPrinterWidth", "-0", "", 0},
      {"unitPriceWidth", "-40", "金額寬度不能小於 0: -40", 0},
      {"kPrinterWidth", "1000000.5", "請輸入數字: 1000000.5", 0},
      {"pageWidth", "inf", "請輸入數字: inf", 0},
      {"pageWidth", "1,000", "請輸入數字: 1,000", 0},
      {"pageWidth", "+-5", "請輸入數字: +-5", 0},
      {"pageWidth", "", "請輸入數字: ", 0},
      {"chineseTop", "\xE3\x80\x80" "12\t", "", 12},  // a wide space around it
      {"chineseTop", "32767", "", 32767},
      {"chineseTop", "-32768", "", -32768},
      {"chineseTop", "40000", "數值超出範圍 (-32768 至 32767): 40000", 0},
      {"optionLeft", "-40000", "數值超出範圍 (-32768 至 32767): -40000", 0},
      {"chineseTop", "1.5", "請輸入數字: 1.5", 0},
      {"chineseTop", "abc", "請輸入數字: abc", 0},
      {"tableLeft", "40000", "", 40000},
      {"tableLeft", "2147483648", "數值超出範圍 (-2147483648 至 2147483647): 2147483648", 0},
      {"tableLeft", "99999999999999999999", "請輸入數字: 99999999999999999999", 0},
      {"charCount", "300", "", 127},
      {"charCount", "-56", "", 10},
      {"charCount", "x", "請輸入數字: x", 0},
  };
  for (const Case& c : cases) {
    const ReceiptNumberField& f = numberField(c.field);
    // Each case starts from the same design and keeps a copy, so a refusal can be checked to
    // change no field.
    ReceiptLayout l = ReceiptLayout::design(0);
    const ReceiptLayout before = l;
    EXPECT_EQ(readReceiptNumber(f, c.typed, l), c.refusal) << c.field << " " << c.typed;
    if (*c.refusal != 0) {
      EXPECT_TRUE(l == before) << c.field << " " << c.typed;
      continue;
    }
    // Millimetre fields are doubles reached through real; the others are integers reached through
    // whole and widened to double.
    const double read = f.kind == ReceiptNumberKind::Millimetres ? l.*f.real : l.*f.whole;
    EXPECT_EQ(read, c.value) << c.field << " " << c.typed;
  }
  EXPECT_EQ(receiptNumberFields().size(), 28u);

  // The check looks at the typed value, not the clamped one: -56 counts as below the minimum even
  // though it reads as 10, while non-numbers and empty text do not count.
  const struct {
    const char* typed;
    bool below;
  } counts[] = {{"9", true},   {"\xE3\x80\x80" "+5 ", true}, {"-56", true}, {"10", false},
                {"300", false}, {"x", false},                  {"", false}};
  for (const auto& c : counts) EXPECT_EQ(charCountBelowMinimum(c.typed), c.below) << c.typed;
}

}  // namespace
