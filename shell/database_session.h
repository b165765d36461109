#pragma once
// DatabaseSession: the program's database file as the start-up opens it.
//
// open() accepts stored fields the record types no longer declare, opens "Quillbay"
// (Quillbay.vxl under the root path, the current folder) with lock waits without time-out and
// commits written at once, and enforces the single-process rule: when another live process has
// the file open, the open is refused at once (SecondProcess), without waiting for a lock that the
// other program's open transaction holds (dbDatabase::setOpenAlone). A process that died with
// the file open is not counted (the count comes from locks the kernel drops with the process).

#include <QString>
#include <memory>

class vexalDatabase;

enum class OpenOutcome { Opened, Failed, SecondProcess };

class DatabaseSession {
 public:
  // A session on a database object of its own (tests), or on `shared` (the program: mainDatabase).
  DatabaseSession();
  explicit DatabaseSession(vexalDatabase& shared);
  ~DatabaseSession();
  DatabaseSession(const DatabaseSession&) = delete;
  DatabaseSession& operator=(const DatabaseSession&) = delete;

  OpenOutcome open();
  bool isOpened() const;
  // The folder the database lies in (fixed by the first open); empty before.
  const QString& rootPath() const { return rootPath_; }
  void commit();
  void rollback();
  // Commits made through this session since it was made (the windows commit only through it).
  int commitCount() const { return commits_; }
  vexalDatabase& database() { return *db_; }

  // The message for a refused open: "資料庫開啟錯誤." or "資料庫不能同時開啟.".
  static QString refusalMessage(OpenOutcome outcome);

 private:
  std::unique_ptr<vexalDatabase> own_;
  vexalDatabase* db_;
  QString rootPath_;
  int commits_ = 0;
};
