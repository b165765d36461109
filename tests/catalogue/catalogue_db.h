#pragma once
// A new program database in the test's own folder, for the catalogue rules.

#include <gtest/gtest.h>

#include "model/record_types.h"
#include "model/vexal_database.h"
#include "temp_dir.h"
#include "trade_records.h"

namespace qbtest {

class CatalogueDb : public ::testing::Test {
 protected:
  CatalogueDb() {
    registerRecordTypes();
    if (!db.open("Quillbay", nullptr, -1, 0)) ADD_FAILURE() << "open failed";
  }
  ~CatalogueDb() override {
    if (db.isOpened()) db.close();
  }

  TempDir dir;
  vexalDatabase db;
};

}  // namespace qbtest
