#pragma once
// Synchronisation primitives of the engine, its pool of scan threads and two
// small scratch buffers.
//
// dbMutex: a process-local mutex with an initialised flag; entering or leaving
//   one whose flag is clear does nothing (static objects used before their
//   construction or after their destruction are harmless).
// dbLocalEvent / dbLocalSemaphore: a wait leaves the given dbMutex while it
//   blocks and enters it again afterwards; a dbMutex is never held across a wait.
// dbThreadPool: idle pooled threads are reused; create() hands a function to
//   one, join() waits for it and puts it back on the idle stack.

#include <pthread.h>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>

class dbMutex {
 public:
  dbMutex();
  ~dbMutex();
  dbMutex(const dbMutex&) = delete;
  dbMutex& operator=(const dbMutex&) = delete;
  void lock();
  void unlock();
  bool isInitialized() const { return initialized_; }

 private:
  pthread_mutex_t cs_;
  bool initialized_;
};

class dbCriticalSection {
 public:
  explicit dbCriticalSection(dbMutex& m) : mutex_(m) { mutex_.lock(); }
  ~dbCriticalSection() { mutex_.unlock(); }
  dbCriticalSection(const dbCriticalSection&) = delete;
  dbCriticalSection& operator=(const dbCriticalSection&) = delete;

 private:
  dbMutex& mutex_;
};

// Manual-reset event, created clear.
class dbLocalEvent {
 public:
  void signal();
  void reset();
  // Leaves `m` while waiting without time-out, enters it again afterwards.
  void wait(dbMutex& m);

 private:
  std::mutex lock_;
  std::condition_variable cond_;
  bool signalled_ = false;
};

// Counting semaphore with a maximum of 1000000.
class dbLocalSemaphore {
 public:
  explicit dbLocalSemaphore(unsigned initial = 0) : count_(initial) {}
  // A count of 0 does nothing.
  void signal(unsigned count = 1);
  // Leaves `m` while waiting, enters it again afterwards.
  void wait(dbMutex& m);

 private:
  std::mutex lock_;
  std::condition_variable cond_;
  unsigned count_;
};

class dbThread {
 public:
  using Function = void (*)(void*);
  dbThread() = default;
  ~dbThread();
  dbThread(const dbThread&) = delete;
  dbThread& operator=(const dbThread&) = delete;
  void create(Function f, void* arg);
  void join();
  bool isRunning() const { return started_; }

 private:
  pthread_t handle_{};
  bool started_ = false;
};

// One pointer per thread in a thread-local slot.
template <class T>
class dbThreadContext {
 public:
  dbThreadContext() { initSlot(); }
  ~dbThreadContext() { pthread_key_delete(key_); }
  dbThreadContext(const dbThreadContext&) = delete;
  dbThreadContext& operator=(const dbThreadContext&) = delete;
  T* get() const { return static_cast<T*>(pthread_getspecific(key_)); }
  void set(T* value) { pthread_setspecific(key_, value); }

 private:
  void initSlot();
  pthread_key_t key_{};
};

void dbFatalAssertion(const char* condition, int line);

template <class T>
void dbThreadContext<T>::initSlot() {
  if (pthread_key_create(&key_, nullptr) != 0) dbFatalAssertion("pthread_key_create(&key_, nullptr) == 0", __LINE__);
}

// Intrusive circular doubly linked list node; a list is empty when its head
// points to itself.
class dbL2List {
 public:
  dbL2List* next;
  dbL2List* prev;
  dbL2List() { next = prev = this; }
  ~dbL2List() { unlink(); }
  dbL2List(const dbL2List&) = delete;
  dbL2List& operator=(const dbL2List&) = delete;
  bool isEmpty() const { return next == this; }
  void link(dbL2List* after) {  // inserts this node behind `after`
    unlink();
    next = after->next;
    prev = after;
    after->next->prev = this;
    after->next = this;
  }
  void unlink() {
    next->prev = prev;
    prev->next = next;
    next = prev = this;
  }
};

class dbThreadPool;

class dbPooledThread {
 private:
  friend class dbThreadPool;
  explicit dbPooledThread(dbThreadPool* pool);
  ~dbPooledThread();
  static void body(void* self);

  dbThread thread_;
  dbThreadPool* pool_;
  dbPooledThread* nextIdle_ = nullptr;
  dbThread::Function function_ = nullptr;
  void* argument_ = nullptr;
  bool running_ = true;
  dbLocalSemaphore startSem_;
  dbLocalSemaphore doneSem_;
};

class dbThreadPool {
 public:
  dbThreadPool() = default;
  ~dbThreadPool();
  dbPooledThread* create(dbThread::Function f, void* arg);
  void join(dbPooledThread* thread);

 private:
  friend class dbPooledThread;
  dbMutex mutex_;
  dbPooledThread* idle_ = nullptr;
};

// 512 bytes inside the object; a larger request gets a heap block.
class dbSmallBuffer {
 public:
  explicit dbSmallBuffer(size_t size);
  ~dbSmallBuffer();
  dbSmallBuffer(const dbSmallBuffer&) = delete;
  dbSmallBuffer& operator=(const dbSmallBuffer&) = delete;
  char* base() { return buf_; }
  size_t size() const { return size_; }

 private:
  char local_[512];
  char* buf_;
  size_t size_;
};

// Evaluation scratch area: 8192 bytes and a chain of heap blocks for larger needs.
class dbScratchArea {
 public:
  dbScratchArea() = default;
  ~dbScratchArea() { release(); }
  dbScratchArea(const dbScratchArea&) = delete;
  dbScratchArea& operator=(const dbScratchArea&) = delete;
  void* allocate(size_t n);
  void release();  // frees the chain and empties the area
  static constexpr size_t kAreaSize = 8192;

 private:
  alignas(8) char area_[kAreaSize];
  size_t fill_ = 0;
  char* chain_ = nullptr;
};

uint32_t dbCurrentThreadId();
uint32_t dbTickCount();  // milliseconds, monotonic
int dbScanThreadCount(int configured);  // 0 = processors; at most 64
