// Schema binding at open: every registered table descriptor is matched with
// its stored description (created, converted or redescribed when needed) and
// its indexes are brought in line with the fields that ask for them.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine286/database_internal.h"
#include "engine286/field_type.h"
#include "engine286/hash_index.h"
#include "engine286/table_descriptor.h"
#include "engine286/tree_index.h"

using namespace dbLayout;

namespace {

// Structure fields are the only kind this excludes, so alterIndexes leaves them alone whatever
// their flags ask for.
bool isIndexable(const dbFieldDescriptor* fd) { return fd->storedType != dbField_structure; }

// Puts a field on the table's hashed or indexed list when it is not there yet.
void joinList(dbFieldDescriptor*& head, dbFieldDescriptor* dbFieldDescriptor::*link, dbFieldDescriptor* fd) {
  // Walks the list through the member pointer `link`, so the same function serves both the hashed
  // and the indexed list. It returns early when `fd` is already a member, which keeps a field from
  // being linked twice and its link from forming a cycle.
  dbFieldDescriptor** tail = &head;
  for (; *tail != nullptr; tail = &((*tail)->*link)) {
    if (*tail == fd) return;
  }
  *tail = fd;
  // The appended field becomes the tail, so its link is cleared even if it still holds a value
  // from an earlier binding.
  fd->*link = nullptr;
}

// The stored name length counts the terminating zero, so a length of 7 yields six characters such
// as "Person"; a length of 0 or 1 yields the empty string.
std::string tableNameOf(const char* row) {
  uint32_t len = get32(row, kTableName);
  return len > 1 ? std::string(row + get32(row, kTableName + 4), len - 1) : std::string();
}

}  // namespace

bool dbDatabaseInternal::bindSchema(bool creationAllowed) {
  // A read-only database takes only the read lock; a later step that must write takes the write
  // lock itself.
  if (!acquireLock(isReadOnly() ? readLock : writeLock)) return false;
  tables_ = nullptr;
  oid_t searchFrom = 0;
  // Every registered descriptor is bound except one fixed to a different database object.
  for (dbTableDescriptor* desc = dbTableDescriptor::registeredTables(); desc != nullptr; desc = desc->nextRegistered) {
    if (desc->fixedDatabase && desc->database != &owner_) continue;
    // One failing table undoes the whole binding: the transaction is rolled back and every table
    // bound so far is detached again.
    if (!bindTable(desc, creationAllowed, searchFrom)) {
      rollback();
      unbindTables();
      return false;
    }
  }
  // Inverse references are checked only after the loop, when every table they may point at is
  // bound.
  for (dbTableDescriptor* desc = tables_; desc != nullptr; desc = desc->nextBound) desc->checkInverseReferences();
  commit();
  return true;
}

