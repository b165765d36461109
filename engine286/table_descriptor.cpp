/*
 * Builds the in-memory description of a record type. The describe function's field tree is laid
 * out into stored offsets and widths, flattened into a table-wide list, and sorted into hashed,
 * indexed and inverse key lists. layoutList recurses through structures and array elements, and
 * each level carries its own Level state. The constructor starts the record level at stored offset
 * 12. Descriptors that are not clones are kept on a global list headed by registeredHead.
 */
#include "engine286/table_descriptor.h"
#include "engine286/error_sink.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine286/exception.h"
#include "engine286/method_trampoline.h"
#include "engine286/symbol_table.h"

namespace {

dbTableDescriptor* registeredHead = nullptr;

// Alignments of 0 or 1 leave n as it is; otherwise alignUp(13, 8) = 16.
size_t alignUp(size_t n, size_t a) { return a <= 1 ? n : (n + a - 1) / a * a; }

}  // namespace

// Layout state of one level: the record, a structure's components or an array
// element.
struct dbTableDescriptor::Level {
  // prefix is put before component names and indexMask is ANDed into their index flags. The size
  // fields accumulate as the siblings are placed.
  std::string prefix;
  unsigned indexMask;
  bool inArray;
  bool topLevel;
  size_t storedSize;      // running stored size
  size_t storedAlign = 1;  // largest stored alignment
  size_t memorySize = 0;  // running application size
  size_t memoryAlign = 1;  // largest application alignment
  bool hasVariable = false;
};

dbTableDescriptor* dbTableDescriptor::registeredTables() { return registeredHead; }

dbTableDescriptor::dbTableDescriptor(const char* tableName, dbDatabase* db, size_t recordSize,
                                     DescribeFunction describe, dbTableDescriptor* original)
    : name(dbSymbolTable::intern(tableName)),
      database(db),
      fixedDatabase(db != nullptr),
      clonedFrom(original),
      describeFunction(describe),
      declaredSize(recordSize) {
  fieldList = describe();
  // At the top level there is no prefix and all index and cascade-delete flags are kept. Stored
  // placement starts after the 12-byte row frame.
  Level top{"", DB_FIELD_INDEX_MASK | CASCADE_DELETE, false, true, 12};
  if (fieldList != nullptr) layoutList(fieldList, top);
  // fixedSize is the unrounded end of the last stored field, whereas memorySize is rounded up to
  // the record's largest application alignment.
  fixedSize = top.storedSize;
  memorySize = alignUp(top.memorySize, top.memoryAlign);
  if (memorySize < declaredSize) {
    dbWriteErrorLine(std::string("Warning: may be not all fields of the class '") + name + "' were described\n");
  }
  if (clonedFrom == nullptr) {
    nextRegistered = registeredHead;
    registeredHead = this;
  }
}

dbTableDescriptor::~dbTableDescriptor() {
  if (clonedFrom == nullptr) {
    // Walks link pointers, so the head and an inner node are unlinked the same way.
    for (dbTableDescriptor** link = &registeredHead; *link != nullptr; link = &(*link)->nextRegistered) {
      if (*link == this) {
        *link = nextRegistered;
        break;
      }
    }
  }
  freeFields();
}

void dbTableDescriptor::freeFields() {
  if (fieldList == nullptr) return;
  dbFieldDescriptor* fd = fieldList;
  // Walks only the top-level ring closed by nextSibling.
  do {
    dbFieldDescriptor* next = fd->nextSibling;
    delete fd;
    fd = next;
  } while (fd != fieldList);
  fieldList = nullptr;
  firstField = nullptr;
}

