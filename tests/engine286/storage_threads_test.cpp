// The lock protocol between threads of one process.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "engine286/database_internal.h"
#include "storage_support.h"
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

// A thread that left changes pending and then rolls back waits for the
// thread writing meanwhile: what that writer keeps aside of its changes (its
// object index entries, its bitmap) stays its own until its commit.
std::atomic<bool> rollbackWaiting{false};
void noteRollbackWaiting() { rollbackWaiting = true; }

TEST(ThreadLocks, ARollbackWaitingForTheWriterLeavesTheWritersChangesWhole) {
  qbtest::TempDir dir;
  storagetest::BareDatabase db;
  ASSERT_TRUE(db.openFile("t", "t.vxl"));
  ASSERT_TRUE(db.acquireLock(dbDatabase::writeLock));
  const oid_t item = dbInternal(db).allocateInternalObject(dbLayout::kHashItemObject);
  std::memset(dbInternal(db).writableObject(item), 'k', 12);
  db.commit();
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

}  // namespace
