/*
 * Carries out backups and restores of the database file through the archive component. backupTo is
 * the shared step: it commits, locks, copies and commits again. dailyBackup and exitBackup each
 * read the settings, store the advanced rotation index, and then hand the current index to
 * autoBackup, which writes one archive per chosen folder. restore closes the database and installs
 * two archive callbacks for one Restore call, and leaves its outcome in refusedName_ and
 * refusedFile_.
 */
#include "backup/database_backup.h"

#include <climits>
#include <filesystem>

namespace qb::backup {
namespace {

// Only ASCII A-Z are folded. Other bytes, such as those of UTF-8 names, must match exactly, so
// "QUILLBAY.VXL" matches "quillbay.vxl".
bool sameNameIgnoringAsciiCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

std::string lastPart(const std::string& path) {
  // Both separators are accepted, so an entry stored with backslash folders still yields its bare
  // name.
  const size_t cut = path.find_last_of("/\\");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

}  // namespace

DatabaseBackup::DatabaseBackup(BackupDatabase& db, TBackupFile& archive, Hooks hooks)
    : db_(db), archive_(archive), hooks_(std::move(hooks)) {}

void DatabaseBackup::configureArchive(TBackupFile& f) {
  f.BackupTitle("Backup Vexal");
  f.BackupMode(bmAll);
  f.CompressionLevel(clFastest);
  f.RestoreMode(rmAll);
  f.MaxSize(0);
  f.SetArchiveFlag(true);
  f.RestoreFullPath(false);
  f.SaveFileID(false);
}

std::string DatabaseBackup::databaseFile() { return joinPath(db_.rootPath(), db_.databaseName() + ".vxl"); }

BackupSettings DatabaseBackup::loadOrSeedSettings(std::time_t now) {
  BackupSettings s;
  // When no settings can be loaded, the seeded ones are inserted and returned.
  if (!db_.loadBackupSettings(s)) {
    s = seededBackupSettings(now);
    db_.insertBackupSettings(s);
  }
  db_.commit();
  return s;
}

bool DatabaseBackup::backupTo(const std::string& archive) {
  // Without the database file an archive would hold nothing, yet replace a good one.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(databaseFile(), ec)) return false;
  // Nor may the archive take the database file's own place.
  if (std::filesystem::equivalent(archive, databaseFile(), ec)) return false;
  // The first commit puts pending changes into the file before it is copied, and the lock keeps
  // writes out while the copy runs.
  db_.commit();
  db_.lockForWriting();
  db_.touchFile();
  // archiveName_ is set only for the length of the Backup call, so archiveName() is empty outside
  // a backup.
  archiveName_ = archive;
  // Exactly one file is handed over, so anything other than one file done counts as a failure.
  const bool ok = archive_.Backup({databaseFile()}, archive) && archive_.filesDone() == 1;
  archiveName_.clear();
  db_.commit();
  return ok;
}

bool DatabaseBackup::autoBackupTo(const std::string& archive) {
  // MaxSize is left at INT32_MAX afterwards; restore sets it back to 0.
  archive_.MaxSize(INT32_MAX);
  showProgress(true);
  const bool ok = backupTo(archive);
  if (!ok) message("備份失敗.");
  showProgress(false);
  return ok;
}

void DatabaseBackup::autoBackup(const BackupSettings& s, int index, bool onLeaving) {
  const std::string name = autoBackupFileName(db_.databaseName(), index, onLeaving);
  // Every folder is tried even after a failure. Each failure shows its own message, and no result
  // is returned.
  for (const std::string& folder : autoBackupFolders(s, db_.rootPath(), folderExists))
    autoBackupTo(joinPath(folder, name));
}

bool DatabaseBackup::dailyBackup(std::time_t now) {
  BackupSettings s;
  // The commit runs on this early return as well as on the path that runs the backup.
  if (!db_.loadBackupSettings(s) || !s.everyday || !dailyBackupDue(s.lastBackupDate, now)) {
    db_.commit();
    return false;
  }
  // The index in hand names this archive, and the advanced index is stored and committed before
  // the backup runs, so a failed backup still moves the rotation on. For example, lastBackup 6
  // with 7 copies writes "<name>6.vxk" and stores 0.
  const int index = s.lastBackup;
  // The stored date moves to today but keeps the old time of day.
  s.lastBackupDate = todayAtTimeOf(s.lastBackupDate, now);
  s.lastBackup = nextRotationIndex(index, s.totalBackup);
  s.isEveryTime = false;
  db_.storeBackupSettings(s);
  db_.commit();
  if (hooks_.showAutoPanel) hooks_.showAutoPanel();
  db_.lockForWriting();
  autoBackup(s, index, false);
  db_.commit();
  return true;
}

bool DatabaseBackup::exitBackup() {
  BackupSettings s;
  if (!db_.loadBackupSettings(s) || !s.everytime) {
    db_.commit();
    return false;
  }
  // Here the panel appears before the settings are stored; in dailyBackup it appears after.
  if (hooks_.showAutoPanel) hooks_.showAutoPanel();
  const int index = s.lastBackup;
  s.lastBackup = nextRotationIndex(index, s.totalBackup);
  s.isEveryTime = true;
  db_.storeBackupSettings(s);
  db_.commit();
  db_.lockForWriting();
  autoBackup(s, index, true);
  db_.commit();
  return true;
}

bool DatabaseBackup::restore(const std::string& archive) {
  const std::string root = db_.rootPath();
  const std::string target = databaseFile();
  const std::string fileName = db_.databaseName() + ".vxl";
  refusedName_ = false;
  // MaxSize 0 undoes the INT32_MAX that an earlier automatic backup left set.
  archive_.MaxSize(0);
  db_.lockForWriting();
  // The database is closed so that its file can be replaced.
  db_.close();
  // The callback captures locals and this by reference, so it is valid only during this call,
  // which is why both callbacks are cleared once Restore returns.
  archive_.OnRestoreFile = [&](TBackupFile& f, std::string& to, int32_t, bool& doRestore) {
    // The first entry with another name stops the whole restore and records the refusal.
    if (!sameNameIgnoringAsciiCase(lastPart(to), fileName)) {
      refusedName_ = true;
      doRestore = false;
      f.Stop();
      return;
    }
    // Any stored folder is dropped, and the entry is always written over the live database file.
    to = target;
    doRestore = true;
  };
  // The restored file replaces the live one only when an open would take it.
  refusedFile_.clear();
  // Returning true accepts the restored copy. The reason for a refusal stays in refusedFile_.
  archive_.OnCheckRestored = [&](TBackupFile&, const std::string&, const std::string& restored) {
    refusedFile_ = db_.checkRestoredFile(restored);
    return refusedFile_.empty();
  };
  const bool ok = archive_.Restore(archive, root);
  archive_.OnRestoreFile = nullptr;
  archive_.OnCheckRestored = nullptr;
  // An archive that restores nothing also counts as a failure.
  return ok && !refusedName_ && archive_.filesDone() > 0;
}

}  // namespace qb::backup
