#pragma once
// The T-tree index of a field: a header object holding the root node's id and
// nodes of 512 bytes (left child, right child, height balance, item count and up
// to 125 row ids sorted by key). Keys are read from the rows. Every change
// follows the copy-on-write rules of the transaction.

#include <cstddef>
#include <cstdint>

#include "engine286/file_layout.h"
#include "engine286/index_search.h"
#include "engine286/types.h"

class dbDatabaseInternal;

class dbTreeIndex {
 public:
  static oid_t create(dbDatabaseInternal* db);
  static void insert(dbDatabaseInternal* db, oid_t treeId, oid_t rowId, int keyType, size_t keySize,
                     dbFieldDescriptor::KeyCompare comparator, size_t keyOffset);
  // checkFailed when the row is not in the tree.
  static void remove(dbDatabaseInternal* db, oid_t treeId, oid_t rowId, int keyType, size_t keySize,
                     dbFieldDescriptor::KeyCompare comparator, size_t keyOffset);
  // Rows whose keys lie in [firstKey, lastKey] (bounds optional, each inclusive
  // or exclusive), in ascending key order.
  static void find(dbDatabaseInternal* db, oid_t treeId, dbSearchContext& sc);
  // Every row in key order (or reverse), filtered by sc.condition when set;
  // only sc.condition and sc.add are used.
  static void walkAscending(dbDatabaseInternal* db, oid_t treeId, dbSearchContext& sc);
  static void walkDescending(dbDatabaseInternal* db, oid_t treeId, dbSearchContext& sc);
  static void clear(dbDatabaseInternal* db, oid_t treeId);
  static void drop(dbDatabaseInternal* db, oid_t treeId);

  // Walking a tree, checked: the root named by the header and each node
  // reached as a stored link holding 1 to kPageItems items. A Level is held
  // while a walk is at a node: a walk deeper than kMaxDepth (more than any
  // balanced tree of 2^32 nodes) or visiting more nodes than there are object
  // ids follows damaged links. Either is a damaged file.
  static oid_t rootOf(const dbDatabaseInternal* db, oid_t treeId);
  static const char* node(const dbDatabaseInternal* db, oid_t node);
  static constexpr int kMaxDepth = 128;
  struct Bounds {
    const dbDatabaseInternal* db;
    uint64_t steps = 0;
    int depth = 0;
  };
  class Level {
   public:
    Level(Bounds& bounds, oid_t node);
    ~Level() { bounds_.depth--; }
    Level(const Level&) = delete;
    Level& operator=(const Level&) = delete;

   private:
    Bounds& bounds_;
  };

  static constexpr int kPageItems = int(dbLayout::kTreeNodeCapacity);
  static constexpr int kBorrowThreshold = 123;  // a node this full or less borrows on removal
  // Stored layout of a node (see file_layout.h).
  static constexpr uint32_t kLeft = dbLayout::kTreeNodeLeft, kRight = dbLayout::kTreeNodeRight,
                            kBalance = dbLayout::kTreeNodeBalance, kCount = dbLayout::kTreeNodeCount,
                            kItems = dbLayout::kTreeNodeItems;
};
