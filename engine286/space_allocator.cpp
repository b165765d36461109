// The space allocator (space_allocator.h): the bitmap allocator over 16-byte
// quanta, object ids, index and file growth.
#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine286/space_allocator.h"
#include "engine286/exception.h"
#include "engine286/space_audit.h"

using namespace dbLayout;

namespace {

struct ByteTables {
  uint8_t lowFree[256];   // free bits from the lowest bit up
  uint8_t highFree[256];  // free bits from the highest bit down
  uint8_t maxRun[256];    // longest run of free bits
  uint8_t runPos[256];    // where the (lowest) longest run starts
  ByteTables() {
    for (int b = 0; b < 256; b++) {
      int n = 0;
      while (n < 8 && !(b & (1 << n))) n++;
      lowFree[b] = uint8_t(n);
      n = 0;
      while (n < 8 && !(b & (0x80 >> n))) n++;
      highFree[b] = uint8_t(n);
      int best = 0, bestPos = 0, run = 0;
      for (int bit = 0; bit < 8; bit++) {
        if (b & (1 << bit)) {
          run = 0;
        } else if (++run > best) {
          best = run;
          bestPos = bit - run + 1;
        }
      }
      maxRun[b] = uint8_t(best);
      runPos[b] = uint8_t(bestPos);
    }
  }
};
const ByteTables kTables;

}  // namespace

char* dbSpaceAllocator::writableObject(oid_t id) {
  if (isUnchangedSinceCommit(id)) {
    markIndexPageDirty(id);
    uint32_t entry = workingEntry(id);
    allocateSpace(objectSize(entry), id);
  }
  return internalObjectAddress(id);
}

oid_t dbSpaceAllocator::allocateInternalObject(ObjectKind kind) {
  oid_t id = newObjectIds(1);
  offs_t pos = allocateSpace(kKindSize[kind]);
  setEntry(id, pos | kind);
  return id;
}

void dbSpaceAllocator::freeInternalObject(oid_t id) {
  uint32_t entry = workingEntry(id);
  if ((entry & kFreeEntry) != 0 || (entry & kInternalBits) == 0) dbCheckFailed("Object %u freed as an internal object is none", id);
  releaseObjectSpace(id, entry & ~kInternalBits, kKindSize[entry & kInternalBits]);
  releaseObjectIds(id, 1);
}

void dbSpaceAllocator::releaseObjectSpace(oid_t id, offs_t offset, uint32_t size) {
  // Space the committed state still uses is freed by the commit (it compares
  // the two index arrays); anything newer is free at once.
  if (!isUnchangedSinceCommit(id)) freeSpace(offset, size);
}

dbSpaceAllocator::dbSpaceAllocator(size_t extensionQuantum)
    : extensionQuantum_(extensionQuantum), freeSpaceHint_(kFirstUserId, INT32_MAX) {}

uint32_t dbLongestFreeRun(const uint8_t* bmp) {
  uint32_t longest = 0, run = 0;
  for (uint32_t i = 0; i < kPageSize; i += 8) {
    uint64_t word;
    std::memcpy(&word, bmp + i, sizeof word);
    if (word == ~uint64_t(0)) {
      longest = std::max(longest, run);
      run = 0;
      continue;
    }
    if (word == 0) {
      run += 64;
      continue;
    }
    for (uint32_t k = i; k < i + 8; k++) {
      const uint8_t b = bmp[k];
      if (b == 0) {
        run += 8;
        continue;
      }
      longest = std::max({longest, run + kTables.lowFree[b], uint32_t(kTables.maxRun[b])});
      run = kTables.highFree[b];
    }
  }
  return std::max(longest, run);
}

void dbSpaceAllocator::learnBitmapPages() {
  const int c = int(header(kHdrCurrentRoot));
  const uint32_t* entries = indexArray(c);
  const uint32_t used = root(c, kRootUsedEntries);
  std::vector<uint8_t> pages;
  uint32_t p = kFirstBitmapPageId;
  while (p < kFirstUserId && p < used && (entries[p] & kFreeEntry) == 0 && (entries[p] & kInternalBits) == kPageObject) {
    uint32_t run = 1;
    while (p + run < kFirstUserId && p + run < used && entries[p + run] == entries[p] + run * kPageSize) run++;
    // Read through the file (see dbMappedFile::read): the checks of the open
    // have just read these pages, and a first touch of each through the
    // mapping costs more than the copy.
    pages.resize(size_t(run) * kPageSize);
    file_.read(entries[p] & ~kInternalBits, pages.data(), pages.size());
    for (uint32_t k = 0; k < run; k++) {
      // A scan skips the page for any place of more quanta than this.
      freeSpaceHint_[p + k] = int32_t(dbLongestFreeRun(pages.data() + size_t(k) * kPageSize) + 1);
    }
    p += run;
  }
}

