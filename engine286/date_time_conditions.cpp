// The date conditions and sort keys of dbDateTime, built as query fragments.

#include "engine286/date_time.h"
#include "engine286/query.h"

namespace {
dbQueryFragment stampPath(const char* field) {
  dbQueryFragment f;
  // Every fragment starts with the path <field>.stamp, so conditions and sort keys compare raw
  // seconds.
  f.assignFieldPath(field, "stamp");
  return f;
}
}  // namespace

dbQueryFragment dbDateTime::rangeCondition(const char* field, const dbDateTime& from, const dbDateTime& to) {
  dbQueryFragment f = stampPath(field);
  // Addresses of the stamps are appended, not their values.
  f.appendElement(dbqText, "between").appendInt4(&from.stamp).appendElement(dbqText, "and").appendInt4(&to.stamp);
  return f;
}

dbQueryFragment dbDateTime::afterCondition(const dbDateTime& stamp, const char* field) {
  dbQueryFragment f = stampPath(field);
  f.appendElement(dbqText, ">").appendInt4(&stamp.stamp);
  return f;
}

dbQueryFragment dbDateTime::notBeforeCondition(const dbDateTime& stamp, const char* field) {
  dbQueryFragment f = stampPath(field);
  f.appendElement(dbqText, ">=").appendInt4(&stamp.stamp);
  return f;
}

// An ascending key is only the path; descendingOrder adds "desc".
dbQueryFragment dbDateTime::ascendingOrder(const char* field) { return stampPath(field); }

dbQueryFragment dbDateTime::descendingOrder(const char* field) {
  dbQueryFragment f = stampPath(field);
  f.appendElement(dbqText, "desc");
  return f;
}
