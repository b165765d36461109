/*
 * Implements the engine's locks, waits, threads, thread pool, scratch memory and clock helpers on
 * POSIX threads and the standard library. The event and semaphore waits take their own std::mutex
 * before leaving the caller's dbMutex. A pooled thread spends its life inside body() holding the
 * pool mutex, except while it waits on startSem_ or runs the handed-over function. The pool's
 * create() and join() pair with the thread's two semaphores.
 */
#include "engine286/sync.h"

#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

void dbFatalAssertion(const char* condition, int line) {
  std::fprintf(stderr, "Assertion failed: %s, file engine286/sync, line %d\n", condition, line);
  std::abort();
}

dbMutex::dbMutex() {
  pthread_mutex_init(&cs_, nullptr);
  initialized_ = true;
}

dbMutex::~dbMutex() {
  initialized_ = false;
  pthread_mutex_destroy(&cs_);
}

// Once the destructor has cleared the flag, lock and unlock do nothing.
void dbMutex::lock() {
  if (initialized_) pthread_mutex_lock(&cs_);
}

void dbMutex::unlock() {
  if (initialized_) pthread_mutex_unlock(&cs_);
}

void dbLocalEvent::signal() {
  std::lock_guard<std::mutex> g(lock_);
  signalled_ = true;
  cond_.notify_all();
}

void dbLocalEvent::reset() {
  std::lock_guard<std::mutex> g(lock_);
  signalled_ = false;
}

void dbLocalEvent::wait(dbMutex& m) {
  std::unique_lock<std::mutex> g(lock_);
  m.unlock();
  // lock_ is taken before m is released, so a signal sent after m is left is either seen by the
  // predicate or wakes this wait.
  cond_.wait(g, [this] { return signalled_; });
  g.unlock();
  m.lock();
}

void dbLocalSemaphore::signal(unsigned count) {
  if (count == 0) return;
  std::lock_guard<std::mutex> g(lock_);
  count_ += count;
  // Example: a count of 999999 plus a signal of 5 stops at 1000000.
  if (count_ > 1000000) count_ = 1000000;
  cond_.notify_all();
}

void dbLocalSemaphore::wait(dbMutex& m) {
  std::unique_lock<std::mutex> g(lock_);
  m.unlock();
  cond_.wait(g, [this] { return count_ > 0; });
  count_ -= 1;
  g.unlock();
  m.lock();
}

namespace {
struct ThreadStart {
  dbThread::Function f;
  void* arg;
};
void* threadTrampoline(void* p) {
  // The start block is copied out and freed before the function runs, so it is released even if
  // the function never returns.
  ThreadStart start = *static_cast<ThreadStart*>(p);
  delete static_cast<ThreadStart*>(p);
  start.f(start.arg);
  return nullptr;
}
}  // namespace

dbThread::~dbThread() {
  if (started_) pthread_detach(handle_);
}

void dbThread::create(Function f, void* arg) {
  auto* start = new ThreadStart{f, arg};
  int rc = pthread_create(&handle_, nullptr, threadTrampoline, start);
  if (rc != 0) {
    // The start block is freed before the fatal assertion aborts.
    delete start;
    dbFatalAssertion("rc == 0", __LINE__);
  }
  started_ = true;
}

void dbThread::join() {
  if (started_) {
    pthread_join(handle_, nullptr);
    started_ = false;
  }
}

dbPooledThread::dbPooledThread(dbThreadPool* pool) : pool_(pool) { thread_.create(&dbPooledThread::body, this); }

dbPooledThread::~dbPooledThread() { thread_.join(); }

void dbPooledThread::body(void* p) {
  auto* self = static_cast<dbPooledThread*>(p);
  // The pool mutex is held for the whole loop and left only inside the semaphore wait and around
  // the call. The final signal after the loop lets the pool destructor go on, and the critical
  // section then releases the mutex.
  dbCriticalSection cs(self->pool_->mutex_);
  for (;;) {
    self->startSem_.wait(self->pool_->mutex_);
    if (!self->running_) break;
    self->pool_->mutex_.unlock();
    self->function_(self->argument_);
    self->pool_->mutex_.lock();
    self->doneSem_.signal();
  }
  self->doneSem_.signal();
}

dbPooledThread* dbThreadPool::create(dbThread::Function f, void* arg) {
  dbCriticalSection cs(mutex_);
  dbPooledThread* t = idle_;
  if (t == nullptr) {
    // A new thread blocks on the pool mutex until this call returns. By then startSem_ is already
    // 1, so its first wait passes at once.
    t = new dbPooledThread(this);
  } else {
    idle_ = t->nextIdle_;
  }
  t->function_ = f;
  t->argument_ = arg;
  t->startSem_.signal();
  return t;
}

void dbThreadPool::join(dbPooledThread* t) {
  dbCriticalSection cs(mutex_);
  t->doneSem_.wait(mutex_);
  // Finished threads go on a stack, so the one joined most recently is handed out next.
  t->nextIdle_ = idle_;
  idle_ = t;
}

dbThreadPool::~dbThreadPool() {
  mutex_.lock();
  while (idle_ != nullptr) {
    dbPooledThread* t = idle_;
    idle_ = t->nextIdle_;
    t->running_ = false;
    t->startSem_.signal();
    t->doneSem_.wait(mutex_);
    // The mutex is left before delete because the destructor joins the thread.
    mutex_.unlock();
    delete t;
    mutex_.lock();
  }
  mutex_.unlock();
}

dbSmallBuffer::dbSmallBuffer(size_t size) : size_(size) {
  buf_ = size > sizeof local_ ? static_cast<char*>(std::malloc(size)) : local_;
  if (buf_ == nullptr) throw std::bad_alloc();
}

dbSmallBuffer::~dbSmallBuffer() {
  if (buf_ != local_) std::free(buf_);
}

void* dbScratchArea::allocate(size_t n) {
  // Rounds up to a multiple of 8: 13 becomes 16, and 16 stays 16.
  n = (n + 7) & ~size_t(7);
  if (fill_ + n <= kAreaSize) {
    void* p = area_ + fill_;
    fill_ += n;
    return p;
  }
  // Heap block: the first 8 bytes link the chain (kept aligned for any value).
  char* block = static_cast<char*>(std::malloc(n + 8));
  if (block == nullptr) throw std::bad_alloc();
  std::memcpy(block, &chain_, sizeof chain_);
  chain_ = block;
  return block + 8;
}

void dbScratchArea::release() {
  while (chain_ != nullptr) {
    char* next;
    std::memcpy(&next, chain_, sizeof next);
    std::free(chain_);
    chain_ = next;
  }
  // Resetting fill_ makes all earlier area pointers reusable, so callers must not keep them past
  // release.
  fill_ = 0;
}

uint32_t dbCurrentThreadId() { return static_cast<uint32_t>(::syscall(SYS_gettid)); }

uint32_t dbTickCount() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // Gives milliseconds from an arbitrary monotonic point, truncated to 32 bits, so the value
  // wraps. Differences of the unsigned values still hold across one wrap.
  return static_cast<uint32_t>(ts.tv_sec * 1000u + ts.tv_nsec / 1000000);
}

int dbScanThreadCount(int configured) {
  int n = configured;
  if (n <= 0) {
    long cpus = sysconf(_SC_NPROCESSORS_ONLN);
    n = cpus > 0 ? static_cast<int>(cpus) : 1;
  }
  // Example: 0 on an eight-processor machine gives 8, 100 gives 64, and a negative value is
  // treated like 0.
  return n > 64 ? 64 : n;
}
