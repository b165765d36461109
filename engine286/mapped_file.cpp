#include "engine286/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine286/exception.h"

dbMappedFileSeam* dbMappedFile::seam = nullptr;

dbMappedFile::~dbMappedFile() { close(); }

int dbMappedFile::mapRange(size_t from, size_t to) {
  if (to <= from) return 0;
  const size_t size = to - from;
  int prot = readOnly_ ? PROT_READ : PROT_READ | PROT_WRITE;
  void* p = ::mmap(base_ + from, size, prot, MAP_SHARED | MAP_FIXED, fd_, static_cast<off_t>(from));
  if (p == MAP_FAILED) return errno;
  // Page faults on the image bring in single pages, never read-ahead blocks:
  // after a sequential fill or scan, read-ahead would have built large page
  // cache folios, and a store of a few bytes marks a whole folio dirty, so a
  // small commit would write back megabytes. What is read in bulk (the
  // index arrays at an open) is asked for ahead (prefetch), page by page.
  ::madvise(base_ + from, size, MADV_RANDOM);
  return 0;
}

// Reserves the disk blocks of [oldSize, newSize). A failed extension (a full
// disk) leaves the file at its old size, whatever part of the blocks the
// system managed to reserve.
int dbMappedFile::extendTo(size_t oldSize, size_t newSize) {
  if (seam != nullptr) {
    if (int rc = seam->beforeExtend(*this, newSize)) return rc;
  }
  int rc = ::posix_fallocate(fd_, 0, static_cast<off_t>(newSize));
  if (rc != 0) {
    if (::ftruncate(fd_, static_cast<off_t>(oldSize)) != 0) {
      // The size stays as the failed call left it; the caller reports rc.
    }
    return rc;
  }
  return 0;
}

