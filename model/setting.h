#pragma once
// Setting: The program settings (one record).
//
// Members are declared in the stored description order; every member has a
// defined value before the first fetch (numbers 0, flags false, texts empty,
// references null, dates unset, arrays empty). Texts are code page 950 bytes.

#include "engine286/table_descriptor.h"
#include "engine286/types.h"

struct Setting {
  int1 cashier_port = 0;
  int4 poID = 0;
  int4 soID = 0;
  bool printReceipt = false;
  int1 receiptType = 0;
  int1 display_port = 0;
  int4 deliveryID = 0;
  int4 deliveryDay = 0;
  bool inPO = false;
  int1 dec_len = 0;
  bool useDeliveryID = false;
  int1 priceDisplay = 0;
  int1 printCount = 0;
  bool allowNegative = false;
  const char* productUnit = "";
  const char* productID = "";
  int2 queueNo = 0;
  bool clickNegative = false;

  static dbTableDescriptor dbDescriptor;
  static dbFieldDescriptor* describeFields();
};
