#pragma once
// Byte layout of the database file. Every offset and width here is part of the
// stored format; nothing is derived from the layout of C++ structs in memory.
// All integers are little-endian and read or written through the helpers below.

#include <bit>
#include <cstdint>
#include <cstring>

static_assert(std::endian::native == std::endian::little, "the stored format is little-endian");

#include "engine286/types.h"
using offs_t = uint32_t;

namespace dbLayout {

constexpr uint32_t kPageSize = 4096;
constexpr uint32_t kQuantum = 16;
constexpr uint32_t kQuantumBits = 4;

// Header at offset 0.
constexpr uint32_t kHdrFileSize = 0;
constexpr uint32_t kHdrCurrentRoot = 4;
constexpr uint32_t kHdrDirtyFlag = 8;
constexpr uint32_t kHdrInitializedFlag = 12;
constexpr uint32_t kHdrRoots = 16;  // two roots of kRootSize bytes
constexpr uint32_t kHdrFormatMajor = 64;
constexpr uint32_t kHdrFormatMinor = 68;
constexpr uint32_t kHeaderSize = 72;
constexpr uint32_t kFormatMajor = 2;
constexpr uint32_t kFormatMinor = 86;

// Root record fields (offsets inside one root).
constexpr uint32_t kRootSize = 24;
constexpr uint32_t kRootIndexOffset = 0;
constexpr uint32_t kRootShadowIndexOffset = 4;
constexpr uint32_t kRootIndexCapacity = 8;
constexpr uint32_t kRootShadowIndexCapacity = 12;
constexpr uint32_t kRootUsedEntries = 16;
constexpr uint32_t kRootFreeIdList = 20;

// Object index entries.
constexpr uint32_t kFreeEntry = 0x80000000u;
constexpr uint32_t kInternalBits = 7;
constexpr uint32_t kNotRecordBits = 0x80000007u;
enum ObjectKind : uint32_t {
  kRowObject = 0,
  kPageObject = 1,
  kTreeHeaderObject = 2,
  kTreeNodeObject = 3,
  kHashHeaderObject = 4,
  kHashItemObject = 5,
  kArrayPageObject = 6,
};
// Fixed size of an internal object by kind (0 for rows: their size is in their frame).
constexpr uint32_t kKindSize[8] = {0, 4096, 4, 512, 12, 12, 4096, 0};
// What each kind is called in messages about a damaged file.
inline constexpr const char* kKindNames[8] = {"row",        "page",            "tree index", "tree index node",
                                              "hash index", "hash index item", "array page", "object of kind 7"};

// Reserved ids.
constexpr oid_t kNullId = 0;
constexpr oid_t kMetatableId = 1;
constexpr oid_t kFirstBitmapPageId = 2;
constexpr uint32_t kBitmapPages = 8192;
constexpr oid_t kFirstUserId = kFirstBitmapPageId + kBitmapPages;  // 8194
constexpr uint32_t kBitmapPageCoverage = kPageSize * 8 * kQuantum;   // 524288
constexpr uint32_t kBitmapPageUsable = kBitmapPageCoverage - kPageSize;  // 520192
constexpr uint32_t kQuantaPerBitmapPage = kPageSize * 8;              // 32768

// Object index pages and the dirty map.
constexpr uint32_t kEntriesPerIndexPage = 1024;
constexpr uint32_t kIndexPageBits = 10;

// Stored row frame.
constexpr uint32_t kRowSize = 0;
constexpr uint32_t kRowNext = 4;
constexpr uint32_t kRowPrev = 8;
constexpr uint32_t kRowFrameSize = 12;

// Stored table description (a row of the metatable).
constexpr uint32_t kTableName = 12;      // u32 length, u32 offset
constexpr uint32_t kTableFields = 20;    // u32 count, u32 offset of the first entry
constexpr uint32_t kTableFixedSize = 28;
constexpr uint32_t kTableNRows = 32;
constexpr uint32_t kTableNColumns = 36;
constexpr uint32_t kTableFirstRow = 40;
constexpr uint32_t kTableLastRow = 44;
constexpr uint32_t kTableFieldEntries = 48;
// Field entry (44 bytes; string offsets count from the start of the entry).
constexpr uint32_t kFieldEntrySize = 44;
constexpr uint32_t kFieldName = 0;
constexpr uint32_t kFieldTableName = 8;
constexpr uint32_t kFieldInverse = 16;
constexpr uint32_t kFieldType = 24;
constexpr uint32_t kFieldOffset = 28;
constexpr uint32_t kFieldSize = 32;
constexpr uint32_t kFieldHashTable = 36;
constexpr uint32_t kFieldTTree = 40;

// Hash index header (an object of kind kHashHeaderObject).
constexpr uint32_t kHashBucketCount = 0;      // 2^k - 1, whole bucket pages
constexpr uint32_t kHashLoadCounter = 4;
constexpr uint32_t kHashFirstBucketPage = 8;  // id of the first of consecutive bucket pages
constexpr uint32_t kHashBucketsPerPage = kPageSize / 4;  // u32 slot: first item of the chain
// Hash chain item (kind kHashItemObject).
constexpr uint32_t kHashItemNext = 0;
constexpr uint32_t kHashItemRow = 4;
constexpr uint32_t kHashItemCode = 8;

// T-tree header (kind kTreeHeaderObject): the root node's id.
constexpr uint32_t kTreeRoot = 0;
// T-tree node (kind kTreeNodeObject): u32 left, u32 right, i8 balance, pad,
// u16 count, then up to kTreeNodeCapacity row ids sorted by key.
constexpr uint32_t kTreeNodeLeft = 0;
constexpr uint32_t kTreeNodeRight = 4;
constexpr uint32_t kTreeNodeBalance = 8;
constexpr uint32_t kTreeNodeCount = 10;
constexpr uint32_t kTreeNodeItems = 12;
constexpr uint32_t kTreeNodeCapacity = 125;
static_assert(kTreeNodeItems + 4 * kTreeNodeCapacity <= 512, "a tree node is 512 bytes");

inline uint32_t get32(const void* base, uint32_t offset) {
  uint32_t v;
  std::memcpy(&v, static_cast<const char*>(base) + offset, 4);
  return v;
}
inline void put32(void* base, uint32_t offset, uint32_t v) { std::memcpy(static_cast<char*>(base) + offset, &v, 4); }
inline uint16_t get16(const void* base, uint32_t offset) {
  uint16_t v;
  std::memcpy(&v, static_cast<const char*>(base) + offset, 2);
  return v;
}
inline void put16(void* base, uint32_t offset, uint16_t v) { std::memcpy(static_cast<char*>(base) + offset, &v, 2); }

inline uint32_t rootField(int root, uint32_t field) { return kHdrRoots + uint32_t(root) * kRootSize + field; }

constexpr uint32_t align(uint32_t v, uint32_t a) { return (v + a - 1) & ~(a - 1); }

}  // namespace dbLayout
