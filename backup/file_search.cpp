/*
 * Expands file patterns into the list of regular files that an archive will hold. Each pattern is
 * trimmed, made absolute and split into a folder and a last-part pattern. A trailing " /s" makes
 * Search visit subfolders first, up to depth 64, before matching the folder itself. One Search
 * serves all patterns, so a file is listed once however many patterns match it, and the archive is
 * never listed.
 */
#include "backup/file_search.h"

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <utility>

namespace qb::backup {
namespace {

namespace fs = std::filesystem;

using FileId = std::pair<dev_t, ino_t>;

// The sets persist across patterns, and the names keep the order in which files were found.
struct Search {
  std::vector<std::string> names;
  std::set<FileId> seen;
  std::set<std::string> seenNames;
  bool haveArchive = false;
  FileId archiveId{};
  std::string archivePath;

  void add(const std::string& path) {
    struct stat st {};
    // stat follows symbolic links, so a link to a regular file is added, while folders and devices
    // are skipped.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
    const FileId id{st.st_dev, st.st_ino};
    // The archive is skipped by path, and also by device and inode when it exists, so another path
    // or hard link to it is skipped too.
    if (path == archivePath || (haveArchive && id == archiveId)) return;
    // A repeat of either the file identity or the path skips the file.
    if (!seen.insert(id).second || !seenNames.insert(path).second) return;
    names.push_back(path);
  }

  // Entries of `folder` (not "." nor ".."), sorted so that the archive order does
  // not depend on the directory's internal order.
  static std::vector<std::string> entries(const std::string& folder) {
    std::vector<std::string> out;
    // An empty folder string stands for the root folder here.
    DIR* d = ::opendir(folder.empty() ? "/" : folder.c_str());
    if (d == nullptr) return out;
    while (dirent* e = ::readdir(d)) {
      std::string n = e->d_name;
      if (n != "." && n != "..") out.push_back(std::move(n));
    }
    ::closedir(d);
    std::sort(out.begin(), out.end());
    return out;
  }

  void addFiles(const std::string& mask, bool subFolders, int depth) {
    // Relative masks resolve against the current folder, and lexically_normal removes "." and ".."
    // parts.
    const fs::path p = fs::absolute(fs::path(mask)).lexically_normal();
    const std::string folder = p.parent_path().string();
    const std::string pattern = p.filename().string();
    if (pattern.empty()) return;
    const std::string prefix = folder == "/" ? "/" : folder + "/";
    // The depth cap of 64 bounds the recursion, and lstat keeps symbolically linked folders from
    // being followed.
    if (subFolders && depth < 64) {
      for (const std::string& e : entries(folder)) {
        struct stat st {};
        if (::lstat((prefix + e).c_str(), &st) == 0 && S_ISDIR(st.st_mode)) addFiles(prefix + e + "/" + pattern, true, depth + 1);
      }
    }
    // Without wildcard characters the pattern names a single path, which is added only if it is a
    // regular file.
    const bool wild = pattern.find_first_of("*?[") != std::string::npos;
    if (!wild) {
      add(prefix + pattern);
      return;
    }
    // With flags 0, '*' also matches names that begin with a dot.
    for (const std::string& e : entries(folder))
      if (::fnmatch(pattern.c_str(), e.c_str(), 0) == 0) add(prefix + e);
  }
};

}  // namespace

std::string trimBlanks(const std::string& s) {
  // Only spaces and tabs are trimmed; other whitespace is kept.
  const auto b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return {};
  const auto e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

std::vector<std::string> expandFilePatterns(const std::vector<std::string>& patterns, const std::string& archiveName) {
  Search s;
  // The name ":STREAM" and an empty name set no archive to exclude.
  if (!archiveName.empty() && archiveName != ":STREAM") {
    // The path is kept even when no file exists there yet, so the path test still excludes it.
    s.archivePath = fs::absolute(fs::path(archiveName)).lexically_normal().string();
    struct stat st {};
    if (::stat(s.archivePath.c_str(), &st) == 0) {
      s.haveArchive = true;
      s.archiveId = {st.st_dev, st.st_ino};
    }
  }
  for (const std::string& raw : patterns) {
    std::string pattern = trimBlanks(raw);
    bool sub = false;
    if (pattern.size() >= 3 && pattern.compare(pattern.size() - 3, 3, " /s") == 0) {
      sub = true;
      pattern = trimBlanks(pattern.substr(0, pattern.size() - 3));
    }
    if (!pattern.empty()) s.addFiles(pattern, sub, 0);
  }
  return std::move(s.names);
}

}  // namespace qb::backup
