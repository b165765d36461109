#pragma once
// The period pickers of the report windows: date pickers that show the date only (yyyy/MM/dd,
// with a drop-down calendar) and keep the time of day they were given, and the conversions
// between their date-times and stored stamps.

#include <QDateTimeEdit>

#include "engine286/date_time.h"
#include "platform/language.h"

namespace reports::window {

inline QDateTime toQDateTime(const dbDateTime& d) {
  return QDateTime(QDate(d.year(), d.month(), d.day()), QTime(d.hour(), d.minute(), d.second()));
}

inline dbDateTime stampOf(const QDateTime& t) {
  return dbDateTime(t.date().year(), t.date().month(), t.date().day(), t.time().hour(), t.time().minute(),
                    t.time().second());
}

inline QDateTimeEdit* datePicker(QWidget* parent) {
  auto* e = new QDateTimeEdit(parent);
  qb::useShortDates(*e);
  e->setCalendarPopup(true);
  return e;
}

}  // namespace reports::window
