#pragma once
// Records of any registered type in raw memory, every field filled with a value
// of its own, and a field-by-field comparison through the table description.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <deque>
#include <memory>
#include <string>

#include "engine286/array.h"
#include "engine286/field_descriptor.h"
#include "engine286/table_descriptor.h"

namespace recordfill {

// Fills every field of one level with values derived from a running seed.
class Filler {
 public:
  void fill(const dbFieldDescriptor* first, byte* memory) {
    const dbFieldDescriptor* fd = first;
    do {
      if (fd->isMethod()) break;
      byte* at = memory + fd->memoryOffset;
      ++seed_;
      switch (fd->storedType) {
        case dbField_bool:
          *reinterpret_cast<bool*>(at) = seed_ % 2 == 1;
          break;
        case dbField_string: {
          // 中文 (code page 950) followed by the seed; a trail byte 0x5C included.
          texts_.push_back("\xA4\xA4\xA4\xE5\xA5\x5C" + std::to_string(seed_));
          const char* p = texts_.back().c_str();
          std::memcpy(at, &p, sizeof p);
          break;
        }
        case dbField_array: {
          const dbFieldDescriptor* elem = fd->parts;
          size_t n = elem->storedType == dbField_int1 ? 60 : 3;
          fd->arrayBuilder(at, nullptr, n);
          byte* e = static_cast<byte*>(const_cast<void*>(reinterpret_cast<dbAnyArray*>(at)->base()));
          for (size_t i = 0; i < n * elem->memorySize; ++i) e[i] = static_cast<byte>(seed_ * 7 + i * 13 + 1);
          break;
        }
        case dbField_structure:
          fill(fd->parts, at);
          break;
        default:
          for (size_t i = 0; i < fd->memorySize; ++i) at[i] = static_cast<byte>(seed_ * 31 + i + 1);
          break;
      }
      fd = fd->nextSibling;
    } while (fd != first);
  }

 private:
  int seed_ = 0;
  std::deque<std::string> texts_;
};

inline void expectEqualFields(const dbFieldDescriptor* first, const byte* a, const byte* b) {
  const dbFieldDescriptor* fd = first;
  do {
    if (fd->isMethod()) break;
    SCOPED_TRACE(fd->pathName);
    const byte* x = a + fd->memoryOffset;
    const byte* y = b + fd->memoryOffset;
    switch (fd->storedType) {
      case dbField_string: {
        const char *s, *t;
        std::memcpy(&s, x, sizeof s);
        std::memcpy(&t, y, sizeof t);
        EXPECT_STREQ(s, t);
        break;
      }
      case dbField_array: {
        const dbAnyArray& p = *reinterpret_cast<const dbAnyArray*>(x);
        const dbAnyArray& q = *reinterpret_cast<const dbAnyArray*>(y);
        ASSERT_EQ(p.length(), q.length());
        EXPECT_GT(p.length(), 0u);
        EXPECT_EQ(std::memcmp(p.base(), q.base(), p.length() * fd->parts->memorySize), 0);
        break;
      }
      case dbField_structure:
        expectEqualFields(fd->parts, x, y);
        break;
      default:
        EXPECT_EQ(std::memcmp(x, y, fd->memorySize), 0);
        break;
    }
    fd = fd->nextSibling;
  } while (fd != first);
}

// A record of any registered type in aligned raw memory; the arrays it owns
// are released through a zero-length load.
struct RawRecord {
  explicit RawRecord(const dbTableDescriptor& t)
      : table(t), memory(new std::max_align_t[t.memorySize / sizeof(std::max_align_t) + 1]()) {}
  ~RawRecord() { release(table.fieldList, bytes()); }
  byte* bytes() { return reinterpret_cast<byte*>(memory.get()); }
  static void release(const dbFieldDescriptor* first, byte* m) {
    const dbFieldDescriptor* fd = first;
    do {
      if (fd->isMethod()) break;
      if (fd->storedType == dbField_array) fd->arrayBuilder(m + fd->memoryOffset, nullptr, 0);
      if (fd->storedType == dbField_structure) release(fd->parts, m + fd->memoryOffset);
      fd = fd->nextSibling;
    } while (fd != first);
  }
  const dbTableDescriptor& table;
  std::unique_ptr<std::max_align_t[]> memory;
};

}  // namespace recordfill
