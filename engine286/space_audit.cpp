/*
 * Checks the committed state of a database image against its space bitmap. dbFirstClearBit scans a
 * bit array, and dbBitmapView collects the committed bitmap pages through the index and runs that
 * scan one page at a time. audit reads the current root's index arrays and keeps its own tally of
 * used quanta. For each extent, the use lambda marks the extent in that tally and asks the view
 * whether the bitmap shows it in use. With exact, it then checks the other way round. The first
 * problem comes back as text; an empty string means none was found.
 */
#include "engine286/space_audit.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine286/exception.h"
#include "engine286/file_layout.h"

using namespace dbLayout;

// Scans single bits up to a 64-bit boundary, then whole words, then single bits. Example:
// first=60, count=200 checks bits 60..63, then words at 64, 128 and 192, then bits 256..259. A
// word that is not all ones only stops the word loop; the tail loop finds the exact bit. memcpy
// reads words at any alignment.
uint64_t dbFirstClearBit(const uint8_t* bits, uint64_t first, uint64_t count) {
  const uint64_t end = first + count;
  uint64_t q = first;
  while (q < end && (q & 63) != 0) {
    if (((bits[q >> 3] >> (q & 7)) & 1) == 0) return q;
    q++;
  }
  for (; q + 64 <= end; q += 64) {
    uint64_t word;
    std::memcpy(&word, bits + (q >> 3), sizeof word);
    if (word != ~uint64_t(0)) break;
  }
  for (; q < end; q++) {
    if (((bits[q >> 3] >> (q & 7)) & 1) == 0) return q;
  }
  return end;
}

dbBitmapView::dbBitmapView(const char* base, const uint32_t* index, uint32_t used, size_t size) {
  // Stops at the first entry that is free, not a page object, or past the file's end. Pages after
  // that gap are not added, so firstUnused reports their quanta as unused.
  for (uint32_t k = 0; k < kBitmapPages && kFirstBitmapPageId + k < used; k++) {
    const uint32_t entry = index[kFirstBitmapPageId + k];
    const uint64_t offset = entry & ~kInternalBits;
    if ((entry & kFreeEntry) != 0 || (entry & kInternalBits) != kPageObject || offset + kPageSize > size) break;
    page_[k] = reinterpret_cast<const uint8_t*>(base + offset);
    pages_ = k + 1;
  }
}

uint64_t dbBitmapView::firstUnused(uint64_t first, uint64_t count) const {
  const uint64_t end = first + count;
  for (uint64_t q = first; q < end;) {
    const uint64_t page = q / kQuantaPerPage;
    if (page >= pages_) return q;
    const uint64_t inPage = q % kQuantaPerPage;
    // n stays inside one page: q=32760 with end=32800 gives n=8 here and 32 in the next page.
    const uint64_t n = std::min(end - q, kQuantaPerPage - inPage);
    const uint64_t clear = dbFirstClearBit(page_[page], inPage, n);
    if (clear != inPage + n) return q + (clear - inPage);
    q += n;
  }
  return end;
}

namespace dbSpaceAudit {

std::string audit(const char* base, size_t size, bool exact) {
  if (size < kPageSize) return "file size in header differs from actual file size";
  const int c = int(get32(base, kHdrCurrentRoot));
  const uint32_t indexAt = get32(base, rootField(c, kRootIndexOffset));
  const uint32_t shadowAt = get32(base, rootField(c, kRootShadowIndexOffset));
  const uint64_t indexBytes = uint64_t(get32(base, rootField(c, kRootIndexCapacity))) * 4;
  const uint64_t shadowBytes = uint64_t(get32(base, rootField(c, kRootShadowIndexCapacity))) * 4;
  const uint32_t used = get32(base, rootField(c, kRootUsedEntries));
  // The sums are 64-bit so that they cannot wrap, and the used entries must fit in the committed
  // index.
  if (indexAt + indexBytes > size || shadowAt + shadowBytes > size || used * uint64_t(4) > indexBytes) {
    return "object index arrays lie outside the file";
  }
  const uint32_t* index = reinterpret_cast<const uint32_t*>(base + indexAt);
  const dbBitmapView bitmap(base, index, used, size);
  const uint64_t quanta = size / kQuantum;
  // One bit per quantum of the file, set as extents are claimed, so that overlaps show up.
  std::vector<uint8_t> inUse((quanta + 7) / 8, 0);
  // Marks [offset, offset + bytes) as used by `what`.
  auto use = [&](uint64_t offset, uint64_t bytes, const std::string& what) -> std::string {
    if (offset % kQuantum != 0 || offset + bytes > size) return what + " lies outside the file";
    // count rounds up: an extent of 20 bytes covers 2 quanta.
    const uint64_t first = offset / kQuantum, count = (bytes + kQuantum - 1) / kQuantum;
    for (uint64_t q = first; q < first + count; q++) {
      uint8_t& byte = inUse[q >> 3];
      const uint8_t bit = uint8_t(1u << (q & 7));
      if (byte & bit) return dbFormat("%s uses quantum %llu twice", what.c_str(), (unsigned long long)q);
      byte |= bit;
    }
    const uint64_t unused = bitmap.firstUnused(first, count);
    if (unused != first + count) {
      return dbFormat("the space bitmap shows %s free at %llu", what.c_str(),
                    (unsigned long long)(unused * kQuantum));
    }
    return std::string();
  };
  std::string problem = use(0, kPageSize, "the header");
  if (problem.empty()) problem = use(indexAt, indexBytes, dbFormat("the committed object index at %u", indexAt));
  if (problem.empty()) problem = use(shadowAt, shadowBytes, dbFormat("the working object index at %u", shadowAt));
  // Id 0 is never checked; free entries hold no space.
  for (oid_t id = 1; id < used && problem.empty(); id++) {
    const uint32_t entry = index[id];
    if (entry & kFreeEntry) continue;
    const uint32_t kind = entry & kInternalBits;
    const uint64_t offset = entry & ~kInternalBits;
    uint64_t bytes = kKindSize[kind];
    // A row's size is in its frame, so the frame must lie inside the file before it is read.
    if (kind == kRowObject) {
      if (offset + kRowFrameSize > size)
        return dbFormat("row %u at %llu lies outside the file", id, (unsigned long long)offset);
      bytes = get32(base + offset, kRowSize);
      if (bytes < kRowFrameSize) return dbFormat("row %u at %llu has a size of %llu", id, (unsigned long long)offset,
                                               (unsigned long long)bytes);
    }
    // A kind with no size in kKindSize is not a known kind.
    if (bytes == 0) return dbFormat("object %u is of kind %u", id, kind);
    problem = use(offset, bytes, dbFormat("%s %u at %llu", kKindNames[kind], id, (unsigned long long)offset));
  }
  if (!problem.empty() || !exact) return problem;
  // Nothing but the space found above is in use.
  for (uint64_t q = 0; q < std::min(quanta, bitmap.coverage()); q++) {
    const bool set = bitmap.firstUnused(q, 1) != q;
    if (set && ((inUse[q >> 3] >> (q & 7)) & 1) == 0) {
      return dbFormat("the space bitmap shows quantum %llu at %llu in use, which nothing uses", (unsigned long long)q,
                    (unsigned long long)(q * kQuantum));
    }
  }
  return std::string();
}

}  // namespace dbSpaceAudit
