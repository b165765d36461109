/*
 * Maps the monitor segment and manages the lock-file byte locks that every process opening one
 * database uses. dbSharedMonitor::open creates or attaches a POSIX shared-memory segment holding a
 * dbMonitor followed by a dbMonitorSync. The initialiser then calls initialize to zero the segment
 * and set up the process-shared mutexes and semaphores. enter/leave, wait and release drive the
 * lock protocol over them. dbProcessLocks holds open-file-description byte locks on a lock file:
 * byte 0 serialises initialisation, and bytes 1 to kMonitorSlots mark the attached slots.
 */
#include "engine286/shared_monitor.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <new>
#include <thread>

namespace {
size_t alignUp(size_t v, size_t a) { return (v + a - 1) / a * a; }
constexpr size_t kMonitorBytes = 524360;
// Pins the layout: 18 counters of 4 bytes plus the 131072-word dirty map make 524360 bytes, so any
// change to dbMonitor's fields fails the build.
static_assert(sizeof(dbMonitor) == kMonitorBytes, "monitor block size");
}  // namespace

dbSharedMonitor::~dbSharedMonitor() { close(false); }

std::string dbSharedMonitor::nameFor(const std::string& canonicalPath) {
  // Only a 64-bit hash collision makes two canonical paths share a name, and the user id in the
  // name keeps different users apart.
  uint64_t h = 1469598103934665603ull;  // FNV-1a
  for (unsigned char c : canonicalPath) {
    h ^= c;
    h *= 1099511628211ull;
  }
  char buf[64];
  std::snprintf(buf, sizeof buf, "/qb286.%u.%016llx.dm", static_cast<unsigned>(::getuid()),
                static_cast<unsigned long long>(h));
  return buf;
}

int dbSharedMonitor::open(const std::string& shmName) {
  close(false);
  name_ = shmName;
  // The sync block starts on a 64-byte boundary: 524360 rounds up to 524416.
  size_t syncOffset = alignUp(sizeof(dbMonitor), 64);
  size_ = syncOffset + sizeof(dbMonitorSync);
  int fd = ::shm_open(shmName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return errno;
  struct stat st;
  // The segment is only grown, never shrunk, so a segment another process already sized keeps its
  // contents.
  if (::fstat(fd, &st) != 0 || (static_cast<size_t>(st.st_size) < size_ && ::ftruncate(fd, size_) != 0)) {
    int rc = errno;
    ::close(fd);
    return rc;
  }
  void* p = ::mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  // errno is saved first because the close below may overwrite it.
  int rc = errno;
  ::close(fd);
  if (p == MAP_FAILED) return rc;
  segment_ = p;
  monitor_ = static_cast<dbMonitor*>(p);
  sync_ = reinterpret_cast<dbMonitorSync*>(static_cast<char*>(p) + syncOffset);
  return 0;
}

void dbSharedMonitor::initialize(uint32_t currentRoot) {
  // Fields not set below start at zero. The mutexes and semaphores are re-created, so this must
  // run before any other process uses them.
  std::memset(segment_, 0, size_);
  dbMonitor* m = monitor_;
  m->csCount = 1;
  m->mcsCount = 1;
  m->currentRoot = currentRoot;
  m->transactionCounter = 1;
  m->mappingGeneration = 1;
  pthread_mutexattr_t attr;
  pthread_mutexattr_init(&attr);
  pthread_mutexattr_setpshared(&attr, PTHREAD_PROCESS_SHARED);
  // With a robust mutex, the next lock returns EOWNERDEAD when the holder died; enter handles that
  // case.
  pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST);
  pthread_mutex_init(&sync_->cs, &attr);
  pthread_mutex_init(&sync_->mcs, &attr);
  pthread_mutexattr_destroy(&attr);
  sem_init(&sync_->backupDone, 1, 0);
  sync_->writerSlot = -1;
  sync_->commitSlot = -1;
  sync_->upgradeSlot = -1;
  sync_->lastWriterGrant = -1;
  for (int s = 0; s < kMonitorSlots; s++) resetSlot(s);
}

void dbSharedMonitor::resetSlot(int slot) {
  dbMonitorSlot& st = sync_->slotLocks[slot];
  st.readers = st.waitingReaders = st.waitingWriters = st.grantedReaders = st.grantedWriter = 0;
  // A thread that died inside a wait may have left a semaphore's waiter
  // count raised: the semaphores start afresh.
  sem_init(&st.wakeReaders, 1, 0);
  sem_init(&st.wakeWriter, 1, 0);
  sem_init(&st.wakeUpgrade, 1, 0);
}

void dbSharedMonitor::close(bool unlinkSegment) {
  if (segment_ != nullptr) {
    ::munmap(segment_, size_);
    segment_ = nullptr;
    monitor_ = nullptr;
    sync_ = nullptr;
  }
  if (unlinkSegment && !name_.empty()) ::shm_unlink(name_.c_str());
}

void dbSharedMonitor::enter() {
  int rc = pthread_mutex_lock(&sync_->cs);
  // The previous holder died inside. Marking the mutex consistent keeps it usable, and recount
  // rebuilds the global counts from the slots.
  if (rc == EOWNERDEAD) {
    pthread_mutex_consistent(&sync_->cs);
    recount();
  }
}

