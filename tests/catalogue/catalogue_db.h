#pragma once
// A new program database in the test's own folder, for the catalogue rules.

#include <gtest/gtest.h>

#include "model/vexal_cursor.h"
#include "test_database.h"
#include "trade_records.h"

namespace qbtest {

// The number of records of T.
template <class T>
int countOf() {
  vexalCursor<T> c;
  return c.selectAll();
}

// The stored record (default values when it does not exist).
template <class T>
T fetch(dbReference<T> ref) {
  vexalCursor<T> c;
  return c.moveToExisting(ref) ? c.record : T{};
}

class CatalogueDb : public ::testing::Test {
 protected:
  TestDatabase data;
};

}  // namespace qbtest
