#include "engine286/hash_index.h"

#include <cstring>

#include "engine286/database.h"
#include "engine286/field_type.h"

using namespace dbLayout;

namespace {

// The key of a stored row: its bytes and length.
struct RowKey {
  const byte* bytes;
  size_t size;
};

RowKey rowKey(dbDatabaseInternal* db, oid_t rowId, int type, size_t size, size_t offset) {
  const byte* row = reinterpret_cast<const byte*>(db->objectAddress(rowId));
  if (type == dbField_string) {
    uint32_t len = get32(row, uint32_t(offset));
    return RowKey{row + get32(row, uint32_t(offset + 4)), len > 0 ? len - 1 : 0};
  }
  return RowKey{row + offset, size};
}

char* bucketPage(dbDatabaseInternal* db, oid_t first, uint32_t bucket, bool writable) {
  oid_t page = first + bucket / 1024;
  return writable ? db->writableObject(page) : db->internalObjectAddress(page);
}

// Allocates `pages` zeroed bucket pages with consecutive ids in one
// page-aligned block; returns the first id.
oid_t newBucketPages(dbDatabaseInternal* db, uint32_t pages) {
  oid_t first = db->newObjectIds(pages);
  offs_t block = db->allocateSpace(pages * kPageSize);
  std::memset(db->baseAddress() + block, 0, size_t(pages) * kPageSize);
  for (uint32_t k = 0; k < pages; k++) db->setEntry(first + k, (block + k * kPageSize) | kPageObject);
  return first;
}

void freeBucketPages(dbDatabaseInternal* db, oid_t first, uint32_t pages) {
  for (uint32_t k = 0; k < pages; k++) db->freeInternalObject(first + k);
}

// Moves every item to a table of `newCount` buckets.
void rebuild(dbDatabaseInternal* db, oid_t hashId, uint32_t newCount) {
  const char* hdr = db->internalObjectAddress(hashId);
  const uint32_t oldCount = get32(hdr, dbHashIndex::kBucketCount);
  const oid_t oldFirst = get32(hdr, dbHashIndex::kFirstBucketPage);
  const uint32_t oldPages = (oldCount + 1) / 1024;
  const uint32_t newPages = (newCount + 1) / 1024;
  const oid_t newFirst = newBucketPages(db, newPages);
  uint32_t load = 0;
  for (uint32_t p = 0; p < oldPages; p++) {
    for (uint32_t slot = 0; slot < 1024; slot++) {
      oid_t item = get32(db->internalObjectAddress(oldFirst + p), slot * 4);
      while (item != 0) {
        const char* it = db->internalObjectAddress(item);
        oid_t next = get32(it, dbHashIndex::kItemNext);
        uint32_t b = get32(it, dbHashIndex::kItemHash) % newCount;
        char* page = bucketPage(db, newFirst, b, true);
        oid_t head = get32(page, (b % 1024) * 4);
        if (head == 0) load++;
        if (next != head) put32(db->writableObject(item), dbHashIndex::kItemNext, head);
        put32(bucketPage(db, newFirst, b, true), (b % 1024) * 4, item);
        item = next;
      }
    }
    db->freeInternalObject(oldFirst + p);
  }
  char* w = db->writableObject(hashId);
  put32(w, dbHashIndex::kBucketCount, newCount);
  put32(w, dbHashIndex::kLoadCounter, load);
  put32(w, dbHashIndex::kFirstBucketPage, newFirst);
}

}  // namespace

uint32_t dbHashIndex::hashCode(const void* key, size_t size) {
  const byte* p = static_cast<const byte*>(key);
  uint32_t h = 0;
  for (size_t i = 0; i < size; i++) h = h * 31 + p[i];
  return h;
}

uint32_t dbHashIndex::bucketCountFor(size_t expectedRows) {
  uint32_t count = 16383;
  while (expectedRows >= count && count < 0x3FFFFFFF) count = count * 2 + 1;
  return count;
}

