// Space allocation, object ids, commit and rollback of the storage core.
#include <gtest/gtest.h>

#include "engine286/database_internal.h"
#include "storage_support.h"
#include "temp_dir.h"
#include "error_lines.h"

using namespace dbLayout;

namespace {

// Fixture for each test: a bare database on "t.vxl", opened and write-locked before the test body
// runs. dir is declared before db, so db is destroyed first.
class Storage : public testing::Test {
 protected:
  void SetUp() override {
    // Tests call allocation routines directly, so the write lock must already be held when the
    // body starts.
    ASSERT_TRUE(db.openFile("t", "t.vxl"));
    ASSERT_TRUE(db.acquireLock(dbDatabase::writeLock));
  }
  void TearDown() override {
    // Some tests close the database themselves, as the read-only test does, so close is called
    // only if it is still open.
    if (db.isOpened()) db.close();
  }
  oid_t newRow(uint32_t size, char fill) { return storagetest::newRow(db, size, fill); }
  void removeRow(oid_t id) { storagetest::removeRow(db, id); }
  char rowFill(oid_t id) { return storagetest::fillOf(db, id); }

  qbtest::TempDir dir;
  storagetest::BareDatabase db;
};

// Sizes that are multiples of 4096 start on a page boundary. Other sizes only need the 16-byte
// quantum. 4080 is 255 quanta but not a whole page, so the second 4080-byte block starts exactly
// 4080 bytes after the first.
TEST_F(Storage, PageSizedObjectsArePageAlignedAndSmallOnesQuantumAligned) {
  offs_t small = dbInternal(db).allocateSpace(40);
  offs_t odd = dbInternal(db).allocateSpace(4080);
  offs_t odd2 = dbInternal(db).allocateSpace(4080);
  for (uint32_t size : {4096u, 8192u, 4096u}) EXPECT_EQ(dbInternal(db).allocateSpace(size) % 4096, 0u) << size;
  EXPECT_EQ(small % 16, 0u);
  EXPECT_EQ(odd % 16, 0u);
  EXPECT_EQ(odd2, odd + 4080);  // right behind, not page-aligned
}

TEST_F(Storage, FreedSpaceIsAllocatedAgain) {
  offs_t a = dbInternal(db).allocateSpace(100);
  offs_t b = dbInternal(db).allocateSpace(100);
  // A third block after b, so that b is not the last allocation when it is freed.
  dbInternal(db).allocateSpace(100);
  dbInternal(db).freeSpace(a, 100);
  EXPECT_EQ(dbInternal(db).allocateSpace(100), a);
  dbInternal(db).freeSpace(b, 100);
  // A 64-byte request fits into the freed 100-byte hole at b and takes it.
  EXPECT_EQ(dbInternal(db).allocateSpace(64), b);
  offs_t page = dbInternal(db).allocateSpace(4096);
  dbInternal(db).freeSpace(page, 4096);
  EXPECT_EQ(dbInternal(db).allocateSpace(4096), page);
}

// Ids are released in the order a, c, b and handed out again as b, c, a. Once that list is empty,
// the next new id is c + 1. The first user id is 8194.
TEST_F(Storage, FreedIdsAreReusedLastFreedFirst) {
  oid_t a = dbInternal(db).newObjectIds(1), b = dbInternal(db).newObjectIds(1), c = dbInternal(db).newObjectIds(1);
  EXPECT_EQ(a, 8194u);
  EXPECT_EQ(b, a + 1);
  dbInternal(db).releaseObjectIds(a, 1);
  dbInternal(db).releaseObjectIds(c, 1);
  dbInternal(db).releaseObjectIds(b, 1);
  EXPECT_EQ(dbInternal(db).newObjectIds(1), b);
  EXPECT_EQ(dbInternal(db).newObjectIds(1), c);
  EXPECT_EQ(dbInternal(db).newObjectIds(1), a);
  EXPECT_EQ(dbInternal(db).newObjectIds(1), c + 1);
}

// 40 rows of 40000 bytes make 1,600,000 bytes, so the file must grow to at least 2 MiB (2097152).
TEST_F(Storage, GrowthPastOneMegabyteAddsBitmapPagesAndANewMapping) {
  uint32_t generation = dbInternal(db).mappingGeneration();
  char* base = dbInternal(db).baseAddress();
  std::vector<oid_t> rows;
  for (int i = 0; i < 40; i++) rows.push_back(newRow(40000, char('a' + i % 26)));
  EXPECT_GE(db.fileSize(), 2097152u);
  EXPECT_NE(dbInternal(db).mappingGeneration(), generation);
  EXPECT_EQ(dbInternal(db).baseAddress(), base);  // growth never moves the image
  int pages = 0;
  // Counts the consecutive used entries from kFirstBitmapPageId, stopping at the first free entry
  // or at kFirstUserId.
  for (uint32_t p = kFirstBitmapPageId; p < kFirstUserId && !(dbInternal(db).objectEntry(p) & kFreeEntry); p++) pages++;
  EXPECT_GE(pages, 2 + 9);
  db.commit();
  for (size_t i = 0; i < rows.size(); i++) EXPECT_EQ(rowFill(rows[i]), char('a' + i % 26));
  EXPECT_EQ(storagetest::auditSpace(db), "");
  // Closing and reopening shows the rows and the bitmap pages were written, not just mapped.
  db.close();
  ASSERT_TRUE(db.openFile("t", "t.vxl"));
  ASSERT_TRUE(db.acquireLock(dbDatabase::writeLock));
  for (size_t i = 0; i < rows.size(); i++) EXPECT_EQ(rowFill(rows[i]), char('a' + i % 26));
  EXPECT_EQ(storagetest::auditSpace(db), "");
}

// A hole on an earlier bitmap page does not move the start position back; the
// wrap-around pass finds it before the bitmap is extended.
TEST_F(Storage, HoleOnAnEarlierBitmapPageIsFoundBeforeTheBitmapGrows) {
  // Records where the object index array sits before the index doubles, because that array becomes
  // the hole the test looks for.
  const offs_t oldIndex = dbInternal(db).root(dbInternal(db).workingRoot(), kRootIndexOffset);
  oid_t block = dbInternal(db).newObjectIds(65536);  // the index doubles; its old array is freed at once
  // The reserved ids are marked free so that they hold no rows.
  for (uint32_t i = 0; i < 65536; i++) dbInternal(db).setEntry(block + i, kFreeEntry);
  // The hole must lie within the space covered by the first bitmap page for the test to mean
  // anything.
  ASSERT_LT(oldIndex, kBitmapPageCoverage);
  // The number of bitmap pages is the run of used entries starting at kFirstBitmapPageId.
  auto bitmapPages = [this] {
    uint32_t n = 0;
    while (!(dbInternal(db).objectEntry(kFirstBitmapPageId + n) & kFreeEntry)) n++;
    return n;
  };
  const uint32_t pages = bitmapPages();
  oid_t first = newRow(1000, 'a');
  EXPECT_GE(db.objectEntry(first), kBitmapPageCoverage);  // the start position lies past the hole
  offs_t reused = 0;
  // Allocates 1000-byte rows until one lands below the first page's coverage, at most 20000 times.
  // After each row the test checks that the bitmap has not gained a page.
  for (int i = 0; i < 20000 && reused == 0; i++) {
    oid_t id = newRow(1000, 'b');
    if (db.objectEntry(id) < kBitmapPageCoverage) reused = db.objectEntry(id);
    ASSERT_EQ(bitmapPages(), pages) << i;
  }
  EXPECT_EQ(reused, oldIndex);
  db.commit();
  // A read lock is taken for the audit, because the commit released the write lock.
  ASSERT_TRUE(db.acquireLock(dbDatabase::readLock));
  EXPECT_EQ(storagetest::auditSpace(db), "");
}

// The longest free run of a bitmap page, which a scan after an open trusts
// to skip pages without room: runs at either end, across bytes and words,
// and single free quanta.
TEST(BitmapRuns, TheLongestFreeRunOfAPageIsCountedExactly) {
  // Each case lists runs of clear bits to carve into a page whose bits are all set, plus the
  // expected longest run.
  struct Case {
    const char* what;
    std::vector<std::pair<uint32_t, uint32_t>> free;  // runs of clear bits: first quantum, count
    uint32_t longest;
  };
  // There is one bit per quantum, so a page describes kPageSize * 8 quanta.
  const uint32_t all = kPageSize * 8;
  const Case cases[] = {
      {"all used", {}, 0},
      {"all free", {{0, all}}, all},
      {"the first quantum", {{0, 1}}, 1},
      {"the last quantum", {{all - 1, 1}}, 1},
      {"inside a byte", {{3, 4}}, 4},
      {"across a byte", {{6, 5}}, 5},
      {"across a word", {{60, 9}}, 9},
      {"a whole word and its neighbours' ends", {{120, 72}}, 72},
      {"the end of the page", {{all - 300, 300}}, 300},
      {"the longer of two", {{10, 20}, {100, 21}, {500, 19}}, 21},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> page(kPageSize, 0xFF);
    for (const auto& [first, count] : c.free) {
      // Quantum q is bit q % 8 of byte q / 8. For example, the run {6, 5} clears bits 6 and 7 of
      // byte 0 and bits 0 to 2 of byte 1.
      for (uint32_t q = first; q < first + count; q++) page[q / 8] &= uint8_t(~(1u << (q % 8)));
    }
    EXPECT_EQ(dbLongestFreeRun(page.data()), c.longest);
  }
}

TEST_F(Storage, CommitKeepsAndRollbackUndoes) {
  oid_t kept = newRow(64, 'k');
  oid_t replaced = newRow(64, 'r');
  oid_t removed = newRow(64, 'x');
  db.commit();
  // Every commit and rollback here is followed by a new lock before the next change.
  ASSERT_TRUE(db.acquireLock(dbDatabase::writeLock));
  const uint32_t used = db.usedEntries();
  removeRow(removed);
  removeRow(replaced);
  oid_t added = newRow(200, 'n');
  // The row removed last gives up its id first, so the new 200-byte row takes the id of replaced.
  EXPECT_EQ(added, replaced);  // last freed first
  db.rollback();
  ASSERT_TRUE(db.acquireLock(dbDatabase::writeLock));
  // Rollback puts back the used-entry count and the old contents of every row, including the one
  // whose id was reused.
  EXPECT_EQ(db.usedEntries(), used);
  EXPECT_EQ(rowFill(kept), 'k');
  EXPECT_EQ(rowFill(replaced), 'r');
  EXPECT_EQ(rowFill(removed), 'x');
  EXPECT_EQ(storagetest::auditSpace(db), "");
  removeRow(removed);
  db.commit();
  ASSERT_TRUE(db.acquireLock(dbDatabase::writeLock));
  // Only a committed removal leaves kFreeEntry set in the entry.
  EXPECT_TRUE(dbInternal(db).objectEntry(removed) & kFreeEntry);
  EXPECT_EQ(storagetest::auditSpace(db), "");
}

// Two commits with nothing to do, one under a write lock and one under a read lock, must leave the
// first 4096 bytes identical.
TEST_F(Storage, CommitWithoutChangesLeavesTheHeaderAlone) {
  newRow(64, 'a');
  db.commit();
  std::vector<char> before = storagetest::readFile("t.vxl");
  ASSERT_TRUE(db.acquireLock(dbDatabase::writeLock));
  db.commit();
  ASSERT_TRUE(db.acquireLock(dbDatabase::readLock));
  db.commit();
  std::vector<char> after = storagetest::readFile("t.vxl");
  EXPECT_TRUE(std::equal(before.begin(), before.begin() + 4096, after.begin()));
}

TEST_F(Storage, TransactionThatDoublesTheIndexCommits) {
  const int c0 = int(dbInternal(db).header(kHdrCurrentRoot));
  oid_t first = newRow(32, 'f');
  const uint32_t many = 65536;
  oid_t block = dbInternal(db).newObjectIds(many);
  for (uint32_t i = 0; i < many; i++) dbInternal(db).setEntry(block + i, kFreeEntry);  // reserved, unused
  oid_t last = newRow(32, 'l');
  // The 65536 reserved ids plus the existing entries push the working index capacity from 65536 to
  // 131072.
  EXPECT_EQ(dbInternal(db).root(dbInternal(db).workingRoot(), kRootIndexCapacity), 131072u);
  db.commit();
  const int c = int(dbInternal(db).header(kHdrCurrentRoot));
  EXPECT_NE(c, c0);
  // After the commit, each root's shadow index fields name the other root's index, for both r and
  // 1 - r.
  for (int r = 0; r < 2; r++) {
    EXPECT_EQ(dbInternal(db).root(r, kRootIndexCapacity), 131072u);
    EXPECT_EQ(dbInternal(db).root(r, kRootShadowIndexOffset), dbInternal(db).root(1 - r, kRootIndexOffset));
    EXPECT_EQ(dbInternal(db).root(r, kRootShadowIndexCapacity), dbInternal(db).root(1 - r, kRootIndexCapacity));
  }
  ASSERT_TRUE(db.acquireLock(dbDatabase::writeLock));
  EXPECT_EQ(rowFill(first), 'f');
  EXPECT_EQ(rowFill(last), 'l');
  EXPECT_EQ(storagetest::auditSpace(db), "");
  db.close();
  ASSERT_TRUE(db.openFile("t", "t.vxl"));
  ASSERT_TRUE(db.acquireLock(dbDatabase::writeLock));
  EXPECT_EQ(rowFill(last), 'l');
  EXPECT_EQ(storagetest::auditSpace(db), "");
}

TEST_F(Storage, RollbackOfATransactionThatDoubledTheIndexRestoresIt) {
  oid_t kept = newRow(32, 'k');
  db.commit();
  ASSERT_TRUE(db.acquireLock(dbDatabase::writeLock));
  removeRow(kept);
  // The removed id becomes the head of the working root's free id list. The rollback that follows
  // must clear it.
  const uint32_t freeList = dbInternal(db).root(dbInternal(db).workingRoot(), kRootFreeIdList);
  EXPECT_EQ(freeList, kept);
  db.rollback();
  ASSERT_TRUE(db.acquireLock(dbDatabase::writeLock));
  const int w = dbInternal(db).workingRoot();
  const uint32_t used = db.usedEntries();
  removeRow(kept);
  // 70000 ids force the index to double inside a transaction that is then rolled back.
  oid_t block = dbInternal(db).newObjectIds(70000);
  for (uint32_t i = 0; i < 70000; i++) dbInternal(db).setEntry(block + i, kFreeEntry);
  newRow(32, 'n');
  db.rollback();
  ASSERT_TRUE(db.acquireLock(dbDatabase::writeLock));
  // The working root gets back its 65536 capacity, its used count and an empty free list. Its
  // shadow again names the other root's index.
  EXPECT_EQ(dbInternal(db).root(w, kRootIndexCapacity), 65536u);
  EXPECT_EQ(dbInternal(db).root(w, kRootUsedEntries), used);
  EXPECT_EQ(dbInternal(db).root(w, kRootFreeIdList), 0u);
  EXPECT_EQ(dbInternal(db).root(w, kRootShadowIndexOffset), dbInternal(db).root(1 - w, kRootIndexOffset));
  EXPECT_EQ(rowFill(kept), 'k');
  EXPECT_EQ(storagetest::auditSpace(db), "");
  // A commit after that rollback still passes the space audit.
  newRow(32, 'z');
  db.commit();
  ASSERT_TRUE(db.acquireLock(dbDatabase::readLock));
  EXPECT_EQ(storagetest::auditSpace(db), "");
}

TEST_F(Storage, ObjectAddressRefusesEntriesThatAreNoRecord) {
  oid_t item = dbInternal(db).allocateInternalObject(kHashItemObject);
  oid_t freed = newRow(32, 'a');
  removeRow(freed);
  // Id 0, an internal hash item, a freed id and id 2 all throw from objectAddress.
  for (oid_t id : {oid_t(0), item, freed, oid_t(2)}) {
    EXPECT_THROW(db.objectAddress(id), dbException) << id;
  }
  // The internal address is the base plus the entry with its low three bits cleared, so entry
  // 0x1003 gives base + 0x1000.
  EXPECT_EQ(dbInternal(db).internalObjectAddress(item), dbInternal(db).baseAddress() + (dbInternal(db).objectEntry(item) & ~7u));
}

TEST_F(Storage, ReadOnlyDatabaseRefusesChanges) {
  // The file is committed and closed before the read-only handle opens it.
  db.commit();
  db.close();
  storagetest::BareDatabase ro(dbDatabase::dbReadOnly);
  ASSERT_TRUE(ro.openFile("t", "t.vxl"));
  // A read-only database refuses the write lock but grants a read lock.
  EXPECT_THROW(ro.acquireLock(dbDatabase::writeLock), dbException);
  ASSERT_TRUE(ro.acquireLock(dbDatabase::readLock));
  qbtest::ErrorLines errorLines;
  try {
    dbInternal(ro).markFileDirty();
    // This is reached only if markFileDirty returned without throwing.
    ADD_FAILURE() << "no exception";
  } catch (const dbException& e) {
    EXPECT_EQ(e.getErrCode(), readOnlyDatabase);
  }
  // ErrorLines collects the message the refusal logs.
  EXPECT_EQ(errorLines.take(), "Attempt to modify readonly database");
  ro.close();
}

}  // namespace
