/*
 * Checks TBackupFile end to end. Each test makes files in its own TempDir, runs Backup,
 * BackupToStream, Restore or RestoreFromStream, and inspects the bytes with le32 and
 * ArchiveBuilder from archive_bytes.h. The archive is a 24-byte header, then one entry per file
 * (name record, DOS stamp, "EC2\0" signature, block stream ending in a 0 length), then a 0 end
 * marker. Further tests cover volumes, stopping, cancelling, damage, restore modes, where stored
 * names land, and the percentOf and volumeName helpers.
 */
#include "backup/backup_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>
#include <zlib.h>

#include <ctime>
#include <sstream>

#include "archive_bytes.h"
#include "backup/dos_date_time.h"
#include "temp_dir.h"

namespace {

using qb::backup::TBackupFile;
using qbtest::Bytes;
using qbtest::le32;
using qbtest::localStamp;

// The stamp the archive is expected to store for every file whose mtime these tests set with the
// matching localStamp call.
constexpr int32_t kDos = 0x5C6428C4;  // 2026-03-04 05:06:08

void setMtime(const std::string& path, std::time_t t) {
  // Sets the access and the modification time alike. A failing ASSERT returns only from this
  // helper, and the calling test goes on.
  utimbuf u{t, t};
  ASSERT_EQ(::utime(path.c_str(), &u), 0);
}

std::time_t mtimeOf(const std::string& path) {
  struct stat st {};
  // EXPECT rather than ASSERT because the helper returns a value; on failure the zero-initialised
  // st_mtime, 0, comes back.
  EXPECT_EQ(::stat(path.c_str(), &st), 0);
  return st.st_mtime;
}

void configure(TBackupFile& f) {
  // The 12-byte title is why the layout tests read 12 as the first length.
  f.BackupTitle("Backup Vexal");
  f.CompressionLevel(qb::backup::clFastest);
}

TEST(BackupArchive, SmallArchiveHasTheExactLayout) {
  qbtest::TempDir dir;
  const Bytes zeros(16384, '\0');
  const Bytes random = qbtest::randomBytes(16384, 7);
  qbtest::writeBytes(dir.file("empty.bin"), "");
  qbtest::writeBytes(dir.file("zeros.bin"), zeros);
  qbtest::writeBytes(dir.file("rand.bin"), random);
  const std::time_t when = localStamp(2026, 3, 4, 5, 6, 8);
  for (const char* n : {"empty.bin", "zeros.bin", "rand.bin"}) setMtime(dir.file(n), when);

  TBackupFile f;
  configure(f);
  ASSERT_TRUE(f.Backup({dir.file("empty.bin"), dir.file("zeros.bin"), dir.file("rand.bin")}, dir.file("a.vxk")));
  const Bytes a = qbtest::readBytes(dir.file("a.vxk"));

  // Header: title length (4), title (12), total source bytes (4), file count (4) = 24 bytes.
  ASSERT_GE(a.size(), 24u);
  EXPECT_EQ(le32(a, 0), 12);
  EXPECT_EQ(a.substr(4, 12), "Backup Vexal");
  // The empty file adds 0, and zeros.bin and rand.bin add 16384 each: 32768.
  EXPECT_EQ(le32(a, 16), 2 * 16384);  // total source bytes
  EXPECT_EQ(le32(a, 20), 3);            // file count
  size_t at = 24;
  // Checks one entry's lead-in: name length and the full path exactly as passed to Backup, then
  // the DOS stamp and the signature, and leaves `at` on the first block length.
  auto entry = [&](const std::string& name) {
    const std::string full = dir.file(name);
    EXPECT_EQ(le32(a, at), static_cast<int32_t>(full.size()));
    EXPECT_EQ(a.substr(at + 4, full.size()), full);
    at += 4 + full.size();
    EXPECT_EQ(le32(a, at), kDos);
    EXPECT_EQ(a.substr(at + 4, 4), std::string("EC2\0", 4));
    at += 8;
  };

  entry("empty.bin");  // a block stream without blocks
  EXPECT_EQ(le32(a, at), 0);
  at += 4;

  entry("zeros.bin");  // one compressed block: a whole zlib stream
  const int32_t n = le32(a, at);
  ASSERT_GT(n, 0);
  ASSERT_LT(n, 200);
  // A positive length marks a compressed block, and 0x78 is the first byte of a zlib stream with
  // the default window.
  EXPECT_EQ(static_cast<unsigned char>(a[at + 4]), 0x78);
  // Filled with 'x' so that a short or wrong inflate cannot pass as zeros.
  Bytes inflated(16384, 'x');
  uLongf outLen = inflated.size();
  ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(inflated.data()), &outLen,
                       reinterpret_cast<const Bytef*>(a.data() + at + 4), static_cast<uLong>(n)),
            Z_OK);
  EXPECT_EQ(outLen, 16384u);
  EXPECT_EQ(inflated, zeros);
  at += 4 + static_cast<size_t>(n);
  EXPECT_EQ(le32(a, at), 0);
  at += 4;

  entry("rand.bin");  // a full block of random bytes does not shrink: stored raw
  // A negative length marks a raw block: -16384 means the next 16384 bytes are the data unchanged.
  EXPECT_EQ(le32(a, at), -16384);
  EXPECT_EQ(a.substr(at + 4, 16384), random);
  at += 4 + 16384;
  EXPECT_EQ(le32(a, at), 0);
  at += 4;

  EXPECT_EQ(le32(a, at), 0);  // end marker, last bytes of the archive
  EXPECT_EQ(a.size(), at + 4);
  // The empty file counts as done too.
  EXPECT_EQ(f.filesDone(), 3);
}

