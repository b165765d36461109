// The login over the employees stored in a real database file.

#include <gtest/gtest.h>

#include "shell/rules/database_records.h"
#include "shell/rules/employee_rules.h"
#include "shell/rules/password_hash.h"
#include "test_database.h"

namespace {

class LoginRecords : public ::testing::Test {
 protected:
  LoginRecords() { password::setCost(password::Cost::Minimum); }
  ~LoginRecords() override { password::setCost(password::Cost::Interactive); }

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

TEST_F(LoginRecords, AHashWithoutTagGainsItsTagAtItsLogin) {
  const std::string tagged = password::hash("1111");
  const std::string old = password::hash("2222");
  const std::string untagged = old.substr(0, old.find('#'));
  add(1, tagged);
  const RecordId second = add(2, untagged);
  data.commit();

  const auto found = employees::findLogin(records, "2222");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->oid, second);
  data.reopen();
  const std::string stored = records.employee(second)->barcode;
  EXPECT_TRUE(password::hasTag(stored));
  EXPECT_EQ(stored.substr(0, untagged.size()), untagged);
  EXPECT_EQ(employees::findLogin(records, "2222")->oid, second);
  EXPECT_EQ(records.employeeById(1)->barcode, tagged);  // the others untouched
  EXPECT_FALSE(employees::findLogin(records, "3333"));
}

}  // namespace