bool dbSpaceAllocator::bitmapPageExists(uint32_t page) const {
  return page < kFirstUserId && (workingEntry(page) & kFreeEntry) == 0;
}

bool dbSpaceAllocator::overlapsReserved(offs_t offset, uint32_t size) const {
  for (const auto& r : reserved_) {
    if (uint64_t(offset) < uint64_t(r.first) + r.second && uint64_t(r.first) < uint64_t(offset) + size) return true;
  }
  return false;
}

// Sets or clears `count` bits of the allocation bitmap from quantum `first`,
// in the pages kept aside (see stagedBitmap_).
void dbSpaceAllocator::changeBits(uint64_t first, uint64_t count, bool set) {
  while (count > 0) {
    const uint32_t page = uint32_t(first / kQuantaPerBitmapPage) + kFirstBitmapPageId;
    const uint32_t bit = uint32_t(first % kQuantaPerBitmapPage);
    StagedBitmapPage& staged = stageBitmapPage(page, writableObject(page));
    uint8_t* bytes = staged.bytes.get();
    const uint32_t n = uint32_t(std::min<uint64_t>(count, kQuantaPerBitmapPage - bit));
    staged.from = std::min(staged.from, bit >> 3);
    staged.to = std::max(staged.to, (bit + n + 7) >> 3);
    for (uint32_t k = 0; k < n;) {
      const uint32_t b = bit + k;
      if ((b & 7) == 0 && n - k >= 8) {
        bytes[b >> 3] = set ? 0xFF : 0;
        k += 8;
      } else {
        const uint8_t mask = uint8_t(1u << (b & 7));
        bytes[b >> 3] = set ? uint8_t(bytes[b >> 3] | mask) : uint8_t(bytes[b >> 3] & ~mask);
        k++;
      }
    }
    freeSpaceHint_[page] = set ? (n == kQuantaPerBitmapPage ? 0 : freeSpaceHint_[page]) : INT32_MAX;
    first += n;
    count -= n;
  }
}

dbSpaceAllocator::StagedBitmapPage& dbSpaceAllocator::stageBitmapPage(uint32_t page, const char* bytes) {
  if (stagedSlot_.size() < kFirstUserId) stagedSlot_.assign(kFirstUserId, -1);
  if (stagedSlot_[page] < 0) {
    StagedBitmapPage staged{page, kPageSize, 0, std::make_unique<uint8_t[]>(kPageSize)};
    std::memcpy(staged.bytes.get(), bytes, kPageSize);
    stagedSlot_[page] = int32_t(stagedBitmap_.size());
    stagedBitmap_.push_back(std::move(staged));
  }
  return stagedBitmap_[size_t(stagedSlot_[page])];
}

void dbSpaceAllocator::copyObject(offs_t offset, oid_t id, uint32_t size) {
  const uint32_t entry = workingEntry(id);
  const char* from = base_ + (entry & ~kInternalBits);
  if (id >= kFirstBitmapPageId && id < kFirstUserId) {
    // A bitmap page's copy is kept aside with the changes to come and
    // written whole with them (writeStagedBitmap): the copy costs no write
    // now, and the changes no first read of the new place through the
    // mapping.
    StagedBitmapPage& staged = stageBitmapPage(id, from);
    staged.from = 0;
    staged.to = kPageSize;
  } else {
    writeThroughFile(offset, from, size);
  }
  setEntry(id, offset | (entry & kInternalBits));
}

const uint8_t* dbSpaceAllocator::bitmapBytes(uint32_t page) const {
  if (page < stagedSlot_.size() && stagedSlot_[page] >= 0) return stagedBitmap_[size_t(stagedSlot_[page])].bytes.get();
  return reinterpret_cast<const uint8_t*>(internalObjectAddress(page));
}

