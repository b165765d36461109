// The settings window's rules: its typed numbers and the shop's name.

#include "shell/rules/setting_values.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(SettingValues, NumbersAreWholeNumbersWithinTheLimit) {
  const TypedSettingNumbers good{" 10001", "+30001", "1 ", "-2"};
  EXPECT_FALSE(settingNumberFault(good));
  EXPECT_EQ(parseSettingNumbers(good).soID, 30001);
  EXPECT_EQ(parseSettingNumbers(good).printCount, -2);
  for (const char* bad : {"x", "1.5", "", "1 2", "+-1"}) {
    const auto fault = settingNumberFault({"1", "2", bad, "1"});
    ASSERT_TRUE(fault) << bad;
    EXPECT_EQ(fault->field, SettingField::QueueNo) << bad;
    EXPECT_EQ(fault->message, "輪侯編號錯誤.") << bad;
  }
  // The first wrong field in the window's order.
  const auto fault = settingNumberFault({"1", "2147483648", "x", "1"});
  ASSERT_TRUE(fault);
  EXPECT_EQ(fault->field, SettingField::SoID);
  EXPECT_EQ(fault->message, "銷售編號必須在 -2,147,483,647 至 2,147,483,647 之間.");
}

// Sale and purchase-order numbers run up to 2147483647, and after the sale or order of that
// number it stays the next one: the settings take back whatever those store, and refuse only what
// no int4 holds.
TEST(SettingValues, NextNumbersTakeTheWholeInt4Range) {
  struct Case {
    const char* typed;
    int value;             // when taken
    const char* refusal;   // "" when taken; the purchase number's message, the sale's alike
  } cases[] = {
      {"2147483647", 2147483647, ""},
      {"2147483646", 2147483646, ""},
      {" +2147483647 ", 2147483647, ""},
      {"0", 0, ""},
      {"-2147483647", -2147483647, ""},
      {"2147483648", 0, "採購編號必須在 -2,147,483,647 至 2,147,483,647 之間."},
      {"-2147483648", 0, "採購編號必須在 -2,147,483,647 至 2,147,483,647 之間."},
      {"99999999999999", 0, "採購編號必須在 -2,147,483,647 至 2,147,483,647 之間."},
      {"2147483647.0", 0, "採購編號錯誤."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const auto asPurchase = settingNumberFault({c.typed, "1", "1", "1"});
    const auto asSale = settingNumberFault({"1", c.typed, "1", "1"});
    if (*c.refusal == '\0') {
      EXPECT_FALSE(asPurchase);
      EXPECT_FALSE(asSale);
      const SettingNumbers n = parseSettingNumbers({c.typed, c.typed, "1", "1"});
      EXPECT_EQ(n.poID, c.value);
      EXPECT_EQ(n.soID, c.value);
      EXPECT_FALSE(settingRangeError(n));
    } else {
      ASSERT_TRUE(asPurchase);
      EXPECT_EQ(asPurchase->field, SettingField::PoID);
      EXPECT_EQ(asPurchase->message, c.refusal);
      ASSERT_TRUE(asSale);
      EXPECT_EQ(asSale->field, SettingField::SoID);
      std::string saleRefusal = c.refusal;
      saleRefusal.replace(0, std::string("採購").size(), "銷售");
      EXPECT_EQ(asSale->message, saleRefusal);
    }
  }
}

TEST(SettingValues, QueueAndPrintCountInRange) {
  struct Case {
    int queueNo, printCount;
    const char* refusal;
  } cases[] = {{1, 1, ""},
               {999, 127, ""},
               {0, 1, "輪侯編號必須在 1 至 999 之間."},
               {1000, 1, "輪侯編號必須在 1 至 999 之間."},
               {-5, 1, "輪侯編號必須在 1 至 999 之間."},
               {1, 0, "列印張數必須在 1 至 127 之間."},
               {1, 128, "列印張數必須在 1 至 127 之間."},
               {1, -1, "列印張數必須在 1 至 127 之間."}};
  for (const Case& c : cases) {
    SettingNumbers n{1, 2, c.queueNo, c.printCount};
    EXPECT_EQ(settingRangeError(n).value_or(""), c.refusal) << c.queueNo << " " << c.printCount;
  }
}

// Typed names as code page 950 bytes: a Chinese character is two of them.
TEST(SettingValues, TheShopNameIsTrimmedAndKeptTo32Bytes) {
  const std::string sixteen = "\xA7\xD6\xBC\xD6\xA7\xD6\xC0\x5C\xA9\xB1\xA7\xD6\xBC\xD6\xA7\xD6\xC0\x5C\xA9\xB1"
                              "\xA7\xD6\xBC\xD6\xA7\xD6\xC0\x5C\xA9\xB1\xA7\xD6";  // 快樂快餐店 three times, 快
  ASSERT_EQ(sixteen.size(), 32u);
  const char* tooLong = "商店名稱最多 16 個中文字或 32 個英文字母.";
  struct Case {
    std::string typed, stored;
    const char* refusal;
  } cases[] = {
      {"", "", ""},
      {"   ", "", ""},
      {"\xA7\xD6\xC0\x5C", "\xA7\xD6\xC0\x5C", ""},  // 快店: a trail byte that reads as "\\"
      {" \tShop \xA7\xD6 ", "Shop \xA7\xD6", ""},
      {sixteen, sixteen, ""},
      {"  " + sixteen + "  ", sixteen, ""},
      {std::string(32, 'W'), std::string(32, 'W'), ""},
      {sixteen + "A", "", tooLong},
      {std::string(33, 'W'), "", tooLong},
      {"A" + sixteen.substr(0, 30) + "\xA7\xD6", "", tooLong},  // 33 bytes ending in a character
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const CheckedShopName name = checkShopName(c.typed);
    EXPECT_EQ(name.refusal, c.refusal);
    EXPECT_EQ(name.ok(), *c.refusal == '\0');
    if (name.ok()) {
      EXPECT_EQ(name.bytes, c.stored);
    }
  }
}

}  // namespace
