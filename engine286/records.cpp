// Record operations of dbDatabase: insert, update, remove and remove-all with
// the table's row list, its hash and T-tree indexes and inverse references.
#include <algorithm>
#include <cstring>

#include "engine286/array.h"
#include "engine286/database_internal.h"
#include "engine286/field_type.h"
#include "engine286/hash_index.h"
#include "engine286/table_descriptor.h"
#include "engine286/tree_index.h"

using namespace dbLayout;

namespace {

// Without a field list a row has only the table's fixed size; otherwise recordSize adds the
// variable parts of `record`.
size_t storedSizeOf(const dbTableDescriptor* table, const void* record) {
  if (table->fieldList == nullptr) return table->fixedSize;
  return table->fieldList->recordSize(record, table->fixedSize);
}

// Without a field list nothing is written past what the caller has already put into `row`.
void storeInto(const dbTableDescriptor* table, char* row, const void* record) {
  if (table->fieldList != nullptr) {
    table->fieldList->storeRecord(reinterpret_cast<byte*>(row), record, table->fixedSize);
  }
}

// The stored row `id` holding the reference or array of references of the
// inverse field `fd`, checked: the field, and an array's elements, lie inside
// the row. `n` and `off` give an array's length and where it starts.
const char* referencesRow(const dbDatabaseInternal& db, oid_t id, const dbFieldDescriptor* fd, uint32_t& n,
                          uint32_t& off) {
  // Checks that the field lies within the row's stored size: 4 bytes for one reference, 8 (length
  // and offset) for an array. The elements must start at or after the frame and end within the
  // size. For example, with size 64, n 3 and off 56, the elements would end at 68, so the row is
  // reported as corrupt. An empty array passes with any offset.
  const char* row = db.linkedObject(id, kRowObject);
  const uint64_t size = get32(row, kRowSize);
  const bool isArray = fd->storedType != dbField_reference;
  n = off = 0;
  if (fd->storedOffset + (isArray ? 8 : 4) <= size) {
    if (!isArray) return row;
    n = get32(row, uint32_t(fd->storedOffset));
    off = get32(row, uint32_t(fd->storedOffset + 4));
    if (n == 0 || (off >= kRowFrameSize && uint64_t(off) + 4 * uint64_t(n) <= size)) return row;
  }
  db.reportCorruption("row %u does not hold its references of %s", id, fd->name);
}

// The references an inverse field holds in stored row `id`, first to last.
std::vector<oid_t> storedReferences(const dbDatabaseInternal& db, const dbFieldDescriptor* fd, oid_t id) {
  // A single reference of 0 is left out. Array elements are copied as stored, zeros included, and
  // callers skip the zeros.
  uint32_t n = 0, off = 0;
  const char* row = referencesRow(db, id, fd, n, off);
  std::vector<oid_t> ids;
  if (fd->storedType == dbField_reference) {
    oid_t ref = get32(row, uint32_t(fd->storedOffset));
    if (ref != 0) ids.push_back(ref);
  } else {
    for (uint32_t i = 0; i < n; i++) ids.push_back(get32(row, off + 4 * i));
  }
  return ids;
}

// The references an inverse field holds in an application record.
std::vector<oid_t> recordReferences(const dbFieldDescriptor* fd, const void* record) {
  // memcpy reads the ids without relying on the record's alignment. Each element of an array is 4
  // bytes.
  std::vector<oid_t> ids;
  const byte* m = static_cast<const byte*>(record) + fd->memoryOffset;
  if (fd->storedType == dbField_reference) {
    oid_t id;
    std::memcpy(&id, m, 4);
    if (id != 0) ids.push_back(id);
  } else {
    const dbAnyArray& arr = *reinterpret_cast<const dbAnyArray*>(m);
    const byte* e = static_cast<const byte*>(arr.base());
    for (size_t i = 0; i < arr.length(); i++) {
      oid_t id;
      std::memcpy(&id, e + 4 * i, 4);
      ids.push_back(id);
    }
  }
  return ids;
}

// Whether the elements of the array field `fd` are the last variable part of
// the stored row: every other string or array of the row lies before them or
// is empty.
bool isLastVariablePart(const dbFieldDescriptor* fd, const char* row) {
  // Compares start offsets only. Components of arrays, and empty strings and arrays, are ignored.
  // For example, if the array starts at 80 and a 5-byte string starts at 100, the result is false.
  const uint32_t off = get32(row, uint32_t(fd->storedOffset + 4));
  for (const dbFieldDescriptor* f = fd->ownerTable->firstField; f != nullptr; f = f->nextInTable) {
    if (f == fd || (f->attr & dbAttr_componentOfArray) != 0) continue;
    if (f->storedType != dbField_string && f->storedType != dbField_array) continue;
    const uint32_t length = get32(row, uint32_t(f->storedOffset));
    if (length != 0 && get32(row, uint32_t(f->storedOffset + 4)) >= off) return false;
  }
  return true;
}

bool contains(const std::vector<oid_t>& v, oid_t id) {
  for (oid_t x : v) {
    if (x == id) return true;
  }
  return false;
}

}  // namespace