// Each changed page in one write (see writeThroughFile), at the place the
// page has now: it was moved, if at all, before its first change.
void dbSpaceAllocator::writeStagedBitmap() {
  for (const StagedBitmapPage& staged : stagedBitmap_) {
    const char* bmp = internalObjectAddress(staged.page);
    writeThroughFile(size_t(bmp - base_) + staged.from, staged.bytes.get() + staged.from, staged.to - staged.from);
  }
  dropStagedBitmap();
}

void dbSpaceAllocator::dropStagedBitmap() {
  for (const StagedBitmapPage& staged : stagedBitmap_) stagedSlot_[staged.page] = -1;
  stagedBitmap_.clear();
}

void dbSpaceAllocator::setBits(uint64_t first, uint64_t count) { changeBits(first, count, true); }

void dbSpaceAllocator::clearBits(uint64_t first, uint64_t count) { changeBits(first, count, false); }

// ---------------------------------------------------------------- where objects may go
//
// The allocator hands out what the bitmap shows free. A damaged bitmap would
// make it hand out live space and write the new object over the old, so each
// place is first checked against what must never be handed out; a place that
// fails ends the transaction as a damaged file, before anything is written:
//  - the header page and the object index arrays (the committed one, the
//    working one and the working root's shadow);
//  - the bitmap pages, committed and working copies (bitmapPlaces_);
//  - rows of the committed state. The open checks that the bitmap shows every
//    internal object and the first quantum of every row in use, but the
//    whole of every row would take a read of the whole file. So the first
//    few places in a region of the file (the 512 KiB that one bitmap page
//    covers) are each checked against the committed rows that start in them
//    or just before them (rowStarts_, and the size of that one row); once a
//    region has taken more, or when the rows known are not those of the
//    present state, the rows of the region are read and their space checked
//    against the bitmap (auditRegion), and the bitmap is trusted there from
//    then on. Rows this process writes are placed by this allocator, in
//    places it checked or regions it made.

namespace {
inline bool testBit(const std::vector<uint64_t>& bits, uint64_t at) {
  return at / 64 < bits.size() && ((bits[at / 64] >> (at % 64)) & 1) != 0;
}
inline void changeBit(std::vector<uint64_t>& bits, uint64_t at, bool set) {
  if (at / 64 >= bits.size()) {
    if (!set) return;
    bits.resize(at / 64 + 1, 0);
  }
  if (set) {
    bits[at / 64] |= uint64_t(1) << (at % 64);
  } else {
    bits[at / 64] &= ~(uint64_t(1) << (at % 64));
  }
}
}  // namespace

void dbSpaceAllocator::resetPlaceChecks(bool newFile) {
  bitmapPlacesKnown_ = rowStartsKnown_ = false;
  bitmapPlaces_.clear();
  rowStarts_.clear();
  regionAudited_.assign(kBitmapPages, newFile ? kRegionAudited : 0);
}

void dbSpaceAllocator::refreshBitmapPlaces() {
  const uint32_t counter = monitor_->transactionCounter;
  if (bitmapPlacesKnown_ && bitmapPlacesMark_ == counter) return;
  bitmapPlaces_.assign((uint64_t(fileSize()) / kPageSize + 63) / 64, 0);
  const uint32_t* committed = committedIndex();
  for (uint32_t p = kFirstBitmapPageId; p < kFirstUserId && p < currIndexUsed_; p++) {
    const uint32_t working = workingEntry(p);
    if (working & kFreeEntry) break;
    changeBit(bitmapPlaces_, (working & ~kInternalBits) / kPageSize, true);
    if (p < committedIndexUsed_ && (committed[p] & kFreeEntry) == 0) {
      changeBit(bitmapPlaces_, (committed[p] & ~kInternalBits) / kPageSize, true);
    }
  }
  bitmapPlacesKnown_ = true;
  bitmapPlacesMark_ = counter;
}

void dbSpaceAllocator::noteBitmapPlace(offs_t offset, bool placed) {
  if (bitmapPlacesKnown_) changeBit(bitmapPlaces_, offset / kPageSize, placed);
}

