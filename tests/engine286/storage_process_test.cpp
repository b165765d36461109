// Crashes and several processes on one database file.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>

#include <chrono>
#include <functional>
#include <initializer_list>
#include <thread>

#include "engine286/database_internal.h"
#include "error_lines.h"
#include "storage_support.h"
#include "temp_dir.h"

using namespace dbLayout;
using storagetest::Pipe;
using storagetest::runChild;
using storagetest::waitChild;
using storagetest::fillOf;
using storagetest::newRow;
using storagetest::removeRow;

namespace {

bool readable(int fd) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, 0) == 1;
}

struct BaseState {
  oid_t kept, removed, item;
  uint32_t used;
};

BaseState makeBase() {
  storagetest::BareDatabase db;
  EXPECT_TRUE(db.openFile("t", "t.vxl"));
  db.acquireLock(dbDatabase::writeLock);
  BaseState s;
  s.kept = newRow(db, 100, 'k');
  s.removed = newRow(db, 100, 'r');
  s.item = dbInternal(db).allocateInternalObject(kHashItemObject);
  std::memset(dbInternal(db).writableObject(s.item), 'X', 12);
  db.commit();
  s.used = dbInternal(db).root(int(dbInternal(db).header(kHdrCurrentRoot)), kRootUsedEntries);
  db.close();
  return s;
}

// One transaction that touches every kind of change: a removed row whose id is
// reused, an internal object copied on write, file growth with new bitmap
// pages, and an object index that doubles.
void bigTransaction(dbDatabase& db, const BaseState& s) {
  db.acquireLock(dbDatabase::writeLock);
  removeRow(db, s.removed);
  oid_t reused = newRow(db, 300, 'n');
  (void)reused;
  std::memset(dbInternal(db).writableObject(s.item), 'Y', 12);
  for (int i = 0; i < 30; i++) newRow(db, 100000, 'g');
  oid_t block = dbInternal(db).newObjectIds(70000);
  for (uint32_t i = 0; i < 70000; i++) dbInternal(db).setEntry(block + i, kFreeEntry);
}

// 0 stands for a crash inside the transaction, before its commit.
int stepToKill = 0;
void killAtStep(CommitStep step) {
  if (static_cast<int>(step) == stepToKill) ::raise(SIGKILL);
}
// A crash as the step after the header switch begins finds the new state committed.
bool committedWhenKilledAt(int step) { return step > static_cast<int>(CommitStep::HeaderSwitched); }

// Runs bigTransaction in a child process that is killed at commit step `step`
// (0: inside the transaction); returns how the child ended.
int killedWriter(int step, const BaseState& s) {
  pid_t child = runChild([&] {
    storagetest::BareDatabase db;
    if (!db.openFile("t", "t.vxl")) return 1;
    bigTransaction(db, s);
    if (step == 0) ::raise(SIGKILL);
    stepToKill = step;
    dbDatabaseInternal::commitStepHook = killAtStep;
    db.commit();
    return 2;  // not reached
  });
  return waitChild(child);
}

// Runs `body(step, s, idle)` for each step: the base state `s` in a folder of
// its own, held open here by `idle` (so that no reopen recovers anything),
// after a writer of another process was killed at the step.
template <class Body>
void forEachWriterKilledWhileAttached(std::initializer_list<int> steps, Body body) {
  for (int step : steps) {
    SCOPED_TRACE(step);
    qbtest::TempDir dir;
    BaseState s = makeBase();
    storagetest::BareDatabase idle;
    ASSERT_TRUE(idle.openFile("t", "t.vxl"));
    ASSERT_EQ(killedWriter(step, s), 128 + SIGKILL);
    body(step, s, idle);
  }
}

