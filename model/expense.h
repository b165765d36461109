#pragma once
// Expense: A sundry expense.
//
// Members are declared in the stored description order; every member has a
// defined value before the first fetch (numbers 0, flags false, texts empty,
// references null, dates unset, arrays empty). Texts are code page 950 bytes.

#include "engine286/date_time.h"
#include "engine286/reference.h"
#include "engine286/table_descriptor.h"
#include "engine286/types.h"

struct ExpenseCategory;

struct Expense {
  int4 id = 0;
  const char* name = "";
  dbReference<ExpenseCategory> category;
  real4 cost = 0;
  dbDateTime transDate;
  bool cash = false;

  static dbTableDescriptor dbDescriptor;
  static dbFieldDescriptor* describeFields();
};
