#pragma once
// Package: A set meal, sold as one sale line per package line.
//
// Members are declared in the stored description order; every member has a
// defined value before the first fetch (numbers 0, flags false, texts empty,
// references null, dates unset, arrays empty). Texts are code page 950 bytes.

#include "engine286/array.h"
#include "engine286/reference.h"
#include "engine286/table_descriptor.h"
#include "engine286/types.h"

struct PackageItem;
struct PackageCategory;

struct Package {
  const char* name = "";
  dbArray<dbReference<PackageItem>> items;
  bool canSale = false;
  bool isHot = false;
  dbReference<PackageCategory> category;

  static dbTableDescriptor dbDescriptor;
  static dbFieldDescriptor* describeFields();
};