TEST(CrashMatrix, ReopenHoldsExactlyTheLastCommit) {
  for (int step = 0; step <= static_cast<int>(CommitStep::LocksReleased); step++) {
    SCOPED_TRACE(step);
    qbtest::TempDir dir;
    BaseState s = makeBase();
    ASSERT_EQ(killedWriter(step, s), 128 + SIGKILL);
    storagetest::BareDatabase db;
    ASSERT_TRUE(db.openFile("t", "t.vxl"));
    ASSERT_TRUE(db.acquireLock(dbDatabase::readLock));
    const bool committed = committedWhenKilledAt(step);
    EXPECT_EQ(fillOf(db, s.kept), 'k');
    EXPECT_EQ(fillOf(db, s.removed), committed ? 'n' : 'r');
    EXPECT_EQ(dbInternal(db).internalObjectAddress(s.item)[0], committed ? 'Y' : 'X');
    if (committed) {
      EXPECT_EQ(db.usedEntries(), s.used + 30 + 70000);
    } else {
      EXPECT_EQ(db.usedEntries(), s.used);
    }
    EXPECT_EQ(storagetest::auditSpace(db), "");
    db.commit();
    // The recovered file takes new work and commits it.
    ASSERT_TRUE(db.acquireLock(dbDatabase::writeLock));
    oid_t extra = newRow(db, 64, 'e');
    db.commit();
    ASSERT_TRUE(db.acquireLock(dbDatabase::readLock));
    EXPECT_EQ(fillOf(db, extra), 'e');
    EXPECT_EQ(storagetest::auditSpace(db), "");
    db.close();
  }
}

TEST(TwoProcesses, BothSeeTwoAttachedAndAKilledOneIsNotCounted) {
  qbtest::TempDir dir;
  storagetest::BareDatabase db;
  ASSERT_TRUE(db.openFile("t", "t.vxl"));
  EXPECT_EQ(db.attachedProcessCount(), 1);
  Pipe toParent, toChild;
  pid_t child = runChild([&] {
    storagetest::BareDatabase other;
    if (!other.openFile("t", "t.vxl")) return 1;
    toParent.send(uint32_t(other.attachedProcessCount()));
    toChild.receive();
    ::pause();
    return 0;
  });
  EXPECT_EQ(toParent.receive(), 2u);
  EXPECT_EQ(db.attachedProcessCount(), 2);
  ::kill(child, SIGKILL);
  waitChild(child);
  EXPECT_EQ(db.attachedProcessCount(), 1);
  db.close();
  // A new open after the crash sees one process: itself.
  storagetest::BareDatabase again;
  ASSERT_TRUE(again.openFile("t", "t.vxl"));
  EXPECT_EQ(again.attachedProcessCount(), 1);
  again.close();
}

TEST(TwoProcesses, KilledHolderOfTheOnlyOpenLeavesTheFileOpenable) {
  qbtest::TempDir dir;
  BaseState s = makeBase();
  Pipe toParent;
  pid_t child = runChild([&] {
    storagetest::BareDatabase db;
    if (!db.openFile("t", "t.vxl")) return 1;
    bigTransaction(db, s);
    toParent.send(1);
    ::pause();
    return 0;
  });
  ASSERT_EQ(toParent.receive(), 1u);
  ::kill(child, SIGKILL);
  waitChild(child);
  storagetest::BareDatabase db;
  ASSERT_TRUE(db.openFile("t", "t.vxl"));
  EXPECT_EQ(db.attachedProcessCount(), 1);
  ASSERT_TRUE(db.acquireLock(dbDatabase::readLock));
  EXPECT_EQ(fillOf(db, s.removed), 'r');
  EXPECT_EQ(storagetest::auditSpace(db), "");
  db.close();
}

// A child that writes a row filled with `fill`, sends its id on `ready`,
// holds the lock for `holdMs`, says so on `committing` and commits; it closes
// once told on `done`.
struct SlowWriter {
  Pipe ready, committing, done;
  pid_t start(char fill, int holdMs) {
    return runChild([this, fill, holdMs] {
      storagetest::BareDatabase db;
      if (!db.openFile("t", "t.vxl")) return 1;
      db.acquireLock(dbDatabase::writeLock);
      ready.send(newRow(db, 80, fill));
      std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
      committing.send(1);
      db.commit();
      done.receive();
      db.close();
      return 0;
    });
  }
};

