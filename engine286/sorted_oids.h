#pragma once
// dbSortedOids: the object ids of a selection sorted by value, for looking up
// a record's index among them (the slot of a product in a report's table).
//
// The array and its element count are kept together: find() searches only the
// ids this object holds, whatever happened to the selection it was built from
// since. The sort is the exchange sort the lookups were designed around:
// passes over neighbouring pairs, swapping a pair whose later id is smaller
// (ids compare as signed int4), stopping after a pass without a swap.

#include <cstddef>
#include <vector>

#include "engine286/types.h"

class dbSortedOids {
 public:
  // Replaces the held ids by `ids`, sorted. Returns false (holding nothing)
  // when `ids` is empty.
  bool build(std::vector<oid_t> ids);
  void clear() {
    ids_.clear();
    slots_.clear();
  }

  // Index of `id` among the held ids, or -1.
  int4 find(oid_t id) const;

  size_t size() const { return ids_.size(); }
  bool empty() const { return ids_.empty(); }
  oid_t operator[](size_t i) const { return ids_[i]; }

 private:
  std::vector<oid_t> ids_;
  // When the ids are distinct and lie close together (a table's rows): the
  // index of each id from the first, -1 for the ids between; find() then
  // looks up instead of searching.
  std::vector<int4> slots_;
};
