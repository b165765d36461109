// The bytes of a new database file and the open errors of damaged files.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine286/database_internal.h"
#include "engine286/error_report.h"
#include "engine286/file_check.h"
#include "storage_support.h"
#include "temp_dir.h"
#include "error_lines.h"

using namespace dbLayout;
using storagetest::readFile;
using storagetest::u32;

namespace {

// Reads the NUL-terminated string that starts at byte `at` of the image. The length words checked
// below count the terminator, so each read stops inside its row.
std::string cstr(const std::vector<char>& f, size_t at) { return std::string(f.data() + at); }

// Checks every header word, both object indices and the bitmap of a new 1 MiB file with a
// 65536-entry index. The offsets chain: 4096 + 4 * 65536 = 266240 for the second index, and 266240
// + 262144 = 528384 for the bitmap. Two 4096-byte bitmap pages later comes 536576 for the
// metatable.
TEST(NewFile, SystemParametersGiveTheExactLayout) {
  qbtest::TempDir dir;
  // The second and fourth arguments are the initial file size and the index size, the two values
  // the edge-case test below varies.
  storagetest::BareDatabase db(dbDatabase::dbAllAccess, 1048576, 4194304, 65536, 1);
  ASSERT_TRUE(db.openFile("Quillbay", "Quillbay.vxl"));
  std::vector<char> f = readFile("Quillbay.vxl");
  ASSERT_EQ(f.size(), 1048576u);
  EXPECT_EQ(u32(f, 0), 1048576u);  // fileSize
  EXPECT_EQ(u32(f, 4), 0u);        // currentRoot
  EXPECT_EQ(u32(f, 8), 1u);        // dirtyFlag
  EXPECT_EQ(u32(f, 12), 1u);       // initializedFlag
  // Each root is six words from offset 16. The two roots name the same two indices in opposite
  // order, and field 2 is the index capacity, as the edge-case test reads it.
  const uint32_t roots[2][6] = {{4096, 266240, 65536, 65536, 8194, 0}, {266240, 4096, 65536, 65536, 8194, 0}};
  for (int r = 0; r < 2; r++) {
    for (int k = 0; k < 6; k++) EXPECT_EQ(u32(f, 16 + 24 * r + 4 * k), roots[r][k]) << "root " << r << " field " << k;
  }
  // Words 64 and 68 hold the format version 2.86 that the version errors quote. The header ends at
  // byte 72, and the rest of the first page stays zero.
  EXPECT_EQ(u32(f, 64), 2u);
  EXPECT_EQ(u32(f, 68), 86u);
  for (size_t i = 72; i < 4096; i++) ASSERT_EQ(f[i], 0) << i;

  const uint32_t metatable = 536576;
  // Both indices start identical. Id 1 points to the metatable row, and ids 2 and 3 point to the
  // two bitmap pages with their low bit set. Id 0 and ids 4 to 8193 all hold one shared word.
  for (uint32_t idx : {4096u, 266240u}) {
    EXPECT_EQ(u32(f, idx + 0), 0x80000000u);
    EXPECT_EQ(u32(f, idx + 4), metatable);
    EXPECT_EQ(u32(f, idx + 8), 528384u + 1);
    EXPECT_EQ(u32(f, idx + 12), 532480u + 1);
    for (uint32_t id = 4; id < 8194; id++) ASSERT_EQ(u32(f, idx + 4 * id), 0x80000000u) << id;
  }
  // Bitmap: everything below the end of the second bitmap page, then the
  // metatable's 62 quanta (985 bytes rounded up to 992).
  const size_t bitmap = 528384;
  // The 992 bytes of the metatable are 62 quanta, so a quantum is 16 bytes. The 536576 bytes below
  // the metatable are then 33536 bits, which is 4192 whole bytes.
  for (size_t i = 0; i < 4192; i++) ASSERT_EQ(uint8_t(f[bitmap + i]), 0xFF) << i;
  for (size_t i = 4192; i < 4199; i++) EXPECT_EQ(uint8_t(f[bitmap + i]), 0xFF) << i;
  // The 62 metatable quanta add 7 full bytes (56 bits) plus the 6 low bits of byte 4199, hence
  // 0x3F.
  EXPECT_EQ(uint8_t(f[bitmap + 4199]), 0x3F);
  for (size_t i = 4200; i < 8192; i++) ASSERT_EQ(f[bitmap + i], 0) << i;
  db.close();
}

// The metatable row describes its own layout: a 48-byte fixed part, then 16 field descriptors of
// 44 bytes each, then their strings. The fixed parts make 752 bytes. The strings add 233: every
// name with its terminator, "Metatable" included, plus one byte for each of the 32 empty strings.
TEST(NewFile, MetatableDescribesItself) {
  qbtest::TempDir dir;
  storagetest::BareDatabase db;
  ASSERT_TRUE(db.openFile("Quillbay", "Quillbay.vxl"));
  std::vector<char> f = readFile("Quillbay.vxl");
  const size_t row = 536576;
  EXPECT_EQ(u32(f, row + 0), 985u);  // recordSize
  EXPECT_EQ(u32(f, row + 4), 0u);
  EXPECT_EQ(u32(f, row + 8), 0u);
  EXPECT_EQ(u32(f, row + 12), 10u);
  // A string field is a length word followed by an offset counted from the start of the row or
  // descriptor that holds it. The length 10 counts "Metatable" and its terminator.
  EXPECT_EQ(cstr(f, row + u32(f, row + 16)), "Metatable");
  EXPECT_EQ(u32(f, row + 20), 16u);
  EXPECT_EQ(u32(f, row + 24), 48u);
  EXPECT_EQ(u32(f, row + 28), 48u);  // fixedSize
  EXPECT_EQ(u32(f, row + 32), 0u);   // nRows
  EXPECT_EQ(u32(f, row + 36), 5u);   // nColumns
  EXPECT_EQ(u32(f, row + 40), 0u);
  EXPECT_EQ(u32(f, row + 44), 0u);
  // The fields are listed as name, type, size, offset. Each descriptor stores them in a different
  // order: type at +24, offset at +28 and size at +32.
  struct Want {
    const char* name;
    uint32_t type, size, offset;
  };
  const Want want[] = {
      {"name", 7, 8, 12},           {"fields", 9, 8, 20},           {"fields[]", 19, 44, 0},
      {"fields[].name", 7, 8, 0},   {"fields[].tableName", 7, 8, 8}, {"fields[].inverse", 7, 8, 16},
      {"fields[].type", 3, 4, 24},  {"fields[].offset", 3, 4, 28},  {"fields[].size", 3, 4, 32},
      {"fields[].hashTable", 8, 4, 36}, {"fields[].tTree", 8, 4, 40}, {"fixedSize", 3, 4, 28},
      {"nRows", 3, 4, 32},          {"nColumns", 3, 4, 36},          {"firstRow", 8, 4, 40},
      {"lastRow", 8, 4, 44},
  };
  for (int i = 0; i < 16; i++) {
    // Descriptor i begins after the 48-byte fixed part, so the last one ends at 48 + 16 * 44 =
    // 752.
    size_t e = row + 48 + 44 * i;
    SCOPED_TRACE(want[i].name);
    EXPECT_EQ(u32(f, e + 0), std::strlen(want[i].name) + 1);
    EXPECT_EQ(cstr(f, e + u32(f, e + 4)), want[i].name);
    // The table-name and inverse strings of every descriptor are empty, so their length 1 is the
    // terminator alone.
    EXPECT_EQ(u32(f, e + 8), 1u);
    EXPECT_EQ(cstr(f, e + u32(f, e + 12)), "");
    EXPECT_EQ(u32(f, e + 16), 1u);
    EXPECT_EQ(u32(f, e + 24), want[i].type);
    EXPECT_EQ(u32(f, e + 28), want[i].offset);
    EXPECT_EQ(u32(f, e + 32), want[i].size);
    EXPECT_EQ(u32(f, e + 36), 0u);
    EXPECT_EQ(u32(f, e + 40), 0u);
  }
  EXPECT_EQ(storagetest::auditSpace(db), "");
  db.close();
}

// The capacity rounds the index size up to a multiple of 1024: 100 rounds to 9 * 1024 = 9216, and
// 100000 to 98 * 1024 = 100352. The file size rounds up to a multiple of 524288: 1048577 gives 3 *
// 524288 = 1572864.
TEST(NewFile, InitialSizeAndIndexSizeEdgeCases) {
  struct Case {
    size_t initialSize, indexSize;
    uint32_t capacity, fileSize;
  };
  const Case cases[] = {
      {1048576, 100, 9216, 1048576},     // index below 8194 rounds up to 9216
      {0, 65536, 65536, 1048576},        // 0 means 1 MiB
      {0, 100000, 100352, 2097152},      // the index needs more than 1 MiB
      {1048577, 65536, 65536, 1572864},  // rounded up to 512 KiB
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.indexSize);
    qbtest::TempDir dir;
    storagetest::BareDatabase db(dbDatabase::dbAllAccess, c.initialSize, 4194304, c.indexSize, 1);
    ASSERT_TRUE(db.openFile("t", "t.vxl"));
    std::vector<char> f = readFile("t.vxl");
    EXPECT_EQ(f.size(), c.fileSize);
    EXPECT_EQ(u32(f, 0), c.fileSize);
    EXPECT_EQ(u32(f, 16 + 8), c.capacity);
    // Root 1's first word is the second index, placed right after the first. In the first case
    // that is 4096 + 4 * 9216 = 40960.
    EXPECT_EQ(u32(f, 40 + 0), 4096 + 4 * c.capacity);
    EXPECT_EQ(storagetest::auditSpace(db), "");
    db.close();
  }
}