TEST(BackupArchive, EmptyListGivesHeaderAndEndMarkerOnly) {
  qbtest::TempDir dir;
  TBackupFile f;
  configure(f);
  ASSERT_TRUE(f.Backup({}, dir.file("a.vxk")));
  Bytes expected;
  qbtest::putLe32(expected, 12);
  expected += "Backup Vexal";
  // Total 0, count 0 and the end marker: three zero words after the title.
  for (int i = 0; i < 3; ++i) qbtest::putLe32(expected, 0);
  EXPECT_EQ(qbtest::readBytes(dir.file("a.vxk")), expected);
}

TEST(BackupArchive, RoundTripRestoresContentAndDates) {
  qbtest::TempDir dir;
  const std::vector<std::pair<std::string, Bytes>> files = {
      {"zeros.bin", Bytes(40000, '\0')},
      {"random.bin", qbtest::randomBytes(16384, 3)},
      {"text.txt", "one line\r\nanother\r\n"},
      {"empty.bin", ""},
      {"mixed.bin", qbtest::randomBytes(20000, 4) + Bytes(30000, 'a')},
  };
  std::vector<std::string> patterns;
  // An even second is chosen because DOS stamps keep seconds in steps of two, so the restored
  // mtime can match exactly.
  std::time_t when = localStamp(2025, 12, 31, 23, 59, 58);
  for (const auto& [name, data] : files) {
    qbtest::writeBytes(dir.file(name), data);
    setMtime(dir.file(name), when);
    patterns.push_back(dir.file(name));
  }
  TBackupFile f;
  configure(f);
  ASSERT_TRUE(f.Backup(patterns, dir.file("a.vxk")));
  // Expected above 30 here because most of the sample data is zeros or repeated bytes.
  EXPECT_GT(f.CompressionRate(), 30);

  TBackupFile r;
  ASSERT_TRUE(r.Restore(dir.file("a.vxk"), dir.file("out")));
  EXPECT_EQ(r.archiveTitle(), "Backup Vexal");
  EXPECT_EQ(r.fileCount(), 5);
  EXPECT_EQ(r.filesDone(), 5);
  for (const auto& [name, data] : files) {
    SCOPED_TRACE(name);
    EXPECT_EQ(qbtest::readBytes(dir.file("out/" + name)), data);
    EXPECT_EQ(mtimeOf(dir.file("out/" + name)), when);
  }
  // Exactly one entry per restored file: nothing temporary is left in the target.
  EXPECT_EQ(qbtest::folderNames(dir.path() / "out").size(), files.size());
}

TEST(BackupArchive, StreamRoundTripLeavesTheStreamOpenAndUnwound) {
  qbtest::TempDir dir;
  const Bytes data = qbtest::randomBytes(5000, 9) + Bytes(40000, 'z');
  qbtest::writeBytes(dir.file("d.bin"), data);
  std::stringstream s;
  // The six-byte prefix is why restoring later seeks to offset 6.
  s << "PREFIX";
  TBackupFile f;
  configure(f);
  f.MaxSize(20000);
  ASSERT_TRUE(f.BackupToStream({dir.file("d.bin")}, &s));
  // The test expects BackupToStream to leave MaxSize at 0 even though 20000 was set.
  EXPECT_EQ(f.MaxSize(), 0);
  s << "SUFFIX";

  s.seekg(6);
  TBackupFile r;
  ASSERT_TRUE(r.RestoreFromStream(&s, dir.file("out")));
  EXPECT_EQ(qbtest::readBytes(dir.file("out/d.bin")), data);
  std::string rest;
  // Restoring stops right after the end marker, so the next word read from the stream is the
  // suffix.
  s >> rest;
  EXPECT_EQ(rest, "SUFFIX");
  EXPECT_FALSE(r.RestoreFromStream(nullptr, dir.file("out")));
  EXPECT_FALSE(f.BackupToStream({dir.file("d.bin")}, nullptr));
}

