#pragma once
// Field describers: how a record type tells the engine its fields.
//
// A record type R declares
//   static dbTableDescriptor dbDescriptor;          // the registration
//   static dbFieldDescriptor* describeFields();     // its describe function
// and defines them in its source file:
//   dbFieldDescriptor* R::describeFields() {
//     return dbFieldList(DB_FIELD(R, id, HASHED), DB_FIELD(R, name, 0), ...);
//   }
//   DB_REGISTER(R);
// The list runs in description order; stored offsets follow from that order.
// A structure type S used as a member declares
//   static dbFieldDescriptor* describeComponents();
// returning its components and query-callable methods (DB_METHOD).
//
// Type codes set by the describers: bool 0, int1 1, int2 2, int4 3, int8 4,
// real4 5, real8 6, text (char pointer) 7 with one "[]" int1 component,
// dbReference<T> 8 naming T's table, dbArray<T> 9 with one "[]" element
// component, structures 19, int4 methods 13.

#include <cstddef>
#include <type_traits>

#include "engine286/array.h"
#include "engine286/field_descriptor.h"
#include "engine286/method_trampoline.h"
#include "engine286/reference.h"
#include "engine286/table_descriptor.h"

// Type code of a plain member type.
template <class T> struct dbTypeCode;
template <> struct dbTypeCode<bool> { static constexpr int value = dbField_bool; };
template <> struct dbTypeCode<int1> { static constexpr int value = dbField_int1; };
template <> struct dbTypeCode<int2> { static constexpr int value = dbField_int2; };
template <> struct dbTypeCode<int4> { static constexpr int value = dbField_int4; };
template <> struct dbTypeCode<int8> { static constexpr int value = dbField_int8; };
template <> struct dbTypeCode<real4> { static constexpr int value = dbField_real4; };
template <> struct dbTypeCode<real8> { static constexpr int value = dbField_real8; };

template <class T>
concept dbPlainType = requires { dbTypeCode<T>::value; };

template <class S>
concept dbStructureType = requires { { S::describeComponents() } -> std::same_as<dbFieldDescriptor*>; };

inline dbFieldDescriptor* dbSetPlainType(dbFieldDescriptor* fd, int code, size_t size) {
  fd->storedType = fd->memoryType = code;
  fd->storedWidth = fd->memorySize = size;
  fd->alignBytes = fd->memoryAlign = size;
  return fd;
}

template <dbPlainType T>
dbFieldDescriptor* describeField(dbFieldDescriptor* fd, T*) {
  return dbSetPlainType(fd, dbTypeCode<T>::value, sizeof(T));
}

// Text: a pointer to NUL-terminated code page 950 bytes; stored as (length, offset).
inline dbFieldDescriptor* describeField(dbFieldDescriptor* fd, const char**) {
  fd->storedType = fd->memoryType = dbField_string;
  fd->storedWidth = 8;
  fd->alignBytes = 4;
  fd->memorySize = sizeof(const char*);
  fd->memoryAlign = alignof(const char*);
  fd->parts = dbSetPlainType(new dbFieldDescriptor("[]"), dbField_int1, 1);
  return fd;
}
inline dbFieldDescriptor* describeField(dbFieldDescriptor* fd, char**) {
  return describeField(fd, static_cast<const char**>(nullptr));
}

template <class T>
dbFieldDescriptor* describeField(dbFieldDescriptor* fd, dbReference<T>*) {
  fd->storedType = fd->memoryType = dbField_reference;
  fd->storedWidth = fd->memorySize = 4;
  fd->alignBytes = fd->memoryAlign = 4;
  fd->targetTable = &T::dbDescriptor;
  return fd;
}

template <class T>
dbFieldDescriptor* describeField(dbFieldDescriptor* fd, dbArray<T>*) {
  fd->storedType = fd->memoryType = dbField_array;
  fd->storedWidth = 8;
  fd->alignBytes = 4;
  fd->memorySize = sizeof(dbArray<T>);
  fd->memoryAlign = alignof(dbArray<T>);
  dbFieldDescriptor* elem = describeField(new dbFieldDescriptor("[]", 0, sizeof(T), 0), static_cast<T*>(nullptr));
  elem->memoryAlign = alignof(T);
  fd->parts = elem;
  fd->targetTable = elem->targetTable;
  fd->arrayBuilder = &dbArray<T>::loadHook;
  return fd;
}

template <dbStructureType S>
dbFieldDescriptor* describeField(dbFieldDescriptor* fd, S*) {
  fd->storedType = fd->memoryType = dbField_structure;
  fd->memorySize = sizeof(S);
  fd->memoryAlign = alignof(S);
  fd->parts = S::describeComponents();
  return fd;
}

// A query-callable method of structure S returning a plain type R.
template <class S, dbPlainType R>
dbFieldDescriptor* describeMethodField(dbFieldDescriptor* fd, R (S::*method)() const) {
  fd->storedType = fd->memoryType = dbField_methodBool + dbTypeCode<R>::value;
  fd->methodHook = new dbMethodTrampoline<S, R>(fd, method);
  return fd;
}

// Joins field lists in the order given.
inline dbFieldDescriptor* dbFieldList(dbFieldDescriptor* first) { return first; }
template <class... Rest>
dbFieldDescriptor* dbFieldList(dbFieldDescriptor* first, Rest*... rest) {
  return dbFieldDescriptor::join(first, dbFieldList(rest...));
}

#define DB_FIELD(Record, member, flags)                                                                  \
  describeField(new dbFieldDescriptor(#member, offsetof(Record, member), sizeof(Record::member), (flags)), \
                static_cast<std::remove_cv_t<decltype(Record::member)>*>(nullptr))

#define DB_METHOD(Struct, method) describeMethodField(new dbFieldDescriptor(#method), &Struct::method)

#define DB_REGISTER(Record) \
  dbTableDescriptor Record::dbDescriptor(#Record, nullptr, sizeof(Record), &Record::describeFields)
