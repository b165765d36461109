#pragma once
// The program's database as the backups see it: vexalDatabase for the file and
// its locks, the one BackupRecord for the settings.
//
// Paths are kept in the record as code page 950 bytes and handed to the backups
// as file-system paths; the conversion happens here, at the Qt boundary.
// `commit` (when given) ends the transaction of the whole program in place of
// the database's own commit.

#include <functional>

#include "backup/backup_database.h"

class vexalDatabase;

namespace qb::backup {

class VexalBackupDatabase : public BackupDatabase {
 public:
  explicit VexalBackupDatabase(vexalDatabase& db, std::function<void()> commit = {});

  std::string rootPath() override;
  std::string databaseName() override;
  void commit() override;
  void lockForWriting() override;
  void touchFile() override;
  void close() override;
  std::string checkRestoredFile(const std::string& fileName) override;
  bool loadBackupSettings(BackupSettings& out) override;
  void insertBackupSettings(const BackupSettings& s) override;
  void storeBackupSettings(const BackupSettings& s) override;

 private:
  vexalDatabase& db_;
  std::function<void()> commit_;
};

}  // namespace qb::backup
