#pragma once
// Cash: An entry of the cash book: money put into or taken out of the drawer.
//
// Members are declared in the stored description order; every member has a
// defined value before the first fetch (numbers 0, flags false, texts empty,
// references null, dates unset, arrays empty). Texts are code page 950 bytes.

#include "engine286/date_time.h"
#include "engine286/reference.h"
#include "engine286/table_descriptor.h"
#include "engine286/types.h"

struct Employee;

struct Cash {
  dbReference<Employee> employee;
  dbDateTime transDate;
  real4 amount = 0;
  const char* remark = "";

  static dbTableDescriptor dbDescriptor;
  static dbFieldDescriptor* describeFields();
};
