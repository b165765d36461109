/*
 * TestDatabase runs each test on a real database file in a test folder that becomes the current
 * directory. It inserts records and can reopen the file. cp950 and utf8 convert text between UTF-8
 * and code page 950 bytes, and cp950 throws UnstorableText on text it cannot convert.
 */
#include "test_database.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine286/typed_cursor.h"
#include "model/employee.h"
#include "model/vexal_cursor.h"

namespace {

TEST(TestDatabase, IsARealFileInTheTestsFolderThatKeepsCommittedRecords) {
  qbtest::TestDatabase data;
  EXPECT_EQ(std::filesystem::current_path(), data.dir.path());
  const std::string name = qbtest::cp950("陳大文");
  Employee e;
  e.id = 7;
  // e.name points into the string name, which must outlive the insert.
  e.name = name.c_str();
  const oid_t oid = data.insert(e);
  // Reading back after reopening shows the record came from the file, not from memory.
  data.reopen();
  EXPECT_TRUE(std::filesystem::exists(data.fileName()));
  dbCursor<Employee> employees;
  ASSERT_EQ(employees.selectAll(), 1);
  EXPECT_EQ(employees.currentReference().getOid(), oid);
  EXPECT_EQ(qbtest::utf8(employees->name), "陳大文");
}

TEST(Cp950Text, ConvertsBothWaysAndRefusesWhatCannotConvert) {
  struct Case {
    std::string utf8;
    std::string cp950;
  } cases[] = {{"abc", "abc"}, {"", ""}, {"茶", "\xAF\xF9"}, {"合計 1", "\xA6\x58\xAD\x70 1"}};
  for (const Case& c : cases) {
    EXPECT_EQ(qbtest::cp950(c.utf8), c.cp950) << c.utf8;
    EXPECT_EQ(qbtest::utf8(c.cp950), c.utf8) << c.utf8;
  }
  EXPECT_THROW(qbtest::cp950("a\xF0\x9F\x98\x80" "b"), qb::UnstorableText);  // no such character in the code
  EXPECT_THROW(qbtest::cp950("a\xFF" "b"), qb::UnstorableText);              // not UTF-8
  // Unlike cp950, utf8 does not throw: a lead byte without its trail becomes the replacement
  // character.
  EXPECT_EQ(qbtest::utf8("a\xA4 b"), "a\xEF\xBF\xBD b");  // a lead byte without its trail byte
}

}  // namespace