TEST(BackupArchive, VolumesStayWithinTheirLimitAndRestore) {
  for (int32_t limit : {TBackupFile::kMinVolumeSize, 40000}) {
    SCOPED_TRACE(limit);
    qbtest::TempDir dir;
    // 100000 = 6 * 16384 + 1696, so the file gives six full raw blocks plus a short one.
    const Bytes big = qbtest::randomBytes(100000, 11);  // raw blocks, 16388 bytes each
    const Bytes zeros(40000, '\0');
    qbtest::writeBytes(dir.file("big.bin"), big);
    qbtest::writeBytes(dir.file("zeros.bin"), zeros);
    TBackupFile f;
    configure(f);
    f.MaxSize(limit);
    std::vector<int> asked;
    f.OnNeedDisk = [&](TBackupFile&, uint16_t disk, bool& cont) {
      asked.push_back(disk);
      cont = true;
    };
    ASSERT_TRUE(f.Backup({dir.file("big.bin"), dir.file("zeros.bin")}, dir.file("a.vxk")));
    ASSERT_GE(asked.size(), 2u);

    std::vector<std::string> volumes = {dir.file("a.vxk")};
    for (size_t k = 0; k < asked.size(); ++k) {
      // Disks are asked for in order, starting with 2, and each answer k names the volume with
      // extension .00k.
      EXPECT_EQ(asked[k], static_cast<int>(k + 2));
      char ext[32];
      std::snprintf(ext, sizeof ext, ".%03zu", k + 2);
      volumes.push_back(dir.file(std::string("a") + ext));
    }
    for (size_t k = 0; k < volumes.size(); ++k) {
      const Bytes v = qbtest::readBytes(volumes[k]);
      // Every volume, the first one included, stays within the limit.
      EXPECT_LE(v.size(), static_cast<size_t>(limit)) << volumes[k];
      if (k > 0) {
        EXPECT_EQ(v.substr(0, 4), std::string("EC2\0", 4)) << volumes[k];
      }
      if (k + 1 < volumes.size()) {
        char rec[32];
        std::snprintf(rec, sizeof rec, "NEXT:DISK%03zu", k + 2);
        ASSERT_GE(v.size(), 16u);
        // Every volume but the last ends in a 16-byte record: length 12, then "NEXT:DISK" and the
        // next volume's three-digit number.
        EXPECT_EQ(le32(v, v.size() - 16), 12);
        EXPECT_EQ(v.substr(v.size() - 12), rec);
      }
    }
    // No volume beyond the ones asked for is written.
    EXPECT_FALSE(std::filesystem::exists(TBackupFile::volumeName(dir.file("a.vxk"), int(volumes.size()) + 1)));

    TBackupFile r;
    std::vector<int> wanted;
    r.OnNeedDisk = [&](TBackupFile&, uint16_t disk, bool& cont) {
      wanted.push_back(disk);
      cont = true;
    };
    ASSERT_TRUE(r.Restore(dir.file("a.vxk"), dir.file("out")));
    // Restore asks for the same disks, in the same order, as the backup did.
    EXPECT_EQ(wanted, asked);
    EXPECT_EQ(qbtest::readBytes(dir.file("out/big.bin")), big);
    EXPECT_EQ(qbtest::readBytes(dir.file("out/zeros.bin")), zeros);
  }
}

TEST(BackupArchive, CancelledVolumePromptFailsWithoutMessage) {
  qbtest::TempDir dir;
  qbtest::writeBytes(dir.file("big.bin"), qbtest::randomBytes(60000, 5));
  TBackupFile f;
  configure(f);
  f.MaxSize(20000);
  int errors = 0;
  f.OnError = [&](TBackupFile&, int32_t, const std::string&) { ++errors; };
  f.OnNeedDisk = [](TBackupFile&, uint16_t, bool& cont) { cont = false; };
  EXPECT_FALSE(f.Backup({dir.file("big.bin")}, dir.file("a.vxk")));
  // A refused disk prompt fails without an error code or an OnError call, and no archive or volume
  // file is left beside the source.
  EXPECT_EQ(f.errorCode(), 0);
  EXPECT_EQ(errors, 0);
  EXPECT_EQ(qbtest::folderNames(dir.path()), std::vector<std::string>{"big.bin"});

  f.OnNeedDisk = nullptr;  // nobody to ask: the volumes simply follow
  ASSERT_TRUE(f.Backup({dir.file("big.bin")}, dir.file("a.vxk")));
  TBackupFile r;
  r.OnNeedDisk = [](TBackupFile&, uint16_t, bool& cont) { cont = false; };
  EXPECT_FALSE(r.Restore(dir.file("a.vxk"), dir.file("out")));
  // A restore cancelled at a disk prompt leaves no partly written file behind.
  EXPECT_FALSE(std::filesystem::exists(dir.file("out/big.bin")));
}