// Runs a record operation; a failure marks the transaction failed so that no
// half-done change can become durable.
template <class F>
void dbDatabaseInternal::guarded(F&& operation) {
  // Only the first failure of a transaction is recorded. The exception is always rethrown, and
  // std::bad_alloc is recorded as noMemory.
  try {
    operation();
  } catch (const dbException& e) {
    if (failure_ == nullptr) failure_ = new dbException(e);
    throw;
  } catch (const std::bad_alloc&) {
    if (failure_ == nullptr) failure_ = new dbException(noMemory, nullptr, 0);
    throw;
  }
}

const byte* dbDatabaseInternal::getRow(oid_t oid, size_t& size) const {
  const char* row = objectAddress(oid);
  size = get32(row, kRowSize);
  return reinterpret_cast<const byte*>(row);
}

void dbDatabaseInternal::fetchRecord(dbTableDescriptor* table, oid_t oid, void* record) const {
  const char* row = objectAddress(oid);
  if (table->fieldList != nullptr) table->fieldList->copyStoredFields(record, reinterpret_cast<const byte*>(row));
}

// These three read the count and list ends kept in the table's own row, which is located through
// tableOid.
oid_t dbDatabaseInternal::firstRow(const dbTableDescriptor* table) const {
  return get32(objectAddress(table->tableOid), kTableFirstRow);
}
oid_t dbDatabaseInternal::lastRow(const dbTableDescriptor* table) const {
  return get32(objectAddress(table->tableOid), kTableLastRow);
}
uint32_t dbDatabaseInternal::rowCount(const dbTableDescriptor* table) const {
  return get32(objectAddress(table->tableOid), kTableNRows);
}
oid_t dbDatabaseInternal::nextRow(oid_t oid) const { return get32(objectAddress(oid), kRowNext); }
oid_t dbDatabaseInternal::prevRow(oid_t oid) const { return get32(objectAddress(oid), kRowPrev); }

// A row still as committed gets new space before it is written, so the committed copy stays
// intact. The address is read after that step, so a pointer taken before a call must not be used
// after it.
char* dbDatabaseInternal::writableRecord(oid_t oid) {
  if (isUnchangedSinceCommit(oid)) {
    markIndexPageDirty(oid);
    allocateSpace(get32(objectAddress(oid), kRowSize), oid);
  }
  return objectAddress(oid);
}

// Keeps the row's links and sets its size; the body is not copied. Callers copy what they still
// need first, as addInverseReference does. Space still owned by the last commit is never freed
// here, only space written in this transaction.
char* dbDatabaseInternal::putRecord(oid_t oid, size_t size) {
  const uint32_t entry = workingEntry(oid);
  const char* old = objectAddress(oid);
  const uint32_t oldSize = get32(old, kRowSize);
  const oid_t next = get32(old, kRowNext), prev = get32(old, kRowPrev);
  const bool committed = isUnchangedSinceCommit(oid);
  if (committed || oldSize != size) {
    if (committed) markIndexPageDirty(oid);
    offs_t pos = allocateSpace(uint32_t(size));
    setEntry(oid, pos);
    if (!committed) freeSpace(entry, oldSize);
  }
  // Read after setEntry, so it is the new space when the row moved.
  char* row = base_ + workingEntry(oid);  // fresh space: its frame is written here
  put32(row, kRowSize, uint32_t(size));
  put32(row, kRowNext, next);
  put32(row, kRowPrev, prev);
  return row;
}