// searchFrom carries the stored row of the previously found table from one call to the next.
// Descriptors registered in the same order as the stored tables are therefore each found on the
// first comparison.
bool dbDatabaseInternal::bindTable(dbTableDescriptor* desc, bool creationAllowed, oid_t& searchFrom) {
  // Index ids and the updated mark left by an earlier binding are cleared; only a matching stored
  // description sets the ids again here.
  for (dbFieldDescriptor* fd = desc->firstField; fd != nullptr; fd = fd->nextInTable) {
    fd->hashTable = 0;
    fd->tTree = 0;
    fd->attr &= ~dbAttr_updated;
  }
  const char* meta = objectAddress(kMetatableId);
  const uint32_t nTables = get32(meta, kTableNRows);
  oid_t found = 0;
  // The search starts just after the previous hit and wraps to the first row when it runs off the
  // end, comparing at most nTables names. With tables A, B, C stored and A just found, B is the
  // first name tried.
  oid_t t = searchFrom != 0 ? nextRow(searchFrom) : 0;
  for (uint32_t i = 0; i < nTables; i++) {
    // Also reached on the first pass when no table was found before.
    if (t == 0) t = get32(objectAddress(kMetatableId), kTableFirstRow);
    if (tableNameOf(objectAddress(t)) == desc->name) {
      found = t;
      break;
    }
    t = nextRow(t);
  }
  if (found != 0) {
    searchFrom = found;
    const byte* stored = reinterpret_cast<const byte*>(objectAddress(found));
    // A matching description takes the index ids from the stored field entries, which lie
    // kFieldEntrySize apart in the descriptor's field order.
    if (desc->matches(stored)) {
      const byte* entry = stored + get32(stored, kTableFields + 4);
      for (dbFieldDescriptor* fd = desc->firstField; fd != nullptr; fd = fd->nextInTable, entry += kFieldEntrySize) {
        fd->hashTable = get32(entry, kFieldHashTable);
        fd->tTree = get32(entry, kFieldTTree);
      }
      desc->tableOid = found;
    } else {
      // Without permission to create, a changed class fails the open, and bindSchema then rolls
      // back and unbinds.
      if (!creationAllowed) {
        reportError(openFailed, "Incompatible class definition in application");
        return false;
      }
      acquireLock(writeLock);
      modified_ = true;
      // Rows exist, so each must be rewritten to the new layout unless prepareConversion reports
      // the layout unchanged.
      if (get32(stored, kTableNRows) != 0) {
        // A conversion the stored description refuses is found on a copy,
        // before anything of the file is changed.
        std::vector<byte> copy(stored, stored + get32(stored, kRowSize));
        desc->prepareConversion(copy.data(), allowDroppedFields_);
        byte* writable = reinterpret_cast<byte*>(writableRecord(found));
        // Its result decides whether convertTable touches the rows at all.
        const bool sameLayout = desc->prepareConversion(writable, allowDroppedFields_);
        desc->tableOid = rewriteDescription(desc, found);
        convertTable(desc, found, sameLayout);
      } else {
        // Without rows there is nothing to convert: the description is
        // replaced and its indexes are made anew.
        desc->tableOid = rewriteDescription(desc, found);
      }
      // An index present in the file is kept even when the type stopped asking.
      for (dbFieldDescriptor* fd = desc->firstField; fd != nullptr; fd = fd->nextInTable) {
        // A tree index takes precedence: a field with both ids gets only INDEXED and joins only
        // the indexed list, which joinList keeps free of duplicates.
        if (fd->tTree != 0) {
          fd->indexFlags |= INDEXED;
          joinList(desc->indexedFields, &dbFieldDescriptor::nextTreeKey, fd);
        } else if (fd->hashTable != 0) {
          fd->indexFlags |= HASHED;
          joinList(desc->hashedFields, &dbFieldDescriptor::nextHashKey, fd);
        }
      }
    }
  } else {
    if (isReadOnly()) {
      reportError(openFailed, "New table definition can not be added to read only database");
      return false;
    }
    acquireLock(writeLock);
    // A new table becomes one more row of the metatable, sized for its description.
    const oid_t id = newRow(kMetatableId, desc->storedSize());
    desc->storeDescription(reinterpret_cast<byte*>(objectAddress(id)));
    desc->tableOid = id;
    modified_ = true;
  }
  // A descriptor fixed to a database keeps it; any other is tied to this one.
  if (!desc->fixedDatabase) desc->database = &owner_;
  // Bound descriptors form a list headed by tables_, in reverse order of binding.
  desc->nextBound = tables_;
  tables_ = desc;
  // A read-only open keeps the stored indexes as they are; otherwise the indexes are made to
  // follow the fields' flags.
  if (!isReadOnly() && !alterIndexes(desc, creationAllowed)) {
    reportError(openFailed, "Failed to alter indices with active applications");
    return false;
  }
  return true;
}

