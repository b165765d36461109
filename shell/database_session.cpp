/*
 * Opens the program's database, either one it owns or a shared one, and reports a second program
 * on the same file apart from other failures. Commit and rollback do nothing while the database is
 * closed. A rollback also notifies the rollback listeners.
 */
#include "shell/database_session.h"

#include "platform/rollback_hook.h"

#include "model/record_types.h"
#include "model/vexal_database.h"

DatabaseSession::DatabaseSession()
    : own_(std::make_unique<vexalDatabase>(dbDatabase::dbAllAccess, 1024 * 1024, 4 * 1024 * 1024, 65536, 1)),
      db_(own_.get()) {}

DatabaseSession::DatabaseSession(vexalDatabase& shared) : db_(&shared) {}

DatabaseSession::~DatabaseSession() = default;

OpenOutcome DatabaseSession::open() {
  registerRecordTypes();
  db_->setAllowDroppedFields(true);
  // Another program on the file is found before waiting for any lock it holds.
  db_->setOpenAlone(true);
  const bool opened = db_->open("Quillbay", nullptr, -1, 0);
  // Read before the result is checked, so the root path is known even when the open fails.
  rootPath_ = QString::fromLocal8Bit(db_->rootPath);
  if (!opened) return db_->openRefusedInUse() ? OpenOutcome::SecondProcess : OpenOutcome::Failed;
  // An open that succeeds but finds another attached process is closed again and treated as a
  // second program.
  if (db_->attachedProcessCount() >= 2) {
    db_->close();
    return OpenOutcome::SecondProcess;
  }
  db_->commit();
  return OpenOutcome::Opened;
}

bool DatabaseSession::isOpened() const { return db_->isOpened(); }

void DatabaseSession::commit() {
  if (!db_->isOpened()) return;
  db_->commit();
  // Counts only commits actually made, not calls skipped on a closed database.
  ++commits_;
}

void DatabaseSession::rollback() {
  if (!db_->isOpened()) return;
  db_->rollback();
  qb::notifyRolledBack();
}

QString DatabaseSession::refusalMessage(OpenOutcome outcome) {
  return outcome == OpenOutcome::SecondProcess ? QString("資料庫不能同時開啟.") : QString("資料庫開啟錯誤.");
}
