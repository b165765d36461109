#pragma once
// What every process that has one database file open shares:
//
// dbSharedMonitor: the monitor block in POSIX shared memory, named by the user
//   and the canonical path of the database file (two files of the same name in
//   different folders never share one). It holds the lock counters, the map of
//   dirty object-index pages, and the process-shared critical section and
//   semaphores of the lock protocol. The critical section is a robust mutex:
//   a process that dies inside it does not block the others.
//
// dbProcessLocks: a lock file beside the database ("<file>.lock") with open
//   file description byte locks, which the kernel releases when a process dies.
//   Byte 0 is the initialisation lock; each attached process holds one slot
//   byte. So the initialiser decision and the count of attached processes never
//   depend on counters that a crashed process could leave behind.

#include <pthread.h>
#include <semaphore.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine286/file_layout.h"

// The map of dirty object-index pages: one bit per index page of
// kEntriesPerIndexPage entries, 32 pages to a word.
namespace dbDirtyMap {
constexpr uint32_t kPagesPerWord = 32;
constexpr uint32_t kWordShift = 15;  // log2 of the entries a word covers
constexpr uint32_t kEntriesPerWord = 1u << kWordShift;
constexpr uint32_t kWords = 131072;  // enough for ids up to 2^32
static_assert(kEntriesPerWord == kPagesPerWord * dbLayout::kEntriesPerIndexPage);
static_assert(uint64_t(kWords) * kEntriesPerWord == uint64_t(1) << 32);

// The word and the bit of the index page that holds entry `id`.
constexpr uint32_t wordOf(uint32_t id) { return id >> kWordShift; }
constexpr uint32_t bitOf(uint32_t id) { return 1u << ((id >> dbLayout::kIndexPageBits) & (kPagesPerWord - 1)); }
// Words that cover ids 0 .. count - 1.
constexpr uint32_t wordsFor(uint32_t count) { return uint32_t((uint64_t(count) + kEntriesPerWord - 1) / kEntriesPerWord); }
}  // namespace dbDirtyMap

struct dbMonitor {
  uint32_t csCount;
  uint32_t mcsCount;
  uint32_t readerCount;
  uint32_t writerCount;
  uint32_t waitingReaderCount;
  uint32_t waitingWriterCount;
  uint32_t upgradeWaiting;
  uint32_t activeTransactions;
  uint32_t backupRunning;
  uint32_t changesPending;
  uint32_t currentRoot;
  uint32_t commitRunning;
  uint32_t transactionCounter;
  uint32_t lastRecoveryTick;
  uint32_t mappingGeneration;
  uint32_t attachedProcesses;
  uint32_t ownerThreadId;
  uint32_t commitThreadContext;
  uint32_t dirtyIndexPages[dbDirtyMap::kWords];
};

constexpr int kMonitorSlots = 256;

// What the lock protocol counts for one process slot (see the contract at the
// top of engine286/commit_protocol.cpp). The semaphores only wake the slot's
// threads; the counts decide who has what.
struct dbMonitorSlot {
  uint32_t attach;          // attachment now holding the slot
  uint32_t readers;         // shared locks held, those handed over included
  uint32_t waitingReaders;  // threads waiting for a shared lock, none handed yet
  uint32_t waitingWriters;  // threads waiting for the exclusive lock, none handed yet
  uint32_t grantedReaders;  // shared locks handed over, not yet taken up by a thread
  uint32_t grantedWriter;   // 1: the exclusive lock was handed over, not yet taken up
  sem_t wakeReaders;
  sem_t wakeWriter;
  sem_t wakeUpgrade;
};

// Process-shared objects that follow the monitor block in the same segment.
struct dbMonitorSync {
  pthread_mutex_t cs;   // global critical section
  pthread_mutex_t mcs;  // second critical section (concurrent update)
  sem_t backupDone;     // signalled when a backup completes
  // Holders are named by their lock-file slot and the attachment that held
  // it (a slot is reused after its process died).
  int32_t writerSlot;   // slot the exclusive lock is held by or handed to, -1 none
  uint32_t writerAttach;
  int32_t commitSlot;   // slot of the process writing a commit, -1 none
  uint32_t commitAttach;
  int32_t upgradeSlot;  // slot of the reader waiting to upgrade, -1 none
  uint32_t upgradeGranted;  // 1: the upgrade was handed over, not yet taken up
  int32_t lastWriterGrant;  // slot the exclusive lock was last handed to
  uint32_t attachCounter;
  dbMonitorSlot slotLocks[kMonitorSlots];
  // Error code of a failed flush of the image, 0 when none. Once set, no
  // process may change the file until every process has closed it.
  int32_t flushError;
};

class dbSharedMonitor {
 public:
  dbSharedMonitor() = default;
  ~dbSharedMonitor();
  dbSharedMonitor(const dbSharedMonitor&) = delete;
  dbSharedMonitor& operator=(const dbSharedMonitor&) = delete;

  // Creates or opens and maps the segment; 0 or an errno value.
  int open(const std::string& shmName);
  // Resets every field and process-shared object (initialiser only).
  void initialize(uint32_t currentRoot);
  // Clears a slot's counts and semaphores (inside the critical section, for
  // a slot whose threads are all gone).
  void resetSlot(int slot);
  void close(bool unlinkSegment);

  dbMonitor* operator->() const { return monitor_; }
  dbMonitor* monitor() const { return monitor_; }
  dbMonitorSync* sync() const { return sync_; }

  void enter();  // global critical section
  void leave();
  // Waits on a semaphore with a time-out in ms (negative = unlimited). True
  // when woken, false on time-out.
  static bool wait(sem_t* sem, int timeoutMs);
  static void release(sem_t* sem, uint32_t count);

  static std::string nameFor(const std::string& canonicalPath);

 private:
  void recount();

  void* segment_ = nullptr;
  size_t size_ = 0;
  std::string name_;
  dbMonitor* monitor_ = nullptr;
  dbMonitorSync* sync_ = nullptr;
};

class dbProcessLocks {
 public:
  dbProcessLocks() = default;
  ~dbProcessLocks() { close(); }
  dbProcessLocks(const dbProcessLocks&) = delete;
  dbProcessLocks& operator=(const dbProcessLocks&) = delete;

  int open(const std::string& lockFileName);  // 0 or errno
  void close();
  // Takes the initialisation lock, waiting at most `timeoutMs` (< 0: without
  // time-out); 0, ETIMEDOUT or another errno value.
  int lockInit(int timeoutMs = -1);
  void unlockInit();
  // Number of slots held by other open file descriptions (other processes, or
  // other databases of this process on the same file).
  int othersAttached() const;
  int takeSlot();  // slot index, or -1 when all are taken
  void releaseSlot();
  int slot() const { return slot_; }
  bool slotHeldByOther(int slot) const;

 private:
  int fd_ = -1;
  int slot_ = -1;
  bool initLocked_ = false;
};