// Stores the descriptor's description over the stored one (keeping the row
// list and count) and drops the indexes the old entries still name.
oid_t dbDatabaseInternal::rewriteDescription(dbTableDescriptor* desc, oid_t tableRow) {
  // The row count and both list ends are saved first and written back after storeDescription, so
  // the rows stay attached to the table.
  const char* old = objectAddress(tableRow);
  const uint32_t nRows = get32(old, kTableNRows);
  const oid_t first = get32(old, kTableFirstRow), last = get32(old, kTableLastRow);
  const uint32_t nFields = get32(old, kTableFields);
  const uint32_t entries = get32(old, kTableFields + 4);
  // Every index the old field entries name is dropped; alterIndexes later creates whatever the new
  // flags ask for, because the ids it sees are 0.
  for (uint32_t k = 0; k < nFields; k++) {
    const char* entry = objectAddress(tableRow) + entries + k * kFieldEntrySize;
    const oid_t hash = get32(entry, kFieldHashTable), tree = get32(entry, kFieldTTree);
    if (hash != 0) dbHashIndex::drop(this, hash);
    if (tree != 0) dbTreeIndex::drop(this, tree);
  }
  // putRecord gives a row of the new description's size under the same id, which is returned
  // unchanged.
  char* row = putRecord(tableRow, desc->storedSize());
  desc->storeDescription(reinterpret_cast<byte*>(row));
  put32(row, kTableNRows, nRows);
  put32(row, kTableFirstRow, first);
  put32(row, kTableLastRow, last);
  return tableRow;
}

void dbDatabaseInternal::convertTable(dbTableDescriptor* desc, oid_t tableRow, bool sameLayout) {
  // Nothing is converted when prepareConversion found the layout unchanged or the descriptor has
  // no field list.
  if (sameLayout || desc->fieldList == nullptr) return;
  uint64_t steps = 0;
  for (oid_t id = get32(objectAddress(tableRow), kTableFirstRow); id != 0;) {
    walkStep(steps, id);
    const char* old = linkedObject(id, kRowObject);
    const uint32_t oldSize = get32(old, kRowSize);
    const oid_t next = get32(old, kRowNext), prev = get32(old, kRowPrev);
    // The converted size is computed from the old row itself, not only from fixedSize.
    const size_t size = desc->fieldList->storedRecordSize(reinterpret_cast<const byte*>(old), desc->fixedSize);
    // A size beyond 32 bits cannot be stored in the row header and is reported as corruption.
    if (size > UINT32_MAX) reportCorruption("row %u of table %s does not fit its stored description", id, desc->name);
    const uint32_t entry = workingEntry(id);
    // A row unchanged since the last commit may not be written over, so it always gets new space.
    const bool committed = isUnchangedSinceCommit(id);
    // A row changed in this transaction whose size stays the same is converted in place through a
    // scratch buffer, since the conversion reads the old row while it writes.
    if (!committed && oldSize == size) {
      dbSmallBuffer buf(size);
      std::memset(buf.base(), 0, size);
      desc->fieldList->convertStoredRow(reinterpret_cast<byte*>(buf.base()), reinterpret_cast<const byte*>(old),
                                        desc->fixedSize);
      // Only the part after the row frame is copied back, so the stored size and the next and
      // previous links stay as they were.
      std::memcpy(objectAddress(id) + kRowFrameSize, buf.base() + kRowFrameSize, size - kRowFrameSize);
    } else {
      if (committed) markIndexPageDirty(id);
      // New space is sized to the converted row; the conversion reads the old row at its previous
      // position, and the header is filled in afterwards.
      const offs_t pos = allocateSpace(uint32_t(size));
      char* row = base_ + pos;
      std::memset(row, 0, size);
      desc->fieldList->convertStoredRow(reinterpret_cast<byte*>(row), reinterpret_cast<const byte*>(base_ + entry),
                                        desc->fixedSize);
      put32(row, kRowSize, uint32_t(size));
      put32(row, kRowNext, next);
      put32(row, kRowPrev, prev);
      // The object id now points at the new copy, so the row list needs no relinking.
      setEntry(id, pos);
      // Space of a row changed in this transaction is freed; a committed row's old space is left
      // as it is.
      if (!committed) freeSpace(entry, oldSize);
    }
    id = next;
  }
}