TEST(BackupArchive, VolumeTooSmallForABlockIsRefused) {
  // Limits from 1 up to just below kMinVolumeSize are refused, and so is a negative value, which
  // does not count as no limit.
  for (int32_t limit : {1, 1024, 16484, TBackupFile::kMinVolumeSize - 1, -5}) {
    SCOPED_TRACE(limit);
    qbtest::TempDir dir;
    qbtest::writeBytes(dir.file("d.bin"), qbtest::randomBytes(50000, 1));
    qbtest::writeBytes(dir.file("a.vxk"), "PREVIOUS");
    TBackupFile f;
    configure(f);
    f.MaxSize(limit);
    int disks = 0;
    // The cap of 50 only bounds the prompts; the test expects none at all.
    f.OnNeedDisk = [&](TBackupFile&, uint16_t, bool& cont) { cont = ++disks < 50; };
    f.OnError = [](TBackupFile&, int32_t, const std::string&) {};
    EXPECT_FALSE(f.Backup({dir.file("d.bin")}, dir.file("a.vxk")));
    EXPECT_EQ(f.errorCode(), TBackupFile::kCannotWriteArchive);
    EXPECT_EQ(disks, 0);
    // The refusal comes before the old archive is touched.
    EXPECT_EQ(qbtest::readBytes(dir.file("a.vxk")), "PREVIOUS");
    EXPECT_EQ(qbtest::folderNames(dir.path()), (std::vector<std::string>{"a.vxk", "d.bin"}));
  }
}

TEST(BackupArchive, StoppedBackupKeepsThePreviousArchive) {
  qbtest::TempDir dir;
  qbtest::writeBytes(dir.file("d.bin"), Bytes(100000, 'q'));
  qbtest::writeBytes(dir.file("a.vxk"), "PREVIOUS");
  TBackupFile f;
  configure(f);
  int pumps = 0;
  f.ProcessMessages = [&] {
    // Stop is called from inside the second message pump.
    if (++pumps == 2) f.Stop();
  };
  EXPECT_FALSE(f.Backup({dir.file("d.bin")}, dir.file("a.vxk")));
  EXPECT_EQ(pumps, 2);  // the run ends after the block in hand
  EXPECT_EQ(f.errorCode(), 0);
  EXPECT_FALSE(f.Busy());
  // A stopped run keeps the old archive and leaves no temporary file, and the next full run does
  // replace it.
  EXPECT_EQ(qbtest::readBytes(dir.file("a.vxk")), "PREVIOUS");
  EXPECT_EQ(qbtest::folderNames(dir.path()), (std::vector<std::string>{"a.vxk", "d.bin"}));

  f.ProcessMessages = nullptr;
  ASSERT_TRUE(f.Backup({dir.file("d.bin")}, dir.file("a.vxk")));
  EXPECT_NE(qbtest::readBytes(dir.file("a.vxk")), "PREVIOUS");
  EXPECT_EQ(qbtest::folderNames(dir.path()), (std::vector<std::string>{"a.vxk", "d.bin"}));
}

TEST(BackupArchive, AFileThatShrinksWhileStoredFailsTheBackup) {
  qbtest::TempDir dir;
  qbtest::writeBytes(dir.file("d.bin"), Bytes(40000, 'd'));
  qbtest::writeBytes(dir.file("a.vxk"), "PREVIOUS");
  TBackupFile f;
  configure(f);
  f.OnError = [](TBackupFile&, int32_t, const std::string&) {};
  int pumps = 0;
  f.ProcessMessages = [&] {
    // After the first pump the source is cut to 100 bytes, so later reads fall short of the size
    // the backup started with.
    if (++pumps == 1) std::filesystem::resize_file(dir.file("d.bin"), 100);
  };
  EXPECT_FALSE(f.Backup({dir.file("d.bin")}, dir.file("a.vxk")));
  EXPECT_EQ(pumps, 1);
  // The short read shows up as a write failure of the archive, and the old archive stays.
  EXPECT_EQ(f.errorCode(), TBackupFile::kCannotWriteArchive);
  EXPECT_EQ(qbtest::readBytes(dir.file("a.vxk")), "PREVIOUS");
}

