// The database side of the descriptors: the stored table description, its
// comparison with the application's, conversion of stored rows to a changed
// layout, change detection before an update and inverse-reference checks.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "engine286/database.h"
#include "engine286/exception.h"
#include "engine286/file_layout.h"
#include "engine286/symbol_table.h"
#include "engine286/table_descriptor.h"

using namespace dbLayout;

namespace {

// Rounds n up to the next multiple of a, and an alignment of 0 or 1 leaves n as is; for example n
// 13 and a 8 give (13 + 7) / 8 * 8 = 16.
size_t alignUp(size_t n, size_t a) { return a <= 1 ? n : (n + a - 1) / a * a; }

const char* targetName(const dbFieldDescriptor* fd) {
  return fd->targetTable != nullptr ? fd->targetTable->name : nullptr;
}

// Bytes a text takes in the stored description, terminator included; a null text counts as empty
// and takes 1 byte.
size_t textSize(const char* s) { return (s != nullptr ? std::strlen(s) : 0) + 1; }

// A stored string of a field entry: (length, offset from the entry start).
std::string entryString(const byte* entry, uint32_t field) {
  // Stored lengths count the terminator, so a length of 0 or 1 yields an empty string and a length
  // of 4 yields 3 characters; the offset counts from the entry, not from the row.
  uint32_t len = get32(entry, field);
  uint32_t off = get32(entry, field + 4);
  if (len <= 1) return std::string();
  return std::string(reinterpret_cast<const char*>(entry + off), len - 1);
}

// A null name equals an empty stored string, which is how storeDescription writes null names.
bool sameName(const char* a, const std::string& b) { return (a == nullptr ? std::string() : std::string(a)) == b; }

// Every type code from bool through real8 counts as numeric, so these codes must stay one
// contiguous run.
bool isNumeric(int type) { return type >= dbField_bool && type <= dbField_real8; }

// A stored number of any numeric type.
struct Number {
  // real tells which of i and d holds the value; the other stays 0.
  bool real;
  int64_t i;
  double d;
};

// Reads through memcpy so the stored bytes need no alignment; bool becomes 0 or 1, int1 is
// sign-extended, and a non-numeric type yields integer 0.
Number readNumber(int type, const byte* p) {
  Number n{false, 0, 0};
  switch (type) {
    case dbField_bool:
      n.i = *p != 0;
      break;
    case dbField_int1:
      n.i = static_cast<int8_t>(*p);
      break;
    case dbField_int2: {
      int16_t v;
      std::memcpy(&v, p, 2);
      n.i = v;
      break;
    }
    case dbField_int4: {
      int32_t v;
      std::memcpy(&v, p, 4);
      n.i = v;
      break;
    }
    case dbField_int8:
      std::memcpy(&n.i, p, 8);
      break;
    case dbField_real4: {
      float v;
      std::memcpy(&v, p, 4);
      n.real = true;
      n.d = v;
      break;
    }
    case dbField_real8:
      n.real = true;
      std::memcpy(&n.d, p, 8);
      break;
    default:
      break;
  }
  return n;
}

// A real converted to an integer of `bits` bits: truncated toward zero and
// clamped to the type's range (NaN gives 0).
int64_t realToInteger(double d, int bits) {
  // With bits 16, hi is 32768, so 40000.0 gives 32767, -40000.0 gives -32768 and -2.7 gives -2;
  // for 64 bits the limits are taken directly because 2^63 does not fit in int64_t.
  if (std::isnan(d)) return 0;
  const double hi = std::ldexp(1.0, bits - 1);  // 2^(bits-1)
  if (d >= hi) return bits == 64 ? std::numeric_limits<int64_t>::max() : int64_t(hi) - 1;
  if (d < -hi) return bits == 64 ? std::numeric_limits<int64_t>::min() : -int64_t(hi);
  return static_cast<int64_t>(std::trunc(d));
}

void writeNumber(int type, byte* p, const Number& n) {
  // Only real sources are clamped; an integer source is narrowed by the casts alone, so an int4 of
  // 70000 written as int2 keeps its low 16 bits, 4464.
  auto integer = [&](int bits) -> int64_t { return n.real ? realToInteger(n.d, bits) : n.i; };
  switch (type) {
    // Any nonzero value, integer or real, is stored as 1.
    case dbField_bool:
      *p = n.real ? (n.d != 0) : (n.i != 0);
      break;
    case dbField_int1:
      *p = static_cast<byte>(static_cast<int8_t>(integer(8)));
      break;
    case dbField_int2: {
      int16_t v = static_cast<int16_t>(integer(16));
      std::memcpy(p, &v, 2);
      break;
    }
    case dbField_int4: {
      int32_t v = static_cast<int32_t>(integer(32));
      std::memcpy(p, &v, 4);
      break;
    }
    case dbField_int8: {
      int64_t v = integer(64);
      std::memcpy(p, &v, 8);
      break;
    }
    case dbField_real4: {
      float v = n.real ? static_cast<float>(n.d) : static_cast<float>(n.i);
      std::memcpy(p, &v, 4);
      break;
    }
    case dbField_real8: {
      double v = n.real ? n.d : static_cast<double>(n.i);
      std::memcpy(p, &v, 8);
      break;
    }
    default:
      break;
  }
}

// What convertLevel gives for an old row whose fields do not lie inside it.
constexpr size_t kDamagedRow = SIZE_MAX;

// Converts (or, with dst null, only measures) one level of fields from the old
// stored layout into the new one. `dstStart`/`srcStart` are the row offsets
// where this level's stored offsets count from; `pos` is the next free byte of
// the new row's variable part. Returns the new `pos`, or kDamagedRow when a
// field, string or array of the old row (`srcSize` bytes) lies outside it.
size_t convertLevel(const dbFieldDescriptor* first, byte* dst, size_t dstStart, const byte* src, uint64_t srcSize,
                    size_t srcStart, size_t pos) {
  // Walks the circular sibling list of one level once, from first back to first; with dst null
  // nothing is written, so measuring and converting take the same path and reach the same pos.
  const dbFieldDescriptor* fd = first;
  do {
    // Methods end the stored fields of a level, so the walk stops at the first one.
    if (fd->isMethod()) break;
    byte* d = dst != nullptr ? dst + dstStart + fd->storedOffset : nullptr;
    // prepareConversion marks a declared field with no stored entry as dbField_unknown; nothing is
    // read for it and it gets a zero or empty value.
    const bool isNew = fd->oldType == dbField_unknown;
    const byte* s = isNew ? nullptr : src + srcStart + fd->oldOffset;
    if (!isNew) {
      // Strings and arrays occupy an 8-byte (length, offset) pair, structures have no bytes of
      // their own and are checked through their parts, and other types take their old size.
      const uint64_t width = fd->oldType == dbField_string || fd->oldType == dbField_array ? 8
                             : fd->oldType == dbField_structure                          ? 0
                                                                                         : fd->oldSize;
      if (uint64_t(srcStart) + fd->oldOffset + width > srcSize) return kDamagedRow;
    }
    switch (fd->storedType) {
      case dbField_string: {
        // A stored length includes the terminator, so new fields and zero lengths become 1, a lone
        // terminator in the variable part.
        uint32_t len = isNew ? 1 : get32(s, 0);
        if (len == 0) len = 1;
        // The old text is bounds-checked only when its length is nonzero, because only then is it
        // copied.
        if (!isNew && get32(s, 0) != 0 && uint64_t(srcStart) + get32(s, 4) + len > srcSize) return kDamagedRow;
        if (d != nullptr) {
          if (isNew || get32(s, 0) == 0) {
            dst[pos] = 0;
          } else {
            std::memcpy(dst + pos, src + srcStart + get32(s, 4), len);
          }
          put32(d, 0, len);
          // The new offset counts from dstStart, the start of this level, just as the old one was
          // read relative to srcStart.
          put32(d, 4, uint32_t(pos - dstStart));
        }
        pos += len;
        break;
      }
      case dbField_array: {
        const dbFieldDescriptor* elem = fd->parts;
        uint32_t n = isNew ? 0 : get32(s, 0);
        if (n != 0) {
          const uint64_t oldStart = uint64_t(srcStart) + get32(s, 4);
          // The width is at least 1 only for this check; srcSize 100, oldStart 60 and width 8
          // allow at most (100 - 60) / 8 = 5 elements, and dividing avoids overflowing n times the
          // width.
          const uint64_t oldWidth = elem->oldType == dbField_unknown ? 1 : std::max<uint64_t>(elem->oldSize, 1);
          if (oldStart > srcSize || n > (srcSize - oldStart) / oldWidth) return kDamagedRow;
        }
        // Elements go at the next position aligned for the element, storedWidth bytes each;
        // strings and arrays inside them are placed after all elements through the pos each
        // recursive call returns.
        size_t start = alignUp(pos, elem->alignBytes);
        pos = start + size_t(n) * elem->storedWidth;
        if (d != nullptr) {
          // convertStoredRow zeroes only the fixed part, so the element area is zeroed here before
          // it is filled.
          std::memset(dst + start, 0, pos - start);
          put32(d, 0, n);
          put32(d, 4, uint32_t(start - dstStart));
        }
        if (n != 0) {
          const size_t oldStart = srcStart + get32(s, 4);
          const size_t oldWidth = elem->oldType == dbField_unknown ? 0 : elem->oldSize;
          for (uint32_t i = 0; i < n; i++) {
            // Each element is converted as its own level, its parts' offsets counting from the
            // element's start in both rows, so both starts advance by one element width per step.
            pos = convertLevel(elem, dst, start + i * elem->storedWidth, src, srcSize, oldStart + i * oldWidth, pos);
            if (pos == kDamagedRow) return pos;
          }
        }
        break;
      }
      case dbField_structure:
        // Parts of a structure count their offsets from the same level start as the structure, so
        // dstStart and srcStart pass through unchanged.
        if (fd->parts != nullptr) pos = convertLevel(fd->parts, dst, dstStart, src, srcSize, srcStart, pos);
        if (pos == kDamagedRow) return pos;
        break;
      case dbField_reference:
        // The reference id is copied as is; prepareConversion accepts a reference only when its
        // target table is unchanged.
        if (d != nullptr) put32(d, 0, isNew ? 0 : get32(s, 0));
        break;
      case dbField_rawBinary:
        if (d != nullptr) {
          // The field is zeroed and the shorter of the two widths copied, so an old 10-byte field
          // kept as 6 bytes loses its last 4, and a wider new field is zero-padded.
          std::memset(d, 0, fd->storedWidth);
          if (fd->oldType == dbField_rawBinary) std::memcpy(d, s, std::min(fd->storedWidth, fd->oldSize));
        }
        break;
      default:
        if (d != nullptr) {
          // Numeric to numeric goes through Number, clamping reals and narrowing integers as
          // writeNumber does; new fields and other old types give zero.
          if (isNew || !isNumeric(fd->oldType)) {
            std::memset(d, 0, fd->storedWidth);
          } else {
            writeNumber(fd->storedType, d, readNumber(fd->oldType, s));
          }
        }
        break;
    }
    fd = fd->nextSibling;
  } while (fd != first);
  return pos;
}

// Whether the stored key of an indexed field differs from the record's.
bool keyChanged(const dbFieldDescriptor* fd, const byte* row, const byte* memory) {
  // Stored offsets count from the row start, memory offsets from the record level passed in.
  const byte* s = row + fd->storedOffset;
  const byte* m = memory + fd->memoryOffset;
  switch (fd->storedType) {
    case dbField_bool:
      return (*s != 0) != *reinterpret_cast<const bool*>(m);
    case dbField_real4: {
      float a, b;
      std::memcpy(&a, s, 4);
      std::memcpy(&b, m, 4);
      // With ==, a NaN key always counts as changed, while 0.0 and -0.0 count as equal.
      return !(a == b);
    }
    case dbField_real8: {
      double a, b;
      std::memcpy(&a, s, 8);
      std::memcpy(&b, m, 8);
      return !(a == b);
    }
    case dbField_string: {
      const char* text;
      // The record holds a character pointer; a null pointer compares as the empty string.
      std::memcpy(&text, m, sizeof text);
      if (text == nullptr) text = "";
      uint32_t len = get32(s, 0);
      const char* stored = reinterpret_cast<const char*>(row + get32(s, 4));
      // The stored length includes the terminator, so comparing it with strlen + 1 first keeps
      // memcmp within both texts.
      return len != std::strlen(text) + 1 || std::memcmp(stored, text, len - 1) != 0;
    }
    case dbField_array:
      return false;
    default:
      // Other types compare byte by byte over storedWidth, so the record must hold them in the
      // stored width and representation.
      return std::memcmp(s, m, fd->storedWidth) != 0;
  }
}

void detectLevel(dbFieldDescriptor* first, const byte* row, const byte* memory) {
  // Only sets dbAttr_updated on indexed fields whose key changed; it never clears the flag.
  dbFieldDescriptor* fd = first;
  do {
    if (fd->isMethod()) break;
    // A structure moves only the record pointer, by its memory offset; the row stays at its start
    // because nested stored offsets count from the row.
    if (fd->storedType == dbField_structure) {
      if (fd->parts != nullptr) detectLevel(fd->parts, row, memory + fd->memoryOffset);
    } else if ((fd->indexFlags & (HASHED | INDEXED)) != 0 && keyChanged(fd, row, memory)) {
      fd->attr |= dbAttr_updated;
    }
    fd = fd->nextSibling;
  } while (fd != first);
}

}  // namespace