bool dbDatabaseInternal::alterIndexes(dbTableDescriptor* desc, bool creationAllowed) {
  // True when this transaction wrote the table's description row, as bindTable does on create or
  // conversion.
  const bool descriptionChanged = !isUnchangedSinceCommit(desc->tableOid);
  const uint32_t nRows = get32(objectAddress(desc->tableOid), kTableNRows);
  std::vector<dbFieldDescriptor*> newHash, newTree;
  for (dbFieldDescriptor* fd = desc->firstField; fd != nullptr; fd = fd->nextInTable) {
    if (!isIndexable(fd)) continue;
    const bool wantsHash = (fd->indexFlags & HASHED) != 0;
    const bool wantsTree = (fd->indexFlags & INDEXED) != 0;
    // A field may need both, for example a wanted hash that is missing while an unwanted tree is
    // still present.
    const bool needCreate = (wantsHash && fd->hashTable == 0) || (wantsTree && fd->tTree == 0);
    const bool needDrop = (!wantsHash && fd->hashTable != 0) || (!wantsTree && fd->tTree != 0);
    if (!needCreate && !needDrop) continue;
    // Another process may be using the table: creating is allowed only on a
    // table this transaction redescribed, dropping never.
    if (!creationAllowed && (needDrop || !descriptionChanged)) return false;
    acquireLock(writeLock);
    if (wantsHash && fd->hashTable == 0) {
      // A new hash table is sized from the current row count.
      fd->hashTable = dbHashIndex::create(this, nRows);
      newHash.push_back(fd);
    } else if (!wantsHash) {
      fd->hashTable = 0;  // dropped below, with its stored entry
    }
    if (wantsTree && fd->tTree == 0) {
      fd->tTree = dbTreeIndex::create(this);
      newTree.push_back(fd);
    } else if (!wantsTree) {
      fd->tTree = 0;
    }
    // The mark is set while the new indexes are filled and cleared on every field once they are.
    if (needCreate) fd->indexFlags |= DB_FIELD_CREATED_INDEX;
  }
  if (!newHash.empty() || !newTree.empty()) {
    uint64_t steps = 0;
    // One pass over the rows fills every new index; each hash insert is given twice the row count.
    for (oid_t id = get32(objectAddress(desc->tableOid), kTableFirstRow); id != 0; id = nextLinkedRow(id, steps)) {
      for (dbFieldDescriptor* fd : newHash) {
        dbHashIndex::insert(this, fd->hashTable, id, fd->storedType, fd->storedWidth, fd->storedOffset, 2 * size_t(nRows));
      }
      for (dbFieldDescriptor* fd : newTree) {
        dbTreeIndex::insert(this, fd->tTree, id, fd->storedType, fd->storedWidth, fd->keyCompare, fd->storedOffset);
      }
    }
    for (dbFieldDescriptor* fd = desc->firstField; fd != nullptr; fd = fd->nextInTable) {
      fd->indexFlags &= ~DB_FIELD_CREATED_INDEX;
    }
  }
  // Bring the stored entries in line, dropping indexes nobody keeps.
  uint32_t k = 0;
  for (dbFieldDescriptor* fd = desc->firstField; fd != nullptr; fd = fd->nextInTable, k++) {
    // The row is looked up on each pass, since the previous pass may have written through
    // writableRecord.
    const char* row = objectAddress(desc->tableOid);
    const uint32_t entry = get32(row, kTableFields + 4) + k * kFieldEntrySize;
    const oid_t hash = get32(row, entry + kFieldHashTable), tree = get32(row, entry + kFieldTTree);
    // Example: a field that stopped asking for a hash has fd->hashTable 0 while its entry still
    // names a table, so that table is dropped and 0 is stored.
    if (hash != fd->hashTable) {
      if (hash != 0) dbHashIndex::drop(this, hash);
      put32(writableRecord(desc->tableOid), entry + kFieldHashTable, fd->hashTable);
    }
    if (tree != fd->tTree) {
      if (tree != 0) dbTreeIndex::drop(this, tree);
      put32(writableRecord(desc->tableOid), entry + kFieldTTree, fd->tTree);
    }
  }
  return true;
}

void dbDatabaseInternal::unbindTables() {
  dbTableDescriptor* desc = tables_;
  // The list is detached first; each descriptor is then reset, so a later bind starts from
  // scratch.
  tables_ = nullptr;
  while (desc != nullptr) {
    dbTableDescriptor* next = desc->nextBound;
    desc->tableOid = 0;
    desc->nextBound = nullptr;
    // Cloned descriptors belong to this list and are deleted. Registered ones are kept, and unless
    // they are fixed to a database they lose their database pointer.
    if (desc->clonedFrom != nullptr) {
      delete desc;
    } else if (!desc->fixedDatabase) {
      desc->database = nullptr;
    }
    desc = next;
  }
}
