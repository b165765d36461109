#pragma once
// dbCommitProtocol: the locks between every thread of every process that has
// the file open, and the steps that make a transaction durable.
//
// Each thread runs one implicit transaction (dbDatabaseThreadContext): it
// begins with the first lock after a commit or rollback. There is one
// exclusive lock (to write) and any number of shared locks (to read); their
// counts live in the shared monitor, attributed to the lock-file slot of each
// process, so that whatever a dead process held is taken back (the protocol is
// described at the top of commit_protocol.cpp).
//
// Contract:
//  - A commit writes the transaction in the steps of CommitStep, with two
//    ordered barriers and no more: the image is flushed before the header's
//    currentRoot may name the new state, and the switched header is flushed
//    before the commit returns and before the old committed array is written
//    over. A crash before the switch leaves the previous commit, one after it
//    the new one.
//  - Readers are admitted only once the new state is durable, so no reader
//    ever reads a state that a failed flush could take back.
//  - A failed flush stops every change until the file is opened again
//    (flushError): nothing written since the last good flush can be trusted
//    to be on the disk.
//  - A record operation that fails midway marks the transaction failed
//    (failure_): its commit rolls back and throws the error.
//  - The running write transaction, its failure, what it keeps aside and its
//    working root, is touched only by the holder of the write lock: a
//    rollback without it takes it to undo changes of its own (even in a
//    stopped database) and leaves another thread's alone.
//  - A writer or a commit that died is recovered from the committed state by
//    the next process that waits for a lock (takeOverCommittedState).
//
// Threading: every function takes or holds the monitor's critical section
// where the shared counts change; the lock functions act for the calling
// thread's transaction.

#include <cstdint>

#include "engine286/cursor_link.h"
#include "engine286/database.h"
#include "engine286/exception.h"
#include "engine286/space_allocator.h"
#include "engine286/sync.h"

// Per-thread transaction state, held in the database's thread-local slot.
class dbDatabaseThreadContext : public dbL2List {
 public:
  dbL2List cursors;  // dbCursorLink objects that selected in this transaction
  int readLocked = 0;
  int writeLocked = 0;
  int mutatorLocked = 0;
  uint32_t seenTransaction = 0;
  uint32_t threadId = 0;
  bool commitPostponed = false;
  bool removeContext = false;
  void* compilerState = nullptr;  // owned by the query compiler of this thread
};

// The steps of writing a transaction, in their order. The header switch is
// what makes the transaction durable: a crash before it leaves the previous
// commit, a crash after it the new one.
//
// Readers are admitted only once the new state is durable (after
// SwitchFlushed): a reader reads the root being written, so one admitted
// earlier could see a state that a failed flush then takes back.
enum class CommitStep : int {
  ShadowIndexGrown = 1,     // a grown working index gets a shadow array of its size
  CommitMarked = 2,         // the monitor shows a commit running (for recovery if it dies)
  ReplacedFreed = 3,        // space of the objects the transaction replaced is freed
  ImageFlushed = 4,         // the new state is flushed to disk
  BackupAwaited = 5,        // a running backup is waited for
  HeaderSwitched = 6,       // the header's currentRoot names the new state
  SwitchFlushed = 7,        // the switched header is flushed to disk
  ReadersAdmitted = 8,      // the writer becomes a reader; waiting readers are admitted
  WorkingRootPrepared = 9,  // the old committed root becomes the next working root
  MonitorUpdated = 10,      // the monitor records the new committed root
  LocksReleased = 11,       // the shared lock of the commit is released
};

class dbCommitProtocol : public dbSpaceAllocator {
 public:
  using dbAccessType = dbDatabase::dbAccessType;
  using dbLockMode = dbDatabase::dbLockMode;
  static constexpr dbAccessType dbReadOnly = dbDatabase::dbReadOnly;
  static constexpr dbAccessType dbAllAccess = dbDatabase::dbAllAccess;
  static constexpr dbAccessType dbConcurrentRead = dbDatabase::dbConcurrentRead;
  static constexpr dbAccessType dbConcurrentUpdate = dbDatabase::dbConcurrentUpdate;
  static constexpr dbLockMode readLock = dbDatabase::readLock;
  static constexpr dbLockMode writeLock = dbDatabase::writeLock;
  static constexpr dbLockMode commitPhaseLock = dbDatabase::commitPhaseLock;
  static constexpr int dbCommitOnDetach = dbDatabase::dbCommitOnDetach;
  static constexpr int dbDestroyContext = dbDatabase::dbDestroyContext;