oid_t dbHashIndex::create(dbDatabaseInternal* db, size_t expectedRows) {
  const uint32_t count = bucketCountFor(expectedRows);
  oid_t hashId = db->allocateInternalObject(kHashHeaderObject);
  oid_t first = newBucketPages(db, (count + 1) / 1024);
  char* hdr = db->internalObjectAddress(hashId);
  put32(hdr, kBucketCount, count);
  put32(hdr, kLoadCounter, 0);
  put32(hdr, kFirstBucketPage, first);
  return hashId;
}

void dbHashIndex::insert(dbDatabaseInternal* db, oid_t hashId, oid_t rowId, int keyType, size_t keySize, size_t keyOffset,
                         size_t growthBound) {
  RowKey key = rowKey(db, rowId, keyType, keySize, keyOffset);
  const uint32_t h = hashCode(key.bytes, key.size);
  const char* hdr = db->internalObjectAddress(hashId);
  uint32_t count = get32(hdr, kBucketCount);
  if (count < growthBound && uint64_t(get32(hdr, kLoadCounter)) * 2 / 3 > count) {
    rebuild(db, hashId, count * 2 + 1);
    hdr = db->internalObjectAddress(hashId);
    count = get32(hdr, kBucketCount);
  }
  const oid_t first = get32(hdr, kFirstBucketPage);
  const uint32_t b = h % count;
  oid_t item = db->allocateInternalObject(kHashItemObject);
  char* page = bucketPage(db, first, b, true);
  const oid_t head = get32(page, (b % 1024) * 4);
  char fresh[12];
  put32(fresh, kItemNext, head);
  put32(fresh, kItemRow, rowId);
  put32(fresh, kItemHash, h);
  const char* it = db->internalObjectAddress(item);
  db->writeThroughFile(size_t(it - db->baseAddress()), fresh, sizeof fresh);
  db->putWord(page, (b % 1024) * 4, item);
  if (head == 0) {
    const char* w = db->writableObject(hashId);
    db->putWord(w, kLoadCounter, get32(w, kLoadCounter) + 2);
  }
}

void dbHashIndex::remove(dbDatabaseInternal* db, oid_t hashId, oid_t rowId, int keyType, size_t keySize, size_t keyOffset) {
  RowKey key = rowKey(db, rowId, keyType, keySize, keyOffset);
  const uint32_t h = hashCode(key.bytes, key.size);
  const char* hdr = db->internalObjectAddress(hashId);
  const uint32_t count = get32(hdr, kBucketCount);
  assertOrThrow(count != 0);
  const oid_t first = get32(hdr, kFirstBucketPage);
  const uint32_t b = h % count;
  oid_t prev = 0;
  oid_t item = get32(bucketPage(db, first, b, false), (b % 1024) * 4);
  while (item != 0 && get32(db->internalObjectAddress(item), kItemRow) != rowId) {
    prev = item;
    item = get32(db->internalObjectAddress(item), kItemNext);
  }
  assertOrThrow(item != 0);
  const oid_t next = get32(db->internalObjectAddress(item), kItemNext);
  if (prev != 0) {
    db->putWord(db->writableObject(prev), kItemNext, next);
  } else {
    db->putWord(bucketPage(db, first, b, true), (b % 1024) * 4, next);
    if (next == 0) {
      const char* w = db->writableObject(hashId);
      db->putWord(w, kLoadCounter, get32(w, kLoadCounter) - 1);
    }
  }
  db->freeInternalObject(item);
}

void dbHashIndex::find(dbDatabaseInternal* db, oid_t hashId, dbSearchContext& sc) {
  const char* hdr = db->internalObjectAddress(hashId);
  const uint32_t count = get32(hdr, kBucketCount);
  if (count == 0) return;
  const bool isString = sc.type == dbField_string;
  const size_t keySize = isString ? std::strlen(static_cast<const char*>(sc.firstKey)) : sc.sizeofType;
  const uint32_t h = hashCode(sc.firstKey, keySize);
  const uint32_t b = h % count;
  oid_t item = get32(bucketPage(db, get32(hdr, kFirstBucketPage), b, false), (b % 1024) * 4);
  while (item != 0) {
    const char* it = db->internalObjectAddress(item);
    sc.probes += 1;
    const oid_t rowId = get32(it, kItemRow);
    const oid_t next = get32(it, kItemNext);
    if (get32(it, kItemHash) == h) {
      RowKey key = rowKey(db, rowId, sc.type, sc.sizeofType, sc.offs);
      bool equal = isString ? key.size == keySize && std::memcmp(key.bytes, sc.firstKey, keySize) == 0
                            : dbCompareKeys(sc.type, sc.sizeofType, sc.comparator, key.bytes, sc.firstKey) == 0;
      if (equal && (!sc.condition || sc.condition(rowId))) {
        if (!sc.add(rowId)) return;
      }
    }
    item = next;
  }
}

