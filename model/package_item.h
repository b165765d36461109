#pragma once
// PackageItem: One line of a package.
//
// Members are declared in the stored description order; every member has a
// defined value before the first fetch (numbers 0, flags false, texts empty,
// references null, dates unset, arrays empty). Texts are code page 950 bytes.

#include "engine286/reference.h"
#include "engine286/table_descriptor.h"
#include "engine286/types.h"

struct Product;

struct PackageItem {
  dbReference<Product> product;
  real4 price = 0;
  real4 quantity = 0;

  static dbTableDescriptor dbDescriptor;
  static dbFieldDescriptor* describeFields();
};
