#pragma once
// SaleItem: One line of a sale.
//
// Members are declared in the stored description order; every member has a
// defined value before the first fetch (numbers 0, flags false, texts empty,
// references null, dates unset, arrays empty). Texts are code page 950 bytes.

#include "engine286/reference.h"
#include "engine286/table_descriptor.h"
#include "engine286/types.h"

struct Product;

struct SaleItem {
  real4 averagePrice = 0;
  real4 price = 0;
  real4 quantity = 0;
  dbReference<Product> product;
  const char* option = "";

  static dbTableDescriptor dbDescriptor;
  static dbFieldDescriptor* describeFields();
};
