#include "engine286/hash_index.h"

#include <cstring>

#include "engine286/database_internal.h"
#include "engine286/field_type.h"

using namespace dbLayout;

namespace {

using H = dbHashIndex;

// Rows per bucket past which an index grows whatever its load counter says.
constexpr uint64_t kMostRowsPerBucket = 8;

// The header of a hash index reached through a stored link: its bucket count
// must be one the index can have (2^k - 1, whole bucket pages).
struct Header {
  uint32_t count, load;
  oid_t first;
  uint32_t pages() const { return (count + 1) / kHashBucketsPerPage; }
};

Header headerOf(const dbDatabaseInternal* db, oid_t hashId) {
  const char* hdr = db->linkedObject(hashId, kHashHeaderObject);
  const Header h{get32(hdr, H::kBucketCount), get32(hdr, H::kLoadCounter), get32(hdr, H::kFirstBucketPage)};
  if (h.count < 1023 || (h.count & (h.count + 1)) != 0) {
    db->reportCorruption("hash index %u has %u buckets", hashId, h.count);
  }
  return h;
}

// The bucket page holding `bucket`, reached as a stored link.
char* bucketPage(dbDatabaseInternal* db, oid_t first, uint32_t bucket, bool writable) {
  const oid_t page = first + bucket / kHashBucketsPerPage;
  char* p = db->linkedObject(page, kPageObject);
  return writable ? db->writableObject(page) : p;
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

// Calls `visit(item, next)` for every item of every chain, each item checked
// and the whole walk bounded by the object count; `pageDone(page)` after the
// chains of each bucket page.
template <class Visit, class PageDone>
void forEachItem(dbDatabaseInternal* db, const Header& h, Visit&& visit, PageDone&& pageDone) {
  uint64_t steps = 0;
  for (uint32_t p = 0; p < h.pages(); p++) {
    const oid_t page = h.first + p;
    for (uint32_t slot = 0; slot < kHashBucketsPerPage; slot++) {
      oid_t item = get32(db->linkedObject(page, kPageObject), slot * 4);
      while (item != 0) {
        const oid_t next = get32(H::chainItem(db, item, steps), H::kItemNext);
        visit(item, next);
        item = next;
      }
    }
    pageDone(page);
  }
}

// Moves every item to a table of `newCount` buckets.
void rebuild(dbDatabaseInternal* db, oid_t hashId, uint32_t newCount) {
  const Header old = headerOf(db, hashId);
  const oid_t newFirst = newBucketPages(db, (newCount + 1) / kHashBucketsPerPage);
  uint32_t load = 0;
  forEachItem(
      db, old,
      [&](oid_t item, oid_t next) {
        const uint32_t b = get32(db->internalObjectAddress(item), H::kItemHash) % newCount;
        char* page = bucketPage(db, newFirst, b, true);
        const oid_t head = get32(page, (b % kHashBucketsPerPage) * 4);
        if (head == 0) load++;
        if (next != head) put32(db->writableObject(item), H::kItemNext, head);
        put32(bucketPage(db, newFirst, b, true), (b % kHashBucketsPerPage) * 4, item);
      },
      [&](oid_t page) { db->freeInternalObject(page); });
  char* w = db->writableObject(hashId);
  put32(w, H::kBucketCount, newCount);
  put32(w, H::kLoadCounter, load);
  put32(w, H::kFirstBucketPage, newFirst);
}

}  // namespace

const byte* dbStoredKey(const dbDatabaseInternal* db, oid_t rowId, int type, size_t width, size_t offset,
                        size_t* length) {
  const byte* row = reinterpret_cast<const byte*>(db->linkedObject(rowId, kRowObject));
  const uint64_t rowSize = get32(row, kRowSize);
  if (type == dbField_string) {
    if (offset + 8 <= rowSize) {
      const uint64_t len = get32(row, uint32_t(offset)), at = get32(row, uint32_t(offset + 4));
      if (len >= 1 && at >= kRowFrameSize && at + len <= rowSize && row[at + len - 1] == 0) {
        if (length != nullptr) *length = size_t(len - 1);
        return row + at;
      }
    }
  } else if (offset + width <= rowSize) {
    if (length != nullptr) *length = width;
    return row + offset;
  }
  db->reportCorruption("row %u does not hold its key at %zu", rowId, offset);
}

oid_t dbHashIndex::chainHead(const dbDatabaseInternal* db, oid_t hashId, uint32_t h) {
  const Header hdr = headerOf(db, hashId);
  const uint32_t b = h % hdr.count;
  return get32(db->linkedObject(hdr.first + b / kHashBucketsPerPage, kPageObject), (b % kHashBucketsPerPage) * 4);
}

const char* dbHashIndex::chainItem(const dbDatabaseInternal* db, oid_t item, uint64_t& steps) {
  db->walkStep(steps, item);
  return db->linkedObject(item, kHashItemObject);
}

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
  oid_t first = newBucketPages(db, (count + 1) / kHashBucketsPerPage);
  char* hdr = db->internalObjectAddress(hashId);
  put32(hdr, kBucketCount, count);
  put32(hdr, kLoadCounter, 0);
  put32(hdr, kFirstBucketPage, first);
  return hashId;
}