size_t dbFieldDescriptor::storedRecordSize(const byte* oldRow, size_t fixedSize) const {
  // The old row's size is read from its frame at kRowSize and bounds every read, and the variable
  // part starts at fixedSize; the result is the new row's size or kDamagedRow.
  return convertLevel(this, nullptr, 0, oldRow, get32(oldRow, kRowSize), 0, fixedSize);
}

void dbFieldDescriptor::convertStoredRow(byte* newRow, const byte* oldRow, size_t fixedSize) const {
  // The frame before kRowFrameSize is left as the caller set it; newRow must hold at least the
  // size storedRecordSize gave for the same old row.
  std::memset(newRow + kRowFrameSize, 0, fixedSize - kRowFrameSize);
  convertLevel(this, newRow, 0, oldRow, get32(oldRow, kRowSize), 0, fixedSize);
}

void dbFieldDescriptor::detectChanges(const byte* row, const void* record) {
  detectLevel(this, row, static_cast<const byte*>(record));
}

void dbFieldDescriptor::movePointers(void* record, const byte* oldImage, size_t size, ptrdiff_t distance) const {
  // The image never moves (the file is mapped at a fixed base), so this only
  // matters for records fetched from a copy of an image; strings are moved.
  const dbFieldDescriptor* fd = this;
  // Only string pointers inside [oldImage, oldImage + size) are moved; other pointers and field
  // types are left alone, and structures recurse at their memory offset.
  byte* memory = static_cast<byte*>(record);
  do {
    if (fd->isMethod()) break;
    if (fd->storedType == dbField_string) {
      const byte* p;
      std::memcpy(&p, memory + fd->memoryOffset, sizeof p);
      if (p >= oldImage && p < oldImage + size) {
        p += distance;
        std::memcpy(memory + fd->memoryOffset, &p, sizeof p);
      }
    } else if (fd->storedType == dbField_structure && fd->parts != nullptr) {
      fd->parts->movePointers(memory + fd->memoryOffset, oldImage, size, distance);
    }
    fd = fd->nextSibling;
  } while (fd != this);
}

