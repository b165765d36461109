#include "engine286/file_check.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine286/field_type.h"
#include "engine286/exception.h"
#include "engine286/file_layout.h"
#include "engine286/space_audit.h"

using namespace dbLayout;

namespace {

struct RootRecord {
  uint32_t index, shadow, capacity, shadowCapacity, used, freeList;
};

RootRecord rootOf(const char* base, int r) {
  return RootRecord{get32(base, rootField(r, kRootIndexOffset)),   get32(base, rootField(r, kRootShadowIndexOffset)),
                    get32(base, rootField(r, kRootIndexCapacity)), get32(base, rootField(r, kRootShadowIndexCapacity)),
                    get32(base, rootField(r, kRootUsedEntries)),   get32(base, rootField(r, kRootFreeIdList))};
}

bool inside(uint64_t offset, uint64_t length, uint64_t size) { return offset <= size && length <= size - offset; }

// A NUL-terminated string of a stored description: `lenAt` holds its length
// (NUL included) and its offset counted from `from`; it must lie in the row.
bool validString(const char* row, uint32_t rowSize, uint32_t lenAt, uint32_t from) {
  const uint32_t len = get32(row, lenAt);
  const uint64_t at = uint64_t(from) + get32(row, lenAt + 4);
  return len >= 1 && at >= kRowFrameSize && inside(at, len, rowSize) && row[at + len - 1] == 0;
}

// Stored width of each scalar field type (0: any width).
uint32_t widthOf(uint32_t type) {
  static const uint32_t widths[] = {1, 1, 2, 4, 8, 4, 8, 8, 4, 8};
  return type <= dbField_array ? widths[type] : 0;
}

class Checker {
 public:
  // `fd` (or -1) is the open file of the image: the arrays are then read
  // through it rather than the mapping (see copy).
  Checker(const char* base, size_t size, int fd) : base_(base), size_(size), fd_(fd) {}

  std::string run(bool clean) {
    const int c = int(get32(base_, kHdrCurrentRoot));
    const RootRecord committed = rootOf(base_, c);
    std::string problem = checkRoot(committed);
    if (!problem.empty()) return problem;
    index_ = reinterpret_cast<const uint32_t*>(base_ + committed.index);
    used_ = committed.used;
    if (clean) {
      const RootRecord w = rootOf(base_, 1 - c);
      if (w.index != committed.shadow || w.shadow != committed.index || w.capacity != committed.shadowCapacity ||
          w.shadowCapacity != committed.capacity || w.used != committed.used || w.freeList != committed.freeList) {
        return "working root differs from the committed one";
      }
    }
    readBitmap();
    if (!(problem = checkEntries(committed, clean)).empty()) return problem;
    if (!(problem = checkSpace(committed)).empty()) return problem;
    if (!(problem = checkFreeList(committed.freeList)).empty()) return problem;
    return checkTables();
  }

 private:
  // Copies [offset, offset + bytes) of the image. Through the file when it is
  // open: a read of pages the system holds already costs a copy, where the
  // first touch of each page of the mapping costs a fault (and on a virtual
  // machine more), and the open reads tens of megabytes of index.
  void copy(uint64_t offset, void* to, size_t bytes) const {
    size_t done = 0;
    while (fd_ >= 0 && done < bytes) {
      const ssize_t n = ::pread(fd_, static_cast<char*>(to) + done, bytes - done, off_t(offset + done));
      if (n <= 0) break;
      done += size_t(n);
    }
    if (done < bytes) std::memcpy(static_cast<char*>(to) + done, base_ + offset + done, bytes - done);
  }

