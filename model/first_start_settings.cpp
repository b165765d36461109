/*
 * Sets the first-start field values of Config, Setting and BackupRecord records in place; none of
 * these functions inserts or stores anything.
 */
#include "model/first_start_settings.h"

#include "engine286/date_time.h"
#include "model/backup_record.h"
#include "model/config.h"
#include "model/setting.h"

void setFirstStartConfig(Config& config) { config.cash = 0; }

void setFirstStartSetting(Setting& s, int year) {
  s.cashier_port = 0;
  s.display_port = 0;
  // The order numbers are the year times 100000 plus a sequence: year 25 gives 2510001 for
  // purchases and 2530001 for sales, and int4 holds the sale number only up to year 21474.
  s.poID = year * 100000 + 10001;
  s.soID = year * 100000 + 30001;
  s.deliveryID = 0;
  s.deliveryDay = 0;
  s.receiptType = 0;
  s.printReceipt = false;
  s.inPO = true;
  s.useDeliveryID = false;
  s.dec_len = 0;
  s.priceDisplay = 1;
  s.printCount = 1;
  s.allowNegative = false;
  s.clickNegative = false;
  s.productUnit = "\xB3\xE6\xA6\xEC";  // 單位
  s.productID = "\xBD\x73\xB8\xB9";    // 編號
  s.queueNo = 1;
}

void setFirstStartBackupRecord(BackupRecord& r) {
  r.lastBackupDate = dbDateTime::startOfToday();
  r.everytime = false;
  r.everyday = true;
  r.everyhour = false;
  r.lastBackup = 0;
  r.totalBackup = 7;
  r.path = "";
  r.path2 = "";
  r.backupPath = false;
  r.backupPath2 = false;
  r.hour = 1;
  r.isEveryTime = false;
}
