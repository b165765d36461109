// The commit protocol (commit_protocol.h): locks, commit and rollback.
#include <algorithm>
#include <cstring>

#include "engine286/commit_protocol.h"

using namespace dbLayout;

void (*dbCommitProtocol::commitStepHook)(CommitStep step) = nullptr;

namespace {
inline void commitStep(CommitStep step) {
  if (dbCommitProtocol::commitStepHook != nullptr) dbCommitProtocol::commitStepHook(step);
}
}  // namespace

dbCommitProtocol::dbCommitProtocol(dbAccessType type, size_t extensionQuantum)
    : dbSpaceAllocator(extensionQuantum), accessType_(type) {}

// ---------------------------------------------------------------- locks
//
// The lock protocol between every thread of every process that has the file
// open. There is one exclusive lock (to write) and any number of shared locks
// (to read). Writers go first: a new reader waits while a writer holds the
// lock, waits for it or waits to upgrade. A reader that holds the only shared
// lock upgrades at once; otherwise it waits for the other readers to leave,
// and a second reader asking to upgrade meanwhile is refused as a deadlock.
// A commit keeps its exclusive lock until the switched header is flushed; it
// then becomes a reader and every waiting reader comes in with it, writers
// waiting or not, so that no reader ever reads a state a crash can take back.
//
// Every count is attributed to the lock-file slot of a process at all times
// (dbMonitorSlot); the global counters of dbMonitor are their sums:
//  - held: writerSlot/writerAttach name the exclusive holder, `readers` counts
//    each slot's shared locks;
//  - waiting: `waitingWriters` and `waitingReaders` of the slot, upgradeSlot
//    for the one reader waiting to upgrade;
//  - handed over: a lock that becomes free while others wait is handed at once
//    to a chosen slot (grantWaiters, wherever locks become free): it counts as
//    held by that slot (writerSlot, `readers`) and as not yet taken up
//    (`grantedWriter`, `grantedReaders`, upgradeGranted) until one of the
//    slot's waiting threads takes it up.
// So whatever a process held, waited for or was handed when it died is known
// by its slot, and taking the slot back is complete (dropSlot): nothing it
// leaves behind blocks anyone. A waiter looks for dead slots before it first
// sleeps and again after each wait that times out (the lock time-out, or a
// second when waits are unlimited); a new attachment takes back what its slot
// still counts. An exclusive lock a dead process had taken up, or a commit it
// was writing, is recovered from the committed state first.
// A slot's semaphores only wake its threads: a thread woken without a grant of
// its kind sleeps again, and one whose wait timed out takes up a grant made
// meanwhile.

void (*dbCommitProtocol::lockWaitHook)() = nullptr;
void (*dbCommitProtocol::recoveryHook)() = nullptr;

namespace {
uint32_t lessBy(uint32_t count, uint32_t n) { return count > n ? count - n : 0; }
}  // namespace

// Hands free locks to the waiters, in the order of the protocol.
void dbCommitProtocol::grantWaiters(bool admitReaders) {
  dbMonitorSync* sync = monitor_.sync();
  dbMonitor* m = monitor_.monitor();
  if (m->writerCount != 0) return;
  if (m->upgradeWaiting) {
    // The upgrader's own shared lock is the last one: it becomes the exclusive lock.
    if (!sync->upgradeGranted && m->readerCount == 1 && sync->upgradeSlot >= 0) {
      dbMonitorSlot& st = sync->slotLocks[sync->upgradeSlot];
      m->readerCount = 0;
      st.readers = lessBy(st.readers, 1);
      m->writerCount = 1;
      sync->writerSlot = sync->upgradeSlot;
      sync->writerAttach = st.attach;
      sync->upgradeGranted = 1;
      dbSharedMonitor::release(&st.wakeUpgrade, 1);
    }
    return;
  }
  if (m->readerCount == 0 && m->waitingWriterCount != 0) {
    // The slots take turns, so that no process's writers starve another's.
    for (int i = 1; i <= kMonitorSlots; i++) {
      int s = (sync->lastWriterGrant + i + kMonitorSlots) % kMonitorSlots;
      dbMonitorSlot& st = sync->slotLocks[s];
      if (st.waitingWriters == 0) continue;
      st.waitingWriters -= 1;
      m->waitingWriterCount -= 1;
      st.grantedWriter = 1;
      m->writerCount = 1;
      sync->writerSlot = s;
      sync->writerAttach = st.attach;
      sync->lastWriterGrant = s;
      dbSharedMonitor::release(&st.wakeWriter, 1);
      return;
    }
    m->waitingWriterCount = 0;  // counted for no slot: nobody waits
  }
  if (m->waitingReaderCount != 0 && (m->waitingWriterCount == 0 || admitReaders)) {
    for (int s = 0; s < kMonitorSlots; s++) {
      dbMonitorSlot& st = sync->slotLocks[s];
      uint32_t n = st.waitingReaders;
      if (n == 0) continue;
      st.waitingReaders = 0;
      st.readers += n;
      st.grantedReaders += n;
      m->readerCount += n;
      dbSharedMonitor::release(&st.wakeReaders, n);
    }
    m->waitingReaderCount = 0;
  }
}

