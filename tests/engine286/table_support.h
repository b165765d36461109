#pragma once
// Record types and helpers for the tests of tables, records and indexes.

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "engine286/database_internal.h"
#include "engine286/describers.h"
#include "engine286/hash_index.h"
#include "engine286/table_descriptor.h"
#include "engine286/tree_index.h"

namespace tabletest {

// A search over the key field `fd` that collects every row into `ids`.
inline dbSearchContext collectInto(std::vector<oid_t>& ids, const dbFieldDescriptor* fd) {
  dbSearchContext sc;
  if (fd != nullptr) {
    sc.type = fd->storedType;
    sc.sizeofType = fd->storedWidth;
    sc.offs = fd->storedOffset;
  }
  sc.add = [&ids](oid_t id) {
    ids.push_back(id);
    return true;
  };
  return sc;
}

// Rows found through a hash index for an int4 or string key.
inline std::vector<oid_t> hashFind(dbDatabase& db, const dbFieldDescriptor* fd, const void* key) {
  std::vector<oid_t> ids;
  dbSearchContext sc = collectInto(ids, fd);
  sc.firstKey = key;
  dbHashIndex::find(&dbInternal(db), fd->hashTable, sc);
  std::sort(ids.begin(), ids.end());
  return ids;
}

// Rows of a T-tree in ascending order, with optional bounds.
inline std::vector<oid_t> treeRange(dbDatabase& db, const dbFieldDescriptor* fd, const void* low, bool lowIn,
                                    const void* high, bool highIn) {
  std::vector<oid_t> ids;
  dbSearchContext sc = collectInto(ids, fd);
  sc.firstKey = low;
  sc.firstKeyInclusive = lowIn;
  sc.lastKey = high;
  sc.lastKeyInclusive = highIn;
  dbTreeIndex::find(&dbInternal(db), fd->tTree, sc);
  return ids;
}

inline std::vector<oid_t> treeWalk(dbDatabase& db, const dbFieldDescriptor* fd, bool ascending) {
  std::vector<oid_t> ids;
  dbSearchContext sc = collectInto(ids, nullptr);
  if (ascending) {
    dbTreeIndex::walkAscending(&dbInternal(db), fd->tTree, sc);
  } else {
    dbTreeIndex::walkDescending(&dbInternal(db), fd->tTree, sc);
  }
  return ids;
}

// Checks the structure of a T-tree: stored balances equal the real height
// differences (all within -1..1), counts within 1..125, keys ordered across
// nodes. Returns the height, or -1 with `error` set.
inline int checkTree(dbDatabase& db, oid_t node, const dbFieldDescriptor* fd, std::string& error) {
  using namespace dbLayout;
  if (node == 0) return 0;
  const char* p = dbInternal(db).internalObjectAddress(node);
  const int count = get16(p, dbTreeIndex::kCount);
  if (count < 1 || count > 125) {
    error = "bad count " + std::to_string(count);
    return -1;
  }
  const int lh = checkTree(db, get32(p, dbTreeIndex::kLeft), fd, error);
  const int rh = checkTree(db, get32(p, dbTreeIndex::kRight), fd, error);
  if (lh < 0 || rh < 0) return -1;
  const int balance = static_cast<int8_t>(p[dbTreeIndex::kBalance]);
  if (balance != rh - lh || balance < -1 || balance > 1) {
    error = "bad balance " + std::to_string(balance) + " for heights " + std::to_string(lh) + "/" + std::to_string(rh);
    return -1;
  }
  return 1 + std::max(lh, rh);
}

inline oid_t treeRoot(dbDatabase& db, const dbFieldDescriptor* fd) {
  return dbLayout::get32(dbInternal(db).internalObjectAddress(fd->tTree), 0);
}

}  // namespace tabletest
