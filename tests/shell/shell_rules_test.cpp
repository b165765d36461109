// Rules of the shell on the records kept in memory: data-upgrade steps, history dates.

#include <gtest/gtest.h>

#include <QDateTime>

#include "shell/rules/data_upgrade.h"
#include "shell/history_cleanup.h"
#include "shell/memory_records.h"
#include "shell/rules/password_hash.h"

namespace {

// stepsAbove lists the numbered steps above a stored level. There is no step 1 or 5, and 13 is the
// top, so level 13 gives none.
TEST(DataUpgrade, StepsAboveTheStoredLevelRunInOrderEachStoringItsNumberFirst) {
  EXPECT_EQ(upgrade::stepsAbove(0), (std::vector<int>{2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13}));
  EXPECT_EQ(upgrade::stepsAbove(9), (std::vector<int>{10, 11, 12, 13}));
  EXPECT_EQ(upgrade::stepsAbove(4), (std::vector<int>{6, 7, 8, 9, 10, 11, 12, 13}));
  EXPECT_TRUE(upgrade::stepsAbove(13).empty());

  // The level is stored before each step's work: a recorder sees the level already raised.
  struct Recorder : MemoryRecords {
    std::vector<std::pair<int, int>> seen;  // (step, level when its work ran)
    // The override records the data level at the moment each step's work runs, then does the
    // step's usual work.
    void upgradeStep(int step, int year) override {
      seen.emplace_back(step, dataLevel());
      MemoryRecords::upgradeStep(step, year);
    }
  } r;
  // Starting from level 9 skips step 2, so no settings are inserted below.
  r.state().dataLevel = 9;
  EXPECT_EQ(upgrade::run(r, 2026), (std::vector<int>{10, 11, 12, 13}));
  // Each step sees a level equal to its own number, so the level was stored before the work ran.
  for (auto [step, level] : r.seen) EXPECT_EQ(step, level);
  EXPECT_EQ(r.dataLevel(), 13);
  EXPECT_FALSE(r.state().setting.has_value()) << "step 2 is the first start only";
}

TEST(DataUpgrade, FirstStartInsertsTheSettingsOfTheYear) {
  MemoryRecords r;
  upgrade::run(r, 2026);
  ASSERT_TRUE(r.state().setting);
  // The next numbers derive from the year: 2026 × 100000 + 10001 = 202610001, and the sale number
  // uses 30001 instead, giving 202630001.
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

// From level 12 only step 13 runs. It turns the clear password into a hash that still verifies,
// and leaves an empty password empty.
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
  // false reports that nothing changed, and the barcode stays byte for byte the same.
  EXPECT_FALSE(upgrade::hashClearPassword(again));
  EXPECT_EQ(again.barcode, e[0].barcode);
}

// The same range rules, with QDate. The stamps are compared as local time seconds since the epoch.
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

// oldestFirst gives the same indexes as the other test of it, and parseCount refuses the same
// inputs.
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

}  // namespace
