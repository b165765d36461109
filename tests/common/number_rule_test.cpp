/*
 * Tests the qb number text rules. Amounts round half away from zero at a count of decimals, where
 * -1 means the global priceDecimals (treated as 2 while it is -1). A result that rounds to zero is
 * written as a bare "0" with no sign. Quantities use two decimals, dropped when the rounded value
 * is whole. The file also covers thousands grouping, parsing into long double or optional double,
 * a tolerance compare, and time-of-day text on dbDateTime. The fixture resets priceDecimals and
 * the dbDateTime clock, because both are global state shared by every test.
 */
#include "common/number_rule.h"

#include <gtest/gtest.h>

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string_view>

namespace {

// Runs under the locale of the environment (one ctest registration uses de_DE.UTF-8, where the
// decimal point is a comma), so the results below must not depend on it.
class NumberRule : public ::testing::Test {
 protected:
  void SetUp() override {
    // An empty locale name adopts the environment's locale, so the de_DE registration really runs
    // with a comma as the decimal point.
    std::setlocale(LC_ALL, "");
    priceDecimals = -1;
  }
  void TearDown() override {
    priceDecimals = -1;
    // Clears the fixed clock that SetTimeOfDayGivesAValueWithoutDateTheClocksDate installs, so it
    // does not leak into later tests.
    dbDateTime::setClock(nullptr);
  }
};

TEST_F(NumberRule, TheLocaleOfTheEnvironmentIsInForce) {
  const char* env = std::getenv("LC_ALL");
  // Checked only when the environment asks for de_DE. This confirms the locale took effect, so the
  // other tests really run under it.
  if (env && std::strncmp(env, "de_DE", 5) == 0) {
    EXPECT_STREQ(std::localeconv()->decimal_point, ",");
  }
}

TEST_F(NumberRule, FormatNumberRoundsByTheTruncationRule) {
  struct Case {
    double value;
    int decimals;
    const char* text;
  } cases[] = {
      {1.005, 2, "1.01"},  {1.004, 2, "1.00"},     {1.995, 2, "2.00"},     {2.675, 2, "2.68"},
      {-2.5, 0, "-3"},     {2.5, 0, "3"},          {2.4999, 0, "2"},       {0.05, 1, "0.1"},
      {0.04, 1, "0"},      {9.96, 1, "10.0"},      {-0.001, 2, "0"},       {0.0000009, 2, "0"},
      {-0.0000009, 2, "0"}, {0.000001, 2, "0"},   {1234567.891, 2, "1234567.89"},
      {12.3, 2, "12.30"},  {99.999, 2, "100.00"},  {7, 0, "7"},            {1e15, 2, "1000000000000000.00"},
      {3.14159, -1, "3.14"},  // decimals -1 before the main window set them: 2
  };
  // Rounding works on the decimal figure as written. 1.005 and 2.675, which a double holds just
  // below the half, still give 1.01 and 2.68, and -2.5 gives -3. A nonzero result keeps its
  // decimals (1.004 gives "1.00"), but one that rounds to zero is just "0".
  for (const Case& c : cases) EXPECT_EQ(qb::formatNumber(c.value, c.decimals), c.text) << c.value << " " << c.decimals;
  // NaN and both infinities are written "Nan". formatNumberGrouped writes "NAN" instead.
  for (double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL}) EXPECT_EQ(qb::formatNumber(bad), "Nan") << bad;
}

