#pragma once
// Helpers for the storage tests: reading the file's header and index, an audit
// of the space bitmap against the live objects, and child processes.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "engine286/database_internal.h"
#include "engine286/file_layout.h"
#include "engine286/space_audit.h"

namespace storagetest {

// A database that binds no record types, so that tests of the storage core see
// the file exactly as the core lays it out, whatever descriptors the test
// program registers elsewhere.
class BareDatabase : public dbDatabase {
 public:
  using dbDatabase::dbDatabase;

 protected:
  bool bindSchema(bool) override {
    if (!acquireLock(isReadOnly() ? readLock : writeLock)) return false;
    commit();
    return true;
  }
};

inline std::vector<char> readFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

inline void writeFile(const std::string& name, const std::vector<char>& bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
}

inline uint32_t u32(const std::vector<char>& bytes, size_t offset) { return dbLayout::get32(bytes.data(), uint32_t(offset)); }

// A plain row object of `size` bytes whose body repeats `fill`, and its removal.
inline oid_t newRow(dbDatabase& db, uint32_t size, char fill) {
  oid_t id = dbInternal(db).newObjectIds(1);
  offs_t pos = dbInternal(db).allocateSpace(size);
  dbInternal(db).setEntry(id, pos);
  char* row = dbInternal(db).baseAddress() + pos;
  std::memset(row, fill, size);
  dbLayout::put32(row, dbLayout::kRowSize, size);
  return id;
}

inline void removeRow(dbDatabase& db, oid_t id) {
  uint32_t entry = dbInternal(db).objectEntry(id);
  dbInternal(db).releaseObjectSpace(id, entry, dbLayout::get32(dbInternal(db).baseAddress() + entry, dbLayout::kRowSize));
  dbInternal(db).releaseObjectIds(id, 1);
}

inline char fillOf(dbDatabase& db, oid_t id) { return db.objectAddress(id)[dbLayout::kRowFrameSize]; }

// Compares the committed space bitmap of an opened database with the space its
// committed state really uses (the engine's own audit, exact): the header
// page, both index arrays of the committed root, and every live object.
// Returns a description of the first difference, or an empty string.
inline std::string auditSpace(dbDatabase& db) {
  return dbSpaceAudit::audit(dbInternal(db).baseAddress(), dbInternal(db).fileSize(), true);
}

// Whether any open file description holds a lock on byte `at` of the lock
// file beside a database (0: the initialisation lock, 1 and up: attached
// processes).
inline bool lockByteHeld(const std::string& lockFile, off_t at) {
  int fd = ::open(lockFile.c_str(), O_RDWR);
  if (fd < 0) return false;
  struct flock fl;
  std::memset(&fl, 0, sizeof fl);
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = at;
  fl.l_len = 1;
  bool held = ::fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
  ::close(fd);
  return held;
}

// A child process that runs `body` and exits with its result (0 = success).
inline pid_t runChild(const std::function<int()>& body) {
  pid_t pid = ::fork();
  if (pid == 0) {
    int rc = 1;
    try {
      rc = body();
    } catch (...) {
      rc = 99;
    }
    ::_exit(rc);
  }
  return pid;
}

inline int waitChild(pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

// A pipe for one-byte messages between parent and child.
struct Pipe {
  int fd[2];
  Pipe() {
    if (::pipe(fd) != 0) fd[0] = fd[1] = -1;
  }
  ~Pipe() {
    ::close(fd[0]);
    ::close(fd[1]);
  }
  void send(uint32_t v) { (void)!::write(fd[1], &v, sizeof v); }
  uint32_t receive() {
    uint32_t v = 0;
    (void)!::read(fd[0], &v, sizeof v);
    return v;
  }
  // Waits at most `ms` for a message; false when none came.
  bool receiveWithin(int ms, uint32_t& v) {
    pollfd p{fd[0], POLLIN, 0};
    if (::poll(&p, 1, ms) != 1) return false;
    v = receive();
    return true;
  }
};

// A child process that is killed and reaped when the test leaves its scope,
// however it leaves it, so that a failed test never leaves a process behind.
struct ChildGuard {
  pid_t pid = -1;
  explicit ChildGuard(pid_t p) : pid(p) {}
  ChildGuard(const ChildGuard&) = delete;
  ChildGuard& operator=(const ChildGuard&) = delete;
  ~ChildGuard() {
    if (pid > 0) {
      ::kill(pid, SIGKILL);
      waitChild(pid);
    }
  }
  // Kills the child and returns how it ended.
  int kill() {
    ::kill(pid, SIGKILL);
    return wait();
  }
  int wait() {
    int rc = waitChild(pid);
    pid = -1;
    return rc;
  }
};

}  // namespace storagetest
