#include "model/vexal_cursor.h"

bool vexalAnyCursor::seek(int n) {
  if (n < 0) return false;
  if (wholeTable) {
    if (currentOid == 0 && !dbAnyCursor::first()) return false;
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