// An amount that rounds to zero at the decimals shown is written as zero is, whatever its sign:
// a drawer balance worked out in floating point as -0.000146 must not read "-0.0".
TEST_F(NumberRule, AValueThatRoundsToZeroIsWrittenAsZeroWithoutASign) {
  // The cash of three sales of 1288.8, 1688.8 and 1088.8 kept as shown, less the same sales
  // valued by their real4 prices.
  const double drawerRemainder = (1288.8 + 1688.8 + 1088.8) - (double(1288.8f) + double(1688.8f) + double(1088.8f));
  ASSERT_LT(drawerRemainder, -0.0001);
  struct Case {
    double value;
    int decimals;
    const char* text;
  } cases[] = {
      {-0.004, 2, "0"},  {0.004, 2, "0"},     {-0.005, 2, "-0.01"}, {-0.04, 1, "0"},   {0.04, 1, "0"},
      {-0.05, 1, "-0.1"}, {-0.4, 0, "0"},     {0.4, 0, "0"},        {-0.5, 0, "-1"},   {-0.0, 2, "0"},
      {-0.0, 0, "0"},    {-1e-12, 1, "0"},    {-0.004, -1, "0"},    {-0.01, 2, "-0.01"},
      {drawerRemainder, 0, "0"}, {drawerRemainder, 1, "0"}, {drawerRemainder, 2, "0"},
  };
  // Each case is checked three ways: the string from formatNumber, the buffer view from
  // amountText, and a round trip through shownAmount.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " at " << c.decimals);
    EXPECT_EQ(qb::formatNumber(c.value, c.decimals), c.text);
    EXPECT_EQ(qb::amountText(c.value, c.decimals).view(), std::string_view(c.text));
    // Shown and written again, the figure keeps its text; a zero is never a negative zero.
    const double shown = qb::shownAmount(c.value, c.decimals);
    EXPECT_EQ(qb::formatNumber(shown, c.decimals), c.text);
    if (std::string_view(c.text) == "0") {
      EXPECT_FALSE(std::signbit(shown));
    }
  }
  // formatNumberGrouped without an explicit count follows priceDecimals, so each of 0, 1 and 2 is
  // tried.
  for (int decimals : {0, 1, 2}) {
    SCOPED_TRACE(decimals);
    priceDecimals = decimals;
    for (double v : {drawerRemainder, -0.0002, -0.0, -0.004, -0.00009, 0.00009, -1e-300}) {
      EXPECT_EQ(qb::formatNumberGrouped(v), "0") << v;
      // Grouping writes zero as a bare "0". A nonzero text such as "123" is padded to "123.00"
      // instead, as Grouping shows.
      EXPECT_EQ(qb::groupNumberText(qb::formatNumber(v, 2)), "0") << v;
    }
    // "-0.001" rounds to zero at any of 0, 1 or 2 decimals, so it loses its sign.
    EXPECT_EQ(qb::groupNumberText("-0.001"), "0");
    EXPECT_EQ(qb::groupNumberText("-0"), "0");
    EXPECT_EQ(qb::reformatNumberText("-0.0004"), "0");
    // The text follows priceDecimals: 0 gives -1,235 (half away from zero), 1 gives -1,234.5 and 2
    // gives -1,234.50.
    EXPECT_EQ(qb::formatNumberGrouped(-1234.5, 2), decimals == 0 ? "-1,235" : decimals == 1 ? "-1,234.5" : "-1,234.50");
  }
  struct Quantity {
    double value;
    const char* text;
  } quantities[] = {{-0.004, "0"}, {-0.0, "0"}, {-0.00009, "0"}, {-0.005, "-0.01"}, {-0.999, "-1"}};
  // Quantities round to two places. -0.005 gives "-0.01", and -0.999 rounds to a whole -1, so it
  // is written without decimals.
  for (const Quantity& q : quantities) {
    EXPECT_EQ(qb::formatQuantity(q.value), q.text) << q.value;
    EXPECT_EQ(qb::quantityText(q.value).view(), std::string_view(q.text)) << q.value;
    EXPECT_EQ(qb::formatQuantity(qb::shownQuantity(q.value)), q.text) << q.value;
    if (std::string_view(q.text) == "0") {
      EXPECT_FALSE(std::signbit(qb::shownQuantity(q.value))) << q.value;
    }
  }
}

// Texts without fixed decimals (sizes in millimetres, stored real4 figures, number cells) and a
// zero kept as a value follow the same rule: a negative zero is 0, written "0".
TEST_F(NumberRule, TextsWithoutFixedDecimalsWriteZeroWithoutASign) {
  // The texts match printf's %g at the given significant digits: 1e20 gives "1e+20", and 57.3f
  // widened to double shows its float error at 15 digits.
  struct General {
    double value;
    int digits;
    const char* text;
  } general[] = {
      {80, 15, "80"},          {0, 15, "0"},           {-0.0, 15, "0"},          {-0.0, 10, "0"},
      {57.25, 15, "57.25"},    {0.1 + 0.2, 15, "0.3"}, {-12.5, 15, "-12.5"},     {1e20, 15, "1e+20"},
      {0.00001, 15, "1e-05"},  {2.0 / 3, 10, "0.6666666667"}, {double(57.3f), 15, "57.2999992370605"},
      {std::round(-0.04 * 10) / 10, 10, "0"},  // a size rounded to tenths
  };
  for (const General& g : general) EXPECT_EQ(qb::generalText(g.value, g.digits), g.text) << g.value << " " << g.digits;
  // shortestText writes the fewest digits that read back as the same float. The plain form avoids
  // exponents, so 1e-7f becomes "0.0000001".
  struct Shortest {
    float value;
    const char* text;
    const char* plain;
  } shortest[] = {{1.1f, "1.1", "1.1"},        {80, "80", "80"},           {57.3f, "57.3", "57.3"},
                  {0, "0", "0"},               {-0.0f, "0", "0"},          {-0.1f, "-0.1", "-0.1"},
                  {1e-7f, "1e-07", "0.0000001"}, {1e6f, "1e+06", "1000000"}, {123456.7f, "123456.7", "123456.7"}};
  for (const Shortest& c : shortest) {
    EXPECT_EQ(qb::shortestText(c.value), c.text) << c.value;
    EXPECT_EQ(qb::shortestText(c.value, true), c.plain) << c.value;
    // back starts at 1, a value no case holds, so a text that does not parse fails the check.
    float back = 1;
    std::from_chars(c.plain, c.plain + std::strlen(c.plain), back);
    EXPECT_EQ(back, c.value) << c.plain << " reads back as the same real4";
  }
  // unsignedZero clears only the sign of zero itself. A tiny negative such as -1e-300 passes
  // through unchanged.
  EXPECT_FALSE(std::signbit(qb::unsignedZero(-0.0)));
  EXPECT_EQ(qb::unsignedZero(-1e-300), -1e-300);
  EXPECT_EQ(qb::unsignedZero(-2.5), -2.5);
}

