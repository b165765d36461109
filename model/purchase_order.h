#pragma once
// PurchaseOrder: An order to a supplier with its lines.
//
// Members are declared in the stored description order; every member has a
// defined value before the first fetch (numbers 0, flags false, texts empty,
// references null, dates unset, arrays empty). Texts are code page 950 bytes.

#include "engine286/array.h"
#include "engine286/date_time.h"
#include "engine286/reference.h"
#include "engine286/table_descriptor.h"
#include "engine286/types.h"

struct Supplier;
struct PurchaseItem;

struct PurchaseOrder {
  int4 id = 0;
  dbDateTime transDate;
  dbReference<Supplier> supplier;
  dbArray<dbReference<PurchaseItem>> purchaseItems;
  const char* remark = "";
  bool cancel = false;

  static dbTableDescriptor dbDescriptor;
  static dbFieldDescriptor* describeFields();
};
