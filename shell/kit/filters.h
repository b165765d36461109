#pragma once
// The filters of the list windows: the search fields that search on Enter, and the period filter,
// "日期由:" first day "至" last day, two date pickers with a drop-down calendar in the short date
// format (yyyy/MM/dd). The period is whole days: from 00:00:00 of the first day to 23:59:59 of
// the last.

#include <QDateEdit>
#include <QString>
#include <functional>

#include "shell/history_cleanup.h"

class QBoxLayout;
class QWidget;
class TALEdit;

namespace qb::kit {

// Enter in the field runs `search`; the key goes no further.
void searchOnEnter(TALEdit* field, std::function<void()> search);

// A date picker with a drop-down calendar in the short date format.
QDateEdit* datePicker(QWidget* parent, const QString& name = {});

struct DateRange {
  QDateEdit* from = nullptr;
  QDateEdit* to = nullptr;

  // The period as stamps (history::stamps of the two days).
  history::StampRange stamps() const;
  // "由" + first day + "至" + last day: the period line of the printouts.
  QString text() const;
};

// Adds the captions and the pickers ("fromDate", "toDate") to `row`: the period ends today (the
// seam's clock) and starts `daysBack` days earlier.
DateRange addDateRange(QWidget* parent, QBoxLayout* row, int daysBack);

}  // namespace qb::kit
