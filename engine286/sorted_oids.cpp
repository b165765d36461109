#include "engine286/sorted_oids.h"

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
  return !ids_.empty();
}

int4 dbSortedOids::find(oid_t id) const {
  int4 lo = 0;
  int4 hi = static_cast<int4>(ids_.size()) - 1;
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