  // The bitmap pages the committed index names, copied (see copy), as far as
  // they lie inside the file.
  void readBitmap() {
    std::vector<uint32_t> places;
    for (uint32_t id = kFirstBitmapPageId; id < kFirstUserId && id < used_; id++) {
      const uint32_t e = index_[id];
      if ((e & kFreeEntry) != 0 || (e & kInternalBits) != kPageObject) break;
      if (!inside(e & ~kInternalBits, kPageSize, size_)) break;  // checkEntries says what is wrong
      places.push_back(e & ~kInternalBits);
    }
    bitmapBytes_.resize(places.size() * kPageSize);
    for (size_t k = 0; k < places.size();) {
      size_t run = 1;
      while (k + run < places.size() && places[k + run] == places[k] + run * kPageSize) run++;
      copy(places[k], bitmapBytes_.data() + k * kPageSize, run * kPageSize);
      k += run;
    }
    for (size_t k = 0; k < places.size(); k++) bitmap_.addPage(bitmapBytes_.data() + k * kPageSize);
  }

  std::string checkRoot(const RootRecord& r) {
    if (r.capacity < kFirstUserId || r.used < kFirstUserId || r.used > r.capacity || r.shadowCapacity < r.used) {
      return dbFormat("root uses %u of %u index entries (shadow %u)", r.used, r.capacity, r.shadowCapacity);
    }
    for (uint32_t offset : {r.index, r.shadow}) {
      const uint32_t capacity = offset == r.index ? r.capacity : r.shadowCapacity;
      if (offset % kQuantum != 0 || offset < kPageSize || !inside(offset, uint64_t(capacity) * 4, size_)) {
        return dbFormat("object index at %u with %u entries lies outside the file", offset, capacity);
      }
    }
    if (uint64_t(r.index) < uint64_t(r.shadow) + uint64_t(r.shadowCapacity) * 4 &&
        uint64_t(r.shadow) < uint64_t(r.index) + uint64_t(r.capacity) * 4) {
      return "the two object index arrays overlap";
    }
    return std::string();
  }

  // Every live object lies inside the file, and the bitmap shows its space
  // in use (a row's first quantum: its size would take a read of the row;
  // the allocator checks whole rows where it places objects). For a cleanly
  // closed image the working index equals the committed one. Both arrays are
  // read in order, a piece at a time.
  std::string checkEntries(const RootRecord& r, bool clean) {
    constexpr uint32_t kPiece = 64 * 1024;
    std::vector<uint32_t> piece(kPiece), working(clean ? kPiece : 0);
    freeIds_.assign((used_ + 63) / 64, 0);
    linkedIds_.assign((used_ + 63) / 64, 0);
    for (uint32_t from = 0; from < used_; from += kPiece) {
      const uint32_t n = std::min(kPiece, used_ - from);
      copy(r.index + uint64_t(from) * 4, piece.data(), size_t(n) * 4);
      if (clean) {
        copy(r.shadow + uint64_t(from) * 4, working.data(), size_t(n) * 4);
        if (std::memcmp(piece.data(), working.data(), size_t(n) * 4) != 0) {
          return "working object index differs from the committed one";
        }
      }
      for (uint32_t k = 0; k < n; k++) {
        if (!liveObjectInUse(from + k, piece[k])) {
          std::string problem = checkEntry(from + k, piece[k]);
          if (!problem.empty()) return problem;
        }
      }
    }
    // The metatable and the bitmap pages are looked at once every entry is
    // known sound, so that a damaged bitmap page is named as such.
    for (oid_t id = 1; id < kFirstUserId && id < used_; id++) {
      const uint32_t e = index_[id];
      if ((e & kFreeEntry) == 0 && !inUse(e & ~kInternalBits, e & kInternalBits)) {
        return dbFormat("the space bitmap shows %s %u at %u free", kKindNames[e & kInternalBits], id,
                        e & ~kInternalBits);
      }
    }
    return std::string();
  }

  // The common case, quickly: a live object of a user id that lies inside
  // the file and is in use in the bitmap (anything else is looked at by
  // checkEntry).
  bool liveObjectInUse(oid_t id, uint32_t e) const {
    if ((e & kFreeEntry) != 0 || id < kFirstUserId) return false;
    const uint32_t kind = e & kInternalBits;
    const uint32_t offset = e & ~kInternalBits;
    const uint32_t minimum = kind == kRowObject ? kRowFrameSize : kKindSize[kind];
    return minimum != 0 && offset % kQuantum == 0 && offset >= kPageSize && uint64_t(offset) + minimum <= size_ &&
           inUse(offset, kind);
  }

