/*
 * Turns local calendar parts into 32-bit stamps and back, keeping every result inside int32 range
 * with -1 as "no date", and builds the backup rules on those helpers: the seeded settings, the
 * rotation, the daily due test and edits of the time of day. The folder rules and the settings
 * check take the existence test as a parameter, so the caller decides what counts as a folder.
 * freeSpaceAt asks statvfs for the free bytes, and volumeSizeForFreeSpace turns that count into a
 * volume size.
 */
#include "backup/backup_rules.h"

#include <sys/statvfs.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "backup/backup_file.h"
#include "backup/file_search.h"

namespace qb::backup {
namespace {

bool localParts(std::time_t t, std::tm& out) { return localtime_r(&t, &out) != nullptr; }

int32_t stampOf(std::tm tm) {
  // With -1, mktime decides from the date itself whether daylight saving applies, so an hour and
  // minute copied from another season are not shifted by an hour.
  tm.tm_isdst = -1;
  const std::time_t t = std::mktime(&tm);
  // A mktime failure (-1), a time before the epoch or one past the int32 range all become -1,
  // which the rest of these rules treat as "no date".
  if (t < 0 || t > INT32_MAX) return -1;
  return static_cast<int32_t>(t);
}

int32_t todayAt(std::time_t now, int hour, int minute) {
  std::tm tm{};
  if (!localParts(now, tm)) return -1;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  // Minute 59 also gets second 59, so "23:59" means 23:59:59, the last second of the day.
  tm.tm_sec = minute == 59 ? 59 : 0;
  return stampOf(tm);
}

}  // namespace

BackupSettings seededBackupSettings(std::time_t now) {
  BackupSettings s;
  // The seeded date is today, so dailyBackupDue stays false until the local date changes.
  s.lastBackupDate = todayAt(now, 0, 0);
  return s;
}

std::string autoBackupFileName(const std::string& databaseName, int index, bool onLeaving) {
  return databaseName + std::to_string(index) + (onLeaving ? "T.vxk" : ".vxk");
}

int nextRotationIndex(int index, int total) {
  if (total < 1) total = 1;
  if (index < 0) index = 0;
  // For example, index 6 with total 7 gives 0. A total of 0 counts as 1, so the result is then
  // always 0.
  return (index + 1) % total;
}

std::string joinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  // This avoids a doubled separator: "/" and "a" give "/a", not "//a".
  if (folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

bool dailyBackupDue(int32_t lastBackupDate, std::time_t now) {
  if (lastBackupDate < 0) return true;
  std::tm last{}, today{};
  // A stamp that cannot be converted counts as due.
  if (!localParts(lastBackupDate, last) || !localParts(now, today)) return true;
  // Only the calendar day is compared, not the time elapsed: a backup at 23:50 makes the backup
  // due again at 00:10 the next day.
  return last.tm_year != today.tm_year || last.tm_yday != today.tm_yday;
}

std::string timeOfDayText(int32_t stamp) {
  std::tm tm{};
  // A negative stamp or a failed conversion gives "00:00", the same text as midnight.
  if (stamp < 0 || !localParts(stamp, tm)) return "00:00";
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d", tm.tm_hour, tm.tm_min);
  return text;
}

std::optional<int32_t> withTimeOfDay(int32_t stamp, const std::string& hhmm, std::time_t now) {
  // Only characters 0-1 and 3-4 are read, and anything after them is ignored. "9:05" fails because
  // position 2 is not ':'.
  if (hhmm.size() < 5 || hhmm[2] != ':') return std::nullopt;
  const auto hour = parseWholeNumber(hhmm.substr(0, 2));
  const auto minute = parseWholeNumber(hhmm.substr(3, 2));
  // Hour and minute are not range-checked here. mktime rolls them over, so "25:00" becomes 01:00
  // of the next day.
  if (!hour || !minute) return std::nullopt;
  const std::time_t day = stamp < 0 ? now : static_cast<std::time_t>(stamp);
  return todayAt(day, *hour, *minute);
}

int32_t todayAtTimeOf(int32_t lastBackupDate, std::time_t now) {
  std::tm last{};
  // The last backup's hour and minute are kept as the backup time and moved to today's date.
  if (lastBackupDate < 0 || !localParts(lastBackupDate, last)) return todayAt(now, 0, 0);
  return todayAt(now, last.tm_hour, last.tm_min);
}

std::vector<std::string> autoBackupFolders(const BackupSettings& s, const std::string& rootPath,
                                           const std::function<bool(const std::string&)>& exists) {
  std::vector<std::string> out;
  const std::string p1 = trimBlanks(s.path);
  const std::string p2 = trimBlanks(s.path2);
  // The existence test runs only for a location that is in use and not blank, and the trimmed path
  // is what goes into the list.
  if (s.backupPath && !p1.empty() && exists(p1)) out.push_back(p1);
  if (s.backupPath2 && !p2.empty() && exists(p2)) out.push_back(p2);
  // The root path is used only when neither location qualified, never in addition to one.
  if (out.empty()) out.push_back(rootPath);
  return out;
}

std::string manualBackupStartFolder(bool backupPath, const std::string& path, const std::string& path2) {
  const std::string& chosen = backupPath ? path : path2;
  // The blank test uses the trimmed text, but the text is returned untrimmed. restoreStartFolder
  // returns it trimmed.
  return trimBlanks(chosen).empty() ? std::string() : chosen;
}

std::string restoreStartFolder(bool backupPath, const std::string& path, const std::string& path2,
                               const std::string& rootPath) {
  const std::string chosen = trimBlanks(backupPath ? path : path2);
  return chosen.empty() ? rootPath : chosen;
}

int32_t volumeSizeForFreeSpace(std::optional<uint64_t> freeBytes) {
  // Unknown free space, or more than the int32 range, gives one volume of 2147483647 bytes.
  if (!freeBytes) return INT32_MAX;
  if (*freeBytes > static_cast<uint64_t>(INT32_MAX)) return INT32_MAX;
  // 1024 bytes are held back from the free space, and the result is raised to kMinVolumeSize when
  // it falls below it.
  const int64_t size = static_cast<int64_t>(*freeBytes) - 1024;
  return size < TBackupFile::kMinVolumeSize ? TBackupFile::kMinVolumeSize : static_cast<int32_t>(size);
}

std::optional<uint64_t> freeSpaceAt(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path probe = path.empty() ? fs::path(".") : fs::path(path);
  // A path that does not exist yet, such as a new archive, is measured on its parent folder; only
  // one level up is tried.
  if (!fs::exists(probe, ec)) probe = probe.parent_path();
  // A bare file name has an empty parent, so the current folder is measured instead.
  if (probe.empty()) probe = ".";
  struct statvfs st {};
  if (::statvfs(probe.c_str(), &st) != 0) return std::nullopt;
  // The blocks available to an unprivileged user, multiplied by the fragment size.
  return static_cast<uint64_t>(st.f_bavail) * static_cast<uint64_t>(st.f_frsize);
}

std::optional<int> parseWholeNumber(const std::string& text) {
  const std::string t = trimBlanks(text);
  if (t.empty()) return std::nullopt;
  // strtol sets errno only on overflow, so errno is cleared first to tell a stale value apart.
  errno = 0;
  char* end = nullptr;
  const long v = std::strtol(t.c_str(), &end, 10);
  // This rejects text without digits, trailing text such as "12a", overflow of long, and values
  // that fit a long but not an int.
  if (errno != 0 || end == t.c_str() || *end != '\0' || v < INT_MIN || v > INT_MAX) return std::nullopt;
  return static_cast<int>(v);
}

bool folderExists(const std::string& folder) {
  std::error_code ec;
  // Passing the error_code means an unreadable or missing path gives false instead of an
  // exception.
  return !folder.empty() && std::filesystem::is_directory(folder, ec);
}

std::optional<SettingsProblem> checkBackupSettings(const BackupFormValues& v,
                                                   const std::function<bool(const std::string&)>& exists) {
  // Only the first broken rule is returned, so the order of these checks decides which message and
  // focus the user sees.
  if (v.backupPath && !exists(v.path)) return SettingsProblem{v.path + "資料夾不存在.", SettingsField::Path};
  if (v.backupPath2 && !exists(v.path2)) return SettingsProblem{v.path2 + "資料夾不存在.", SettingsField::Path2};
  // The paths are compared exactly as typed, untrimmed and case-sensitive.
  if (v.backupPath && v.backupPath2 && v.path == v.path2) return SettingsProblem{"兩個備份位置不能相同."};
  if (v.totalBackup > 127) return SettingsProblem{"保留數目必須小過128."};
  const std::optional<int> hour = parseWholeNumber(v.hourText);
  // Hour text that cannot be parsed passes this check and is rejected only at the last check, when
  // everyhour is set.
  if (hour && *hour > 127) return SettingsProblem{"每小時必須小過128."};
  if (v.everyhour && !v.everytime) return SettingsProblem{"如選擇每小時, 必須選擇每次離開"};
  if (v.everyhour && (!hour || *hour <= 0)) return SettingsProblem{"每小時必須輸入-127."};
  return std::nullopt;
}

}  // namespace qb::backup
