// The data-upgrade steps on the database file.

#include <gtest/gtest.h>

#include "model/config.h"
#include "model/pos_receipt_setup.h"
#include "model/setting.h"
#include "model/vexal_cursor.h"
#include "shell/rules/data_upgrade.h"
#include "shell/rules/database_records.h"
#include "shell/rules/password_hash.h"
#include "test_database.h"

namespace {

class DataUpgrade : public ::testing::Test {
 protected:
  // Hashing at the minimum cost keeps the password step fast. The cost is a global setting, so the
  // destructor puts the interactive cost back.
  DataUpgrade() { password::setCost(password::Cost::Minimum); }
  ~DataUpgrade() override { password::setCost(password::Cost::Interactive); }
  qbtest::TestDatabase data;
};

TEST_F(DataUpgrade, StepsAboveTheStoredLevelRunInOrderEachStoringItsNumberFirst) {
  // Only steps above the given level are listed, in rising order. 13 is the highest, so nothing
  // runs above it.
  EXPECT_EQ(upgrade::stepsAbove(0), (std::vector<int>{2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13}));
  EXPECT_EQ(upgrade::stepsAbove(9), (std::vector<int>{10, 11, 12, 13}));
  EXPECT_EQ(upgrade::stepsAbove(4), (std::vector<int>{6, 7, 8, 9, 10, 11, 12, 13}));
  EXPECT_TRUE(upgrade::stepsAbove(13).empty());

  // The level is stored before each step's work: a recorder sees the level already raised.
  struct Recorder : DatabaseRecords {
    using DatabaseRecords::DatabaseRecords;
    std::vector<std::pair<int, int>> seen;  // (step, level when its work ran)
    // Records the level as it stands when the step's work begins, then runs the real step.
    void upgradeStep(int step, int year) override {
      seen.emplace_back(step, dataLevel());
      DatabaseRecords::upgradeStep(step, year);
    }
  } r(data.db);
  // Starting at level 9 skips step 2, so the Setting table stays empty.
  r.setDataLevel(9);
  EXPECT_EQ(upgrade::run(r, 2026), (std::vector<int>{10, 11, 12, 13}));
  ASSERT_EQ(r.seen.size(), 4u);
  for (auto [step, level] : r.seen) EXPECT_EQ(step, level);
  EXPECT_EQ(r.dataLevel(), 13);
  EXPECT_EQ(vexalCursor<Setting>().selectAll(), 0) << "step 2 is the first start only";
}

TEST_F(DataUpgrade, FirstStartInsertsTheSettingsOfTheYear) {
  DatabaseRecords r(data.db);
  // The first start writes the settings once, and the order numbers begin with the year given:
  // 2026 gives 202610001 and 202630001.
  upgrade::run(r, 2026);
  // Reopening checks that the values were written to the database rather than only held in memory.
  data.reopen();
  const SettingValues s = r.setting();
  EXPECT_EQ(s.poID, 202610001);
  EXPECT_EQ(s.soID, 202630001);
  EXPECT_EQ(s.queueNo, 1);
  EXPECT_EQ(s.printCount, 1);
  EXPECT_TRUE(s.inPO);
  EXPECT_EQ(s.priceDisplay, 1);
  EXPECT_EQ(vexalCursor<Config>().selectAll(), 1);
  EXPECT_EQ(vexalCursor<POSReceiptSetup>().selectAll(), 1);
  EXPECT_EQ(r.dataLevel(), 13);
}

TEST_F(DataUpgrade, ClearPasswordsOfAnOlderDatabaseBecomeHashes) {
  DatabaseRecords r(data.db);
  // At level 12 only step 13 remains, and that step hashes the clear passwords.
  r.setDataLevel(12);
  EmployeeData a;
  a.id = 1;
  a.barcode = "1234";
  EmployeeData empty;
  empty.id = 2;
  r.insertEmployee(a);
  r.insertEmployee(empty);
  upgrade::run(r, 2026);
  const std::vector<EmployeeData> e = r.employees();
  ASSERT_EQ(e.size(), 2u);
  EXPECT_NE(e[0].barcode, "1234");
  EXPECT_TRUE(password::isHash(e[0].barcode));
  EXPECT_TRUE(password::verify(e[0].barcode, "1234"));
  // An empty password stays empty instead of being hashed.
  EXPECT_TRUE(e[1].barcode.empty());
  // A hash is never hashed again.
  EmployeeData again = e[0];
  // hashClearPassword returns false and leaves the text unchanged when it already holds a hash.
  EXPECT_FALSE(upgrade::hashClearPassword(again));
  EXPECT_EQ(again.barcode, e[0].barcode);
}

}  // namespace
