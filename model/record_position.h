#pragma once
// Records by their position in a select of all records of their table (the order in which the
// drop-down lists of categories and units show them), and back.

#include "engine286/reference.h"
#include "model/vexal_cursor.h"

namespace qb {

template <class T>
int recordCount() {
  vexalCursor<T> c;
  return c.selectAll();
}

// The record at a 0-based position, or null when there is none.
template <class T>
dbReference<T> atPosition(int pos) {
  vexalCursor<T> c;
  if (pos < 0 || c.selectAll() <= pos || !c.fetchAt(pos)) return {};
  return c.currentReference();
}

// The position of a record, or -1.
template <class T>
int positionOf(dbReference<T> ref) {
  vexalCursor<T> c;
  if (ref.getOid() == 0 || c.selectAll() == 0 || !c.seekReference(ref)) return -1;
  return c.position();
}

}  // namespace qb
