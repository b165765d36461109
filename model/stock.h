#pragma once
// Stock: A manual stock correction of one product.
//
// Members are declared in the stored description order; every member has a
// defined value before the first fetch (numbers 0, flags false, texts empty,
// references null, dates unset, arrays empty). Texts are code page 950 bytes.

#include "engine286/date_time.h"
#include "engine286/reference.h"
#include "engine286/table_descriptor.h"
#include "engine286/types.h"

struct Product;
struct Employee;

struct Stock {
  dbDateTime transDate;
  dbReference<Product> product;
  real4 averagePrice = 0;
  real4 quantity = 0;
  const char* remark = "";
  dbReference<Employee> employee;

  static dbTableDescriptor dbDescriptor;
  static dbFieldDescriptor* describeFields();
};