size_t dbTableDescriptor::storedSize() const {
  // Header up to the field entries, one entry per field, then texts with terminators: the table
  // name and, per field, its path, target table name and inverse field name, the same texts
  // storeDescription writes.
  size_t size = kTableFieldEntries + kFieldEntrySize * fieldCount + textSize(name);
  for (const dbFieldDescriptor* fd = firstField; fd != nullptr; fd = fd->nextInTable) {
    size += fd->pathName.size() + 1 + textSize(targetName(fd)) + textSize(fd->inverseFieldName);
  }
  return size;
}

void dbTableDescriptor::storeDescription(byte* row) const {
  // The row must hold storedSize bytes; everything after the frame is zeroed so unset fields read
  // as 0.
  const size_t size = storedSize();
  std::memset(row + kRowFrameSize, 0, size - kRowFrameSize);
  // strings is the cursor into the text area after the entries; each text is appended there in
  // turn.
  uint32_t strings = uint32_t(kTableFieldEntries + kFieldEntrySize * fieldCount);
  auto putText = [&](uint32_t lenAt, uint32_t relativeTo, const char* text, size_t textLen) {
    put32(row, lenAt, uint32_t(textLen + 1));
    // Text offsets count from the entry holding them, the table name's from the row start; an
    // entry at 64 whose text lands at 300 stores 236. A null or empty text gets length 1, a lone
    // terminator.
    put32(row, lenAt + 4, strings - relativeTo);
    if (textLen != 0) std::memcpy(row + strings, text, textLen);
    row[strings + textLen] = 0;
    strings += uint32_t(textLen + 1);
  };
  putText(kTableName, 0, name, std::strlen(name));
  put32(row, kTableFields, uint32_t(fieldCount));
  // The entries' offset is stored beside their count; matches and prepareConversion read the
  // entries from it.
  put32(row, kTableFields + 4, kTableFieldEntries);
  put32(row, kTableFixedSize, uint32_t(fixedSize));
  put32(row, kTableNColumns, uint32_t(nColumns));
  uint32_t entry = kTableFieldEntries;
  for (const dbFieldDescriptor* fd = firstField; fd != nullptr; fd = fd->nextInTable, entry += kFieldEntrySize) {
    putText(entry + kFieldName, entry, fd->pathName.c_str(), fd->pathName.size());
    const char* target = targetName(fd);
    putText(entry + kFieldTableName, entry, target, target != nullptr ? std::strlen(target) : 0);
    putText(entry + kFieldInverse, entry, fd->inverseFieldName,
            fd->inverseFieldName != nullptr ? std::strlen(fd->inverseFieldName) : 0);
    put32(row, entry + kFieldType, uint32_t(fd->storedType));
    put32(row, entry + kFieldOffset, uint32_t(fd->storedOffset));
    put32(row, entry + kFieldSize, uint32_t(fd->storedWidth));
    put32(row, entry + kFieldHashTable, fd->hashTable);
    put32(row, entry + kFieldTTree, fd->tTree);
  }
}

