#pragma once
// The expense and cash-book windows on the window test's database, opened with a first start's
// settings (cash drawer on port 3), the cash drawer's kicks counted by a recorder, and touches.

#include <gtest/gtest.h>

#include <QTest>
#include <QWindow>

#include <vector>

#include "engine286/insert_record.h"
#include "model/first_start_settings.h"
#include "model/setting.h"
#include "reports/cash_drawer.h"
#include "trade_records.h"
#include "window_test.h"

namespace qbtest {

class LedgerWindowTest : public WindowTest {
 protected:
  static constexpr int kCashierPort = 3;

  LedgerWindowTest() {
    shopName = "Shop";
    priceDecimals = 2;
    ui.setNow(QDateTime(QDate(2024, 5, 10), QTime(10, 15)));
    openDatabase();
    Setting s;
    setFirstStartSetting(s, 2024);
    s.cashier_port = kCashierPort;
    insertRecord(s);
    deviceOutput().openCashDrawer = [this](int port) { kicks.push_back(port); };
  }

  static double cash() { return reports::drawerCash(); }

  // A touch on a shown window as the platform brings it: pressed on the centre of `pressed`,
  // lifted on the centre of `lifted` (the release goes to the pressed control, as a real one does).
  static void touch(QWidget& window, const QWidget* pressed, const QWidget* lifted) {
    QWindow* handle = window.windowHandle();
    ASSERT_NE(handle, nullptr);
    QTest::mousePress(handle, Qt::LeftButton, {}, pressed->mapTo(&window, pressed->rect().center()));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, lifted->mapTo(&window, lifted->rect().center()));
  }

  std::vector<int> kicks;  // the port of every drawer kick
};

}  // namespace qbtest