void dbHashIndex::clear(dbDatabaseInternal* db, oid_t hashId) {
  const char* hdr = db->internalObjectAddress(hashId);
  const uint32_t pages = (get32(hdr, kBucketCount) + 1) / 1024;
  const oid_t first = get32(hdr, kFirstBucketPage);
  for (uint32_t p = 0; p < pages; p++) {
    bool any = false;
    for (uint32_t slot = 0; slot < 1024; slot++) {
      oid_t item = get32(db->internalObjectAddress(first + p), slot * 4);
      any = any || item != 0;
      while (item != 0) {
        oid_t next = get32(db->internalObjectAddress(item), kItemNext);
        db->freeInternalObject(item);
        item = next;
      }
    }
    if (any) std::memset(db->writableObject(first + p), 0, kPageSize);
  }
  put32(db->writableObject(hashId), kLoadCounter, 0);
}

void dbHashIndex::drop(dbDatabaseInternal* db, oid_t hashId) {
  const char* hdr = db->internalObjectAddress(hashId);
  const uint32_t pages = (get32(hdr, kBucketCount) + 1) / 1024;
  const oid_t first = get32(hdr, kFirstBucketPage);
  for (uint32_t p = 0; p < pages; p++) {
    for (uint32_t slot = 0; slot < 1024; slot++) {
      oid_t item = get32(db->internalObjectAddress(first + p), slot * 4);
      while (item != 0) {
        oid_t next = get32(db->internalObjectAddress(item), kItemNext);
        db->freeInternalObject(item);
        item = next;
      }
    }
  }
  freeBucketPages(db, first, pages);
  db->freeInternalObject(hashId);
}

int dbCompareKeys(int type, size_t size, dbFieldDescriptor::KeyCompare comparator, const void* a, const void* b) {
  auto cmp = [](auto x, auto y) { return x < y ? -1 : x == y ? 0 : 1; };
  auto load = [](auto& v, const void* p) { std::memcpy(&v, p, sizeof v); };
  switch (type) {
    case dbField_bool:
      return cmp(*static_cast<const uint8_t*>(a), *static_cast<const uint8_t*>(b));
    case dbField_int1:
      return cmp(*static_cast<const int8_t*>(a), *static_cast<const int8_t*>(b));
    case dbField_int2: {
      int16_t x, y;
      load(x, a);
      load(y, b);
      return cmp(x, y);
    }
    case dbField_int4: {
      int32_t x, y;
      load(x, a);
      load(y, b);
      return cmp(x, y);
    }
    case dbField_int8: {
      int64_t x, y;
      load(x, a);
      load(y, b);
      return cmp(x, y);
    }
    case dbField_real4: {
      float x, y;
      load(x, a);
      load(y, b);
      return x > y ? 1 : x == y ? 0 : -1;
    }
    case dbField_real8: {
      double x, y;
      load(x, a);
      load(y, b);
      return x > y ? 1 : x == y ? 0 : -1;
    }
    case dbField_reference: {
      uint32_t x, y;
      load(x, a);
      load(y, b);
      return cmp(x, y);
    }
    case dbField_string: {
      int r = std::strcmp(static_cast<const char*>(a), static_cast<const char*>(b));
      return r < 0 ? -1 : r > 0 ? 1 : 0;
    }
    default:
      if (comparator != nullptr) return comparator(a, b, size);
      return std::memcmp(a, b, size);
  }
}
