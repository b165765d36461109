/*
 * Supplies the list windows' shared filters: an Enter handler that runs a search from a text
 * field, and a captioned pair of date pickers whose dates become either a stamp range for the
 * rules or a period line for printouts.
 */
#include "shell/kit/filters.h"

#include <QBoxLayout>
#include <QDateEdit>
#include <QLabel>

#include "controls/al_edit.h"
#include "platform/language.h"
#include "platform/seam.h"

namespace qb::kit {

void searchOnEnter(TALEdit* field, std::function<void()> search) {
  field->setKeyPressHandler([search = std::move(search)](QChar& key) {
    // Only carriage return or line feed starts the search; any other key is left unchanged, and
    // zeroing the key keeps Enter out of the field.
    if (key != QChar('\r') && key != QChar('\n')) return;
    key = QChar(0);
    search();
  });
}

QDateEdit* datePicker(QWidget* parent, const QString& name) {
  auto* d = new QDateEdit(parent);
  if (!name.isEmpty()) d->setObjectName(name);
  d->setCalendarPopup(true);
  qb::useShortDates(*d);
  return d;
}

history::StampRange DateRange::stamps() const { return history::stamps({from->date(), to->date()}); }

QString DateRange::text() const {
  return QStringLiteral("由") + from->date().toString("yyyy/MM/dd") + QStringLiteral("至") +
         to->date().toString("yyyy/MM/dd");
}

DateRange addDateRange(QWidget* parent, QBoxLayout* row, int daysBack) {
  DateRange range{datePicker(parent, "fromDate"), datePicker(parent, "toDate")};
  const QDate today = qb::seam().now().date();
  range.to->setDate(today);
  // Both dates come from the one `today`, so daysBack 0 gives a one-day period and daysBack 7
  // starts seven days before today.
  range.from->setDate(today.addDays(-daysBack));
  row->addWidget(new QLabel(QStringLiteral("日期由:"), parent));
  row->addWidget(range.from);
  row->addWidget(new QLabel(QStringLiteral("至"), parent));
  row->addWidget(range.to);
  return range;
}

}  // namespace qb::kit
