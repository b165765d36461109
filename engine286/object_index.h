#pragma once
// dbObjectIndex: the mapped image of the database file and its object index.
//
// The file is mapped whole at a fixed base (dbMappedFile), so an address into
// the image stays valid while the file grows. An object id names every stored
// object; the object index maps each id to the place of its object in the file
// (dbLayout: an offset with the object's kind in its low bits, or a free id).
// There are two index arrays, named by the two roots of the header:
//  - the committed array, which the header's currentRoot names: it stays as
//    the last commit left it until the next commit names the other one;
//  - the working array, which the running write transaction changes. An
//    object the transaction changes gets a new place (copy-on-write), so the
//    committed state stays whole in the file until the header switch.
//
// Contract:
//  - Every address handed out is checked against the working array and the
//    mapped file: an id that names no object of the kind asked for, or an
//    object that does not lie inside the file, is a damaged file
//    (reportCorruption), never a read outside the image. Walks over stored
//    links count their steps (walkStep), so that a loop of damaged links ends.
//  - Every other change to the image goes through writeThroughFile (or
//    putWord, setRoot, writeTogether, which use it): the first few writes of
//    a transaction to a page are written through the file, the rest stored
//    into the mapping. Header fields are always written through the file.
//  - The entries a transaction sets (setEntry) are kept aside, a page of the
//    working array at a time, and go to the image in one write per page
//    (writeStagedIndex) when the image is flushed, when the write lock is
//    given up without a commit, or before the array is read in bulk. Every
//    read of an entry of the working array (workingEntry, objectEntry, the
//    checked addresses, indexPage) sees them.
//  - The pages of the working array that a transaction changed are marked in
//    the shared monitor (markIndexPageDirty): the commit frees what their
//    entries replaced and then copies them into the other array.
//  - This layer neither allocates nor locks nor flushes: the space allocator
//    (space_allocator.h) gives objects their places, the commit protocol
//    (commit_protocol.h) holds the locks that make these calls safe and writes
//    the image to the disk.
//
// Threading: the working array belongs to the holder of the exclusive lock;
// readers use the array their transaction began with.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "engine286/file_layout.h"
#include "engine286/mapped_file.h"
#include "engine286/shared_monitor.h"
#include "engine286/types.h"

class dbObjectIndex {
 public:
  virtual ~dbObjectIndex() = default;
  dbObjectIndex(const dbObjectIndex&) = delete;
  dbObjectIndex& operator=(const dbObjectIndex&) = delete;

  // Writes the error line to the standard error stream, then throws
  // dbException(kind, message, argument) for the throwing kinds.
  virtual void reportError(int kind, const char* message = nullptr, int argument = 0);
  // Ends the operation on a damaged file: writes "Database file was
  // corrupted: " and what was found (printf-style) through the error report
  // and throws dbException(checkFailed) with that text.
  [[noreturn]] void reportCorruption(const char* format, ...) const __attribute__((format(printf, 2, 3)));

