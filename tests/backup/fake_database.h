#pragma once
// A stand-in for the program's database in the backup tests: a real file
// "<root>/Quillbay.vxl", the BackupRecord in memory, and a log of the calls.

#include <string>
#include <vector>

#include "archive_bytes.h"
#include "backup/backup_database.h"

namespace qbtest {

class FakeBackupDatabase : public qb::backup::BackupDatabase {
 public:
  explicit FakeBackupDatabase(std::string root) : root_(std::move(root)) {}

  std::string rootPath() override { return root_; }
  std::string databaseName() override { return "Quillbay"; }
  void commit() override {
    calls.push_back("commit");
    locked = false;
  }
  void lockForWriting() override {
    calls.push_back("lock");
    locked = true;
  }
  void touchFile() override { calls.push_back("touch"); }
  void close() override {
    calls.push_back("close");
    closed = true;
  }
  std::string checkRestoredFile(const std::string& fileName) override {
    checkedFiles.push_back(fileName);
    return restoredFileProblem;
  }
  bool loadBackupSettings(qb::backup::BackupSettings& out) override {
    if (!hasRecord) return false;
    out = record;
    return true;
  }
  void insertBackupSettings(const qb::backup::BackupSettings& s) override {
    calls.push_back("insert");
    record = s;
    hasRecord = true;
  }
  void storeBackupSettings(const qb::backup::BackupSettings& s) override {
    calls.push_back("store");
    record = s;
  }

  std::string file() const { return root_ + "/Quillbay.vxl"; }

  bool hasRecord = false;
  qb::backup::BackupSettings record;
  std::vector<std::string> calls;
  bool locked = false;
  bool closed = false;
  std::string restoredFileProblem;  // what the check of a restored file finds
  std::vector<std::string> checkedFiles;

 private:
  std::string root_;
};

}  // namespace qbtest