// A new row of `size` bytes appended to the row list of the table described
// by row `tableRow`. With `image` (the row's contents, `size` bytes) the row
// is written whole, its frame filled in; without, only the frame is written.
oid_t dbDatabaseInternal::newRow(oid_t tableRow, size_t size, char* image) {
  // The row count, first and last ids are updated in a local copy and written together with the
  // new row. For example, appending to an empty table sets first and last to `id`, the count to 1,
  // and prev to 0.
  const oid_t id = newObjectIds(1);
  const offs_t pos = allocateSpace(uint32_t(size));
  setEntry(id, pos);
  const char* table = writableRecord(tableRow);
  const oid_t last = get32(table, kTableLastRow);
  char frame[kRowFrameSize];
  char* row = image != nullptr ? image : frame;
  put32(row, kRowSize, uint32_t(size));
  put32(row, kRowNext, 0);
  put32(row, kRowPrev, last);
  // The row count and the list's ends lie together.
  static_assert(kTableNRows < kTableFirstRow && kTableFirstRow < kTableLastRow);
  // Spans from kTableNRows to the end of kTableLastRow; the static_assert keeps that range well
  // ordered.
  char fields[kTableLastRow + 4 - kTableNRows];
  std::memcpy(fields, table + kTableNRows, sizeof fields);
  put32(fields, kTableNRows - kTableNRows, get32(table, kTableNRows) + 1);
  if (last == 0) put32(fields, kTableFirstRow - kTableNRows, id);
  put32(fields, kTableLastRow - kTableNRows, id);
  // Without an image, only the frame bytes are written.
  const ImagePiece newRow{pos, row, image != nullptr ? size : kRowFrameSize};
  const ImagePiece tableFields{size_t(table - base_) + kTableNRows, fields, sizeof fields};
  if (last != 0) {
    // The old last row is linked in place; rollback and recovery undo it.
    char link[4];
    put32(link, 0, id);
    writeTogether({newRow, tableFields, ImagePiece{size_t(objectAddress(last) - base_) + kRowNext, link, sizeof link}});
  } else {
    writeTogether({newRow, tableFields});
  }
  return id;
}

// Detaches the row from the table's doubly linked list; the table's ends are fixed when the row
// was first or last. For example, removing the only row sets both ends to 0.
void dbDatabaseInternal::unlinkRow(oid_t tableRow, oid_t id) {
  const char* row = objectAddress(id);
  const oid_t next = get32(row, kRowNext), prev = get32(row, kRowPrev);
  const char* table = writableRecord(tableRow);
  putWord(table, kTableNRows, get32(table, kTableNRows) - 1);
  if (prev != 0) {
    putWord(writableRecord(prev), kRowNext, next);
  } else {
    putWord(writableRecord(tableRow), kTableFirstRow, next);
  }
  if (next != 0) {
    putWord(writableRecord(next), kRowPrev, prev);
  } else {
    putWord(writableRecord(tableRow), kTableLastRow, prev);
  }
}

// Counts removals and gives back both the row's space and its id.
void dbDatabaseInternal::releaseRow(oid_t id) {
  removals_ += 1;
  const uint32_t entry = workingEntry(id);
  releaseObjectSpace(id, entry, get32(base_ + entry, kRowSize));
  releaseObjectIds(id, 1);
}

// With updatedOnly, only fields flagged dbAttr_updated (set by detectChanges) are touched.
// growthBound goes to the hash index only: the row count on insert, 0 on update.
void dbDatabaseInternal::insertIntoIndexes(dbTableDescriptor* table, oid_t id, bool updatedOnly, size_t growthBound) {
  for (dbFieldDescriptor* fd = table->hashedFields; fd != nullptr; fd = fd->nextHashKey) {
    if (fd->hashTable != 0 && (!updatedOnly || (fd->attr & dbAttr_updated))) {
      dbHashIndex::insert(this, fd->hashTable, id, fd->storedType, fd->storedWidth, fd->storedOffset, growthBound);
    }
  }
  for (dbFieldDescriptor* fd = table->indexedFields; fd != nullptr; fd = fd->nextTreeKey) {
    if (fd->tTree != 0 && (!updatedOnly || (fd->attr & dbAttr_updated))) {
      dbTreeIndex::insert(this, fd->tTree, id, fd->storedType, fd->storedWidth, fd->keyCompare, fd->storedOffset);
    }
  }
}

