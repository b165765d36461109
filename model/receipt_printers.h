#pragma once
// ReceiptPrinters: The queue names of the cashier, kitchen and bar printers, kept beside the places
// POSReceiptSetup stores for them (one record; none before the names were first stored). A name is
// code page 950 text, or, where that cannot hold it, "#" and its UTF-8 escaped (storedQueueName of
// model/stored_printers.h).
//
// Members are declared in the stored description order; every member has a
// defined value before the first fetch (numbers 0, flags false, texts empty,
// references null, dates unset, arrays empty). Texts are code page 950 bytes.

#include "engine286/table_descriptor.h"
#include "engine286/types.h"

struct ReceiptPrinters {
  const char* printerName = "";
  const char* kPrinterName = "";
  const char* bPrinterName = "";

  static dbTableDescriptor dbDescriptor;
  static dbFieldDescriptor* describeFields();
};
