// The safe replacement of a file: content synced before it takes the final name, the folder synced
// after; a failure anywhere leaves the old file and no temporary file; permissions kept or given,
// the process umask never touched.

#include "platform/files/replacing_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "temp_dir.h"

namespace {

std::string contentOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<missing>";
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void plant(const std::string& path, const std::string& content, mode_t mode) {
  std::ofstream(path, std::ios::binary) << content;
  ::chmod(path.c_str(), mode);
}

unsigned modeOf(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? unsigned(st.st_mode & 07777) : 0u;
}

int filesIn(const std::filesystem::path& dir) {
  int n = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir)) (void)e, ++n;
  return n;
}

// Records each sync with what the final name held at that moment; fails the one asked for.
struct SyncRecorder : qb::ReplacingFileSeam {
  std::string finalName;
  int failFolder = -1;  // -1: fail none; 0: fail the file's sync; 1: the folder's
  std::vector<std::string> seen;
  SyncRecorder() { qb::ReplacingFile::seam = this; }
  ~SyncRecorder() override { qb::ReplacingFile::seam = nullptr; }
  int beforeSync(const std::string&, bool folder) override {
    seen.push_back(std::string(folder ? "folder" : "file") + " while " + contentOf(finalName));
    return int(folder) == failFolder ? EIO : 0;
  }
};

bool writeNew(const std::string& temp, std::string*) {
  std::ofstream(temp, std::ios::binary | std::ios::trunc) << "new";
  return true;
}

TEST(ReplacingFile, SyncsTheContentBeforeTheRenameAndTheFolderAfterAndKeepsTheOldFileOnAnyFailure) {
  struct Case {
    int failFolder;
    bool ok;
    const char* after;
    std::vector<std::string> syncs;
  };
  const Case cases[] = {
      {-1, true, "new", {"file while old", "folder while new"}},
      {0, false, "old", {"file while old"}},
      // The rename is done, but the caller hears that the new file may not survive a power cut.
      {1, false, "new", {"file while old", "folder while new"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failFolder);
    qbtest::TempDir dir;
    plant("data.csv", "old", 0644);
    SyncRecorder syncs;
    syncs.finalName = "data.csv";
    syncs.failFolder = c.failFolder;
    std::string error;
    EXPECT_EQ(qb::replaceFile("data.csv", writeNew, &error), c.ok);
    EXPECT_EQ(contentOf("data.csv"), c.after);
    EXPECT_EQ(syncs.seen, c.syncs);
    EXPECT_EQ(error, c.ok ? "" : std::strerror(EIO));
    EXPECT_EQ(filesIn(dir.path()), 1) << "no temporary file is left";
  }
  // A writer that fails: the old file stays and its reason is told.
  qbtest::TempDir dir;
  plant("data.csv", "old", 0644);
  std::string error;
  EXPECT_FALSE(qb::replaceFile("data.csv", [](const std::string& temp, std::string* err) {
    std::ofstream(temp) << "half";
    *err = "disk full";
    return false;
  }, &error));
  EXPECT_EQ(error, "disk full");
  EXPECT_EQ(contentOf("data.csv"), "old");
  EXPECT_EQ(filesIn(dir.path()), 1);
}

TEST(ReplacingFile, PermissionsAreKeptOrGivenAndTheUmaskIsNeverChanged) {
  qbtest::TempDir dir;
  const mode_t before = ::umask(027);
  struct Case {
    const char* name;
    int existing;  // mode of the file replaced, -1 none
    int mode;      // mode asked for
    bool recreate;  // the writer makes the file anew by its name
    unsigned after;
  };
  const Case cases[] = {
      {"kept.csv", 0604, qb::ReplacingFile::kDefaultMode, false, 0604},
      {"kept-recreated.csv", 0604, qb::ReplacingFile::kDefaultMode, true, 0604},
      {"new.csv", -1, qb::ReplacingFile::kDefaultMode, false, 0640},  // 0666 less the umask
      {"secret.key", 0644, 0600, true, 0600},
      {"new-secret.key", -1, 0600, false, 0600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.existing >= 0) plant(c.name, "old", mode_t(c.existing));
    EXPECT_TRUE(qb::replaceFile(c.name, [&](const std::string& temp, std::string*) {
      if (c.recreate) {
        ::unlink(temp.c_str());
        std::ofstream(temp) << "new";
        return true;
      }
      return writeNew(temp, nullptr);
    }, nullptr, c.mode));
    EXPECT_EQ(modeOf(c.name), c.after);
    EXPECT_EQ(contentOf(c.name), "new");
  }
  EXPECT_EQ(::umask(before), mode_t(027)) << "the umask was changed";
}

TEST(ReplacingFile, CommitIfAbsentNeverReplacesAnExistingFile) {
  qbtest::TempDir dir;
  qb::ReplacingFile first, second;
  ASSERT_TRUE(first.open("tag.key", 0600));
  ASSERT_TRUE(second.open("tag.key", 0600));
  std::fputs("one", first.file());
  std::fputs("two", second.file());
  EXPECT_TRUE(first.commitIfAbsent());
  EXPECT_FALSE(second.commitIfAbsent());
  EXPECT_EQ(errno, EEXIST);
  second.discard();
  EXPECT_EQ(contentOf("tag.key"), "one");
  EXPECT_EQ(modeOf("tag.key"), 0600u);
  EXPECT_EQ(filesIn(dir.path()), 1);
}

}  // namespace
