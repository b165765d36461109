#pragma once
// dbCursor<T>: the engine's typed cursor over the records of type T (a record
// type with a static `dbDescriptor`, see engine286/describers.h): a dbAnyCursor
// followed by one record of type T, the buffer that every fetch fills.
//
// Calling order: construct on the stack (view-only to read, for update to
// change); one select; current() or the fetch members; for a change write into
// the buffer and storeCurrent(); commit or roll back through the database.
// A commit or rollback resets the cursor (the buffer keeps its last values).
//
// current() and moveTo() with a null reference throw dbException(checkFailed);
// the fetch members return null where a record is absent.

#include "engine286/cursor.h"
#include "engine286/exception.h"
#include "engine286/reference.h"

template <class T>
class dbCursor : public dbAnyCursor {
 public:
  explicit dbCursor(int type = cursorReadOnly)
      : dbAnyCursor(T::dbDescriptor, type, reinterpret_cast<byte*>(&record)) {}

  T* current() {
    assertOrThrow(currentOid != 0, "Cursor has no current record");
    return &record;
  }
  T* currentOrNull() { return currentOid != 0 ? &record : nullptr; }
  T* operator->() { return current(); }

  T* fetchFirst() { return moved(first()); }
  T* fetchNext() { return moved(next()); }
  T* fetchPrev() { return moved(prev()); }
  T* fetchLast() { return moved(last()); }

  T* moveTo(const dbReference<T>& ref) {
    moveToReference(ref.getOid());
    return &record;
  }

  dbReference<T> currentReference() const { return dbReference<T>(currentOid); }

  T record{};

 private:
  T* moved(bool ok) {
    if (!ok) return nullptr;
    fetchCurrent();
    return &record;
  }
};