TEST(BackupArchive, VolumeRecordsMustMoveForward) {
  qbtest::TempDir dir;
  // Volume 2 naming volume 1 or itself again would never end.
  for (const char* next : {"NEXT:DISK001", "NEXT:DISK002"}) {
    SCOPED_TRACE(next);
    qbtest::ArchiveBuilder first;
    // Hand-made first volume: header, entry "f.bin" with stamp 0 and a signature followed by a
    // zero block length, then a NEXT:DISK002 record where the end marker would be.
    first.name("f.bin");
    qbtest::putLe32(first.bytes, 0);
    first.bytes += std::string("EC2\0\0\0\0\0", 8);
    first.name("NEXT:DISK002");
    qbtest::writeBytes(dir.file("a.vxk"), first.bytes);
    // Second volume: signature and a zero word, then a record pointing back to volume 1 or to
    // itself.
    Bytes second = std::string("EC2\0\0\0\0\0", 8);
    qbtest::putLe32(second, 12);
    second += next;
    qbtest::writeBytes(dir.file("a.002"), second);
    TBackupFile r;
    r.OnError = [](TBackupFile&, int32_t, const std::string&) {};
    int asked = 0;
    r.OnNeedDisk = [&](TBackupFile&, uint16_t, bool& cont) { cont = ++asked < 10; };
    EXPECT_FALSE(r.Restore(dir.file("a.vxk"), dir.file("out")));
    // The backward or repeated record is rejected as an invalid archive after the single prompt
    // for disk 2.
    EXPECT_EQ(r.errorCode(), TBackupFile::kInvalidArchiveType);
    EXPECT_EQ(asked, 1);
  }
}

TEST(BackupArchive, ProgressRunsFromZeroToHundredPerBlock) {
  qbtest::TempDir dir;
  qbtest::writeBytes(dir.file("z.bin"), Bytes(40000, '\0'));
  TBackupFile f;
  configure(f);
  std::vector<std::pair<std::string, int>> seen;
  bool busyInside = false;
  f.OnProgress = [&](TBackupFile& sender, const std::string& name, int percent, bool&) {
    seen.emplace_back(name, percent);
    busyInside = busyInside || sender.Busy();
  };
  ASSERT_TRUE(f.Backup({dir.file("z.bin")}, dir.file("a.vxk")));
  // 40000 bytes make blocks ending at 16384, 32768 and 40000: 16384/40000 = 40.96 rounds to 41,
  // and 32768/40000 = 81.92 rounds to 82. Empty names open and close the run.
  const std::vector<std::pair<std::string, int>> expected = {
      {"", 0}, {dir.file("z.bin"), 41}, {dir.file("z.bin"), 82}, {dir.file("z.bin"), 100}, {"", 100}};
  EXPECT_EQ(seen, expected);
  // Busy is true inside the callback and false once Backup returns.
  EXPECT_TRUE(busyInside);
  EXPECT_FALSE(f.Busy());
}

TEST(BackupArchive, PercentRoundsHalfToEvenIn64Bits) {
  struct Case {
    int64_t done, total;
    int percent;
  };
  // Halves go to the even neighbour: 1/200 = 0.5 gives 0, 3/200 = 1.5 gives 2, 5/200 = 2.5 gives
  // 2, 7/200 = 3.5 gives 4. An empty total gives 100, done above total is held at 100, and values
  // past 32 bits still work.
  const Case cases[] = {
      {0, 0, 100},        {1, 2, 50},     {1, 200, 0},  {3, 200, 2},
      {5, 200, 2},        {7, 200, 4},    {0, 40000, 0}, {16384, 40000, 41},
      {3000000000LL, 6000000000LL, 50}, {6000000000LL, 3000000000LL, 100},
      {5000000000000LL, 10000000000000LL, 50}, {4294967295LL, 4294967296LL, 100},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TBackupFile::percentOf(c.done, c.total), c.percent) << c.done << "/" << c.total;
}

TEST(BackupArchive, VolumeNamesReplaceTheExtension) {
  // The last extension of the file name becomes the three-digit volume number. A dot only in a
  // folder name ("/x.y/backup") is not an extension, so the number is appended.
  EXPECT_EQ(TBackupFile::volumeName("backup.vxk", 2), "backup.002");
  EXPECT_EQ(TBackupFile::volumeName("/d/backup.002", 3), "/d/backup.003");
  EXPECT_EQ(TBackupFile::volumeName("/x.y/backup", 12), "/x.y/backup.012");
  EXPECT_EQ(TBackupFile::volumeName("a.b.vxk", 999), "a.b.999");
}

