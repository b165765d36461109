#pragma once
// vexalAnyCursor and vexalCursor<T>: the program's cursors. Besides what the
// engine's cursors do they keep the 0-based position of the current record in
// the selection, so that a grid row or a combo-box index turns into a record
// and back (fetchAt, seekReference), and they can look a record up by id
// inside a sorted copy of the selection (buildSortedOids, findOidIndex).
//
// seek() of a negative position or one beyond the selection returns false and
// leaves the cursor as it was. seekReference() without a match leaves the
// position at -1 (0 on an empty selection). Removing through the cursor keeps
// the position that of the record the cursor moved to.

#include <cstdint>
#include <utility>
#include <vector>

#include "engine286/cursor.h"
#include "engine286/exception.h"
#include "engine286/reference.h"
#include "engine286/sorted_oids.h"

class vexalAnyCursor : public dbAnyCursor {
 public:
  vexalAnyCursor(dbTableDescriptor& table, int type, byte* record) : dbAnyCursor(table, type, record) {}

  int selectAll() {
    positionCounter = 0;
    return dbAnyCursor::selectAll();
  }
  int selectByText(const char* condition) {
    positionCounter = 0;
    return dbAnyCursor::selectByText(condition);
  }
  int selectByQuery(dbQuery& query) {
    positionCounter = 0;
    return dbAnyCursor::selectByQuery(query);
  }

  // Moves to the 0-based position n without fetching.
  bool seek(int n);
  // Removes the current record as dbAnyCursor::removeCurrent does; when the
  // cursor then stands on the record before (the removed one ended its segment
  // or the table), the position counts one less, so it stays the index of the
  // current record.
  void removeCurrent();
  bool next();
  bool prev();
  bool first();
  int position() const { return positionCounter; }

  int32_t positionCounter = 0;
};

template <class T>
class vexalCursor : public vexalAnyCursor {
 public:
  explicit vexalCursor(int type = cursorReadOnly)
      : vexalAnyCursor(T::dbDescriptor, type, reinterpret_cast<byte*>(&record)) {}

  T* current() {
    assertOrThrow(currentOid != 0, "Cursor has no current record");
    return &record;
  }
  T* currentOrNull() { return currentOid != 0 ? &record : nullptr; }
  T* operator->() { return current(); }
  dbReference<T> currentReference() const { return dbReference<T>(currentOid); }

  T* fetchFirst() { return moved(first()); }
  T* fetchNext() { return moved(next()); }
  T* fetchAt(int n) { return moved(seek(n)); }

  // The selected record with that id (fetched, position set), or null.
  T* seekReference(const dbReference<T>& ref) {
    if (!first()) return nullptr;
    while (currentOid != ref.getOid()) {
      if (!next()) {
        positionCounter = -1;
        return nullptr;
      }
    }
    return moved(true);
  }

  // The referenced record, or null (no throw) when it names no live record of T.
  T* moveToExisting(const dbReference<T>& ref) {
    if (database == nullptr || !belongsToTable(ref.getOid())) return nullptr;
    moveToReference(ref.getOid());
    return &record;
  }

  // Copies the selected ids into `sortedOids`, ascending by signed value;
  // false on an empty selection. The cursor is left on its first record.
  bool buildSortedOids() {
    sortedOids.clear();
    if (selectedCount() < 1) return false;
    std::vector<oid_t> ids;
    ids.reserve(static_cast<size_t>(selectedCount()));
    if (first()) {
      do ids.push_back(currentOid);
      while (next());
    }
    sortedOids.build(std::move(ids));
    if (first()) fetchCurrent();
    return !sortedOids.empty();
  }

  // Index of the id in `sortedOids`, or -1.
  int findOidIndex(oid_t oid) const { return sortedOids.find(oid); }

  T record{};
  dbSortedOids sortedOids;

 private:
  T* moved(bool ok) {
    if (!ok) return nullptr;
    fetchCurrent();
    return &record;
  }
};