  std::string checkEntry(oid_t id, uint32_t e) {
    if (id == 0) return (e & kFreeEntry) == 0 ? "the null object id names an object" : "";
    if (e & kFreeEntry) {
      const uint32_t next = e & ~kFreeEntry;
      if (next >= used_) return dbFormat("free object id %u links to %u", id, next);
      if (id == kMetatableId) return "the metatable is missing";
      freeIds_[id / 64] |= uint64_t(1) << (id % 64);
      if (next != 0) {
        // Each free id is linked to by one other at most (see checkFreeList).
        uint64_t& word = linkedIds_[next / 64];
        if (word & (uint64_t(1) << (next % 64))) return dbFormat("free object id list is broken at %u", next);
        word |= uint64_t(1) << (next % 64);
      }
      return "";
    }
    const uint32_t kind = e & kInternalBits;
    const uint32_t offset = e & ~kInternalBits;
    const uint32_t minimum = kind == kRowObject ? kRowFrameSize : kKindSize[kind];
    if (minimum == 0 || offset % kQuantum != 0 || offset < kPageSize || !inside(offset, minimum, size_)) {
      return dbFormat("object %u at %u (kind %u) lies outside the file", id, offset, kind);
    }
    if (id == kMetatableId && kind != kRowObject) return "the metatable is not a row";
    if (id >= kFirstBitmapPageId && id < kFirstUserId && kind != kPageObject) {
      return dbFormat("bitmap page %u is not a page", id);
    }
    if (id >= kFirstUserId && !inUse(offset, kind)) {
      return dbFormat("the space bitmap shows %s %u at %u free", kKindNames[kind], id, offset);
    }
    return "";
  }

  bool inUse(uint32_t offset, uint32_t kind) const {
    const uint64_t quanta = kind == kRowObject ? 1 : (kKindSize[kind] + kQuantum - 1) / kQuantum;
    if (quanta == 1) return bitmap_.inUse(offset / kQuantum);
    return bitmap_.firstUnused(offset / kQuantum, quanta) == offset / kQuantum + quanta;
  }

  // The header page and both object index arrays are in use in the bitmap.
  std::string checkSpace(const RootRecord& r) {
    const struct {
      const char* what;
      uint32_t at;
      uint64_t bytes;
    } spaces[] = {{"the header", 0, kPageSize},
                  {"the committed object index", r.index, uint64_t(r.capacity) * 4},
                  {"the working object index", r.shadow, uint64_t(r.shadowCapacity) * 4}};
    for (const auto& space : spaces) {
      const uint64_t first = space.at / kQuantum, count = space.bytes / kQuantum;
      const uint64_t unused = bitmap_.firstUnused(first, count);
      if (unused != first + count) {
        return dbFormat("the space bitmap shows %s at %u free at %llu", space.what, space.at,
                      (unsigned long long)(unused * kQuantum));
      }
    }
    return std::string();
  }

  // The free ids form a list from `head`: checked from what checkEntries
  // noted, without a walk from id to id through the index. Every free id
  // links to a free id or to none, none is linked to twice, and the head is
  // free and linked to by none, so that following the links from it ends.
  std::string checkFreeList(oid_t head) {
    if (head != 0) {
      const bool free = head < used_ && (freeIds_[head / 64] >> (head % 64)) & 1;
      const bool linked = head < used_ && (linkedIds_[head / 64] >> (head % 64)) & 1;
      if (!free || linked) return dbFormat("free object id list is broken at %u", head);
    }
    for (size_t word = 0; word < linkedIds_.size(); word++) {
      const uint64_t stray = linkedIds_[word] & ~freeIds_[word];
      if (stray != 0) {
        return dbFormat("free object id list is broken at %u", uint32_t(word * 64 + uint64_t(__builtin_ctzll(stray))));
      }
    }
    return std::string();
  }

