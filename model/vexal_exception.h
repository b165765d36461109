#pragma once
// VexalException: The engine's exception-log table; present in every database file, never written.
//
// Members are declared in the stored description order; every member has a
// defined value before the first fetch (numbers 0, flags false, texts empty,
// references null, dates unset, arrays empty). Texts are code page 950 bytes.

#include "engine286/array.h"
#include "engine286/date_time.h"
#include "engine286/table_descriptor.h"
#include "engine286/types.h"

struct VexalException {
  dbDateTime transDate;
  int4 command = 0;
  dbArray<int1> errBuf;
  const char* errMsg = "";

  static dbTableDescriptor dbDescriptor;
  static dbFieldDescriptor* describeFields();
};