// Takes back everything counted for `slot`, whose threads are all gone. An
// exclusive lock handed over and not yet taken up was never used: it is free
// again. One that was taken up is left to the recovery of a dead holder.
void dbCommitProtocol::dropSlot(int slot) {
  dbMonitorSync* sync = monitor_.sync();
  dbMonitor* m = monitor_.monitor();
  dbMonitorSlot& st = sync->slotLocks[slot];
  m->readerCount = lessBy(m->readerCount, st.readers);
  m->waitingReaderCount = lessBy(m->waitingReaderCount, st.waitingReaders);
  m->waitingWriterCount = lessBy(m->waitingWriterCount, st.waitingWriters);
  bool handedWriter = st.grantedWriter != 0;
  if (sync->upgradeSlot == slot) {
    handedWriter = handedWriter || sync->upgradeGranted != 0;
    m->upgradeWaiting = 0;
    sync->upgradeSlot = -1;
    sync->upgradeGranted = 0;
  }
  if (handedWriter && sync->writerSlot == slot) {
    m->writerCount = 0;
    m->ownerThreadId = 0;
    sync->writerSlot = -1;
  }
  monitor_.resetSlot(slot);
}

// Takes back what dead processes hold, wait for or were handed, recovers an
// exclusive lock or a commit they left in the middle, and hands what became
// free to the waiters.
void dbCommitProtocol::reclaimDeadSlots() {
  dbMonitorSync* sync = monitor_.sync();
  dbMonitor* m = monitor_.monitor();
  const int own = processLocks_.slot();
  for (int s = 0; s < kMonitorSlots; s++) {
    const dbMonitorSlot& st = sync->slotLocks[s];
    bool counted = st.readers != 0 || st.waitingReaders != 0 || st.waitingWriters != 0 || st.grantedWriter != 0 ||
                   sync->upgradeSlot == s;
    if (s != own && counted && !processLocks_.slotHeldByOther(s)) dropSlot(s);
  }
  if (m->writerCount != 0 && holderDead(sync->writerSlot, sync->writerAttach)) {
    // The writer died in the middle of its transaction or of its commit: the
    // committed state is the one the header names (a commit that died after
    // its switch is committed), and the working root is rebuilt from it. The
    // lock is marked free only then: a process that dies while rebuilding
    // leaves the dead writer to the next one, which rebuilds again.
    takeOverCommittedState();
    m->writerCount = 0;
    m->ownerThreadId = 0;
    sync->writerSlot = -1;
  }
  recoverFromDeadCommit();
  grantWaiters(false);
}

// Takes up a lock handed to this process for a thread waiting for `kind`.
bool dbCommitProtocol::takeUpGrant(LockWait kind) {
  dbMonitorSync* sync = monitor_.sync();
  const int own = processLocks_.slot();
  dbMonitorSlot& st = sync->slotLocks[own];
  switch (kind) {
    case LockWait::reader:
      if (st.grantedReaders == 0) return false;
      st.grantedReaders -= 1;
      return true;
    case LockWait::writer:
      if (st.grantedWriter == 0) return false;
      st.grantedWriter = 0;
      return true;
    case LockWait::upgrade:
      if (sync->upgradeSlot != own || !sync->upgradeGranted) return false;
      monitor_->upgradeWaiting = 0;
      sync->upgradeSlot = -1;
      sync->upgradeGranted = 0;
      return true;
  }
  return false;
}

// A wait that ends by an error: the thread no longer waits, and a lock
// handed to it goes back (an upgrade back to the shared lock it was).
void dbCommitProtocol::withdrawWait(LockWait kind) {
  dbMonitorSync* sync = monitor_.sync();
  dbMonitor* m = monitor_.monitor();
  dbMonitorSlot& st = sync->slotLocks[processLocks_.slot()];
  if (takeUpGrant(kind)) {
    if (kind == LockWait::reader) {
      m->readerCount = lessBy(m->readerCount, 1);
      st.readers = lessBy(st.readers, 1);
    } else {
      m->writerCount = 0;
      sync->writerSlot = -1;
      if (kind == LockWait::upgrade) {
        m->readerCount += 1;
        st.readers += 1;
      }
    }
  } else if (kind == LockWait::reader) {
    st.waitingReaders = lessBy(st.waitingReaders, 1);
    m->waitingReaderCount = lessBy(m->waitingReaderCount, 1);
  } else if (kind == LockWait::writer) {
    st.waitingWriters = lessBy(st.waitingWriters, 1);
    m->waitingWriterCount = lessBy(m->waitingWriterCount, 1);
  } else {
    m->upgradeWaiting = 0;
    sync->upgradeSlot = -1;
  }
  grantWaiters(false);
}