TEST_F(NumberRule, DecimalsMinusOneFollowPriceDecimals) {
  priceDecimals = 0;
  EXPECT_EQ(qb::formatNumber(2.5), "3");
  priceDecimals = 1;
  // At one decimal, 2.25 rounds half away from zero to 2.3.
  EXPECT_EQ(qb::formatNumber(2.25), "2.3");
  EXPECT_EQ(qb::formatNumber(2.25, 2), "2.25");  // an explicit count wins
}

TEST_F(NumberRule, Quantities) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {{3, "3"},     {3.004, "3"},   {3.5, "3.50"},  {3.05, "3.05"},    {2.999, "3"},
               {-1.5, "-1.50"}, {0.00009, "0"}, {0.006, "0.01"}, {10.1, "10.10"}};
  // 3.004 rounds to 3.00 and is written "3". 0.006 gives "0.01" and 0.00009 gives "0". Any other
  // result keeps both decimals, as in "3.50".
  for (const Case& c : cases) EXPECT_EQ(qb::formatQuantity(c.value), c.text) << c.value;
}

// A column's total adds the figures its cells show: the shown value is what the text reads back
// as, and the buffer form writes the text itself.
TEST_F(NumberRule, ShownValuesAreWhatTheTextsReadBackAs) {
  // For texts that do not read back as a number, value_or(0) makes 0 the expected shown value.
  // -1e300 writes hundreds of digits.
  const double values[] = {0,     2.675, -2.675, 1.004,  1.995,  -0.001, 0.0000009, 0.00009, 9.96,
                           2.999, 3.05,  99.999, 1e15,   -1e300, 0.006,  std::nan(""), HUGE_VAL,
                           -0.004, -0.04, -0.4,  -0.0};
  for (double v : values) {
    for (int decimals : {0, 1, 2}) {
      const std::string text = qb::formatNumber(v, decimals);
      EXPECT_EQ(qb::amountText(v, decimals).view(), text) << v;
      EXPECT_DOUBLE_EQ(qb::shownAmount(v, decimals), qb::readNumber(text).value_or(0)) << v << " " << decimals;
    }
    const std::string quantity = qb::formatQuantity(v);
    EXPECT_EQ(qb::quantityText(v).view(), quantity) << v;
    EXPECT_DOUBLE_EQ(qb::shownQuantity(v), qb::readNumber(quantity).value_or(0)) << v;
  }
}

TEST_F(NumberRule, Grouping) {
  struct Case {
    int decimals;
    const char* text;
    const char* grouped;
  } cases[] = {{2, "123", "123.00"}, {2, "1234567.5", "1,234,567.50"}, {2, "-1,234", "-1,234.00"}, {0, "1234.5", "1,235"}};
  for (const Case& c : cases) {
    priceDecimals = c.decimals;
    // The text is rounded to priceDecimals and then grouped: "1234.5" at 0 decimals gives "1,235".
    EXPECT_EQ(qb::groupNumberText(c.text), c.grouped) << c.text;
  }
  EXPECT_EQ(qb::groupThousands("123"), "123");
  EXPECT_EQ(qb::groupThousands("1234"), "1,234");
  EXPECT_EQ(qb::groupThousands("1234567"), "1,234,567");
  priceDecimals = 2;
  // Every finite value is written out, however large (a real4 holding 99999999999999 is above 1e14).
  EXPECT_EQ(qb::formatNumberGrouped(static_cast<float>(99999999999999.0)), "100,000,000,376,832.00");
  EXPECT_EQ(qb::formatNumberGrouped(-1e20), "-100,000,000,000,000,000,000.00");
  // 1e300 has 301 integer digits, one comma for each further group of three ((301 - 1) / 3 = 100),
  // and ".00", for 404 characters.
  EXPECT_EQ(qb::formatNumberGrouped(1e300).size(), 301u + 100u + 3u);
  for (double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL}) EXPECT_EQ(qb::formatNumberGrouped(bad), "NAN") << bad;
  EXPECT_EQ(qb::formatNumberGrouped(0.00005), "0");
  EXPECT_EQ(qb::formatNumberGrouped(-1234.5, 2), "-1,234.50");
  priceDecimals = 0;
  // reformatNumberText reads commas, rounds to priceDecimals and writes the result ungrouped.
  // Unlike parseNumber, it throws on an empty text.
  EXPECT_EQ(qb::reformatNumberText("1,234.4"), "1234");
  EXPECT_THROW(qb::reformatNumberText(""), std::invalid_argument);
}

