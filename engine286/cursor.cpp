/*
 * Selects rows of one table into a cursor and walks them, either through the segments of a
 * selection or, for a whole-table cursor, along the previous and next links stored in each row.
 * Every row is checked with rowInBounds before it is copied into recordBuffer, and a record is
 * accepted as part of the table only when its row chain reaches this table's first or last row. A
 * selection starts with reset, then a lock, then linking to the thread, so that onTransactionEnd
 * and onRecordChanged reach the cursor. updateInProgress, set during the cursor's own update or
 * removal, keeps onRecordChanged from overwriting the buffer being written.
 */
#include "engine286/cursor.h"

#include <cstring>
#include <limits>

#include "engine286/database_internal.h"
#include "engine286/exception.h"
#include "engine286/field_descriptor.h"
#include "engine286/file_layout.h"
#include "engine286/query.h"
#include "engine286/search.h"
#include "engine286/table_descriptor.h"
#include "engine286/table_membership.h"

namespace {

// A link of 0 ends the row chain in that direction.
uint32_t rowNext(const char* row) { return dbLayout::get32(row, dbLayout::kRowNext); }
uint32_t rowPrev(const char* row) { return dbLayout::get32(row, dbLayout::kRowPrev); }

// Every string and array of one level lies inside the row, strings end with
// their NUL, and nested element levels do the same.
bool levelInBounds(const dbFieldDescriptor* list, const byte* row, uint64_t rowSize, uint64_t levelStart) {
  // The descriptors of one level form a ring of siblings, so the loop stops when it comes back to
  // list.
  const dbFieldDescriptor* fd = list;
  do {
    // A method descriptor ends the check of this level, and fields after it are not checked.
    if (fd->isMethod()) break;
    uint64_t at = levelStart + fd->storedOffset;
    switch (fd->storedType) {
      case dbField_string: {
        // A string slot is 8 bytes: the length, then an offset relative to levelStart. With len 4
        // and off 40, bytes 40 to 43 must lie inside the row and byte 43 must be NUL. A length of
        // 0 fails because it leaves no room for the NUL.
        if (at + 8 > rowSize) return false;
        uint64_t len = dbLayout::get32(row, static_cast<uint32_t>(at));
        uint64_t off = levelStart + dbLayout::get32(row, static_cast<uint32_t>(at + 4));
        if (len == 0 || off + len > rowSize || row[off + len - 1] != 0) return false;
        break;
      }
      case dbField_array: {
        if (at + 8 > rowSize) return false;
        const dbFieldDescriptor* elem = fd->parts;
        uint64_t n = dbLayout::get32(row, static_cast<uint32_t>(at));
        uint64_t start = levelStart + dbLayout::get32(row, static_cast<uint32_t>(at + 4));
        // Dividing instead of multiplying n by the width avoids overflow, and std::min keeps the
        // subtraction from wrapping. With rowSize 100, start 60 and width 8, n may be at most 5.
        if (elem->storedWidth != 0 && n > (rowSize - std::min(start, rowSize)) / elem->storedWidth) return false;
        // This catches a start beyond the row even when n is 0 or the width is 0.
        if (start > rowSize) return false;
        // Only elements with variable components need a check of their own, each as a level
        // starting at start + i * width.
        if (elem->attr & dbAttr_hasVariableComponents) {
          for (uint64_t i = 0; i < n; i++)
            if (!levelInBounds(elem, row, rowSize, start + i * elem->storedWidth)) return false;
        }
        break;
      }
      case dbField_structure:
        // The fields of a structure are checked against the same levelStart as the enclosing
        // level.
        if (fd->parts != nullptr && !levelInBounds(fd->parts, row, rowSize, levelStart)) return false;
        break;
      default:
        if (at + fd->storedWidth > rowSize) return false;
        break;
    }
    fd = fd->nextSibling;
  } while (fd != list);
  return true;
}

}  // namespace

dbAnyCursor::dbAnyCursor(dbTableDescriptor& table, int type, byte* record)
    : database(table.database),
      tableDescriptor(&table),
      cursorType(static_cast<uint8_t>(type)),
      defaultType(static_cast<uint8_t>(type)),
      recordBuffer(record) {}

