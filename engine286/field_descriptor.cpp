/*
 * Builds, destroys and links field descriptors. Each starts as a one-element circular sibling list
 * with an interned name; a field deletes the components reached through parts when it is
 * destroyed, and join and shiftOffsets work on whole sibling lists.
 */
#include "engine286/field_descriptor.h"

#include <cstring>

#include "engine286/method_trampoline.h"
#include "engine286/symbol_table.h"

namespace {
int compareBytes(const void* a, const void* b, size_t size) { return std::memcmp(a, b, size); }

const char* internOrNull(const char* name) {
  return name == nullptr ? nullptr : dbSymbolTable::intern(name);
}
}  // namespace

// A zero size gives alignment 1; both alignments otherwise equal the size until the describers
// adjust them.
dbFieldDescriptor::dbFieldDescriptor(const char* fieldName, size_t offset, size_t size, unsigned flags,
                                     const char* inverseName, dbFieldDescriptor* components)
    : nextSibling(this),
      prevSibling(this),
      name(dbSymbolTable::intern(fieldName)),
      inverseFieldName(internOrNull(inverseName)),
      indexFlags(flags),
      memoryOffset(offset),
      parts(components),
      storedWidth(size),
      memorySize(size),
      alignBytes(size == 0 ? 1 : size),
      memoryAlign(size == 0 ? 1 : size),
      keyCompare(&compareBytes) {}

dbFieldDescriptor::dbFieldDescriptor(const char* fieldName)
    : nextSibling(this),
      prevSibling(this),
      name(dbSymbolTable::intern(fieldName)),
      inverseFieldName(nullptr),
      keyCompare(&compareBytes) {}

dbFieldDescriptor::~dbFieldDescriptor() {
  // A method's parts names its structure, which it does not own.
  if (isMethod()) {
    delete methodHook;
    return;
  }
  // A reference's parts are left undeleted; otherwise every component around the circle is
  // deleted, each taking its own parts with it, and next is read before each delete.
  if (storedType == dbField_reference) return;
  if (parts != nullptr) {
    dbFieldDescriptor* first = parts;
    dbFieldDescriptor* fd = first;
    do {
      dbFieldDescriptor* next = fd->nextSibling;
      delete fd;
      fd = next;
    } while (fd != first);
  }
}

dbFieldDescriptor* dbFieldDescriptor::findComponent(const char* internedName) const {
  if (parts == nullptr || isMethod()) return nullptr;
  dbFieldDescriptor* fd = parts;
  do {
    // Names are compared by pointer, so the argument must itself come from dbSymbolTable::intern.
    if (fd->name == internedName) return fd;
    fd = fd->nextSibling;
  } while (fd != parts);
  return nullptr;
}

void dbFieldDescriptor::shiftOffsets(dbFieldDescriptor* list, ptrdiff_t delta) {
  if (list == nullptr) return;
  dbFieldDescriptor* fd = list;
  do {
    // The sum is taken as ptrdiff_t so a negative delta moves offsets down.
    fd->memoryOffset = static_cast<size_t>(static_cast<ptrdiff_t>(fd->memoryOffset) + delta);
    fd = fd->nextSibling;
  } while (fd != list);
}

// The two circles are cut after their last nodes and crossed: with a = A1,A2 and b = B1, A2 then
// points to B1 and B1 back to A1, giving A1 A2 B1.
dbFieldDescriptor* dbFieldDescriptor::join(dbFieldDescriptor* a, dbFieldDescriptor* b) {
  if (a == nullptr) return b;
  if (b == nullptr) return a;
  dbFieldDescriptor* lastA = a->prevSibling;
  dbFieldDescriptor* lastB = b->prevSibling;
  lastB->nextSibling = a;
  lastA->nextSibling = b;
  b->prevSibling = lastA;
  a->prevSibling = lastB;
  return a;
}