TEST_F(NumberRule, Parsing) {
  struct Case {
    const char* text;
    long double value;
  } cases[] = {{"", 0}, {"1,234.5", 1234.5L}, {"-0.25", -0.25L}, {" 5. ", 5.0L}, {"1e3", 1000.0L}};
  for (const Case& c : cases) {
    // parseNumber returns a long double and throws invalid_argument on a bad text, where
    // readNumber returns nullopt. An empty text reads as 0, surrounding blanks and a trailing
    // point are allowed, and commas are read. A lone blank, a lone sign or point, inf and nan are
    // refused.
    EXPECT_EQ(qb::parseNumber(c.text), c.value) << c.text;
    EXPECT_EQ(qb::readNumber(c.text), static_cast<double>(c.value)) << c.text;
  }
  for (const char* bad : {"abc", "1.2.3", "12x", "-", ".", "1,5e", "inf", "nan", " "}) {
    EXPECT_THROW(qb::parseNumber(bad), std::invalid_argument) << bad;
    EXPECT_EQ(qb::readNumber(bad), std::nullopt) << bad;
  }
}

TEST_F(NumberRule, AmountsEqualHasTwoSidedTolerance) {
  struct Case {
    double a, b;
    bool equal;
  } cases[] = {{1.0000005, 1, true}, {0.99999995, 1, true}, {0.9999998, 1, false},
               {1, 1.0000005, false}, {1.000002, 1, false},  {5, 5, true}};
  // The tolerance is not symmetric. a may exceed b by 0.0000005, but a below b by that same amount
  // is unequal. Only 0.00000005 below passes.
  for (const Case& c : cases) EXPECT_EQ(qb::amountsEqual(c.a, c.b), c.equal) << c.a << " " << c.b;
}

TEST_F(NumberRule, TimeOfDayText) {
  // Seconds are dropped and fields are zero-padded. A default dbDateTime gives "00:00".
  EXPECT_EQ(qb::timeOfDayText(dbDateTime(2024, 5, 6, 9, 5, 59)), "09:05");
  EXPECT_EQ(qb::timeOfDayText(dbDateTime()), "00:00");
}

TEST_F(NumberRule, SetTimeOfDayRefusesMalformedTexts) {
  // Only two-digit hours, a colon and two-digit minutes are taken. On refusal the value is left
  // exactly as it was.
  for (const char* bad : {"7:30", "ab:cd", "12-30", "", "1", "1a:00", "+-1:00", "12:"}) {
    dbDateTime d(2024, 5, 6, 9, 5, 59);
    EXPECT_FALSE(qb::setTimeOfDay(d, bad)) << bad;
    EXPECT_EQ(d, dbDateTime(2024, 5, 6, 9, 5, 59)) << bad;
  }
}

TEST_F(NumberRule, SetTimeOfDayKeepsTheDate) {
  struct Case {
    const char* text;
    dbDateTime expected;
  } cases[] = {
      {"23:59", dbDateTime(2024, 5, 6, 23, 59, 59)},  // the last minute closes the day
      {"08:30", dbDateTime(2024, 5, 6, 8, 30, 0)},
      {"24:00", dbDateTime(2024, 5, 7, 0, 0, 0)},  // rolls over as the local-time routine does
  };
  // "23:59" sets the seconds to 59 and any other time sets them to 0. "24:00" moves to midnight of
  // the next day.
  for (const Case& c : cases) {
    dbDateTime d(2024, 5, 6, 9, 5, 59);
    EXPECT_TRUE(qb::setTimeOfDay(d, c.text)) << c.text;
    EXPECT_EQ(d, c.expected) << c.text;
  }
}

TEST_F(NumberRule, SetTimeOfDayGivesAValueWithoutDateTheClocksDate) {
  // The installed clock returns a fixed stamp. An unset dbDateTime takes that stamp's date
  // together with the typed time and seconds 0.
  dbDateTime::setClock([] { return static_cast<std::time_t>(dbDateTime(2025, 2, 3, 15, 16, 17).stamp); });
  dbDateTime unset;
  EXPECT_TRUE(qb::setTimeOfDay(unset, "08:00"));
  EXPECT_EQ(unset, dbDateTime(2025, 2, 3, 8, 0, 0));
}

}  // namespace