void dbSpaceAllocator::refreshRowStarts() {
  const uint32_t counter = monitor_->transactionCounter;
  if (rowStartsKnown_ && rowStartsMark_ == counter) return;
  const uint64_t size = fileSize();
  rowStarts_.assign((size / kQuantum + 63) / 64, 0);
  // The committed index read in order, a piece at a time (see dbMappedFile::read).
  const size_t committedAt = root(1 - curr_, kRootIndexOffset);
  constexpr uint32_t kPiece = 64 * 1024;
  std::vector<uint32_t> piece(kPiece);
  for (uint32_t from = 0; from < committedIndexUsed_; from += kPiece) {
    const uint32_t n = std::min(kPiece, committedIndexUsed_ - from);
    file_.read(committedAt + size_t(from) * 4, piece.data(), size_t(n) * 4);
    for (uint32_t k = 0; k < n; k++) {
      const uint32_t entry = piece[k];
      if ((entry & kNotRecordBits) == 0 && entry != 0 && entry < size && from + k != 0) {
        rowStarts_[entry / kQuantum / 64] |= uint64_t(1) << (entry / kQuantum % 64);
      }
    }
  }
  rowStartsKnown_ = true;
  rowStartsMark_ = counter;
}

uint64_t dbSpaceAllocator::firstUnusedQuantum(uint64_t first, uint64_t count) const {
  const uint64_t end = first + count;
  for (uint64_t q = first; q < end;) {
    const uint32_t page = uint32_t(q / kQuantaPerBitmapPage) + kFirstBitmapPageId;
    if (!bitmapPageExists(page)) return q;
    const uint64_t inPage = q % kQuantaPerBitmapPage;
    const uint64_t n = std::min<uint64_t>(end - q, kQuantaPerBitmapPage - inPage);
    const uint64_t clear = dbFirstClearBit(bitmapBytes(page), inPage, n);
    if (clear != inPage + n) return q + (clear - inPage);
    q += n;
  }
  return end;
}

void dbSpaceAllocator::auditRegion(uint32_t region) {
  refreshRowStarts();
  const uint64_t first = uint64_t(region) * kQuantaPerBitmapPage;
  const uint64_t end = std::min<uint64_t>(first + kQuantaPerBitmapPage, uint64_t(rowStarts_.size()) * 64);
  const uint64_t size = fileSize();
  // The region is read in one call (see dbMappedFile::read): its rows are
  // scattered over every page of it, and a first touch of each page through
  // the mapping costs far more than a copy of the pages.
  const uint64_t regionAt = first * kQuantum;
  const size_t regionBytes = size_t(std::min<uint64_t>(kBitmapPageCoverage, size > regionAt ? size - regionAt : 0));
  if (auditBuffer_.size() < kBitmapPageCoverage) auditBuffer_.resize(kBitmapPageCoverage);
  file_.read(size_t(regionAt), auditBuffer_.data(), regionBytes);
  auto checkRow = [&](uint64_t q) {
    const uint64_t at = q * kQuantum;
    const bool read = at >= regionAt && at + kRowFrameSize <= regionAt + regionBytes;
    const uint32_t bytes = committedRowSize(at, read ? auditBuffer_.data() + (at - regionAt) : nullptr);
    const uint64_t quanta = (bytes + kQuantum - 1) / kQuantum;
    const uint64_t unused = firstUnusedQuantum(q, quanta);
    if (unused != q + quanta) {
      reportCorruption("the space bitmap shows the row at %llu (%u bytes) free at %llu", (unsigned long long)at, bytes,
                       (unsigned long long)(unused * kQuantum));
    }
  };
  // The last row that starts before the region may reach into it.
  for (uint64_t word = std::min<uint64_t>(first / 64, rowStarts_.size()); word-- > 0;) {
    if (rowStarts_[word] != 0) {
      checkRow(word * 64 + 63 - uint64_t(__builtin_clzll(rowStarts_[word])));
      break;
    }
  }
  for (uint64_t word = first / 64; word * 64 < end; word++) {
    for (uint64_t bits = rowStarts_[word]; bits != 0; bits &= bits - 1) {
      checkRow(word * 64 + uint64_t(__builtin_ctzll(bits)));
    }
  }
  regionAudited_[region] = kRegionAudited;
}