// Unlinking stops the notifications of the thread from reaching a destroyed cursor.
dbAnyCursor::~dbAnyCursor() {
  selection.clear();
  delete[] duplicateBitmap;
  unlink();
}

void dbAnyCursor::reset() {
  // The cursor may have been built before its table was bound to a database. Unlinking here means
  // that each later selection links the cursor again.
  if (database == nullptr) database = tableDescriptor->database;
  unlink();
  selection.clear();
  eliminateDuplicates = false;
  wholeTable = false;
  firstOid = lastOid = currentOid = 0;
  updateInProgress = false;
  removedCount = 0;
}

void dbAnyCursor::onTransactionEnd() { reset(); }

void dbAnyCursor::onRecordChanged(oid_t oid, bool removed) {
  // Only the current record matters. While this cursor's own update runs, the buffer is the source
  // of the row, so it is not refreshed.
  if (currentOid != oid) return;
  if (removed) {
    currentOid = 0;
  } else if (recordBuffer != nullptr && !updateInProgress) {
    if (const char* row = rowInBounds(oid)) {
      tableDescriptor->fieldList->copyStoredFields(recordBuffer, reinterpret_cast<const byte*>(row));
    }
  }
}

void dbAnyCursor::linkToThread() { dbInternal(*database).linkCursor(this); }

bool dbAnyCursor::isLive(oid_t oid) const {
  // Oid 0 and any oid at or past usedEntries are no records, and neither is an entry with any of
  // kNotRecordBits set.
  if (database == nullptr || oid == 0 || oid >= database->usedEntries()) return false;
  return (database->objectEntry(oid) & dbLayout::kNotRecordBits) == 0;
}

const char* dbAnyCursor::rowInBounds(oid_t oid) const {
  if (!isLive(oid)) return nullptr;
  uint64_t offset = database->objectEntry(oid);
  const char* row = database->objectAddress(oid);
  uint64_t size = dbLayout::get32(row, dbLayout::kRowSize);
  // The object entry is the row's file offset, so the whole row must end inside the file and be at
  // least the table's fixed size.
  if (size < tableDescriptor->fixedSize || offset + size > database->fileSize()) return nullptr;
  if (tableDescriptor->fieldList == nullptr) return row;
  return levelInBounds(tableDescriptor->fieldList, reinterpret_cast<const byte*>(row), size, 0) ? row : nullptr;
}

void dbAnyCursor::checkInTable(oid_t oid) const {
  if (!belongsToTable(oid)) dbCheckFailed("Object %u is no record of table %s", oid, tableDescriptor->name);
}

bool dbAnyCursor::belongsToTable(oid_t oid) const {
  // The table object itself is never one of its records, and tableOid 0 means no stored table.
  if (!isLive(oid) || tableDescriptor->tableOid == 0 || oid == tableDescriptor->tableOid) return false;
  const char* table = database->objectAddress(tableDescriptor->tableOid);
  oid_t first = dbLayout::get32(table, dbLayout::kTableFirstRow);
  oid_t last = dbLayout::get32(table, dbLayout::kTableLastRow);
  if (oid == first || oid == last) return true;
  uint32_t steps = dbLayout::get32(table, dbLayout::kTableNRows);
  // A long table is walked once per transaction and then answered from the
  // thread's membership bits (records inserted since are walked for).
  dbTableMembership* known = steps > kWalkedTableRows ? dbTableMembership::forThread(*database) : nullptr;
  if (known != nullptr && known->contains(tableDescriptor->tableOid, oid)) return true;
  // A miss in the membership bits falls through to the walk, so records inserted since the walk
  // are still found. Only a successful walk is recorded.
  if (!walkFindsTable(oid, first, last, steps)) return false;
  if (known != nullptr) known->add(tableDescriptor->tableOid, oid);
  return true;
}