TEST(TwoProcesses, AWriterBlocksTheOtherOpenUntilItCommits) {
  qbtest::TempDir dir;
  makeBase();
  SlowWriter w;
  pid_t child = w.start('w', 300);
  Pipe& committing = w.committing;
  Pipe& done = w.done;
  oid_t id = w.ready.receive();
  storagetest::BareDatabase db;
  ASSERT_TRUE(db.openFile("t", "t.vxl"));
  EXPECT_TRUE(readable(committing.fd[0]));  // the open waited for the commit
  EXPECT_EQ(db.attachedProcessCount(), 2);
  ASSERT_TRUE(db.acquireLock(dbDatabase::readLock));
  EXPECT_EQ(fillOf(db, id), 'w');
  db.commit();
  done.send(1);
  EXPECT_EQ(waitChild(child), 0);
  db.close();
}

// An open alone is refused while another process has the file: one holding a write transaction
// (whose lock a plain open waits for, above) or one in the middle of its own open. It waits for
// neither: each holds on for 30 s (the watchdog), and the writer still holds its transaction
// when the refusal comes.
// Once the other process is gone the file opens alone.
TEST(TwoProcesses, AnOpenAloneRefusesAnotherProcessWithoutWaitingForItsLocks) {
  qbtest::TempDir dir;
  makeBase();
  SlowWriter writer;
  Pipe opening;
  auto holdWriting = [&] {
    const pid_t pid = writer.start('w', 30000);
    writer.ready.receive();
    return pid;
  };
  auto holdOpening = [&] {
    const pid_t pid = runChild([&] {
      // Holds the initialisation lock as an open in progress does, for 30 s at most.
      const int fd = ::open("t.vxl.lock", O_RDWR);
      struct flock fl {};
      fl.l_type = F_WRLCK;
      fl.l_whence = SEEK_SET;
      fl.l_len = 1;
      if (fd < 0 || ::fcntl(fd, F_OFD_SETLK, &fl) != 0) return 1;
      opening.send(1);
      std::this_thread::sleep_for(std::chrono::seconds(30));
      return 0;
    });
    opening.receive();
    return pid;
  };
  for (const auto& hold : {std::function<pid_t()>(holdWriting), std::function<pid_t()>(holdOpening)}) {
    const pid_t holder = hold();
    qbtest::ErrorLines errors;
    storagetest::BareDatabase db;
    db.setOpenAlone(true);
    EXPECT_FALSE(db.openFile("t", "t.vxl"));
    EXPECT_TRUE(db.openRefusedInUse());
    EXPECT_EQ(errors.take(), "Database is opened by another process\n");
    EXPECT_FALSE(readable(writer.committing.fd[0])) << "the open waited for the writer's commit";
    ::kill(holder, SIGKILL);
    waitChild(holder);
  }
  storagetest::BareDatabase db;
  db.setOpenAlone(true);
  ASSERT_TRUE(db.openFile("t", "t.vxl"));
  EXPECT_FALSE(db.openRefusedInUse());
  EXPECT_EQ(db.attachedProcessCount(), 1);
  db.close();
}

TEST(TwoProcesses, GrowthInOneIsSeenByTheOther) {
  qbtest::TempDir dir;
  storagetest::BareDatabase db;
  ASSERT_TRUE(db.openFile("t", "t.vxl"));
  const uint32_t size = db.fileSize();
  Pipe toParent, toChild;
  pid_t child = runChild([&] {
    storagetest::BareDatabase other;
    if (!other.openFile("t", "t.vxl")) return 1;
    other.acquireLock(dbDatabase::writeLock);
    oid_t last = 0;
    for (int i = 0; i < 40; i++) last = newRow(other, 100000, char('a' + i % 26));
    other.commit();
    toParent.send(last);
    toChild.receive();
    other.close();
    return 0;
  });
  oid_t last = toParent.receive();
  ASSERT_TRUE(db.acquireLock(dbDatabase::readLock));
  EXPECT_GT(db.fileSize(), size);
  EXPECT_EQ(fillOf(db, last), char('a' + 39 % 26));
  EXPECT_EQ(storagetest::auditSpace(db), "");
  db.commit();
  toChild.send(1);
  EXPECT_EQ(waitChild(child), 0);
  db.close();
}

}  // namespace

