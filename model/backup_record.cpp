/*
 * Gives BackupRecord its stored description: describeFields lists all twelve members, each with
 * flags 0, and DB_REGISTER(BackupRecord) registers the table.
 */
#include "model/backup_record.h"

#include "engine286/describers.h"

dbFieldDescriptor* BackupRecord::describeFields() {
  // The list follows the member order of backup_record.h, which that header names as the stored
  // description order; a new member goes into both places in the same position.
  return dbFieldList(DB_FIELD(BackupRecord, lastBackupDate, 0),
                     DB_FIELD(BackupRecord, everytime, 0),
                     DB_FIELD(BackupRecord, everyday, 0),
                     DB_FIELD(BackupRecord, lastBackup, 0),
                     DB_FIELD(BackupRecord, totalBackup, 0),
                     DB_FIELD(BackupRecord, path, 0),
                     DB_FIELD(BackupRecord, path2, 0),
                     DB_FIELD(BackupRecord, backupPath, 0),
                     DB_FIELD(BackupRecord, backupPath2, 0),
                     DB_FIELD(BackupRecord, everyhour, 0),
                     DB_FIELD(BackupRecord, hour, 0),
                     DB_FIELD(BackupRecord, isEveryTime, 0));
}

DB_REGISTER(BackupRecord);