  // --- objects by id
  char* baseAddress() const { return base_; }
  uint32_t objectEntry(oid_t id) const { return workingEntry(id); }
  // Cache hints for a walk that knows which ids it reads next: the id's
  // object index entry, and the object its entry names (its first two cache
  // lines; read it a few steps after its entry). Hints only: nothing is
  // checked or read for the caller.
  void prefetchEntry(oid_t id) const {
    if (id < currIndexUsed_) prefetch(currIndex() + id);
  }
  void prefetchObject(oid_t id) const {
    if (id >= currIndexUsed_) return;
    const uint64_t offset = currIndex()[id] & ~dbLayout::kNotRecordBits;
    if (offset + 128 > dbLayout::get32(base_, dbLayout::kHdrFileSize)) return;
    prefetch(base_ + offset);
    prefetch(base_ + offset + 64);
  }
  // A hint the compiler keeps (a function whose only work is a built-in
  // prefetch counts as doing nothing, and its calls are dropped).
  static void prefetch(const void* p) {
#if defined(__x86_64__)
    asm volatile("prefetcht0 %0" : : "m"(*static_cast<const char*>(p)));
#else
    __builtin_prefetch(p);
#endif
  }
  // Address of a live record; checkFailed when the id names no record, a
  // damaged file (above) when the record does not lie inside the file.
  char* objectAddress(oid_t id) const;
  // Address of an internal object (entry with the kind bits cleared); a free
  // id or an object outside the file is a damaged file.
  char* internalObjectAddress(oid_t id) const;
  // Address of the object of `kind` that a link stored in the file names (an
  // index's header, a bucket page, chain item or tree node, a row reached
  // through a row list or an index): anything but a live object of that kind
  // lying inside the file is a damaged file. Every walk over stored structure
  // follows its links through this, and counts its steps with walkStep().
  char* linkedObject(oid_t id, dbLayout::ObjectKind kind) const;
  // One more step of a walk over stored structure: a walk that takes more
  // steps than there are object ids goes round a loop of damaged links.
  void walkStep(uint64_t& steps, oid_t at) const {
    if (++steps > currIndexUsed_) reportCorruption("a walk over stored links loops at object %u", at);
  }
  // The row after `id` in its table's row list, `id` checked as a linked row
  // and the walk's steps counted.
  oid_t nextLinkedRow(oid_t id, uint64_t& steps) const {
    walkStep(steps, id);
    return dbLayout::get32(linkedObject(id, dbLayout::kRowObject), dbLayout::kRowNext);
  }
  // The id's entry is the same in both arrays: its object belongs to the
  // committed state and must be copied before it is changed.
  bool isUnchangedSinceCommit(oid_t id) const;
  uint32_t usedEntries() const { return currIndexUsed_; }
  uint32_t committedEntries() const { return committedIndexUsed_; }
  uint32_t fileSize() const { return dbLayout::get32(base_, dbLayout::kHdrFileSize); }

  // --- the file's header and roots
  uint32_t header(uint32_t field) const { return dbLayout::get32(base_, field); }
  // Header fields are written through the file, not stored into the mapping:
  // the switch of a commit then costs no write fault on the header page and,
  // when that page is written back, no update of the mapping.
  void setHeader(uint32_t field, uint32_t v) { file_.store32(field, v); }
  uint32_t root(int r, uint32_t field) const { return dbLayout::get32(base_, dbLayout::rootField(r, field)); }
  void setRoot(int r, uint32_t field, uint32_t v) { writeThroughFile(dbLayout::rootField(r, field), &v, sizeof v); }
  int workingRoot() const { return curr_; }
  uint32_t* indexArray(int r) const { return reinterpret_cast<uint32_t*>(base_ + root(r, dbLayout::kRootIndexOffset)); }
  // The working array as the image holds it: without the entries kept aside
  // (see setEntry). Read it in bulk only after writeStagedIndex.
  uint32_t* currIndex() const { return indexArray(curr_); }
  uint32_t* committedIndex() const { return indexArray(1 - curr_); }
  // Entry `id` (< usedEntries()) of the working array, as the transaction set it.
  uint32_t workingEntry(oid_t id) const {
    if (!stagedIndex_.empty()) {
      const uint32_t page = id / dbLayout::kEntriesPerIndexPage;
      if (page < stagedIndexSlot_.size() && stagedIndexSlot_[page] >= 0) {
        return stagedIndex_[size_t(stagedIndexSlot_[page])].entries[id % dbLayout::kEntriesPerIndexPage];
      }
    }
    return currIndex()[id];
  }
  // Page `page` of the working array, as the transaction set it: valid until
  // the next setEntry.
  const uint32_t* indexPage(uint32_t page) const {
    if (page < stagedIndexSlot_.size() && stagedIndexSlot_[page] >= 0) {
      return stagedIndex_[size_t(stagedIndexSlot_[page])].entries.get();
    }
    return currIndex() + size_t(page) * dbLayout::kEntriesPerIndexPage;
  }
  // Sets entry `id` of the working object index. The entry is kept aside with
  // the other changes to its page: a transaction sets many entries, most of
  // them side by side (the ids it makes) or on a few pages, and a write
  // through the file for each (see writeThroughFile) would cost a system
  // call apiece.
  void setEntry(oid_t id, uint32_t entry);
  // Writes the entries kept aside into the image, one write per page, and
  // forgets them; dropStagedIndex forgets them unwritten (a rollback).
  void writeStagedIndex();
  void dropStagedIndex();
  // Marks the page of the working array holding entry `id` as changed.
  void markIndexPageDirty(oid_t id);
  // Calls f(page) for each of the first `pages` pages of the working array
  // marked changed, in ascending order. The map is read a word (32 pages) at
  // a time, so a commit costs the pages it changed, not the size of the index.
  template <class F>
  void forEachDirtyIndexPage(uint32_t pages, F&& f) const {
    const uint32_t* map = monitor_->dirtyIndexPages;
    const uint32_t words = (pages + dbDirtyMap::kPagesPerWord - 1) / dbDirtyMap::kPagesPerWord;
    for (uint32_t word = 0; word < words; word++) {
      for (uint32_t bits = map[word]; bits != 0; bits &= bits - 1) {
        const uint32_t page = word * dbDirtyMap::kPagesPerWord + uint32_t(__builtin_ctz(bits));
        if (page >= pages) return;
        f(page);
      }
    }
  }

