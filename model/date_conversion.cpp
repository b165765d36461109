/*
 * Converts dates between calendar parts, the user interface's real day count since 1899-12-30, and
 * dbDateTime, and formats the date part. The calendar arithmetic works in days since 1970-01-01,
 * shifted by kEpochOffset. formatDbDate goes through toTDateTime and decodeDateTime before it
 * calls the formatter that setShortDateFormatter installs.
 */
#include "model/date_conversion.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

constexpr std::int64_t kMsPerDay = 86400000;
// Days from 1899-12-30 to 1970-01-01.
constexpr std::int64_t kEpochOffset = 25569;

// Days since 1970-01-01 of a proleptic Gregorian date.
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // Counts years from March so that the leap day ends the year. For 1970-01-01 this gives y 1969,
  // era 4, yoe 369, doy 306 and doe 135080, and 4*146097 + 135080 - 719468 = 0.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// Inverse of daysFromCivil. For z 0 it gives doe 135080, yoe 369, doy 306 and mp 10, so day 1,
// month 1 and year 1969 + 1 = 1970.
void civilFromDays(std::int64_t z, int& year, int& month, int& day) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(y + (month <= 2));
}

std::string defaultFormatter(int year, int month, int day) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d/%02d/%02d", year, month, day);
  return buf;
}

// Shared by every thread and never null, because setShortDateFormatter replaces null with
// defaultFormatter.
dbShortDateFormatter currentFormatter = &defaultFormatter;

}  // namespace

double encodeDate(int year, int month, int day) {
  return static_cast<double>(daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) +
                             kEpochOffset);
}

double encodeTime(int hour, int minute, int second, int millisecond) {
  return static_cast<double>(((hour * 60 + minute) * 60 + second) * 1000 + millisecond) / kMsPerDay;
}

void decodeDateTime(double dateTime, int& year, int& month, int& day, int& hour, int& minute, int& second,
                    int& millisecond) {
  // The day count truncates toward zero and the time comes from the size of the fraction, so -1.25
  // reads as day -1 at 06:00.
  double whole = std::trunc(dateTime);
  std::int64_t days = static_cast<std::int64_t>(whole);
  std::int64_t ms = std::llround(std::fabs(dateTime - whole) * kMsPerDay);
  if (ms >= kMsPerDay) {  // rounding reached midnight
    ms -= kMsPerDay;
    days += dateTime < 0 ? -1 : 1;
  }
  civilFromDays(days - kEpochOffset, year, month, day);
  millisecond = static_cast<int>(ms % 1000);
  second = static_cast<int>(ms / 1000 % 60);
  minute = static_cast<int>(ms / 60000 % 60);
  hour = static_cast<int>(ms / 3600000);
}

double toTDateTime(const dbDateTime& value) {
  if (!value.isValid()) return 0;
  return encodeDate(value.year(), value.month(), value.day()) +
         encodeTime(value.hour(), value.minute(), value.second(), 0);
}

dbDateTime toDbDateTime(double dateTime) {
  int y, mo, d, h, mi, s, ms;
  decodeDateTime(dateTime, y, mo, d, h, mi, s, ms);
  return dbDateTime(y, mo, d, h, mi, s);
}

// An invalid value becomes 0 first, so it formats as the date 1899-12-30.
std::string formatDbDate(const dbDateTime& value) {
  int y, mo, d, h, mi, s, ms;
  decodeDateTime(toTDateTime(value), y, mo, d, h, mi, s, ms);
  return currentFormatter(y, mo, d);
}

void setShortDateFormatter(dbShortDateFormatter formatter) {
  currentFormatter = formatter != nullptr ? formatter : &defaultFormatter;
}
