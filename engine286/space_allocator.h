#pragma once
// dbSpaceAllocator: places the objects of the file, gives out object ids, and
// grows the index and the file.
//
// Space is counted in 16-byte quanta, one bit each in the bitmap pages (ids
// kFirstBitmapPageId onwards; each page covers 512 KiB of the file). Objects
// whose size is not a whole number of pages are placed from one position on,
// page-sized ones from another, both moving forward and starting again from
// the front when they reach the end; a hint per bitmap page remembers the
// longest run a scan found missing there.
//
// Contract:
//  - A place handed out is free in the working bitmap and overlaps neither a
//    place reserved meanwhile nor the header, an index array, a bitmap page or
//    a row of the committed state: space that the committed state uses is
//    freed in the working bitmap only by the commit (releaseObjectSpace,
//    keepForCommit), so nothing a crash could fall back on is ever written
//    over. A damaged bitmap that would break this is reported as a damaged
//    file before anything is written.
//  - Bitmap pages are copied before their first change in a transaction
//    (copy-on-write, like every internal object), and the copy with its
//    changes is kept aside (stagedBitmap_) until the image is written back:
//    it goes to the image in one write per page (writeStagedBitmap); a
//    rollback drops it. Until then the new place of a copied bitmap page
//    holds nothing of it: the allocator reads the bitmap through bitmapBytes.
//  - The file grows by at least the extension quantum and at least doubles;
//    a grown file gets a new mapping generation in the shared monitor, which
//    the other processes follow when they next lock. New bitmap pages are
//    placed in the space they cover.
//  - Every allocation marks the file dirty first (markFileDirty, given by the
//    commit protocol): a transaction's changes are always made under its lock.
//
// Threading: only the holder of the exclusive lock allocates.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine286/object_index.h"

// The longest run of free quanta (clear bits, the lowest bit of each byte
// first) in the kPageSize bytes of a bitmap page.
uint32_t dbLongestFreeRun(const uint8_t* bitmapPage);

class dbSpaceAllocator : public dbObjectIndex {
 public:
  // Marks the file dirty (flushed at once) before the first change of a
  // transaction; refuses changes to a stopped or read-only database.
  virtual void markFileDirty() = 0;

  // A free place of `size` bytes (rounded up to the quantum), marked used.
  // With `id`, the internal object of that id is copied there and its entry
  // set to the new place (copy-on-write).
  offs_t allocateSpace(uint32_t size, oid_t id = 0);
  // Marks a place free in the working bitmap.
  void freeSpace(offs_t offset, uint32_t size);
  // Makes the bitmap pages covering a place writable, so that the commit can
  // free it without allocating; true when a page had to be copied for it.
  bool keepForCommit(offs_t offset, uint32_t size);
  // Frees the space of an object that may belong to the committed state: space
  // of the committed state is released at commit, other space at once.
  void releaseObjectSpace(oid_t id, offs_t offset, uint32_t size);
  // `count` consecutive new ids (one from the free-id list when it has one),
  // the working array grown when full.
  oid_t newObjectIds(uint32_t count = 1);
  void releaseObjectIds(oid_t id, uint32_t count = 1);
  // Grows the file to hold at least `neededSize` bytes.
  void extendFile(uint32_t neededSize);

  // Address of a copy of an internal object that the transaction may change.
  char* writableObject(oid_t id);
  // Allocates a new internal object of `kind` (its fixed size); returns its id.
  oid_t allocateInternalObject(dbLayout::ObjectKind kind);
  // Frees an internal object and its id (keeping committed space for commit).
  void freeInternalObject(oid_t id);

  uint32_t mappingGeneration() const { return ownGeneration_; }

  // At an open, once the file is checked: notes for each committed bitmap
  // page the longest free run it holds (see freeSpaceHint_), so that the
  // first places after an open skip the pages without room instead of
  // reading (and faulting in) each of them.
  void learnBitmapPages();

 protected:
  explicit dbSpaceAllocator(size_t extensionQuantum);

  struct Position {
    uint32_t page;
    uint32_t offset;  // byte in the bitmap page
  };

