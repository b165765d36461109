/*
 * Checks how vexalDatabase opens. The first open records the canonical working folder as the root
 * path and creates the .vxl file there. A folder whose statfs type is refused leaves nothing
 * created, and object ids are checked against the open database.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "model/root_path.h"
#include "model/vexal_database.h"
#include "temp_dir.h"

namespace {
// Replacement for statfs, installed with setStatfsFunction: it zeroes the result and reports type
// 0x6969, which open refuses, as the test below shows.
int nfsStatfs(const char*, struct statfs* out) {
  std::memset(out, 0, sizeof *out);
  out->f_type = 0x6969;
  return 0;
}
}  // namespace

TEST(VexalDatabase, OpenFixesTheRootPathAndTheFileName) {
  qbtest::TempDir dir;
  std::filesystem::create_directory("shop");
  std::filesystem::current_path("shop");
  vexalDatabase db;
  EXPECT_STREQ(db.rootPath, "");
  ASSERT_TRUE(db.open("Quillbay"));
  std::string root = (std::filesystem::canonical(dir.path()) / "shop").string();
  EXPECT_EQ(std::string(db.rootPath), root);
  EXPECT_STREQ(db.databaseName, "Quillbay");
  EXPECT_TRUE(std::filesystem::exists("Quillbay.vxl"));
  EXPECT_EQ(db.attachedProcessCount(), 1);
  db.lockForWriting();
  db.commit();
  db.close();

  // A later open keeps the root path even from another folder.
  std::filesystem::current_path(dir.path());
  ASSERT_TRUE(db.open("Quillbay", (root + "/Quillbay.vxl").c_str()));
  EXPECT_EQ(std::string(db.rootPath), root);
  db.close();
}

TEST(VexalDatabase, NetworkFolderIsRefusedAndNothingIsCreated) {
  qbtest::TempDir dir;
  vexal::setStatfsFunction(nfsStatfs);
  vexalDatabase db;
  bool opened = db.open("Quillbay");
  // The hook is cleared right after open, so later tests see the real statfs.
  vexal::setStatfsFunction(nullptr);
  EXPECT_FALSE(opened);
  EXPECT_FALSE(db.isOpened());
  EXPECT_STREQ(db.rootPath, "");
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(VexalDatabase, ObjectIdChecks) {
  qbtest::TempDir dir;
  vexalDatabase db;
  EXPECT_FALSE(db.isValidObjectId(8194));  // not open
  ASSERT_TRUE(db.open("Quillbay"));
  // Right after open, none of these is a valid id, including 0 and usedEntries() itself.
  for (oid_t id : {0u, 1u, 2u, 1000u, db.usedEntries(), 100000000u, 0xFFFFFFFFu}) EXPECT_FALSE(db.isValidObjectId(id)) << id;
  EXPECT_EQ(db.objectIndexEntry(0), 0x80000000u);
  EXPECT_EQ(db.objectIndexEntry(0xFFFFFFFFu), 0x80000000u);
  EXPECT_EQ(db.objectIndexEntry(2) & 7u, 1u);  // a bitmap page
  db.close();
}
