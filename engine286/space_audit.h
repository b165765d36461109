#pragma once
// The space bitmap of a database image against the space its objects use.
//
// Every quantum the committed state uses (the header page, both object index
// arrays, every live object) must be set in the committed bitmap: a quantum
// shown free would be handed out again, and the object placed there would be
// written over live data. The checks below say what they found in the words
// that follow "Database file was corrupted: ", or return an empty string.

#include <cstddef>
#include <cstdint>
#include <string>

// The committed bitmap of an image: its pages found through the committed
// object index (ids 2 and up, as far as they exist).
class dbBitmapView {
 public:
  dbBitmapView() = default;
  dbBitmapView(const char* base, const uint32_t* index, uint32_t used, size_t size);
  // Adds the next page (4096 bytes that stay where they are).
  void addPage(const uint8_t* page) {
    if (pages_ < 8192) page_[pages_++] = page;
  }
  // The first quantum of [first, first + count) that the bitmap does not show
  // in use (clear, or beyond its pages), or first + count when all are.
  uint64_t firstUnused(uint64_t first, uint64_t count) const;
  // Whether quantum `q` is in use.
  bool inUse(uint64_t q) const {
    const uint64_t page = q / kQuantaPerPage;
    return page < pages_ && ((page_[page][(q % kQuantaPerPage) >> 3] >> (q & 7)) & 1) != 0;
  }
  // Quanta the existing pages cover.
  uint64_t coverage() const { return uint64_t(pages_) * kQuantaPerPage; }

 private:
  static constexpr uint64_t kQuantaPerPage = 32768;
  const uint8_t* page_[8192] = {};
  uint32_t pages_ = 0;
};

// The first quantum of [first, first + count) whose bit is clear in
// `bits` (a page's bitmap bytes, or any bit array), or first + count.
uint64_t dbFirstClearBit(const uint8_t* bits, uint64_t first, uint64_t count);

namespace dbSpaceAudit {

// The whole audit of the committed state of an image of `size` bytes: every
// live object's whole extent (each row read for its size) lies in the file
// and is in use in the bitmap, and no quantum is used twice. With `exact`
// the bitmap shows nothing else in use either. Reads every row: for checks
// of a file as a whole and for tests, not for an open.
std::string audit(const char* base, size_t size, bool exact);

}  // namespace dbSpaceAudit