// Closing a new file clears only the dirty flag. A later open and close of that clean file leaves
// every byte as it was.
TEST(NewFile, ReopenFindsItInitialisedAndCloseClearsDirtyFlag) {
  qbtest::TempDir dir;
  {
    storagetest::BareDatabase db;
    ASSERT_TRUE(db.openFile("t", "t.vxl"));
    db.close();
  }
  std::vector<char> f = readFile("t.vxl");
  EXPECT_EQ(u32(f, 8), 0u);
  EXPECT_EQ(u32(f, 12), 1u);
  storagetest::BareDatabase db;
  ASSERT_TRUE(db.openFile("t", "t.vxl"));
  // Lock-file byte 0 is free once the open returns. Byte 1 stays held while the database is
  // attached and is freed by close.
  EXPECT_FALSE(storagetest::lockByteHeld("t.vxl.lock", 0));  // initialisation over
  EXPECT_TRUE(storagetest::lockByteHeld("t.vxl.lock", 1));   // attached
  EXPECT_EQ(storagetest::auditSpace(db), "");
  db.close();
  EXPECT_FALSE(storagetest::lockByteHeld("t.vxl.lock", 1));
  EXPECT_EQ(readFile("t.vxl"), f);
}

// Every open error: the message on the standard error stream, false, and the
// file left as it was.
TEST(OpenErrors, DamagedFilesAreRefusedAndLeftUnchanged) {
  // `damage` edits the image of a freshly closed file. `message` is the exact text expected on the
  // standard error stream, line feed included.
  struct Case {
    const char* what;
    dbDatabase::dbAccessType access;
    std::function<void(std::vector<char>&)> damage;
    const char* message;
  };
  // One version case writes 0xdeadbeef, which the message prints as the unsigned decimal
  // 3735928559.
  const Case cases[] = {
      {"root index 2", dbDatabase::dbAllAccess, [](std::vector<char>& f) { put32(f.data(), 4, 2); },
       "Database file was corrupted: invalid root index\n"},
      {"clean file with another size", dbDatabase::dbAllAccess,
       [](std::vector<char>& f) { f.resize(f.size() + 4096, 0); },
       "Database file was corrupted: file size in header differs from actual file size\n"},
      {"dirty file read-only", dbDatabase::dbReadOnly, [](std::vector<char>& f) { put32(f.data(), 8, 1); },
       "Can not open dirty file in read only moode\n"},
      {"uninitialised file read-only", dbDatabase::dbReadOnly, [](std::vector<char>& f) { put32(f.data(), 12, 0); },
       "Can not open uninitialized file in read only mode\n"},
      {"zeroed first page", dbDatabase::dbAllAccess,
       [](std::vector<char>& f) { std::fill(f.begin(), f.begin() + 4096, 0); },
       "Database file was corrupted: invalid initialization flag 0\n"},
      {"another major format version", dbDatabase::dbAllAccess,
       [](std::vector<char>& f) { put32(f.data(), kHdrFormatMajor, 0xdeadbeef); },
       "Database file was corrupted: format version 3735928559.86 is not this engine's 2.86\n"},
      {"another minor format version, dirty", dbDatabase::dbAllAccess,
       [](std::vector<char>& f) {
         // The dirty flag is set as well, and the version error is still what the open reports.
         put32(f.data(), kHdrFormatMinor, 87);
         put32(f.data(), kHdrDirtyFlag, 1);
       },
       "Database file was corrupted: format version 2.87 is not this engine's 2.86\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qbtest::TempDir dir;
    {
      storagetest::BareDatabase db;
      // Each case starts from a new, cleanly closed file in a directory of its own.
      ASSERT_TRUE(db.openFile("t", "t.vxl"));
      db.close();
    }
    std::vector<char> f = readFile("t.vxl");
    c.damage(f);
    storagetest::writeFile("t.vxl", f);
    storagetest::BareDatabase db(c.access);
    qbtest::ErrorLines errorLines;
    EXPECT_FALSE(db.openFile("t", "t.vxl"));
    EXPECT_EQ(errorLines.take(), c.message);
    // A refused open leaves the object unopened and the file byte for byte as written.
    EXPECT_FALSE(db.isOpened());
    EXPECT_EQ(readFile("t.vxl"), f);
    // Neither the initialisation lock nor an attachment is left behind.
    for (off_t at : {0, 1, 2}) EXPECT_FALSE(storagetest::lockByteHeld("t.vxl.lock", at)) << at;
  }
}

// The free ids of the committed index form one list from its root's head,
// checked at the open: a loop, a link to a live id, or two free ids linking
// to one are refused.
TEST(OpenErrors, ABrokenListOfFreeIdsIsRefused) {
  qbtest::TempDir dir;
  oid_t live = 0, freed[3] = {};
  {
    storagetest::BareDatabase db;
    ASSERT_TRUE(db.openFile("t", "t.vxl"));
    ASSERT_TRUE(db.acquireLock(dbDatabase::writeLock));
    live = storagetest::newRow(db, 64, 'l');
    for (oid_t& id : freed) id = storagetest::newRow(db, 64, 'f');
    db.commit();
    ASSERT_TRUE(db.acquireLock(dbDatabase::writeLock));
    for (oid_t id : freed) storagetest::removeRow(db, id);  // the list runs freed[2], freed[1], freed[0]
    db.commit();
    db.close();
  }
  const std::vector<char> image = readFile("t.vxl");
  // The committed index is found through the current root's index-offset field. Entry `id` then
  // lies at index + 4 * id, which the damage below overwrites.
  const uint32_t index = u32(image, rootField(int(u32(image, kHdrCurrentRoot)), kRootIndexOffset));
  // The root's list head is the last id removed.
  ASSERT_EQ(u32(image, rootField(int(u32(image, kHdrCurrentRoot)), kRootFreeIdList)), freed[2]);
  struct Case {
    const char* what;
    oid_t at, linksTo, brokenAt;
  };
  // `brokenAt` is the id the open names. In the loop, freed[0] leads back to freed[2], which is
  // then met twice. In the third case freed[2] skips freed[1], so freed[1] and freed[2] both link
  // to freed[0].
  const Case cases[] = {
      {"a loop back to the head", freed[0], freed[2], freed[2]},
      {"a link to a live id", freed[1], live, live},
      {"two links to one id", freed[2], freed[0], freed[0]},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<char> f = image;
    put32(f.data(), kHdrDirtyFlag, 1);  // only the committed index is looked at
    // Each case copies the clean image, so exactly one entry differs.
    put32(f.data(), index + 4 * c.at, kFreeEntry | c.linksTo);
    storagetest::writeFile("t.vxl", f);
    storagetest::BareDatabase db;
    qbtest::ErrorLines errorLines;
    EXPECT_FALSE(db.openFile("t", "t.vxl"));
    EXPECT_EQ(errorLines.take(), "Database file was corrupted: free object id list is broken at " +
                                     std::to_string(c.brokenAt) + "\n");
  }
}

// Only a missing file is created: an existing file too short for a header
// (an empty one too) is refused as it is, whatever the access.
TEST(OpenErrors, AnEmptyOrShortFileIsRefusedAndLeftAsItIs) {
  std::vector<char> header;
  {
    qbtest::TempDir dir;
    storagetest::BareDatabase db;
    ASSERT_TRUE(db.openFile("t", "t.vxl"));
    db.close();
    header = readFile("t.vxl");
    // `header` keeps the first kHeaderSize bytes of a good file, and each case writes a prefix of
    // it.
    header.resize(kHeaderSize);
  }
  struct Case {
    const char* what;
    dbDatabase::dbAccessType access;
    size_t length;
    const char* message;
  };
  const Case cases[] = {
      {"empty", dbDatabase::dbAllAccess, 0, "Database file was corrupted: the file is empty\n"},
      {"empty, read-only", dbDatabase::dbReadOnly, 0, "Database file was corrupted: the file is empty\n"},
      {"a header cut short", dbDatabase::dbAllAccess, 40,
       "Database file was corrupted: the file holds 40 bytes, fewer than its 72-byte header\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qbtest::TempDir dir;
    const std::vector<char> f(header.begin(), header.begin() + std::ptrdiff_t(c.length));
    storagetest::writeFile("t.vxl", f);
    storagetest::BareDatabase db(c.access);
    qbtest::ErrorLines errorLines;
    EXPECT_FALSE(db.openFile("t", "t.vxl"));
    EXPECT_EQ(errorLines.take(), c.message);
    EXPECT_EQ(readFile("t.vxl"), f);
    // The standalone file check returns the open's message without its line feed.
    EXPECT_EQ(dbCheckDatabaseFile("t.vxl"), std::string(c.message, std::strlen(c.message) - 1));
  }
}

// A header that holds only the size 1 MiB and version 2.86, with everything else zero including
// the initialised flag, is initialised again. This holds whether the file is 72 bytes long or 1
// MiB.
TEST(OpenErrors, InterruptedCreationIsInitialisedAgain) {
  // What a creation leaves when it stops before or after extending the file:
  // the provisional header alone, or followed by zeros.
  for (size_t length : {size_t(kHeaderSize), size_t(1048576)}) {
    SCOPED_TRACE(length);
    qbtest::TempDir dir;
    std::vector<char> f(length, 0);
    put32(f.data(), 0, 1048576);
    put32(f.data(), 64, 2);
    put32(f.data(), 68, 86);
    storagetest::writeFile("t.vxl", f);
    storagetest::BareDatabase db;
    ASSERT_TRUE(db.openFile("t", "t.vxl"));
    EXPECT_EQ(dbInternal(db).header(kHdrInitializedFlag), 1u);
    // The 72-byte file is grown to the size its header names.
    EXPECT_EQ(db.fileSize(), 1048576u);
    EXPECT_EQ(storagetest::auditSpace(db), "");
    db.close();
  }
}

// One damaged word in the header of a database that holds data: the open
// refuses it as it is, whatever the initialised flag reads, and initialises
// nothing over it.
TEST(OpenErrors, AnInitialisedFlagOfZeroOrTwoInADatabaseWithDataIsRefused) {
  for (uint32_t flag : {0u, 2u}) {
    SCOPED_TRACE(flag);
    qbtest::TempDir dir;
    {
      storagetest::BareDatabase db;
      ASSERT_TRUE(db.openFile("t", "t.vxl"));
      // Commits until the header names root 0, the root of a new file.
      do {
        // The do-while commits at least once, so at least one row exists besides the reserved ids.
        ASSERT_TRUE(db.acquireLock(dbDatabase::writeLock));
        storagetest::newRow(db, 100, 's');
        db.commit();
      } while (dbInternal(db).header(kHdrCurrentRoot) != 0);
      db.close();
    }
    std::vector<char> f = readFile("t.vxl");
    put32(f.data(), kHdrInitializedFlag, flag);
    storagetest::writeFile("t.vxl", f);
    storagetest::BareDatabase db;
    qbtest::ErrorLines errorLines;
    EXPECT_FALSE(db.openFile("t", "t.vxl"));
    EXPECT_EQ(errorLines.take(),
              "Database file was corrupted: invalid initialization flag " + std::to_string(flag) + "\n");
    // The refused open wrote nothing, not even the dirty flag.
    EXPECT_EQ(readFile("t.vxl"), f);
  }
}

// The same clear flag over a dirty file with nothing beyond the reserved ids is initialised again.
// The same header over a file that holds data is refused.
TEST(OpenErrors, ACreationStoppedBeforeItsFlagIsInitialisedAgain) {
  qbtest::TempDir dir;
  {
    storagetest::BareDatabase db;
    ASSERT_TRUE(db.openFile("t", "t.vxl"));
    db.close();
  }
  // Everything but the last step of a creation: no object beyond the
  // reserved ids, the flag still clear.
  std::vector<char> f = readFile("t.vxl");
  put32(f.data(), kHdrInitializedFlag, 0);
  put32(f.data(), kHdrDirtyFlag, 1);
  storagetest::writeFile("t.vxl", f);
  storagetest::BareDatabase db;
  ASSERT_TRUE(db.openFile("t", "t.vxl"));
  EXPECT_EQ(dbInternal(db).header(kHdrInitializedFlag), 1u);
  EXPECT_EQ(storagetest::auditSpace(db), "");
  db.close();
}

// The line written for each kind, whether it throws, and the text a catcher reads: what() is the
// line without its line feed, and a kind that writes nothing still says what happened.
TEST(ErrorKinds, LinesAndWhetherTheyThrow) {
  // `line` is what reportError writes to the standard error stream, and `throws` says whether it
  // throws. `what` is the text of a dbException built from the same kind, message and argument.
  struct Case {
    int kind;
    const char* message;
    int argument;
    const char* line;
    bool throws;
    const char* what;
  };
  // A null message with checkFailed writes nothing yet throws. badQuery appends " in position" and
  // its argument. Kind 42 writes nothing and does not throw, yet its what() names its number.
  const Case cases[] = {
      {checkFailed, nullptr, 0, "", true, "Database consistency check failed"},
      {checkFailed, "Database file was corrupted: row 9 lies outside the file", 0,
       "Database file was corrupted: row 9 lies outside the file\n", true,
       "Database file was corrupted: row 9 lies outside the file"},
      {badQuery, "Unexpected token", 7, "Unexpected token in position 7\n", false, "Unexpected token in position 7"},
      {arithmeticFault, "Division by zero", 0, "Division by zero\n", true, "Division by zero"},
      {indexOutOfBounds, nullptr, 5, "Index 5 is out of range\n", true, "Index 5 is out of range"},
      {openFailed, "Failed to open database monitor", 0, "Failed to open database monitor\n", false,
       "Failed to open database monitor"},
      {fileFault, "Failed to extend file", 28, "Failed to extend file: No space left on device\n", true,
       "Failed to extend file: No space left on device"},
      {noMemory, nullptr, 4096, "Not enough memory: failed to allocate 4096 bytes\n", true,
       "Not enough memory: failed to allocate 4096 bytes"},
      {upgradeDeadlock, nullptr, 0, "Deadlock is caused by upgrading shared locks to exclusive", true,
       "Deadlock is caused by upgrading shared locks to exclusive"},
      {nullReference, nullptr, 0, "Null object reference is accessed\n", true, "Null object reference is accessed"},
      {lockLost, nullptr, 0, "Lock is revoked by some other client", true, "Lock is revoked by some other client"},
      {fileSizeLimit, nullptr, 0, "", false, "Database file size limit is reached"},
      {inverseMismatch, "x", 0, "x\n", false, "x"},
      {readOnlyDatabase, nullptr, 0, "Attempt to modify readonly database", true, "Attempt to modify readonly database"},
      {42, "ignored", 0, "", false, "Database error 42"},
  };
  dbDatabase db;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    qbtest::ErrorLines errorLines;
    bool threw = false;
    try {
      db.reportError(c.kind, c.message, c.argument);
    } catch (const std::exception& caught) {
      threw = true;
      // Anything thrown must be a dbException carrying the kind, argument and message passed in. A
      // null message stays null, which EXPECT_STREQ treats as equal to null.
      const auto* e = dynamic_cast<const dbException*>(&caught);
      ASSERT_NE(e, nullptr);
      EXPECT_EQ(e->getErrCode(), c.kind);
      EXPECT_EQ(e->getArg(), c.argument);
      EXPECT_STREQ(e->getMsg(), c.message);
    }
    EXPECT_EQ(errorLines.take(), c.line);
    EXPECT_EQ(threw, c.throws);
    // what() is checked on a separately built exception, so the check covers the kinds that do not
    // throw as well.
    EXPECT_STREQ(dbException(c.kind, c.message, c.argument).what(), c.what);
  }
  // dbFormatError joins the message and the given error text with ": " and ends the line with a
  // line feed.
  EXPECT_EQ(dbFormatError(fileFault, "Failed to extend file", 28, "No space left on device"),
            "Failed to extend file: No space left on device\n");
}

}  // namespace
