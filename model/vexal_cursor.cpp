#include "model/vexal_cursor.h"

#include "engine286/database.h"

bool vexalAnyCursor::seek(int n) {
  if (n < 0) return false;
  if (wholeTable) {
    // Without a current record (it was removed elsewhere) count from the first.
    if (currentOid == 0 && !first()) return false;
    int at = positionCounter;
    oid_t start = currentOid;
    while (at < n) {
      if (!dbAnyCursor::next()) {
        currentOid = start;
        return false;
      }
      at++;
    }
    while (at > n) {
      if (!dbAnyCursor::prev()) {
        currentOid = start;
        return false;
      }
      at--;
    }
    positionCounter = n;
    return true;
  }
  if (!selection.seek(static_cast<uint64_t>(n))) return false;
  currentOid = selection.current();
  positionCounter = n;
  return true;
}

bool vexalAnyCursor::next() {
  if (!dbAnyCursor::next()) return false;
  positionCounter++;
  return true;
}

bool vexalAnyCursor::prev() {
  if (!dbAnyCursor::prev()) return false;
  positionCounter--;
  return true;
}

bool vexalAnyCursor::first() {
  positionCounter = 0;
  return dbAnyCursor::first();
}

void vexalAnyCursor::removeCurrent() {
  bool stepsBack = false;
  if (currentOid != 0 && wholeTable) {
    // The last row of the table hands over to the one before it.
    stepsBack = isLive(currentOid) && database->nextRow(currentOid) == 0 && currentOid != firstOid;
  } else if (currentOid != 0 && selection.curr != nullptr) {
    // The last id of a segment hands over to the one before it, unless the
    // segment empties and a later segment takes over.
    const dbSelection::segment* s = selection.curr;
    bool lastOfSegment = selection.pos + 1 == s->nRows;
    stepsBack = lastOfSegment && (s->nRows > 1 || (s->next == nullptr && s->prev != nullptr));
  }
  dbAnyCursor::removeCurrent();
  if (stepsBack && currentOid != 0 && positionCounter > 0) positionCounter--;
}
