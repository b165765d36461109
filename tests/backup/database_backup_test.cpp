/*
 * Drives DatabaseBackup with a fake database in a temporary folder and a real TBackupFile. The
 * tests cover daily and exit backups with rotation, the fallback to the root folder, lock order
 * during a manual backup, refusal to overwrite, seeding on first start, failure reports and
 * restore. The fixture writes known bytes into the database file and wires the hooks to collect
 * messages and count automatic-panel showings. It checks an archive by restoring it into a
 * separate folder and reading the database file back. The restore tests check that the database
 * file changes only for a valid archive that holds exactly the database file, and that nothing is
 * left behind in the root.
 */
#include "backup/database_backup.h"

#include <gtest/gtest.h>

#include <set>

#include "archive_bytes.h"
#include "fake_database.h"
#include "temp_dir.h"

namespace {

using namespace qb::backup;
using qbtest::Bytes;
using qbtest::localStamp;

class DatabaseBackupTest : public testing::Test {
 protected:
  // dir, db, archive, messages and panels are declared before runner, so they already exist when
  // runner gets db, archive and the hooks. runner is destroyed first, so the captured this stays
  // valid.
  DatabaseBackupTest() : db(dir.path().string()), runner(db, archive, hooks()) {
    // configureArchive sets up the shared archive before any test uses it.
    DatabaseBackup::configureArchive(archive);
    qbtest::writeBytes(db.file(), "DATA OF THE SHOP");
  }
  DatabaseBackup::Hooks hooks() {
    DatabaseBackup::Hooks h;
    h.message = [this](const std::string& m) { messages.push_back(m); };
    h.showAutoPanel = [this] { ++panels; };
    return h;
  }
  // Only names longer than four characters that end in ".vxk" are kept, so the database file and
  // folders are ignored.
  std::set<std::string> archivesIn(const std::filesystem::path& folder) {
    std::set<std::string> out;
    for (const auto& n : qbtest::folderNames(folder))
      if (n.size() > 4 && n.substr(n.size() - 4) == ".vxk") out.insert(n);
    return out;
  }
  // The content of the database file stored in `archiveName`.
  Bytes restoredFrom(const std::string& archiveName) {
    // The check folder is removed first, so a file left by an earlier restore cannot hide a failed
    // one.
    TBackupFile r;
    const std::string out = dir.file("check");
    std::filesystem::remove_all(out);
    EXPECT_TRUE(r.Restore(archiveName, out));
    return qbtest::readBytes(out + "/Quillbay.vxl");
  }