  // Test seam: when set, called as each step of writing a transaction begins,
  // so that tests can stop a process at any step.
  static void (*commitStepHook)(CommitStep step);
  // Test seam: when set, called by a thread whose wait for a lock is counted
  // in the monitor, just before it first sleeps.
  static void (*lockWaitHook)();
  // Test seam: when set, called as a process begins to recover the work of a
  // dead writer or of a dead commit.
  static void (*recoveryHook)();

  // --- transactions and locks (see dbDatabase)
  bool acquireLock(dbLockMode mode);
  void commit();
  void rollback();
  void detachThread(int flags);
  void releaseLocks(dbDatabaseThreadContext* ctx);
  void markFileDirty() override;
  // Follows a growth of the file made by another process: maps the new size.
  bool remapIfGrown();
  dbDatabaseThreadContext* threadContext();  // of the calling thread, created when missing
  // Links a cursor into the calling thread's cursor list.
  void linkCursor(dbCursorLink* cursor);
  void notifyCursors(oid_t id, bool removed);
  // Writes the image to the disk: one barrier (see dbMappedFile::flush).
  void flushImage();

  dbAccessType accessType() const { return accessType_; }
  bool isReadOnly() const { return accessType_ == dbReadOnly || accessType_ == dbConcurrentRead; }
  bool isModified() const { return modified_; }
  void setModified() { modified_ = true; }
  bool transactionFailed() const { return failure_ != nullptr; }
  // After a failed flush nothing written since the last good flush can be
  // trusted to be on the disk: the database takes no further change until
  // it is closed and opened again (0 when running normally).
  int flushError() const;
  // Changes seen so far, for caches kept from one transaction to the next:
  // the commits and rollbacks of every process (counted in the shared
  // monitor), the rollbacks and removed rows of this object, and which
  // opening of a file this is.
  struct StateMark {
    uint64_t opening = 0;
    uint32_t transactions = 0;
    uint64_t rollbacks = 0;
    uint64_t removals = 0;
    bool operator==(const StateMark&) const = default;
  };
  StateMark stateMark() const;

 protected:
  dbCommitProtocol(dbAccessType type, size_t extensionQuantum);

  // Restores table links after recovery or rollback: the last row of each
  // table must end the list.
  virtual void restoreTablesConsistency() = 0;
  // The working root is rebuilt from the committed one (an open of a dirty
  // file, or the recovery of a dead writer).
  void recoverDirtyFile();

  // The lock protocol (see the top of engine286/commit_protocol.cpp); all of
  // these run inside the monitor's critical section.
  enum class LockWait { reader, writer, upgrade };
  void waitFor(LockWait kind);
  bool takeUpGrant(LockWait kind);
  void withdrawWait(LockWait kind);
  void grantWaiters(bool admitReaders);
  void reclaimDeadSlots();
  void dropSlot(int slot);
  void registerAttachment();
  void recoverFromDeadCommit();
  void takeOverCommittedState();
  bool holderDead(int32_t slot, uint32_t attach) const;
  // acquireLock without its refusal of a stopped database, for the calling
  // thread's context: a rollback takes the write lock to undo even then.
  bool takeLock(dbDatabaseThreadContext* ctx, dbLockMode mode);
  [[noreturn]] void failTransaction();
  void endFailure() {
    delete failure_;
    failure_ = nullptr;
  }
  void writeTransaction(dbDatabaseThreadContext* ctx);
  void endCommitRunning();
  void refuseIfStopped();
  void freeReplacedObjects();

  dbAccessType accessType_;
  int waitLockTimeout_ = -1;
  unsigned commitDelay_ = 0;
  bool modified_ = false;
  uint64_t opening_ = 0;    // this opening's number in the process
  uint64_t rollbacks_ = 0;  // rollbacks that undid changes
  uint64_t removals_ = 0;   // rows removed
  uint32_t attachId_ = 0;
  int flushError_ = 0;              // this process's failed flush (see flushError)
  dbException* failure_ = nullptr;  // first error of a failed transaction

  dbThreadContext<dbDatabaseThreadContext> threadContext_;
  dbL2List threadContexts_;
  dbMutex threadContextsMutex_;
  dbProcessLocks processLocks_;
};
