/*
 * Checks expandFilePatterns on a small tree built in a temporary folder. Cases cover plain names,
 * "*" and "?" wildcards, a trailing " /s" that also searches subfolders, trimming, and names that
 * are missing or are folders. They also check that a file reached twice is listed once and that
 * the archive being written is left out. The expected order of results is part of each case.
 */
#include "backup/file_search.h"

#include <gtest/gtest.h>

#include "archive_bytes.h"
#include "temp_dir.h"

namespace {

using qb::backup::expandFilePatterns;

class FileSearch : public testing::Test {
 protected:
  void SetUp() override {
    // The tree has a hidden file, two levels of subfolders and an archive, x.vxk, which the
    // patterns must skip.
    for (const char* f : {"a/1.txt", "a/2.dat", "a/.hidden.txt", "a/sub/3.txt", "a/sub/deeper/4.txt", "a/x.vxk"}) {
      std::filesystem::create_directories(std::filesystem::path(dir.file(f)).parent_path());
      qbtest::writeBytes(dir.file(f), f);
    }
    // A folder whose name matches "*.txt" must never be listed.
    std::filesystem::create_directory(dir.file("a/folder.txt"));
  }
  std::string p(const std::string& f) const { return dir.file(f); }
  qbtest::TempDir dir;
};

TEST_F(FileSearch, PatternsExpandToFilesInOrder) {
  struct Case {
    std::vector<std::string> patterns;
    std::vector<std::string> files;
  };
  // With /s, deeper subfolders are listed before their parents: deeper, then sub, then the top
  // folder. Within a folder ".hidden.txt" comes before "1.txt". Duplicates keep the position of
  // their first match.
  const Case cases[] = {
      {{p("a/1.txt")}, {"a/1.txt"}},
      {{"  " + p("a/1.txt") + " "}, {"a/1.txt"}},
      {{p("a/*.txt")}, {"a/.hidden.txt", "a/1.txt"}},
      {{p("a/*.txt") + " /s"}, {"a/sub/deeper/4.txt", "a/sub/3.txt", "a/.hidden.txt", "a/1.txt"}},
      {{p("a/sub/*") + " /s"}, {"a/sub/deeper/4.txt", "a/sub/3.txt"}},
      {{p("a/?.dat")}, {"a/2.dat"}},
      {{p("a/none.txt"), p("a/folder.txt"), p("nowhere/*")}, {}},
      // one file reached by several file patterns or spellings is taken once
      {{p("a/1.txt"), p("a/*.txt"), p("a/./1.txt"), p("a/sub/../1.txt")}, {"a/1.txt", "a/.hidden.txt"}},
      // the archive being written is never taken
      {{p("a/*")}, {"a/.hidden.txt", "a/1.txt", "a/2.dat"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> expected;
    for (const auto& f : c.files) expected.push_back(p(f));
    // The second argument is the archive being written, which is excluded even when a pattern
    // matches it.
    EXPECT_EQ(expandFilePatterns(c.patterns, p("a/x.vxk")), expected) << testing::PrintToString(c.patterns);
  }
}

TEST_F(FileSearch, RelativePatternsBecomeAbsolute) {
  // A relative pattern comes back as the absolute path. An equal relative archive name excludes
  // the file, while ":STREAM" excludes nothing.
  EXPECT_EQ(expandFilePatterns({"a/2.dat"}, ""), std::vector<std::string>{p("a/2.dat")});
  EXPECT_EQ(expandFilePatterns({"a/x.vxk"}, "a/x.vxk"), std::vector<std::string>{});
  EXPECT_EQ(expandFilePatterns({"a/x.vxk"}, ":STREAM"), std::vector<std::string>{p("a/x.vxk")});
}

}  // namespace