// Must run while the row still holds its old keys, because the indexes locate entries by the
// stored values.
void dbDatabaseInternal::removeFromIndexes(dbTableDescriptor* table, oid_t id, bool updatedOnly) {
  for (dbFieldDescriptor* fd = table->hashedFields; fd != nullptr; fd = fd->nextHashKey) {
    if (fd->hashTable != 0 && (!updatedOnly || (fd->attr & dbAttr_updated))) {
      dbHashIndex::remove(this, fd->hashTable, id, fd->storedType, fd->storedWidth, fd->storedOffset);
    }
  }
  for (dbFieldDescriptor* fd = table->indexedFields; fd != nullptr; fd = fd->nextTreeKey) {
    if (fd->tTree != 0 && (!updatedOnly || (fd->attr & dbAttr_updated))) {
      dbTreeIndex::remove(this, fd->tTree, id, fd->storedType, fd->storedWidth, fd->keyCompare, fd->storedOffset);
    }
  }
}

// The frame is zeroed and sized before the fields are stored, and newRow writes the image in one
// piece. Inverse references are added from last to first, skipping zeros. The indexes are updated
// last, with the count after the insert.
void dbDatabaseInternal::insertRecord(dbTableDescriptor* table, oid_t* oid, const void* record) {
  assertOrThrow(opened_ && table->tableOid != 0, "Insert into a table of a database that is not open");
  acquireLock(writeLock);
  guarded([&] {
    modified_ = true;
    const size_t size = storedSizeOf(table, record);
    // Packed aside and written at once (see writeThroughFile).
    dbSmallBuffer buf(size);
    std::memset(buf.base(), 0, kRowFrameSize);
    put32(buf.base(), kRowSize, uint32_t(size));
    storeInto(table, buf.base(), record);
    const oid_t id = newRow(table->tableOid, size, buf.base());
    *oid = id;
    for (dbFieldDescriptor* fd = table->inverseFields; fd != nullptr; fd = fd->nextInverseLink) {
      std::vector<oid_t> refs = recordReferences(fd, record);
      for (size_t i = refs.size(); i-- > 0;) {
        if (refs[i] != 0) addInverseReference(fd, id, refs[i]);
      }
    }
    insertIntoIndexes(table, id, false, rowCount(table));
  });
}

// detectChanges sets dbAttr_updated on changed fields before anything else, since index removal
// and reinsertion depend on those flags. While inverse references change, updatedRecordId_ makes
// removeInverseReference leave this row alone, and it is cleared on every path.
void dbDatabaseInternal::updateRecord(oid_t oid, dbTableDescriptor* table, const void* record) {
  assertOrThrow(opened_, "Update in a database that is not open");
  acquireLock(writeLock);
  guarded([&] {
    const size_t size = storedSizeOf(table, record);
    if (table->fieldList != nullptr) {
      table->fieldList->detectChanges(reinterpret_cast<const byte*>(objectAddress(oid)), record);
    }
    updatedRecordId_ = oid;
    try {
      updateInverseReferences(table, oid, record);
    } catch (...) {
      updatedRecordId_ = 0;
      throw;
    }
    updatedRecordId_ = 0;
    removeFromIndexes(table, oid, true);
    const char* old = objectAddress(oid);
    const uint32_t oldSize = get32(old, kRowSize);
    // The row is rewritten in place only when this transaction already owns its space and the size
    // is unchanged.
    if (!isUnchangedSinceCommit(oid) && oldSize == size) {
      // In place: the record may point into the row it replaces, so it is
      // stored into a buffer first.
      dbSmallBuffer buf(size);
      std::memcpy(buf.base(), old, kRowFrameSize);
      storeInto(table, buf.base(), record);
      // Only the body is written; the frame, with its links, stays as it was.
      writeThroughFile(objectEntry(oid) + size_t(kRowFrameSize), buf.base() + kRowFrameSize, size - kRowFrameSize);
    } else {
      // New space; the old row stays readable until the record is stored.
      const uint32_t entry = workingEntry(oid);
      const bool committed = isUnchangedSinceCommit(oid);
      if (committed) markIndexPageDirty(oid);
      const offs_t pos = allocateSpace(uint32_t(size));
      dbSmallBuffer buf(size);
      // The old frame is copied, so the links are kept, and only the size is replaced.
      std::memcpy(buf.base(), base_ + entry, kRowFrameSize);
      put32(buf.base(), kRowSize, uint32_t(size));
      storeInto(table, buf.base(), record);
      writeThroughFile(pos, buf.base(), size);
      setEntry(oid, pos);
      // Space still owned by the last commit is kept.
      if (!committed) freeSpace(entry, oldSize);
    }
    modified_ = true;
    insertIntoIndexes(table, oid, true, 0);
    // Clears the change flags so the next update starts without any.
    for (dbFieldDescriptor* fd = table->firstField; fd != nullptr; fd = fd->nextInTable) fd->attr &= ~dbAttr_updated;
  });
  notifyCursors(oid, false);
}

