#pragma once
// WindowTest: the fixture under every window test. The program's database in the test's own
// folder (the shell's session and records on the real file), the scripted seam, and the program's
// globals as a fresh start has them, both before the test and after it, so that no test sees what
// another one in the same process left behind:
//   - priceDecimals -1 (no setting read yet), shopName empty, no signed-in employee;
//   - no work window registered, the backup service and the device output without handlers;
//   - no rollback hook;
//   - passwords hashed at the program's own cost, without a tag key file.
// A fixture built on it sets what its windows need after this (a shop name, two decimals, a
// recorder for the cash drawer) and opens the database with openDatabase() where its windows
// expect it open; whatever it sets is undone when the test ends. The file is closed at the end.

#include <gtest/gtest.h>

#include "platform/rollback_hook.h"
#include "qt_app.h"
#include "shell/database_session.h"
#include "shell/number_format.h"
#include "shell/rules/database_records.h"
#include "shell/rules/password_hash.h"
#include "shell/services.h"
#include "shell/shell_context.h"
#include "temp_dir.h"
#include "ui_script.h"

namespace qbtest {

// Puts the program's globals back to a fresh start's (see WindowTest).
inline void resetProgramGlobals() {
  priceDecimals = -1;
  shopName.clear();
  currentEmployee = dbReference<Employee>();
  clearWorkWindows();
  backupService() = {};
  deviceOutput() = {};
  qb::setRollbackHook({});
  password::setCost(password::Cost::Interactive);
  password::setTagKeyFile({});
}

class WindowTest : public ::testing::Test {
 protected:
  WindowTest() {
    qtApp();
    resetProgramGlobals();
  }
  ~WindowTest() override {
    if (session.isOpened()) session.database().close();
    resetProgramGlobals();
  }

  // Opens the database file as the start-up does (a new file the first time).
  void openDatabase() {
    if (!session.isOpened()) {
      ASSERT_EQ(session.open(), OpenOutcome::Opened);
    }
  }
  static dbDateTime at(int y, int mo, int d, int h = 12, int mi = 0, int s = 0) { return dbDateTime(y, mo, d, h, mi, s); }

  TempDir dir;
  UiScript ui;
  DatabaseSession session;
  DatabaseRecords records{session.database()};
  ShellContext ctx{session, records};
};

}  // namespace qbtest
