#include "shell/history_cleanup.h"

#include <QDateTime>
#include <QTimeZone>
#include <algorithm>
#include <numeric>

namespace history {

DayRange defaultRange(const QDate& today) {
  // QDate::addYears moves 29 February to 28 February of a common year.
  return {today.addYears(-2), today.addYears(-1)};
}

StampRange stamps(const DayRange& days) {
  StampRange r;
  r.from = QDateTime(days.from, QTime(0, 0, 0)).toSecsSinceEpoch();
  r.to = QDateTime(days.to, QTime(23, 59, 59)).toSecsSinceEpoch();
  return r;
}

std::vector<std::size_t> oldestFirst(const std::vector<std::int64_t>& dates, std::size_t count) {
  std::vector<std::size_t> order(dates.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return dates[a] < dates[b]; });
  if (count < order.size()) order.resize(count);
  return order;
}

long long parseCount(const QString& text) {
  bool ok = false;
  long long n = text.trimmed().toLongLong(&ok);
  return ok && n >= 1 ? n : -1;
}

}  // namespace history
