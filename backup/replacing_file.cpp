/*
 * Implements ReplacingFile on POSIX calls. open() makes a unique temporary file beside the final
 * name and gives it permissions; close() flushes it, can set its modification time, syncs it and
 * closes it; reopenForAppend() reopens the closed file; commit() renames it over the final name. A
 * non-empty tempName_ means a temporary file exists and belongs to the object. failed_ stays set
 * after a failed close until the next open(), and blocks both reopening and commit.
 */
#include "backup/replacing_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <utility>

namespace qb::backup {
namespace {

// Syncing the parent folder makes the rename itself durable. A bare file name syncs "." instead,
// and a folder that cannot be opened is skipped silently.
void syncFolderOf(const std::string& path) {
  std::string folder = std::filesystem::path(path).parent_path().string();
  if (folder.empty()) folder = ".";
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

}  // namespace

ReplacingFile::~ReplacingFile() { discard(); }

// Exchanging leaves `other` with a null stream and an empty temporary name, so its destructor
// deletes nothing.
ReplacingFile::ReplacingFile(ReplacingFile&& other) noexcept
    : file_(std::exchange(other.file_, nullptr)),
      finalName_(std::move(other.finalName_)),
      tempName_(std::exchange(other.tempName_, {})),
      failed_(other.failed_) {}

ReplacingFile& ReplacingFile::operator=(ReplacingFile&& other) noexcept {
  if (this != &other) {
    // Any temporary file this object already holds is removed before it takes over the other's.
    discard();
    file_ = std::exchange(other.file_, nullptr);
    finalName_ = std::move(other.finalName_);
    tempName_ = std::exchange(other.tempName_, {});
    failed_ = other.failed_;
  }
  return *this;
}

bool ReplacingFile::open(const std::string& finalName) {
  discard();
  const std::filesystem::path p(finalName);
  const std::string folder = p.parent_path().string();
  // For example, "/data/db.vxk" gives "/data/.db.vxk.XXXXXX". mkstemp overwrites the X's in place,
  // so afterwards templ holds the real name.
  std::string templ = (folder.empty() ? std::string() : folder + "/") + "." + p.filename().string() + ".XXXXXX";
  const int fd = ::mkstemp(templ.data());
  if (fd < 0) return false;
  struct stat old {};
  if (::stat(finalName.c_str(), &old) == 0) {
    ::fchmod(fd, old.st_mode & 07777);  // a replacement keeps the permissions of what it replaces
  } else {
    // umask can only be read by setting it, so it is put back at once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
  }
  file_ = ::fdopen(fd, "w+b");
  if (file_ == nullptr) {
    ::close(fd);
    ::unlink(templ.c_str());
    return false;
  }
  finalName_ = finalName;
  tempName_ = templ;
  failed_ = false;
  return true;
}

bool ReplacingFile::close(long long mtime) {
  // An already closed file counts as a success only when a temporary file exists and no earlier
  // close failed. commit() relies on this.
  if (file_ == nullptr) return !tempName_.empty() && !failed_;
  bool ok = std::fflush(file_) == 0;
  const int fd = ::fileno(file_);
  if (ok && mtime >= 0) {
    // UTIME_OMIT leaves the access time as it is.
    const timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(mtime), 0}};
    ok = ::futimens(fd, times) == 0;
  }
  ok = ok && ::fsync(fd) == 0;
  // fclose runs even when an earlier step failed, so the stream is always released.
  ok = (std::fclose(file_) == 0) && ok;
  file_ = nullptr;
  if (!ok) failed_ = true;
  return ok;
}

std::FILE* ReplacingFile::reopenForAppend() {
  if (file_ == nullptr && !tempName_.empty() && !failed_) file_ = std::fopen(tempName_.c_str(), "ab");
  return file_;
}

bool ReplacingFile::commit() {
  if (tempName_.empty() || !close()) return false;
  // When the rename fails, tempName_ is kept, so discard() or the destructor still removes the
  // temporary file.
  if (::rename(tempName_.c_str(), finalName_.c_str()) != 0) return false;
  // Cleared so that a later discard() or the destructor does not unlink the file that now holds
  // the final name.
  tempName_.clear();
  syncFolderOf(finalName_);
  return true;
}

void ReplacingFile::discard() {
  if (file_ != nullptr) {
    std::fclose(file_);
    file_ = nullptr;
  }
  if (!tempName_.empty()) {
    ::unlink(tempName_.c_str());
    tempName_.clear();
  }
}

}  // namespace qb::backup
