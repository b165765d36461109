/*
 * Implements the replace-on-commit scheme. open() makes an exclusively created temporary and fixes
 * its permissions. The stream or writeByName() fills it, and close() or writeByName() syncs it.
 * commit() or commitIfAbsent() then puts it under the final name and syncs the folder. Every sync
 * goes through syncFd, where the seam, when set, may fail it before fsync runs. failed_ records a
 * failed close or write: while it is set, close() reports false, reopenForAppend() gives null and
 * writeByName() refuses, until open() starts afresh.
 */
#include "platform/files/replacing_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>
#include <utility>

namespace qb {

// Null unless set; while null, every sync goes straight to fsync.
ReplacingFileSeam* ReplacingFile::seam = nullptr;

namespace {

// A bare name such as "list.csv" has an empty parent path, taken as "." so that it can still be
// opened.
std::string folderOf(const std::string& path) {
  const std::string folder = std::filesystem::path(path).parent_path().string();
  return folder.empty() ? std::string(".") : folder;
}

// Gives 0 or an errno value instead of relying on errno, so callers can keep the error across
// later calls such as close(); a non-zero seam result is returned without calling fsync.
int syncFd(int fd, const std::string& path, bool folder) {
  if (ReplacingFile::seam != nullptr) {
    if (const int rc = ReplacingFile::seam->beforeSync(path, folder)) return rc;
  }
  return ::fsync(fd) == 0 ? 0 : errno;
}

bool syncFolderOf(const std::string& path) {
  const std::string folder = folderOf(path);
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const int rc = syncFd(fd, folder, true);
  ::close(fd);
  // ::close may overwrite errno, so the sync's error is put back.
  if (rc != 0) errno = rc;
  return rc == 0;
}

// Creates "<folder>/.<name>.XXXXXX" exclusively with 0666 (less the umask, by the kernel).
int createTemp(const std::string& finalName, std::string& tempName) {
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  // Seeded once per thread from random_device mixed with the pid in the high 32 bits, so separate
  // processes draw different names.
  thread_local std::mt19937_64 random(std::random_device{}() ^ (uint64_t(::getpid()) << 32));
  const std::filesystem::path p(finalName);
  const std::string folder = p.parent_path().string();
  // "out/list.csv" gives the prefix "out/.list.csv.", then names such as "out/.list.csv.Ab3xQz";
  // "list.csv" alone gives ".list.csv.".
  const std::string prefix = (folder.empty() ? std::string() : folder + "/") + "." + p.filename().string() + ".";
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = prefix;
    // sizeof less one leaves out the terminating NUL, so the index runs over the 62 letters and
    // digits.
    for (int i = 0; i < 6; ++i) name += kLetters[random() % (sizeof kLetters - 1)];
    const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      tempName = std::move(name);
      return fd;
    }
    // Only a taken name (EEXIST) leads to another try; any other error ends at once with open()'s
    // errno.
    if (errno != EEXIST) return -1;
  }
  errno = EEXIST;
  return -1;
}

}  // namespace

ReplacingFile::~ReplacingFile() { discard(); }

// The moved-from object keeps no stream and no temporary name, so its destructor removes nothing.
ReplacingFile::ReplacingFile(ReplacingFile&& other) noexcept
    : file_(std::exchange(other.file_, nullptr)),
      finalName_(std::move(other.finalName_)),
      tempName_(std::exchange(other.tempName_, {})),
      mode_(other.mode_),
      failed_(other.failed_) {}

ReplacingFile& ReplacingFile::operator=(ReplacingFile&& other) noexcept {
  if (this != &other) {
    discard();
    file_ = std::exchange(other.file_, nullptr);
    finalName_ = std::move(other.finalName_);
    tempName_ = std::exchange(other.tempName_, {});
    mode_ = other.mode_;
    failed_ = other.failed_;
  }
  return *this;
}

