/*
 * Implements dbDateTime on the C time library, working in local time. Calendar parts become a
 * stamp through mktime in stampOf, and stamps become parts again through localtime_r in breakDown.
 * now and startOfToday read a clock held in a file-local function pointer. Results outside the
 * int4 range become -1 and write a line to the error stream.
 */
#include "engine286/date_time.h"
#include "engine286/error_sink.h"

#include <cstdio>
#include <limits>

#include "engine286/describers.h"

namespace {
std::time_t systemClock() { return std::time(nullptr); }
// setClock turns null back into systemClock, so this pointer is never null when it is called.
dbDateTime::Clock currentClock = &systemClock;
}  // namespace

void dbDateTime::setClock(Clock clock) { currentClock = clock != nullptr ? clock : &systemClock; }

int4 dbDateTime::stampOf(std::tm parts) {
  // -1 lets mktime decide whether daylight saving applies, so a summer date is not shifted by an
  // hour.
  parts.tm_isdst = -1;
  std::time_t t = std::mktime(&parts);
  // t < 0 also catches mktime's -1 failure result. Times after the int4 maximum are refused rather
  // than truncated.
  if (t < 0 || t > std::numeric_limits<int4>::max()) {
    char line[96];
    std::snprintf(line, sizeof line, "Date out of range: %04d-%02d-%02d %02d:%02d:%02d\n", parts.tm_year + 1900,
                  parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
    dbWriteErrorLine(line);
    return -1;
  }
  return static_cast<int4>(t);
}

dbDateTime::dbDateTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm parts{};
  // For example, year 2024 gives tm_year 124, while year 99 is kept as 99, which is 1999.
  parts.tm_year = year > 1900 ? year - 1900 : year;
  parts.tm_mon = month - 1;
  parts.tm_mday = day;
  parts.tm_hour = hour;
  parts.tm_min = minute;
  parts.tm_sec = second;
  stamp = stampOf(parts);
}

dbDateTime dbDateTime::now() {
  std::time_t t = currentClock();
  // now() returns the empty value and writes no error line.
  if (t < 0 || t > std::numeric_limits<int4>::max()) return dbDateTime();
  return dbDateTime(static_cast<int4>(t));
}

dbDateTime dbDateTime::startOfToday() {
  std::time_t t = currentClock();
  std::tm parts{};
  localtime_r(&t, &parts);
  // The time of day is zeroed, and stampOf then gives local midnight of the clock's date.
  parts.tm_hour = parts.tm_min = parts.tm_sec = 0;
  return dbDateTime(stampOf(parts));
}

bool dbDateTime::breakDown(std::tm& out) const {
  // A stamp of -1 makes every calendar accessor return 0.
  if (stamp == -1) return false;
  std::time_t t = stamp;
  return localtime_r(&t, &out) != nullptr;
}

int dbDateTime::year() const {
  std::tm p;
  return breakDown(p) ? p.tm_year + 1900 : 0;
}
int dbDateTime::month() const {
  std::tm p;
  return breakDown(p) ? p.tm_mon + 1 : 0;
}
int dbDateTime::day() const {
  std::tm p;
  return breakDown(p) ? p.tm_mday : 0;
}
int dbDateTime::hour() const {
  std::tm p;
  return breakDown(p) ? p.tm_hour : 0;
}
int dbDateTime::minute() const {
  std::tm p;
  return breakDown(p) ? p.tm_min : 0;
}
int dbDateTime::second() const {
  std::tm p;
  return breakDown(p) ? p.tm_sec : 0;
}
int dbDateTime::dayOfWeek() const {
  std::tm p;
  // tm_wday counts Sunday as 0, so adding 1 gives 1 for Sunday.
  return breakDown(p) ? p.tm_wday + 1 : 0;
}
int dbDateTime::dayOfYear() const {
  std::tm p;
  return breakDown(p) ? p.tm_yday + 1 : 0;
}

dbFieldDescriptor* dbDateTime::describeComponents() {
  return dbFieldList(DB_FIELD(dbDateTime, stamp, HASHED | INDEXED), DB_METHOD(dbDateTime, year),
                     DB_METHOD(dbDateTime, month), DB_METHOD(dbDateTime, day), DB_METHOD(dbDateTime, dayOfYear),
                     DB_METHOD(dbDateTime, dayOfWeek), DB_METHOD(dbDateTime, hour), DB_METHOD(dbDateTime, minute),
                     DB_METHOD(dbDateTime, second));
}
