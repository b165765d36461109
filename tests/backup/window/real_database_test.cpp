// The backup window on a real database file: backed up while open, restored
// after later commits, and the settings record with code page 950 paths.

#include <gtest/gtest.h>

#include "archive_bytes.h"
#include "backup/window/backup_form.h"
#include "backup/window/vexal_backup_database.h"
#include "model/backup_record.h"
#include "model/unit.h"
#include "model/vexal_database.h"
#include "platform/cp950.h"
#include "qt_app.h"
#include "temp_dir.h"
#include "ui_script.h"

namespace {

// Takes a read lock, then walks the Unit rows from firstRow through nextRow until the id comes
// back as 0, collecting each name in table order.
std::vector<std::string> unitNames(vexalDatabase& db) {
  std::vector<std::string> names;
  db.acquireLock(dbDatabase::readLock);
  for (oid_t id = db.firstRow(&Unit::dbDescriptor); id != 0; id = db.nextRow(id)) {
    Unit u;
    db.fetchRecord(&Unit::dbDescriptor, id, &u);
    names.emplace_back(u.name);
  }
  return names;
}

// Inserts a Unit with only its name set and discards the new id; nothing is committed here, so
// callers commit themselves.
void insertUnit(vexalDatabase& db, const char* name) {
  Unit u;
  u.name = name;
  oid_t id = 0;
  db.insertRecord(&Unit::dbDescriptor, &id, &u);
}

// The archive is written while box and bag are committed; crate is committed afterwards. A restore
// must bring back exactly box and bag, end the program with ProcessExit, and leave the database
// closed.
TEST(RealDatabaseBackup, TheRestoredProgramSeesExactlyTheCommittedData) {
  qbtest::qtApp();
  qbtest::TempDir dir;
  qbtest::UiScript ui;
  const QString archive = QString::fromStdString(dir.file("shop.vxk"));
  {
    vexalDatabase db;
    ASSERT_TRUE(db.open("Quillbay"));
    insertUnit(db, "box");
    insertUnit(db, "bag");
    db.commit();
    qb::backup::VexalBackupDatabase link(db);
    TBackupForm form(nullptr, link);
    // The script answers are queued before the click: the save dialog returns the archive path,
    // then the completion message is expected.
    ui.expectFile(qb::FileChoice::Save, archive);
    ui.expectMessage("備份完成.");
    form.backupClick();

    // Committed after the archive was written, so it must be gone once the archive is restored.
    insertUnit(db, "crate");
    db.commit();
    EXPECT_EQ(unitNames(db), (std::vector<std::string>{"box", "bag", "crate"}));

    ui.expectFile(qb::FileChoice::Open, archive);
    // The restore asks for confirmation with a warning, which the script answers with yes.
    ui.expectWarning(true);
    ui.expectMessage("修復完成. 請重新執行程式.");
    EXPECT_THROW(form.restoreClick(), qb::ProcessExit);
    EXPECT_FALSE(db.isOpened());
  }
  // Once the form and database are out of scope, any name in the folder that starts with a dot
  // counts as a leftover temporary file.
  for (const std::string& name : qbtest::folderNames(dir.path())) EXPECT_NE(name[0], '.') << "temporary file left";

  vexalDatabase again;
  ASSERT_TRUE(again.open("Quillbay"));
  EXPECT_EQ(unitNames(again), (std::vector<std::string>{"box", "bag"}));
  qb::backup::VexalBackupDatabase link(again);
  qb::backup::BackupSettings s;
  ASSERT_TRUE(link.loadBackupSettings(s));  // seeded by the window before the backup
  // The record the window seeded holds everyday on and seven kept copies.
  EXPECT_TRUE(s.everyday);
  EXPECT_EQ(s.totalBackup, 7);
  again.close();
}

// The clock stands at the morning after a backup stamped late the evening before. A daily backup
// writes Quillbay0.vxk and an exit backup writes Quillbay1T.vxk. The stored record then shows
// lastBackup 0 and isEveryTime, and its date has moved one day on at the same hour.
TEST(RealDatabaseBackup, AutomaticBackupsUpdateTheStoredRecord) {
  qbtest::qtApp();
  qbtest::TempDir dir;
  qbtest::UiScript ui;
  ui.setNow(QDateTime::fromSecsSinceEpoch(qbtest::localStamp(2026, 5, 10, 9, 0)));
  vexalDatabase db;
  ASSERT_TRUE(db.open("Quillbay"));
  qb::backup::VexalBackupDatabase link(db);
  qb::backup::BackupSettings s;
  s.everytime = true;
  s.totalBackup = 2;
  s.lastBackupDate = static_cast<int32_t>(qbtest::localStamp(2026, 5, 9, 22, 0));
  link.insertBackupSettings(s);
  db.commit();
  {
    TBackupForm form(nullptr, link);
    form.dailyBackup();
  }
  {
    TBackupForm form(nullptr, link);
    form.exitBackup();
  }
  EXPECT_TRUE(std::filesystem::exists(dir.file("Quillbay0.vxk")));
  EXPECT_TRUE(std::filesystem::exists(dir.file("Quillbay1T.vxk")));
  qb::backup::BackupSettings back;
  ASSERT_TRUE(link.loadBackupSettings(back));
  EXPECT_EQ(back.lastBackup, 0);
  EXPECT_TRUE(back.isEveryTime);
  EXPECT_EQ(back.lastBackupDate, qbtest::localStamp(2026, 5, 10, 22, 0));
  db.commit();
  db.close();
}

// Starts with no settings record. A path holding Chinese text is stored as code page 950 bytes and
// loads back equal; a later store rewrites the same single record.
TEST(RealDatabaseBackup, SettingsKeepCodePage950PathsInTheRecord) {
  qbtest::qtApp();
  qbtest::TempDir dir;
  vexalDatabase db;
  ASSERT_TRUE(db.open("Quillbay"));
  qb::backup::VexalBackupDatabase link(db);
  qb::backup::BackupSettings s;
  EXPECT_FALSE(link.loadBackupSettings(s));
  s.path = "/媒體/備份";
  s.path2 = "/srv/copies";
  s.backupPath = true;
  s.totalBackup = 127;
  s.lastBackup = 126;
  s.hour = 12;
  s.lastBackupDate = 1778371200;
  link.insertBackupSettings(s);
  db.commit();

  BackupRecord r;
  db.acquireLock(dbDatabase::readLock);
  // Reads the first BackupRecord row directly instead of through the link, so the stored bytes
  // themselves are checked.
  db.fetchRecord(&BackupRecord::dbDescriptor, db.firstRow(&BackupRecord::dbDescriptor), &r);
  EXPECT_EQ(std::string(r.path), qb::toCp950(QString::fromUtf8("/媒體/備份")));
  EXPECT_EQ(r.totalBackup, 127);

  qb::backup::BackupSettings back;
  ASSERT_TRUE(link.loadBackupSettings(back));
  EXPECT_EQ(back, s);

  s.path2 = "/srv/其他";
  s.lastBackup = 0;
  link.storeBackupSettings(s);
  db.commit();
  ASSERT_TRUE(link.loadBackupSettings(back));
  EXPECT_EQ(back, s);
  // The store replaced the record rather than adding a second one.
  EXPECT_EQ(db.rowCount(&BackupRecord::dbDescriptor), 1u);
  db.close();
}

}  // namespace
