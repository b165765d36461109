#pragma once
// A fresh database in a private folder with every record type of the program,
// plus helpers to insert records and read the search counters.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine286/describers.h"
#include "engine286/insert_record.h"
#include "engine286/search.h"
#include "engine286/typed_cursor.h"
#include "model/product.h"
#include "model/record_types.h"
#include "model/sale_order.h"
#include "model/vexal_cursor.h"
#include "model/vexal_database.h"
#include "temp_dir.h"

// Indexed numeric fields of widths that the program's own records lack.
struct Reading {
  real4 value = 0;
  int1 small = 0;
  real8 exact = 0;
  static dbTableDescriptor dbDescriptor;
  static dbFieldDescriptor* describeFields();
};

class CursorFixture : public ::testing::Test {
 protected:
  CursorFixture() {
    registerRecordTypes();
    if (!db.open("Quillbay", nullptr, -1, 0)) ADD_FAILURE() << "open failed";
  }
  ~CursorFixture() override {
    if (db.isOpened()) db.close();
  }

  template <class T>
  oid_t insert(const T& record) {
    return insertRecord(record).getOid();
  }

  // Sale orders with ids 1..n, stamps from `stamp` (each `step` seconds
  // apart), every third cancelled.
  std::vector<oid_t> addOrders(int n, int stamp = 1700000000, int step = 60) {
    std::vector<oid_t> ids;
    for (int k = 1; k <= n; k++) {
      SaleOrder o;
      o.id = k;
      o.transDate = dbDateTime(stamp + (k - 1) * step);
      o.cancel = k % 3 == 0;
      o.discount = static_cast<int1>(k % 7);
      ids.push_back(insert(o));
    }
    return ids;
  }

  static dbSearch::Statistics counters() { return dbSearch::statistics(); }
  static void clearCounters() { dbSearch::statistics() = dbSearch::Statistics{}; }

  qbtest::TempDir dir;
  vexalDatabase db;
};
