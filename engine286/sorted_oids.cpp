/*
 * Sorts the given ids by signed value. When they are distinct, non-negative and dense, it also
 * builds a direct table, so find() indexes into it instead of running the signed binary search.
 */
#include "engine286/sorted_oids.h"

#include <cstdint>
#include <utility>

bool dbSortedOids::build(std::vector<oid_t> ids) {
  ids_ = std::move(ids);
  size_t n = ids_.size();
  for (size_t j = 0; j + 1 < n; ++j) {
    bool swapped = false;
    for (size_t i = 0; i + 1 < n - j; ++i) {
      if (static_cast<int4>(ids_[i + 1]) < static_cast<int4>(ids_[i])) {
        std::swap(ids_[i], ids_[i + 1]);
        swapped = true;
      }
    }
    if (!swapped) break;
  }
  slots_.clear();
  // Example: ids 100, 101, 105 give span 6, within 4·3 + 1024, so slots_ becomes [0, 1, -1, -1,
  // -1, 2].
  if (n > 0 && static_cast<int4>(ids_[0]) >= 0) {
    const uint64_t span = uint64_t(ids_[n - 1]) - ids_[0] + 1;
    bool distinct = true;
    for (size_t i = 1; i < n && distinct; ++i) distinct = ids_[i] != ids_[i - 1];
    if (distinct && span <= 4 * uint64_t(n) + 1024) {
      slots_.assign(size_t(span), -1);
      for (size_t i = 0; i < n; ++i) slots_[ids_[i] - ids_[0]] = static_cast<int4>(i);
    }
  }
  return !ids_.empty();
}

int4 dbSortedOids::find(oid_t id) const {
  if (!slots_.empty()) {
    const uint64_t at = uint64_t(id) - ids_[0];
    // find(103) reads slots_[3], which is -1. Ids below ids_[0] fail the first test.
    return id >= ids_[0] && at < slots_.size() ? slots_[size_t(at)] : -1;
  }
  int4 lo = 0;
  int4 hi = static_cast<int4>(ids_.size()) - 1;
  // The comparison is signed int4, matching the order the sort produced.
  int4 key = static_cast<int4>(id);
  while (lo <= hi) {
    int4 mid = lo + (hi - lo) / 2;
    int4 v = static_cast<int4>(ids_[static_cast<size_t>(mid)]);
    if (v < key) {
      lo = mid + 1;
    } else if (v > key) {
      hi = mid - 1;
    } else {
      return mid;
    }
  }
  return -1;
}
