#pragma once
// Option: A named addition to a sale line with an optional extra charge.
//
// Members are declared in the stored description order; every member has a
// defined value before the first fetch (numbers 0, flags false, texts empty,
// references null, dates unset, arrays empty). Texts are code page 950 bytes.

#include "engine286/reference.h"
#include "engine286/table_descriptor.h"
#include "engine286/types.h"

struct OptionCategory;

struct Option {
  const char* name = "";
  real4 price = 0;
  bool isHot = false;
  dbReference<OptionCategory> category;

  static dbTableDescriptor dbDescriptor;
  static dbFieldDescriptor* describeFields();
};