void dbSpaceAllocator::checkPlace(offs_t offset, uint32_t size) {
  const uint64_t end = uint64_t(offset) + size;
  if (offset < kPageSize) reportCorruption("the space bitmap shows the header free at %u", offset);
  const int w = curr_, c = 1 - curr_;
  const struct {
    const char* what;
    uint32_t at;
    uint64_t bytes;
  } arrays[] = {{"the committed object index", root(c, kRootIndexOffset), uint64_t(root(c, kRootIndexCapacity)) * 4},
                {"the working object index", root(w, kRootIndexOffset), uint64_t(root(w, kRootIndexCapacity)) * 4},
                {"the working root's shadow index", root(w, kRootShadowIndexOffset),
                 uint64_t(root(w, kRootShadowIndexCapacity)) * 4}};
  for (const auto& a : arrays) {
    if (a.at < end && offset < a.at + a.bytes) {
      reportCorruption("the space bitmap shows %s at %u free at %llu", a.what, a.at,
                       (unsigned long long)std::max<uint64_t>(offset, a.at));
    }
  }
  refreshBitmapPlaces();
  for (uint64_t page = offset / kPageSize; page <= (end - 1) / kPageSize; page++) {
    if (testBit(bitmapPlaces_, page)) {
      reportCorruption("the space bitmap shows a bitmap page free at %llu", (unsigned long long)(page * kPageSize));
    }
  }
  const uint64_t firstRegion = offset / kBitmapPageCoverage, lastRegion = (end - 1) / kBitmapPageCoverage;
  bool unaudited = false;
  for (uint64_t region = firstRegion; region <= lastRegion; region++) {
    unaudited = unaudited || (region < regionAudited_.size() && regionAudited_[region] != kRegionAudited);
  }
  if (!unaudited) return;
  // The first few places in a region are checked against the committed rows
  // around them alone (a few words of rowStarts_ and one row's size); a region
  // that takes more is audited whole. Either way nothing a place overlaps goes
  // unseen: a sale after an open places objects in many regions once each
  // (copies of bitmap and bucket pages go where page-sized space was freed),
  // and a whole audit for each would cost it milliseconds.
  const bool checked = rowStartsCurrent() && placeClearOfRows(offset, end);
  for (uint64_t region = firstRegion; region <= lastRegion; region++) {
    if (region >= regionAudited_.size() || regionAudited_[region] == kRegionAudited) continue;
    if (!checked || ++regionAudited_[region] >= kPlacesBeforeAudit) auditRegion(uint32_t(region));
  }
}

bool dbSpaceAllocator::rowStartsCurrent() const {
  return rowStartsKnown_ && rowStartsMark_ == monitor_->transactionCounter;
}

uint32_t dbSpaceAllocator::committedRowSize(uint64_t at, const char* frame) {
  const uint64_t size = fileSize();
  char read[kRowFrameSize];
  uint32_t bytes = 0;
  if (at + kRowFrameSize <= size) {
    if (frame == nullptr) {
      file_.read(size_t(at), read, sizeof read);
      frame = read;
    }
    bytes = get32(frame, kRowSize);
  }
  if (bytes < kRowFrameSize || at + bytes > size) {
    reportCorruption("the row at %llu (%u bytes) lies outside the file", (unsigned long long)at, bytes);
  }
  return bytes;
}

// Checks the committed row starting at quantum `q` against [offset, end): a
// row that reaches into the place is a damaged bitmap.
void dbSpaceAllocator::checkRowClear(uint64_t q, uint64_t offset, uint64_t end) {
  const uint64_t at = q * kQuantum;
  const uint32_t bytes = committedRowSize(at, nullptr);
  if (at < end && offset < at + bytes) {
    reportCorruption("the space bitmap shows the row at %llu (%u bytes) free at %llu", (unsigned long long)at, bytes,
                     (unsigned long long)std::max(offset, at));
  }
}

bool dbSpaceAllocator::placeClearOfRows(uint64_t offset, uint64_t end) {
  const uint64_t first = offset / kQuantum, last = (end - 1) / kQuantum;
  const uint64_t words = rowStarts_.size();
  // A committed row that starts inside the place.
  for (uint64_t word = first / 64; word <= last / 64 && word < words; word++) {
    uint64_t bits = rowStarts_[word];
    if (word == first / 64) bits &= ~uint64_t(0) << (first % 64);
    if (word == last / 64 && last % 64 != 63) bits &= (uint64_t(1) << (last % 64 + 1)) - 1;
    if (bits != 0) checkRowClear(word * 64 + uint64_t(__builtin_ctzll(bits)), offset, end);
  }
  // The last committed row that starts before the place must end before it.
  // Found near enough, it settles the place; a row starting further back
  // (larger than the scan) is left to the audit of the region.
  constexpr uint64_t kScanWords = 2 * kQuantaPerBitmapPage / 64;
  const uint64_t from = std::min(first / 64, words);
  const uint64_t stop = from > kScanWords ? from - kScanWords : 0;
  if (first / 64 < words && first % 64 != 0) {
    const uint64_t bits = rowStarts_[first / 64] & ((uint64_t(1) << (first % 64)) - 1);
    if (bits != 0) {
      checkRowClear(first / 64 * 64 + 63 - uint64_t(__builtin_clzll(bits)), offset, end);
      return true;
    }
  }
  for (uint64_t word = from; word-- > stop;) {
    if (rowStarts_[word] != 0) {
      checkRowClear(word * 64 + 63 - uint64_t(__builtin_clzll(rowStarts_[word])), offset, end);
      return true;
    }
  }
  return stop == 0;
}

