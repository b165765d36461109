/*
 * Reads and replaces the print preview's paper setting, held in the PrintPreviewSetup table. Both
 * methods do nothing when the database is not open. load() reads under a read lock and gives
 * nothing when the table is empty. replace() takes a write lock, deletes every row and inserts the
 * new one.
 */
#include "shell/rules/database_paper_settings.h"

#include "engine286/insert_record.h"
#include "model/print_preview_setup.h"
#include "model/vexal_database.h"

std::optional<PaperSetting> DatabasePaperSettings::load() {
  if (!db_.isOpened()) return std::nullopt;
  db_.acquireLock(dbDatabase::readLock);
  oid_t id = db_.firstRow(&PrintPreviewSetup::dbDescriptor);
  // An object id of 0 means the table has no rows.
  if (id == 0) return std::nullopt;
  PrintPreviewSetup r;
  db_.fetchRecord(&PrintPreviewSetup::dbDescriptor, id, &r);
  return PaperSetting{r.pageSize, r.pageHeight, r.pageWidth};
}

void DatabasePaperSettings::replace(const PaperSetting& setting) {
  if (!db_.isOpened()) return;
  db_.acquireLock(dbDatabase::writeLock);
  // Removing every row first keeps the table at exactly one record, even if it held several
  // before.
  db_.removeAllRecords(&PrintPreviewSetup::dbDescriptor);
  PrintPreviewSetup r;
  r.pageSize = static_cast<int1>(setting.pageSize);
  r.pageHeight = setting.pageHeight;
  r.pageWidth = setting.pageWidth;
  insertRecord(r);
}