// The order matters. Inverse references are read from the stored row, and index entries removed
// while the row still holds its keys; only after that is the row unlinked and released. Cursors
// are told outside the guard.
void dbDatabaseInternal::removeRecord(dbTableDescriptor* table, oid_t oid) {
  assertOrThrow(opened_, "Remove in a database that is not open");
  acquireLock(writeLock);
  guarded([&] {
    modified_ = true;
    removeInverseReferences(table, oid);
    removeFromIndexes(table, oid, false);
    unlinkRow(table->tableOid, oid);
    releaseRow(oid);
  });
  notifyCursors(oid, true);
}

// The table's ends and count are cleared first, then each row is released while walking its links.
// The indexes are cleared as a whole instead of entry by entry.
void dbDatabaseInternal::removeAllRecords(dbTableDescriptor* table) {
  assertOrThrow(opened_, "Remove in a database that is not open");
  acquireLock(writeLock);
  guarded([&] {
    modified_ = true;
    char* desc = writableRecord(table->tableOid);
    oid_t id = get32(desc, kTableFirstRow);
    put32(desc, kTableFirstRow, 0);
    put32(desc, kTableLastRow, 0);
    put32(desc, kTableNRows, 0);
    // Each row is checked before it is freed: a link back to a freed row or
    // round a loop ends the walk as a damaged file.
    uint64_t steps = 0;
    while (id != 0) {
      const oid_t next = nextLinkedRow(id, steps);
      removeInverseReferences(table, id);
      releaseRow(id);
      id = next;
    }
    for (dbFieldDescriptor* fd = table->hashedFields; fd != nullptr; fd = fd->nextHashKey) {
      if (fd->hashTable != 0) dbHashIndex::clear(this, fd->hashTable);
    }
    for (dbFieldDescriptor* fd = table->indexedFields; fd != nullptr; fd = fd->nextTreeKey) {
      if (fd->tTree != 0) dbTreeIndex::clear(this, fd->tTree);
    }
  });
}

// ---------------------------------------------------------------- inverse references

void dbDatabaseInternal::removeInverseReferences(dbTableDescriptor* table, oid_t id) {
  // removedIds_ is a stack of rows being removed. removeInverseReference skips those rows, so a
  // cascade does not come back into a row already being removed. The entry is popped on both the
  // normal and the error path.
  if (table->inverseFields == nullptr) return;
  removedIds_.push_back(id);
  try {
    for (dbFieldDescriptor* fd = table->inverseFields; fd != nullptr; fd = fd->nextInverseLink) {
      std::vector<oid_t> refs = storedReferences(*this, fd, id);
      for (size_t i = refs.size(); i-- > 0;) {
        if (refs[i] != 0) removeInverseReference(fd, id, refs[i]);
      }
    }
  } catch (...) {
    removedIds_.pop_back();
    throw;
  }
  removedIds_.pop_back();
}