// Waits until a lock of `kind` is handed to this process and takes it up;
// called inside the critical section with the wait already counted for this
// process's slot, returns inside it.
void dbCommitProtocol::waitFor(LockWait kind) {
  dbMonitorSlot& st = monitor_.sync()->slotLocks[processLocks_.slot()];
  sem_t* sem = kind == LockWait::reader ? &st.wakeReaders : kind == LockWait::writer ? &st.wakeWriter : &st.wakeUpgrade;
  const int poll = waitLockTimeout_ < 0 ? 1000 : waitLockTimeout_;
  bool look = true;
  bool first = true;
  for (;;) {
    if (look) {
      try {
        reclaimDeadSlots();
      } catch (...) {
        withdrawWait(kind);
        monitor_.leave();
        throw;
      }
    }
    if (takeUpGrant(kind)) return;
    if (first && lockWaitHook != nullptr) lockWaitHook();
    first = false;
    monitor_.leave();
    look = !dbSharedMonitor::wait(sem, poll);
    monitor_.enter();
  }
}

// Called inside the critical section: a process that died while writing a
// commit leaves the header naming the committed state and a working root
// that is rebuilt from it.
void dbCommitProtocol::recoverFromDeadCommit() {
  dbMonitorSync* sync = monitor_.sync();
  if (monitor_->commitRunning && holderDead(sync->commitSlot, sync->commitAttach)) takeOverCommittedState();
}

// Called inside the critical section after a writer or a commit died: the
// state the header names is the committed one, the working root is rebuilt
// from it, and no commit runs any more.
void dbCommitProtocol::takeOverCommittedState() {
  remapIfGrown();
  if (recoveryHook != nullptr) recoveryHook();
  monitor_->currentRoot = header(kHdrCurrentRoot);
  if (!isReadOnly()) recoverDirtyFile();
  monitor_->transactionCounter += 1;
  monitor_->commitRunning = 0;
  monitor_.sync()->commitSlot = -1;
}

bool dbCommitProtocol::acquireLock(dbLockMode mode) {
  dbDatabaseThreadContext* ctx = threadContext();
  // A lock the thread holds already covers the request: while it is held no
  // other thread or process changes the file, its mapping or its roots, so
  // nothing needs taking up again. A stopped database, or a write lock whose
  // owner is no longer this thread, goes the long way below.
  if (flushError() == 0 && (ctx->writeLocked ? monitor_->ownerThreadId == ctx->threadId
                                             : mode == readLock && ctx->readLocked)) {
    return true;
  }
  if (mode != readLock) refuseIfStopped();
  return takeLock(ctx, mode);
}

bool dbCommitProtocol::takeLock(dbDatabaseThreadContext* ctx, dbLockMode mode) {
  dbMonitorSync* sync = monitor_.sync();
  const int slot = processLocks_.slot();
  assertOrThrow(slot >= 0, "Lock of a database that is not open");
  dbMonitorSlot& own = sync->slotLocks[slot];
  // Within its own write transaction the writer keeps its roots as they are:
  // the working root's count of used entries is written only by the commit
  // (see newObjectIds).
  const bool inWriteTransaction = ctx->writeLocked != 0;
  if (mode != readLock) {
    if (!ctx->writeLocked) {
      assertOrThrow(!isReadOnly(), "Write lock of a database opened read-only");
      monitor_.enter();
      if (ctx->readLocked) {
        if (monitor_->readerCount == 1) {
          monitor_->writerCount = 1;
          monitor_->readerCount = 0;
          own.readers = lessBy(own.readers, 1);
        } else {
          // A reader that died waiting to upgrade causes no deadlock.
          if (monitor_->upgradeWaiting) reclaimDeadSlots();
          if (monitor_->upgradeWaiting) {
            monitor_.leave();
            reportError(upgradeDeadlock);
          }
          monitor_->upgradeWaiting = 1;
          sync->upgradeSlot = slot;
          sync->upgradeGranted = 0;
          waitFor(LockWait::upgrade);
        }
        ctx->readLocked = 0;
      } else if (monitor_->writerCount != 0 || monitor_->readerCount != 0) {
        own.waitingWriters += 1;
        monitor_->waitingWriterCount += 1;
        waitFor(LockWait::writer);
      } else {
        monitor_->writerCount = 1;
      }
      monitor_->ownerThreadId = ctx->threadId;
      sync->writerSlot = slot;
      sync->writerAttach = attachId_;
      monitor_.leave();
      ctx->writeLocked = 1;
    } else if (monitor_->ownerThreadId != ctx->threadId) {
      reportError(lockLost);
    }
  } else if (!ctx->readLocked && !ctx->writeLocked) {
    monitor_.enter();
    if (monitor_->writerCount + monitor_->waitingWriterCount + monitor_->upgradeWaiting != 0) {
      own.waitingReaders += 1;
      monitor_->waitingReaderCount += 1;
      waitFor(LockWait::reader);
    } else {
      monitor_->readerCount += 1;
      own.readers += 1;
    }
    monitor_.leave();
    ctx->readLocked = 1;
  }
  if (mode == commitPhaseLock) return true;
  if (!remapIfGrown()) return false;
  monitor_.enter();
  try {
    recoverFromDeadCommit();
  } catch (...) {
    monitor_.leave();
    throw;
  }
  // A stopped database is read through the root its header names: the
  // working array may hold a commit whose flush failed, and a commit whose
  // second flush failed may be on the disk already.
  if (!inWriteTransaction || flushError() != 0) {
    const int c = static_cast<int>(flushError() != 0 ? header(kHdrCurrentRoot) : monitor_->currentRoot);
    curr_ = isReadOnly() || flushError() != 0 ? c : 1 - c;
    currIndexUsed_ = root(curr_, kRootUsedEntries);
    committedIndexUsed_ = root(c, kRootUsedEntries);
  }
  monitor_.leave();
  return true;
}

