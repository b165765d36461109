#pragma once
// qbtest::TestDatabase: the program's real database file in a test's own temporary folder.
//
// The object makes a private folder (TempDir: it is the current directory, so the program's root
// path, while the object lives), registers every record type and opens "Quillbay" (Quillbay.vxl
// in that folder) the way the program's start does: stored fields that the record types no
// longer declare are accepted, lock waits have no time-out, commits are written at once. It works
// for tests without Qt (rules) and with Qt (windows): the window under test and the test share
// `db`.
//
// Fixture records are written through model/ with insert() (any record type of model/, its
// texts code page 950 bytes: qbtest::cp950("王小明") makes them from a UTF-8 literal) and are
// part of the open transaction until commit(). reopen() closes and opens the file again, to see
// what was really stored. The database is closed (without commit) when the object goes.
//
//   class CustomerRules : public ::testing::Test {
//    protected:
//     qbtest::TestDatabase data;
//   };
//   TEST_F(CustomerRules, ...) {
//     Customer c;
//     const std::string name = qbtest::cp950("王小明");
//     c.name = name.c_str();
//     const oid_t id = data.insert(c);
//     data.commit();
//     ...
//   }

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "engine286/insert_record.h"
#include "model/cp950_text.h"
#include "model/record_types.h"
#include "model/vexal_database.h"
#include "temp_dir.h"

namespace qbtest {

// A UTF-8 literal as the code page 950 bytes a record stores.
inline std::string cp950(std::string_view utf8) { return qb::cp950FromUtf8(utf8); }
// A stored text as UTF-8, for comparisons with literals.
inline std::string utf8(std::string_view stored) { return qb::utf8FromCp950(stored); }

class TestDatabase {
 public:
  TestDatabase() { open(); }
  ~TestDatabase() {
    if (db.isOpened()) db.close();
  }
  TestDatabase(const TestDatabase&) = delete;
  TestDatabase& operator=(const TestDatabase&) = delete;

  // Inserts a copy of `record` into its table; gives the new object id.
  template <class T>
  oid_t insert(const T& record) {
    return insertRecord(record).getOid();
  }
  void commit() { db.commit(); }
  void rollback() { db.rollback(); }
  // Commits, closes the file and opens it again.
  void reopen() {
    db.commit();
    db.close();
    open();
  }
  // The database file's path.
  std::string fileName() const { return dir.file("Quillbay.vxl"); }

  TempDir dir;
  vexalDatabase db{dbDatabase::dbAllAccess, 1024 * 1024, 4 * 1024 * 1024, 65536, 1};

 private:
  void open() {
    registerRecordTypes();
    db.setAllowDroppedFields(true);
    if (!db.open("Quillbay", nullptr, -1, 0)) ADD_FAILURE() << "the test database did not open in " << dir.path();
  }
};

}  // namespace qbtest
