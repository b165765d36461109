#pragma once
// The report tests' database: the shared test database (the real file in the test's own folder),
// with a helper for local times.

#include <gtest/gtest.h>

#include "test_database.h"
#include "trade_records.h"

namespace qbtest {

class ReportDatabase : public ::testing::Test {
 protected:
  // Local time of the parts.
  static dbDateTime at(int y, int mo, int d, int h = 12, int mi = 0, int s = 0) { return dbDateTime(y, mo, d, h, mi, s); }

  TestDatabase data;
};

}  // namespace qbtest
