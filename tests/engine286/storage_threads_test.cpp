// The lock protocol between threads of one process.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <latch>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine286/database_internal.h"
#include "engine286/describers.h"
#include "engine286/mapped_file.h"
#include "storage_support.h"
#include "table_support.h"
#include "temp_dir.h"
#include "error_lines.h"

namespace {

TEST(ThreadLocks, AReaderWaitsForTheWritersCommit) {
  qbtest::TempDir dir;
  storagetest::BareDatabase db;
  ASSERT_TRUE(db.openFile("t", "t.vxl"));
  ASSERT_TRUE(db.acquireLock(dbDatabase::writeLock));
  oid_t id = storagetest::newRow(db, 64, 'w');
  std::atomic<bool> committed{false};
  std::atomic<char> seen{0};
  std::thread reader([&] {
    db.acquireLock(dbDatabase::readLock);
    seen = committed ? storagetest::fillOf(db, id) : '?';
    db.commit();
    db.detachThread();
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  committed = true;
  db.commit();
  reader.join();
  EXPECT_EQ(seen, 'w');
  db.close();
}

// The commit step the writer has reached (set by the commit hook).
std::atomic<int> stepReached{0};
void recordStep(CommitStep step) {
  stepReached = static_cast<int>(step);
  // Gives a waiting reader every chance to come in too early.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

TEST(ThreadLocks, AReaderWaitingDuringACommitComesInOnlyOnceTheCommitIsDurable) {
  qbtest::TempDir dir;
  storagetest::BareDatabase db;
  ASSERT_TRUE(db.openFile("t", "t.vxl"));
  ASSERT_TRUE(db.acquireLock(dbDatabase::writeLock));
  oid_t id = storagetest::newRow(db, 64, 'w');
  stepReached = 0;
  std::atomic<int> admittedAt{-1};
  std::atomic<char> seen{0};
  std::thread reader([&] {
    db.acquireLock(dbDatabase::readLock);  // waits for the writer
    admittedAt = stepReached.load();
    seen = storagetest::fillOf(db, id);
    db.commit();
    db.detachThread();
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  dbDatabaseInternal::commitStepHook = recordStep;
  db.commit();
  reader.join();
  dbDatabaseInternal::commitStepHook = nullptr;
  EXPECT_GE(admittedAt, static_cast<int>(CommitStep::ReadersAdmitted)) << "a reader came in before the commit was durable";
  EXPECT_EQ(seen, 'w');
  db.close();
}

TEST(ThreadLocks, TwoReadersUpgradingDeadlockIsRefused) {
  qbtest::TempDir dir;
  storagetest::BareDatabase db;
  ASSERT_TRUE(db.openFile("t", "t.vxl"));
  ASSERT_TRUE(db.acquireLock(dbDatabase::readLock));
  std::atomic<bool> reading{false}, upgraded{false};
  std::thread other([&] {
    db.acquireLock(dbDatabase::readLock);
    reading = true;
    db.acquireLock(dbDatabase::writeLock);  // waits for the first reader to leave
    upgraded = true;
    storagetest::newRow(db, 32, 'u');
    db.commit();
    db.detachThread();
  });
  while (!reading) std::this_thread::yield();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  qbtest::ErrorLines errorLines;
  try {
    db.acquireLock(dbDatabase::writeLock);
    ADD_FAILURE() << "both readers became writers";
  } catch (const dbException& e) {
    EXPECT_EQ(e.getErrCode(), upgradeDeadlock);
  }
  EXPECT_EQ(errorLines.take(), "Deadlock is caused by upgrading shared locks to exclusive");
  EXPECT_FALSE(upgraded);
  db.commit();  // leaving the shared lock lets the other thread upgrade
  other.join();
  EXPECT_TRUE(upgraded);
  db.close();
}

// A committed internal object (a hash chain item) whose first bytes are `fill`.
oid_t committedItem(dbDatabase& db, char fill) {
  EXPECT_TRUE(db.acquireLock(dbDatabase::writeLock));
  const oid_t item = dbInternal(db).allocateInternalObject(dbLayout::kHashItemObject);
  std::memset(dbInternal(db).writableObject(item), fill, 12);
  db.commit();
  return item;
}

// A thread that left changes pending and then rolls back waits for the
// thread writing meanwhile: what that writer keeps aside of its changes (its
// object index entries, its bitmap) stays its own until its commit.
std::atomic<bool> rollbackWaiting{false};
void noteRollbackWaiting() { rollbackWaiting = true; }

TEST(ThreadLocks, ARollbackWaitingForTheWriterLeavesTheWritersChangesWhole) {
  qbtest::TempDir dir;
  storagetest::BareDatabase db;
  ASSERT_TRUE(db.openFile("t", "t.vxl"));
  const oid_t item = committedItem(db, 'k');
  ASSERT_TRUE(db.acquireLock(dbDatabase::writeLock));
  std::memset(dbInternal(db).writableObject(item), 'p', 12);  // a copy, no new id
  db.detachThread(0);  // pending, the lock given up
  rollbackWaiting = false;
  std::atomic<bool> written{false};
  oid_t id = 0;
  std::thread writer([&] {
    db.acquireLock(dbDatabase::writeLock);
    id = storagetest::newRow(db, 64, 'w');
    written = true;
    while (!rollbackWaiting) std::this_thread::yield();
    db.commit();
    db.detachThread();
  });
  while (!written) std::this_thread::yield();
  dbDatabaseInternal::lockWaitHook = noteRollbackWaiting;
  db.rollback();  // waits for the writer's commit
  dbDatabaseInternal::lockWaitHook = nullptr;
  writer.join();
  ASSERT_TRUE(db.acquireLock(dbDatabase::readLock));
  EXPECT_EQ(storagetest::fillOf(db, id), 'w');
  EXPECT_EQ(dbInternal(db).internalObjectAddress(item)[0], 'p');  // committed with the writer's changes
  EXPECT_EQ(storagetest::auditSpace(db), "");
  db.commit();
  db.close();
}

// A flag that one thread raises and another waits for.
class Flag {
 public:
  void raise() {
    std::lock_guard<std::mutex> lock(mutex_);
    raised_ = true;
    changed_.notify_all();
  }
  void wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return raised_; });
  }
  bool raised() {
    std::lock_guard<std::mutex> lock(mutex_);
    return raised_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool raised_ = false;
};

// The error a commit throws, 0 when it succeeds.
int commitError(dbDatabase& db) {
  try {
    db.commit();
  } catch (const dbException& e) {
    return e.getErrCode();
  }
  return 0;
}

// A table of the one database of a test (a descriptor fixed to it), so that
// the files of other tests keep their layout.
struct ThreadNote {
  int4 key = 0;
  int4 day = 0;
  static dbFieldDescriptor* describeFields() {
    return dbFieldList(DB_FIELD(ThreadNote, key, HASHED), DB_FIELD(ThreadNote, day, INDEXED));
  }
};

oid_t insertNote(dbDatabase& db, dbTableDescriptor& notes, int key) {
  ThreadNote n;
  n.key = key;
  n.day = key;
  oid_t id = 0;
  db.insertRecord(&notes, &id, &n);
  return id;
}

// A write transaction whose record operation failed midway is the writer's to
// end: another thread that ends its own transaction meanwhile, by a rollback
// or a commit, leaves the failure in place, and the writer's commit rolls the
// half-done change back and reports it.
TEST(ThreadLocks, AnotherThreadEndingItsTransactionLeavesTheWritersFailureInPlace) {
  for (bool byCommit : {false, true}) {
    SCOPED_TRACE(byCommit ? "the other thread commits" : "the other thread rolls back");
    qbtest::TempDir dir;
    dbDatabase db;
    dbTableDescriptor notes("ThreadNote", &db, sizeof(ThreadNote), &ThreadNote::describeFields);
    ASSERT_TRUE(db.openFile("t", "t.vxl"));
    const oid_t a = insertNote(db, notes, 1), b = insertNote(db, notes, 2);
    db.commit();
    std::latch ready(1), failed(1), ended(1), checked(1);
    std::atomic<bool> otherRefused{false};
    std::thread other([&] {
      db.acquireLock(dbDatabase::readLock);  // its transaction context, then no lock
      db.commit();
      ready.count_down();
      failed.wait();
      try {
        if (byCommit) {
          db.commit();
        } else {
          db.rollback();
        }
      } catch (const dbException&) {
        otherRefused = true;
      }
      ended.count_down();
      checked.wait();
      db.detachThread();
    });
    ready.wait();
    qbtest::ErrorLines errorLines;
    db.acquireLock(dbDatabase::writeLock);
    // A damaged T-tree makes the removal of b fail once its hash entry is gone.
    const dbFieldDescriptor* key = notes.findField("key");
    const dbFieldDescriptor* day = notes.findField("day");
    dbTreeIndex::remove(&dbInternal(db), day->tTree, b, day->storedType, day->storedWidth, day->keyCompare,
                        day->storedOffset);
    EXPECT_THROW(db.removeRecord(&notes, b), dbException);
    insertNote(db, notes, 3);
    failed.count_down();
    ended.wait();
    EXPECT_FALSE(otherRefused) << "the other thread was given the writer's error";
    EXPECT_TRUE(db.transactionFailed());
    EXPECT_EQ(commitError(db), checkFailed) << "a transaction that failed midway was committed";
    checked.count_down();
    other.join();
    EXPECT_EQ(errorLines.take(), "Database file was corrupted: row " + std::to_string(b) + " is missing from tree index " +
                                     std::to_string(day->tTree) + "\n");
    int4 k = 2;
    EXPECT_EQ(tabletest::hashFind(db, key, &k), std::vector<oid_t>{b});
    std::vector<oid_t> rows;
    for (oid_t id = db.firstRow(&notes); id != 0; id = db.nextRow(id)) rows.push_back(id);
    EXPECT_EQ(rows, (std::vector<oid_t>{a, b}));
    db.commit();
    db.close();
  }
}

// Fails every sync of a mapped file while `fail` is set.
struct FailingSyncs : dbMappedFileSeam {
  std::atomic<bool> fail{false};
  FailingSyncs() { dbMappedFile::seam = this; }
  ~FailingSyncs() override { dbMappedFile::seam = nullptr; }
  int beforeSync(const dbMappedFile&) override { return fail ? EIO : 0; }
};

Flag* waitingForLock = nullptr;
void raiseWaitingForLock() {
  if (waitingForLock != nullptr) waitingForLock->raise();
}

// A failed flush stops the database while a thread holds the write lock. A
// thread without it that rolls back undoes only changes of its own, and only
// once it holds the write lock: with none it returns at once, with changes it
// left pending it waits for the writer. Until then the writer's transaction,
// its working root and what it keeps aside, stays as it is, and the writer's
// commit reports the stop.
TEST(ThreadLocks, AfterAFailedFlushARollbackWithoutTheWriteLockLeavesTheWritersTransactionAlone) {
  for (bool pending : {false, true}) {
    SCOPED_TRACE(pending ? "changes of the other thread pending" : "nothing of the other thread's");
    qbtest::TempDir dir;
    storagetest::BareDatabase db;
    ASSERT_TRUE(db.openFile("t", "t.vxl"));
    const oid_t item = committedItem(db, 'k');
    FailingSyncs syncs;
    qbtest::ErrorLines errorLines;
    std::latch ready(1), stopped(1), checked(1);
    Flag moved, returned;  // moved: the other thread waits for the lock, or returned
    std::thread other([&] {
      if (pending) {
        db.acquireLock(dbDatabase::writeLock);
        std::memset(dbInternal(db).writableObject(item), 'p', 12);  // a copy, no new id
        db.detachThread(0);  // pending, the lock given up
      } else {
        db.acquireLock(dbDatabase::readLock);  // its transaction context, then no lock
        db.commit();
      }
      ready.count_down();
      stopped.wait();
      db.rollback();
      returned.raise();
      moved.raise();
      checked.wait();
      db.detachThread();
    });
    ready.wait();
    db.acquireLock(dbDatabase::writeLock);
    const oid_t id = storagetest::newRow(db, 64, 'w');
    syncs.fail = true;
    EXPECT_THROW(dbInternal(db).flushImage(), dbException);
    waitingForLock = &moved;
    dbDatabaseInternal::lockWaitHook = raiseWaitingForLock;
    stopped.count_down();
    moved.wait();
    EXPECT_TRUE(db.isModified()) << "the writer's transaction was rolled back under it";
    EXPECT_EQ(returned.raised(), !pending);
    EXPECT_EQ(commitError(db), fileFault) << "the commit of a stopped database reported success";
    returned.wait();
    dbDatabaseInternal::lockWaitHook = nullptr;
    waitingForLock = nullptr;
    EXPECT_FALSE(db.isModified());
    checked.count_down();
    other.join();
    EXPECT_NE(errorLines.take().find("Failed to flush changes to the database file"), std::string::npos);
    syncs.fail = false;
    db.close();
    ASSERT_TRUE(db.openFile("t", "t.vxl"));
    ASSERT_TRUE(db.acquireLock(dbDatabase::readLock));
    EXPECT_GE(id, dbInternal(db).committedEntries()) << "the writer's row was committed";
    EXPECT_EQ(dbInternal(db).internalObjectAddress(item)[0], 'k');
    EXPECT_EQ(storagetest::auditSpace(db), "");
    db.commit();
    db.close();
  }
}

}  // namespace
