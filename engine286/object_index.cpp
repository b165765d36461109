// The object index of the database file: checked addresses of objects by id,
// the header and roots, and the writes of changes into the image.
#include "engine286/object_index.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "engine286/error_report.h"
#include "engine286/error_sink.h"
#include "engine286/exception.h"

using namespace dbLayout;

namespace {

enum class EntryFault { none, beyondIndex, freeId, otherKind, outsideFile };

}  // namespace

// Every object address is checked against the object index and the mapped
// file, in one place: a damaged entry, link or row size is reported, never
// read outside the image. `kind` < 0 accepts any internal kind.
// Inlined: it stands on the path of every object read.
// `entry` is the id's entry when the id is below `used`.
static inline __attribute__((always_inline)) EntryFault checkEntry(uint32_t entry, uint32_t used, const char* base,
                                                                   uint64_t fileSize, oid_t id, int kind) {
  if (id >= used) return EntryFault::beyondIndex;
  if (entry & kFreeEntry) return EntryFault::freeId;
  const uint32_t found = entry & kInternalBits;
  if (kind >= 0 ? found != uint32_t(kind) : found == kRowObject) return EntryFault::otherKind;
  const uint64_t offset = entry & ~kInternalBits;
  if (found != kRowObject) return offset + kKindSize[found] <= fileSize ? EntryFault::none : EntryFault::outsideFile;
  if (offset + kRowFrameSize > fileSize) return EntryFault::outsideFile;
  const uint32_t size = get32(base + offset, kRowSize);
  return size >= kRowFrameSize && offset + size <= fileSize ? EntryFault::none : EntryFault::outsideFile;
}

void dbObjectIndex::reportError(int kind, const char* message, int argument) {
  char systemText[257] = "";
  if (kind == fileFault) dbMappedFile::describeError(argument, systemText, sizeof systemText);
  std::string line = dbFormatError(kind, message, argument, systemText);
  if (!line.empty()) dbWriteErrorLine(line);
  if (dbErrorKindThrows(kind)) throw dbException(kind, message, argument);
}

