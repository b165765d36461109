#pragma once
// The rules of the history clean-up, without a window: its range of days and its removal of sales.
//
// The clean-up works on a range of whole days: from the first day at 00:00:00 to the last day at
// 23:59:59, local time, both ends included. It proposes the range from the same day two years back
// to the same day one year back (29 February becomes 28 February). Sales are cleaned up oldest
// first: asked to remove k of them, the k earliest by date go (ties keep their stored order); the
// numbers of the remaining sales are never changed.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine286/date_time.h"
#include "shell/rules/shell_records.h"

namespace history {

// Two days; only their dates count, never their times.
struct DayRange {
  dbDateTime from;
  dbDateTime to;
};

// The range proposed on `today`.
DayRange defaultRange(const dbDateTime& today);

struct StampRange {
  std::int64_t from = 0;  // first second, local midnight of the first day
  std::int64_t to = 0;    // last second, 23:59:59 local of the last day
  bool contains(std::int64_t stamp) const { return stamp >= from && stamp <= to; }
};
StampRange stamps(const DayRange& days);

// One line of the clean-up's table: a kind of record, how many of it stay ("剩餘", dated outside
// the range) and how many the range holds ("清除").
struct HistoryLine {
  HistoryKind kind;
  const char* name;  // the kind as the table names it
  int remaining = 0;
  int inRange = 0;
};
// The clean-up's table, one line a kind: purchase orders, sales, stock corrections, expenses,
// cash-book entries.
std::vector<HistoryLine> historyLines(ShellRecords& records, const StampRange& range);

// The positions (into `dates`) of the `count` earliest dates, in date order; ties keep the order
// of `dates`. A count above the size takes them all.
std::vector<std::size_t> oldestFirst(const std::vector<std::int64_t>& dates, std::size_t count);

// The number typed for "請輸入要清除數量: " (blanks around it allowed): -1 when it is not a whole
// number or below 1.
long long parseCount(std::string_view text);

// The clean-up of the sales dated in a range. From 10 sales on it asks how many go
// ("請輸入要清除數量: ", proposing all of them); the oldest go first, each with its lines, and
// the sales that stay keep their numbers. Nothing here commits.
class SalesCleanUp {
 public:
  static constexpr std::size_t kAskFrom = 10;

  // Reads the sales in the range, oldest first.
  SalesCleanUp(ShellRecords& records, const StampRange& range);

  std::size_t total() const { return sales_.size(); }
  bool asksCount() const { return total() >= kAskFrom; }

  // The answer typed: the count to remove, or why nothing goes. NotANumber (parseCount's -1) stops
  // the clean-up without a word, TooMany (above total) with "輸入數量太大.".
  struct Count {
    enum class Fault { None, NotANumber, TooMany };
    Fault fault = Fault::None;
    std::size_t count = 0;
  };
  Count readCount(std::string_view typed) const;

  // Removes the `count` oldest sales (all of them when count is larger) with their lines.
  void remove(std::size_t count);

 private:
  ShellRecords& records_;
  std::vector<RecordId> sales_;  // oldest first
};

}  // namespace history