offs_t dbSpaceAllocator::placeObject(offs_t offset, uint32_t size, oid_t id, bool small, uint32_t page, uint32_t byteInPage) {
  checkPlace(offset, size);
  reserved_.emplace_back(offset, size);
  (small ? recordStart_ : pageStart_) = Position{page, byteInPage};
  if (uint64_t(offset) + size > fileSize()) extendFile(offset + size);
  if (id != 0) {
    copyObject(offset, id, size);
    if (id >= kFirstBitmapPageId && id < kFirstUserId) noteBitmapPlace(offset, true);
  }
  setBits(offset / kQuantum, size / kQuantum);
  reserved_.pop_back();
  return offset;
}

offs_t dbSpaceAllocator::allocateSpace(uint32_t requested, oid_t id) {
  markFileDirty();
  assertOrThrow(requested > 0, "Allocation of zero bytes");
  const uint32_t size = align(requested, kQuantum);
  const uint32_t q = size / kQuantum;
  const bool small = size % kPageSize != 0;
  Position start = small ? recordStart_ : pageStart_;
  if (!small) start.offset = align(start.offset, 32);
  const uint32_t skip = (q + 7) / 8;

  uint64_t runStart = 0;
  uint32_t runLen = 0;
  offs_t found = 0;
  uint32_t foundPage = 0, foundByte = 0;

  // Scans one bitmap page from byte `i0`; true when a place was found.
  auto scanPage = [&](uint32_t p, uint32_t i0) -> bool {
    uint32_t h = q - runLen;
    if (h > kQuantaPerBitmapPage) h = kQuantaPerBitmapPage;
    if (int64_t(h) >= freeSpaceHint_[p]) {
      runLen = 0;
      return false;
    }
    const uint8_t* bmp = bitmapBytes(p);
    const uint64_t pq = uint64_t(p - kFirstBitmapPageId) * kQuantaPerBitmapPage;
    if (small) {
      for (uint32_t i = i0; i < kPageSize; i++) {
        uint8_t b = bmp[i];
        uint64_t candidate;
        if (kTables.lowFree[b] + runLen >= q) {
          candidate = runLen != 0 ? runStart : pq + uint64_t(i) * 8;
        } else if (kTables.maxRun[b] >= q) {
          candidate = pq + uint64_t(i) * 8 + kTables.runPos[b];
        } else {
          if (b == 0) {
            if (runLen == 0) runStart = pq + uint64_t(i) * 8;
            runLen += 8;
          } else {
            runLen = kTables.highFree[b];
            runStart = pq + uint64_t(i) * 8 + 8 - runLen;
          }
          continue;
        }
        if (overlapsReserved(offs_t(candidate * kQuantum), size)) {
          runLen = 0;
          i += skip - 1;
          continue;
        }
        found = offs_t(candidate * kQuantum);
        foundPage = p;
        foundByte = i;
        return true;
      }
    } else {
      uint32_t i = i0;
      while (i < kPageSize) {
        if (bmp[i] == 0) {
          if (runLen == 0) runStart = pq + uint64_t(i) * 8;
          runLen += 8;
          if (runLen >= q) {
            if (overlapsReserved(offs_t(runStart * kQuantum), size)) {
              runLen = 0;
              i = align(i + 1, 32);
              continue;
            }
            found = offs_t(runStart * kQuantum);
            foundPage = p;
            foundByte = i;
            return true;
          }
          i++;
        } else {
          runLen = 0;
          i = align(i + 1, 32);
        }
      }
    }
    if (i0 == 0 && runLen == 0) freeSpaceHint_[p] = int32_t(h);
    return false;
  };

  uint32_t p = start.page;
  for (uint32_t i0 = start.offset; p < kFirstUserId && bitmapPageExists(p); p++, i0 = 0) {
    if (scanPage(p, i0)) return placeObject(found, size, id, small, foundPage, foundByte);
  }
  const uint32_t firstMissing = p;
  const uint32_t carried = runLen;
  const uint64_t carriedStart = runStart;
  if (start.page != kFirstBitmapPageId) {
    runLen = 0;
    for (uint32_t p2 = kFirstBitmapPageId; p2 <= start.page && bitmapPageExists(p2); p2++) {
      if (scanPage(p2, 0)) return placeObject(found, size, id, small, foundPage, foundByte);
    }
  }
  runLen = carried;
  runStart = carriedStart;
  (void)firstMissing;
  return extendBitmap(size, carried, id);
}

