#pragma once
// Employee: An employee with login password and rights.
//
// Members are declared in the stored description order; every member has a
// defined value before the first fetch (numbers 0, flags false, texts empty,
// references null, dates unset, arrays empty). Texts are code page 950 bytes.

#include "engine286/table_descriptor.h"
#include "engine286/types.h"

struct Employee {
  int4 id = 0;
  const char* barcode = "";
  const char* name = "";
  const char* hkid = "";
  const char* telephone = "";
  const char* address = "";
  const char* remark = "";
  int4 permission = 0;
  bool removed = false;
  int4 addPermission = 0;
  int4 updatePermission = 0;
  int4 deletePermission = 0;

  static dbTableDescriptor dbDescriptor;
  static dbFieldDescriptor* describeFields();
};
