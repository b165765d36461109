/*
 * Adapts the program's vexalDatabase to the BackupDatabase interface used by the backups. The
 * settings live in the table's first BackupRecord: loading reads it under a read lock, and storing
 * updates it under a write lock or inserts one when the table is empty. Path texts are converted
 * between code page 950 bytes in the record and file-system bytes through QString. commit() calls
 * the supplied callback when there is one, and otherwise commits the database itself only when it
 * is open.
 */
#include "backup/window/vexal_backup_database.h"

#include "engine286/file_check.h"

#include <QFile>

#include "model/backup_record.h"
#include "model/vexal_database.h"
#include "platform/cp950.h"

namespace qb::backup {
namespace {

dbTableDescriptor* table() { return &BackupRecord::dbDescriptor; }

// A null text field reads as an empty path.
std::string filePathOf(const char* cp950) {
  return QFile::encodeName(qb::fromCp950(cp950 != nullptr ? cp950 : "")).toStdString();
}

std::string cp950Of(const std::string& filePath) {
  return qb::toCp950(QFile::decodeName(QByteArray::fromStdString(filePath)));
}

// Clamps into the int1 range: for example, 200 stores as 127 and -300 stores as -128.
int1 smallNumber(int v) { return static_cast<int1>(v < -128 ? -128 : v > 127 ? 127 : v); }

// Writes `s` into `r`; the texts point into `texts`, which must outlive the use of `r`.
void fill(BackupRecord& r, const BackupSettings& s, std::string (&texts)[2]) {
  texts[0] = cp950Of(s.path);
  texts[1] = cp950Of(s.path2);
  r.lastBackupDate = dbDateTime(s.lastBackupDate);
  r.everytime = s.everytime;
  r.everyday = s.everyday;
  r.lastBackup = smallNumber(s.lastBackup);
  r.totalBackup = smallNumber(s.totalBackup);
  // These pointers refer to the caller's texts array. Both callers declare that array in the same
  // scope as the record and use the record only inside it.
  r.path = texts[0].c_str();
  r.path2 = texts[1].c_str();
  r.backupPath = s.backupPath;
  r.backupPath2 = s.backupPath2;
  r.everyhour = s.everyhour;
  r.hour = smallNumber(s.hour);
  r.isEveryTime = s.isEveryTime;
}

}  // namespace

VexalBackupDatabase::VexalBackupDatabase(vexalDatabase& db, std::function<void()> commit)
    : db_(db), commit_(std::move(commit)) {}

std::string VexalBackupDatabase::rootPath() { return db_.rootPath; }
std::string VexalBackupDatabase::databaseName() { return db_.databaseName; }

// The callback takes precedence even when the database is open.
void VexalBackupDatabase::commit() {
  if (commit_)
    commit_();
  else if (db_.isOpened())
    db_.commit();
}

void VexalBackupDatabase::lockForWriting() { db_.lockForWriting(); }
void VexalBackupDatabase::touchFile() { db_.touchFile(); }
void VexalBackupDatabase::close() { db_.close(); }
std::string VexalBackupDatabase::checkRestoredFile(const std::string& fileName) {
  return dbCheckDatabaseFile(fileName);
}

bool VexalBackupDatabase::loadBackupSettings(BackupSettings& out) {
  db_.acquireLock(dbDatabase::readLock);
  const oid_t id = db_.firstRow(table());
  // An id of 0 means there is no row; the function returns false and leaves `out` untouched.
  if (id == 0) return false;
  BackupRecord r;
  db_.fetchRecord(table(), id, &r);
  out.lastBackupDate = r.lastBackupDate.getStamp();
  out.everytime = r.everytime;
  out.everyday = r.everyday;
  out.lastBackup = r.lastBackup;
  out.totalBackup = r.totalBackup;
  out.path = filePathOf(r.path);
  out.path2 = filePathOf(r.path2);
  out.backupPath = r.backupPath;
  out.backupPath2 = r.backupPath2;
  out.everyhour = r.everyhour;
  out.hour = r.hour;
  out.isEveryTime = r.isEveryTime;
  return true;
}

void VexalBackupDatabase::insertBackupSettings(const BackupSettings& s) {
  BackupRecord r;
  std::string texts[2];
  fill(r, s, texts);
  oid_t id = 0;
  // The new row's id is not used.
  db_.insertRecord(table(), &id, &r);
}

void VexalBackupDatabase::storeBackupSettings(const BackupSettings& s) {
  // The write lock is taken before the first row is looked up, so the check and the insert or
  // update happen under one lock. insertBackupSettings takes no lock of its own.
  db_.acquireLock(dbDatabase::writeLock);
  const oid_t id = db_.firstRow(table());
  if (id == 0) {
    insertBackupSettings(s);
    return;
  }
  BackupRecord r;
  std::string texts[2];
  fill(r, s, texts);
  db_.updateRecord(id, table(), &r);
}

}  // namespace qb::backup
