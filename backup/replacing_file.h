#pragma once
// A file written under a temporary name beside its final name and put in place
// only when complete, so that the file it replaces stays whole until then.
//
// open() creates "<folder>/.<name>.XXXXXX" (with the permissions of the file it
// will replace, or 0666 less the umask when there is none); write
// through file(). commit() flushes, syncs the data to disk, renames the
// temporary file over the final name and syncs the folder; until then the final
// name is untouched. A ReplacingFile destroyed (or discarded) without commit
// removes its temporary file. Not copyable; movable.

#include <cstdio>
#include <string>

namespace qb::backup {

class ReplacingFile {
 public:
  ReplacingFile() = default;
  ~ReplacingFile();
  ReplacingFile(ReplacingFile&& other) noexcept;
  ReplacingFile& operator=(ReplacingFile&& other) noexcept;
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // Creates the temporary file for `finalName`; false when it cannot be made.
  bool open(const std::string& finalName);
  bool isOpen() const { return file_ != nullptr; }
  std::FILE* file() const { return file_; }
  const std::string& finalName() const { return finalName_; }
  const std::string& tempName() const { return tempName_; }

  // Flushes and closes the temporary file, leaving it in place for commit().
  // Setting `mtime` (>= 0) first gives the file that last-write time.
  bool close(long long mtime = -1);
  // Opens the closed temporary file again to append to it; null on failure.
  std::FILE* reopenForAppend();
  // Puts the closed (or still open) temporary file in place of the final name.
  bool commit();
  // Closes and removes the temporary file; the final name is untouched.
  void discard();

 private:
  std::FILE* file_ = nullptr;
  std::string finalName_;
  std::string tempName_;
  bool failed_ = false;
};

}  // namespace qb::backup
