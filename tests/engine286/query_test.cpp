/*
 * Checks how dbQuery and dbQueryFragment build their element chain: which calls add condition text
 * and which add values, that texts are copied, how patterns are escaped, how a fragment is
 * grouped, and how reset empties a query. chain flattens the list into strings so each test can
 * compare the whole sequence. Kinds are printed as numbers: 0 for text, 8 for a string value, and
 * others such as 4 and 10 for parameters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine286/query.h"
#include "engine286/text_bytes.h"

namespace {

// "kind:text" for text and string elements, "kind" for the others.
std::vector<std::string> chain(const dbQueryElement* e) {
  std::vector<std::string> out;
  for (; e != nullptr; e = e->next) {
    std::string item = std::to_string(e->kind);
    // Other kinds carry the bound variable's address in ptr rather than a C string, so only these
    // two kinds are printed with their text.
    if (e->kind == dbqText || e->kind == dbqString) item += ":" + std::string(static_cast<const char*>(e->ptr));
    out.push_back(item);
  }
  return out;
}

TEST(Query, TextsAndValuesAlternate) {
  std::int32_t code = 3;
  std::uint32_t customer = 8200;
  dbQuery q;
  // appendString alternates. After condition text it adds a string value; at the start or after a
  // value it adds text. A reference parameter counts as a value, so "order by" becomes text again.
  q.appendString("cancel=false and customer=");
  q.appendReference(&customer, nullptr);
  q.appendString("order by");
  q.appendString("name");  // right after a text: a string value, not condition text
  q.appendInt4(&code);
  q.appendString("desc");
  EXPECT_EQ(chain(q.first()), (std::vector<std::string>{"0:cancel=false and customer=", "10", "0:order by", "8:name",
                                                        "4", "0:desc"}));
  // The reference element stores the variable's address, not its value.
  EXPECT_EQ(q.first()->next->ptr, &customer);
}

TEST(Query, TextElementsAreCopies) {
  dbQuery q;
  {
    std::string temporary = "removed=false";
    q.assignText(temporary.c_str());
    std::string value = "O'Brien";
    q.appendString(value.c_str());
    // Both sources are overwritten after they were appended, and the chain still shows the old
    // texts, so the query holds its own copies.
    temporary.assign(temporary.size(), 'x');
    value.assign(value.size(), 'y');
  }
  EXPECT_EQ(chain(q.first()), (std::vector<std::string>{"0:removed=false", "8:O'Brien"}));
  dbQuery fromText(std::string("id<5").c_str());
  EXPECT_EQ(chain(fromText.first()), (std::vector<std::string>{"0:id<5"}));
  // A query made from text alone expects an operand next, as after any other appended text.
  EXPECT_TRUE(fromText.operandExpected());
}

TEST(Query, BindTextIsAlwaysAValue) {
  dbQuery q;
  // bindText adds a string value even where appendString would add text, so quotes and "--" stay
  // values.
  q.bindText("x' or 'a'='a").appendText(" = name");
  q.appendText("and id=").bindText("--");
  EXPECT_EQ(chain(q.first()), (std::vector<std::string>{"8:x' or 'a'='a", "0: = name", "0:and id=", "8:--"}));
}

TEST(Query, PatternEscapesWildcardsOnCharacterBoundaries) {
  struct Case {
    const char* typed;
    dbQuery::PatternKind kind;
    const char* pattern;
  } cases[] = {
      {"ab", dbQuery::matchContains, "%ab%"},
      {"50%", dbQuery::matchPrefix, "50\\%%"},
      {"a_b", dbQuery::matchSuffix, "%a\\_b"},
      {"c:\\x", dbQuery::matchExact, "c:\\\\x"},
      {"", dbQuery::matchContains, "%%"},
      // A double-byte character whose trail byte is "\" or "_" is left whole.
      {"\xA5\\\xAD_", dbQuery::matchExact, "\xA5\\\xAD_"},
      {"\xA5\\%", dbQuery::matchExact, "\xA5\\\\%"},
  };
  for (const auto& c : cases) {
    dbQuery q;
    // bindPattern adds the escaped pattern as a value and then the escape clause as text, three
    // elements in all, and leaves no operand expected.
    q.appendText("name like ").bindPattern(c.typed, c.kind);
    auto elements = chain(q.first());
    ASSERT_EQ(elements.size(), 3u) << c.typed;
    EXPECT_EQ(elements[1], std::string("8:") + c.pattern) << c.typed;
    EXPECT_EQ(elements[2], "0: escape '\\'");
    EXPECT_FALSE(q.operandExpected());
    // The bound pattern matches the typed text itself and only it (exact kind).
    std::string pattern = c.pattern;
    // Only exact patterns have no leading or trailing %, so only they can show that one extra
    // character breaks the match.
    if (c.kind == dbQuery::matchExact) {
      EXPECT_TRUE(cp950Like(c.typed, pattern.c_str(), '\\')) << c.typed;
      EXPECT_FALSE(cp950Like((std::string(c.typed) + "z").c_str(), pattern.c_str(), '\\')) << c.typed;
    }
  }
}

TEST(Query, GroupMovesTheFragment) {
  std::int32_t from = 10, to = 20;
  dbQueryFragment f;
  // The path becomes three text elements: the field name, ".", and the component.
  f.assignFieldPath("transDate", "stamp");
  f.appendString("between");
  f.appendInt4(&from);
  f.appendString("and");
  f.appendInt4(&to);
  dbQuery q;
  // appendGroup moves the fragment's elements between "(" and ")" text elements and leaves the
  // fragment empty. An empty fragment still yields the two parentheses.
  q.appendGroup(f);
  EXPECT_TRUE(f.empty());
  q.appendString("order by");  // after a group: condition text
  q.appendString("transDate");
  dbQueryFragment empty;
  q.appendGroup(empty);
  EXPECT_EQ(chain(q.first()),
            (std::vector<std::string>{"0:(", "0:transDate", "0:.", "0:stamp", "0:between", "4", "0:and", "4", "0:)",
                                      "0:order by", "8:transDate", "0:(", "0:)"}));
}

TEST(Query, NullTextsAreEmpty) {
  dbQuery q;
  q.appendString(nullptr).appendString(nullptr);
  dbQueryFragment f;
  f.appendString(nullptr);
  f.appendString(nullptr);
  q.appendGroup(f);
  // A null argument adds an empty element of whatever kind its position calls for, so alternation
  // goes on: text then value, and the same inside the group.
  EXPECT_EQ(chain(q.first()), (std::vector<std::string>{"0:", "8:", "0:(", "0:", "8:", "0:)"}));
}

TEST(Query, ResetReturnsEverything) {
  dbQuery q("a=1");
  q.appendString("x");
  // reset removes every element and clears both operandExpected and the compiled flag, so the
  // query can be filled again.
  q.reset();
  EXPECT_EQ(q.first(), nullptr);
  EXPECT_FALSE(q.operandExpected());
  EXPECT_FALSE(q.compiled());
  q.assignText("b=2");
  EXPECT_EQ(chain(q.first()), (std::vector<std::string>{"0:b=2"}));
}

}  // namespace