bool dbTableDescriptor::matches(const byte* stored) const {
  // Field count, column count and fixed size must agree before any entry is read.
  if (get32(stored, kTableNColumns) != nColumns || get32(stored, kTableFields) != fieldCount ||
      get32(stored, kTableFixedSize) != fixedSize) {
    return false;
  }
  const byte* entry = stored + get32(stored, kTableFields + 4);
  // Declared fields pair with stored entries by position, so reordered fields do not match even
  // with equal names and offsets; stored sizes and index ids are not compared.
  for (const dbFieldDescriptor* fd = firstField; fd != nullptr; fd = fd->nextInTable, entry += kFieldEntrySize) {
    if (entryString(entry, kFieldName) != fd->pathName || !sameName(targetName(fd), entryString(entry, kFieldTableName)) ||
        !sameName(fd->inverseFieldName, entryString(entry, kFieldInverse)) ||
        get32(entry, kFieldOffset) != fd->storedOffset || get32(entry, kFieldType) != uint32_t(fd->storedType)) {
      return false;
    }
  }
  return true;
}

bool dbTableDescriptor::prepareConversion(byte* stored, bool dropsAllowed) {
  const uint32_t n = get32(stored, kTableFields);
  byte* entries = stored + get32(stored, kTableFields + 4);
  std::vector<bool> matched(n, false);
  bool sameLayout = n == fieldCount;
  // Every declared field starts as new, so a field left unmatched reads as dbField_unknown in
  // convertLevel.
  for (dbFieldDescriptor* fd = firstField; fd != nullptr; fd = fd->nextInTable) {
    fd->oldType = dbField_unknown;
    fd->oldOffset = 0;
    fd->oldSize = 0;
  }
  for (dbFieldDescriptor* fd = firstField; fd != nullptr; fd = fd->nextInTable) {
    uint32_t k = 0;
    byte* entry = entries;
    // Each stored entry is claimed at most once, so two fields of one path name pair with stored
    // entries in order.
    for (; k < n; k++, entry += kFieldEntrySize) {
      if (!matched[k] && entryString(entry, kFieldName) == fd->pathName) break;
    }
    // A declared field with no stored entry makes the layout differ but is not an error.
    if (k == n) {
      sameLayout = false;
      continue;
    }
    matched[k] = true;
    const int oldType = int(get32(entry, kFieldType));
    const int newType = fd->storedType;
    // Numbers convert among themselves, strings stay strings, references keep their target table,
    // and a type code above reference must stay exactly the same.
    bool compatible = (isNumeric(oldType) && isNumeric(newType)) ||
                      (oldType == dbField_string && newType == dbField_string) ||
                      (oldType > dbField_reference && oldType == newType) ||
                      (oldType == dbField_reference && newType == dbField_reference &&
                       sameName(targetName(fd), entryString(entry, kFieldTableName)));
    if (!compatible) {
      dbCheckFailed("Stored field %s of table %s cannot take its new type", fd->pathName.c_str(), name);
    }
    fd->oldType = oldType;
    fd->oldOffset = get32(entry, kFieldOffset);
    fd->oldSize = get32(entry, kFieldSize);
    // The result is true only when the counts match and every field kept its type and offset;
    // sizes are not compared.
    if (oldType != newType || fd->oldOffset != fd->storedOffset) sameLayout = false;
    // With an unchanged type the field takes over the stored hash table and tree ids and they are
    // zeroed in the stored entry, so stored must be writable.
    if (oldType == newType) {
      fd->hashTable = get32(entry, kFieldHashTable);
      fd->tTree = get32(entry, kFieldTTree);
      put32(entry, kFieldHashTable, 0);
      put32(entry, kFieldTTree, 0);
    }
  }
  // Unless drops are allowed, every stored entry must have been claimed by a declared field.
  if (!dropsAllowed) {
    for (uint32_t k = 0, at = 0; k < n; k++, at += kFieldEntrySize) {
      if (!matched[k]) {
        dbCheckFailed("Stored field %s of table %s is no longer declared",
                      entryString(entries + at, kFieldName).c_str(), name);
      }
    }
  }
  return sameLayout;
}

