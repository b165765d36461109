// The login and the employee list's rules: password hashes and their tags, refusals, numbers.

#include "shell/rules/employee_rules.h"

#include <gtest/gtest.h>
#include <sodium.h>
#include <sys/stat.h>

#include <cstdlib>
#include <limits>
#include <fstream>
#include <sstream>

#include "shell/rules/password_hash.h"
#include "temp_dir.h"

namespace {

// Hashes at the minimum cost, the tag key in the test's own folder.
class PasswordHash : public ::testing::Test {
 protected:
  void SetUp() override {
    password::setCost(password::Cost::Minimum);
    password::setTagKeyFile(keyFile);
  }
  void TearDown() override {
    password::setCost(password::Cost::Interactive);
    password::setTagKeyFile({});
  }
  static std::string contentOf(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static unsigned modeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? unsigned(st.st_mode & 0777) : 0u;
  }

  qbtest::TempDir dir;
  const std::string keyFolder = dir.file("config/quillbay");
  const std::string keyFile = keyFolder + "/password-tag.key";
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
  EXPECT_TRUE(password::needsTag(old));
  const std::string tagged = password::withTag(old, "42");
  EXPECT_TRUE(password::hasTag(tagged));
  EXPECT_FALSE(password::needsTag(tagged));
  EXPECT_EQ(tagged.substr(0, old.size()), old);
  EXPECT_TRUE(password::matches(tagged, "42"));
  EXPECT_EQ(password::withTag(tagged, "42"), tagged);  // a tag stays
  EXPECT_EQ(password::withTag("clear", "clear"), "clear");
}

// Whoever holds only the database (or a backup) cannot compute a tag: the key is in no stored
// text, and the stored digits beside a tag are no key that gives the tag of the password.
TEST_F(PasswordHash, TheDatabaseAloneCannotComputeATag) {
  ASSERT_EQ(sodium_init() < 0, false);
  int computable = 0;
  for (int i = 0; i < 8; ++i) {
    const std::string stored = password::hash("1234");
    ASSERT_TRUE(password::hasTag(stored));
    const std::string digits = stored.substr(stored.find('#') + 1);
    unsigned char key[crypto_shorthash_KEYBYTES], tag[1], out[crypto_shorthash_BYTES];
    ASSERT_EQ(sodium_hex2bin(key, sizeof key, digits.data(), 32, nullptr, nullptr, nullptr), 0);
    ASSERT_EQ(sodium_hex2bin(tag, 1, digits.data() + 32, 2, nullptr, nullptr, nullptr), 0);
    crypto_shorthash(out, reinterpret_cast<const unsigned char*>("1234"), 4, key);
    if (out[0] == tag[0]) ++computable;
    EXPECT_EQ(stored.find(contentOf(keyFile).substr(0, 64)), std::string::npos);
  }
  EXPECT_LT(computable, 8) << "the tag follows from the stored digits alone";
}

// A tag this installation did not make (the database restored elsewhere, the key file lost, a tag
// of the older form that kept its key beside it) is no reason to refuse: its slow hash decides,
// and the login tags it anew. Without any key nothing is tagged and every hash is checked.
TEST_F(PasswordHash, ATagMadeElsewhereNeverLocksOut) {
  const std::string madeHere = password::hash("5678");
  std::string damaged = madeHere;  // a stale tag byte
  damaged.back() = damaged.back() == '0' ? '1' : '0';
  const std::string olderForm = madeHere.substr(0, madeHere.find('#') + 1) + std::string(32, 'a') + "00";
  password::setTagKeyFile(dir.file("elsewhere/password-tag.key"));  // another installation
  for (const std::string& stored : {madeHere, damaged, olderForm}) {
    SCOPED_TRACE(stored);
    EXPECT_TRUE(password::matches(stored, "5678"));
    EXPECT_FALSE(password::matches(stored, "5679"));
    EXPECT_TRUE(password::needsTag(stored));
    const std::string retagged = password::withTag(stored, "5678");
    EXPECT_EQ(retagged.substr(0, retagged.find('#')), stored.substr(0, stored.find('#')));
    EXPECT_FALSE(password::needsTag(retagged));
    EXPECT_TRUE(password::matches(retagged, "5678"));
    EXPECT_FALSE(password::matches(retagged, "5679"));
  }
  password::setTagKeyFile({});
  const std::string untagged = password::hash("5678");
  EXPECT_FALSE(password::hasTag(untagged));
  EXPECT_TRUE(password::matches(untagged, "5678"));
  EXPECT_TRUE(password::matches(madeHere, "5678"));
  EXPECT_FALSE(password::needsTag(untagged));
  EXPECT_EQ(password::withTag(untagged, "5678"), untagged);
}

// The key file is made private when first needed and read again by the next program; one that
// others may read, or that holds no key, gives way to a new key.
TEST_F(PasswordHash, TheKeyFileIsPrivateToTheUser) {
  const std::string stored = password::hash("2468");
  EXPECT_EQ(modeOf(keyFile), 0600u);
  EXPECT_EQ(modeOf(keyFolder), 0700u);
  const std::string key = contentOf(keyFile);
  EXPECT_EQ(key.size(), 65u);
  password::setTagKeyFile(keyFile);  // the next start of the program
  EXPECT_FALSE(password::needsTag(stored));
  EXPECT_EQ(contentOf(keyFile), key);
  for (const auto& [mode, content] : {std::pair{0644, key}, std::pair{0600, std::string("not a key\n")}}) {
    SCOPED_TRACE(mode);
    std::ofstream(keyFile) << content;
    ::chmod(keyFile.c_str(), mode_t(mode));
    password::setTagKeyFile(keyFile);
    EXPECT_TRUE(password::needsTag(stored));
    EXPECT_TRUE(password::matches(stored, "2468"));
    EXPECT_NE(contentOf(keyFile), key);
    EXPECT_EQ(contentOf(keyFile).size(), 65u);
    EXPECT_EQ(modeOf(keyFile), 0600u);
  }
}

TEST(TagKeyFile, LiesInTheUsersConfigFolder) {
  struct Case {
    const char* xdg;  // null: unset
    const char* home;
    const char* file;
  } cases[] = {
      {"/cfg", "/home/ann", "/cfg/quillbay/password-tag.key"},
      {nullptr, "/home/ann", "/home/ann/.config/quillbay/password-tag.key"},
      {"relative", "/home/ann", "/home/ann/.config/quillbay/password-tag.key"},  // not a valid XDG folder
  };
  const char* oldXdg = std::getenv("XDG_CONFIG_HOME");
  const std::string savedXdg = oldXdg != nullptr ? oldXdg : "";
  const std::string savedHome = std::getenv("HOME") != nullptr ? std::getenv("HOME") : "";
  for (const Case& c : cases) {
    if (c.xdg != nullptr) ::setenv("XDG_CONFIG_HOME", c.xdg, 1); else ::unsetenv("XDG_CONFIG_HOME");
    ::setenv("HOME", c.home, 1);
    EXPECT_EQ(password::defaultTagKeyFile(), c.file);
  }
  if (oldXdg != nullptr) ::setenv("XDG_CONFIG_HOME", savedXdg.c_str(), 1); else ::unsetenv("XDG_CONFIG_HOME");
  ::setenv("HOME", savedHome.c_str(), 1);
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
  EXPECT_EQ(employees::nextEmployeeId({person(1, std::numeric_limits<std::int32_t>::max(), 0)}), 2147483648);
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
