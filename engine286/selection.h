#pragma once
// dbSelection: the object ids a select found, in selection order, kept in a
// doubly linked chain of segments of 1024 ids each, so that appending needs no
// copy and removing an id shifts ids within one segment only.
//
// The selection also carries a read position (current segment and index in it)
// for the cursor that owns it. `nRows` counts the ids that the selection holds;
// removing through the cursor lowers it (see dbAnyCursor::removeCurrent).
//
// Not thread-safe: a selection belongs to one cursor and so to one thread.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

typedef uint32_t oid_t;

class dbSelection {
 public:
  static constexpr uint32_t segmentCapacity = 1024;

  struct segment {
    segment* prev = nullptr;
    segment* next = nullptr;
    uint32_t nRows = 0;
    oid_t rows[segmentCapacity];
  };

  segment* first = nullptr;
  segment* last = nullptr;
  segment* curr = nullptr;
  uint32_t nRows = 0;
  uint32_t pos = 0;

  dbSelection() = default;
  ~dbSelection() {
    clear();
    delete spare_;
  }
  dbSelection(const dbSelection&) = delete;
  dbSelection& operator=(const dbSelection&) = delete;

  // Appends one id after the last one.
  void add(oid_t oid);

  // Reverses the order of all ids (segments keep their ids, in reverse).
  void reverse();

  // Frees every segment (one is kept aside for the next ids, so that a
  // cursor moving from record to record allocates nothing); the selection is
  // then empty with no position.
  void clear();

  // Moves every segment of `other` after this selection's last (the counts add
  // up); `other` is left empty.
  void splice(dbSelection& other);

  // Copies all ids, in order, into `out` (replacing its content).
  void toVector(std::vector<oid_t>& out) const;

  // Overwrites the ids in order with `ids` (which holds exactly nRows ids);
  // segment sizes stay as they are.
  void fromVector(const std::vector<oid_t>& ids);

  // Puts the ids into the order given by `cmp` (negative, zero or positive as
  // for strcmp; positive when a sorts after b) with the engine's fixed sort
  // procedure (engine286/oid_sort.h). Fewer than two ids: nothing happens.
  // An exception from `cmp` leaves the ids partly sorted.
  void sort(const std::function<int(oid_t, oid_t)>& cmp);

  // Removes the id at the current position; the position moves to the id that
  // followed within the chain (or the one before, at the end). Frees an
  // emptied segment. Returns the new current id, or 0 when none is left there.
  oid_t removeAtPosition();

  // Locates the 0-based n-th id (counting the segments' own counts): sets the
  // current segment and position and returns true, or false when n is beyond.
  bool seek(uint64_t n);

  // The id at the current position, 0 without one.
  oid_t current() const { return curr != nullptr && pos < curr->nRows ? curr->rows[pos] : 0; }

 private:
  segment* spare_ = nullptr;  // an emptied segment, outside the chain
};
