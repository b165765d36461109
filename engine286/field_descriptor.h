#pragma once
// dbFieldDescriptor: the description of one field, component or method of a
// record type.
//
// Made by the describe function of a record type (see describers.h) and laid
// out by the table descriptor's constructor (table_descriptor.h). Fields of one
// level form a circular sibling list in describe order; the table threads all
// fields and components into one flattened list (nextInTable) in layout order.
//
// Offsets: storedOffset is the place in the stored row, counted from the row
// start for fields of the record (structure components included) and from the
// element start inside an array element. memoryOffset is the place in the
// application object, counted from the enclosing structure (the record, a
// component structure or an array element). Stored offsets come from stored
// widths and alignments only, never from the compiler's layout.

#include <cstddef>
#include <string>

#include "engine286/field_type.h"
#include "engine286/types.h"

class dbTableDescriptor;
class dbAnyMethodTrampoline;

class dbFieldDescriptor {
 public:
  // Builds the array object of an array field while a record is fetched: sets
  // its length to n and either points it at `elements` (n elements in the
  // application layout, not owned) or, with null, gives it n owned slots.
  using ArrayBuilder = void (*)(void* arrayObject, void* elements, size_t n);
  using KeyCompare = int (*)(const void* a, const void* b, size_t size);

  // A field whose type starts as structure, with stored size, application size
  // and alignment all equal to `size`; the describers then set the real type.
  dbFieldDescriptor(const char* name, size_t offset, size_t size, unsigned indexFlags,
                    const char* inverseName = nullptr, dbFieldDescriptor* components = nullptr);
  // A field with a name only: the "[]" component of strings and arrays, methods.
  explicit dbFieldDescriptor(const char* name);
  ~dbFieldDescriptor();

  dbFieldDescriptor(const dbFieldDescriptor&) = delete;
  dbFieldDescriptor& operator=(const dbFieldDescriptor&) = delete;

  // The component of this structure with the interned name, or null.
  dbFieldDescriptor* findComponent(const char* internedName) const;

  // Adds delta to the application offset of every field of the list.
  static void shiftOffsets(dbFieldDescriptor* list, ptrdiff_t delta);

  // List a followed by list b (both circular); the result starts at a.
  static dbFieldDescriptor* join(dbFieldDescriptor* a, dbFieldDescriptor* b);

  bool isMethod() const { return dbIsMethodType(storedType); }

  // --- Record operations. Each walks this field's sibling list (up to the
  // first method) recursively into structures and array elements. ---

  // Bytes the stored row of the application record `record` needs, the fixed
  // part included. Called on the first field of a table.
  size_t recordSize(const void* record, size_t fixedSize) const;
  // Stored row -> application record. Strings and one-to-one arrays point into
  // the row afterwards; other arrays get owned elements.
  void copyStoredFields(void* record, const byte* row) const;
  // Application record -> stored row whose fixed part is `fixedSize` bytes;
  // returns the end of the variable part (bytes from the row start). The frame
  // (first 12 bytes) is left alone.
  size_t storeRecord(byte* row, const void* record, size_t fixedSize) const;

  // Walkers under the operations above, for one level. `levelStart` is the row
  // offset where this level's stored offsets count from; `pos` the row offset of
  // the next free byte of the variable part.
  size_t sizeLevel(const byte* memory, size_t pos) const;
  void copyLevel(byte* memory, const byte* row, size_t levelStart) const;
  size_t storeLevel(byte* row, size_t levelStart, const byte* memory, size_t pos) const;

  // Storage-side operations (stored conversion, change detection, file growth).
  // Size of an old stored row converted to this layout; SIZE_MAX when a field,
  // string or array of the old row lies outside the row.
  size_t storedRecordSize(const byte* oldRow, size_t fixedSize) const;
  void convertStoredRow(byte* newRow, const byte* oldRow, size_t fixedSize) const;
  void detectChanges(const byte* row, const void* record);
  void movePointers(void* record, const byte* oldImage, size_t size, ptrdiff_t distance) const;

  // Sibling links: circular list of the fields of one level, in describe order.
  dbFieldDescriptor* nextSibling;
  dbFieldDescriptor* prevSibling;
  // Table lists.
  dbFieldDescriptor* nextInTable = nullptr;
  dbFieldDescriptor* nextHashKey = nullptr;
  dbFieldDescriptor* nextTreeKey = nullptr;
  dbFieldDescriptor* nextInverseLink = nullptr;

  int ordinal = 0;                   // position in the flattened list
  const char* name;                  // interned
  std::string pathName;              // enclosing structures joined with "."
  dbTableDescriptor* targetTable = nullptr;  // referenced table (references, reference arrays)
  dbTableDescriptor* ownerTable = nullptr;
  dbFieldDescriptor* inverseField = nullptr;
  const char* inverseFieldName;      // interned, or null

  int storedType = dbField_structure;
  int memoryType = dbField_structure;
  unsigned indexFlags = 0;
  size_t storedOffset = 0;
  size_t memoryOffset = 0;
  dbFieldDescriptor* parts = nullptr;  // components; for a method: its structure
  oid_t hashTable = 0;                 // hash index object, 0 = none
  oid_t tTree = 0;                     // T-tree index object, 0 = none
  size_t storedWidth = 0;
  size_t memorySize = 0;
  size_t alignBytes = 1;               // stored alignment
  size_t memoryAlign = 1;              // application alignment
  KeyCompare keyCompare;
  unsigned attr = 0;
  int oldType = dbField_unknown;
  size_t oldOffset = 0;
  size_t oldSize = 0;
  dbAnyMethodTrampoline* methodHook = nullptr;
  ArrayBuilder arrayBuilder = nullptr;
};