  // --- writing the image
  // Writes bytes into the image. A page that a commit changes costs, when it
  // is stored into through the mapping, a write fault and, when it is written
  // back, an update of the mapping on every processor; on a virtual machine
  // each costs as much as several writes through the file, which leave the
  // page mapped as it was. So the first few writes of a transaction to each
  // page go through the file; once a page has had its share (or the
  // transaction has made many, as a bulk load does) it is stored into
  // directly. Both land in the same page cache: the mapping shows either at
  // once.
  void writeThroughFile(size_t offset, const void* data, size_t size) {
    if (fileWritesLeft_ != 0 && takeFileWrite(offset)) {
      file_.write(offset, data, size);
    } else {
      std::memcpy(base_ + offset, data, size);
    }
  }
  // Stores a 32-bit field of an object of the image (see writeThroughFile).
  void putWord(const char* object, uint32_t field, uint32_t value) {
    writeThroughFile(size_t(object - base_) + field, &value, sizeof value);
  }
  // Writes pieces of the image that lie within a page's length of each other
  // in one write (see writeThroughFile), the bytes between them written again
  // as the image holds them; pieces further apart are written one by one.
  // The pieces must not overlap.
  struct ImagePiece {
    size_t offset;
    const void* data;
    size_t size;
  };
  static constexpr size_t kMaxImagePieces = 4;
  void writeTogether(std::initializer_list<ImagePiece> pieces);

 protected:
  dbObjectIndex() = default;

  // The working root w becomes a copy of the committed root, crosswise: its
  // index is the committed root's shadow array and the other way round.
  void resetWorkingRoot(int w);
  // Size in the file of the object an entry names.
  uint32_t objectSize(uint32_t entry) const;
  // Takes one write through the file for the page of `offset` (see
  // writeThroughFile); false when the page has had its share.
  bool takeFileWrite(size_t offset);

  char* base_ = nullptr;
  int curr_ = 1;  // working root
  uint32_t committedIndexUsed_ = 0;
  uint32_t currIndexUsed_ = 0;

  // See writeThroughFile: writes through the file left to this transaction,
  // and those each page has had since the image was last written back.
  static constexpr uint32_t kFileWritesPerTransaction = 256;
  static constexpr uint8_t kFileWritesPerPage = 64;
  uint32_t fileWritesLeft_ = kFileWritesPerTransaction;
  std::vector<std::pair<uint32_t, uint8_t>> pageFileWrites_;

  // See setEntry: the changed pages of the working array, each a copy of the
  // page with the transaction's entries and the range of them it set. At most
  // kMostStagedIndexPages are kept (a bulk load writes them as it goes).
  struct StagedIndexPage {
    uint32_t page;
    uint32_t from, to;  // changed entries
    std::unique_ptr<uint32_t[]> entries;
  };
  static constexpr size_t kMostStagedIndexPages = 64;
  std::vector<StagedIndexPage> stagedIndex_;
  std::vector<int32_t> stagedIndexSlot_;  // by page of the working array: index in stagedIndex_, or -1

  // The state shared by every process that has the file open: this layer
  // keeps its map of changed index pages there, the commit protocol its locks.
  dbSharedMonitor monitor_;
  dbMappedFile file_;
};
