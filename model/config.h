#pragma once
// Config: The cash on hand (exactly one record).
//
// Members are declared in the stored description order; every member has a
// defined value before the first fetch (numbers 0, flags false, texts empty,
// references null, dates unset, arrays empty). Texts are code page 950 bytes.

#include "engine286/table_descriptor.h"
#include "engine286/types.h"

struct Config {
  real8 cash = 0;

  static dbTableDescriptor dbDescriptor;
  static dbFieldDescriptor* describeFields();
};
