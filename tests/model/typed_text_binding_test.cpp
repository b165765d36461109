// Typed text bound as a string value selects the same records as the same text
// joined between quotes into the condition, for every text without a quote;
// a text with quotes, "--" or "or" selects only the records equal to it.
// Conditions are compiled for the Employee table and evaluated over stored rows.

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine286/exception.h"
#include "engine286/expr_evaluator.h"
#include "engine286/query.h"
#include "engine286/query_compiler.h"
#include "model/employee.h"

namespace {

class RowStore : public dbRowReader {
 public:
  oid_t add(const Employee& e) {
    const dbTableDescriptor& t = Employee::dbDescriptor;
    size_t size = t.firstField->recordSize(&e, t.fixedSize);
    std::vector<byte> row(size, 0);
    t.firstField->storeRecord(row.data(), &e, t.fixedSize);
    nat4 n = static_cast<nat4>(size);
    std::memcpy(row.data(), &n, 4);
    oid_t id = next_++;
    rows_[id] = std::move(row);
    return id;
  }
  const byte* row(oid_t oid, std::size_t& size) const override {
    auto it = rows_.find(oid);
    assertOrThrow(it != rows_.end());
    size = it->second.size();
    return it->second.data();
  }
  std::set<oid_t> select(dbQuery& q) const {
    std::set<oid_t> out;
    dbQueryCompiler compiler;
    compiler.errorSink = [](const char*, int) {};
    if (!compiler.compile(&Employee::dbDescriptor, q)) return out;
    for (const auto& [id, row] : rows_)
      if (dbEvaluateCondition(q.tree, *this, id, rows_.begin()->first, rows_.rbegin()->first)) out.insert(id);
    return out;
  }
  std::set<oid_t> withBarcode(const std::string& text) const {
    std::set<oid_t> out;
    for (const auto& [id, row] : rows_) {
      Employee e;
      Employee::dbDescriptor.firstField->copyStoredFields(&e, row.data());
      if (text == e.barcode) out.insert(id);
    }
    return out;
  }

 private:
  oid_t next_ = 8194;
  std::map<oid_t, std::vector<byte>> rows_;
};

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
  RowStore store;
};

TEST_F(TypedTextBinding, TextsWithoutQuotesSelectTheSameAsTheQuotedLiteral) {
  const char* texts[] = {"1234", "", "abc", "ABC", "a b", "%", "_", "a%", "--", "or", "or 1=1", "\xA4\xA4\xA5\x5C",
                         "\\", "12", "nobody", " 1234", "1234 ", "a_c", "1234 -- ", "\xA4\xA4"};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    std::set<oid_t> expected = store.withBarcode(text);
    EXPECT_EQ(bound(text), expected);
    EXPECT_EQ(quoted(text), expected);
  }
}

TEST_F(TypedTextBinding, TextsThatWouldBreakTheConditionSelectOnlyTheirEqual) {
  const char* texts[] = {"x' or '1'='1", "1234' --", "it's", "' or barcode<>'", "'", "''", "1234'", "' or 1=1 --"};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    EXPECT_EQ(bound(text), store.withBarcode(text));
    EXPECT_LE(bound(text).size(), 1u);
  }
  // Joined into the text, the same input selects every employee.
  EXPECT_GT(quoted("' or barcode<>'").size(), 10u);
}

}  // namespace
