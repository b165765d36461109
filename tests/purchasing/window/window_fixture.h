#pragma once
// The purchasing windows on a new database in the test's own folder: the session and records of
// the shell, the scripted seam, and the builders of tests/purchasing.

#include <gtest/gtest.h>

#include "../purchasing_fixture.h"
#include "qt_app.h"
#include "shell/database_records.h"
#include "shell/database_session.h"
#include "shell/number_format.h"
#include "shell/services.h"
#include "shell/shell_context.h"
#include "temp_dir.h"
#include "ui_script.h"

namespace qbtest {

class PurchasingWindowTest : public ::testing::Test {
 protected:
  PurchasingWindowTest() {
    qtApp();
    EXPECT_EQ(session.open(), OpenOutcome::Opened);
    clearWorkWindows();
    currentEmployee = dbReference<Employee>();
    shopName = "Shop";
    priceDecimals = 2;
  }
  ~PurchasingWindowTest() override { clearWorkWindows(); }

  TempDir dir;
  UiScript ui;
  DatabaseSession session;
  DatabaseRecords records{session.database()};
  ShellContext ctx{session, records};
};

}  // namespace qbtest
