/*
 * Exercises TBackupForm through a scripted UI. Each ui.expect call queues the answer for the next
 * file dialog, message, yes/no question, warning, folder picker or modal form, and the form's
 * actions use them up in order. The clock is fixed at 9:00. Tests cover seeding on construction,
 * showing stored settings, manual backup with a replace prompt, start folders, the disk prompt,
 * failure reports, restore ending the program by throwing ProcessExit, validation on close, folder
 * buttons, help pages and automatic backups.
 */
#include "backup/window/backup_form.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QSpinBox>

#include "archive_bytes.h"
#include "backup/backup_file.h"
#include "controls/al_edit.h"
#include "controls/xi_button.h"
#include "fake_database.h"
#include "platform/modal_result.h"
#include "qt_app.h"
#include "shell/yes_no_form.h"
#include "temp_dir.h"
#include "ui_script.h"

namespace {

using qb::FileChoice;
using qbtest::localStamp;

class BackupFormTest : public testing::Test {
 protected:
  BackupFormTest() : db(dir.path().string()) {
    // qtApp makes sure a Qt application exists before any widget is built.
    qbtest::qtApp();
    ui.setNow(QDateTime::fromSecsSinceEpoch(localStamp(2026, 5, 10, 9, 0)));
    qbtest::writeBytes(db.file(), "SHOP DATA");
  }
  QString file(const std::string& name) const { return QString::fromStdString(dir.file(name)); }

