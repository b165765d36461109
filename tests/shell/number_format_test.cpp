/*
 * Checks the QString number and time helpers under the C and Qt locale taken from the environment.
 * The fixture loads that locale into both before each test, and resets the shared priceDecimals to
 * -1 before and after, so no test inherits another's precision.
 */
#include <gtest/gtest.h>

#include <QLocale>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "shell/number_format.h"
#include "qt_app.h"
#include "ui_script.h"

// The QString forms of the number rule (its cases are in rules/number_rule_test.cpp). Runs under
// the locale of the environment as well (one ctest registration uses de_DE.UTF-8).
namespace {

class NumberFormat : public ::testing::Test {
 protected:
  void SetUp() override {
    std::setlocale(LC_ALL, "");
    QLocale::setDefault(QLocale::system());
    priceDecimals = -1;
  }
  void TearDown() override { priceDecimals = -1; }
};

TEST_F(NumberFormat, TheLocaleOfTheEnvironmentIsInForce) {
  const char* env = std::getenv("LC_ALL");
  // Only an LC_ALL naming de_DE is checked; any other environment passes without an assertion.
  if (env && std::strncmp(env, "de_DE", 5) == 0) {
    EXPECT_STREQ(std::localeconv()->decimal_point, ",");
    EXPECT_EQ(QLocale().decimalPoint(), ",");
  }
}

TEST_F(NumberFormat, QStringFormsGiveTheRulesTexts) {
  // The expected texts keep '.' and ',' whatever the locale, so they hold under de_DE too; calls
  // without a count use priceDecimals.
  priceDecimals = 2;
  EXPECT_EQ(formatNumber(2.675), "2.68");
  EXPECT_EQ(formatNumber(-2.5, 0), "-3");
  EXPECT_EQ(formatQuantity(3.05), "3.05");
  EXPECT_EQ(groupThousands("1234567"), "1,234,567");
  EXPECT_EQ(groupNumberText("-1,234"), "-1,234.00");
  EXPECT_EQ(formatNumberGrouped(-1234.5, 2), "-1,234.50");
  EXPECT_EQ(reformatNumberText("1,234.4"), "1234.40");
  EXPECT_EQ(parseNumber("1,234.5"), 1234.5L);
  EXPECT_THROW(parseNumber("12x"), std::invalid_argument);
  EXPECT_TRUE(amountsEqual(1.0000005, 1));
  EXPECT_EQ(timeOfDayText(dbDateTime(2024, 5, 6, 9, 5, 59)), "09:05");
}

TEST_F(NumberFormat, SetTimeOfDayTakesAMissingDateFromTheSeamsClock) {
  qbtest::qtApp();
  qbtest::UiScript ui;
  ui.setNow(QDateTime(QDate(2025, 2, 3), QTime(15, 16, 17)));
  dbDateTime unset;
  // An unset value takes its date from the script's clock and gets zero seconds.
  EXPECT_TRUE(setTimeOfDay(unset, "08:00"));
  EXPECT_EQ(unset, dbDateTime(2025, 2, 3, 8, 0, 0));
  dbDateTime d(2024, 5, 6, 9, 5, 59);
  // A dated value keeps its date and its seconds (59 here); a one-digit hour such as 7:30 is
  // refused.
  EXPECT_FALSE(setTimeOfDay(d, "7:30"));
  EXPECT_TRUE(setTimeOfDay(d, "23:59"));
  EXPECT_EQ(d, dbDateTime(2024, 5, 6, 23, 59, 59));
}

}  // namespace
