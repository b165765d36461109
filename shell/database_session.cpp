#include "shell/database_session.h"

#include <string>

#include "engine286/database.h"
#include "model/root_path.h"

DatabaseSession::DatabaseSession()
    : db_(std::make_unique<dbDatabase>(dbDatabase::dbAllAccess, 1024 * 1024, 4 * 1024 * 1024, 65536, 1)) {}

DatabaseSession::~DatabaseSession() = default;

OpenOutcome DatabaseSession::open() {
  db_->setAllowDroppedFields(true);
  std::string root;
  if (rootPath_.isEmpty()) {
    if (!vexal::currentRootPath(root)) return OpenOutcome::Failed;
    rootPath_ = QString::fromStdString(root);
  } else {
    root = rootPath_.toStdString();
  }
  std::string file = (root == "/" ? root : root + "/") + "Quillbay.vxl";
  if (!db_->openFile("Quillbay", file.c_str(), -1, 0)) return OpenOutcome::Failed;
  if (db_->attachedProcessCount() >= 2) {
    db_->close();
    return OpenOutcome::SecondProcess;
  }
  db_->commit();
  return OpenOutcome::Opened;
}

bool DatabaseSession::isOpened() const { return db_->isOpened(); }

void DatabaseSession::commit() {
  if (db_->isOpened()) db_->commit();
}

void DatabaseSession::rollback() {
  if (db_->isOpened()) db_->rollback();
}

QString DatabaseSession::refusalMessage(OpenOutcome outcome) {
  return outcome == OpenOutcome::SecondProcess ? QString("資料庫不能同時開啟.") : QString("資料庫開啟錯誤.");
}