TEST(BackupArchive, FileListComesFirstAndIsNeverRestored) {
  qbtest::TempDir dir;
  qbtest::writeBytes(dir.file("one.bin"), Bytes(1000, '1'));
  qbtest::writeBytes(dir.file("two.bin"), "22");
  const std::time_t when = localStamp(2026, 3, 4, 5, 6, 8);
  setMtime(dir.file("one.bin"), when);
  setMtime(dir.file("two.bin"), when);
  TBackupFile f;
  configure(f);
  f.SaveFileID(true);
  ASSERT_TRUE(f.Backup({dir.file("one.bin"), dir.file("two.bin")}, dir.file("a.vxk")));
  const std::vector<std::string> lines = {dir.file("one.bin") + "\t" + std::to_string(kDos) + "=1000",
                                          dir.file("two.bin") + "\t" + std::to_string(kDos) + "=2"};
  const Bytes a = qbtest::readBytes(dir.file("a.vxk"));
  // The total counts the 1000 + 2 data bytes, the two list lines and 4 more bytes, so the file
  // list adds to the total but not to the count.
  EXPECT_EQ(le32(a, 16), static_cast<int32_t>(1002 + lines[0].size() + lines[1].size() + 4));
  EXPECT_EQ(le32(a, 20), 2);
  // With SaveFileID the first entry is named FILE:LIST (length 9).
  EXPECT_EQ(a.substr(24, 13), std::string("\x09\0\0\0FILE:LIST", 13));

  TBackupFile r;
  std::vector<std::string> list = {"stale"};
  // GetArchiveTitle replaces the whole list, so "stale" goes, and it also fills fileCount.
  EXPECT_EQ(r.GetArchiveTitle(dir.file("a.vxk"), &list), "Backup Vexal");
  EXPECT_EQ(list, lines);
  EXPECT_EQ(r.fileCount(), 2);
  ASSERT_TRUE(r.Restore(dir.file("a.vxk"), dir.file("out")));
  // The list entry is never written out; only the two real files appear.
  EXPECT_EQ(qbtest::folderNames(dir.path() / "out"), (std::vector<std::string>{"one.bin", "two.bin"}));
  EXPECT_EQ(r.filesDone(), 2);

  f.SaveFileID(false);
  ASSERT_TRUE(f.Backup({dir.file("one.bin")}, dir.file("b.vxk")));
  EXPECT_EQ(r.GetArchiveTitle(dir.file("b.vxk"), &list), "Backup Vexal");
  // Without SaveFileID the list comes back empty, and a missing archive gives an empty title.
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(r.GetArchiveTitle(dir.file("missing.vxk"), &list), "");
}

TEST(BackupArchive, RestoreModesDecideByPresenceAndDate) {
  enum Target { kNone, kSame, kOlder, kNewer };
  struct Case {
    qb::backup::TRestoreMode mode;
    Target target;
    bool restored;
  };
  using namespace qb::backup;
  // rmNoOverwrite skips any present file. rmNewer restores when the target is absent or older.
  // rmExisting restores only over a present file. rmExistingNewer restores only over a present,
  // older one.
  const Case cases[] = {
      {rmAll, kNone, true},          {rmAll, kSame, true},           {rmAll, kNewer, true},
      {rmNoOverwrite, kNone, true},  {rmNoOverwrite, kOlder, false}, {rmNewer, kNone, true},
      {rmNewer, kSame, false},       {rmNewer, kOlder, true},        {rmNewer, kNewer, false},
      {rmExisting, kNone, false},    {rmExisting, kSame, true},      {rmExistingNewer, kNone, false},
      {rmExistingNewer, kSame, false}, {rmExistingNewer, kOlder, true},
  };
  // Converting the stored stamp back lets the target be dated equal, one day older or one day
  // newer.
  const std::time_t stored = fromDosDateTime(kDos);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " target " << c.target);
    qbtest::TempDir dir;
    qbtest::writeBytes(dir.file("a.vxk"), qbtest::ArchiveBuilder().file("C:\\POS\\f.bin", "NEW", kDos).end().bytes);
    std::filesystem::create_directory(dir.file("out"));
    if (c.target != kNone) {
      qbtest::writeBytes(dir.file("out/f.bin"), "OLD");
      setMtime(dir.file("out/f.bin"), stored + (c.target == kOlder ? -86400 : c.target == kNewer ? 86400 : 0));
    }
    TBackupFile r;
    r.RestoreMode(c.mode);
    // Restore reports success even when the mode skips the file; only filesDone shows whether it
    // was written.
    ASSERT_TRUE(r.Restore(dir.file("a.vxk"), dir.file("out")));
    const bool present = std::filesystem::exists(dir.file("out/f.bin"));
    EXPECT_EQ(present && qbtest::readBytes(dir.file("out/f.bin")) == "NEW", c.restored);
    EXPECT_EQ(r.filesDone(), c.restored ? 1 : 0);
  }
}

