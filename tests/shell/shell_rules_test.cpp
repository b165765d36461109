// Rules of the shell that need no window: rights, data-upgrade steps, history dates, setting
// ranges, password hashes, login and employee refusals.

#include <gtest/gtest.h>

#include <QDateTime>

#include "shell/data_upgrade.h"
#include "shell/employee_rules.h"
#include "shell/history_cleanup.h"
#include "shell/memory_records.h"
#include "shell/password_hash.h"
#include "shell/rights.h"
#include "shell/setting_values.h"

namespace {

using rights::ListWindow;

TEST(Rights, MainActionsFollowPermissionBitsAndCtrlTFollowsTheSaleScreen) {
  // Only log in and sale screen: everything but the sale screen, help and exit is off.
  auto on = rights::mainActionsFor(0b11);
  for (int i = 0; i < rights::mainActionCount; ++i) {
    bool expected = i == rights::helpAction || i == rights::quickSaleAction || i == rights::exitAction ||
                    i == rights::Action1;
    EXPECT_EQ(on[i], expected) << "action " << i;
  }
  // Without bit 1 the 800 x 600 sale screen is off as well; bit 12 alone opens only settings.
  on = rights::mainActionsFor(1 << 12);
  EXPECT_FALSE(on[rights::Action1]);
  EXPECT_FALSE(on[rights::quickSaleAction]);
  EXPECT_TRUE(on[rights::systemAction]);
  EXPECT_FALSE(on[rights::reportAction]);
  on = rights::mainActionsFor(rights::kAllRights);
  for (bool b : on) EXPECT_TRUE(b);
}

TEST(Rights, EachListWindowTakesItsOwnBitOfEachWord) {
  struct Case {
    ListWindow w;
    int insert, update, remove;
  } cases[] = {
      {ListWindow::SaleOrders, 0, -1, 0},   {ListWindow::PurchaseOrders, 1, 0, 1}, {ListWindow::StockCorrections, 2, -1, 2},
      {ListWindow::Customers, 3, 1, 3},     {ListWindow::Suppliers, 4, 2, 4},      {ListWindow::Products, 5, 3, 5},
      {ListWindow::Packages, 6, 4, 6},      {ListWindow::Options, 7, 5, 7},        {ListWindow::Employees, 8, 6, 8},
      {ListWindow::Expenses, 9, 7, 9},      {ListWindow::CashBook, 10, 8, 10},
  };
  for (const Case& c : cases) {
    // Exactly the window's bit of each word set: everything on; every other bit set: everything off.
    int32_t add = 1 << c.insert, upd = c.update >= 0 ? 1 << c.update : 0, del = 1 << c.remove;
    rights::ListRights r = rights::listRightsFor(c.w, add, upd, del);
    EXPECT_TRUE(r.insert);
    EXPECT_TRUE(r.remove);
    EXPECT_EQ(r.updateGiven, c.update >= 0);
    if (c.update >= 0) {
      EXPECT_TRUE(r.update);
    }
    r = rights::listRightsFor(c.w, rights::kAllRights & ~add, rights::kAllRights & ~upd, rights::kAllRights & ~del);
    EXPECT_FALSE(r.insert) << static_cast<int>(c.w);
    EXPECT_FALSE(r.remove) << static_cast<int>(c.w);
    if (c.update >= 0) {
      EXPECT_FALSE(r.update) << static_cast<int>(c.w);
    }
  }
  EXPECT_TRUE(rights::listRightsFor(ListWindow::Products, 1 << 2, 0, 0).stockCorrection);
  EXPECT_FALSE(rights::listRightsFor(ListWindow::Products, rights::kAllRights & ~(1 << 2), 0, 0).stockCorrection);
}

TEST(DataUpgrade, StepsAboveTheStoredLevelRunInOrderEachStoringItsNumberFirst) {
  EXPECT_EQ(upgrade::stepsAbove(0), (std::vector<int>{2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13}));
  EXPECT_EQ(upgrade::stepsAbove(9), (std::vector<int>{10, 11, 12, 13}));
  EXPECT_EQ(upgrade::stepsAbove(4), (std::vector<int>{6, 7, 8, 9, 10, 11, 12, 13}));
  EXPECT_TRUE(upgrade::stepsAbove(13).empty());

  // The level is stored before each step's work: a recorder sees the level already raised.
  struct Recorder : MemoryRecords {
    std::vector<std::pair<int, int>> seen;  // (step, level when its work ran)
    void upgradeStep(int step, int year) override {
      seen.emplace_back(step, dataLevel());
      MemoryRecords::upgradeStep(step, year);
    }
  } r;
  r.state().dataLevel = 9;
  EXPECT_EQ(upgrade::run(r, 2026), (std::vector<int>{10, 11, 12, 13}));
  for (auto [step, level] : r.seen) EXPECT_EQ(step, level);
  EXPECT_EQ(r.dataLevel(), 13);
  EXPECT_FALSE(r.state().setting.has_value()) << "step 2 is the first start only";
}

TEST(DataUpgrade, FirstStartInsertsTheSettingsOfTheYear) {
  MemoryRecords r;
  upgrade::run(r, 2026);
  ASSERT_TRUE(r.state().setting);
  EXPECT_EQ(r.state().setting->poID, 202610001);
  EXPECT_EQ(r.state().setting->soID, 202630001);
  EXPECT_EQ(r.state().setting->queueNo, 1);
  EXPECT_EQ(r.state().setting->printCount, 1);
  EXPECT_TRUE(r.state().setting->inPO);
  EXPECT_EQ(r.state().setting->priceDisplay, 1);
  EXPECT_TRUE(r.state().configExists);
  EXPECT_TRUE(r.state().receiptSetupExists);
  EXPECT_EQ(r.dataLevel(), 13);
}

TEST(DataUpgrade, ClearPasswordsOfAnOlderDatabaseBecomeHashes) {
  MemoryRecords r;
  r.state().dataLevel = 12;
  EmployeeData a;
  a.barcode = "1234";
  EmployeeData empty;
  r.insertEmployee(a);
  r.insertEmployee(empty);
  upgrade::run(r, 2026);
  const auto& e = r.state().employees;
  EXPECT_NE(e[0].barcode, "1234");
  EXPECT_TRUE(password::isHash(e[0].barcode));
  EXPECT_TRUE(password::verify(e[0].barcode, "1234"));
  EXPECT_TRUE(e[1].barcode.empty());
  // A hash is never hashed again.
  EmployeeData again = e[0];
  EXPECT_FALSE(upgrade::hashClearPassword(again));
  EXPECT_EQ(again.barcode, e[0].barcode);
}

TEST(PasswordHash, SaltedSlowHashVerifiesOnlyTheRightPasswordAndNeverAClearText) {
  std::string h1 = password::hash("0000"), h2 = password::hash("0000");
  EXPECT_NE(h1, h2) << "salted";
  EXPECT_EQ(h1.find("0000"), std::string::npos);
  EXPECT_TRUE(password::verify(h1, "0000"));
  EXPECT_FALSE(password::verify(h1, "0001"));
  EXPECT_FALSE(password::verify(h1, ""));
  EXPECT_FALSE(password::verify("0000", "0000")) << "a clear stored text never matches";
  EXPECT_FALSE(password::verify("", ""));
}

TEST(HistoryDates, DefaultRangeAndWholeDayStamps) {
  struct Case {
    QDate today, from, to;
  } cases[] = {
      {QDate(2024, 2, 29), QDate(2022, 2, 28), QDate(2023, 2, 28)},
      {QDate(2025, 3, 1), QDate(2023, 3, 1), QDate(2024, 3, 1)},
      {QDate(2024, 1, 2), QDate(2022, 1, 2), QDate(2023, 1, 2)},
  };
  for (const Case& c : cases) {
    history::DayRange r = history::defaultRange(c.today);
    EXPECT_EQ(r.from, c.from) << c.today.toString().toStdString();
    EXPECT_EQ(r.to, c.to) << c.today.toString().toStdString();
  }
  history::StampRange s = history::stamps({QDate(2022, 2, 28), QDate(2023, 2, 28)});
  auto at = [](int y, int m, int d, int h, int mi, int sec) {
    return QDateTime(QDate(y, m, d), QTime(h, mi, sec)).toSecsSinceEpoch();
  };
  EXPECT_TRUE(s.contains(at(2022, 2, 28, 0, 0, 0)));
  EXPECT_FALSE(s.contains(at(2022, 2, 27, 23, 59, 59)));
  EXPECT_TRUE(s.contains(at(2023, 2, 28, 23, 59, 30)));
  EXPECT_TRUE(s.contains(at(2023, 2, 28, 23, 59, 59)));
  EXPECT_FALSE(s.contains(at(2023, 3, 1, 0, 0, 0)));
}

TEST(HistoryDates, OldestFirstTakesTheEarliestInDateOrder) {
  std::vector<std::int64_t> dates{50, 10, 40, 10, 30};
  EXPECT_EQ(history::oldestFirst(dates, 3), (std::vector<std::size_t>{1, 3, 4}));
  EXPECT_EQ(history::oldestFirst(dates, 9).size(), 5u);
  EXPECT_TRUE(history::oldestFirst(dates, 0).empty());
  EXPECT_EQ(history::parseCount(" 3 "), 3);
  EXPECT_EQ(history::parseCount("3.5"), -1);
  EXPECT_EQ(history::parseCount("abc"), -1);
  EXPECT_EQ(history::parseCount("0"), -1);
}

TEST(SettingValues, NumbersAreWholeAndQueueAndPrintCountInRange) {
  EXPECT_THROW(parseSettingNumbers("1", "2", "x", "1"), std::invalid_argument);
  EXPECT_THROW(parseSettingNumbers("1.5", "2", "1", "1"), std::invalid_argument);
  struct Case {
    int queueNo, printCount;
    bool ok;
  } cases[] = {{1, 1, true}, {999, 127, true}, {0, 1, false}, {1000, 1, false}, {-5, 1, false},
               {1, 0, false}, {1, 128, false}, {1, -1, false}};
  for (const Case& c : cases) {
    SettingNumbers n{1, 2, c.queueNo, c.printCount};
    EXPECT_EQ(!settingRangeError(n).has_value(), c.ok) << c.queueNo << " " << c.printCount;
  }
}

EmployeeData person(RecordId oid, int id, std::int32_t permission, bool removed = false) {
  EmployeeData e;
  e.oid = oid;
  e.id = id;
  e.permission = permission;
  e.removed = removed;
  return e;
}

TEST(LoginRules, RemovedAndMissingLoginRightAreRefused) {
  const int login = 1, admin = 1 | (1 << 10);
  std::vector<EmployeeData> all{person(1, 1, admin), person(2, 2, 0), person(3, 3, login, true)};
  EXPECT_FALSE(employees::loginRefusal(all[0], all));
  EXPECT_EQ(employees::loginRefusal(all[1], all).value_or(""), "員工編號 '2' 沒有登入權限.");
  EXPECT_EQ(employees::loginRefusal(all[2], all).value_or(""), "員工編號 '3' 己被刪除, 不能登入.");
  // While no active employee holds the login right, anybody may log in.
  std::vector<EmployeeData> nobody{person(2, 2, 0), person(3, 3, login, true)};
  EXPECT_FALSE(employees::loginRefusal(nobody[0], nobody));
}

TEST(EmployeeRules, NextNumberDeleteRefusalsAndTheLastKeyHolder) {
  EXPECT_EQ(employees::nextEmployeeId({}), 1);
  const int admin = 1 | (1 << 10);
  std::vector<EmployeeData> all{person(1, 3, admin), person(2, 9, 1), person(3, 5, admin, true)};
  EXPECT_EQ(employees::nextEmployeeId(all), 10);

  struct Case {
    EmployeeReferences refs;
    const char* message;
  } cases[] = {{{true, true, true}, "員工有存貨更正記錄, 不能刪除."},
               {{false, true, true}, "員工有銷售記錄, 不能刪除."},
               {{false, false, true}, "員工有現金管理記錄, 不能刪除."}};
  for (const Case& c : cases) EXPECT_EQ(employees::deleteRefusal(all, all[1], c.refs).value_or(""), c.message);
  EXPECT_FALSE(employees::deleteRefusal(all, all[1], {}));
  // The only active key holder stays, and keeps the login and employee rights.
  EXPECT_TRUE(employees::deleteRefusal(all, all[0], {}));
  EmployeeData stripped = all[0];
  stripped.permission = 1;
  EXPECT_TRUE(employees::keyHolderChangeRefusal(all, stripped));
  stripped = all[0];
  stripped.removed = true;
  EXPECT_TRUE(employees::keyHolderChangeRefusal(all, stripped));
  stripped = all[0];
  stripped.name = "x";
  EXPECT_FALSE(employees::keyHolderChangeRefusal(all, stripped));
  // With a second key holder either may go.
  all[1].permission = admin;
  EXPECT_FALSE(employees::deleteRefusal(all, all[0], {}));
}

}  // namespace
