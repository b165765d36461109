/*
 * Checks vexal::currentRootPath, which reports the current directory as a canonical path with no
 * trailing slash, except for "/" itself. It returns false and leaves its argument untouched when
 * the statfs function set through setStatfsFunction reports a refused file system type, or when
 * that call fails.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "model/root_path.h"
#include "temp_dir.h"

namespace {
long fakeType = 0;
// Zeroes the whole result so only f_type, taken from fakeType, carries a value, and reports
// success.
int fakeStatfs(const char*, struct statfs* out) {
  std::memset(out, 0, sizeof *out);
  out->f_type = fakeType;
  return 0;
}
int failingStatfs(const char*, struct statfs*) { return -1; }

// Resets the statfs seam when the test ends, even when an assertion ends it early.
struct SeamGuard {
  ~SeamGuard() { vexal::setStatfsFunction(nullptr); }
};
}  // namespace

TEST(RootPath, IsTheCurrentDirectory) {
  qbtest::TempDir dir;
  std::filesystem::create_directory("shop");
  std::filesystem::current_path("shop");
  std::string root;
  ASSERT_TRUE(vexal::currentRootPath(root));
  EXPECT_EQ(root, (std::filesystem::canonical(dir.path()) / "shop").string());
  EXPECT_NE(root.back(), '/');
  // At the root of the file system the root path is "/" alone.
  std::filesystem::current_path("/");
  ASSERT_TRUE(vexal::currentRootPath(root));
  EXPECT_EQ(root, "/");
}

TEST(RootPath, NetworkAndOpticalFileSystemsAreRefused) {
  qbtest::TempDir dir;
  SeamGuard guard;
  vexal::setStatfsFunction(fakeStatfs);
  struct Case {
    long type;
    bool accepted;
  } cases[] = {
      {0xEF53, true},        // ext4
      {0x01021994, true},    // tmpfs
      {0x6969, false},       // NFS
      {static_cast<long>(0xFF534D42), false},  // CIFS
      {static_cast<long>(0xFE534D42), false},  // SMB2
      {0x9660, false},       // ISO 9660
      {0x15013346, false},   // UDF
  };
  for (const auto& c : cases) {
    fakeType = c.type;
    std::string root = "unchanged";
    EXPECT_EQ(vexal::currentRootPath(root), c.accepted) << std::hex << c.type;
    if (!c.accepted) {
      EXPECT_EQ(root, "unchanged");
    }
  }
  vexal::setStatfsFunction(failingStatfs);
  std::string root;
  EXPECT_FALSE(vexal::currentRootPath(root));
}