bool dbAnyCursor::walkFindsTable(oid_t oid, oid_t first, oid_t last, uint32_t steps) const {
  // Walk towards both ends of the row chain at once; the record belongs to the
  // table when one of the walks reaches this table's first or last row.
  oid_t back = oid, forward = oid;
  // Both walks advance one link per round, so for a table of n rows one of them reaches an end
  // within n rounds. For rows a, b, c and oid b, the first round steps back to a, which is first.
  // A loop in damaged links ends after steps + 1 rounds.
  for (uint32_t k = 0; k <= steps; k++) {
    if (back != 0) {
      if (!isLive(back)) return false;
      oid_t p = rowPrev(database->objectAddress(back));
      // A chain head that is not this table's first row belongs to another table's chain.
      if (p == 0) return back == first;
      back = p;
      if (back == first) return true;
    }
    if (forward != 0) {
      if (!isLive(forward)) return false;
      oid_t n = rowNext(database->objectAddress(forward));
      if (n == 0) return forward == last;
      forward = n;
      if (forward == last) return true;
    }
  }
  return false;
}

void dbAnyCursor::fetchCurrent() {
  const char* row = rowInBounds(currentOid);
  // The check throws before any copy, so the buffer is never filled from a row that fails
  // rowInBounds.
  if (row == nullptr) dbCheckFailed("Object %u is no record of table %s", currentOid, tableDescriptor->name);
  tableDescriptor->fieldList->copyStoredFields(recordBuffer, reinterpret_cast<const byte*>(row));
}

void dbAnyCursor::fetchIfPrefetch() {
  if (prefetch && currentOid != 0) fetchCurrent();
}

void dbAnyCursor::storeCurrent() {
  assertOrThrow(cursorType == cursorWritable, "Update through a read-only cursor");
  assertOrThrow(currentOid != 0, "Cursor has no current record");
  checkInTable(currentOid);
  // The Clear guard resets the flag even when updateRecord throws.
  updateInProgress = true;
  struct Clear {
    bool& flag;
    ~Clear() { flag = false; }
  } clear{updateInProgress};
  database->updateRecord(currentOid, tableDescriptor, recordBuffer);
}

uint32_t dbAnyCursor::tableRowCount() const {
  if (database == nullptr || tableDescriptor->tableOid == 0 || !database->isOpened()) return 0;
  return dbLayout::get32(database->objectAddress(tableDescriptor->tableOid), dbLayout::kTableNRows);
}

int dbAnyCursor::selectedCount() const {
  // Rows removed through a whole-table cursor are subtracted from nRows, and the count is clamped
  // at 0.
  if (wholeTable) return static_cast<int>(selection.nRows >= removedCount ? selection.nRows - removedCount : 0);
  return static_cast<int>(selection.nRows);
}

bool dbAnyCursor::next() {
  if (wholeTable) {
    if (currentOid == 0 || !isLive(currentOid)) return false;
    oid_t n = rowNext(database->objectAddress(currentOid));
    if (n == 0) return false;
    // Each link followed is counted, so a loop in damaged links is reported instead of followed
    // forever.
    countWalkStep(1);
    currentOid = n;
    return true;
  }
  dbSelection::segment* s = selection.curr;
  if (s == nullptr) return false;
  // The cursor moves inside the segment, and past its end to the first entry of the next segment.
  if (selection.pos + 1 < s->nRows) {
    selection.pos++;
  } else {
    if (s->next == nullptr) return false;
    selection.curr = s->next;
    selection.pos = 0;
  }
  currentOid = selection.current();
  readAhead(1);
  return true;
}

bool dbAnyCursor::prev() {
  if (wholeTable) {
    if (currentOid == 0 || !isLive(currentOid)) return false;
    oid_t p = rowPrev(database->objectAddress(currentOid));
    if (p == 0) return false;
    countWalkStep(-1);
    currentOid = p;
    return true;
  }
  dbSelection::segment* s = selection.curr;
  if (s == nullptr) return false;
  if (selection.pos == 0) {
    if (s->prev == nullptr) return false;
    selection.curr = s->prev;
    selection.pos = selection.curr->nRows - 1;
  } else {
    selection.pos--;
  }
  currentOid = selection.current();
  readAhead(-1);
  return true;
}