void dbTableDescriptor::checkInverseReferences() {
  char message[1024];
  // Each field on the inverseFields list must find its named inverse field in its target table,
  // and that field must name it back.
  for (dbFieldDescriptor* fd = inverseFields; fd != nullptr; fd = fd->nextInverseLink) {
    dbTableDescriptor* target = fd->targetTable;
    dbFieldDescriptor* inverse = target != nullptr ? target->findSymbol(fd->inverseFieldName) : nullptr;
    // A missing target or inverse field is reported and the field is skipped, leaving its
    // inverseField unchanged.
    if (inverse == nullptr) {
      std::snprintf(message, sizeof message, "Failed to locate inverse reference field %s.%s for field %s.%s",
                    target != nullptr ? target->name : "", fd->inverseFieldName, name, fd->pathName.c_str());
      // Errors are reported only when the table has a database; snprintf truncates messages beyond
      // the 1024-byte buffer.
      if (database != nullptr) database->reportError(inverseMismatch, message);
      continue;
    }
    // inverseField is set even when the back reference checked next does not match.
    fd->inverseField = inverse;
    if (inverse->inverseFieldName != fd->name) {
      std::snprintf(message, sizeof message, "Inverse references for field %s.%s is %s.%s, but its inverse reference is %s",
                    name, fd->pathName.c_str(), target->name, inverse->pathName.c_str(),
                    inverse->inverseFieldName != nullptr ? inverse->inverseFieldName : "(null)");
      if (database != nullptr) database->reportError(inverseMismatch, message);
    }
  }
}

dbTableDescriptor* dbTableDescriptor::clone() {
  // The copy is allocated with new and receives this as its last argument.
  return new dbTableDescriptor(name, database, declaredSize, describeFunction, this);
}
