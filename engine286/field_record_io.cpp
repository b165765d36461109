// Reading and writing stored rows through a field list: the record operations
// of dbFieldDescriptor that map an application record to its stored row and
// back.
//
// A string or an array occupies 8 bytes in the fixed part: u32 length (bytes
// with the NUL for a string, elements for an array) and u32 offset, counted from
// the start of the row, or from the element start for one inside an array
// element. The variable parts follow the fixed part; an array's elements lie
// together, aligned to the element alignment, and the variable parts of its
// elements follow them in element order.

#include <cstring>

#include "engine286/array.h"
#include "engine286/field_descriptor.h"

namespace {

size_t alignUp(size_t n, size_t a) { return a <= 1 ? n : (n + a - 1) / a * a; }

nat4 readU32(const byte* p) {
  nat4 v;
  std::memcpy(&v, p, 4);
  return v;
}

void writeU32(byte* p, nat4 v) { std::memcpy(p, &v, 4); }

const char* stringAt(const byte* memory) {
  const char* s;
  std::memcpy(&s, memory, sizeof s);
  return s;
}

const dbAnyArray& arrayAt(const byte* memory) { return *reinterpret_cast<const dbAnyArray*>(memory); }

bool oneToOne(const dbFieldDescriptor* fd) { return (fd->attr & dbAttr_oneToOneMapped) != 0; }

}  // namespace

size_t dbFieldDescriptor::sizeLevel(const byte* memory, size_t pos) const {
  const dbFieldDescriptor* fd = this;
  do {
    if (fd->isMethod()) break;
    const byte* src = memory + fd->memoryOffset;
    switch (fd->storedType) {
      case dbField_string: {
        const char* s = stringAt(src);
        pos += (s == nullptr ? 0 : std::strlen(s)) + 1;
        break;
      }
      case dbField_array: {
        const dbAnyArray& arr = arrayAt(src);
        const dbFieldDescriptor* elem = fd->parts;
        size_t n = arr.length();
        pos = alignUp(pos, elem->alignBytes) + n * elem->storedWidth;
        if (elem->attr & dbAttr_hasVariableComponents) {
          const byte* e = static_cast<const byte*>(arr.base());
          for (size_t i = 0; i < n; ++i) pos = elem->sizeLevel(e + i * elem->memorySize, pos);
        }
        break;
      }
      case dbField_structure:
        pos = fd->parts->sizeLevel(src, pos);
        break;
      default:
        break;
    }
    fd = fd->nextSibling;
  } while (fd != this);
  return pos;
}

void dbFieldDescriptor::copyLevel(byte* memory, const byte* row, size_t levelStart) const {
  const dbFieldDescriptor* fd = this;
  do {
    if (fd->isMethod()) break;
    byte* dst = memory + fd->memoryOffset;
    const byte* src = row + levelStart + fd->storedOffset;
    switch (fd->storedType) {
      case dbField_bool:
        *reinterpret_cast<bool*>(dst) = *src != 0;
        break;
      case dbField_string: {
        const char* s = reinterpret_cast<const char*>(row + levelStart + readU32(src + 4));
        std::memcpy(dst, &s, sizeof s);
        break;
      }
      case dbField_array: {
        const dbFieldDescriptor* elem = fd->parts;
        size_t n = readU32(src);
        size_t start = levelStart + readU32(src + 4);
        if (oneToOne(fd)) {
          fd->arrayBuilder(dst, const_cast<byte*>(row + start), n);
        } else {
          fd->arrayBuilder(dst, nullptr, n);
          byte* e = static_cast<byte*>(const_cast<void*>(arrayAt(dst).base()));
          for (size_t i = 0; i < n; ++i) elem->copyLevel(e + i * elem->memorySize, row, start + i * elem->storedWidth);
        }
        break;
      }
      case dbField_structure:
        fd->parts->copyLevel(dst, row, levelStart);
        break;
      default:
        std::memcpy(dst, src, fd->storedWidth);
        break;
    }
    fd = fd->nextSibling;
  } while (fd != this);
}

size_t dbFieldDescriptor::storeLevel(byte* row, size_t levelStart, const byte* memory, size_t pos) const {
  const dbFieldDescriptor* fd = this;
  do {
    if (fd->isMethod()) break;
    const byte* src = memory + fd->memoryOffset;
    byte* dst = row + levelStart + fd->storedOffset;
    switch (fd->storedType) {
      case dbField_bool:
        *dst = *reinterpret_cast<const bool*>(src) ? 1 : 0;
        break;
      case dbField_string: {
        const char* s = stringAt(src);
        size_t len = (s == nullptr ? 0 : std::strlen(s)) + 1;
        if (s == nullptr) {
          row[pos] = 0;
        } else {
          std::memcpy(row + pos, s, len);
        }
        writeU32(dst, static_cast<nat4>(len));
        writeU32(dst + 4, static_cast<nat4>(pos - levelStart));
        pos += len;
        break;
      }
      case dbField_array: {
        const dbAnyArray& arr = arrayAt(src);
        const dbFieldDescriptor* elem = fd->parts;
        size_t n = arr.length();
        size_t start = alignUp(pos, elem->alignBytes);
        std::memset(row + pos, 0, start - pos);
        writeU32(dst, static_cast<nat4>(n));
        writeU32(dst + 4, static_cast<nat4>(start - levelStart));
        pos = start + n * elem->storedWidth;
        const byte* e = static_cast<const byte*>(arr.base());
        if (n == 0) break;
        if (oneToOne(fd)) {
          std::memcpy(row + start, e, n * elem->storedWidth);
        } else {
          std::memset(row + start, 0, n * elem->storedWidth);
          for (size_t i = 0; i < n; ++i)
            pos = elem->storeLevel(row, start + i * elem->storedWidth, e + i * elem->memorySize, pos);
        }
        break;
      }
      case dbField_structure:
        pos = fd->parts->storeLevel(row, levelStart, src, pos);
        break;
      default:
        std::memcpy(dst, src, fd->storedWidth);
        break;
    }
    fd = fd->nextSibling;
  } while (fd != this);
  return pos;
}

size_t dbFieldDescriptor::recordSize(const void* record, size_t fixedSize) const {
  return sizeLevel(static_cast<const byte*>(record), fixedSize);
}

void dbFieldDescriptor::copyStoredFields(void* record, const byte* row) const {
  copyLevel(static_cast<byte*>(record), row, 0);
}

size_t dbFieldDescriptor::storeRecord(byte* row, const void* record, size_t fixedSize) const {
  // Padding between fields is written as zero bytes, so equal records give equal rows.
  if (fixedSize > 12) std::memset(row + 12, 0, fixedSize - 12);
  return storeLevel(row, 0, static_cast<const byte*>(record), fixedSize);
}