void dbCommitProtocol::releaseLocks(dbDatabaseThreadContext* ctx) {
  while (!ctx->cursors.isEmpty()) {
    auto* cursor = static_cast<dbCursorLink*>(ctx->cursors.next);
    cursor->unlink();
    cursor->onTransactionEnd();
  }
  dbMonitorSync* sync = monitor_.sync();
  const int slot = processLocks_.slot();
  monitor_.enter();
  if (ctx->writeLocked) {
    // A write transaction given up without a change leaves nothing to undo,
    // and so no failure either.
    if (!modified_) endFailure();
    fileWritesLeft_ = kFileWritesPerTransaction;
    monitor_->writerCount = lessBy(monitor_->writerCount, 1);
    monitor_->ownerThreadId = 0;
    sync->writerSlot = -1;
  } else if (ctx->readLocked) {
    monitor_->readerCount = lessBy(monitor_->readerCount, 1);
    if (slot >= 0) sync->slotLocks[slot].readers = lessBy(sync->slotLocks[slot].readers, 1);
  }
  if (ctx->writeLocked || ctx->readLocked) grantWaiters(false);
  monitor_.leave();
  ctx->readLocked = 0;
  ctx->writeLocked = 0;
  if (ctx->mutatorLocked) {
    pthread_mutex_unlock(&sync->mcs);
    ctx->mutatorLocked = 0;
  }
}

void dbCommitProtocol::commit() {
  dbDatabaseThreadContext* ctx = threadContext_.get();
  if (ctx == nullptr || ctx->commitPostponed || monitor_.monitor() == nullptr) return;
  // The failure is the write transaction's: only its holder reads it.
  if ((ctx->writeLocked || ctx->mutatorLocked) && failure_ != nullptr) failTransaction();
  if (ctx->writeLocked && monitor_->ownerThreadId != ctx->threadId) reportError(lockLost);
  if (modified_ && flushError() != 0) {
    rollback();
    refuseIfStopped();
  }
  monitor_.enter();
  bool hasWork = modified_ && !monitor_->commitRunning &&
                 (monitor_->changesPending || ctx->writeLocked || ctx->mutatorLocked ||
                  ctx->seenTransaction == monitor_->transactionCounter);
  monitor_.leave();
  if (hasWork) {
    if (!ctx->writeLocked) acquireLock(ctx->mutatorLocked ? commitPhaseLock : writeLock);
    if (failure_ != nullptr) failTransaction();  // changes left pending by a failed transaction
    try {
      writeTransaction(ctx);
    } catch (...) {
      // The commit failed before its header switch (a full disk while it
      // freed replaced space), or a flush failed: the transaction is undone,
      // or after a failed flush dropped without writing, so that the caller's
      // rollback finds nothing left and its next commit starts afresh.
      if (!ctx->writeLocked) takeLock(ctx, writeLock);
      rollback();
      throw;
    }
  } else if (ctx->readLocked || ctx->writeLocked) {
    releaseLocks(ctx);
  }
}