offs_t dbSpaceAllocator::extendBitmap(uint32_t size, uint32_t carried, oid_t id) {
  uint32_t p = kFirstBitmapPageId;
  while (p < kFirstUserId && bitmapPageExists(p)) p++;
  if (p == kFirstUserId) reportError(noMemory, nullptr, int(size));
  uint64_t want = std::max<uint64_t>(extensionQuantum_, size);
  uint32_t l = uint32_t((want + kBitmapPageUsable - 1) / kBitmapPageUsable);
  if (p + l > kFirstUserId) {
    l = (size + kBitmapPageUsable - 1) / kBitmapPageUsable;
    if (p + l > kFirstUserId) reportError(noMemory, nullptr, int(size));
  }
  const uint32_t q = size / kQuantum;
  const uint32_t r = q - carried;
  const uint32_t R = align(r, 256);
  const bool small = size % kPageSize != 0;
  const uint64_t regionStart = uint64_t(p - kFirstBitmapPageId) * kBitmapPageCoverage;
  const uint64_t pagesOffset = regionStart + uint64_t(kQuantum) * R;
  const uint64_t end = pagesOffset + uint64_t(l) * kPageSize;
  if (end >= (uint64_t(1) << 32)) reportError(noMemory, nullptr, int(size));
  extendFile(uint32_t(end));
  uint8_t* pages = reinterpret_cast<uint8_t*>(base_ + pagesOffset);
  std::memset(pages, 0, size_t(l) * kPageSize);
  auto setNewBit = [pages](uint64_t bit) { pages[bit >> 3] |= uint8_t(1u << (bit & 7)); };
  for (uint64_t b = 0; b < r; b++) setNewBit(b);
  for (uint64_t b = R; b < R + uint64_t(256) * l; b++) setNewBit(b);
  for (uint32_t k = 0; k < l; k++) {
    setEntry(p + k, offs_t(pagesOffset + uint64_t(k) * kPageSize) | kPageObject);
    markIndexPageDirty(p + k);
    freeSpaceHint_[p + k] = INT32_MAX;
    noteBitmapPlace(offs_t(pagesOffset + uint64_t(k) * kPageSize), true);
    // A new region holds nothing of the committed state.
    regionAudited_[p - kFirstBitmapPageId + k] = kRegionAudited;
  }
  Position& pos = small ? recordStart_ : pageStart_;
  pos = Position{p + r / kQuantaPerBitmapPage, 0};
  for (uint32_t k = p; k < p + r / kQuantaPerBitmapPage; k++) freeSpaceHint_[k] = 0;
  const offs_t offset = offs_t(regionStart - uint64_t(kQuantum) * carried);
  checkPlace(offset, size);
  reserved_.emplace_back(offset, size);
  if (id != 0) copyObject(offset, id, size);
  if (carried != 0) setBits(offset / kQuantum, carried);
  reserved_.pop_back();
  return offset;
}

void dbSpaceAllocator::freeSpace(offs_t offset, uint32_t size) {
  if (offset == 0 || offset % kQuantum != 0) dbCheckFailed("Space freed at offset %u is no allocation", unsigned(offset));
  const uint32_t page = offset / kBitmapPageCoverage + kFirstBitmapPageId;
  writableObject(page);
  freeSpaceHint_[page] = INT32_MAX;
  const uint32_t byteInPage = (offset % kBitmapPageCoverage) / 128;
  const bool small = offset % kPageSize != 0 || size < kPageSize;
  Position& pos = small ? recordStart_ : pageStart_;
  if (pos.page == page && pos.offset > byteInPage) pos.offset = byteInPage;
  clearBits(offset / kQuantum, (uint64_t(size) + kQuantum - 1) / kQuantum);
  if (rowStartsKnown_) changeBit(rowStarts_, offset / kQuantum, false);
}

