#pragma once
// The backups and the restore of the program's database file, without a window:
// the backup window (backup/backup_form.h) and start-up drive this class, and
// it reaches the user only through its hooks.
//
// - backupTo(): commit, lock the database for writing, touch its file, store
//   the file into the archive, commit (which releases the lock).
// - dailyBackup() / exitBackup(): the automatic backups. They share the
//   rotation index `lastBackup` of the settings: the index in hand names the
//   archive ("Quillbay3.vxk", or "Quillbay3T.vxk" for a backup on leaving) and
//   the next index is stored before the backup runs. An archive goes into every
//   usable location (see autoBackupFolders), else into the root path.
// - restore(): lock and close the database, then restore the archive's
//   database entry over "<rootPath>/<databaseName>.vxl". Only an archive whose
//   every entry is named after the database file (its last part, compared
//   without regard to ASCII case; stored folders do not matter) is accepted;
//   the file is replaced only once the whole archive has been read intact and
//   the restored copy passes the checks an open makes.
//
// Archives replace an older archive of the same name only when complete.

#include <ctime>
#include <functional>
#include <string>

#include "backup/backup_database.h"
#include "backup/backup_file.h"
#include "backup/backup_rules.h"

namespace qb::backup {

class DatabaseBackup {
 public:
  struct Hooks {
    std::function<void(const std::string&)> message;  // a message box with one button
    std::function<void()> showAutoPanel;              // shows "backing up" over the window, not modal
    std::function<void(bool)> showProgress;           // the progress bar shown / hidden
  };

  DatabaseBackup(BackupDatabase& db, TBackupFile& archive, Hooks hooks = {});

  // The component settings of the window's archive: title "Backup Vexal",
  // bmAll, clFastest, rmAll, MaxSize 0, SetArchiveFlag on, the rest off.
  static void configureArchive(TBackupFile& f);

  // "<rootPath>/<databaseName>.vxl".
  std::string databaseFile();

  // The stored settings, or the seeded ones inserted now; commits either way.
  BackupSettings loadOrSeedSettings(std::time_t now);

  // Stores the database file into `archive` with the archive's current MaxSize.
  bool backupTo(const std::string& archive);
  // One automatic backup into `archive`, in one volume; shows "備份失敗." when
  // it fails.
  bool autoBackupTo(const std::string& archive);
  // The daily automatic backup; true when it was due and ran.
  bool dailyBackup(std::time_t now);
  // The automatic backup on leaving; true when it is on and ran.
  bool exitBackup();
  // Closes the database and restores `archive` over its file; true on success.
  bool restore(const std::string& archive);

  // The archive of the running backup (empty outside a backup).
  const std::string& archiveName() const { return archiveName_; }
  // True when the last restore refused an entry not named after the database.
  bool refusedName() const { return refusedName_; }
  // What the check of the restored file found when the last restore refused
  // it ("Database file was corrupted: ..."); empty otherwise.
  const std::string& refusedFile() const { return refusedFile_; }

 private:
  void autoBackup(const BackupSettings& s, int index, bool onLeaving);
  void message(const std::string& text) {
    if (hooks_.message) hooks_.message(text);
  }
  void showProgress(bool on) {
    if (hooks_.showProgress) hooks_.showProgress(on);
  }

  BackupDatabase& db_;
  TBackupFile& archive_;
  Hooks hooks_;
  std::string archiveName_;
  bool refusedName_ = false;
  std::string refusedFile_;
};

}  // namespace qb::backup