// Commit step 3: every object the transaction replaced is freed in the working
// bitmap. The bitmap pages that the frees touch are made writable first, in
// rounds until no further page needs copying, so that no allocation made by
// those copies can land on space of the committed state before the header
// switch names the new state.
void dbCommitProtocol::freeReplacedObjects() {
  const int c = 1 - curr_;
  const uint32_t* committed = indexArray(c);
  std::vector<offs_t> bitmapCopies;  // committed copies of bitmap pages the transaction replaced
  auto collect = [&](std::vector<std::pair<offs_t, uint32_t>>& regions) {
    regions.clear();
    bitmapCopies.clear();
    const uint32_t n = committedIndexUsed_;
    const uint32_t fullPages = n / kEntriesPerIndexPage;
    // Entries [p * kEntriesPerIndexPage, to) of page p.
    auto compare = [&](uint32_t p, uint32_t to) {
      const uint32_t* working = indexPage(p);
      const uint32_t first = p * kEntriesPerIndexPage;
      for (uint32_t i = first; i < to; i++) {
        uint32_t old = committed[i];
        if (old != working[i - first] && (old & kFreeEntry) == 0) {
          regions.emplace_back(old & ~kInternalBits, objectSize(old));
          if (i >= kFirstBitmapPageId && i < kFirstUserId) bitmapCopies.push_back(old & ~kInternalBits);
        }
      }
    };
    forEachDirtyIndexPage(fullPages, [&](uint32_t p) { compare(p, (p + 1) * kEntriesPerIndexPage); });
    // The last page, partly used, is compared whole.
    compare(fullPages, n);
  };
  std::vector<std::pair<offs_t, uint32_t>> regions;
  for (;;) {
    collect(regions);
    bool copied = false;
    for (auto& r : regions) copied = keepForCommit(r.first, r.second) || copied;
    if (!copied) break;  // the index is as collected: nothing more to keep
  }
  for (auto& r : regions) freeSpace(r.first, r.second);
  for (offs_t at : bitmapCopies) noteBitmapPlace(at, false);
}

void dbCommitProtocol::writeTransaction(dbDatabaseThreadContext* ctx) {
  const int w = curr_;
  const int c = 1 - w;
  dbMonitorSync* sync = monitor_.sync();
  bool capacityGrew = root(c, kRootIndexCapacity) < root(w, kRootIndexCapacity);
  size_t reservedMark = reserved_.size();
  bool marked = false;
  // Until the header switch the file names the last commit: a failure up to
  // there (a full disk while freeing space takes a page, a failed flush) fails
  // this transaction alone.
  try {
    commitStep(CommitStep::ShadowIndexGrown);
    if (capacityGrew) {
      uint32_t cap = root(w, kRootIndexCapacity);
      offs_t shadow = allocateSpace(cap * 4);
      setRoot(w, kRootShadowIndexOffset, shadow);
      setRoot(w, kRootShadowIndexCapacity, cap);
      // The committed array is freed in the working bitmap but stays reserved
      // until the header names the new state.
      offs_t oldOffset = root(c, kRootIndexOffset);
      uint32_t oldSize = root(c, kRootIndexCapacity) * 4;
      freeSpace(oldOffset, oldSize);
      reserved_.emplace_back(oldOffset, oldSize);
    }
    commitStep(CommitStep::CommitMarked);
    monitor_.enter();
    monitor_->commitRunning = 1;
    sync->commitSlot = processLocks_.slot();
    sync->commitAttach = attachId_;
    monitor_.leave();
    marked = true;

    commitStep(CommitStep::ReplacedFreed);
    freeReplacedObjects();
    if (root(w, kRootUsedEntries) != currIndexUsed_) setRoot(w, kRootUsedEntries, currIndexUsed_);
    // Two ordered barriers, no more: this flush puts every page of the new
    // state on the disk before the header may name it; the one after the
    // switch makes the switch itself durable before the commit returns and
    // before the old committed array is overwritten. Each is a single
    // device flush (see dbMappedFile::flush).
    commitStep(CommitStep::ImageFlushed);
    flushImage();
  } catch (...) {
    reserved_.resize(reservedMark);
    if (marked) endCommitRunning();
    throw;
  }

  commitStep(CommitStep::BackupAwaited);
  monitor_.enter();
  while (monitor_->backupRunning) {
    monitor_.leave();
    dbSharedMonitor::wait(&sync->backupDone, -1);
    monitor_.enter();
  }
  commitStep(CommitStep::HeaderSwitched);
  setHeader(kHdrCurrentRoot, static_cast<uint32_t>(w));
  monitor_.leave();
  reserved_.resize(reservedMark);
  commitStep(CommitStep::SwitchFlushed);
  try {
    flushImage();
  } catch (...) {
    // The switch may or may not be on the disk; both states there are whole.
    // Nothing more is written (preparing the next working root would overwrite
    // the array that the disk may still name).
    endCommitRunning();
    throw;
  }

  // The new state is durable: the writer becomes a reader and the waiting
  // readers come in. They read the root just written; the preparation below
  // writes only the other one.
  commitStep(CommitStep::ReadersAdmitted);
  monitor_.enter();
  monitor_->writerCount -= 1;
  monitor_->readerCount += 1;
  monitor_->ownerThreadId = 0;
  sync->writerSlot = -1;
  sync->slotLocks[processLocks_.slot()].readers += 1;
  grantWaiters(true);
  fileWritesLeft_ = kFileWritesPerTransaction;
  monitor_.leave();
  ctx->writeLocked = 0;
  ctx->readLocked = 1;
  commitStep(CommitStep::WorkingRootPrepared);

  // Prepare the old committed root as the next working root.
  const uint32_t used = currIndexUsed_;
  const uint32_t freeIds = root(w, kRootFreeIdList);
  writeTogether({{rootField(c, kRootUsedEntries), &used, sizeof used}, {rootField(c, kRootFreeIdList), &freeIds, sizeof freeIds}});
  if (!capacityGrew) {
    // The changed pages are copied through the file (see writeThroughFile): the next
    // transaction's first entries then change them without a write fault.
    const size_t dst = root(c, kRootIndexOffset);
    const uint32_t* src = indexArray(w);
    const uint32_t fullPages = committedIndexUsed_ / kEntriesPerIndexPage;
    // Runs of changed pages go in one write each.
    uint32_t runStart = 0, runPages = 0;
    auto writeRun = [&] {
      if (runPages == 0) return;
      const size_t id = size_t(runStart) * kEntriesPerIndexPage;
      file_.write(dst + id * 4, src + id, size_t(runPages) * kPageSize);
    };
    forEachDirtyIndexPage(fullPages, [&](uint32_t p) {
      if (runPages != 0 && p == runStart + runPages) {
        runPages++;
        return;
      }
      writeRun();
      runStart = p;
      runPages = 1;
    });
    writeRun();
    uint32_t from = fullPages * kEntriesPerIndexPage;
    if (used > from) file_.write(dst + size_t(from) * 4, src + from, size_t(used - from) * 4);
    const uint32_t words = std::min(dbDirtyMap::wordsFor(used) + 1, dbDirtyMap::kWords);
    std::memset(monitor_->dirtyIndexPages, 0, size_t(words) * sizeof(uint32_t));
  } else {
    setRoot(c, kRootIndexOffset, root(w, kRootShadowIndexOffset));
    setRoot(c, kRootIndexCapacity, root(w, kRootShadowIndexCapacity));
    setRoot(c, kRootShadowIndexOffset, root(w, kRootIndexOffset));
    setRoot(c, kRootShadowIndexCapacity, root(w, kRootIndexCapacity));
    std::memcpy(indexArray(c), indexArray(w), size_t(used) * 4);
    std::memset(monitor_->dirtyIndexPages, 0, sizeof monitor_->dirtyIndexPages);
  }
  commitStep(CommitStep::MonitorUpdated);
  monitor_.enter();
  modified_ = false;
  monitor_->changesPending = 0;
  monitor_->commitRunning = 0;
  sync->commitSlot = -1;
  monitor_->currentRoot = static_cast<uint32_t>(w);
  // What checkPlace knows stays true of the state this commit makes.
  const uint32_t before = monitor_->transactionCounter;
  monitor_->transactionCounter += 1;
  if (bitmapPlacesKnown_ && bitmapPlacesMark_ == before) bitmapPlacesMark_ = monitor_->transactionCounter;
  if (rowStartsKnown_ && rowStartsMark_ == before) rowStartsMark_ = monitor_->transactionCounter;
  monitor_.leave();
  curr_ = c;
  committedIndexUsed_ = used;
  commitStep(CommitStep::LocksReleased);
  if (ctx->readLocked || ctx->writeLocked) releaseLocks(ctx);
}

