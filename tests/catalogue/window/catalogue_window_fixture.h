#pragma once
// The catalogue windows on a new program database in the test's own folder: the shell's
// session and records on the real file, the scripted seam, and the catalogue builder.

#include <gtest/gtest.h>

#include "../catalogue_db.h"
#include "model/vexal_cursor.h"
#include "platform/cp950.h"
#include "qt_app.h"
#include "shell/rules/database_records.h"
#include "shell/database_session.h"
#include "shell/number_format.h"
#include "shell/services.h"
#include "shell/shell_context.h"
#include "temp_dir.h"
#include "trade_records.h"
#include "ui_script.h"

namespace qbtest {

class CatalogueWindowTest : public ::testing::Test {
 protected:
  CatalogueWindowTest() {
    qtApp();
    clearWorkWindows();
    priceDecimals = 2;
    if (session.open() != OpenOutcome::Opened) ADD_FAILURE() << "open failed";
    records.storeSetting(SettingValues{});
    ctx.commit();
  }
  ~CatalogueWindowTest() override { clearWorkWindows(); }

  // The record of T with that reference (fetched into the returned copy).
  template <class T>
  static T fetch(dbReference<T> ref) {
    vexalCursor<T> c;
    EXPECT_NE(c.moveToExisting(ref), nullptr);
    return c.record;
  }
  static QString q(const char* bytes) { return qb::fromCp950(bytes); }
  static std::string b(const QString& text) { return qb::toCp950(text); }

  TempDir dir;
  UiScript ui;
  DatabaseSession session;
  DatabaseRecords records{session.database()};
  ShellContext ctx{session, records};
};

}  // namespace qbtest
