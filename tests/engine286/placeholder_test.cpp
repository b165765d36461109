#include <gtest/gtest.h>
#include "temp_dir.h"

// Removed once the engine's own tests land.
TEST(Skeleton, TempDirIsPrivateAndCurrent) {
  qbtest::TempDir dir;
  EXPECT_EQ(std::filesystem::current_path(), dir.path());
}