void dbAnyCursor::readAhead(int direction) const {
  constexpr int64_t kEntriesAhead = 16, kRowsAhead = 8;
  const dbSelection::segment* s = selection.curr;
  const dbDatabaseInternal& db = dbInternal(*database);
  // The hints look 16 entries and 8 rows ahead in the direction of travel, within the current
  // segment only. At pos 10 going back, entry -6 is skipped and the row at 2 is prefetched.
  const int64_t entry = int64_t(selection.pos) + direction * kEntriesAhead;
  const int64_t row = int64_t(selection.pos) + direction * kRowsAhead;
  if (entry >= 0 && entry < s->nRows) db.prefetchEntry(s->rows[entry]);
  if (row >= 0 && row < s->nRows) db.prefetchObject(s->rows[row]);
}

// A walk along the row list never goes further from where it started than
// there are objects: a damaged link that closes a loop is a damaged file.
void dbAnyCursor::countWalkStep(int direction) {
  walkPosition += direction;
  const int64_t bound = database->usedEntries();
  // walkPosition is a net count. With 1000 used entries, a net walk of 1001 steps is reported,
  // while back-and-forth moves are not.
  if (walkPosition > bound || walkPosition < -bound) {
    dbInternal(*database).reportCorruption("a walk over stored links loops at object %u", currentOid);
  }
}

bool dbAnyCursor::first() {
  // The bound counts from the new starting point.
  walkPosition = 0;
  if (wholeTable) {
    currentOid = firstOid;
    return currentOid != 0;
  }
  if (selection.first == nullptr) return false;
  selection.curr = selection.first;
  selection.pos = 0;
  currentOid = selection.current();
  return true;
}

bool dbAnyCursor::last() {
  walkPosition = 0;
  if (wholeTable) {
    currentOid = lastOid;
    return currentOid != 0;
  }
  if (selection.last == nullptr) return false;
  selection.curr = selection.last;
  selection.pos = selection.curr->nRows - 1;
  currentOid = selection.current();
  return true;
}

void dbAnyCursor::moveToReference(oid_t oid) {
  assertOrThrow(oid != 0, "Null object reference is accessed");
  reset();
  assertOrThrow(database != nullptr && database->isOpened(), "Cursor on a database that is not open");
  // The lock is taken before checkInTable, and a writable cursor takes the write lock.
  database->acquireLock(cursorType == cursorWritable ? dbDatabase::writeLock : dbDatabase::readLock);
  checkInTable(oid);
  // Linking lets the end of the transaction reset this cursor.
  linkToThread();
  currentOid = oid;
  addToSelection(oid);
  selection.curr = selection.first;
  selection.pos = 0;
  fetchIfPrefetch();
}

bool dbAnyCursor::addToSelection(oid_t oid) {
  // The result tells whether more rows may be added. A duplicate is skipped yet returns true. Oids
  // past the bitmap, allocated after enableDuplicateCheck, are never checked and are always added.
  if (selection.nRows >= selectionLimit) return false;
  if (eliminateDuplicates) {
    if (oid / 32 < duplicateBitmapWords) {
      uint32_t& word = duplicateBitmap[oid / 32];
      uint32_t bit = 1u << (oid % 32);
      if (word & bit) return true;
      word |= bit;
    }
  }
  selection.add(oid);
  return selection.nRows < selectionLimit;
}

bool dbAnyCursor::isDuplicate(oid_t oid) const {
  return eliminateDuplicates && duplicateBitmap != nullptr && oid / 32 < duplicateBitmapWords &&
         (duplicateBitmap[oid / 32] & (1u << (oid % 32))) != 0;
}

void dbAnyCursor::enableDuplicateCheck() {
  // With a limit below 2 no duplicate can be selected. The bitmap holds one bit per used entry:
  // 100 entries need 4 words. It is reused when it is large enough, and always cleared in full.
  if (eliminateDuplicates || selectionLimit < 2) return;
  eliminateDuplicates = true;
  size_t words = (static_cast<size_t>(database->usedEntries()) + 31) / 32;
  if (duplicateBitmapWords < words) {
    delete[] duplicateBitmap;
    duplicateBitmap = new uint32_t[words];
    duplicateBitmapWords = words;
  }
  std::memset(duplicateBitmap, 0, duplicateBitmapWords * sizeof(uint32_t));
}

