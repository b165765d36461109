#pragma once
// TBackupForm (caption "備份"): the automatic-backup settings, a manual backup
// and a restore of the database file, and the two automatic backups (daily at
// start, on leaving). The work itself is qb::backup::DatabaseBackup; this window
// holds the controls, asks its questions through the platform seam and keeps
// the user interface alive between archive blocks.
//
// - Construction loads the BackupRecord (inserting the first-start one when
//   there is none), commits and shows the settings.
// - dailyBackup() / exitBackup(): the automatic backups; while one runs the
//   window shows itself (not modal) with its "backing up" panel.
// - backupClick(): save dialog, replace question, then the backup with volumes
//   sized by the free space of the archive's file system; "備份完成." or
//   "備份失敗.".
// - restoreClick(): open dialog, confirmation, then the restore over the
//   database file; a message, then the process ends with code 0.
// - Closing (Esc, the close button or the window's close box) checks the
//   settings, shows the first problem and stays open, or stores them, commits
//   and closes. A folder named with a character that cannot be stored is the
//   first problem ("「X」不能儲存.").

#include <QString>
#include <memory>

#include "backup/backup_file.h"
#include "backup/database_backup.h"
#include "platform/form.h"

class QCheckBox;
class QLabel;
class QProgressBar;
class QSpinBox;
class QWidget;
class TALEdit;
class TXiButton;

class TBackupForm : public qb::Form {
  Q_OBJECT
 public:
  TBackupForm(QWidget* owner, qb::backup::BackupDatabase& db);
  ~TBackupForm() override;

  void dailyBackup();
  void exitBackup();

  // Handlers.
  void backupClick();
  void restoreClick();
  void helpActionExecute();
  void pathButtonClick();
  void path2ButtonClick();
  // Checks and stores the settings; true when the window may close.
  bool FormClose();

  // Components.
  QWidget* autoGroup;
  QCheckBox* everytime;
  QCheckBox* everyday;
  QCheckBox* everyhour;
  TALEdit* hour;
  QSpinBox* totalBackup;
  QCheckBox* backupPath;
  QCheckBox* backupPath2;
  TALEdit* path;
  TALEdit* path2;
  TXiButton* pathButton;
  TXiButton* path2Button;
  TALEdit* backupTime;  // hidden, HH:MM
  TXiButton* backup;
  TXiButton* restore;
  TXiButton* helpButton;
  TXiButton* NoButton;
  QProgressBar* progressBar;
  QLabel* autoBackupPanel;

  qb::backup::TBackupFile BackupFile1;

 public slots:
  // Every way of closing ends here: checks and stores unless an automatic backup is showing.
  void done(int r) override;

 private:
  void showSettings(const qb::backup::BackupSettings& s);
  void BackupFile1NeedDisk(uint16_t diskId, bool& cont);
  void BackupFile1Progress(int percent);
  void setWorking(bool on);
  void showAutoPanel();
  void message(const QString& text);

  qb::backup::BackupDatabase& db_;
  std::unique_ptr<qb::backup::DatabaseBackup> runner_;
  bool closing_ = false;
  bool autoMode_ = false;  // showing itself for an automatic backup: closing checks nothing
};