  qbtest::TempDir dir;
  qbtest::UiScript ui;
  qbtest::FakeBackupDatabase db;
};

TEST_F(BackupFormTest, FirstConstructionSeedsTheSettings) {
  // Building the form with no record seeds and commits the defaults.
  TBackupForm form(nullptr, db);
  EXPECT_EQ(db.calls, (std::vector<std::string>{"insert", "commit"}));
  EXPECT_EQ(db.record.lastBackupDate, localStamp(2026, 5, 10));
  EXPECT_TRUE(form.everyday->isChecked());
  EXPECT_FALSE(form.everytime->isChecked());
  EXPECT_EQ(form.totalBackup->value(), 7);
  // The seeded date is midnight, so the time box shows "00:00".
  EXPECT_EQ(form.backupTime->text(), "00:00");
  EXPECT_EQ(form.windowTitle(), "備份");
  EXPECT_FALSE(form.progressBar->isVisibleTo(&form));
  EXPECT_EQ(form.BackupFile1.BackupTitle(), "Backup Vexal");
  EXPECT_TRUE(form.BackupFile1.SetArchiveFlag());

  form.dailyBackup();  // seeded today: the first daily backup comes tomorrow
  EXPECT_FALSE(std::filesystem::exists(dir.file("Quillbay0.vxk")));
}

// backupPath is left false while path is set, so the tick box and the text are shown
// independently.
TEST_F(BackupFormTest, StoredSettingsAreShown) {
  db.hasRecord = true;
  db.record.everytime = true;
  db.record.everyday = false;
  db.record.totalBackup = 3;
  db.record.path = "/srv/one";
  db.record.backupPath2 = true;
  db.record.path2 = "/srv/two";
  db.record.hour = 5;
  db.record.lastBackupDate = static_cast<int32_t>(localStamp(2026, 5, 1, 21, 30));
  TBackupForm form(nullptr, db);
  EXPECT_EQ(db.calls, std::vector<std::string>{"commit"});
  EXPECT_TRUE(form.everytime->isChecked());
  EXPECT_FALSE(form.everyday->isChecked());
  EXPECT_EQ(form.totalBackup->value(), 3);
  EXPECT_EQ(form.path->text(), "/srv/one");
  EXPECT_FALSE(form.backupPath->isChecked());
  EXPECT_TRUE(form.backupPath2->isChecked());
  EXPECT_EQ(form.path2->text(), "/srv/two");
  EXPECT_EQ(form.hour->text(), "5");
  // The time box takes its hours and minutes from lastBackupDate.
  EXPECT_EQ(form.backupTime->text(), "21:30");
}

TEST_F(BackupFormTest, ManualBackupAsksBeforeReplacing) {
  TBackupForm form(nullptr, db);
  // The first save goes to a new file, so no replace question is asked.
  ui.expectFile(FileChoice::Save, file("manual.vxk"));
  ui.expectMessage("備份完成.");
  form.backupClick();
  EXPECT_EQ(ui.lastFileChoice().title, "請輸入備份檔案");
  EXPECT_EQ(ui.lastFileChoice().filter, "備份檔案|*.vxk");
  EXPECT_EQ(ui.lastFileChoice().fileName, "Quillbay");
  const qbtest::Bytes first = qbtest::readBytes(dir.file("manual.vxk"));
  EXPECT_EQ(qbtest::le32(first, 0), 12);

  qbtest::writeBytes(db.file(), "CHANGED DATA");
  ui.expectFile(FileChoice::Save, file("manual.vxk"));
  // Answering no leaves the earlier archive byte for byte.
  ui.expectYesNo(file("manual.vxk") + "已存在, 取代它嗎?", false);
  form.backupClick();
  EXPECT_EQ(qbtest::readBytes(dir.file("manual.vxk")), first);

  ui.expectFile(FileChoice::Save, file("manual.vxk"));
  ui.expectYesNo(file("manual.vxk") + "已存在, 取代它嗎?", true);
  ui.expectMessage("備份完成.");
  form.backupClick();
  EXPECT_NE(qbtest::readBytes(dir.file("manual.vxk")), first);
  // After a backup the progress bar is hidden again and the backup button is enabled.
  EXPECT_FALSE(form.progressBar->isVisibleTo(&form));
  EXPECT_TRUE(form.backup->isEnabled());

  ui.expectFile(FileChoice::Save, std::nullopt);  // cancelled: nothing happens
  form.backupClick();
}

// Location 1 is ticked, so the save dialog starts there. Once it is unticked and path2 is blank,
// restore starts in the root.
TEST_F(BackupFormTest, ManualBackupStartsInTheTickedLocation) {
  db.hasRecord = true;
  db.record.backupPath = true;
  db.record.path = dir.file("usb");
  db.record.path2 = dir.file("other");
  TBackupForm form(nullptr, db);
  ui.expectFile(FileChoice::Save, std::nullopt);
  form.backupClick();
  EXPECT_EQ(ui.lastFileChoice().initialDir, file("usb"));
  ui.expectFile(FileChoice::Open, std::nullopt);
  form.backupPath->setChecked(false);
  form.path2->setText("  ");
  form.restoreClick();
  EXPECT_EQ(ui.lastFileChoice().initialDir, QString::fromStdString(dir.path().string()));
}

TEST_F(BackupFormTest, DiskPromptNamesItsButtonsOkAndCancel) {
  TBackupForm form(nullptr, db);
  struct Case {
    int answer;
    bool goesOn;
  };
  // mrOk continues and mrNo stops. cont starts at the opposite value, so each case proves
  // OnNeedDisk set it.
  for (const Case c : {Case{qb::mrOk, true}, Case{qb::mrNo, false}}) {
    ui.expectModal<TYesNoForm>(c.answer, [](TYesNoForm& prompt) {
      EXPECT_EQ(prompt.msg->text(), "請輸入磁碟片#3");
      EXPECT_EQ(prompt.YesButton->caption(), "確定");
      EXPECT_EQ(prompt.NoButton->caption(), "取消");
      EXPECT_TRUE(prompt.NoButton->isVisibleTo(&prompt));
    });
    bool cont = !c.goesOn;
    form.BackupFile1.OnNeedDisk(form.BackupFile1, 3, cont);
    EXPECT_EQ(cont, c.goesOn);
  }
}

TEST_F(BackupFormTest, FailedManualBackupIsReported) {
  TBackupForm form(nullptr, db);
  // The save target is a folder. The archive's own error message comes first, then the failure
  // message, and the folder survives.
  std::filesystem::create_directory(dir.file("folder.vxk"));
  ui.expectFile(FileChoice::Save, file("folder.vxk"));
  ui.expectYesNo(true);
  ui.expectMessage("Cannot write to archive");
  ui.expectMessage("備份失敗.");
  form.backupClick();
  EXPECT_TRUE(std::filesystem::is_directory(dir.file("folder.vxk")));
}

TEST_F(BackupFormTest, RestoreReplacesTheDatabaseAndEndsTheProgram) {
  TBackupForm form(nullptr, db);
  ui.expectFile(FileChoice::Save, file("a.vxk"));
  ui.expectMessage("備份完成.");
  form.backupClick();
  qbtest::writeBytes(db.file(), "LATER DATA");

  ui.expectFile(FileChoice::Open, file("a.vxk"));
  // A confirmed restore shows the success message and throws ProcessExit with exit code 0. The
  // database is closed and holds the bytes from the backup again.
  ui.expectWarning("修復會取代現有的資料庫, 確定嗎?", true);
  ui.expectMessage("修復完成. 請重新執行程式.");
  EXPECT_THROW(form.restoreClick(), qb::ProcessExit);
  EXPECT_EQ(ui.exitCode(), 0);
  EXPECT_TRUE(db.closed);
  EXPECT_EQ(qbtest::readBytes(db.file()), "SHOP DATA");
}

TEST_F(BackupFormTest, RestoreRefusalsAndFailures) {
  TBackupForm form(nullptr, db);
  // A missing file is refused with a message. A declined warning leaves the database open. An
  // archive without an end marker shows a read error and the failure message, then exits with the
  // database unchanged.
  ui.expectFile(FileChoice::Open, file("missing.vxk"));
  ui.expectMessage("檔案不存在.");
  form.restoreClick();

  qbtest::writeBytes(dir.file("a.vxk"), qbtest::ArchiveBuilder().file("Quillbay.vxl", "OTHER").end().bytes);
  ui.expectFile(FileChoice::Open, file("a.vxk"));
  ui.expectWarning("修復會取代現有的資料庫, 確定嗎?", false);
  form.restoreClick();
  EXPECT_FALSE(db.closed);

  qbtest::writeBytes(dir.file("bad.vxk"), qbtest::ArchiveBuilder().file("Quillbay.vxl", "OTHER").bytes);  // no end
  ui.expectFile(FileChoice::Open, file("bad.vxk"));
  ui.expectWarning(true);
  ui.expectMessage("Cannot read archive");
  ui.expectMessage("修復失敗. 請重新執行程式.");
  EXPECT_THROW(form.restoreClick(), qb::ProcessExit);
  EXPECT_EQ(ui.exitCode(), 0);
  EXPECT_EQ(qbtest::readBytes(db.file()), "SHOP DATA");
}

TEST_F(BackupFormTest, ClosingChecksThenStoresTheSettings) {
  std::filesystem::create_directories(dir.file("usb"));
  db.hasRecord = true;
  db.record.lastBackup = 4;
  db.record.lastBackupDate = static_cast<int32_t>(localStamp(2026, 5, 9, 21, 30));
  TBackupForm form(nullptr, db);

  form.backupPath->setChecked(true);
  form.path->setText(file("nowhere"));
  ui.expectMessage(file("nowhere") + "資料夾不存在.");
  // FormClose returns false while location 1 is missing.
  EXPECT_FALSE(form.FormClose());

  form.path->setText(file("usb"));
  form.backupPath2->setChecked(true);
  form.path2->setText(file("usb"));
  ui.expectMessage("兩個備份位置不能相同.");
  // With two equal folders, done(mrCancel) is blocked and the result stays mrNone.
  form.done(qb::mrCancel);
  EXPECT_EQ(form.result(), qb::mrNone);  // still open

  form.backupPath2->setChecked(false);
  form.path2->setText("/spare😀");  // stored as code page 950 text
  ui.expectMessage("「😀」不能儲存.");
  EXPECT_FALSE(form.FormClose());
  // path2 is trimmed before it is stored.
  form.path2->setText("  /spare  ");
  form.everytime->setChecked(true);
  form.totalBackup->setValue(12);
  form.hour->setText("3");
  form.backupTime->setText("06:45");
  db.calls.clear();
  form.done(qb::mrCancel);
  EXPECT_EQ(form.result(), qb::mrCancel);
  EXPECT_EQ(db.calls, (std::vector<std::string>{"store", "commit"}));
  EXPECT_TRUE(db.record.everytime);
  EXPECT_TRUE(db.record.backupPath);
  EXPECT_EQ(db.record.path, dir.file("usb"));
  EXPECT_EQ(db.record.path2, "/spare");
  EXPECT_EQ(db.record.totalBackup, 12);
  EXPECT_EQ(db.record.hour, 3);
  EXPECT_EQ(db.record.lastBackup, 4);
  // The typed time lands on the day of the stored last backup date, and lastBackup keeps its
  // value.
  EXPECT_EQ(db.record.lastBackupDate, localStamp(2026, 5, 9, 6, 45));
}

TEST_F(BackupFormTest, FolderButtonsAndHelpPages) {
  TBackupForm form(nullptr, db);
  // The picked folder fills path; a cancelled picker leaves path2 empty.
  ui.expectFolder(QString("/media/usb"));
  form.pathButtonClick();
  EXPECT_EQ(form.path->text(), "/media/usb");
  ui.expectFolder(std::nullopt);
  form.path2ButtonClick();
  EXPECT_EQ(form.path2->text(), "");

  std::filesystem::create_directories(dir.file("help"));
  std::filesystem::create_directories(dir.file("server_help"));
  qbtest::writeBytes(dir.file("help/BackupForm.htm"), "x");
  qbtest::writeBytes(dir.file("server_help/backup.htm"), "x");
  // Help opens the form's page and then the server page, in that order.
  form.helpActionExecute();
  ASSERT_EQ(ui.shellOpens().size(), 2u);
  EXPECT_TRUE(ui.shellOpens()[0].toLocalFile().endsWith("help/BackupForm.htm"));
  EXPECT_TRUE(ui.shellOpens()[1].toLocalFile().endsWith("server_help/backup.htm"));
}

TEST_F(BackupFormTest, AutomaticBackupsShowThePanelAndRotate) {
  db.hasRecord = true;
  db.record.everytime = true;
  db.record.lastBackupDate = static_cast<int32_t>(localStamp(2026, 5, 9, 8, 0));
  {
    TBackupForm form(nullptr, db);
    form.dailyBackup();
    EXPECT_TRUE(form.autoBackupPanel->isVisible());
  }
  {
    TBackupForm form(nullptr, db);
    form.exitBackup();
  }
  EXPECT_TRUE(std::filesystem::exists(dir.file("Quillbay0.vxk")));
  EXPECT_TRUE(std::filesystem::exists(dir.file("Quillbay1T.vxk")));
  EXPECT_EQ(db.record.lastBackup, 2);
}

}  // namespace