// Only the difference between the sets is applied. For example, before {5,7} and after {7,9}
// removes the link from 5 and adds one to 9; 7 is left as it is.
void dbDatabaseInternal::updateInverseReferences(dbTableDescriptor* table, oid_t id, const void* record) {
  for (dbFieldDescriptor* fd = table->inverseFields; fd != nullptr; fd = fd->nextInverseLink) {
    std::vector<oid_t> before = storedReferences(*this, fd, id);
    std::vector<oid_t> after = recordReferences(fd, record);
    for (oid_t t : before) {
      if (t != 0 && !contains(after, t)) removeInverseReference(fd, id, t);
    }
    for (oid_t t : after) {
      if (t != 0 && !contains(before, t)) addInverseReference(fd, id, t);
    }
  }
}

// Self-references are skipped, and a single inverse reference is overwritten. For an array, the
// new id goes behind the last element when the array is the row's last variable part and has room.
// Otherwise the row is rewritten: with oldSize 100, n 3 and the array not last, start is 100,
// newSize is 132, the ids lie at 100 to 115, and the remaining bytes up to 132 are zero.
void dbDatabaseInternal::addInverseReference(dbFieldDescriptor* fd, oid_t row, oid_t target) {
  dbFieldDescriptor* inv = fd->inverseField;
  if (row == target || inv == nullptr) return;
  if (inv->storedType == dbField_reference) {
    put32(writableRecord(target), uint32_t(inv->storedOffset), row);
  } else {
    uint32_t n = 0, off = 0;
    const char* old = referencesRow(*this, target, inv, n, off);
    const uint32_t oldSize = get32(old, kRowSize);
    if (isLastVariablePart(inv, old) && off + 4 * (n + 1) <= oldSize) {
      // Room behind the last element: the id goes there.
      char* r = writableRecord(target);
      put32(r, off + 4 * n, row);
      put32(r, uint32_t(inv->storedOffset), n + 1);
    } else {
      // The row is rewritten with the array last, holding twice the new
      // number of elements, so that later additions find room.
      const uint32_t start = isLastVariablePart(inv, old) ? off : align(oldSize, 4);
      const uint32_t newSize = start + 8 * (n + 1);
      std::vector<char> copy(old, old + oldSize);
      char* r = putRecord(target, newSize);
      const uint32_t kept = std::min(start, oldSize);
      std::memcpy(r + kRowFrameSize, copy.data() + kRowFrameSize, kept - kRowFrameSize);
      std::memset(r + kept, 0, newSize - kept);
      std::memmove(r + start, copy.data() + off, size_t(n) * 4);
      put32(r, start + 4 * n, row);
      put32(r, uint32_t(inv->storedOffset), n + 1);
      put32(r, uint32_t(inv->storedOffset + 4), start);
    }
  }
  notifyCursors(target, false);
}

// Nothing is done for a self-reference, a field without an inverse, the row being updated, an id
// beyond those in use, an entry that is not a record, or a row being removed. With CASCADE_DELETE,
// a target holding one reference, or at most one array element, is removed whole. Otherwise the
// last matching element is cut out, with the rest shifted down; a single reference is cleared only
// if it still points at `row`.
void dbDatabaseInternal::removeInverseReference(dbFieldDescriptor* fd, oid_t row, oid_t target) {
  dbFieldDescriptor* inv = fd->inverseField;
  if (row == target || inv == nullptr || target == updatedRecordId_ || target >= currIndexUsed_ ||
      (workingEntry(target) & kNotRecordBits) != 0 || contains(removedIds_, target)) {
    return;
  }
  uint32_t n = 0, off = 0;
  const char* current = referencesRow(*this, target, inv, n, off);
  const bool isArray = inv->storedType != dbField_reference;
  if ((fd->indexFlags & CASCADE_DELETE) && (!isArray || n < 2)) {
    removeRecord(inv->ownerTable, target);
    return;
  }
  if (isArray) {
    for (uint32_t i = n; i-- > 0;) {
      if (get32(current, off + 4 * i) == row) {
        char* w = writableRecord(target);
        std::memmove(w + off + 4 * i, w + off + 4 * (i + 1), size_t(n - 1 - i) * 4);
        put32(w, uint32_t(inv->storedOffset), n - 1);
        break;
      }
    }
  } else if (get32(current, uint32_t(inv->storedOffset)) == row) {
    put32(writableRecord(target), uint32_t(inv->storedOffset), 0);
  }
  notifyCursors(target, false);
}
