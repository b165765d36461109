#pragma once
// dbTableDescriptor: the description of one record type (one stored table).
//
// One static object per record type, constructed with the table name, no
// database, the size of the application record and the describe function that
// returns the field list (describers.h). The constructor lays the table out:
// stored offsets start at 12 (after the row frame) and follow from each field's
// stored width and alignment in describe order; application offsets are the
// members' places. When the described fields cover less than the declared
// record size the constructor writes
//   "Warning: may be not all fields of the class '<name>' were described\n"
// to the error stream. A descriptor that is not a clone is put at the head of
// the global list of registered tables (newest first) and taken out again by its
// destructor.
//
// The stored description, schema binding, index upkeep and row conversion
// operate on these objects from the database side.

#include <cstddef>

#include "engine286/field_descriptor.h"
#include "engine286/types.h"

class dbDatabase;

class dbTableDescriptor {
 public:
  using DescribeFunction = dbFieldDescriptor* (*)();

  dbTableDescriptor(const char* name, dbDatabase* database, size_t recordSize, DescribeFunction describe,
                    dbTableDescriptor* original = nullptr);
  ~dbTableDescriptor();

  dbTableDescriptor(const dbTableDescriptor&) = delete;
  dbTableDescriptor& operator=(const dbTableDescriptor&) = delete;

  // Head of the global list of registered (non-clone) descriptors, newest first.
  static dbTableDescriptor* registeredTables();

  const char* getName() const { return name; }
  dbDatabase* boundDatabase() const { return database; }
  dbFieldDescriptor* getFirstField() const { return firstField; }

  // The field or component with the given path name ("transDate.stamp"), or null.
  dbFieldDescriptor* findField(const char* pathName) const;
  // The top-level field with the interned name, or null.
  dbFieldDescriptor* findSymbol(const char* internedName) const;

  // --- Stored description and schema (database side). ---
  size_t storedSize() const;
  void storeDescription(byte* row) const;
  bool matches(const byte* storedDescription) const;
  bool prepareConversion(byte* storedDescription, bool dropsAllowed);
  void checkInverseReferences();
  dbTableDescriptor* clone();

  dbTableDescriptor* nextRegistered = nullptr;  // global list
  dbTableDescriptor* nextBound = nullptr;       // tables bound to one database

  const char* name;          // interned
  oid_t tableOid = 0;        // row of the table in the metatable, 0 = unbound
  dbFieldDescriptor* fieldList = nullptr;       // the describe function's list
  dbFieldDescriptor* hashedFields = nullptr;    // via nextHashKey
  dbFieldDescriptor* indexedFields = nullptr;   // via nextTreeKey
  dbFieldDescriptor* inverseFields = nullptr;   // via nextInverseLink
  dbFieldDescriptor* firstField = nullptr;      // flattened list via nextInTable
  dbFieldDescriptor** lastField = &firstField;  // tail link of the flattened list

  dbDatabase* database;
  bool fixedDatabase;
  size_t memorySize = 0;    // application record, rounded up to the largest alignment
  size_t fixedSize = 0;     // stored fixed part, frame included
  size_t fieldCount = 0;    // all fields and components
  size_t nColumns = 0;      // top-level fields
  dbTableDescriptor* clonedFrom;
  DescribeFunction describeFunction;
  size_t declaredSize;

 private:
  struct Level;
  dbFieldDescriptor** hashTail_ = &hashedFields;
  dbFieldDescriptor** treeTail_ = &indexedFields;
  void layoutList(dbFieldDescriptor* list, Level& level);
  void freeFields();
};
