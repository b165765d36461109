/*
 * Works out the clean-up's ranges and counts and removes the oldest sales. yearsBefore and
 * defaultRange give a range of whole days, stamps turns it into inclusive second stamps, and those
 * stamps drive both historyLines and SalesCleanUp. SalesCleanUp reads the sales in range once,
 * when it is built; readCount checks a typed answer against that list's size, and remove hands the
 * front of the same list to records_.
 */
#include "shell/rules/history_rules.h"

#include <algorithm>
#include <charconv>
#include <numeric>

namespace history {

namespace {

// The same day `years` years earlier; 29 February becomes 28 February of a common year.
dbDateTime yearsBefore(const dbDateTime& day, int years) {
  // Only 29 February in a target year that is not leap needs a change, e.g. 29 February 2024 two
  // years back falls in 2022, so day 28.
  const int y = day.year() - years;
  int d = day.day();
  if (day.month() == 2 && d == 29) {
    // Gregorian rule: 1900 is not leap, 2000 is.
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (!leap) d = 28;
  }
  return dbDateTime(y, day.month(), d);
}

}  // namespace

DayRange defaultRange(const dbDateTime& today) { return {yearsBefore(today, 2), yearsBefore(today, 1)}; }

StampRange stamps(const DayRange& days) {
  StampRange r;
  // The first second of the first day and the last second of the last day, so contains takes in
  // both days whole; one day from and to itself spans 00:00:00 to 23:59:59.
  r.from = dbDateTime(days.from.year(), days.from.month(), days.from.day(), 0, 0, 0).getStamp();
  r.to = dbDateTime(days.to.year(), days.to.month(), days.to.day(), 23, 59, 59).getStamp();
  return r;
}

std::vector<HistoryLine> historyLines(ShellRecords& records, const StampRange& range) {
  std::vector<HistoryLine> lines = {{HistoryKind::PurchaseOrders, "採購記錄"},
                                    {HistoryKind::SaleOrders, "銷售記錄"},
                                    {HistoryKind::StockCorrections, "存貨更正記錄"},
                                    {HistoryKind::Expenses, "雜項支出記錄"},
                                    {HistoryKind::CashEntries, "現金管理記錄"}};
  for (HistoryLine& line : lines) {
    const HistoryCount n = records.countHistory(line.kind, range.from, range.to);
    // countHistory gives the total and the count inside the range; what stays is the difference,
    // e.g. 120 with 45 in range leaves 75.
    line.remaining = n.all - n.in;
    line.inRange = n.in;
  }
  return lines;
}

std::vector<std::size_t> oldestFirst(const std::vector<std::int64_t>& dates, std::size_t count) {
  std::vector<std::size_t> order(dates.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  // Positions are sorted rather than dates so the result indexes into dates; stable_sort keeps
  // equal dates in their given order.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return dates[a] < dates[b]; });
  // resize only shrinks here; a count at or above the size leaves every position.
  if (count < order.size()) order.resize(count);
  return order;
}

long long parseCount(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  // from_chars refuses a leading '+', so it is dropped first, e.g. " +12 " reads as 12.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  long long n = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
  // Empty text, overflow or anything after the digits, such as "12a", gives -1.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return -1;
  // 0 and negative numbers also give -1, so -1 is the one refusal callers test.
  return n >= 1 ? n : -1;
}

SalesCleanUp::SalesCleanUp(ShellRecords& records, const StampRange& range)
    : records_(records), sales_(records.historyInRange(HistoryKind::SaleOrders, range.from, range.to)) {}

SalesCleanUp::Count SalesCleanUp::readCount(std::string_view typed) const {
  const long long n = parseCount(typed);
  if (n < 0) return {Count::Fault::NotANumber, 0};
  // n is not negative here, so the unsigned cast compares it with total() without sign trouble.
  if (static_cast<unsigned long long>(n) > total()) return {Count::Fault::TooMany, 0};
  return {Count::Fault::None, static_cast<std::size_t>(n)};
}

void SalesCleanUp::remove(std::size_t count) {
  // min keeps the end iterator inside sales_ when count exceeds total; sales_ is oldest first, so
  // its front is the oldest sales.
  std::vector<RecordId> oldest(sales_.begin(), sales_.begin() + static_cast<std::ptrdiff_t>(std::min(count, total())));
  records_.removeHistory(HistoryKind::SaleOrders, oldest);
}

}  // namespace history
