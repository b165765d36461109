#pragma once
// The rules of the automatic backups and of the backup window's settings, as
// plain functions: rotation names, when the daily backup is due, which folders
// receive an automatic backup, the checks made before the settings are stored,
// and the volume size of a manual backup.
//
// Paths here are file-system paths; texts (messages) are UTF-8.

#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qb::backup {

// The automatic backup settings and state (the one BackupRecord).
struct BackupSettings {
  int32_t lastBackupDate = -1;  // stamp of the last daily backup; its time of day is the backup time
  bool everytime = false;       // back up each time the program is left
  bool everyday = true;         // back up once a day at start
  bool everyhour = false;       // stored and checked only
  int lastBackup = 0;           // rotation index of the next automatic backup
  int totalBackup = 7;          // number of rotating copies, 1..127
  std::string path;             // location 1
  std::string path2;            // location 2
  bool backupPath = false;      // location 1 in use
  bool backupPath2 = false;     // location 2 in use
  int hour = 1;                 // stored and checked only
  bool isEveryTime = false;     // true after a backup on leaving, false after a daily one

  bool operator==(const BackupSettings&) const = default;
};

// The settings of a new record: everyday on, 7 copies, no location, hour 1, and
// a last backup date of today at 00:00 (so the first daily backup comes on the
// next day).
BackupSettings seededBackupSettings(std::time_t now);

// "<databaseName><index>.vxk", or "<databaseName><index>T.vxk" for a backup made
// when the program is left.
std::string autoBackupFileName(const std::string& databaseName, int index, bool onLeaving);

// The index after `index` in a rotation of `total` copies; a total below 1
// counts as 1, a negative index as 0.
int nextRotationIndex(int index, int total);

// `folder` + "/" + `name` (one separator).
std::string joinPath(const std::string& folder, const std::string& name);

// Today's local date differs from the date of `lastBackupDate`. A record
// without a date (-1) is due.
bool dailyBackupDue(int32_t lastBackupDate, std::time_t now);

// Today at the hour and minute of `lastBackupDate` (second 59 when the minute is
// 59, else 0); today at 00:00 when it has no date.
int32_t todayAtTimeOf(int32_t lastBackupDate, std::time_t now);

// "HH:MM" of a stamp in local time; "00:00" for no date.
std::string timeOfDayText(int32_t stamp);
// `stamp` with its time of day set from "HH:MM" (second 59 when the minute is
// 59); nullopt when the text is not of that form. No date counts as now.
std::optional<int32_t> withTimeOfDay(int32_t stamp, const std::string& hhmm, std::time_t now);

// The folders that receive an automatic backup: location 1 when in use, not
// blank and an existing folder; then location 2 likewise; the root path when
// neither qualifies.
std::vector<std::string> autoBackupFolders(const BackupSettings& s, const std::string& rootPath,
                                           const std::function<bool(const std::string&)>& folderExists);

// The folder the save dialog of a manual backup starts in: `path` when
// location 1 is ticked, else `path2`; empty when that is blank.
std::string manualBackupStartFolder(bool backupPath, const std::string& path, const std::string& path2);
// The folder the open dialog of a restore starts in: the trimmed `path` when
// location 1 is ticked, else the trimmed `path2`; the root path when blank.
std::string restoreStartFolder(bool backupPath, const std::string& path, const std::string& path2,
                               const std::string& rootPath);

// The volume size of a manual backup from the free bytes of the archive's file
// system: free - 1024, at most 2147483647 and never below the smallest volume
// the archive accepts; one volume (2147483647) when the free space is unknown.
int32_t volumeSizeForFreeSpace(std::optional<uint64_t> freeBytes);
// Free bytes for an unprivileged user on the file system of `path` (or of its
// folder when `path` does not exist yet); nullopt when it cannot be told.
std::optional<uint64_t> freeSpaceAt(const std::string& path);

// What the window holds when it is closed.
struct BackupFormValues {
  bool backupPath = false;
  bool backupPath2 = false;
  std::string path;   // as typed
  std::string path2;  // as typed
  int totalBackup = 7;
  std::string hourText;
  bool everyhour = false;
  bool everytime = false;
};

enum class SettingsField { None, Path, Path2 };
struct SettingsProblem {
  std::string message;
  SettingsField focus = SettingsField::None;
};

// The first rule the values break, in the order the window checks them; nullopt
// when they may be stored.
std::optional<SettingsProblem> checkBackupSettings(const BackupFormValues& v,
                                                   const std::function<bool(const std::string&)>& folderExists);

// The whole number of a text ("12", " -3 "); nullopt when it is none.
std::optional<int> parseWholeNumber(const std::string& text);

// True when `folder` names an existing folder.
bool folderExists(const std::string& folder);

}  // namespace qb::backup
