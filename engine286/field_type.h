#pragma once
// Type codes, index flags and attribute flags of stored fields.
//
// The type codes are part of the file format: they are written into every
// stored table description. Codes 10 to 18 are methods returning type 0 to 8
// (callable from conditions, not stored).

enum dbFieldType : int {
  dbField_bool = 0,
  dbField_int1 = 1,
  dbField_int2 = 2,
  dbField_int4 = 3,
  dbField_int8 = 4,
  dbField_real4 = 5,
  dbField_real8 = 6,
  dbField_string = 7,
  dbField_reference = 8,
  dbField_array = 9,
  dbField_methodBool = 10,  // 10 + result type, up to 18
  dbField_methodInt4 = 13,
  dbField_methodReference = 18,
  dbField_structure = 19,
  dbField_rawBinary = 20,
  dbField_unknown = 22,  // during conversion: an application field the stored description lacks
};

inline bool dbIsMethodType(int type) { return type >= dbField_methodBool && type <= dbField_methodReference; }

// Index flags of a field.
enum : unsigned {
  HASHED = 1,            // hash index
  INDEXED = 2,           // T-tree index
  CASCADE_DELETE = 8,    // cascade delete on the inverse side
  DB_FIELD_INDEX_MASK = HASHED | INDEXED,
  DB_FIELD_CREATED_INDEX = 0x80000000u,  // schema load only: index created in this run
};

// Attribute flags of a field.
enum : unsigned {
  dbAttr_componentOfArray = 1,
  dbAttr_hasVariableComponents = 2,  // strings or arrays somewhere below
  dbAttr_oneToOneMapped = 4,         // stored layout equals the application layout
  dbAttr_updated = 8,                // change detection: an indexed key changed
};
