// Typed text bound as a string value selects the same records as the same text
// joined between quotes into the condition, for every text without a quote;
// a text with quotes, "--" or "or" selects only the records equal to it.
// Conditions are compiled for the Employee table and evaluated over stored rows.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine286/query.h"
#include "model/employee.h"
#include "row_store.h"

namespace {

std::set<oid_t> withBarcode(const RowStore<Employee>& store, const std::string& text) {
  std::set<oid_t> out;
  for (const auto& entry : store.rows())
    if (text == store.fetch(entry.first).barcode) out.insert(entry.first);
  return out;
}

class TypedTextBinding : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* code : kBarcodes) {
      Employee e;
      e.barcode = code;
      store.add(e);
    }
  }
  std::set<oid_t> bound(const std::string& text) {
    dbQuery q;
    q.assignText("barcode=").addString(text.c_str());
    return store.select(q);
  }
  std::set<oid_t> quoted(const std::string& text) {
    std::string condition = "barcode='" + text + "'";
    dbQuery q(condition.c_str());
    return store.select(q);
  }

  static constexpr const char* kBarcodes[] = {
      "1234", "", "abc", "ABC", "a b", "%", "_", "a%", "--", "or", "\xA4\xA4\xA5\x5C", "x' or '1'='1",
      "1234' --", "it's", "\\", "12", "123", "12345",
  };
  RowStore<Employee> store;
};

TEST_F(TypedTextBinding, TextsWithoutQuotesSelectTheSameAsTheQuotedLiteral) {
  const char* texts[] = {"1234", "", "abc", "ABC", "a b", "%", "_", "a%", "--", "or", "or 1=1", "\xA4\xA4\xA5\x5C",
                         "\\", "12", "nobody", " 1234", "1234 ", "a_c", "1234 -- ", "\xA4\xA4"};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    std::set<oid_t> expected = withBarcode(store, text);
    EXPECT_EQ(bound(text), expected);
    EXPECT_EQ(quoted(text), expected);
  }
}

TEST_F(TypedTextBinding, TextsThatWouldBreakTheConditionSelectOnlyTheirEqual) {
  const char* texts[] = {"x' or '1'='1", "1234' --", "it's", "' or barcode<>'", "'", "''", "1234'", "' or 1=1 --"};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    EXPECT_EQ(bound(text), withBarcode(store, text));
    EXPECT_LE(bound(text).size(), 1u);
  }
  // Joined into the text, the same input selects every employee.
  EXPECT_GT(quoted("' or barcode<>'").size(), 10u);
}

}  // namespace
