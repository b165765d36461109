#pragma once
// Product: An item of the catalogue with its prices, stock and sale-screen placement.
//
// Members are declared in the stored description order; every member has a
// defined value before the first fetch (numbers 0, flags false, texts empty,
// references null, dates unset, arrays empty). Texts are code page 950 bytes.

#include "engine286/reference.h"
#include "engine286/table_descriptor.h"
#include "engine286/types.h"

struct ProductCategory;
struct Unit;

struct Product {
  const char* id = "";
  const char* name = "";
  const char* description = "";
  real4 purchasePrice = 0;
  real4 salePrice = 0;
  dbReference<ProductCategory> category;
  dbReference<Unit> unit;
  real8 averagePrice = 0;
  real8 totalQuantity = 0;
  real4 bound = 0;
  real4 initStock = 0;
  bool canSale = false;
  bool noStock = false;
  bool isHot = false;
  int1 printer = 0;

  static dbTableDescriptor dbDescriptor;
  static dbFieldDescriptor* describeFields();
};