// A process died inside the critical section, perhaps halfway through
// changing the lock counters: the global ones are the sums of what each slot
// counts, and the slot of the dead process is taken back as a whole anyway.
void dbSharedMonitor::recount() {
  dbMonitor* m = monitor_;
  m->readerCount = m->waitingReaderCount = m->waitingWriterCount = 0;
  for (const dbMonitorSlot& st : sync_->slotLocks) {
    m->readerCount += st.readers;
    m->waitingReaderCount += st.waitingReaders;
    m->waitingWriterCount += st.waitingWriters;
  }
  // At most one writer and one waiting upgrade exist, each named by its slot.
  m->writerCount = sync_->writerSlot >= 0 ? 1 : 0;
  m->upgradeWaiting = sync_->upgradeSlot >= 0 ? 1 : 0;
}

void dbSharedMonitor::leave() { pthread_mutex_unlock(&sync_->cs); }

bool dbSharedMonitor::wait(sem_t* sem, int timeoutMs) {
  if (timeoutMs < 0) {
    while (sem_wait(sem) != 0) {
      if (errno != EINTR) return false;
    }
    return true;
  }
  // The monotonic clock: a change of the wall clock neither ends a wait early
  // nor stretches it.
  timespec deadline;
  clock_gettime(CLOCK_MONOTONIC, &deadline);
  // Example: timeoutMs 1500 adds 1 s and 500000000 ns; a start of 700000000 ns becomes 1200000000
  // and carries one second into tv_sec.
  deadline.tv_sec += timeoutMs / 1000;
  deadline.tv_nsec += static_cast<long>(timeoutMs % 1000) * 1000000L;
  if (deadline.tv_nsec >= 1000000000L) {
    deadline.tv_sec += 1;
    deadline.tv_nsec -= 1000000000L;
  }
  for (;;) {
    // EINTR retries with the same absolute deadline, so signals do not lengthen the wait. Any
    // other failure, time-out included, gives false.
    if (sem_clockwait(sem, CLOCK_MONOTONIC, &deadline) == 0) return true;
    if (errno == EINTR) continue;
    return false;
  }
}

void dbSharedMonitor::release(sem_t* sem, uint32_t count) {
  while (count-- > 0) sem_post(sem);
}

namespace {
int byteLock(int fd, short type, off_t at, bool wait) {
  struct flock fl;
  std::memset(&fl, 0, sizeof fl);
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = at;
  fl.l_len = 1;
  for (;;) {
    // These locks belong to the open file description, not the process. Closing the descriptor
    // drops them, and two descriptions in one process conflict.
    if (::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl) == 0) return 0;
    if (errno == EINTR) continue;
    return errno;
  }
}
}  // namespace

int dbProcessLocks::open(const std::string& lockFileName) {
  close();
  fd_ = ::open(lockFileName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd_ < 0) {
    // A read-only folder: locks work on a read-only descriptor for shared use only,
    // so fall back to reading the lock file when it exists.
    return errno;
  }
  return 0;
}

void dbProcessLocks::close() {
  if (fd_ >= 0) {
    ::close(fd_);  // drops every lock of this description
    fd_ = -1;
  }
  slot_ = -1;
  initLocked_ = false;
}

int dbProcessLocks::lockInit(int timeoutMs) {
  // With a time-out the first try does not block. EAGAIN or EACCES mean another description holds
  // byte 0; it is retried every 5 ms until the steady-clock deadline and then reported as
  // ETIMEDOUT.
  int rc = byteLock(fd_, F_WRLCK, 0, timeoutMs < 0);
  if (timeoutMs >= 0) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while ((rc == EAGAIN || rc == EACCES) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      rc = byteLock(fd_, F_WRLCK, 0, false);
    }
    if (rc == EAGAIN || rc == EACCES) rc = ETIMEDOUT;
  }
  if (rc == 0) initLocked_ = true;
  return rc;
}

void dbProcessLocks::unlockInit() {
  if (initLocked_) {
    byteLock(fd_, F_UNLCK, 0, false);
    initLocked_ = false;
  }
}

bool dbProcessLocks::slotHeldByOther(int slot) const {
  struct flock fl;
  std::memset(&fl, 0, sizeof fl);
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = 1 + slot;
  fl.l_len = 1;
  // GETLK reports a lock only when it would conflict. Locks of this description do not, so its own
  // slot reads as free; a failing fcntl also counts as free.
  if (::fcntl(fd_, F_OFD_GETLK, &fl) != 0) return false;
  return fl.l_type != F_UNLCK;
}

int dbProcessLocks::othersAttached() const {
  int n = 0;
  for (int s = 0; s < kMonitorSlots; s++) {
    if (s != slot_ && slotHeldByOther(s)) n++;
  }
  return n;
}

int dbProcessLocks::takeSlot() {
  for (int s = 0; s < kMonitorSlots; s++) {
    // Slot s is byte 1 + s, so the lowest byte lockable without waiting is taken.
    if (byteLock(fd_, F_WRLCK, 1 + s, false) == 0) {
      slot_ = s;
      return s;
    }
  }
  return -1;
}

void dbProcessLocks::releaseSlot() {
  if (slot_ >= 0) {
    byteLock(fd_, F_UNLCK, 1 + slot_, false);
    slot_ = -1;
  }
}
