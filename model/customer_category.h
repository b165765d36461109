#pragma once
// CustomerCategory: A customer (member) category: number prefix and counter, member discount and membership length.
//
// Members are declared in the stored description order; every member has a
// defined value before the first fetch (numbers 0, flags false, texts empty,
// references null, dates unset, arrays empty). Texts are code page 950 bytes.

#include "engine286/table_descriptor.h"
#include "engine286/types.h"

struct CustomerCategory {
  const char* name = "";
  const char* initString = "";
  int4 count = 0;
  int1 discount = 0;
  int2 expireDay = 0;

  static dbTableDescriptor dbDescriptor;
  static dbFieldDescriptor* describeFields();
};