void dbHashIndex::insert(dbDatabaseInternal* db, oid_t hashId, oid_t rowId, int keyType, size_t keySize, size_t keyOffset,
                         size_t growthBound) {
  size_t length = 0;
  const byte* key = dbStoredKey(db, rowId, keyType, keySize, keyOffset, &length);
  const uint32_t h = hashCode(key, length);
  Header hdr = headerOf(db, hashId);
  // The load counter (2 for each bucket taken into use) calls for growth when
  // more than three quarters of the buckets are in use, which well-spread
  // keys reach at about 1.4 rows per bucket. It misses keys whose codes share
  // a factor with the bucket count: an int4 below 2^24 has a code that is a
  // multiple of 31, and 31 divides 32767, so numbered keys (order numbers) use
  // one bucket in 31, never reach that share, and their chains grow with the
  // table. So the index also grows while it holds more than eight rows per
  // bucket: few enough for a short walk, while its bucket pages stay few (a
  // commit copies the page of each bucket it puts an item into).
  const bool crowded =
      uint64_t(hdr.load) * 2 / 3 > hdr.count || growthBound > kMostRowsPerBucket * uint64_t(hdr.count);
  if (hdr.count < growthBound && crowded) {
    rebuild(db, hashId, hdr.count * 2 + 1);
    hdr = headerOf(db, hashId);
  }
  const uint32_t b = h % hdr.count;
  oid_t item = db->allocateInternalObject(kHashItemObject);
  char* page = bucketPage(db, hdr.first, b, true);
  const oid_t head = get32(page, (b % kHashBucketsPerPage) * 4);
  char fresh[12];
  put32(fresh, kItemNext, head);
  put32(fresh, kItemRow, rowId);
  put32(fresh, kItemHash, h);
  const char* it = db->internalObjectAddress(item);
  db->writeThroughFile(size_t(it - db->baseAddress()), fresh, sizeof fresh);
  db->putWord(page, (b % kHashBucketsPerPage) * 4, item);
  if (head == 0) {
    const char* w = db->writableObject(hashId);
    db->putWord(w, kLoadCounter, get32(w, kLoadCounter) + 2);
  }
}

void dbHashIndex::remove(dbDatabaseInternal* db, oid_t hashId, oid_t rowId, int keyType, size_t keySize, size_t keyOffset) {
  size_t length = 0;
  const byte* key = dbStoredKey(db, rowId, keyType, keySize, keyOffset, &length);
  const uint32_t h = hashCode(key, length);
  const Header hdr = headerOf(db, hashId);
  const uint32_t b = h % hdr.count;
  uint64_t steps = 0;
  oid_t prev = 0;
  oid_t item = get32(bucketPage(db, hdr.first, b, false), (b % kHashBucketsPerPage) * 4);
  while (item != 0 && get32(chainItem(db, item, steps), kItemRow) != rowId) {
    prev = item;
    item = get32(db->internalObjectAddress(item), kItemNext);
  }
  if (item == 0) db->reportCorruption("row %u is missing from hash index %u", rowId, hashId);
  const oid_t next = get32(db->internalObjectAddress(item), kItemNext);
  if (prev != 0) {
    db->putWord(db->writableObject(prev), kItemNext, next);
  } else {
    db->putWord(bucketPage(db, hdr.first, b, true), (b % kHashBucketsPerPage) * 4, next);
    if (next == 0) {
      const char* w = db->writableObject(hashId);
      db->putWord(w, kLoadCounter, get32(w, kLoadCounter) - 1);
    }
  }
  db->freeInternalObject(item);
}

void dbHashIndex::find(dbDatabaseInternal* db, oid_t hashId, dbSearchContext& sc) {
  const bool isString = sc.type == dbField_string;
  const size_t keySize = isString ? std::strlen(static_cast<const char*>(sc.firstKey)) : sc.sizeofType;
  const uint32_t h = hashCode(sc.firstKey, keySize);
  uint64_t steps = 0;
  oid_t item = chainHead(db, hashId, h);
  while (item != 0) {
    const char* it = chainItem(db, item, steps);
    sc.probes += 1;
    const oid_t rowId = get32(it, kItemRow);
    const oid_t next = get32(it, kItemNext);
    if (get32(it, kItemHash) == h) {
      size_t length = 0;
      const byte* key = dbStoredKey(db, rowId, sc.type, sc.sizeofType, sc.offs, &length);
      // The code is over the key's bytes, so equal keys are equal bytes
      // (raw binary keys compare by the field's own comparison).
      const bool equal = length == keySize &&
                         (sc.type == dbField_rawBinary && sc.comparator != nullptr
                              ? sc.comparator(key, sc.firstKey, keySize) == 0
                              : std::memcmp(key, sc.firstKey, keySize) == 0);
      if (equal && (!sc.condition || sc.condition(rowId))) {
        if (!sc.add(rowId)) return;
      }
    }
    item = next;
  }
}

void dbHashIndex::clear(dbDatabaseInternal* db, oid_t hashId) {
  bool any = false;
  forEachItem(
      db, headerOf(db, hashId),
      [&](oid_t item, oid_t) {
        any = true;
        db->freeInternalObject(item);
      },
      [&](oid_t page) {
        if (any) std::memset(db->writableObject(page), 0, kPageSize);
        any = false;
      });
  put32(db->writableObject(hashId), kLoadCounter, 0);
}

void dbHashIndex::drop(dbDatabaseInternal* db, oid_t hashId) {
  forEachItem(
      db, headerOf(db, hashId), [&](oid_t item, oid_t) { db->freeInternalObject(item); },
      [&](oid_t page) { db->freeInternalObject(page); });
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
    case dbField_reference:
    case dbField_array: {  // an array by its element count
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
