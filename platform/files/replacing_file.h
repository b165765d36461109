#pragma once
// Replacing a file only once its new content is complete and on the disk. Every file the program
// writes whole goes through here: exports, backup archives, restored files, the password-tag key.
//
// ReplacingFile writes under a temporary name beside the final name ("<folder>/.<name>.XXXXXX",
// created exclusively) and puts the file in place only at commit(): the content is flushed and
// synced, renamed over the final name (atomic on one file system) and the folder is synced, so
// that after a crash or a power cut the final name holds the old file or the whole new one. Until
// then the final name is untouched; destroyed or discarded without commit, the temporary file is
// removed. commitIfAbsent() puts the file in place only when the final name does not exist yet.
//
// Permissions: a mode given to open() is exactly the file's (0600 for a secret); by default a
// replacement keeps the permissions of the file it replaces and a new file gets 0666 less the
// process umask, applied by the kernel at creation. The umask is never changed, so other threads
// creating files at the same time are unaffected.
//
// replaceFile() is the one-call form for a writer that opens the file by its name (a library
// that writes a whole document to a path).
//
// A test seam (ReplacingFile::seam) sees every sync and may fail it, as a failing disk would.
// Not copyable; movable. Not thread-safe (one object per writer).

#include <cstdio>
#include <functional>
#include <string>

namespace qb {

// Observer and fault injector of the syncs of ReplacingFile (tests).
struct ReplacingFileSeam {
  virtual ~ReplacingFileSeam() = default;
  // Before `path` (the temporary file, or with `folder` the folder of a file just put in place)
  // is synced: a non-zero result (an errno value) fails the sync and nothing is synced.
  virtual int beforeSync(const std::string& path, bool folder) = 0;
};

class ReplacingFile {
 public:
  static constexpr int kDefaultMode = -1;
  static ReplacingFileSeam* seam;

  ReplacingFile() = default;
  ~ReplacingFile();
  ReplacingFile(ReplacingFile&& other) noexcept;
  ReplacingFile& operator=(ReplacingFile&& other) noexcept;
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // Creates the temporary file for `finalName` (permissions above); false (errno set) when it
  // cannot be made.
  bool open(const std::string& finalName, int mode = kDefaultMode);
  bool isOpen() const { return file_ != nullptr; }
  std::FILE* file() const { return file_; }
  const std::string& finalName() const { return finalName_; }
  const std::string& tempName() const { return tempName_; }

  // Flushes, syncs and closes the temporary file, leaving it for commit(). Setting `mtime`
  // (>= 0) first gives the file that last-write time.
  bool close(long long mtime = -1);
  // Opens the closed temporary file again to append to it; null on failure.
  std::FILE* reopenForAppend();
  // Closes the stream and lets `write` fill the temporary file by its name (it may truncate or
  // recreate it); then syncs it as close() does. False when `write` or the sync fails (`error`
  // says why: the writer's text or the system's).
  bool writeByName(const std::function<bool(const std::string& tempName, std::string* error)>& write,
                   std::string* error);
  // Puts the temporary file in place of the final name and syncs the folder.
  bool commit();
  // As commit(), but only when no file has the final name: false (errno EEXIST) otherwise, and
  // the existing file stays as it is.
  bool commitIfAbsent();
  // Closes and removes the temporary file; the final name is untouched.
  void discard();

 private:
  bool syncTemp(int fd);

  std::FILE* file_ = nullptr;
  std::string finalName_;
  std::string tempName_;
  int mode_ = kDefaultMode;  // permissions the file must end with; kDefaultMode: as created
  bool failed_ = false;
};

// Writes `finalName` anew through `write` (given the temporary file's name) and puts it in place
// as ReplacingFile::commit does. False when it could not (`error`, when given, says why); an
// existing file of that name is then left exactly as it was.
bool replaceFile(const std::string& finalName,
                 const std::function<bool(const std::string& tempName, std::string* error)>& write,
                 std::string* error = nullptr, int mode = ReplacingFile::kDefaultMode);

}  // namespace qb