void dbObjectIndex::reportCorruption(const char* format, ...) const {
  char found[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(found, sizeof found, format, args);
  va_end(args);
  const std::string text = std::string("Database file was corrupted: ") + found;
  const_cast<dbObjectIndex*>(this)->reportError(checkFailed, text.c_str());
  throw dbException(checkFailed, text.c_str());  // reportError throws for checkFailed; an override may not
}

char* dbObjectIndex::linkedObject(oid_t id, ObjectKind kind) const {
  const uint32_t entry = id < currIndexUsed_ ? workingEntry(id) : 0;
  const EntryFault fault = checkEntry(entry, currIndexUsed_, base_, file_.size(), id, int(kind));
  if (fault == EntryFault::none) return base_ + (entry & ~kInternalBits);
  const char* name = kKindNames[kind];
  switch (fault) {
    case EntryFault::beyondIndex:
      reportCorruption("%s %u lies beyond the object index (%u ids)", name, id, currIndexUsed_);
    case EntryFault::freeId:
      reportCorruption("%s %u is a free object id", name, id);
    case EntryFault::otherKind:
      reportCorruption("%s %u is a %s", name, id, kKindNames[entry & kInternalBits]);
    default:
      reportCorruption("%s %u lies outside the file", name, id);
  }
}

char* dbObjectIndex::objectAddress(oid_t id) const {
  const uint32_t entry = id < currIndexUsed_ ? workingEntry(id) : 0;
  const EntryFault fault = checkEntry(entry, currIndexUsed_, base_, file_.size(), id, kRowObject);
  if (fault == EntryFault::none) return base_ + entry;
  // An id that names no record may be the caller's; a record entry that
  // leads outside the file is damage.
  if (fault == EntryFault::outsideFile) return linkedObject(id, kRowObject);
  dbCheckFailed("Object %u is no record", id);
}

char* dbObjectIndex::internalObjectAddress(oid_t id) const {
  const uint32_t entry = id < currIndexUsed_ ? workingEntry(id) : 0;
  const EntryFault fault = checkEntry(entry, currIndexUsed_, base_, file_.size(), id, -1);
  if (fault == EntryFault::none) return base_ + (entry & ~kInternalBits);
  if (fault == EntryFault::otherKind) reportCorruption("object %u is a row where an internal object was expected", id);
  return linkedObject(id, kPageObject);  // reports the fault
}

bool dbObjectIndex::takeFileWrite(size_t offset) {
  const uint32_t page = uint32_t(offset / kPageSize);
  for (auto& [p, n] : pageFileWrites_) {
    if (p == page) {
      if (n == kFileWritesPerPage) return false;
      n++;
      fileWritesLeft_--;
      return true;
    }
  }
  pageFileWrites_.emplace_back(page, 1);
  fileWritesLeft_--;
  return true;
}

void dbObjectIndex::writeTogether(std::initializer_list<ImagePiece> pieces) {
  if (fileWritesLeft_ == 0) {
    // Stored into the mapping (see writeThroughFile): nothing to save.
    for (const ImagePiece& piece : pieces) std::memcpy(base_ + piece.offset, piece.data, piece.size);
    return;
  }
  // In the order of their places, each run of pieces that fits in a page's
  // length goes in one write.
  const ImagePiece* sorted[kMaxImagePieces];
  assertOrThrow(pieces.size() <= kMaxImagePieces, "Too many pieces written together");
  size_t n = 0;
  for (const ImagePiece& piece : pieces) {
    size_t k = n++;
    for (; k > 0 && sorted[k - 1]->offset > piece.offset; k--) sorted[k] = sorted[k - 1];
    sorted[k] = &piece;
  }
  char span[kPageSize];
  for (size_t first = 0; first < n;) {
    const size_t lo = sorted[first]->offset;
    size_t hi = lo + sorted[first]->size, last = first + 1;
    for (; last < n && std::max(hi, sorted[last]->offset + sorted[last]->size) - lo <= kPageSize; last++) {
      hi = std::max(hi, sorted[last]->offset + sorted[last]->size);
    }
    if (last == first + 1) {
      writeThroughFile(lo, sorted[first]->data, sorted[first]->size);
    } else {
      std::memcpy(span, base_ + lo, hi - lo);
      for (size_t k = first; k < last; k++) {
        std::memcpy(span + (sorted[k]->offset - lo), sorted[k]->data, sorted[k]->size);
      }
      writeThroughFile(lo, span, hi - lo);
    }
    first = last;
  }
}

bool dbObjectIndex::isUnchangedSinceCommit(oid_t id) const {
  return id < committedIndexUsed_ && workingEntry(id) == committedIndex()[id];
}

void dbObjectIndex::setEntry(oid_t id, uint32_t entry) {
  const uint32_t page = id / kEntriesPerIndexPage;
  if (page >= stagedIndexSlot_.size()) stagedIndexSlot_.resize(size_t(page) + 1, -1);
  if (stagedIndexSlot_[page] < 0) {
    if (stagedIndex_.size() == kMostStagedIndexPages) writeStagedIndex();
    // The page as the image holds it; entries past the array's end read as zeros.
    StagedIndexPage staged{page, kEntriesPerIndexPage, 0, std::make_unique<uint32_t[]>(kEntriesPerIndexPage)};
    const uint32_t capacity = root(curr_, kRootIndexCapacity);
    const uint32_t first = page * kEntriesPerIndexPage;
    const uint32_t n = capacity > first ? std::min(kEntriesPerIndexPage, capacity - first) : 0;
    std::memcpy(staged.entries.get(), currIndex() + first, size_t(n) * 4);
    std::fill(staged.entries.get() + n, staged.entries.get() + kEntriesPerIndexPage, 0u);
    stagedIndexSlot_[page] = int32_t(stagedIndex_.size());
    stagedIndex_.push_back(std::move(staged));
  }
  StagedIndexPage& staged = stagedIndex_[size_t(stagedIndexSlot_[page])];
  const uint32_t at = id % kEntriesPerIndexPage;
  staged.entries[at] = entry;
  staged.from = std::min(staged.from, at);
  staged.to = std::max(staged.to, at + 1);
}

void dbObjectIndex::writeStagedIndex() {
  const size_t array = root(curr_, kRootIndexOffset);
  for (const StagedIndexPage& staged : stagedIndex_) {
    const size_t first = size_t(staged.page) * kEntriesPerIndexPage + staged.from;
    file_.write(array + first * 4, staged.entries.get() + staged.from, size_t(staged.to - staged.from) * 4);
  }
  dropStagedIndex();
}

void dbObjectIndex::dropStagedIndex() {
  for (const StagedIndexPage& staged : stagedIndex_) stagedIndexSlot_[staged.page] = -1;
  stagedIndex_.clear();
}

void dbObjectIndex::markIndexPageDirty(oid_t id) {
  monitor_->dirtyIndexPages[dbDirtyMap::wordOf(id)] |= dbDirtyMap::bitOf(id);
}

// The working root w becomes a copy of the committed root, crosswise: its
// index is the committed root's shadow array and the other way round.
void dbObjectIndex::resetWorkingRoot(int w) {
  const int c = 1 - w;
  setRoot(w, kRootUsedEntries, root(c, kRootUsedEntries));
  setRoot(w, kRootFreeIdList, root(c, kRootFreeIdList));
  setRoot(w, kRootIndexOffset, root(c, kRootShadowIndexOffset));
  setRoot(w, kRootIndexCapacity, root(c, kRootShadowIndexCapacity));
  setRoot(w, kRootShadowIndexOffset, root(c, kRootIndexOffset));
  setRoot(w, kRootShadowIndexCapacity, root(c, kRootIndexCapacity));
}

uint32_t dbObjectIndex::objectSize(uint32_t entry) const {
  uint32_t kind = entry & kInternalBits;
  if (kind == kRowObject) return get32(base_ + entry, kRowSize);
  return kKindSize[kind];
}