dbCommitProtocol::StateMark dbCommitProtocol::stateMark() const {
  const dbMonitor* m = monitor_.monitor();
  return StateMark{opening_, m != nullptr ? m->transactionCounter : 0, rollbacks_, removals_};
}

// A record operation failed midway: nothing of the transaction may become
// durable. It is rolled back and its error thrown; the caller holds the write
// lock.
void dbCommitProtocol::failTransaction() {
  dbException error(*failure_);
  rollback();
  throw error;
}

// A failed commit is no longer running: the monitor stops showing it.
void dbCommitProtocol::endCommitRunning() {
  monitor_.enter();
  monitor_->commitRunning = 0;
  monitor_.sync()->commitSlot = -1;
  monitor_.leave();
}

// The write transaction, its failure, what it keeps aside of the bitmap and the
// index and its working root, belongs to the holder of the write lock. A
// thread that rolls back changes of its own (or ones left pending) takes the
// lock first, waiting for a writer's commit or rollback, and a stopped
// database does not refuse it; a thread without changes of its own leaves
// all of it to the writer.
void dbCommitProtocol::rollback() {
  dbDatabaseThreadContext* ctx = threadContext_.get();
  if (ctx == nullptr || monitor_.monitor() == nullptr) return;
  monitor_.enter();
  bool undo = modified_ && (monitor_->changesPending || ctx->writeLocked || ctx->mutatorLocked ||
                            ctx->seenTransaction == monitor_->transactionCounter);
  monitor_.leave();
  // Ids this transaction made count until the commit writes them (see
  // newObjectIds); a lock taken here reads the count its root holds.
  const uint32_t usedBefore = currIndexUsed_;
  if (undo && !ctx->writeLocked && !ctx->mutatorLocked) {
    if (!takeLock(ctx, writeLock)) return;
    undo = modified_;  // a writer waited for may have committed or undone them
  }
  if (ctx->writeLocked || ctx->mutatorLocked) endFailure();
  if (undo && flushError() != 0) {
    dropStaged();
    rollbacks_ += 1;
    // Nothing of the working root is written back into a stopped image: it
    // is dropped with the process's view and rebuilt by the reopen. Only
    // when the header still names the last commit are its table lists cut
    // back to its own rows (appends link the old last rows in place); those
    // are the values the last commit holds on the disk anyway.
    const int named = static_cast<int>(header(kHdrCurrentRoot));
    if (named == static_cast<int>(monitor_->currentRoot)) {
      curr_ = named;
      currIndexUsed_ = committedIndexUsed_ = root(named, kRootUsedEntries);
      restoreTablesConsistency();
    }
    monitor_.enter();
    modified_ = false;
    monitor_->changesPending = 0;
    monitor_->transactionCounter += 1;
    monitor_.leave();
    reserved_.clear();
    undo = false;
  }
  if (undo) {
    rollbacks_ += 1;
    dropStaged();  // the bitmap and the index go back
    currIndexUsed_ = std::max(currIndexUsed_, usedBefore);
    const int w = curr_;
    const int c = 1 - w;
    recordStart_ = pageStart_ = Position{kFirstBitmapPageId, 0};
    std::fill(freeSpaceHint_.begin(), freeSpaceHint_.end(), INT32_MAX);
    reserved_.clear();
    const uint32_t pages = (committedIndexUsed_ + kEntriesPerIndexPage - 1) / kEntriesPerIndexPage;
    const uint32_t* src = indexArray(c);
    uint32_t* dst = reinterpret_cast<uint32_t*>(base_ + root(c, kRootShadowIndexOffset));
    const bool sameArray = root(w, kRootIndexOffset) == root(c, kRootShadowIndexOffset);
    auto restorePage = [&](uint32_t p) {
      const size_t id = size_t(p) * kEntriesPerIndexPage;
      std::memcpy(dst + id, src + id, kPageSize);
    };
    if (sameArray) {
      forEachDirtyIndexPage(pages, restorePage);
    } else {
      for (uint32_t p = 0; p < pages; p++) restorePage(p);
    }
    resetWorkingRoot(w);
    const uint32_t words = dbDirtyMap::wordsFor(currIndexUsed_);
    std::memset(monitor_->dirtyIndexPages, 0, size_t(words < dbDirtyMap::kWords ? words : dbDirtyMap::kWords) * 4);
    currIndexUsed_ = committedIndexUsed_;
    monitor_.enter();
    modified_ = false;
    monitor_->changesPending = 0;
    monitor_->transactionCounter += 1;
    monitor_.leave();
    restoreTablesConsistency();
  }
  // Nothing undone: what was changed stays in the image. What another thread
  // holding the write lock keeps aside is left to it.
  if (ctx->writeLocked || ctx->mutatorLocked) writeStaged();
  if (ctx->readLocked || ctx->writeLocked || ctx->mutatorLocked) releaseLocks(ctx);
}

