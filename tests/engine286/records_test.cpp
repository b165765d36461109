// Insert, update and remove: row lists, id reuse, all-or-nothing failures and
// fetched strings across file growth.
#include <gtest/gtest.h>

#include <string>

#include "engine286/describers.h"
#include "engine286/database_internal.h"
#include "storage_support.h"
#include "table_support.h"
#include "temp_dir.h"
#include "error_lines.h"

namespace {

// Row type for every test here: key gets a hash index and day a T-tree, as the tests read key's
// hashTable and day's tTree; text has no index.
struct Note {
  int4 key = 0;
  int4 day = 0;
  const char* text = "";
  static dbTableDescriptor dbDescriptor;
  static dbFieldDescriptor* describeFields() {
    return dbFieldList(DB_FIELD(Note, key, HASHED), DB_FIELD(Note, day, INDEXED), DB_FIELD(Note, text, 0));
  }
};
DB_REGISTER(Note);

dbTableDescriptor* notes() { return &Note::dbDescriptor; }

// Inserts one Note and returns its id; day is key % 3, so keys 1, 2 and 3 get days 1, 2 and 0.
oid_t insert(dbDatabase& db, int key, const char* text = "") {
  Note n;
  n.key = key;
  n.day = key % 3;
  n.text = text;
  oid_t id;
  db.insertRecord(notes(), &id, &n);
  return id;
}

// Lists the row ids in order while checking the links both ways: each prevRow must be the id
// visited before it, 0 for the first, and lastRow and rowCount must agree with the walk. On an
// empty table prev stays 0, so lastRow is expected to be 0.
std::vector<oid_t> rowList(dbDatabase& db) {
  std::vector<oid_t> ids;
  oid_t prev = 0;
  for (oid_t id = db.firstRow(notes()); id != 0; id = db.nextRow(id)) {
    EXPECT_EQ(db.prevRow(id), prev);
    prev = id;
    ids.push_back(id);
  }
  EXPECT_EQ(db.lastRow(notes()), prev);
  EXPECT_EQ(db.rowCount(notes()), ids.size());
  return ids;
}

TEST(Records, RowListKeepsInsertionOrderThroughRemovals) {
  qbtest::TempDir dir;
  dbDatabase db;
  ASSERT_TRUE(db.openFile("t", "t.vxl"));
  oid_t a = insert(db, 1);
  EXPECT_EQ(db.firstRow(notes()), a);
  EXPECT_EQ(db.lastRow(notes()), a);
  oid_t b = insert(db, 2), c = insert(db, 3);
  EXPECT_EQ(rowList(db), (std::vector<oid_t>{a, b, c}));
  // Removing the middle row must link a and c directly to each other.
  db.removeRecord(notes(), b);
  EXPECT_EQ(rowList(db), (std::vector<oid_t>{a, c}));
  db.removeRecord(notes(), a);
  db.removeRecord(notes(), c);
  EXPECT_EQ(rowList(db), std::vector<oid_t>{});
  EXPECT_EQ(db.firstRow(notes()), 0u);
  db.close();
}

TEST(Records, RowListsAndIdReuseHoldAcrossCommitRollbackAndCrash) {
  qbtest::TempDir dir;
  std::vector<oid_t> committed;
  {
    dbDatabase db;
    ASSERT_TRUE(db.openFile("t", "t.vxl"));
    oid_t a = insert(db, 1), b = insert(db, 2), c = insert(db, 3);
    db.commit();
    // Within one open transaction the insert after removing b gets b's id back, yet the row goes
    // to the end of the list.
    db.removeRecord(notes(), b);
    oid_t d = insert(db, 4);
    EXPECT_EQ(d, b);  // the freed id comes back
    EXPECT_EQ(rowList(db), (std::vector<oid_t>{a, c, d}));
    // Rollback puts b back between a and c and drops d.
    db.rollback();
    EXPECT_EQ(rowList(db), (std::vector<oid_t>{a, b, c}));
    db.removeRecord(notes(), a);
    // After the rollback, e reuses a's freed id but is appended, so the committed order is b, c,
    // e.
    oid_t e = insert(db, 5);
    EXPECT_EQ(e, a);
    db.commit();
    committed = rowList(db);
    EXPECT_EQ(committed, (std::vector<oid_t>{b, c, e}));
    db.close();
  }
  // The child removes c and adds two rows, then kills itself before committing; the status 128 +
  // SIGKILL shows it reached the raise rather than returning 1 on a failed open.
  pid_t child = storagetest::runChild([&] {
    dbDatabase db;
    if (!db.openFile("t", "t.vxl")) return 1;
    db.removeRecord(notes(), committed[1]);
    insert(db, 6);
    insert(db, 7);
    ::raise(SIGKILL);
    return 0;
  });
  ASSERT_EQ(storagetest::waitChild(child), 128 + SIGKILL);
  dbDatabase db;
  ASSERT_TRUE(db.openFile("t", "t.vxl"));
  // Only the last commit counts on reopening: the child's removal and inserts are gone.
  EXPECT_EQ(rowList(db), committed);
  oid_t f = insert(db, 8);
  EXPECT_EQ(rowList(db), (std::vector<oid_t>{committed[0], committed[1], committed[2], f}));
  db.commit();
  EXPECT_EQ(storagetest::auditSpace(db), "");
  db.close();
}

TEST(Records, UpdateMovesAGrowingRowButKeepsItsIdAndPlace) {
  qbtest::TempDir dir;
  dbDatabase db;
  ASSERT_TRUE(db.openFile("t", "t.vxl"));
  oid_t a = insert(db, 1, "a"), b = insert(db, 2, "b"), c = insert(db, 3, "c");
  db.commit();
  // After text grows to 500 bytes the object entry must change, the row being stored elsewhere,
  // while its id and its place in the list stay.
  const uint32_t before = db.objectEntry(b);
  std::string longer(500, 'z');
  Note n;
  db.fetchRecord(notes(), b, &n);
  n.text = longer.c_str();
  // Changing key from 2 to 20 must move b's hash entry, checked by looking up both keys below.
  n.key = 20;
  db.updateRecord(b, notes(), &n);
  EXPECT_NE(db.objectEntry(b), before);
  EXPECT_EQ(rowList(db), (std::vector<oid_t>{a, b, c}));
  Note back;
  db.fetchRecord(notes(), b, &back);
  EXPECT_EQ(std::string(back.text), longer);
  int4 oldKey = 2, newKey = 20;
  EXPECT_TRUE(tabletest::hashFind(db, notes()->findField("key"), &oldKey).empty());
  EXPECT_EQ(tabletest::hashFind(db, notes()->findField("key"), &newKey), std::vector<oid_t>{b});
  // Same size again, in place: a record whose text points into its own row.
  db.fetchRecord(notes(), b, &n);
  // Only day changes, so the size stays, while n.text still points into b's stored row; the fetch
  // below shows the text survived the rewrite.
  n.day = 2;
  db.updateRecord(b, notes(), &n);
  db.fetchRecord(notes(), b, &back);
  EXPECT_EQ(std::string(back.text), longer);
  db.commit();
  EXPECT_EQ(storagetest::auditSpace(db), "");
  db.close();
}

TEST(Records, UnchangedKeysLeaveTheIndexesUntouched) {
  qbtest::TempDir dir;
  dbDatabase db;
  ASSERT_TRUE(db.openFile("t", "t.vxl"));
  oid_t a = insert(db, 1, "a");
  db.commit();
  ASSERT_TRUE(db.acquireLock(dbDatabase::writeLock));
  const dbFieldDescriptor* key = notes()->findField("key");
  const dbFieldDescriptor* day = notes()->findField("day");
  const uint32_t hashEntry = db.objectEntry(key->hashTable);
  const oid_t root = tabletest::treeRoot(db, day);
  const uint32_t rootEntry = db.objectEntry(root);
  Note n;
  db.fetchRecord(notes(), a, &n);
  n.text = "changed text only";
  db.updateRecord(a, notes(), &n);
  // Updating text alone must leave the hash table's entry, the tree root's entry and the root
  // itself untouched since the commit.
  EXPECT_EQ(db.objectEntry(key->hashTable), hashEntry);
  EXPECT_EQ(db.objectEntry(root), rootEntry);
  EXPECT_TRUE(dbInternal(db).isUnchangedSinceCommit(root));
  db.close();
}

TEST(Records, AnOperationThatFailsMidwayMakesTheCommitRollBack) {
  qbtest::TempDir dir;
  dbDatabase db;
  ASSERT_TRUE(db.openFile("t", "t.vxl"));
  oid_t a = insert(db, 1), b = insert(db, 2);
  db.commit();
  const dbFieldDescriptor* key = notes()->findField("key");
  const dbFieldDescriptor* day = notes()->findField("day");
  // Damage the T-tree so that removing b fails after its hash entry is gone.
  ASSERT_TRUE(db.acquireLock(dbDatabase::writeLock));
  // Removes b from day's tree directly, so the table still lists b but the tree no longer holds
  // it.
  dbTreeIndex::remove(&dbInternal(db), day->tTree, b, day->storedType, day->storedWidth, day->keyCompare, day->storedOffset);
  EXPECT_THROW(db.removeRecord(notes(), b), dbException);
  EXPECT_TRUE(db.transactionFailed());
  // The failed transaction still accepts work, but its commit must throw checkFailed and roll
  // back.
  insert(db, 3);
  try {
    db.commit();
    ADD_FAILURE() << "the commit reported success";
  } catch (const dbException& e) {
    EXPECT_EQ(e.getErrCode(), checkFailed);
  }
  // The failed commit ends the failure and restores the last commit: both rows, key 2 in the hash
  // and two tree entries, so even the change made to the tree directly is undone.
  EXPECT_FALSE(db.transactionFailed());
  EXPECT_EQ(rowList(db), (std::vector<oid_t>{a, b}));
  int4 k = 2;
  EXPECT_EQ(tabletest::hashFind(db, key, &k), std::vector<oid_t>{b});
  EXPECT_EQ(tabletest::treeWalk(db, day, true).size(), 2u);
  db.close();
  ASSERT_TRUE(db.openFile("t", "t.vxl"));
  EXPECT_EQ(rowList(db), (std::vector<oid_t>{a, b}));
  db.close();
}

TEST(Records, CloseDiscardsATransactionThatFailedMidwayAndStillCloses) {
  qbtest::TempDir dir;
  dbDatabase db;
  ASSERT_TRUE(db.openFile("t", "t.vxl"));
  oid_t a = insert(db, 1), b = insert(db, 2);
  db.commit();
  const dbFieldDescriptor* day = notes()->findField("day");
  ASSERT_TRUE(db.acquireLock(dbDatabase::writeLock));
  dbTreeIndex::remove(&dbInternal(db), day->tTree, b, day->storedType, day->storedWidth, day->keyCompare, day->storedOffset);
  EXPECT_THROW(db.removeRecord(notes(), b), dbException);
  insert(db, 3);
  // close must not throw and must discard both the failed removal and the insert of key 3.
  EXPECT_NO_THROW(db.close());
  EXPECT_FALSE(db.isOpened());
  EXPECT_EQ(storagetest::u32(storagetest::readFile("t.vxl"), dbLayout::kHdrDirtyFlag), 0u);  // closed cleanly
  ASSERT_TRUE(db.openFile("t", "t.vxl"));
  EXPECT_EQ(rowList(db), (std::vector<oid_t>{a, b}));
  db.close();
}

// An operation refused before it changed anything leaves nothing to undo: the
// write transaction given up without a change (the thread detached, its
// changes kept) ends its failure too, and the next transaction commits.
TEST(Records, AFailureWithNothingChangedEndsWhenTheWriteLockIsGivenUp) {
  qbtest::TempDir dir;
  dbDatabase db;
  ASSERT_TRUE(db.openFile("t", "t.vxl"));
  const oid_t a = insert(db, 1);
  db.commit();
  Note n;
  qbtest::ErrorLines errorLines;
  // a + 100 is no row, so the update is refused before it changes anything; ErrorLines captures
  // the printed error.
  EXPECT_THROW(db.updateRecord(a + 100, notes(), &n), dbException);  // no such row
  EXPECT_EQ(errorLines.take(), "Object " + std::to_string(a + 100) + " is no record\n");
  ASSERT_TRUE(db.transactionFailed());
  db.detachThread(0);
  EXPECT_FALSE(db.transactionFailed());
  // b commits without a throw, so no failure carries over from the refused update.
  const oid_t b = insert(db, 2);
  EXPECT_NO_THROW(db.commit());
  EXPECT_EQ(rowList(db), (std::vector<oid_t>{a, b}));
  db.close();
}

TEST(Records, FetchedStringsStayValidWhenTheFileGrows) {
  qbtest::TempDir dir;
  dbDatabase db;
  ASSERT_TRUE(db.openFile("t", "t.vxl"));
  oid_t a = insert(db, 1, "kept text");
  Note n;
  db.fetchRecord(notes(), a, &n);
  const uint32_t size = db.fileSize();
  std::string big(100000, 'b');
  // Thirty rows of 100000 characters add about 3,000,000 bytes, so fileSize grows while n.text,
  // taken by the earlier fetch, is still read afterwards.
  for (int i = 0; i < 30; i++) insert(db, 100 + i, big.c_str());
  ASSERT_GT(db.fileSize(), size);
  EXPECT_STREQ(n.text, "kept text");
  db.commit();
  EXPECT_STREQ(n.text, "kept text");
  db.close();
}

TEST(Records, InsertOnAClosedDatabaseIsRefused) {
  dbDatabase db;
  Note n;
  oid_t id;
  EXPECT_THROW(db.insertRecord(notes(), &id, &n), dbException);
  EXPECT_THROW(db.updateRecord(8194, notes(), &n), dbException);
}

TEST(Records, RemoveAllEmptiesTheTableAndItsIndexes) {
  qbtest::TempDir dir;
  dbDatabase db;
  ASSERT_TRUE(db.openFile("t", "t.vxl"));
  // Keys are i % 4, so key 1 is held by 13 rows (i = 1, 5, ..., 49) and days 0, 1 and 2 all occur
  // in the tree.
  for (int i = 0; i < 50; i++) insert(db, i % 4);
  db.commit();
  db.removeAllRecords(notes());
  EXPECT_EQ(rowList(db), std::vector<oid_t>{});
  int4 k = 1;
  EXPECT_TRUE(tabletest::hashFind(db, notes()->findField("key"), &k).empty());
  EXPECT_EQ(tabletest::treeRoot(db, notes()->findField("day")), 0u);
  // The new row is the only one the hash returns for key 1, so no entry of the removed rows
  // survived.
  oid_t again = insert(db, 1);
  EXPECT_EQ(tabletest::hashFind(db, notes()->findField("key"), &k), std::vector<oid_t>{again});
  db.commit();
  EXPECT_EQ(storagetest::auditSpace(db), "");
  db.close();
}

}  // namespace
