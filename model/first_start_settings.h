#pragma once
// First-start values of the one-record settings tables.
//
// The first start of a new database inserts Config, Setting (and the receipt
// layout, receipt_design_values.h); the backup window inserts BackupRecord when
// none exists. These functions fill a record with those values; the caller
// inserts it.

struct BackupRecord;
struct Config;
struct Setting;

// cash 0.
void setFirstStartConfig(Config& config);

// Ports 0, next order numbers Y x 100000 + 10001 (purchase) and + 30001 (sale)
// for the current local year Y, receipt printing off, purchases received at
// once, 0 decimals, discounted prices shown, one copy, no negative stock, the
// captions "單位" and "編號", queue number 1.
void setFirstStartSetting(Setting& setting, int year);

// Daily backup on (at 00:00 today), backup on leaving and timed backup off,
// seven rotating copies, no locations chosen, timed interval 1 hour.
void setFirstStartBackupRecord(BackupRecord& record);