  // A live row: its address and size, or null when the id names none.
  const char* row(oid_t id, uint32_t& rowSize) const {
    if (id == 0 || id >= used_ || (index_[id] & kNotRecordBits) != 0) return nullptr;
    const uint32_t offset = index_[id];
    rowSize = get32(base_, offset + kRowSize);
    if (rowSize < kRowFrameSize || !inside(offset, rowSize, size_)) return nullptr;
    return base_ + offset;
  }

  bool objectOfKind(oid_t id, uint32_t kind) const {
    return id == 0 || (id < used_ && (index_[id] & kFreeEntry) == 0 && (index_[id] & kInternalBits) == kind);
  }
  bool rowOrNull(oid_t id) const {
    uint32_t size = 0;
    return id == 0 || row(id, size) != nullptr;
  }

  std::string checkDescription(oid_t id) {
    uint32_t rowSize = 0;
    const char* r = row(id, rowSize);
    if (r == nullptr) return dbFormat("table description %u is not a row inside the file", id);
    if (rowSize < kTableFieldEntries || !validString(r, rowSize, kTableName, 0)) {
      return dbFormat("table description %u has no valid name", id);
    }
    const uint32_t nFields = get32(r, kTableFields);
    const uint32_t entries = get32(r, kTableFields + 4);
    const uint32_t fixedSize = get32(r, kTableFixedSize);
    if (entries < kTableFieldEntries || !inside(entries, uint64_t(nFields) * kFieldEntrySize, rowSize)) {
      return dbFormat("field entries of table description %u lie outside it", id);
    }
    if (fixedSize < kRowFrameSize) return dbFormat("table description %u has a fixed size of %u", id, fixedSize);
    if (get32(r, kTableNRows) > used_ || !rowOrNull(get32(r, kTableFirstRow)) || !rowOrNull(get32(r, kTableLastRow))) {
      return dbFormat("row list of table description %u is out of the index", id);
    }
    for (uint32_t k = 0; k < nFields; k++) {
      const uint32_t entry = entries + k * kFieldEntrySize;
      if (!validString(r, rowSize, entry + kFieldName, entry) || !validString(r, rowSize, entry + kFieldTableName, entry) ||
          !validString(r, rowSize, entry + kFieldInverse, entry)) {
        return dbFormat("field %u of table description %u has a string outside it", k, id);
      }
      const uint32_t type = get32(r, entry + kFieldType);
      const uint32_t offset = get32(r, entry + kFieldOffset);
      const uint32_t width = get32(r, entry + kFieldSize);
      const bool known = type <= dbField_array || type == dbField_structure || type == dbField_rawBinary;
      if (!known || (widthOf(type) != 0 && width != widthOf(type))) {
        return dbFormat("field %u of table description %u has type %u and width %u", k, id, type, width);
      }
      const char* name = r + entry + get32(r, entry + kFieldName + 4);
      if (std::strchr(name, '[') == nullptr && !inside(offset, width, fixedSize)) {
        return dbFormat("field %u of table description %u lies outside the fixed part", k, id);
      }
      if (!objectOfKind(get32(r, entry + kFieldHashTable), kHashHeaderObject) ||
          !objectOfKind(get32(r, entry + kFieldTTree), kTreeHeaderObject)) {
        return dbFormat("field %u of table description %u names a missing index", k, id);
      }
    }
    return std::string();
  }

  std::string checkTables() {
    std::string problem = checkDescription(kMetatableId);
    if (!problem.empty()) return problem;
    uint32_t size = 0;
    const char* meta = row(kMetatableId, size);
    const uint32_t nTables = get32(meta, kTableNRows);
    oid_t previous = 0;
    oid_t t = get32(meta, kTableFirstRow);
    for (uint32_t i = 0; i < nTables; i++) {
      if (!(problem = checkDescription(t)).empty()) return problem;
      const char* r = row(t, size);
      if (get32(r, kRowPrev) != previous) return dbFormat("table list is broken at %u", t);
      previous = t;
      t = get32(r, kRowNext);
    }
    if (get32(meta, kTableLastRow) != previous) return "the last table is not the end of the table list";
    return std::string();
  }

