#pragma once
// vexalBuffer: an arena for copies of texts that records point at while they
// are being filled (a record's string members hold pointers, not copies).
// A copy lives until the next rewind(); rewind() keeps every block for reuse.
// Not thread-safe.

#include <cstddef>

class vexalBuffer {
 public:
  struct VexBlock {
    char* data;
    size_t capacity;
    VexBlock* next;
  };

  vexalBuffer();
  ~vexalBuffer();
  vexalBuffer(const vexalBuffer&) = delete;
  vexalBuffer& operator=(const vexalBuffer&) = delete;

  // A copy of `text` (NUL included). A null or empty text gives one shared
  // empty string. A text that does not fit the current block moves on to the
  // next kept block, or appends a new one large enough for it.
  char* put(const char* text);

  // Makes every copy handed out so far reusable space again.
  void rewind();

  // Introspection for tests and diagnostics.
  const VexBlock* firstBlock() const { return first_; }
  const VexBlock* currentBlock() const { return current_; }
  size_t fill() const { return used_; }

 private:
  size_t used_ = 0;
  VexBlock* first_ = nullptr;
  VexBlock* current_ = nullptr;
};
