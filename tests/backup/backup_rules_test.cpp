/*
 * Checks the backup rules that need no disk or window: rotation file names and the next index,
 * whether a daily backup is due, moving a time of day onto another day, choosing automatic and
 * dialog folders, sizing volumes from free space, validating the settings form, and parsing whole
 * numbers. Most tests are tables of inputs with one expected result each. A fixed "now" is passed
 * in, so the results do not depend on the clock. Folder and settings checks take an existence
 * lambda backed by a small set of paths instead of looking at the disk.
 */
#include "backup/backup_rules.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>

#include "archive_bytes.h"
#include "backup/backup_file.h"

namespace {

using namespace qb::backup;
using qbtest::localStamp;

TEST(BackupRules, RotationNamesAndIndexes) {
  // The name is the database name, the index, a "T" when the flag is true, then ".vxk".
  EXPECT_EQ(autoBackupFileName("Quillbay", 0, false), "Quillbay0.vxk");
  EXPECT_EQ(autoBackupFileName("Quillbay", 1, true), "Quillbay1T.vxk");
  EXPECT_EQ(autoBackupFileName("Quillbay", 126, true), "Quillbay126T.vxk");
  struct Case {
    int index, total, next;
  };
  // Each case is index, total, expected next. The index wraps to 0 once index+1 reaches the total
  // (6 of 7 gives 0). It also gives 0 when the index is past the total (5 of 3) or the total is 0.
  // A negative index, -2 of 7, gives 1.
  const Case cases[] = {{0, 7, 1}, {6, 7, 0}, {0, 1, 0}, {5, 3, 0}, {3, 0, 0}, {-2, 7, 1}, {126, 127, 0}};
  for (const Case& c : cases) EXPECT_EQ(nextRotationIndex(c.index, c.total), c.next) << c.index << " of " << c.total;
}

TEST(BackupRules, DailyBackupIsDueOncePerLocalDay) {
  // Due is decided by the local calendar day of the last stamp against now, not by hours passed.
  // Midnight and 23:59:59 of the same day are not due. The last second of the day before is due,
  // and so is the same clock time one year earlier, so the year counts too. A stamp on the next
  // day (clock set back) is also due, so any other day counts. A -1 stamp is due.
  const std::time_t morning = localStamp(2026, 5, 10, 8, 30);
  struct Case {
    int32_t last;
    bool due;
  };
  const Case cases[] = {
      {static_cast<int32_t>(localStamp(2026, 5, 10, 0, 0)), false},
      {static_cast<int32_t>(localStamp(2026, 5, 10, 23, 59, 59)), false},  // later today
      {static_cast<int32_t>(localStamp(2026, 5, 9, 23, 59, 59)), true},
      {static_cast<int32_t>(localStamp(2025, 5, 10, 8, 30)), true},        // same day a year ago
      {static_cast<int32_t>(localStamp(2026, 5, 11, 1, 0)), true},         // clock set back
      {-1, true},
  };
  for (const Case& c : cases) EXPECT_EQ(dailyBackupDue(c.last, morning), c.due) << c.last;
}

TEST(BackupRules, TimeOfDayIsKeptAcrossDays) {
  const std::time_t now = localStamp(2026, 5, 10, 8, 30, 12);
  // Hours and minutes come from the stored stamp and land on now's day. Here 21:15:40, which is
  // later than now, comes back as 21:15:00.
  EXPECT_EQ(todayAtTimeOf(static_cast<int32_t>(localStamp(2026, 5, 1, 21, 15, 40)), now),
            localStamp(2026, 5, 10, 21, 15));
  // An earlier time of day, 7:59:00, comes back as 7:59:59, so the seconds are not simply copied
  // or cleared.
  EXPECT_EQ(todayAtTimeOf(static_cast<int32_t>(localStamp(2026, 5, 1, 7, 59)), now), localStamp(2026, 5, 10, 7, 59, 59));
  // With no stored stamp (-1) the result is midnight of today. Seeded settings use that midnight,
  // so the first daily backup is not due until the next day.
  EXPECT_EQ(todayAtTimeOf(-1, now), localStamp(2026, 5, 10));
  EXPECT_EQ(seededBackupSettings(now).lastBackupDate, localStamp(2026, 5, 10));

  // The text is zero-padded hours and minutes with the seconds dropped; -1 gives "00:00".
  EXPECT_EQ(timeOfDayText(static_cast<int32_t>(localStamp(2026, 5, 1, 9, 5, 59))), "09:05");
  EXPECT_EQ(timeOfDayText(-1), "00:00");
  const int32_t day = static_cast<int32_t>(localStamp(2026, 5, 1, 9, 5, 59));
  // The day of the stored stamp is kept and the typed time is set on it. "23:59" yields second 59,
  // while "08:00" yields second 0.
  EXPECT_EQ(withTimeOfDay(day, "23:59", now), localStamp(2026, 5, 1, 23, 59, 59));
  EXPECT_EQ(withTimeOfDay(day, "08:00", now), localStamp(2026, 5, 1, 8, 0));
  // With no stored stamp, the day comes from now.
  EXPECT_EQ(withTimeOfDay(-1, "08:00", now), localStamp(2026, 5, 10, 8, 0));
  // A one-digit hour, letters and empty text all give nullopt, so two digits are needed on each
  // side of the colon.
  EXPECT_EQ(withTimeOfDay(day, "7:30", now), std::nullopt);
  EXPECT_EQ(withTimeOfDay(day, "ab:cd", now), std::nullopt);
  EXPECT_EQ(withTimeOfDay(day, "", now), std::nullopt);
}

TEST(BackupRules, AutomaticBackupFallsBackToTheRootPath) {
  const std::set<std::string> existing = {"/mnt/usb", "/srv/copies"};
  // Only "/mnt/usb" and "/srv/copies" count as existing folders.
  auto exists = [&](const std::string& f) { return existing.count(f) > 0; };
  struct Case {
    bool use1;
    std::string path;
    bool use2;
    std::string path2;
    std::vector<std::string> folders;
  };
  // Nothing ticked gives the root "/pos". Paths are trimmed before the check. A ticked but missing
  // location is dropped, and if nothing usable is left the root is used. Both usable gives both,
  // location 1 first. A blank path2 or an empty path1 never counts as usable.
  const Case cases[] = {
      {false, "", false, "", {"/pos"}},
      {true, "/mnt/usb", false, "", {"/mnt/usb"}},
      {true, "  /mnt/usb ", false, "", {"/mnt/usb"}},
      {true, "/mnt/gone", false, "/srv/copies", {"/pos"}},  // location 1 missing, 2 not ticked
      {true, "/mnt/gone", true, "/srv/copies", {"/srv/copies"}},
      {true, "/mnt/usb", true, "/srv/copies", {"/mnt/usb", "/srv/copies"}},
      {false, "/mnt/usb", true, "   ", {"/pos"}},
      {true, "", true, "/nowhere", {"/pos"}},
  };
  for (const Case& c : cases) {
    BackupSettings s;
    // backupPath and backupPath2 are the tick boxes; path and path2 are the folders.
    s.backupPath = c.use1;
    s.path = c.path;
    s.backupPath2 = c.use2;
    s.path2 = c.path2;
    EXPECT_EQ(autoBackupFolders(s, "/pos", exists), c.folders) << c.path << " | " << c.path2;
  }
}

TEST(BackupRules, DialogStartFolders) {
  // A ticked location 1 wins; otherwise path2 is used. A ticked path that is only spaces gives ""
  // rather than falling back to path2.
  EXPECT_EQ(manualBackupStartFolder(true, "/a", "/b"), "/a");
  EXPECT_EQ(manualBackupStartFolder(false, "/a", "/b"), "/b");
  EXPECT_EQ(manualBackupStartFolder(true, "  ", "/b"), "");
  // Restore trims the chosen path. A ticked but empty path1 falls back to the root, not to path2.
  // An unticked path1 uses path2 unless it is empty, in which case the root is used.
  EXPECT_EQ(restoreStartFolder(true, " /a ", "/b", "/pos"), "/a");
  EXPECT_EQ(restoreStartFolder(true, "", "/b", "/pos"), "/pos");
  EXPECT_EQ(restoreStartFolder(false, "/a", "", "/pos"), "/pos");
  EXPECT_EQ(restoreStartFolder(false, "/a", "/b", "/pos"), "/b");
}

TEST(BackupRules, VolumeSizeNeverBecomesNegativeOrTooSmall) {
  struct Case {
    std::optional<uint64_t> free;
    int32_t size;
  };
  // Unknown free space gives INT32_MAX. Below the minimum, the size is clamped to kMinVolumeSize.
  // Otherwise it is free space minus 1024, e.g. 1457664 gives 1456640. From INT32_MAX+1 up the
  // result stays INT32_MAX, so the margin applies only while free space fits in int32.
  const Case cases[] = {
      {std::nullopt, INT32_MAX},
      {0, TBackupFile::kMinVolumeSize},
      {1000, TBackupFile::kMinVolumeSize},
      {1457664, 1457664 - 1024},
      {static_cast<uint64_t>(INT32_MAX), INT32_MAX - 1024},
      {static_cast<uint64_t>(INT32_MAX) + 1, INT32_MAX},
      {5000000000000ULL, INT32_MAX},
  };
  for (const Case& c : cases) EXPECT_EQ(volumeSizeForFreeSpace(c.free), c.size);
  // The query works on an existing folder and also on a file name that does not exist yet.
  EXPECT_TRUE(freeSpaceAt("/tmp").has_value());
  EXPECT_TRUE(freeSpaceAt("/tmp/not-there-yet.vxk").has_value());
}

TEST(BackupRules, SettingsChecksInTheirOrder) {
  auto exists = [](const std::string& f) { return f == "/a" || f == "/b"; };
  // The baseline has both paths existing, neither ticked, and hour "1"; it passes, as the first
  // case shows.
  auto values = [] {
    BackupFormValues v;
    v.path = "/a";
    v.path2 = "/b";
    v.hourText = "1";
    return v;
  };
  struct Case {
    std::function<void(BackupFormValues&)> change;
    std::string message;  // empty: accepted
    SettingsField focus;
  };
  // Cases follow the checking order. A missing location 1 is reported as its path plus the text,
  // with focus Path, and it hides a missing location 2. An empty path2 gives the bare text with
  // focus Path2. Two ticked equal folders are refused, but equal folders are fine when only one is
  // ticked. Then come the keep count, the hour limit, and the rule that every hour needs every
  // exit. With both ticked, an hour of 0 or text that is not a number is refused, and 127 is
  // accepted. The comma operator sets several fields in one statement.
  const Case cases[] = {
      {[](BackupFormValues&) {}, "", SettingsField::None},
      {[](BackupFormValues& v) { v.backupPath = true, v.path = "/x"; }, "/x資料夾不存在.", SettingsField::Path},
      {[](BackupFormValues& v) { v.backupPath = true, v.path = "/x", v.backupPath2 = true, v.path2 = "/y"; },
       "/x資料夾不存在.", SettingsField::Path},
      {[](BackupFormValues& v) { v.backupPath2 = true, v.path2 = ""; }, "資料夾不存在.", SettingsField::Path2},
      {[](BackupFormValues& v) { v.backupPath = v.backupPath2 = true, v.path2 = "/a"; }, "兩個備份位置不能相同.",
       SettingsField::None},
      {[](BackupFormValues& v) { v.backupPath = true, v.path2 = "/a"; }, "", SettingsField::None},
      {[](BackupFormValues& v) { v.totalBackup = 128; }, "保留數目必須小過128.", SettingsField::None},
      {[](BackupFormValues& v) { v.totalBackup = 127, v.hourText = "128"; }, "每小時必須小過128.", SettingsField::None},
      {[](BackupFormValues& v) { v.everyhour = true; }, "如選擇每小時, 必須選擇每次離開", SettingsField::None},
      {[](BackupFormValues& v) { v.everyhour = v.everytime = true, v.hourText = "0"; }, "每小時必須輸入-127.",
       SettingsField::None},
      {[](BackupFormValues& v) { v.everyhour = v.everytime = true, v.hourText = "x"; }, "每小時必須輸入-127.",
       SettingsField::None},
      {[](BackupFormValues& v) { v.everyhour = v.everytime = true, v.hourText = "127"; }, "", SettingsField::None},
  };
  int i = 0;
  for (const Case& c : cases) {
    BackupFormValues v = values();
    c.change(v);
    // The result is empty when accepted, else the first problem with its message and the field to
    // focus.
    const auto problem = checkBackupSettings(v, exists);
    if (c.message.empty()) {
      EXPECT_FALSE(problem.has_value()) << "case " << i;
    } else {
      // ASSERT ends the test before problem-> could dereference an empty optional.
      ASSERT_TRUE(problem.has_value()) << "case " << i;
      EXPECT_EQ(problem->message, c.message) << "case " << i;
      EXPECT_EQ(problem->focus, c.focus) << "case " << i;
    }
    ++i;
  }
}

TEST(BackupRules, WholeNumbers) {
  // Surrounding spaces and a sign are accepted. Empty text, fractions and values too big for an
  // int, like 99999999999, give nullopt.
  EXPECT_EQ(parseWholeNumber("12"), 12);
  EXPECT_EQ(parseWholeNumber(" -3 "), -3);
  EXPECT_EQ(parseWholeNumber(""), std::nullopt);
  EXPECT_EQ(parseWholeNumber("1.5"), std::nullopt);
  EXPECT_EQ(parseWholeNumber("99999999999"), std::nullopt);
}

}  // namespace