int dbMappedFile::open(const char* fileName, const char* mappingName, bool readOnly) {
  close();
  readOnly_ = readOnly;
  fd_ = ::open(fileName, readOnly ? O_RDONLY | O_CLOEXEC : O_RDWR | O_CLOEXEC);
  if (fd_ < 0) return errno;
  if (!readOnly) touch();
  struct stat st;
  if (::fstat(fd_, &st) != 0) {
    int rc = errno;
    close();
    return rc;
  }
  if (static_cast<uint64_t>(st.st_size) >= kReservedSpace) {
    close();
    dbCheckFailed("Database file %s is 4 GiB or larger", fileName);
  }
  const size_t size = static_cast<size_t>(st.st_size);
  void* reserved = ::mmap(nullptr, kReservedSpace, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (reserved == MAP_FAILED) {
    int rc = errno;
    close();
    return rc;
  }
  base_ = static_cast<char*>(reserved);
  int rc = mapRange(0, size);
  if (rc != 0) {
    close();
    return rc;
  }
  size_ = size;
  mappingName_ = mappingName != nullptr ? mappingName : "";
  return 0;
}

int dbMappedFile::create(const char* fileName, const void* prefix, size_t prefixSize) {
  const std::string name(fileName);
  const std::string temporary = name + ".new";
  int fd = ::open(temporary.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return errno;
  int rc = 0;
  if (::pwrite(fd, prefix, prefixSize, 0) != static_cast<ssize_t>(prefixSize)) {
    rc = errno != 0 ? errno : EIO;
  } else if (::fdatasync(fd) != 0) {
    rc = errno;
  }
  ::close(fd);
  // A link never replaces a file that appeared meanwhile.
  if (rc == 0 && ::link(temporary.c_str(), fileName) != 0) {
    rc = errno;
    // A folder that takes no hard links (some shared or removable drives):
    // the creator holds the initialisation lock, nobody else creates the file.
    if ((rc == EPERM || rc == EOPNOTSUPP || rc == ENOSYS) && ::access(fileName, F_OK) != 0 && errno == ENOENT) {
      rc = ::rename(temporary.c_str(), fileName) == 0 ? 0 : errno;
    }
  }
  ::unlink(temporary.c_str());
  if (rc != 0) return rc;
  // The new name reaches the disk with the folder.
  const size_t slash = name.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : name.substr(0, slash);
  int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    if (::fsync(dir) != 0) rc = errno;
    ::close(dir);
  }
  return rc;
}

// One call, one device flush: msync(MS_SYNC) writes the dirty pages of the
// range and then syncs the file's data as fdatasync does, which ends with a
// flush of the disk's write cache. A second fdatasync after it would have
// nothing to write and only flush the disk cache a second time.
int dbMappedFile::flush() {
  if (fd_ < 0 || readOnly_) return 0;
  if (seam != nullptr) {
    if (int rc = seam->beforeSync(*this)) return rc;
  }
  if (size_ > 0) {
    if (::msync(base_, size_, MS_SYNC) != 0) return errno;
  } else if (::fdatasync(fd_) != 0) {
    return errno;
  }
  return 0;
}

int dbMappedFile::resize(size_t newSize, const char* newMappingName, bool /*zero*/) {
  if (fd_ < 0) return EBADF;
  if (newSize >= kReservedSpace) return EFBIG;
  if (!readOnly_) {
    struct stat st;
    if (::fstat(fd_, &st) != 0) return errno;
    if (static_cast<size_t>(st.st_size) < newSize) {
      int rc = extendTo(static_cast<size_t>(st.st_size), newSize);
      if (rc != 0) return rc;
    }
  }
  // A grown file maps only its new part: the pages mapped already keep their
  // page table entries, so the growth neither unmaps the whole image (on
  // every processor) nor makes each page it had touched fault again.
  const size_t from = newSize > size_ && size_ % kMapUnit == 0 ? size_ : 0;
  int rc = mapRange(from, newSize);
  if (rc != 0) {
    std::printf("CreateFileMapping failed: %d\n", rc);
    return rc;
  }
  size_ = newSize;
  mappingName_ = newMappingName != nullptr ? newMappingName : "";
  return 0;
}

int dbMappedFile::close() {
  int first = 0;
  if (base_ != nullptr) {
    if (::munmap(base_, kReservedSpace) != 0 && first == 0) first = errno;
    base_ = nullptr;
  }
  if (fd_ >= 0) {
    if (::close(fd_) != 0 && first == 0) first = errno;
    fd_ = -1;
  }
  size_ = 0;
  return first;
}

void dbMappedFile::write(size_t offset, const void* data, size_t size) {
  if (fd_ >= 0 && !readOnly_ &&
      ::pwrite(fd_, data, size, static_cast<off_t>(offset)) == static_cast<ssize_t>(size)) {
    return;
  }
  // Whatever the call managed to write is rewritten here: both land in the
  // same page cache.
  std::memmove(base_ + offset, data, size);
}

void dbMappedFile::prefetch(size_t offset, size_t length) {
  if (base_ == nullptr || offset >= size_ || length == 0) return;
  const size_t from = offset / 4096 * 4096;
  const size_t to = std::min(size_, offset + length);
  ::madvise(base_ + from, to - from, MADV_WILLNEED);
}

void dbMappedFile::read(size_t offset, void* to, size_t size) const {
  size_t done = 0;
  while (fd_ >= 0 && done < size) {
    const ssize_t n = ::pread(fd_, static_cast<char*>(to) + done, size - done, static_cast<off_t>(offset + done));
    if (n <= 0) break;
    done += size_t(n);
  }
  // Whatever the file did not give is taken from the mapping.
  if (done < size) std::memcpy(static_cast<char*>(to) + done, base_ + offset + done, size - done);
}

void dbMappedFile::touch() {
  if (fd_ >= 0) ::futimens(fd_, nullptr);
}

const char* dbMappedFile::describeError(int code, char* buffer, size_t size) {
  if (size == 0) return buffer;
  const char* text = (code > 0 && code < 4096) ? ::strerrordesc_np(code) : nullptr;
  if (text != nullptr) {
    std::snprintf(buffer, size, "%s", text);
  } else {
    std::snprintf(buffer, size, "unknown error code %u", static_cast<unsigned>(code));
  }
  return buffer;
}