bool ReplacingFile::open(const std::string& finalName, int mode) {
  discard();
  std::string temp;
  const int fd = createTemp(finalName, temp);
  if (fd < 0) return false;
  struct stat old {};
  // With the default mode an existing final file's permission bits (07777) are copied; when stat
  // fails, as for a new file, the kernel's creation mode stands.
  if (mode == kDefaultMode && ::stat(finalName.c_str(), &old) == 0) mode = int(old.st_mode & 07777);
  if (mode != kDefaultMode && ::fchmod(fd, mode_t(mode)) != 0) {
    // errno is saved because close and unlink may change it; the temporary is removed so a failed
    // open leaves nothing behind.
    const int rc = errno;
    ::close(fd);
    ::unlink(temp.c_str());
    errno = rc;
    return false;
  }
  file_ = ::fdopen(fd, "w+b");
  if (file_ == nullptr) {
    const int rc = errno;
    ::close(fd);
    ::unlink(temp.c_str());
    errno = rc;
    return false;
  }
  finalName_ = finalName;
  tempName_ = std::move(temp);
  // The given or copied mode is kept so writeByName can set it again on a file the writer
  // recreated.
  mode_ = mode;
  failed_ = false;
  return true;
}

bool ReplacingFile::syncTemp(int fd) {
  const int rc = syncFd(fd, tempName_, false);
  if (rc != 0) errno = rc;
  return rc == 0;
}

bool ReplacingFile::close(long long mtime) {
  // Already closed: true only when a temporary exists and no earlier close or write failed, so
  // commit() works after writeByName().
  if (file_ == nullptr) return !tempName_.empty() && !failed_;
  bool ok = std::fflush(file_) == 0;
  const int fd = ::fileno(file_);
  if (ok && mtime >= 0) {
    // UTIME_OMIT leaves the access time; the modification time becomes mtime whole seconds.
    const timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(mtime), 0}};
    ok = ::futimens(fd, times) == 0;
  }
  ok = ok && syncTemp(fd);
  const int rc = errno;
  // fclose runs even after an earlier failure, so the stream is always released; its own failure
  // also makes the result false.
  ok = (std::fclose(file_) == 0) && ok;
  file_ = nullptr;
  if (!ok) {
    failed_ = true;
    errno = rc;
  }
  return ok;
}

std::FILE* ReplacingFile::reopenForAppend() {
  if (file_ == nullptr && !tempName_.empty() && !failed_) file_ = std::fopen(tempName_.c_str(), "ab");
  return file_;
}

bool ReplacingFile::writeByName(const std::function<bool(const std::string&, std::string*)>& write,
                                std::string* error) {
  std::string reason;
  auto fail = [&](std::string why) {
    failed_ = true;
    if (error != nullptr) *error = why.empty() ? std::string("write failed") : std::move(why);
    return false;
  };
  // No temporary (never opened, already committed or discarded) or an earlier failure is reported
  // with EBADF's text.
  if (tempName_.empty() || failed_) return fail(std::strerror(EBADF));
  if (file_ != nullptr) {
    std::fclose(file_);
    file_ = nullptr;
  }
  if (!write(tempName_, &reason)) return fail(std::move(reason));
  // The writer may have made the file anew: its permissions and content are checked by name.
  const int fd = ::open(tempName_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail(std::strerror(errno));
  bool ok = mode_ == kDefaultMode || ::fchmod(fd, mode_t(mode_)) == 0;
  ok = ok && syncTemp(fd);
  const int rc = errno;
  ::close(fd);
  return ok ? true : fail(std::strerror(rc));
}

bool ReplacingFile::commit() {
  if (tempName_.empty() || !close()) return false;
  // A failed rename keeps tempName_, so the destructor removes the temporary; clearing it after
  // success keeps discard() from removing the file now in place.
  if (::rename(tempName_.c_str(), finalName_.c_str()) != 0) return false;
  tempName_.clear();
  return syncFolderOf(finalName_);
}

bool ReplacingFile::commitIfAbsent() {
  if (tempName_.empty() || !close()) return false;
  // Unlike rename, link fails (EEXIST) when the final name exists, leaving that file alone.
  if (::link(tempName_.c_str(), finalName_.c_str()) != 0) return false;
  ::unlink(tempName_.c_str());
  tempName_.clear();
  return syncFolderOf(finalName_);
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

bool replaceFile(const std::string& finalName,
                 const std::function<bool(const std::string& tempName, std::string* error)>& write,
                 std::string* error, int mode) {
  ReplacingFile file;
  if (!file.open(finalName, mode)) {
    if (error != nullptr) *error = std::strerror(errno);
    return false;
  }
  // writeByName fills `error` itself; on every failure the destructor removes the temporary.
  if (!file.writeByName(write, error)) return false;
  if (!file.commit()) {
    if (error != nullptr) *error = std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace qb
