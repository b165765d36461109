#pragma once
// Customer: A customer or member; soft-deletable.
//
// Members are declared in the stored description order; every member has a
// defined value before the first fetch (numbers 0, flags false, texts empty,
// references null, dates unset, arrays empty). Texts are code page 950 bytes.

#include "engine286/date_time.h"
#include "engine286/reference.h"
#include "engine286/table_descriptor.h"
#include "engine286/types.h"

struct CustomerCategory;

struct Customer {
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
  dbReference<CustomerCategory> category;
  dbDateTime expireDate;
  real8 mark = 0;

  static dbTableDescriptor dbDescriptor;
  static dbFieldDescriptor* describeFields();
};
