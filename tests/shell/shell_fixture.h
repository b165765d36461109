#pragma once
// A shell on a new database in a private folder: the session (a real database file), the records
// kept in memory, the scripted seam, and the services replaced by recorders.

#include <gtest/gtest.h>

#include <QStringList>

#include "shell/database_session.h"
#include "shell/memory_records.h"
#include "shell/rules/password_hash.h"
#include "shell/services.h"
#include "shell/shell_context.h"
#include "qt_app.h"
#include "temp_dir.h"
#include "ui_script.h"

namespace qbtest {

class ShellFixture : public ::testing::Test {
 protected:
  ShellFixture() {
    qtApp();
    password::setCost(password::Cost::Minimum);
    clearWorkWindows();
    backupService() = {};
    deviceOutput() = {};
    backupService().dailyBackup = [this](QWidget*) { calls << "dailyBackup"; };
    backupService().exitBackup = [this](QWidget*) { calls << "exitBackup"; };
    currentEmployee = dbReference<Employee>();
    shopName.clear();
  }
  ~ShellFixture() override {
    password::setCost(password::Cost::Interactive);
    clearWorkWindows();
    backupService() = {};
    deviceOutput() = {};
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
    return records.insertEmployee(e);
  }
  // A database already past the first start.
  void upgradeDone() {
    records.state().dataLevel = 13;
    records.state().setting = firstStartSettingValues(2024);
    records.state().configExists = true;
  }

  TempDir dir;
  UiScript ui;
  DatabaseSession session;
  MemoryRecords records;
  ShellContext ctx{session, records};
  QStringList calls;
};

}  // namespace qbtest