void dbCommitProtocol::detachThread(int flags) {
  dbDatabaseThreadContext* ctx = threadContext_.get();
  if (ctx == nullptr) return;
  if (monitor_.monitor() != nullptr) {
    if (flags & dbCommitOnDetach) {
      commit();
    } else {
      // The changes stay for a later commit: the image holds them whole.
      if (ctx->writeLocked || ctx->mutatorLocked) writeStaged();
      monitor_.enter();
      if (modified_) monitor_->changesPending = 1;
      ctx->seenTransaction = monitor_->transactionCounter;
      monitor_.leave();
      if (ctx->readLocked || ctx->writeLocked || ctx->mutatorLocked) releaseLocks(ctx);
    }
  }
  if (flags & dbDestroyContext) {
    threadContext_.set(nullptr);
    dbCriticalSection cs(threadContextsMutex_);
    ctx->unlink();
    delete ctx;
  }
}

dbDatabaseThreadContext* dbCommitProtocol::threadContext() {
  dbDatabaseThreadContext* ctx = threadContext_.get();
  if (ctx == nullptr) {
    ctx = new dbDatabaseThreadContext();
    ctx->threadId = dbCurrentThreadId();
    threadContext_.set(ctx);
    dbCriticalSection cs(threadContextsMutex_);
    ctx->link(&threadContexts_);
  }
  return ctx;
}

void dbCommitProtocol::linkCursor(dbCursorLink* cursor) {
  dbDatabaseThreadContext* ctx = threadContext();
  cursor->link(&ctx->cursors);
}

void dbCommitProtocol::notifyCursors(oid_t id, bool removed) {
  dbDatabaseThreadContext* ctx = threadContext_.get();
  if (ctx == nullptr) return;
  for (dbL2List* l = ctx->cursors.next; l != &ctx->cursors;) {
    dbL2List* next = l->next;
    static_cast<dbCursorLink*>(l)->onRecordChanged(id, removed);
    l = next;
  }
}

