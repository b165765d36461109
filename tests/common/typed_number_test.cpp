// Typed numbers: what each kind of field takes, where its limit lies (at each count of decimals)
// and what the refusal says.

#include "common/typed_number.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>

#include "common/number_rule.h"

namespace {

using qb::NumberKind;
using Fault = qb::TypedNumber::Fault;

// Tests readTypedNumber and checkNumber. The locale and priceDecimals handling is the same as in
// the NumberRule fixture.
class TypedNumbers : public ::testing::Test {
 protected:
  void SetUp() override {
    std::setlocale(LC_ALL, "");
    priceDecimals = -1;
  }
  void TearDown() override { priceDecimals = -1; }
};

TEST_F(TypedNumbers, ReadingAndLimitsByKind) {
  struct Case {
    const char* text;
    NumberKind kind;
    int decimals;
    Fault fault;
    double value;
  } cases[] = {
      // what is a number
      {"12.5", NumberKind::Amount, 2, Fault::None, 12.5},
      {" -1234.5 ", NumberKind::Amount, 2, Fault::None, -1234.5},
      {"1,234.5", NumberKind::Amount, 2, Fault::NotANumber, 0},  // no separators unless the field takes them
      {"1e3", NumberKind::Quantity, 2, Fault::None, 1000},
      {"", NumberKind::Amount, 2, Fault::Blank, 0},
      {"  ", NumberKind::Whole, 2, Fault::Blank, 0},
      {"abc", NumberKind::Amount, 2, Fault::NotANumber, 0},
      {"1.2.3", NumberKind::Quantity, 2, Fault::NotANumber, 0},
      {"nan", NumberKind::Balance, 2, Fault::NotANumber, 0},
      {"inf", NumberKind::Amount, 2, Fault::NotANumber, 0},
      {"12", NumberKind::Whole, 2, Fault::None, 12},
      {"+7", NumberKind::Whole, 2, Fault::None, 7},
      {"-7", NumberKind::Whole, 2, Fault::None, -7},
      {"1.5", NumberKind::Whole, 2, Fault::NotANumber, 0},
      {"1e3", NumberKind::Whole, 2, Fault::NotANumber, 0},
      {"1,000", NumberKind::Whole, 2, Fault::NotANumber, 0},
      {"-", NumberKind::Whole, 2, Fault::NotANumber, 0},
      // amounts: 7 digits at the shown decimals
      {"99999.99", NumberKind::Amount, 2, Fault::None, 99999.99},
      {"-99999.99", NumberKind::Amount, 2, Fault::None, -99999.99},
      {"99999.994", NumberKind::Amount, 2, Fault::None, 99999.994},  // shows 99,999.99
      {"99999.995", NumberKind::Amount, 2, Fault::TooLarge, 99999.995},  // would show 100,000.00
      {"100000", NumberKind::Amount, 2, Fault::TooLarge, 100000},
      {"999999.9", NumberKind::Amount, 1, Fault::None, 999999.9},
      {"1000000", NumberKind::Amount, 1, Fault::TooLarge, 1000000},
      {"9999999", NumberKind::Amount, 0, Fault::None, 9999999},
      {"10000000", NumberKind::Amount, 0, Fault::TooLarge, 10000000},
      {"1E99", NumberKind::Amount, 2, Fault::TooLarge, 1e99},
      {"99999999999999", NumberKind::Amount, 2, Fault::TooLarge, 99999999999999.0},
      {"-1e20", NumberKind::Amount, 2, Fault::TooLarge, -1e20},
      {"1e400", NumberKind::Amount, 2, Fault::TooLarge, HUGE_VAL},  // beyond a real8
      // quantities: always two decimals
      {"99999.99", NumberKind::Quantity, 0, Fault::None, 99999.99},
      {"1999998.5", NumberKind::Quantity, 0, Fault::TooLarge, 1999998.5},
      {"1e20", NumberKind::Quantity, 2, Fault::TooLarge, 1e20},
      // balances (real8): 12 digits
      {"9999999999.99", NumberKind::Balance, 2, Fault::None, 9999999999.99},
      {"10000000000", NumberKind::Balance, 2, Fault::TooLarge, 1e10},
      // whole numbers (int4): the whole int4 range, and far beyond an int4 still "too large"
      {"2147483647", NumberKind::Whole, 2, Fault::None, 2147483647},
      {"-2147483647", NumberKind::Whole, 2, Fault::None, -2147483647},
      {"2147483648", NumberKind::Whole, 2, Fault::TooLarge, 2147483648.0},
      {"99999999999999999999", NumberKind::Whole, 2, Fault::TooLarge, 1e20},
      {"-2147483648", NumberKind::Whole, 2, Fault::TooLarge, -2147483648.0},
      {"1.5", NumberKind::Whole, 2, Fault::NotANumber, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The result carries a fault and a value, and converts to true only for Fault::None.
    const qb::TypedNumber n = qb::readTypedNumber(c.text, c.kind, qb::Separators::None, c.decimals);
    EXPECT_EQ(n.fault, c.fault);
    // A TooLarge result still holds the value it read, even an overflow to HUGE_VAL. Blank and
    // NotANumber values are not checked.
    if (c.fault == Fault::None || c.fault == Fault::TooLarge) {
      EXPECT_DOUBLE_EQ(n.value, c.value);
    }
    EXPECT_EQ(static_cast<bool>(n), c.fault == Fault::None);
  }
}

// With Thousands separators, commas must come in groups of three after a lead of one to three
// digits, and an exponent may follow. A decimal comma such as "1,5" is refused rather than read as
// 15. "12,345,678.5" is too large for an Amount but fits a Balance.
TEST_F(TypedNumbers, ThousandsSeparatorsOnlyWhereTheProgramWritesThem) {
  struct Case {
    const char* text;
    Fault fault;
    double value;
  } cases[] = {
      {"1,234.5", Fault::None, 1234.5},
      {" -1,000 ", Fault::None, -1000},
      {"12,345,678.5", Fault::TooLarge, 12345678.5},
      {"-1,000e1", Fault::None, -10000},
      {"1234.5", Fault::None, 1234.5},
      {"1,5", Fault::NotANumber, 0},  // a decimal comma is not read as 15
      {"12,34", Fault::NotANumber, 0},
      {"1234,567", Fault::NotANumber, 0},
      {",123", Fault::NotANumber, 0},
      {"1,,234", Fault::NotANumber, 0},
      {"1,234,", Fault::NotANumber, 0},
      {"1.234,5", Fault::NotANumber, 0},
      {"123.4,5", Fault::NotANumber, 0},
      {"100,000", Fault::TooLarge, 100000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const qb::TypedNumber n = qb::readTypedNumber(c.text, NumberKind::Amount, qb::Separators::Thousands, 2);
    EXPECT_EQ(n.fault, c.fault);
    if (c.fault != Fault::NotANumber) {
      EXPECT_DOUBLE_EQ(n.value, c.value);
    }
  }
  EXPECT_TRUE(qb::readTypedNumber("12,345,678.5", NumberKind::Balance, qb::Separators::Thousands, 2));
  // Whole numbers refuse commas even when thousands separators are allowed.
  EXPECT_EQ(qb::readTypedNumber("1,234", NumberKind::Whole, qb::Separators::Thousands).fault, Fault::NotANumber);
}

// An Amount allows 7 digits in total. The limit is checked on the value rounded at the shown
// decimals, so 99999.994 passes while 99999.995 would show 100,000.00. Quantities ignore the
// decimals argument and keep two, and Whole spans ±2147483647, so -2147483648 is refused.
TEST_F(TypedNumbers, EveryAcceptedAmountReadsBackFromItsRealAsTyped) {
  // The limit is what a 4-byte real holds: the largest amounts of each count of decimals, stored
  // as a real4, show as typed; one place more does not.
  struct Case {
    double typed;
    int decimals;
    const char* shown;
  } cases[] = {{99999.99, 2, "99999.99"}, {-99999.97, 2, "-99999.97"}, {65536.01, 2, "65536.01"},
               {999999.9, 1, "999999.9"}, {524288.3, 1, "524288.3"},   {9999999, 0, "9999999"}};
  for (const Case& c : cases) {
    EXPECT_TRUE(qb::readTypedNumber(qb::formatNumber(c.typed, c.decimals), NumberKind::Amount, qb::Separators::None,
                                    c.decimals));
    // Seven digits survive the trip through a float. The eight-digit 234567.87 does not.
    EXPECT_EQ(qb::formatNumber(static_cast<float>(c.typed), c.decimals), c.shown);
  }
  EXPECT_NE(qb::formatNumber(static_cast<float>(234567.87), 2), "234567.87");
}

TEST_F(TypedNumbers, TheAmountLimitFollowsPriceDecimals) {
  // The limit is written grouped. For Amount it follows priceDecimals, which counts as 2 while it
  // is unset.
  EXPECT_EQ(qb::numberLimitText(NumberKind::Amount), "99,999.99");  // unset: 2
  priceDecimals = 0;
  EXPECT_EQ(qb::numberLimitText(NumberKind::Amount), "9,999,999");
  // At priceDecimals 0 the Amount limit is 9,999,999, so 5000000 passes even though it is above
  // the two-decimal limit.
  EXPECT_TRUE(qb::readTypedNumber("5000000", NumberKind::Amount));
  EXPECT_EQ(qb::numberLimitText(NumberKind::Amount, 1), "999,999.9");  // an explicit count wins
  EXPECT_EQ(qb::numberLimitText(NumberKind::Quantity), "99,999.99");   // quantities keep two
  EXPECT_EQ(qb::numberLimitText(NumberKind::Balance), "999,999,999,999");
  EXPECT_EQ(qb::numberLimitText(NumberKind::Whole), "2,147,483,647");
}

TEST_F(TypedNumbers, RefusalsSayWhy) {
  struct Case {
    const char* text;
    qb::NumberField field;
    const char* refusal;
  } cases[] = {
      {"abc", {NumberKind::Amount, "銷售價格", "銷售價格錯誤."}, "銷售價格錯誤."},
      {"", {NumberKind::Amount, "金額", "請輸入金額."}, "請輸入金額."},
      {"x", {NumberKind::Whole, "員工編號", ""}, "員工編號錯誤."},
      {"1E99", {NumberKind::Amount, "金額", "金額錯誤."}, "金額必須在 -99,999.99 至 99,999.99 之間."},
      {"1e20", {NumberKind::Quantity, "期初存量", ""}, "期初存量必須在 -99,999.99 至 99,999.99 之間."},
      {"12345678901", {NumberKind::Whole, "員工編號", ""}, "員工編號必須在 -2,147,483,647 至 2,147,483,647 之間."},
      {"12.5", {NumberKind::Amount, "金額", "金額錯誤."}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A field's own message answers both blank and non-numeric input. When that message is empty,
    // the refusal is built from the field name. A too-large refusal always names the field and
    // both grouped limits. ok() holds exactly when the refusal is empty.
    const qb::CheckedNumber n = qb::checkNumber(c.text, c.field, 2);
    EXPECT_EQ(n.refusal, c.refusal);
    EXPECT_EQ(n.ok(), *c.refusal == '\0');
  }
  // Called without a decimals argument, checkNumber returns the value it read.
  EXPECT_DOUBLE_EQ(qb::checkNumber("12.5", {NumberKind::Amount, "金額", ""}).value, 12.5);
}

}  // namespace
