#pragma once
// BackupRecord: The automatic backup settings and state (one record).
//
// Members are declared in the stored description order; every member has a
// defined value before the first fetch (numbers 0, flags false, texts empty,
// references null, dates unset, arrays empty). Texts are code page 950 bytes.

#include "engine286/date_time.h"
#include "engine286/table_descriptor.h"
#include "engine286/types.h"

struct BackupRecord {
  dbDateTime lastBackupDate;
  bool everytime = false;
  bool everyday = false;
  int1 lastBackup = 0;
  int1 totalBackup = 0;
  const char* path = "";
  const char* path2 = "";
  bool backupPath = false;
  bool backupPath2 = false;
  bool everyhour = false;
  int1 hour = 0;
  bool isEveryTime = false;

  static dbTableDescriptor dbDescriptor;
  static dbFieldDescriptor* describeFields();
};
