#pragma once
// SupplierCategory: A supplier category with the prefix and counter of automatic supplier numbers.
//
// Members are declared in the stored description order; every member has a
// defined value before the first fetch (numbers 0, flags false, texts empty,
// references null, dates unset, arrays empty). Texts are code page 950 bytes.

#include "engine286/table_descriptor.h"
#include "engine286/types.h"

struct SupplierCategory {
  const char* name = "";
  const char* initString = "";
  int4 count = 0;

  static dbTableDescriptor dbDescriptor;
  static dbFieldDescriptor* describeFields();
};
