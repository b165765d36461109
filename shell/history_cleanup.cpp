/*
 * Adapts the history date rules to QDate: each function turns its dates into dbDateTime days and
 * calls the dbDateTime overload of history_rules.h, turning dates back into QDate where the result
 * holds dates.
 */
#include "shell/history_cleanup.h"

namespace history {

namespace {
dbDateTime dayOf(const QDate& d) { return dbDateTime(d.year(), d.month(), d.day()); }
QDate dateOf(const dbDateTime& d) { return QDate(d.year(), d.month(), d.day()); }
}  // namespace

QDayRange defaultRange(const QDate& today) {
  const DayRange r = defaultRange(dayOf(today));
  return {dateOf(r.from), dateOf(r.to)};
}

StampRange stamps(const QDayRange& days) { return stamps(DayRange{dayOf(days.from), dayOf(days.to)}); }

}  // namespace history
