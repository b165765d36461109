#pragma once
// The expense and cash-book windows on a new database in the test's own folder: the shell's
// session and records, the scripted seam, and the cash drawer's kicks counted by a recorder.

#include <gtest/gtest.h>

#include <vector>

#include "engine286/insert_record.h"
#include "model/first_start_settings.h"
#include "model/setting.h"
#include "qt_app.h"
#include "reports/cash_drawer.h"
#include "shell/database_records.h"
#include "shell/database_session.h"
#include "shell/number_format.h"
#include "shell/services.h"
#include "shell/shell_context.h"
#include "temp_dir.h"
#include "trade_records.h"
#include "ui_script.h"

namespace qbtest {

class LedgerWindowTest : public ::testing::Test {
 protected:
  static constexpr int kCashierPort = 3;

  LedgerWindowTest() {
    qtApp();
    clearWorkWindows();
    currentEmployee = dbReference<Employee>();
    shopName = "Shop";
    priceDecimals = 2;
    ui.setNow(QDateTime(QDate(2024, 5, 10), QTime(10, 15)));
    EXPECT_EQ(session.open(), OpenOutcome::Opened);
    Setting s;
    setFirstStartSetting(s, 2024);
    s.cashier_port = kCashierPort;
    insertRecord(s);
    savedDevices_ = deviceOutput();
    deviceOutput().openCashDrawer = [this](int port) { kicks.push_back(port); };
  }
  ~LedgerWindowTest() override {
    deviceOutput() = savedDevices_;
    clearWorkWindows();
  }

  static double cash() { return reports::drawerCash(); }
  static dbDateTime at(int y, int mo, int d, int h = 12, int mi = 0, int s = 0) { return dbDateTime(y, mo, d, h, mi, s); }

  TempDir dir;
  UiScript ui;
  DatabaseSession session;
  DatabaseRecords records{session.database()};
  ShellContext ctx{session, records};
  std::vector<int> kicks;  // the port of every drawer kick

 private:
  DeviceOutput savedDevices_;
};

}  // namespace qbtest
