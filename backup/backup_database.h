#pragma once
// What the backups need of the program's database: where its file lies, the
// transaction calls around a copy of the file, closing it before a restore, and
// the one BackupRecord with the automatic backup settings.

#include <string>

#include "backup/backup_rules.h"

namespace qb::backup {

class BackupDatabase {
 public:
  virtual ~BackupDatabase() = default;

  virtual std::string rootPath() = 0;      // folder of the database file
  virtual std::string databaseName() = 0;  // "Quillbay": the file is <rootPath>/<databaseName>.vxl
  virtual void commit() = 0;               // also releases the write lock
  virtual void lockForWriting() = 0;
  virtual void touchFile() = 0;            // the file's last-write time becomes now
  virtual void close() = 0;
  // Checks a restored copy of the database file as an open would, before it
  // replaces the live file: empty when it may be opened, else what was found.
  virtual std::string checkRestoredFile(const std::string& fileName) = 0;

  // The first BackupRecord; false when none exists.
  virtual bool loadBackupSettings(BackupSettings& out) = 0;
  virtual void insertBackupSettings(const BackupSettings& s) = 0;
  // Writes `s` into the first BackupRecord.
  virtual void storeBackupSettings(const BackupSettings& s) = 0;
};

}  // namespace qb::backup
