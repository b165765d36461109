#pragma once
// The hash index of a field: a header object (bucket count 2^k - 1, load
// counter, first bucket page), bucket pages of 1024 u32 slots with consecutive
// ids, and items (next item, row id, hash code) chained from their bucket, newest
// first. Every change follows the copy-on-write rules of the transaction.
//
// The key of a string field is its characters without the NUL; of any other
// field its stored bytes. Hash code: h = h * 31 + byte over the key; bucket =
// h mod bucket count.

#include <cstddef>
#include <cstdint>

#include "engine286/file_layout.h"
#include "engine286/index_search.h"
#include "engine286/types.h"

class dbDatabaseInternal;

class dbHashIndex {
 public:
  static uint32_t hashCode(const void* key, size_t size);
  // Bucket count for an expected number of rows: 16383, doubled (2n + 1) while
  // the row count is at least the bucket count.
  static uint32_t bucketCountFor(size_t expectedRows);

  static oid_t create(dbDatabaseInternal* db, size_t expectedRows);
  // `growthBound`: the table's row count on insert, twice it when an index is
  // built for existing rows, 0 (no growth) on update. Before the new item goes
  // in, an index with fewer buckets than the bound doubles them (2n + 1, once)
  // when more than three quarters of its buckets are in use or the bound is
  // more than eight times its bucket count.
  static void insert(dbDatabaseInternal* db, oid_t hashId, oid_t rowId, int keyType, size_t keySize, size_t keyOffset,
                     size_t growthBound);
  // checkFailed when the row is not in the index.
  static void remove(dbDatabaseInternal* db, oid_t hashId, oid_t rowId, int keyType, size_t keySize, size_t keyOffset);
  static void find(dbDatabaseInternal* db, oid_t hashId, dbSearchContext& sc);
  static void clear(dbDatabaseInternal* db, oid_t hashId);
  static void drop(dbDatabaseInternal* db, oid_t hashId);

  // Walking a chain, checked: the first item of the bucket of hash code `h`
  // (header and bucket page reached as stored links, the bucket count one the
  // index can have), and each item with the walk's steps counted
  // (dbDatabaseInternal::walkStep). A damaged link is a damaged file.
  static oid_t chainHead(const dbDatabaseInternal* db, oid_t hashId, uint32_t h);
  static const char* chainItem(const dbDatabaseInternal* db, oid_t item, uint64_t& steps);

  // Stored layout of the header and of an item (see file_layout.h).
  static constexpr uint32_t kBucketCount = dbLayout::kHashBucketCount, kLoadCounter = dbLayout::kHashLoadCounter,
                            kFirstBucketPage = dbLayout::kHashFirstBucketPage;
  static constexpr uint32_t kItemNext = dbLayout::kHashItemNext, kItemRow = dbLayout::kHashItemRow,
                            kItemHash = dbLayout::kHashItemCode;
};
