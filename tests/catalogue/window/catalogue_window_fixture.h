#pragma once
// The catalogue windows on the window test's database, open with default settings, and the
// catalogue builder.

#include <gtest/gtest.h>

#include "../catalogue_db.h"
#include "model/vexal_cursor.h"
#include "platform/cp950.h"
#include "trade_records.h"
#include "window_test.h"

namespace qbtest {

class CatalogueWindowTest : public WindowTest {
 protected:
  CatalogueWindowTest() {
    priceDecimals = 2;
    openDatabase();
    records.storeSetting(SettingValues{});
    ctx.commit();
  }

  // The record of T with that reference (fetched into the returned copy).
  template <class T>
  static T fetch(dbReference<T> ref) {
    vexalCursor<T> c;
    EXPECT_NE(c.moveToExisting(ref), nullptr);
    return c.record;
  }
  static QString q(const char* bytes) { return qb::fromCp950(bytes); }
  static std::string b(const QString& text) { return qb::toCp950(text); }
};

}  // namespace qbtest