  qbtest::TempDir dir;
  qbtest::FakeBackupDatabase db;
  TBackupFile archive;
  std::vector<std::string> messages;
  int panels = 0;
  DatabaseBackup runner;
};

TEST_F(DatabaseBackupTest, RotationOverTwoDays) {
  struct Case {
    int total;
    std::set<std::string> dayOne, dayTwo;
    int finalIndex;
  };
  // With 7 kept, dailyBackup writes a plain archive and exitBackup a "T" archive. The index goes
  // 0, 1, 2, 3 and ends at 4. With 1 kept, the index stays at 0, so day two overwrites both
  // index-0 archives.
  const Case cases[] = {
      {7, {"Quillbay0.vxk", "Quillbay1T.vxk"}, {"Quillbay0.vxk", "Quillbay1T.vxk", "Quillbay2.vxk", "Quillbay3T.vxk"}, 4},
      {1, {"Quillbay0.vxk", "Quillbay0T.vxk"}, {"Quillbay0.vxk", "Quillbay0T.vxk"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.total);
    // Both cases share the fixture folder, so archives from the previous case are removed.
    for (const auto& n : archivesIn(dir.path())) std::filesystem::remove(dir.file(n));
    qbtest::writeBytes(db.file(), "DAY ONE");
    db.hasRecord = true;
    db.record = BackupSettings{};
    db.record.everytime = true;
    db.record.totalBackup = c.total;
    db.record.lastBackupDate = static_cast<int32_t>(localStamp(2026, 5, 9, 7, 15, 30));

    EXPECT_TRUE(runner.dailyBackup(localStamp(2026, 5, 10, 8, 0)));
    EXPECT_EQ(db.record.lastBackupDate, localStamp(2026, 5, 10, 7, 15));
    // isEveryTime is cleared by the daily backup and set by the exit backup.
    EXPECT_FALSE(db.record.isEveryTime);
    EXPECT_TRUE(runner.exitBackup());
    EXPECT_TRUE(db.record.isEveryTime);
    // A second start on the same day is not due; it returns false and writes nothing.
    EXPECT_FALSE(runner.dailyBackup(localStamp(2026, 5, 10, 18, 0)));  // started again the same day
    EXPECT_EQ(archivesIn(dir.path()), c.dayOne);

    qbtest::writeBytes(db.file(), "DAY TWO");
    EXPECT_TRUE(runner.dailyBackup(localStamp(2026, 5, 11, 8, 0)));
    EXPECT_TRUE(runner.exitBackup());
    EXPECT_EQ(archivesIn(dir.path()), c.dayTwo);
    EXPECT_EQ(db.record.lastBackup, c.finalIndex);
    // With 7 kept, index 0 still holds day one; with 1 kept, day two has overwritten it.
    EXPECT_EQ(restoredFrom(dir.file("Quillbay0.vxk")), c.total == 1 ? "DAY TWO" : "DAY ONE");
    EXPECT_EQ(restoredFrom(dir.file(c.total == 1 ? "Quillbay0T.vxk" : "Quillbay3T.vxk")), "DAY TWO");
  }
  EXPECT_TRUE(messages.empty());
  // Each case makes four backups, and two cases give 8 panels. The same-day daily call that did
  // nothing shows no panel.
  EXPECT_EQ(panels, 8);
}

TEST_F(DatabaseBackupTest, ArchivesGoToEveryUsableLocationElseTheRootPath) {
  std::filesystem::create_directories(dir.file("usb"));
  std::filesystem::create_directories(dir.file("copies"));
  struct Case {
    bool use1;
    std::string path;
    bool use2;
    std::string path2;
    std::vector<std::string> folders;  // relative to the root; "" is the root itself
  };
  // A missing location with location 2 unticked gives the root only. Two existing locations get an
  // archive each and the root none. Only location 2 ticked uses copies. Both missing falls back to
  // the root.
  const Case cases[] = {
      {true, "missing", false, "copies", {""}},
      {true, "usb", true, "copies", {"usb", "copies"}},
      {false, "usb", true, "copies", {"copies"}},
      {true, "missing", true, "gone", {""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + " " + c.path2);
    for (const char* f : {"", "usb", "copies"})
      for (const auto& n : archivesIn(dir.path() / f)) std::filesystem::remove(dir.path() / f / n);
    db.hasRecord = true;
    db.record = BackupSettings{};
    // The last backup was the previous midnight, so each call is due and ASSERT can demand true.
    db.record.lastBackupDate = static_cast<int32_t>(localStamp(2026, 5, 9));
    db.record.backupPath = c.use1;
    db.record.path = dir.file(c.path);
    db.record.backupPath2 = c.use2;
    db.record.path2 = dir.file(c.path2);
    ASSERT_TRUE(runner.dailyBackup(localStamp(2026, 5, 10, 8, 0)));
    for (const char* f : {"", "usb", "copies"}) {
      const bool expected = std::find(c.folders.begin(), c.folders.end(), f) != c.folders.end();
      // Each folder must hold exactly the index-0 plain archive or nothing.
      EXPECT_EQ(archivesIn(dir.path() / f), expected ? std::set<std::string>{"Quillbay0.vxk"} : std::set<std::string>{})
          << "folder '" << f << "'";
    }
  }
}

TEST_F(DatabaseBackupTest, TheDatabaseStaysLockedWhileItIsCopied) {
  std::vector<bool> lockedDuringCopy;
  // Progress calls that name a file record the lock state. Exactly one is expected, made while
  // locked.
  archive.OnProgress = [&](TBackupFile&, const std::string& name, int, bool&) {
    if (!name.empty()) lockedDuringCopy.push_back(db.locked);
  };
  ASSERT_TRUE(runner.backupTo(dir.file("manual.vxk")));
  EXPECT_EQ(lockedDuringCopy, std::vector<bool>{true});
  // The database is committed, locked, touched, archived, then committed again; in the fake the
  // last commit unlocks.
  EXPECT_EQ(db.calls, (std::vector<std::string>{"commit", "lock", "touch", "commit"}));
  EXPECT_FALSE(db.locked);
  EXPECT_EQ(restoredFrom(dir.file("manual.vxk")), "DATA OF THE SHOP");
}

TEST_F(DatabaseBackupTest, AMissingDatabaseFileNeverReplacesAnArchive) {
  // With the database file removed, backupTo fails and leaves the existing archive's bytes and the
  // lock state as they were.
  qbtest::writeBytes(dir.file("manual.vxk"), "GOOD OLD ARCHIVE");
  std::filesystem::remove(db.file());
  EXPECT_FALSE(runner.backupTo(dir.file("manual.vxk")));
  EXPECT_EQ(qbtest::readBytes(dir.file("manual.vxk")), "GOOD OLD ARCHIVE");
  EXPECT_FALSE(db.locked);
}

TEST_F(DatabaseBackupTest, AnArchiveNeverTakesTheDatabaseFilesPlace) {
  std::filesystem::create_directory(dir.file("sub"));
  // Both the direct name and a spelling through "sub/.." point at the database file. Both are
  // refused and the file keeps its bytes.
  for (const std::string& name : {db.file(), dir.file("sub/../Quillbay.vxl")}) {
    EXPECT_FALSE(runner.backupTo(name)) << name;
    EXPECT_EQ(qbtest::readBytes(db.file()), "DATA OF THE SHOP");
  }
}

TEST_F(DatabaseBackupTest, FirstStartSeedsTheRecordAndBacksUpNextDay) {
  const std::time_t firstStart = localStamp(2026, 5, 10, 9, 30);
  // With no record, defaults are inserted and committed: every day on, every exit off, 7 kept, no
  // locations, and the last date set to today's midnight.
  const BackupSettings s = runner.loadOrSeedSettings(firstStart);
  EXPECT_TRUE(s.everyday);
  EXPECT_FALSE(s.everytime);
  EXPECT_EQ(s.totalBackup, 7);
  EXPECT_FALSE(s.backupPath || s.backupPath2);
  EXPECT_EQ(s.lastBackupDate, localStamp(2026, 5, 10));
  EXPECT_EQ(db.calls, (std::vector<std::string>{"insert", "commit"}));
  // A second call finds the record and inserts nothing, so the call log stays unchanged.
  EXPECT_EQ(runner.loadOrSeedSettings(firstStart), s);  // only the first start inserts

  EXPECT_FALSE(runner.dailyBackup(firstStart));
  EXPECT_FALSE(runner.exitBackup());  // off by default
  EXPECT_TRUE(archivesIn(dir.path()).empty());
  // One second past the next midnight is a new local day, so the backup is due.
  EXPECT_TRUE(runner.dailyBackup(localStamp(2026, 5, 11, 0, 0, 1)));
  EXPECT_EQ(archivesIn(dir.path()), std::set<std::string>{"Quillbay0.vxk"});
}

TEST_F(DatabaseBackupTest, AFailedAutomaticBackupIsReportedAndKeepsWhatWasThere) {
  db.hasRecord = true;
  db.record.lastBackupDate = static_cast<int32_t>(localStamp(2026, 5, 9));
  // A folder with the index-0 archive's name cannot be replaced by a file, and OnError is silenced
  // so no dialog is shown. dailyBackup still returns true and reports the failure through the
  // message hook. It keeps the folder, advances lastBackup to 1, commits and leaves the database
  // unlocked.
  std::filesystem::create_directory(dir.file("Quillbay0.vxk"));  // cannot be replaced by a file
  archive.OnError = [](TBackupFile&, int32_t, const std::string&) {};
  EXPECT_TRUE(runner.dailyBackup(localStamp(2026, 5, 10, 8, 0)));
  EXPECT_EQ(messages, std::vector<std::string>{"備份失敗."});
  EXPECT_TRUE(std::filesystem::is_directory(dir.file("Quillbay0.vxk")));
  EXPECT_EQ(db.record.lastBackup, 1);
  EXPECT_EQ(db.calls.back(), "commit");
  EXPECT_FALSE(db.locked);
}

TEST_F(DatabaseBackupTest, RestoreReplacesTheDatabaseWhateverFolderTheArchiveNames) {
  ASSERT_TRUE(runner.backupTo(dir.file("good.vxk")));
  const Bytes good = qbtest::readBytes(dir.file("good.vxk"));
  struct Case {
    std::string what;
    Bytes archive;
  };
  // Archives that name the database file under a drive folder or in other letter case are
  // accepted. Each writes to the database file itself and never to a file with the stored
  // spelling.
  const std::vector<Case> cases = {
      {"made here", good},
      {"made on another drive", qbtest::ArchiveBuilder().file("D:\\SHOP\\Quillbay.vxl", "DATA OF THE SHOP").end().bytes},
      {"other letter case", qbtest::ArchiveBuilder().file("C:\\QUILLBAY.VXL", "DATA OF THE SHOP").end().bytes},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qbtest::writeBytes(db.file(), "LATER CHANGES");
    qbtest::writeBytes(dir.file("a.vxk"), c.archive);
    db.calls.clear();
    ASSERT_TRUE(runner.restore(dir.file("a.vxk")));
    EXPECT_EQ(qbtest::readBytes(db.file()), "DATA OF THE SHOP");
    // A restore only locks and closes the database; it does not commit.
    EXPECT_EQ(db.calls, (std::vector<std::string>{"lock", "close"}));
    EXPECT_FALSE(std::filesystem::exists(dir.file("QUILLBAY.VXL")));
  }
  // The root holds just the database file and the two archives afterwards, so no work files are
  // left.
  EXPECT_EQ(qbtest::folderNames(dir.path()), (std::vector<std::string>{"Quillbay.vxl", "a.vxk", "good.vxk"}));
}

TEST_F(DatabaseBackupTest, ARestoredFileThatWouldNotOpenNeverReplacesTheDatabase) {
  // 1 MiB of zero bytes stands as database content that fails the fake's check. restore refuses it
  // and reports the problem through refusedFile. The check runs once, on a copy rather than on the
  // database file, so the current file and folder stay untouched.
  const Bytes zeros(1 << 20, '\0');
  qbtest::writeBytes(dir.file("zeros.vxk"), qbtest::ArchiveBuilder().file("Quillbay.vxl", zeros).end().bytes);
  qbtest::writeBytes(db.file(), "CURRENT");
  db.restoredFileProblem = "Database file was corrupted: invalid initialization flag 0";
  EXPECT_FALSE(runner.restore(dir.file("zeros.vxk")));
  EXPECT_EQ(runner.refusedFile(), db.restoredFileProblem);
  ASSERT_EQ(db.checkedFiles.size(), 1u);
  EXPECT_NE(db.checkedFiles[0], db.file());  // the copy is checked before it takes the file's place
  EXPECT_EQ(qbtest::readBytes(db.file()), "CURRENT");
  EXPECT_EQ(qbtest::folderNames(dir.path()), (std::vector<std::string>{"Quillbay.vxl", "zeros.vxk"}));
}

TEST_F(DatabaseBackupTest, DamagedOrForeignArchivesAreRefusedWithNothingChanged) {
  ASSERT_TRUE(runner.backupTo(dir.file("good.vxk")));
  const Bytes good = qbtest::readBytes(dir.file("good.vxk"));
  // flipped changes one bit 12 bytes from the end.
  Bytes flipped = good;
  flipped[flipped.size() - 12] = static_cast<char>(flipped[flipped.size() - 12] ^ 0x01);  // inside the block
  Bytes hugeName = good;
  // hugeName overwrites four bytes at offset 24.
  hugeName.replace(24, 4, std::string("\xff\xff\xff\x7f", 4));
  struct Case {
    std::string what;
    Bytes archive;
    bool refusedName;
  };
  // refusedName is true only when the archive holds a file other than the database name. Damaged,
  // truncated or empty archives are refused without it.
  const std::vector<Case> cases = {
      {"truncated", good.substr(0, good.size() - 6), false},
      {"no end marker", good.substr(0, good.size() - 4), false},
      {"flipped block byte", flipped, false},
      {"huge name length", hugeName, false},
      {"wrong name", qbtest::ArchiveBuilder().file("C:\\POS\\Other.vxl", "X").end().bytes, true},
      {"database and another file", qbtest::ArchiveBuilder().file("Quillbay.vxl", "X").file("evil.sh", "Y").end().bytes,
       true},
      {"no file at all", qbtest::ArchiveBuilder().end().bytes, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qbtest::writeBytes(db.file(), "CURRENT");
    qbtest::writeBytes(dir.file("bad.vxk"), c.archive);
    // OnError is silenced for each case so read errors raise no dialog.
    archive.OnError = [](TBackupFile&, int32_t, const std::string&) {};
    EXPECT_FALSE(runner.restore(dir.file("bad.vxk")));
    EXPECT_EQ(runner.refusedName(), c.refusedName);
    EXPECT_EQ(qbtest::readBytes(db.file()), "CURRENT");
    EXPECT_EQ(qbtest::folderNames(dir.path()), (std::vector<std::string>{"Quillbay.vxl", "bad.vxk", "good.vxk"}));
  }
}

}  // namespace
