#pragma once
// dbDateTime: the stored date and time of every date field.
//
// One int4 `stamp`: seconds since 1970-01-01 00:00 UTC, -1 = no date. A new
// value holds -1. Construction from calendar parts and every calendar part use
// the local time zone (TZ). Only stamps from 0 to 2147483647 (1970-01-01 UTC to
// 2038-01-19 03:14:07 UTC) are dates: a time outside that range gives -1 and an
// error line on the standard error stream, it never wraps.
//
// Stored as a structure with the component `stamp` (hashed and indexed as far
// as the enclosing field allows) and the query-callable int4 methods year,
// month, day, dayOfYear, dayOfWeek (1 = Sunday), hour, minute, second.

#include <ctime>

#include "engine286/types.h"

class dbFieldDescriptor;
class dbQueryFragment;

class dbDateTime {
 public:
  int4 stamp = -1;

  dbDateTime() = default;
  explicit dbDateTime(int4 t) : stamp(t) {}
  // Local time of the parts. A year above 1900 counts from 0 AD, a smaller one
  // from 1900 (99 is 1999); out-of-range parts roll over (month 13 is January of
  // the next year).
  dbDateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

  static dbDateTime now();
  // Today at 00:00:00 local time.
  static dbDateTime startOfToday();

  // The clock read by now() and startOfToday(); tests and the platform layer
  // may replace it (null restores the system clock).
  using Clock = std::time_t (*)();
  static void setClock(Clock clock);

  int4 getStamp() const { return stamp; }
  bool isValid() const { return stamp != -1; }

  friend bool operator<(const dbDateTime& a, const dbDateTime& b) { return a.stamp < b.stamp; }
  friend bool operator>(const dbDateTime& a, const dbDateTime& b) { return a.stamp > b.stamp; }
  friend bool operator==(const dbDateTime& a, const dbDateTime& b) { return a.stamp == b.stamp; }
  friend bool operator!=(const dbDateTime& a, const dbDateTime& b) { return a.stamp != b.stamp; }
  friend dbDateTime operator+(const dbDateTime& a, const dbDateTime& b) {
    return dbDateTime(static_cast<int4>(static_cast<nat4>(a.stamp) + static_cast<nat4>(b.stamp)));
  }
  static int4 difference(const dbDateTime& a, const dbDateTime& b) {
    return static_cast<int4>(static_cast<nat4>(a.stamp) - static_cast<nat4>(b.stamp));
  }

  // Calendar parts in local time; 0 for a value without a date.
  int year() const;
  int month() const;       // 1 .. 12
  int day() const;         // 1 .. 31
  int hour() const;        // 0 .. 23
  int minute() const;      // 0 .. 59
  int second() const;      // 0 .. 59
  int dayOfWeek() const;   // 1 .. 7, 1 = Sunday
  int dayOfYear() const;   // 1 .. 366

  // The stamp of a local broken-down time (daylight saving unknown), or -1 with
  // an error line when it is not a date of the stored range.
  static int4 stampOf(std::tm parts);

  static dbFieldDescriptor* describeComponents();

  // Date conditions and sort keys, to be appended to a query as a group. The
  // parameters are bound to the variables themselves (not copies): they must
  // stay alive until the select with the query has run, which reads the values
  // they hold then. Temporaries are refused at compile time.
  //   rangeCondition:     <field>.stamp between <from> and <to> (both ends included)
  //   afterCondition:     <field>.stamp > <stamp>
  //   notBeforeCondition: <field>.stamp >= <stamp>
  //   ascendingOrder:     <field>.stamp
  //   descendingOrder:    <field>.stamp desc
  static dbQueryFragment rangeCondition(const char* field, const dbDateTime& from, const dbDateTime& to);
  static dbQueryFragment afterCondition(const dbDateTime& stamp, const char* field);
  static dbQueryFragment notBeforeCondition(const dbDateTime& stamp, const char* field);
  static dbQueryFragment ascendingOrder(const char* field);
  static dbQueryFragment descendingOrder(const char* field);
  static dbQueryFragment rangeCondition(const char*, const dbDateTime&&, const dbDateTime&) = delete;
  static dbQueryFragment rangeCondition(const char*, const dbDateTime&, const dbDateTime&&) = delete;
  static dbQueryFragment afterCondition(const dbDateTime&&, const char*) = delete;
  static dbQueryFragment notBeforeCondition(const dbDateTime&&, const char*) = delete;

 private:
  bool breakDown(std::tm& out) const;
};

static_assert(sizeof(dbDateTime) == 4, "a date is one stamp");