  const char* base_;
  uint64_t size_;
  int fd_;
  const uint32_t* index_ = nullptr;  // read through the mapping where looked up by id
  uint32_t used_ = 0;
  std::vector<uint8_t> bitmapBytes_;
  dbBitmapView bitmap_;
  std::vector<uint64_t> freeIds_, linkedIds_;  // by id: free; linked to by a free id
};

}  // namespace

namespace dbFileCheck {

std::string checkLength(size_t size) {
  if (size == 0) return "the file is empty";
  if (size < kHeaderSize) return dbFormat("the file holds %zu bytes, fewer than its %u-byte header", size, kHeaderSize);
  return std::string();
}

std::string checkHeader(const char* base, size_t size) {
  if (size < kPageSize) return "file size in header differs from actual file size";
  if (get32(base, kHdrCurrentRoot) > 1) return "invalid root index";
  const uint32_t initialized = get32(base, kHdrInitializedFlag);
  if (initialized != 1) return dbFormat("invalid initialization flag %u", initialized);
  const uint32_t major = get32(base, kHdrFormatMajor), minor = get32(base, kHdrFormatMinor);
  if (major != kFormatMajor || minor != kFormatMinor) {
    return dbFormat("format version %u.%u is not this engine's %u.%u", major, minor, kFormatMajor, kFormatMinor);
  }
  const uint32_t dirty = get32(base, kHdrDirtyFlag);
  if (dirty > 1) return dbFormat("invalid dirty flag %u", dirty);
  const uint32_t fileSize = get32(base, kHdrFileSize);
  // After a clean close the header names the file's size exactly. A file left
  // inside a commit may name more than reached the disk before the power went
  // (the open grows it again); what it holds is checked below.
  if (dirty == 0 && fileSize != size) return "file size in header differs from actual file size";
  return std::string();
}

std::string checkCommitted(const char* base, size_t size, bool clean, int fd) {
  return Checker(base, size, fd).run(clean);
}

bool isUnfinishedCreation(const char* base, size_t size) {
  if (size < kHeaderSize) return false;
  if (get32(base, kHdrInitializedFlag) != 0 || get32(base, kHdrCurrentRoot) != 0 || get32(base, kHdrDirtyFlag) > 1 ||
      get32(base, kHdrFormatMajor) != kFormatMajor || get32(base, kHdrFormatMinor) != kFormatMinor) {
    return false;
  }
  // A creation never grows the file beyond the size its header names.
  if (size > get32(base, kHdrFileSize)) return false;
  bool rootsEmpty = true;
  for (uint32_t at = kHdrRoots; at < kHdrFormatMajor; at += 4) rootsEmpty = rootsEmpty && get32(base, at) == 0;
  if (rootsEmpty) return true;  // the provisional header alone
  // The layout was being written: no object beyond the reserved ids exists yet.
  return get32(base, rootField(0, kRootUsedEntries)) == kFirstUserId &&
         get32(base, rootField(1, kRootUsedEntries)) == kFirstUserId;
}

}  // namespace dbFileCheck

std::string dbCheckDatabaseFile(const std::string& fileName) {
  const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "Failed to open database file";
  struct stat st;
  if (::fstat(fd, &st) != 0 || st.st_size < 0 || uint64_t(st.st_size) >= (uint64_t(1) << 32)) {
    ::close(fd);
    return "Database file was corrupted: file size in header differs from actual file size";
  }
  if (std::string shortFile = dbFileCheck::checkLength(size_t(st.st_size)); !shortFile.empty()) {
    ::close(fd);
    return "Database file was corrupted: " + shortFile;
  }
  const size_t size = size_t(st.st_size);
  void* view = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  if (view == MAP_FAILED) {
    ::close(fd);
    return "Failed to open database file";
  }
  const char* base = static_cast<const char*>(view);
  std::string problem = dbFileCheck::checkHeader(base, size);
  if (problem.empty()) problem = dbFileCheck::checkCommitted(base, size, get32(base, kHdrDirtyFlag) == 0, fd);
  if (problem.empty()) problem = dbSpaceAudit::audit(base, size, false);
  ::munmap(view, size);
  ::close(fd);
  return problem.empty() ? problem : "Database file was corrupted: " + problem;
}