namespace {

TEST(TwoProcesses, LockWaitTimeOutTakesOverOnlyFromADeadHolder) {
  qbtest::TempDir dir;
  BaseState s = makeBase();
  storagetest::BareDatabase db;
  ASSERT_TRUE(db.openFile("t", "t.vxl", 100));
  // A live writer that holds the lock longer than the time-out is waited for.
  SlowWriter w;
  pid_t live = w.start('v', 400);
  Pipe& committing = w.committing;
  Pipe& done = w.done;
  oid_t kept = w.ready.receive();
  ASSERT_TRUE(db.acquireLock(dbDatabase::writeLock));
  EXPECT_TRUE(readable(committing.fd[0]));
  EXPECT_EQ(fillOf(db, kept), 'v');
  db.commit();
  done.send(1);
  EXPECT_EQ(waitChild(live), 0);

  // A writer that dies inside its transaction is taken over after the time-out,
  // and its half-done work is gone.
  Pipe dying;
  pid_t dead = runChild([&] {
    storagetest::BareDatabase other;
    if (!other.openFile("t", "t.vxl")) return 1;
    bigTransaction(other, s);
    dying.send(1);
    ::pause();
    return 0;
  });
  ASSERT_EQ(dying.receive(), 1u);
  ::kill(dead, SIGKILL);
  waitChild(dead);
  ASSERT_TRUE(db.acquireLock(dbDatabase::writeLock));
  EXPECT_EQ(fillOf(db, s.removed), 'r');
  EXPECT_EQ(fillOf(db, kept), 'v');
  EXPECT_EQ(dbInternal(db).internalObjectAddress(s.item)[0], 'X');
  oid_t extra = newRow(db, 64, 'e');
  db.commit();
  ASSERT_TRUE(db.acquireLock(dbDatabase::readLock));
  EXPECT_EQ(fillOf(db, extra), 'e');
  EXPECT_EQ(storagetest::auditSpace(db), "");
  db.close();
}

}  // namespace

namespace {

TEST(TwoProcesses, AWriterThatDiesDoesNotBlockOpensWhileOthersStayAttached) {
  // Inside the transaction; inside the commit before the header switch; after it.
  forEachWriterKilledWhileAttached({0, static_cast<int>(CommitStep::ReplacedFreed),
                                    static_cast<int>(CommitStep::SwitchFlushed)},
                                   [&](int step, const BaseState& s, storagetest::BareDatabase& idle) {
    Pipe seen;
    pid_t opener = runChild([&] {
      storagetest::BareDatabase db;
      if (!db.openFile("t", "t.vxl")) return 1;  // unlimited lock wait
      db.acquireLock(dbDatabase::writeLock);
      seen.send(uint32_t(fillOf(db, s.removed)));
      newRow(db, 64, 'e');
      db.commit();
      db.close();
      return 0;
    });
    EXPECT_EQ(char(seen.receive()), committedWhenKilledAt(step) ? 'n' : 'r');
    EXPECT_EQ(waitChild(opener), 0);
    ASSERT_TRUE(idle.acquireLock(dbDatabase::readLock));
    EXPECT_EQ(fillOf(idle, s.removed), committedWhenKilledAt(step) ? 'n' : 'r');
    EXPECT_EQ(storagetest::auditSpace(idle), "");
    idle.commit();
    idle.close();
  });
}

}  // namespace