void dbTableDescriptor::layoutList(dbFieldDescriptor* list, Level& lv) {
  dbFieldDescriptor* fd = list;
  do {
    // Siblings after the first method of a level are not laid out here. A structure's methods are
    // handled after its data components.
    if (fd->isMethod()) break;
    fd->pathName = lv.prefix + fd->name;
    fd->ownerTable = this;
    // Components keep only the index flags their enclosing structure has. Array elements get mask
    // 0 and so have no index flags.
    fd->indexFlags &= lv.indexMask;
    fd->attr = (lv.inArray ? unsigned(dbAttr_componentOfArray) : 0u) | dbAttr_oneToOneMapped;
    if (lv.topLevel) ++nColumns;
    if (fd->inverseFieldName != nullptr) {
      bool isRef = fd->storedType == dbField_reference ||
                   (fd->storedType == dbField_array && fd->parts->storedType == dbField_reference);
      if (!isRef || lv.inArray) dbCheckFailed("Inverse field %s is not a reference field of its record", fd->pathName.c_str());
      fd->nextInverseLink = inverseFields;
      inverseFields = fd;
    }
    // Ordinals and the flattened list follow preorder: a structure comes before its components.
    fd->ordinal = static_cast<int>(fieldCount++);
    *lastField = fd;
    lastField = &fd->nextInTable;

    if (fd->storedType == dbField_structure) {
      // The components start where the enclosing level currently ends.
      Level st{fd->pathName + ".", fd->indexFlags, lv.inArray, false, lv.storedSize};
      layoutList(fd->parts, st);
      // Stored place: the first component's offset, extent rounded up to the
      // largest component alignment.
      dbFieldDescriptor* first = fd->parts;
      bool hasData = first != nullptr && !first->isMethod();
      fd->alignBytes = st.storedAlign;
      fd->storedOffset = hasData ? first->storedOffset : alignUp(lv.storedSize, st.storedAlign);
      // Example: at level size 12, an int32 and then an int64 component are placed at 12 and 16,
      // st.storedSize is 24 and the alignment is 8. The structure gets offset 12 and width
      // alignUp(12, 8) = 16, and the level continues at 28.
      fd->storedWidth = alignUp(st.storedSize - fd->storedOffset, st.storedAlign);
      lv.storedSize = fd->storedOffset + fd->storedWidth;
      lv.storedAlign = std::max(lv.storedAlign, fd->alignBytes);

      bool same = !st.hasVariable;
      if (st.hasVariable) {
        fd->attr |= dbAttr_hasVariableComponents;
        lv.hasVariable = true;
      }
      if (fd->parts != nullptr) {
        dbFieldDescriptor* c = fd->parts;
        do {
          if (!c->isMethod()) {
            // The structure stays one-to-one mapped only when every data component is, with equal
            // widths and the same offset from the structure's start in both layouts.
            same = same && (c->attr & dbAttr_oneToOneMapped) && c->storedWidth == c->memorySize &&
                   c->storedOffset - fd->storedOffset == c->memoryOffset;
          }
          c = c->nextSibling;
        } while (c != fd->parts);
        if (!same) fd->attr &= ~dbAttr_oneToOneMapped;
        c = fd->parts;
        do {
          if (c->isMethod()) {
            c->pathName = st.prefix + c->name;
            c->ownerTable = this;
            c->storedOffset = fd->storedOffset;
            // For a method, parts points back at its owning structure. Its hook is replaced by
            // makeDirect()'s result only when the layouts match.
            c->parts = fd;
            if (same && c->methodHook != nullptr) c->methodHook = c->methodHook->makeDirect();
          }
          c = c->nextSibling;
        } while (c != fd->parts);
      }
    } else {
      if (fd->storedType == dbField_string) {
        fd->attr &= ~dbAttr_oneToOneMapped;
        lv.hasVariable = true;
      } else if (fd->storedType == dbField_array) {
        lv.hasVariable = true;
        dbFieldDescriptor* elem = fd->parts;
        // The element level starts at offset 0 with no index flags. Its path is the array's path
        // plus the element name, with no dot.
        Level el{fd->pathName, 0, true, false, 0};
        layoutList(elem, el);
        if (el.hasVariable) fd->attr |= dbAttr_hasVariableComponents;
        // An element that is a string or an array always clears the array's one-to-one flag.
        bool same = !el.hasVariable && (elem->attr & dbAttr_oneToOneMapped) &&
                    elem->storedWidth == elem->memorySize && elem->storedType != dbField_string &&
                    elem->storedType != dbField_array;
        if (!same) fd->attr &= ~dbAttr_oneToOneMapped;
      }
      fd->storedOffset = alignUp(lv.storedSize, fd->alignBytes);
      lv.storedSize = fd->storedOffset + fd->storedWidth;
      lv.storedAlign = std::max(lv.storedAlign, fd->alignBytes);
      // Hashed and indexed keys are appended through tail pointers, so both lists keep layout
      // order, components included.
      if (fd->indexFlags & HASHED) {
        *hashTail_ = fd;
        hashTail_ = &fd->nextHashKey;
      }
      if (fd->indexFlags & INDEXED) {
        *treeTail_ = fd;
        treeTail_ = &fd->nextTreeKey;
      }
    }
    // Application size is summed from each field's own memory alignment and size, apart from
    // stored placement.
    lv.memorySize = alignUp(lv.memorySize, fd->memoryAlign) + fd->memorySize;
    lv.memoryAlign = std::max(lv.memoryAlign, fd->memoryAlign);
    fd = fd->nextSibling;
  } while (fd != list);
}

dbFieldDescriptor* dbTableDescriptor::findField(const char* path) const {
  for (dbFieldDescriptor* fd = firstField; fd != nullptr; fd = fd->nextInTable) {
    // pathName is a std::string, so this compares text, not pointers, and takes time linear in
    // fieldCount.
    if (fd->pathName == path) return fd;
  }
  return nullptr;
}

dbFieldDescriptor* dbTableDescriptor::findSymbol(const char* internedName) const {
  if (fieldList == nullptr) return nullptr;
  dbFieldDescriptor* fd = fieldList;
  do {
    // Compares pointers, so internedName must come from dbSymbolTable. Only the top-level ring is
    // searched, methods included.
    if (fd->name == internedName) return fd;
    fd = fd->nextSibling;
  } while (fd != fieldList);
  return nullptr;
}
