#pragma once
// SaleOrder: A sale (one receipt) with its lines.
//
// Members are declared in the stored description order; every member has a
// defined value before the first fetch (numbers 0, flags false, texts empty,
// references null, dates unset, arrays empty). Texts are code page 950 bytes.

#include "engine286/array.h"
#include "engine286/date_time.h"
#include "engine286/reference.h"
#include "engine286/table_descriptor.h"
#include "engine286/types.h"

struct Customer;
struct SaleItem;
struct Employee;

struct SaleOrder {
  int4 id = 0;
  dbDateTime transDate;
  dbReference<Customer> customer;
  dbArray<dbReference<SaleItem>> saleItems;
  const char* remark = "";
  dbReference<Employee> employee;
  int1 discount = 0;
  real4 receive = 0;
  bool cancel = false;
  int1 discountPrice = 0;
  bool isCash = false;

  static dbTableDescriptor dbDescriptor;
  static dbFieldDescriptor* describeFields();
};