// Names this process's attachment in the monitor. Whatever the slot still
// counts belonged to a process that died holding it (its shared locks, its
// waits, locks handed to it): that is taken back, and the locks it frees go to
// those waiting. An exclusive lock it had taken up is recovered by the next
// waiter, which finds its attachment gone.
void dbCommitProtocol::registerAttachment() {
  dbMonitorSync* sync = monitor_.sync();
  const int slot = processLocks_.slot();
  monitor_.enter();
  attachId_ = ++sync->attachCounter;
  dropSlot(slot);
  sync->slotLocks[slot].attach = attachId_;
  grantWaiters(false);
  monitor_.leave();
}

bool dbCommitProtocol::holderDead(int32_t slot, uint32_t attach) const {
  if (slot < 0) return false;
  if (monitor_.sync()->slotLocks[slot].attach != attach) return true;  // the slot was taken over
  if (slot == processLocks_.slot()) return false;                  // this process
  return !processLocks_.slotHeldByOther(slot);
}

bool dbCommitProtocol::remapIfGrown() {
  uint32_t generation = monitor_->mappingGeneration;
  if (generation == ownGeneration_) return true;
  mappingName_ = name_ + "." + std::to_string(generation);
  if (file_.isOpen()) {
    int rc = file_.resize(header(kHdrFileSize), mappingName_.c_str(), false);
    if (rc != 0) reportError(fileFault, "Failed to reopen database file", rc);
  } else {
    int rc = file_.open(fileName_.c_str(), mappingName_.c_str(), isReadOnly());
    if (rc != 0) {
      reportError(openFailed, "Failed to open database file");
      if (dbDatabaseThreadContext* ctx = threadContext_.get()) releaseLocks(ctx);
      return false;
    }
  }
  ownGeneration_ = generation;
  base_ = file_.base();
  assertOrThrow(file_.size() == header(kHdrFileSize), "Database file size differs from the size in its header");
  return true;
}

// A failed flush stops every change: the system may have dropped pages it
// could not write, so the image in memory no longer says what the disk holds,
// and any later flush could make the header name pages that never reached the
// disk. From here on the image is not written again; a reopen recovers the
// file from what the disk (or the page cache) holds.
void dbCommitProtocol::flushImage() {
  writeStaged();
  // Written back, every page is mapped read-only again (see writeThroughFile).
  pageFileWrites_.clear();
  int rc = file_.flush();
  if (rc != 0) {
    flushError_ = rc;
    if (monitor_.sync() != nullptr) {
      monitor_.enter();
      if (monitor_.sync()->flushError == 0) monitor_.sync()->flushError = rc;
      monitor_.leave();
    }
    reportError(fileFault, "Failed to flush changes to the database file", rc);
  }
}

int dbCommitProtocol::flushError() const {
  if (flushError_ != 0) return flushError_;
  return monitor_.sync() != nullptr ? monitor_.sync()->flushError : 0;
}

void dbCommitProtocol::refuseIfStopped() {
  if (int rc = flushError()) {
    reportError(fileFault, "Database file takes no changes after a failed flush until it is reopened", rc);
  }
}

void dbCommitProtocol::markFileDirty() {
  refuseIfStopped();
  if (header(kHdrDirtyFlag) == 0) {
    if (isReadOnly()) reportError(readOnlyDatabase, "Attempt to modify readonly database");
    setHeader(kHdrDirtyFlag, 1);
    flushImage();
  }
  modified_ = true;
}

void dbCommitProtocol::recoverDirtyFile() {
  const int c = static_cast<int>(header(kHdrCurrentRoot));
  const int w = 1 - c;
  setHeader(kHdrFileSize, static_cast<uint32_t>(file_.size()));
  resetWorkingRoot(w);
  // Both arrays are read in order, a piece at a time (see dbMappedFile::read);
  // only the entries that differ are written.
  uint32_t* working = indexArray(w);
  const size_t workingAt = root(w, kRootIndexOffset), committedAt = root(c, kRootIndexOffset);
  const uint32_t used = root(c, kRootUsedEntries);
  constexpr uint32_t kPiece = 64 * 1024;
  std::vector<uint32_t> was(kPiece), want(kPiece);
  for (uint32_t from = 0; from < used; from += kPiece) {
    const uint32_t n = std::min(kPiece, used - from);
    file_.read(committedAt + size_t(from) * 4, want.data(), size_t(n) * 4);
    file_.read(workingAt + size_t(from) * 4, was.data(), size_t(n) * 4);
    for (uint32_t k = 0; k < n; k++) {
      if (was[k] != want[k]) working[from + k] = want[k];
    }
  }
  curr_ = w;
  committedIndexUsed_ = currIndexUsed_ = used;
  restoreTablesConsistency();
}
