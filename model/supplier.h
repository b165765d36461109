#pragma once
// Supplier: A supplier's contact record; soft-deletable.
//
// Members are declared in the stored description order; every member has a
// defined value before the first fetch (numbers 0, flags false, texts empty,
// references null, dates unset, arrays empty). Texts are code page 950 bytes.

#include "engine286/reference.h"
#include "engine286/table_descriptor.h"
#include "engine286/types.h"

struct SupplierCategory;

struct Supplier {
  const char* id = "";
  const char* name = "";
  const char* address1 = "";
  const char* address2 = "";
  const char* address3 = "";
  const char* address4 = "";
  const char* person = "";
  const char* telephone = "";
  const char* fax = "";
  const char* email = "";
  const char* website = "";
  const char* remark = "";
  bool removed = false;
  dbReference<SupplierCategory> category;

  static dbTableDescriptor dbDescriptor;
  static dbFieldDescriptor* describeFields();
};
