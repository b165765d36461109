#pragma once
// A shell on the window test's database (tests/support/window_test.h): passwords hashed at the
// least cost with a tag key file in the test's folder, and the backups replaced by recorders.
//
// Tests of windows that run without the login open the file with openDatabase() (addEmployee()
// and upgradeDone() open it too); a test of the login prepares the file and closes it with
// closeDatabase(), since the login window opens it itself.

#include <gtest/gtest.h>

#include <QStringList>

#include "model/vexal_database.h"
#include "shell/rules/data_upgrade.h"
#include "window_test.h"

namespace qbtest {

class ShellFixture : public WindowTest {
 protected:
  ShellFixture() {
    password::setCost(password::Cost::Minimum);
    password::setTagKeyFile(dir.file("config/password-tag.key"));
    backupService().dailyBackup = [this](QWidget*) { calls << "dailyBackup"; };
    backupService().exitBackup = [this](QWidget*) { calls << "exitBackup"; };
  }

  // Commits and closes the file, for a window that opens it itself.
  void closeDatabase() {
    session.commit();
    session.database().close();
  }
  // Drops the open transaction: the records then show what the last commit stored.
  DatabaseRecords& committed() {
    session.database().rollback();
    return records;
  }
  // Changes the stored settings in the open transaction.
  template <class F>
  void changeSetting(F change) {
    SettingValues v = records.setting();
    change(v);
    records.storeSetting(v);
  }

  // An employee with a hashed password; gives its object id.
  RecordId addEmployee(int id, const std::string& password, std::int32_t permission, bool removed = false,
                       const std::string& name = "Ann") {
    EmployeeData e;
    e.id = id;
    e.name = name;
    e.barcode = password::hash(password);
    e.permission = permission;
    e.addPermission = 0b101;
    e.updatePermission = 0b110;
    e.deletePermission = 0b011;
    e.removed = removed;
    openDatabase();
    return records.insertEmployee(e);
  }
  // A database already past the first start (in 2024), committed.
  void upgradeDone() {
    openDatabase();
    upgrade::run(records, 2024);
    session.commit();
  }

  QStringList calls;
};

}  // namespace qbtest
