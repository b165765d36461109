/*
 * Copies C strings into a chain of heap blocks that are freed only when the buffer is destroyed.
 * rewind reuses the blocks from the first one without freeing them, so later puts can overwrite
 * text returned earlier.
 */
#include "model/vexal_buffer.h"

#include <cstring>

namespace {
char sharedEmpty[1] = {0};

vexalBuffer::VexBlock* newBlock(size_t capacity) {
  auto* b = new vexalBuffer::VexBlock;
  b->data = new char[capacity];
  b->capacity = capacity;
  b->next = nullptr;
  return b;
}
}  // namespace

vexalBuffer::vexalBuffer() : first_(newBlock(512)), current_(first_) {}

vexalBuffer::~vexalBuffer() {
  for (VexBlock* b = first_; b != nullptr;) {
    VexBlock* next = b->next;
    delete[] b->data;
    delete b;
    b = next;
  }
}

char* vexalBuffer::put(const char* text) {
  // Null or empty text gets one shared static byte instead of block space, and that byte is reset
  // to the terminator on each such call.
  if (text == nullptr || *text == '\0') {
    sharedEmpty[0] = '\0';
    return sharedEmpty;
  }
  size_t len = std::strlen(text);
  // A string of 600 chars with used_ 0 in the 512-byte first block needs 601 bytes, so with no
  // next block a 602-byte block is appended.
  while (len + used_ + 1 >= current_->capacity) {
    if (current_->next != nullptr) {
      used_ = 0;
      current_ = current_->next;
    } else {
      VexBlock* b = newBlock(len + used_ + 2);
      current_->next = b;
      current_ = b;
    }
  }
  char* copy = current_->data + used_;
  std::memcpy(copy, text, len + 1);
  used_ += len + 1;
  return copy;
}

void vexalBuffer::rewind() {
  current_ = first_;
  used_ = 0;
}
