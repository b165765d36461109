// The login over the employees stored in a real database file.

#include <gtest/gtest.h>

#include <tuple>

#include "shell/rules/database_records.h"
#include "shell/rules/employee_rules.h"
#include "shell/rules/password_hash.h"
#include "test_database.h"

namespace {

class LoginRecords : public ::testing::Test {
 protected:
  LoginRecords() {
    password::setCost(password::Cost::Minimum);
    password::setTagKeyFile(data.dir.file("password-tag.key"));
  }
  ~LoginRecords() override {
    password::setCost(password::Cost::Interactive);
    password::setTagKeyFile({});
  }

  RecordId add(int id, const std::string& stored) {
    EmployeeData e;
    e.id = id;
    e.name = "e" + std::to_string(id);
    e.barcode = stored;
    e.permission = 1;
    return records.insertEmployee(e);
  }

  qbtest::TestDatabase data;
  DatabaseRecords records{data.db};
};

// A hash without a tag, or with one made under another installation's key (a database restored
// here), logs in by its slow hash and gains a tag under this installation's key.
TEST_F(LoginRecords, AHashWithoutATagOfThisInstallationGainsOneAtItsLogin) {
  const std::string tagged = password::hash("1111");
  const std::string old = password::hash("2222");
  const std::string untagged = old.substr(0, old.find('#'));
  password::setTagKeyFile(data.dir.file("elsewhere.key"));
  const std::string elsewhere = password::hash("3333");
  password::setTagKeyFile(data.dir.file("password-tag.key"));
  add(1, tagged);
  const RecordId second = add(2, untagged);
  const RecordId third = add(3, elsewhere);
  data.commit();

  for (const auto& [typed, oid, before] : {std::tuple{"2222", second, untagged}, std::tuple{"3333", third, elsewhere}}) {
    SCOPED_TRACE(typed);
    const auto found = employees::findLogin(records, typed);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->oid, oid);
    data.reopen();
    const std::string stored = records.employee(oid)->barcode;
    EXPECT_FALSE(password::needsTag(stored));
    EXPECT_NE(stored, before);
    EXPECT_EQ(stored.substr(0, stored.find('#')), before.substr(0, before.find('#')));
    EXPECT_EQ(employees::findLogin(records, typed)->oid, oid);
  }
  EXPECT_EQ(records.employeeById(1)->barcode, tagged);  // the others untouched
  EXPECT_FALSE(employees::findLogin(records, "4444"));
}

}  // namespace