namespace {

using storagetest::ChildGuard;

// Bound of every hand-shake wait: far above any lock's poll, so that a
// process that stays blocked fails the test instead of hanging it.
constexpr int kBoundMs = 10000;

// The lock-wait seam of a child: says on a pipe that its wait is counted.
int waitingFd = -1;
void sayWaiting() {
  uint32_t v = 1;
  (void)!::write(waitingFd, &v, sizeof v);
}

// A child process with the file open that takes a lock each time it is told
// to and answers: to kRead with the number of objects it sees, to kWrite with
// the id of a row it adds and commits; kQuit closes the file.
enum : uint32_t { kRead = 1, kWrite = 2, kQuit = 3 };
struct LockClient {
  Pipe command, answer;
  pid_t start(int waitLockTimeoutMs = -1) {
    return runChild([this, waitLockTimeoutMs] {
      storagetest::BareDatabase db;
      if (!db.openFile("t", "t.vxl", waitLockTimeoutMs)) return 1;
      answer.send(0);
      for (;;) {
        uint32_t c = command.receive();
        if (c == kRead) {
          db.acquireLock(dbDatabase::readLock);
          answer.send(db.usedEntries());
          db.commit();
        } else if (c == kWrite) {
          db.acquireLock(dbDatabase::writeLock);
          answer.send(newRow(db, 64, 'c'));
          db.commit();
        } else {
          db.close();
          return 0;
        }
      }
    });
  }
  // Whether the child opened the file within the bound.
  bool opened() {
    uint32_t v = 0;
    return answer.receiveWithin(kBoundMs, v);
  }
  // Sends a command; false when no answer came within the bound.
  bool ask(uint32_t c, uint32_t& reply) {
    command.send(c);
    return answer.receiveWithin(kBoundMs, reply);
  }
};

enum class Want { read, write, upgrade };
struct DeadWaiterCase {
  const char* name;
  Want victim;            // what the killed process waits for
  bool holderWrites;      // the lock that keeps it waiting: exclusive or shared
  bool holderLetsGoFirst; // the lock is freed (handed to the dead) before others come
};

TEST(TwoProcesses, AProcessKilledWhileWaitingForALockBlocksNoOtherProcess) {
  const DeadWaiterCase cases[] = {
      {"waiting to write beside a reader", Want::write, false, false},
      {"waiting to write, handed the lock", Want::write, false, true},
      {"waiting to read, handed the lock at the commit", Want::read, true, true},
      {"waiting to upgrade beside a reader", Want::upgrade, false, false},
      {"waiting to upgrade, handed the upgrade", Want::upgrade, false, true},
  };
  for (const DeadWaiterCase& t : cases) {
    SCOPED_TRACE(t.name);
    qbtest::TempDir dir;
    makeBase();
    storagetest::BareDatabase holder;
    ASSERT_TRUE(holder.openFile("t", "t.vxl"));
    // Everybody opens before the holder takes its lock (an open commits).
    LockClient other;
    ChildGuard otherChild(other.start());
    ASSERT_TRUE(other.opened());
    uint32_t reply = 0;
    Pipe opened, go, waiting;
    ChildGuard victim(runChild([&] {
      storagetest::BareDatabase db;
      if (!db.openFile("t", "t.vxl")) return 1;
      opened.send(1);
      go.receive();
      if (t.victim == Want::upgrade) db.acquireLock(dbDatabase::readLock);
      waitingFd = waiting.fd[1];
      dbDatabaseInternal::lockWaitHook = sayWaiting;
      db.acquireLock(t.victim == Want::read ? dbDatabase::readLock : dbDatabase::writeLock);
      return 2;  // never: killed while waiting
    }));
    ASSERT_TRUE(opened.receiveWithin(kBoundMs, reply));
    ASSERT_TRUE(holder.acquireLock(t.holderWrites ? dbDatabase::writeLock : dbDatabase::readLock));
    go.send(1);
    ASSERT_TRUE(waiting.receiveWithin(kBoundMs, reply)) << "the victim never waited";
    EXPECT_EQ(victim.kill(), 128 + SIGKILL);

    if (!t.holderLetsGoFirst) {
      // A reader comes in beside the holding reader, the dead writer's wait
      // notwithstanding.
      EXPECT_TRUE(other.ask(kRead, reply)) << "a reader waits behind a dead waiter";
    }
    holder.commit();  // frees the lock: handed to the dead waiter when it still counts
    EXPECT_TRUE(other.ask(kRead, reply)) << "a reader waits behind a dead waiter";
    uint32_t written = 0;
    ASSERT_TRUE(other.ask(kWrite, written)) << "a writer waits behind a dead waiter";
    // And so does the holder's own process, for either lock.
    ASSERT_TRUE(holder.acquireLock(dbDatabase::writeLock));
    oid_t own = newRow(holder, 64, 'h');
    holder.commit();
    ASSERT_TRUE(holder.acquireLock(dbDatabase::readLock));
    EXPECT_EQ(fillOf(holder, written), 'c');
    EXPECT_EQ(fillOf(holder, own), 'h');
    EXPECT_EQ(storagetest::auditSpace(holder), "");
    holder.commit();
    other.command.send(kQuit);
    EXPECT_EQ(otherChild.wait(), 0);
    holder.close();
  }
}

// A writer killed after its header switch, and taken over by a process while
// others stay attached (no reopen recovers it), has committed; the next writer
// works on a copy of that state, so a crash of its own takes nothing of it.
TEST(TwoProcesses, TheWriterAfterOneKilledPastItsSwitchNeverChangesTheCommittedState) {
  forEachWriterKilledWhileAttached({static_cast<int>(CommitStep::SwitchFlushed),
                                    static_cast<int>(CommitStep::ReadersAdmitted)},
                                   [&](int /*step*/, const BaseState& s, storagetest::BareDatabase& idle) {
    // The next writer takes the lock over, changes the committed rows and dies
    // before its commit.
    Pipe changed;
    ChildGuard next(runChild([&] {
      storagetest::BareDatabase db;
      if (!db.openFile("t", "t.vxl")) return 1;
      db.acquireLock(dbDatabase::writeLock);
      removeRow(db, s.kept);
      std::memset(dbInternal(db).writableObject(s.item), 'Z', 12);
      changed.send(1);
      ::pause();
      return 0;
    }));
    uint32_t reply = 0;
    ASSERT_TRUE(changed.receiveWithin(kBoundMs, reply));
    EXPECT_EQ(next.kill(), 128 + SIGKILL);
    auto expectFirstCommitted = [&](storagetest::BareDatabase& db) {
      ASSERT_TRUE(db.acquireLock(dbDatabase::readLock));
      EXPECT_EQ(fillOf(db, s.kept), 'k');
      EXPECT_EQ(fillOf(db, s.removed), 'n');
      EXPECT_EQ(dbInternal(db).internalObjectAddress(s.item)[0], 'Y');
      EXPECT_EQ(storagetest::auditSpace(db), "");
      db.commit();
    };
    expectFirstCommitted(idle);
    idle.close();
    storagetest::BareDatabase reopened;
    ASSERT_TRUE(reopened.openFile("t", "t.vxl"));
    expectFirstCommitted(reopened);
    reopened.close();
  });
}

void dieNow() { ::raise(SIGKILL); }

// A process killed as it recovers the work of a dead writer leaves the
// recovery to the next process, however the writer died: inside its
// transaction, inside its commit past the header switch, or after it became a
// reader. Another process stays attached throughout, so no reopen recovers.
TEST(TwoProcesses, AProcessKilledWhileRecoveringADeadWriterLeavesTheRecoveryToTheNext) {
  forEachWriterKilledWhileAttached({0, static_cast<int>(CommitStep::SwitchFlushed),
                                    static_cast<int>(CommitStep::WorkingRootPrepared)},
                                   [&](int step, const BaseState& s, storagetest::BareDatabase& idle) {
    ChildGuard recoverer(runChild([&] {
      dbDatabaseInternal::recoveryHook = dieNow;
      storagetest::BareDatabase db;
      if (!db.openFile("t", "t.vxl")) return 1;  // its open waits for the lock
      return 2;
    }));
    ASSERT_EQ(recoverer.wait(), 128 + SIGKILL) << "the recovery never began";
    Pipe seen;
    ChildGuard next(runChild([&] {
      storagetest::BareDatabase db;
      if (!db.openFile("t", "t.vxl")) return 1;
      db.acquireLock(dbDatabase::writeLock);
      seen.send(uint32_t(fillOf(db, s.removed)));
      newRow(db, 64, 'e');
      db.commit();
      db.close();
      return 0;
    }));
    const char committed = committedWhenKilledAt(step) ? 'n' : 'r';
    uint32_t fill = 0;
    ASSERT_TRUE(seen.receiveWithin(kBoundMs, fill));
    EXPECT_EQ(char(fill), committed);
    EXPECT_EQ(next.wait(), 0);
    for (bool reopen : {false, true}) {
      SCOPED_TRACE(reopen ? "reopened" : "still attached");
      storagetest::BareDatabase reopened;
      if (reopen) {
        ASSERT_TRUE(reopened.openFile("t", "t.vxl"));
      }
      storagetest::BareDatabase& db = reopen ? reopened : idle;
      ASSERT_TRUE(db.acquireLock(dbDatabase::readLock));
      EXPECT_EQ(fillOf(db, s.kept), 'k');
      EXPECT_EQ(fillOf(db, s.removed), committed);
      EXPECT_EQ(dbInternal(db).internalObjectAddress(s.item)[0], committedWhenKilledAt(step) ? 'Y' : 'X');
      EXPECT_EQ(storagetest::auditSpace(db), "");
      db.commit();
      db.close();
    }
  });
}

// The writer child of the commit test: stops as commit step `stepToStop`
// begins, says so, and waits there to be killed.
int stepToStop = 0;
int stoppedFd = -1;
void stopAtStep(CommitStep step) {
  if (static_cast<int>(step) != stepToStop) return;
  uint32_t v = uint32_t(stepToStop);
  (void)!::write(stoppedFd, &v, sizeof v);
  for (;;) ::pause();
}

// A reader that waits while another process commits is admitted only once the
// commit is durable, so what it sees is never taken back: not when the writer
// is killed at any step of its commit, not by the recovery that follows, not
// by a reopen of the file.
TEST(TwoProcesses, AReaderWaitingForACommitInAnotherProcessNeverSeesWhatACrashTakesBack) {
  const int admitted = static_cast<int>(CommitStep::ReadersAdmitted);
  for (int step = 1; step <= static_cast<int>(CommitStep::LocksReleased); step++) {
    SCOPED_TRACE(step);
    qbtest::TempDir dir;
    BaseState s = makeBase();
    // The reader opens first and polls for dead holders every 100 ms.
    LockClient reader;
    ChildGuard readerChild(reader.start(100));
    ASSERT_TRUE(reader.opened());
    uint32_t reply = 0;
    Pipe holding, go, stopped;
    ChildGuard writer(runChild([&] {
      storagetest::BareDatabase db;
      if (!db.openFile("t", "t.vxl")) return 1;
      db.acquireLock(dbDatabase::writeLock);
      newRow(db, 64, 's');  // the sale
      holding.send(1);
      go.receive();
      stepToStop = step;
      stoppedFd = stopped.fd[1];
      dbDatabaseInternal::commitStepHook = stopAtStep;
      db.commit();
      return 2;  // never: stopped at a step
    }));
    ASSERT_TRUE(holding.receiveWithin(kBoundMs, reply));
    // The reader asks while the writer holds its transaction open: it waits.
    reader.command.send(kRead);
    EXPECT_FALSE(reader.answer.receiveWithin(100, reply)) << "a reader came in beside a writer";
    go.send(1);
    ASSERT_TRUE(stopped.receiveWithin(kBoundMs, reply));
    // Until the commit is durable the reader stays out, given time; after it,
    // it comes in before the writer is killed.
    uint32_t seenDuringCommit = 0;
    const bool seenBeforeKill = reader.answer.receiveWithin(step <= admitted ? 200 : kBoundMs, seenDuringCommit);
    EXPECT_EQ(seenBeforeKill, step > admitted)
        << (seenBeforeKill ? "the reader came in before the commit was durable" : "the reader was never admitted");
    EXPECT_EQ(writer.kill(), 128 + SIGKILL);
    if (!seenBeforeKill) {
      ASSERT_TRUE(reader.answer.receiveWithin(kBoundMs, seenDuringCommit)) << "the reader waits behind a dead writer";
    }
    const uint32_t expected = s.used + (committedWhenKilledAt(step) ? 1 : 0);
    EXPECT_EQ(seenDuringCommit, expected);
    uint32_t seenAfterKill = 0;
    ASSERT_TRUE(reader.ask(kRead, seenAfterKill));
    reader.command.send(kQuit);
    EXPECT_EQ(readerChild.wait(), 0);
    storagetest::BareDatabase reopened;
    ASSERT_TRUE(reopened.openFile("t", "t.vxl"));
    ASSERT_TRUE(reopened.acquireLock(dbDatabase::readLock));
    const uint32_t seenAfterReopen = reopened.usedEntries();
    EXPECT_EQ(storagetest::auditSpace(reopened), "");
    reopened.close();
    EXPECT_EQ(seenAfterKill, seenDuringCommit) << "the writer's crash took back what the reader saw";
    EXPECT_EQ(seenAfterReopen, seenDuringCommit) << "the reopen took back what the reader saw";
  }
}

}  // namespace