  bool bitmapPageExists(uint32_t page) const;
  bool overlapsReserved(offs_t offset, uint32_t size) const;
  void setBits(uint64_t firstQuantum, uint64_t count);
  void clearBits(uint64_t firstQuantum, uint64_t count);
  void changeBits(uint64_t firstQuantum, uint64_t count, bool set);
  // The bitmap bytes of a page as this transaction changed them so far.
  const uint8_t* bitmapBytes(uint32_t page) const;
  // Copies internal object `id` to `offset` and points its entry there
  // (copy-on-write); a bitmap page's copy is staged, not written.
  void copyObject(offs_t offset, oid_t id, uint32_t size);
  void writeStagedBitmap();
  void dropStagedBitmap();
  // What a transaction keeps aside, its bitmap pages and its object index
  // pages, written into the image (writeStaged) or forgotten (dropStaged).
  void writeStaged() {
    writeStagedBitmap();
    writeStagedIndex();
  }
  void dropStaged() {
    dropStagedBitmap();
    dropStagedIndex();
  }
  offs_t placeObject(offs_t offset, uint32_t size, oid_t id, bool small, uint32_t page, uint32_t byte);
  offs_t extendBitmap(uint32_t size, uint32_t carried, oid_t id);
  // Where the allocator may place an object (see space_allocator.cpp): a place
  // over the header, an object index array, a bitmap page or a row of the
  // committed state is a damaged bitmap, reported before anything is written.
  void checkPlace(offs_t offset, uint32_t size);
  void auditRegion(uint32_t region);
  // rowStarts_ is made for the state the file is in now.
  bool rowStartsCurrent() const;
  // Checks [offset, end) against the committed rows in rowStarts_ that start
  // in it or before it (damage reported); false when no row starts near
  // enough before it to settle the check.
  bool placeClearOfRows(uint64_t offset, uint64_t end);
  void checkRowClear(uint64_t q, uint64_t offset, uint64_t end);
  // The size of the committed row at byte `at`, taken from `frame` (its
  // first bytes, already read) or else read through the file; a row that
  // does not lie inside the file is a damaged file.
  uint32_t committedRowSize(uint64_t at, const char* frame);
  uint64_t firstUnusedQuantum(uint64_t first, uint64_t count) const;
  void refreshBitmapPlaces();
  void noteBitmapPlace(offs_t offset, bool placed);
  void refreshRowStarts();
  // Forgets what the checks of places knew, at an open; a new file has no
  // rows whose space needs checking.
  void resetPlaceChecks(bool newFile);

  size_t extensionQuantum_;
  std::vector<int32_t> freeSpaceHint_;
  // Bitmap pages a write transaction changed, kept aside until the image is
  // written back: every allocation and every free changes a few bytes of a
  // bitmap page, and a small commit would write each change on its own. They
  // go to the image in one write per page just before it is flushed (see
  // flushImage), and a rollback drops them. The allocator reads the bitmap
  // through bitmapBytes, which sees them.
  struct StagedBitmapPage {
    uint32_t page;
    uint32_t from, to;  // changed bytes
    std::unique_ptr<uint8_t[]> bytes;
  };
  std::vector<StagedBitmapPage> stagedBitmap_;
  // The staged page of bitmap page `page`, made from `bytes` when it has none.
  StagedBitmapPage& stageBitmapPage(uint32_t page, const char* bytes);
  std::vector<int32_t> stagedSlot_;  // by bitmap page id: index in stagedBitmap_, or -1
  Position recordStart_{2, 0};
  Position pageStart_{2, 0};
  std::vector<std::pair<offs_t, uint32_t>> reserved_;
  // What checkPlace checks a place against: the file pages that hold a
  // bitmap page (committed or working copy), one bit each; the quanta where a
  // row of the committed state starts, one bit each; and the regions of the
  // file (one per bitmap page) whose rows were read and found in use in the
  // bitmap. The first two are made for the state the monitor's transaction
  // counter shows (their marks) and made again when it moved on without them.
  std::vector<uint64_t> bitmapPlaces_;
  bool bitmapPlacesKnown_ = false;
  uint32_t bitmapPlacesMark_ = 0;
  std::vector<uint64_t> rowStarts_;
  bool rowStartsKnown_ = false;
  uint32_t rowStartsMark_ = 0;
  // Per region: kRegionAudited once audited whole, else the places checked
  // there one by one so far (see checkPlace).
  std::vector<uint8_t> regionAudited_;
  static constexpr uint8_t kRegionAudited = 255;
  static constexpr uint8_t kPlacesBeforeAudit = 16;
  std::vector<char> auditBuffer_;  // a region's bytes, read by auditRegion

  // The file and its mapping: their names and the mapping's generation (see
  // extendFile).
  std::string name_;
  std::string fileName_;
  std::string mappingName_;
  uint32_t ownGeneration_ = 0;
};