bool dbSpaceAllocator::keepForCommit(offs_t offset, uint32_t size) {
  uint32_t first = offset / kBitmapPageCoverage;
  uint32_t last = uint32_t((uint64_t(offset) + (size ? size : 1) - 1) / kBitmapPageCoverage);
  bool copied = false;
  for (uint32_t k = first; k <= last; k++) {
    copied = copied || isUnchangedSinceCommit(k + kFirstBitmapPageId);
    writableObject(k + kFirstBitmapPageId);
  }
  return copied;
}

oid_t dbSpaceAllocator::newObjectIds(uint32_t count) {
  markFileDirty();
  const int w = curr_;
  if (count == 1 && root(w, kRootFreeIdList) != 0) {
    oid_t id = root(w, kRootFreeIdList);
    setRoot(w, kRootFreeIdList, workingEntry(id) - kFreeEntry);
    markIndexPageDirty(id);
    return id;
  }
  const uint32_t capacity = root(w, kRootIndexCapacity);
  if (uint64_t(currIndexUsed_) + count > capacity) {
    uint64_t newCapacity = uint64_t(capacity) * 2;
    while (newCapacity < uint64_t(capacity) + count) newCapacity *= 2;
    if (newCapacity * 4 >= (uint64_t(1) << 32)) reportError(noMemory, nullptr, int(count * 4));
    offs_t newOffset = allocateSpace(uint32_t(newCapacity * 4));
    writeStagedIndex();  // the array is copied as the image holds it
    offs_t oldOffset = root(w, kRootIndexOffset);
    std::memcpy(base_ + newOffset, base_ + oldOffset, size_t(currIndexUsed_) * 4);
    setRoot(w, kRootIndexOffset, newOffset);
    setRoot(w, kRootIndexCapacity, uint32_t(newCapacity));
    freeSpace(oldOffset, capacity * 4);
  }
  // The working root's count of used entries is written by the commit: a
  // transaction makes many ids, each would be a write to the header page.
  oid_t id = currIndexUsed_;
  currIndexUsed_ += count;
  return id;
}

void dbSpaceAllocator::releaseObjectIds(oid_t id, uint32_t count) {
  markFileDirty();
  const int w = curr_;
  for (uint32_t k = 0; k < count; k++, id++) {
    markIndexPageDirty(id);
    setEntry(id, kFreeEntry + root(w, kRootFreeIdList));
    setRoot(w, kRootFreeIdList, id);
  }
}

// The file doubles when it grows, so that growth is rare. When the disk
// cannot hold twice the file, it grows by what is needed, rounded up to the
// extension quantum, before the growth fails: a file on a nearly full disk
// takes sales until the disk is full, not until it is half full.
void dbSpaceAllocator::extendFile(uint32_t neededSize) {
  const uint32_t current = fileSize();
  if (current >= neededSize) return;
  const uint64_t limit = (uint64_t(1) << 32) - kPageSize;
  const uint64_t doubled = std::min(std::max<uint64_t>(neededSize, uint64_t(current) * 2), limit);
  if (doubled < neededSize) reportError(noMemory, nullptr, int(neededSize - current));
  const uint64_t quantum = (std::max<uint64_t>(extensionQuantum_, 1) + kPageSize - 1) / kPageSize * kPageSize;
  const uint64_t least = std::min((uint64_t(neededSize) + quantum - 1) / quantum * quantum, limit);
  monitor_.enter();
  uint32_t generation = ++monitor_->mappingGeneration;
  monitor_.leave();
  ownGeneration_ = generation;
  mappingName_ = name_ + "." + std::to_string(generation);
  uint64_t newSize = doubled;
  int rc = file_.resize(size_t(newSize), mappingName_.c_str(), true);
  if (rc != 0 && least < doubled) {
    newSize = least;
    rc = file_.resize(size_t(newSize), mappingName_.c_str(), true);
  }
  if (rc != 0) reportError(fileFault, "Failed to extend file", rc);
  setHeader(kHdrFileSize, uint32_t(newSize));
}
