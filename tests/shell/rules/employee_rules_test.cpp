// The login and the employee list's rules: password hashes and their tags, refusals, numbers.

#include "shell/rules/employee_rules.h"

#include <gtest/gtest.h>


#include "shell/rules/password_hash.h"
#include "shell/rules/setting_values.h"

namespace {

class PasswordHash : public ::testing::Test {
 protected:
  void SetUp() override { password::setCost(password::Cost::Minimum); }
  void TearDown() override { password::setCost(password::Cost::Interactive); }
};

TEST_F(PasswordHash, IsSaltedAndHoldsNoClearText) {
  const std::string h1 = password::hash("0000"), h2 = password::hash("0000");
  EXPECT_NE(h1, h2);
  EXPECT_EQ(h1.find("0000"), std::string::npos);
  EXPECT_TRUE(password::isHash(h1));
  EXPECT_TRUE(password::hasTag(h1));
}

TEST_F(PasswordHash, VerifiesOnlyTheRightPassword) {
  const std::string h = password::hash("0000");
  const std::string untagged = h.substr(0, h.find('#'));
  struct Case {
    std::string stored;
    const char* typed;
    bool ok;
  } cases[] = {
      {h, "0000", true},         {h, "0001", false},        {h, "", false},
      {untagged, "0000", true},  {untagged, "0001", false},
      {"0000", "0000", false},  // a clear stored text never matches
      {"", "", false},
      {untagged + "#zz", "0000", false},  // a damaged tag makes no hash
  };
  for (const Case& c : cases) {
    EXPECT_EQ(password::verify(c.stored, c.typed), c.ok) << c.stored << " " << c.typed;
    EXPECT_EQ(password::matches(c.stored, c.typed), c.ok) << c.stored << " " << c.typed;
  }
}

TEST_F(PasswordHash, AWrongTagSkipsTheSlowHash) {
  // The tag is the last two hex digits: the same hash with another tag byte is refused by the
  // tag alone, although its slow hash would verify.
  const std::string h = password::hash("1234");
  std::string other = h;
  other.back() = other.back() == '0' ? '1' : '0';
  EXPECT_TRUE(password::verify(other, "1234"));
  EXPECT_FALSE(password::matches(other, "1234"));
}

TEST_F(PasswordHash, AnOldHashGainsATagOfItsPassword) {
  const std::string h = password::hash("42");
  const std::string old = h.substr(0, h.find('#'));
  EXPECT_FALSE(password::hasTag(old));
  const std::string tagged = password::withTag(old, "42");
  EXPECT_TRUE(password::hasTag(tagged));
  EXPECT_EQ(tagged.substr(0, old.size()), old);
  EXPECT_TRUE(password::matches(tagged, "42"));
  EXPECT_EQ(password::withTag(tagged, "42"), tagged);  // a tag stays
  EXPECT_EQ(password::withTag("clear", "clear"), "clear");
}

EmployeeData person(RecordId oid, int id, std::int32_t permission, bool removed = false) {
  EmployeeData e;
  e.oid = oid;
  e.id = id;
  e.permission = permission;
  e.removed = removed;
  return e;
}

TEST_F(PasswordHash, LoginFindsTheFirstEmployeeOfThePasswordAmongTaggedAndOldHashes) {
  std::vector<EmployeeData> all{person(1, 1, 1), person(2, 2, 1), person(3, 3, 1), person(4, 4, 1, true)};
  all[0].barcode = password::hash("1111");
  const std::string old = password::hash("2222");
  all[1].barcode = old.substr(0, old.find('#'));
  all[2].barcode = password::hash("3333");
  all[3].barcode = password::hash("3333");
  struct Case {
    const char* typed;
    RecordId found;
  } cases[] = {{"1111", 1}, {"2222", 2}, {"3333", 3}, {"9999", 0}, {"", 0}};
  for (const Case& c : cases) {
    const auto e = employees::findByPassword(all, c.typed);
    EXPECT_EQ(e ? e->oid : 0, c.found) << c.typed;
  }
  EXPECT_TRUE(employees::passwordTaken(all, "3333", 1));
  EXPECT_FALSE(employees::passwordTaken(all, "1111", 1));
}

TEST(SettingValues, NumbersAreWholeNumbersWithinTheLimit) {
  const TypedSettingNumbers good{" 10001", "+30001", "1 ", "-2"};
  EXPECT_FALSE(settingNumberFault(good));
  EXPECT_EQ(parseSettingNumbers(good).soID, 30001);
  EXPECT_EQ(parseSettingNumbers(good).printCount, -2);
  for (const char* bad : {"x", "1.5", "", "1 2", "+-1"}) {
    const auto fault = settingNumberFault({"1", "2", bad, "1"});
    ASSERT_TRUE(fault) << bad;
    EXPECT_EQ(fault->field, SettingField::QueueNo) << bad;
    EXPECT_EQ(fault->message, "輪侯編號錯誤.") << bad;
  }
  // The first wrong field in the window's order; a next number that would not fit an int4.
  const auto fault = settingNumberFault({"1", "2147483647", "x", "1"});
  ASSERT_TRUE(fault);
  EXPECT_EQ(fault->field, SettingField::SoID);
  EXPECT_EQ(fault->message, "銷售編號必須在 -999,999,999 至 999,999,999 之間.");
  EXPECT_FALSE(settingNumberFault({"999999999", "999999999", "1", "1"}));
}

TEST(SettingValues, QueueAndPrintCountInRange) {
  struct Case {
    int queueNo, printCount;
    const char* refusal;
  } cases[] = {{1, 1, ""},
               {999, 127, ""},
               {0, 1, "輪侯編號必須在 1 至 999 之間."},
               {1000, 1, "輪侯編號必須在 1 至 999 之間."},
               {-5, 1, "輪侯編號必須在 1 至 999 之間."},
               {1, 0, "列印張數必須在 1 至 127 之間."},
               {1, 128, "列印張數必須在 1 至 127 之間."},
               {1, -1, "列印張數必須在 1 至 127 之間."}};
  for (const Case& c : cases) {
    SettingNumbers n{1, 2, c.queueNo, c.printCount};
    EXPECT_EQ(settingRangeError(n).value_or(""), c.refusal) << c.queueNo << " " << c.printCount;
  }
}

TEST(LoginRules, RemovedAndMissingLoginRightAreRefused) {
  const int login = 1, admin = 1 | (1 << 10);
  std::vector<EmployeeData> all{person(1, 1, admin), person(2, 2, 0), person(3, 3, login, true)};
  EXPECT_FALSE(employees::loginRefusal(all[0], all));
  EXPECT_EQ(employees::loginRefusal(all[1], all).value_or(""), "員工編號 '2' 沒有登入權限.");
  EXPECT_EQ(employees::loginRefusal(all[2], all).value_or(""), "員工編號 '3' 己被刪除, 不能登入.");
  // While no active employee holds the login right, anybody may log in.
  std::vector<EmployeeData> nobody{person(2, 2, 0), person(3, 3, login, true)};
  EXPECT_FALSE(employees::loginRefusal(nobody[0], nobody));
}

TEST(EmployeeRules, NextNumberFollowsTheHighest) {
  EXPECT_EQ(employees::nextEmployeeId({}), 1);
  EXPECT_EQ(employees::nextEmployeeId({person(1, 3, 0), person(2, 9, 0), person(3, 5, 0, true)}), 10);
}

class KeyHolder : public ::testing::Test {
 protected:
  static constexpr int admin = 1 | (1 << 10);
  std::vector<EmployeeData> all{person(1, 3, admin), person(2, 9, 1), person(3, 5, admin, true)};
};

TEST_F(KeyHolder, AnEmployeeNamedByRecordsStays) {
  struct Case {
    EmployeeReferences refs;
    const char* message;
  } cases[] = {{{true, true, true}, "員工有存貨更正記錄, 不能刪除."},
               {{false, true, true}, "員工有銷售記錄, 不能刪除."},
               {{false, false, true}, "員工有現金管理記錄, 不能刪除."},
               {{false, false, false}, ""}};
  for (const Case& c : cases) EXPECT_EQ(employees::deleteRefusal(all, all[1], c.refs).value_or(""), c.message);
}

TEST_F(KeyHolder, TheLastKeyHolderStaysAndKeepsItsRights) {
  EXPECT_TRUE(employees::deleteRefusal(all, all[0], {}));
  struct Case {
    const char* what;
    void (*change)(EmployeeData&);
    bool refused;
  } cases[] = {
      {"loses the employee right", [](EmployeeData& e) { e.permission = 1; }, true},
      {"removed", [](EmployeeData& e) { e.removed = true; }, true},
      {"renamed", [](EmployeeData& e) { e.name = "x"; }, false},
  };
  for (const Case& c : cases) {
    EmployeeData changed = all[0];
    c.change(changed);
    EXPECT_EQ(employees::keyHolderChangeRefusal(all, changed).has_value(), c.refused) << c.what;
  }
}

TEST_F(KeyHolder, WithASecondKeyHolderEitherMayGo) {
  all[1].permission = admin;
  EXPECT_FALSE(employees::deleteRefusal(all, all[0], {}));
  EXPECT_FALSE(employees::deleteRefusal(all, all[1], {}));
}

}  // namespace
