#pragma once
// A new database file in the test's own folder with every record type registered and opened;
// closed again at the end of the test.

#include <gtest/gtest.h>

#include "model/record_types.h"
#include "model/vexal_database.h"
#include "temp_dir.h"
#include "trade_records.h"

namespace qbtest {

class ReportDatabase : public ::testing::Test {
 protected:
  ReportDatabase() {
    registerRecordTypes();
    if (!db.open("Quillbay", nullptr, -1, 0)) ADD_FAILURE() << "open failed";
  }
  ~ReportDatabase() override {
    if (db.isOpened()) db.close();
  }

  // Local time of the parts.
  static dbDateTime at(int y, int mo, int d, int h = 12, int mi = 0, int s = 0) { return dbDateTime(y, mo, d, h, mi, s); }

  TempDir dir;
  vexalDatabase db;
};

}  // namespace qbtest