void dbAnyCursor::removeCurrent() {
  assertOrThrow(cursorType == cursorWritable, "Remove through a read-only cursor");
  assertOrThrow(currentOid != 0, "Cursor has no current record");
  checkInTable(currentOid);
  oid_t removed = currentOid;
  updateInProgress = true;
  struct Clear {
    bool& flag;
    ~Clear() { flag = false; }
  } clear{updateInProgress};
  if (wholeTable) {
    // The links are read before removeRecord changes them. If the removed row was the last one the
    // cursor steps back, and if it was also the first the table is now empty.
    const char* row = database->objectAddress(removed);
    oid_t n = rowNext(row), p = rowPrev(row);
    if (n == 0) {
      if (removed == firstOid) {
        currentOid = firstOid = lastOid = 0;
      } else {
        currentOid = lastOid = p;
      }
    } else {
      if (removed == firstOid) firstOid = n;
      currentOid = n;
    }
    removedCount++;
  } else {
    // The position moves to the entry that removeAtPosition returns.
    currentOid = selection.removeAtPosition();
  }
  database->removeRecord(tableDescriptor, removed);
  // The flag is cleared before the refetch, so later notifications update the buffer again. The
  // Clear guard covers the path where removal throws.
  updateInProgress = false;
  if (currentOid != 0 && prefetch) fetchCurrent();
}

void dbAnyCursor::forgetTableRows() {
  // The membership bits of this table are dropped because its rows are removed in bulk.
  if (dbTableMembership* known = dbTableMembership::forThread(*database)) known->forgetTable(tableDescriptor->tableOid);
}

void dbAnyCursor::removeSelected() {
  assertOrThrow(cursorType == cursorWritable, "Remove through a read-only cursor");
  if (wholeTable) {
    forgetTableRows();
    database->removeAllRecords(tableDescriptor);
    reset();
    return;
  }
  if (selection.nRows > 0) {
    // The oids are copied before any removal, and each one is checked again, so one that is no
    // longer a record of this table is skipped.
    std::vector<oid_t> ids;
    selection.toVector(ids);
    for (oid_t oid : ids)
      if (belongsToTable(oid)) database->removeRecord(tableDescriptor, oid);
    reset();
  } else if (currentOid != 0) {
    checkInTable(currentOid);
    database->removeRecord(tableDescriptor, currentOid);
    currentOid = 0;
  }
}

void dbAnyCursor::removeAll() {
  assertOrThrow(cursorType == cursorWritable, "Remove through a read-only cursor");
  assertOrThrow(database != nullptr, "Cursor on a table that is bound to no open database");
  forgetTableRows();
  database->removeAllRecords(tableDescriptor);
  reset();
}

int dbAnyCursor::selectAllAs(int type) {
  cursorType = static_cast<uint8_t>(type);
  reset();
  assertOrThrow(database != nullptr, "Cursor on a table that is bound to no open database");
  dbSearch::selectAll(*database, *this);
  // The record is loaded only with prefetch; otherwise the cursor is just positioned.
  if (first() && prefetch) fetchCurrent();
  return selectedCount();
}

int dbAnyCursor::selectByQueryAs(dbQuery& query, int type, void* paramBase) {
  cursorType = static_cast<uint8_t>(type);
  reset();
  assertOrThrow(database != nullptr, "Cursor on a table that is bound to no open database");
  parameterBase = paramBase;
  // The guard clears parameterBase when select throws, so the cursor keeps no pointer to the
  // caller's parameters.
  struct Clear {
    void*& base;
    ~Clear() { base = nullptr; }
  } clear{parameterBase};
  dbSearch::select(*database, *this, query);
  parameterBase = nullptr;
  if (first() && prefetch) fetchCurrent();
  return selectedCount();
}

int dbAnyCursor::selectByTextAs(const char* condition, int type, void* paramBase) {
  // The query is built from the text on each call.
  dbQuery query(condition);
  return selectByQueryAs(query, type, paramBase);
}