TEST(BackupArchive, StoredNamesLandInsideTheTargetFolder) {
  struct Case {
    std::string stored;
    bool fullPath;
    std::string landsAt;  // empty: refused
  };
  // Without fullPath only the last name part is kept, for either separator. With it a drive or
  // leading slash is dropped and the rest kept, and any ".." that climbs out is refused. A name
  // with nothing after the last separator, or "..", is refused too.
  const Case cases[] = {
      {"C:\\POS\\data\\x.bin", false, "x.bin"},
      {"/var/lib/pos/y.bin", false, "y.bin"},
      {"..\\..\\z.bin", false, "z.bin"},
      {"../../../etc/w.bin", false, "w.bin"},
      {"C:\\POS\\data\\x.bin", true, "POS/data/x.bin"},
      {"/srv/pos/y.bin", true, "srv/pos/y.bin"},
      {"C:\\POS\\..\\..\\x.bin", true, ""},
      {"a/../../x.bin", true, ""},
      {"C:\\POS\\", false, ""},
      {"..", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    qbtest::TempDir dir;
    std::filesystem::create_directories(dir.file("deep/out"));
    qbtest::writeBytes(dir.file("a.vxk"), qbtest::ArchiveBuilder().file(c.stored, "DATA").end().bytes);
    TBackupFile r;
    r.RestoreFullPath(c.fullPath);
    r.OnError = [](TBackupFile&, int32_t, const std::string&) {};
    const bool ok = r.Restore(dir.file("a.vxk"), dir.file("deep/out"));
    if (c.landsAt.empty()) {
      EXPECT_FALSE(ok);
      EXPECT_EQ(r.errorCode(), TBackupFile::kInvalidArchiveType);
      EXPECT_TRUE(std::filesystem::is_empty(dir.file("deep/out")));
      // A refused name creates nothing, not even a folder, inside or beside the target.
      EXPECT_EQ(qbtest::folderNames(dir.path() / "deep"), std::vector<std::string>{"out"});
    } else {
      EXPECT_TRUE(ok);
      EXPECT_EQ(qbtest::readBytes(dir.file("deep/out/" + c.landsAt)), "DATA");
    }
  }
}

TEST(BackupArchive, NegativeRecordLengthsAreSkipped) {
  qbtest::TempDir dir;
  qbtest::ArchiveBuilder b;
  // -1 and -7 stand where a name length would be, and both are stepped over.
  qbtest::putLe32(b.bytes, -1);
  b.file("f.bin", "X");
  qbtest::putLe32(b.bytes, -7);
  b.end();
  qbtest::writeBytes(dir.file("a.vxk"), b.bytes);
  TBackupFile r;
  ASSERT_TRUE(r.Restore(dir.file("a.vxk"), dir.file("out")));
  EXPECT_EQ(qbtest::readBytes(dir.file("out/f.bin")), "X");
}

TEST(BackupArchive, DamagedArchivesLeaveTheTargetUntouched) {
  qbtest::TempDir dir;
  // 40000 bytes: block 1 is 16384 random bytes, block 2 is the other 3616 random bytes and 12768
  // zeros, and block 3 is the last 7232 zeros, which compress.
  const Bytes content = qbtest::randomBytes(20000, 2) + Bytes(20000, '\0');
  qbtest::writeBytes(dir.file("db.bin"), content);
  TBackupFile f;
  configure(f);
  ASSERT_TRUE(f.Backup({dir.file("db.bin")}, dir.file("good.vxk")));
  const Bytes good = qbtest::readBytes(dir.file("good.vxk"));

  // Offsets into the good archive: header 24, then the entry.
  const size_t nameLen = dir.file("db.bin").size();
  const size_t sig = 24 + 4 + nameLen + 4;
  const size_t block1 = sig + 4;                                    // raw block of 16384
  const size_t block2 = block1 + 4 + 16384;                         // raw block of 3616 + zeros
  ASSERT_EQ(le32(good, block1), -16384);
  // abs because the test takes the second block's length by size alone, whatever its sign.
  const size_t firstPacked = block2 + 4 + static_cast<size_t>(std::abs(le32(good, block2)));
  ASSERT_GT(le32(good, firstPacked), 0);                            // the zeros: compressed

  // Copy of the good archive with one 4-byte word replaced.
  auto with = [&](size_t at, int32_t v) {
    Bytes b = good;
    Bytes le;
    qbtest::putLe32(le, v);
    b.replace(at, 4, le);
    return b;
  };
  // Copy of the good archive with bit 0x10 of one byte inverted.
  auto flipped = [&](size_t at) {
    Bytes b = good;
    b[at] = static_cast<char>(b[at] ^ 0x10);
    return b;
  };
  struct Case {
    std::string what;
    Bytes archive;
    int32_t code;
  };
  // Cut archives give a read error, corrupt zlib data (including its last, checksum byte) gives a
  // compression error, lengths beyond their limits give a read error, and a bad signature gives an
  // invalid archive type.
  const std::vector<Case> cases = {
      {"cut in the header", good.substr(0, 10), TBackupFile::kCannotReadArchive},
      {"cut in the name", good.substr(0, 30), TBackupFile::kCannotReadArchive},
      {"cut in a raw block", good.substr(0, block1 + 100), TBackupFile::kCannotReadArchive},
      {"cut in a packed block", good.substr(0, firstPacked + 10), TBackupFile::kCannotReadArchive},
      {"no end marker", good.substr(0, good.size() - 4), TBackupFile::kCannotReadArchive},
      {"last byte missing", good.substr(0, good.size() - 1), TBackupFile::kCannotReadArchive},
      {"flipped packed byte", flipped(firstPacked + 8), TBackupFile::kCompressionError},
      {"flipped checksum", flipped(firstPacked + 4 + le32(good, firstPacked) - 1), TBackupFile::kCompressionError},
      {"huge name length", with(24, 0x7FFFFFFF), TBackupFile::kCannotReadArchive},
      {"name length beyond the limit", with(24, 5000), TBackupFile::kCannotReadArchive},
      {"huge title length", with(0, 0x40000000), TBackupFile::kCannotReadArchive},
      {"block length too large", with(block1, -16385), TBackupFile::kCannotReadArchive},
      {"block length most negative", with(block1, INT32_MIN), TBackupFile::kCannotReadArchive},
      {"packed length too large", with(firstPacked, 30000), TBackupFile::kCannotReadArchive},
      {"wrong signature", flipped(sig + 1), TBackupFile::kInvalidArchiveType},
      {"packed block too short", with(firstPacked, 3), TBackupFile::kCompressionError},
  };
  std::filesystem::create_directory(dir.file("out"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qbtest::writeBytes(dir.file("out/db.bin"), "OLD");
    qbtest::writeBytes(dir.file("bad.vxk"), c.archive);
    TBackupFile r;
    std::vector<int32_t> shown;
    r.OnError = [&](TBackupFile&, int32_t code, const std::string& text) {
      shown.push_back(code);
      EXPECT_EQ(text, TBackupFile::errorText(code));
    };
    EXPECT_FALSE(r.Restore(dir.file("bad.vxk"), dir.file("out")));
    EXPECT_EQ(r.errorCode(), c.code);
    // Each failure reports exactly one OnError call, with the code's own errorText.
    EXPECT_EQ(shown, std::vector<int32_t>{c.code});
    EXPECT_EQ(qbtest::readBytes(dir.file("out/db.bin")), "OLD");
    // The old target file stays "OLD" and no other file appears.
    EXPECT_EQ(qbtest::folderNames(dir.path() / "out"), std::vector<std::string>{"db.bin"});
  }

  qbtest::writeBytes(dir.file("out/db.bin"), "OLD");
  TBackupFile r;
  // The good archive still restores over the same target.
  ASSERT_TRUE(r.Restore(dir.file("good.vxk"), dir.file("out")));
  EXPECT_EQ(qbtest::readBytes(dir.file("out/db.bin")), content);
}

TEST(BackupArchive, MissingArchiveFailsSilently) {
  qbtest::TempDir dir;
  TBackupFile r;
  int errors = 0;
  r.OnError = [&](TBackupFile&, int32_t, const std::string&) { ++errors; };
  EXPECT_FALSE(r.Restore(dir.file("none.vxk"), dir.file("out")));
  EXPECT_EQ(errors, 0);
  // A missing archive is a quiet failure: error code 0 and no OnError call.
  EXPECT_EQ(r.errorCode(), 0);
}

TEST(BackupArchive, ComponentDefaultsAndIncrementalMode) {
  TBackupFile f;
  EXPECT_EQ(f.Version(), "5.10");
  EXPECT_EQ(f.BackupMode(), qb::backup::bmAll);
  EXPECT_EQ(f.CompressionLevel(), qb::backup::clFastest);
  EXPECT_EQ(f.RestoreMode(), qb::backup::rmAll);
  EXPECT_EQ(f.MaxSize(), 0);
  EXPECT_FALSE(f.SetArchiveFlag());
  EXPECT_FALSE(f.RestoreFullPath());
  EXPECT_FALSE(f.SaveFileID());
  EXPECT_EQ(f.BackupTitle(), "");
  f.BackupMode(qb::backup::bmIncremental);
  // Choosing bmIncremental turns SetArchiveFlag on.
  EXPECT_TRUE(f.SetArchiveFlag());
  // Error codes 1 to 7 all have text.
  for (int code = 1; code <= 7; ++code) EXPECT_FALSE(TBackupFile::errorText(code).empty());
  EXPECT_EQ(TBackupFile::errorText(5), "Invalid archive type");
}

TEST(BackupArchive, CompressionLevelsAllRoundTrip) {
  using namespace qb::backup;
  qbtest::TempDir dir;
  const Bytes data = Bytes(30000, 'k') + qbtest::randomBytes(3000, 8);
  qbtest::writeBytes(dir.file("d.bin"), data);
  // clNone is included, and configure is not called, so the title is the empty default.
  for (TCompressionLevel level : {clFastest, clNone, clDefault, clMax}) {
    SCOPED_TRACE(level);
    TBackupFile f;
    f.CompressionLevel(level);
    ASSERT_TRUE(f.Backup({dir.file("d.bin")}, dir.file("a.vxk")));
    TBackupFile r;
    ASSERT_TRUE(r.Restore(dir.file("a.vxk"), dir.file("out")));
    EXPECT_EQ(qbtest::readBytes(dir.file("out/d.bin")), data);
  }
}

}  // namespace
