// Dates under the fixed time zone of the tests (Asia/Taipei, UTC+8, no
// daylight saving): calendar parts, rolling of parts, the stored range, and the
// conversions with the user interface's date-time.

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <ctime>
#include <string>

#include "engine286/date_time.h"
#include "model/date_conversion.h"
#include "error_lines.h"

namespace {

class ZoneGuard {
 public:
  explicit ZoneGuard(const char* zone) {
    const char* old = std::getenv("TZ");
    had_ = old != nullptr;
    if (had_) old_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ZoneGuard() {
    if (had_) setenv("TZ", old_.c_str(), 1); else unsetenv("TZ");
    tzset();
  }

 private:
  bool had_;
  std::string old_;
};

TEST(DateTime, CalendarPartsInLocalTime) {
  ZoneGuard zone("Asia/Taipei");
  struct Case {
    int4 stamp;
    int year, month, day, hour, minute, second, dayOfWeek, dayOfYear;
  } cases[] = {
      // 2026-12-31 15:59:58 UTC is 23:59:58 on a Thursday in Taipei.
      {1798732798, 2026, 12, 31, 23, 59, 58, 5, 365},
      // 2026-12-27 00:00 Taipei: a Sunday.
      {1798300800, 2026, 12, 27, 0, 0, 0, 1, 361},
      // 2027-01-02 12:30:05 Taipei: a Saturday.
      {1798864205, 2027, 1, 2, 12, 30, 5, 7, 2},
      // 2024-12-31 in a leap year: day 366.
      {1735574400, 2024, 12, 31, 0, 0, 0, 3, 366},
      // The epoch itself is 08:00 in Taipei.
      {0, 1970, 1, 1, 8, 0, 0, 5, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stamp);
    dbDateTime d(c.stamp);
    EXPECT_EQ(d.year(), c.year);
    EXPECT_EQ(d.month(), c.month);
    EXPECT_EQ(d.day(), c.day);
    EXPECT_EQ(d.hour(), c.hour);
    EXPECT_EQ(d.minute(), c.minute);
    EXPECT_EQ(d.second(), c.second);
    EXPECT_EQ(d.dayOfWeek(), c.dayOfWeek);
    EXPECT_EQ(d.dayOfYear(), c.dayOfYear);
    EXPECT_EQ(dbDateTime(c.year, c.month, c.day, c.hour, c.minute, c.second).getStamp(), c.stamp);
  }
}

TEST(DateTime, PartsOutOfRangeRollOver) {
  ZoneGuard zone("Asia/Taipei");
  EXPECT_EQ(dbDateTime(2026, 13, 1), dbDateTime(2027, 1, 1));
  EXPECT_EQ(dbDateTime(2026, 13, 1).month(), 1);
  EXPECT_EQ(dbDateTime(2026, 1, 31, 10, 60, 0), dbDateTime(2026, 1, 31, 11, 0, 0));
  EXPECT_EQ(dbDateTime(2026, 2, 29), dbDateTime(2026, 3, 1));
  EXPECT_EQ(dbDateTime(99, 6, 1), dbDateTime(1999, 6, 1));  // a small year counts from 1900
}

TEST(DateTime, TimesOutsideTheStoredRangeAreNoDate) {
  ZoneGuard zone("Asia/Taipei");
  // The last representable second, 2038-01-19 03:14:07 UTC.
  EXPECT_EQ(dbDateTime(2038, 1, 19, 11, 14, 7).getStamp(), INT_MAX);
  struct Case {
    int year, month, day, hour;
  } outside[] = {
      {2038, 1, 19, 12},  // past 2038-01-19 03:14:07 UTC: would wrap to a 1901 date
      {2100, 1, 1, 0},
      {1969, 12, 31, 0},  // before 1970
      {1970, 1, 1, 0},    // 1969-12-31 16:00 UTC
      {1900, 1, 1, 0},    // counted from 1900: the year 3800
      {1899, 12, 30, 0},  // the user interface's empty date
  };
  for (const Case& c : outside) {
    SCOPED_TRACE(c.year);
    qbtest::ErrorLines errorLines;
    dbDateTime d(c.year, c.month, c.day, c.hour);
    std::string err = errorLines.take();
    EXPECT_EQ(d.getStamp(), -1);
    EXPECT_NE(err.find("out of range"), std::string::npos);
  }
}

TEST(DateTime, NewValuesHoldNoDateAndCompareByStamp) {
  dbDateTime unset;
  EXPECT_EQ(unset.getStamp(), -1);
  EXPECT_FALSE(unset.isValid());
  EXPECT_TRUE(unset != dbDateTime::now());
  EXPECT_EQ(unset.year(), 0);
  dbDateTime a(100), b(250);
  EXPECT_TRUE(a < b);
  EXPECT_TRUE(b > a);
  EXPECT_EQ(dbDateTime::difference(b, a), 150);
  EXPECT_EQ((a + b).getStamp(), 350);
}

std::time_t fixedClock() { return 1798732798; }  // 2026-12-31 23:59:58 in Taipei

TEST(DateTime, NowAndStartOfTodayReadTheInstalledClock) {
  ZoneGuard zone("Asia/Taipei");
  dbDateTime::setClock(&fixedClock);
  EXPECT_EQ(dbDateTime::now().getStamp(), 1798732798);
  EXPECT_EQ(dbDateTime::startOfToday(), dbDateTime(2026, 12, 31));
  dbDateTime::setClock(nullptr);
  EXPECT_GT(dbDateTime::now().getStamp(), 1798732798 - 10 * 365 * 86400);
}

TEST(DateTime, PartsFollowTheMachinesZone) {
  dbDateTime d(1798732798);
  int taipei, utc;
  {
    ZoneGuard zone("Asia/Taipei");
    taipei = d.hour();
  }
  {
    ZoneGuard zone("UTC");
    utc = d.hour();
  }
  EXPECT_EQ(taipei, 23);
  EXPECT_EQ(utc, 15);
}

TEST(DateConversion, UserInterfaceDateTimes) {
  ZoneGuard zone("Asia/Taipei");
  EXPECT_EQ(encodeDate(1899, 12, 30), 0);
  EXPECT_EQ(encodeDate(1970, 1, 1), 25569);
  EXPECT_EQ(encodeDate(2026, 12, 31), 46387);
  // Milliseconds are dropped.
  double almostMidnight = encodeDate(2026, 12, 31) + encodeTime(23, 59, 59, 999);
  EXPECT_EQ(toDbDateTime(almostMidnight), dbDateTime(2026, 12, 31, 23, 59, 59));
  // Round trip through the user interface's value.
  dbDateTime d(2027, 1, 2, 12, 30, 5);
  EXPECT_EQ(toDbDateTime(toTDateTime(d)), d);
  EXPECT_DOUBLE_EQ(toTDateTime(d), encodeDate(2027, 1, 2) + encodeTime(12, 30, 5, 0));
  // The empty date of the user interface is no date, and back.
  qbtest::ErrorLines errorLines;
  EXPECT_EQ(toDbDateTime(0).getStamp(), -1);
  errorLines.take();
  EXPECT_EQ(toTDateTime(dbDateTime()), 0);
}

TEST(DateConversion, FormattedDatesAreIndependentValues) {
  ZoneGuard zone("Asia/Taipei");
  std::string first = formatDbDate(dbDateTime(2026, 3, 4, 22, 0, 0));
  std::string second = formatDbDate(dbDateTime(2027, 11, 12));
  EXPECT_EQ(first, "2026/03/04");
  EXPECT_EQ(second, "2027/11/12");
  setShortDateFormatter([](int y, int m, int d) { return std::to_string(d) + "." + std::to_string(m) + "." + std::to_string(y); });
  EXPECT_EQ(formatDbDate(dbDateTime(2027, 11, 12)), "12.11.2027");
  setShortDateFormatter(nullptr);
  EXPECT_EQ(first, "2026/03/04");
}

}  // namespace
