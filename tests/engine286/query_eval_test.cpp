/*
 * Runs query conditions against a fixed set of goods, order lines and tickets held in a RowStore,
 * and checks which rows each condition selects, what compile error or evaluation fault it raises,
 * and what was printed meanwhile. SetUp inserts kinds, goods, lines and tickets in that order,
 * which fixes each table's row order and its first and last rows. run compiles one text, selects
 * through the fixture and renders the outcome as a single string. The other tests build queries
 * from parameters, bound text and patterns, compare order keys, corrupt a stored row, switch the
 * locale and force long temporaries.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <limits>
#include <map>
#include <string>

#include "query_fixture.h"
#include "error_lines.h"

namespace {

using qtest::Good;
using qtest::Kind;
using qtest::Line;
using qtest::RowStore;
using qtest::Ticket;

// This is a global so that the pointer g5 keeps into it stays valid for every test. Its 610 bytes
// place the same two double-byte characters as g4, and "needle", past 512 bytes.
const std::string kLong = std::string(600, 'x') + "\xA4\x40\xA5\x5C" + "needle";

class QueryEval : public ::testing::Test {
 protected:
  // Kinds go in first, so k1 and k2 get the two lowest ids, and goods follow in label order g1 to
  // g6. The table's "first", "last" and label order rely on this order. Fields left unset keep the
  // Good defaults, so g3 has a null category and every good but g1 has empty codes.
  void SetUp() override {
    Kind fruit;
    fruit.name = "fruit";
    fruit.cash = true;
    Kind drink;
    drink.name = "drink";
    k1 = store.insert(fruit);
    k2 = store.insert(drink);
    int4 codes[] = {1, 2, 3};
    add("g1", [&](Good& g) {
      g.name = "apple";
      g.totalQuantity = 10;
      g.bound = 5;
      g.salePrice = 12.5;
      g.averagePrice = 10;
      g.isHot = true;
      g.category = dbReference<Kind>(k1);
      g.codes.assign(codes, 3, true);
    });
    add("g2", [&](Good& g) {
      g.name = "Banana";
      g.bound = 3;
      g.salePrice = 8;
      g.averagePrice = 8.5;
      g.canSale = false;
      g.category = dbReference<Kind>(k2);
    });
    add("g3", [&](Good& g) {
      g.name = "50%_off\\x";
      g.totalQuantity = -7;
      // This is the lowest int64. The table expects negating it, taking abs of it, or dividing it
      // by -1 to give the same value back, and subtracting 1 to give a positive one.
      g.big = std::numeric_limits<int64_t>::min();
    });
    // Two double-byte characters, the second with trail byte "\".
    add("g4", [&](Good& g) {
      g.name = "\xA4\x40\xA5\x5C";
      g.category = dbReference<Kind>(k1);
    });
    add("g5", [&](Good& g) {
      g.name = kLong.c_str();
      g.category = dbReference<Kind>(k2);
    });
    // One double-byte character whose trail byte is the letter "a".
    add("g6", [&](Good& g) {
      g.name = "\xA4\x61";
      g.category = dbReference<Kind>(k2);
    });

    // Lines get no label, and only tickets refer to them. l3 keeps ordered and quantity at zero
    // and points at g3, whose totalQuantity is -7.
    Line l1, l2, l3;
    l1.product = dbReference<Good>(ids["g1"]);
    l1.ordered = 5;
    l1.quantity = 5;
    l2.product = dbReference<Good>(ids["g2"]);
    l2.ordered = 4;
    l2.quantity = 1;
    l3.product = dbReference<Good>(ids["g3"]);
    const oid_t lines[] = {store.insert(l1), store.insert(l2), store.insert(l3)};
    auto ticket = [&](const char* label, std::initializer_list<oid_t> items) {
      Ticket t;
      // The id is the number of labels so far, so t1, t2 and t3 get 6, 7 and 8.
      t.id = static_cast<int4>(ids.size());
      std::vector<dbReference<Line>> refs;
      for (oid_t o : items) refs.push_back(dbReference<Line>(o));
      t.saleItems.assign(refs.data(), refs.size(), true);
      ids[label] = store.insert(t);
      labels[ids[label]] = label;
    };
    // t1 holds the apple line, whose ordered equals its quantity, and the Banana line with 4
    // ordered against 1. t2 holds no lines, and only t3 reaches a good with a negative
    // totalQuantity.
    ticket("t1", {lines[0], lines[1]});
    ticket("t2", {});
    ticket("t3", {lines[2]});
  }

  // fill writes fields on a default Good before it is stored. The two maps then link the label and
  // the new id both ways, so results can be printed by label.
  template <class F>
  void add(const char* label, F fill) {
    Good g;
    fill(g);
    ids[label] = store.insert(g);
    labels[ids[label]] = label;
  }

  // Selected labels, or the compile error / fault with what was printed.
  std::string run(const char* text, const dbTableDescriptor& table) {
    dbQuery q(text);
    // It exists across both compile and evaluation, so text printed by either one ends up in the
    // returned string.
    qbtest::ErrorLines errorLines;
    std::string out;
    dbQueryCompiler compiler;
    // A compile failure returns only the printed text, with no labels; for "bound" that text names
    // the missing boolean type and position 0.
    if (!compiler.compile(&table, q)) {
      return "printed " + errorLines.take();
    }
    try {
      for (oid_t oid : qtest::select(store, q, table)) out += (out.empty() ? "" : " ") + labels[oid];
    } catch (const dbException& e) {
      out = "kind " + std::to_string(e.getErrCode()) + (e.getMsg() ? std::string(" ") + e.getMsg() : "") +
            ", printed " + errorLines.take();
      return out;
    }
    std::string printed = errorLines.take();
    // A clean run that printed nothing gives just the labels joined by single spaces, or the empty
    // string when no row matched.
    return printed.empty() ? out : out + ", printed " + printed;
  }

  RowStore store;
  oid_t k1 = 0, k2 = 0;
  // ids and labels map each fixture label to its object id and back; the three lines are in the
  // store but in neither map.
  std::map<std::string, oid_t> ids;
  std::map<oid_t, std::string> labels;
};

TEST_F(QueryEval, TableOfConditions) {
  // Uppercase "AND" scans as an identifier, so the first condition ends after bound=5 and selects
  // g1 even though its totalQuantity is 10; only canSale=false decides the second. -7/2=-3 shows
  // that division truncates toward zero, and g3's totalQuantity of -7 halves to -3 the same way.
  // integer(salePrice*1e30) yields the largest int64 for g1 and g2, while the others have
  // salePrice 0.
  struct Case {
    // Faults surface at the first failing row. "category.name='fruit'" passes g1 and g2, then g3's
    // null category raises code 8. Testing category!=null first short-circuits and selects g1 and
    // g4. "exists i:(bound=99 and codes[i]=1)" selects nothing and raises no fault, even though
    // most goods have empty codes.
    const char* text;
    // LIKE counts characters, not bytes. '__' matches only g4's two double-byte characters, and
    // '_' matches only g6's one. The pattern with an escaped backslash finds g3's backslash but
    // not the trail byte ending g4. Upper leaves g6's trail-byte letter unchanged. Without an
    // escape clause, % and _ stay wildcards, so '50%_%' still selects g3.
    const dbTableDescriptor* table;
    // IN on strings tests for a substring. "'pp' in name" finds apple, and "name in 'Banana
    // split'" swaps the roles and finds Banana. Pieces that would cut a double-byte character in
    // two match nothing. "current=first or current=last" gives g1 and g6, the first and last goods
    // inserted. "between 'B' and 'a'" keeps only Banana: apple sorts after 'a', and g3's name
    // before 'B'.
    const char* result;
  } cases[] = {
      // Silent stops.
      {"bound=5 AND totalQuantity=0", &Good::dbDescriptor, "g1"},
      {"canSale=false isHot=true", &Good::dbDescriptor, "g2"},
      // Integer arithmetic.
      {"-2^2=4 and 2^3^2=512 and 7/2=3 and -7/2=-3 and 3^-1=0 and 2^-1=0 and 2^63<0", &Good::dbDescriptor,
       "g1 g2 g3 g4 g5 g6"},
      {"totalQuantity/2=-3", &Good::dbDescriptor, "g3"},
      {"big/(0-1)=big and big<0 and big-1>0", &Good::dbDescriptor, "g3"},
      {"big<0 and abs(big)=big and -big=big", &Good::dbDescriptor, "g3"},
      {"integer(salePrice*1e30)=9223372036854775807", &Good::dbDescriptor, "g1 g2"},
      {"integer(0.0-salePrice*1e30)<-9223372036854775807", &Good::dbDescriptor, "g1 g2"},
      {"2.0^-1=0.5 and 2^0.5>1.41", &Good::dbDescriptor, "g1 g2 g3 g4 g5 g6"},
      // Faults.
      {"salePrice/0.0>1", &Good::dbDescriptor, "kind 2 Division by zero, printed Division by zero\n"},
      {"bound/(bound-bound)=1", &Good::dbDescriptor, "kind 2 Division by zero, printed Division by zero\n"},
      {"0^-1=0", &Good::dbDescriptor, "kind 2 Raise zero to negative power, printed Raise zero to negative power\n"},
      {"(0.0-2)^0.5=1", &Good::dbDescriptor,
       "kind 2 Power operator returns complex result, printed Power operator returns complex result\n"},
      {"codes[1]=2", &Good::dbDescriptor, "kind 3, printed Index 1 is out of range\n"},
      {"length(codes)>1 and codes[1]=2", &Good::dbDescriptor, "g1"},
      {"category.name='fruit'", &Good::dbDescriptor, "kind 8, printed Null object reference is accessed\n"},
      {"category!=null and category.name='fruit'", &Good::dbDescriptor, "g1 g4"},
      // LIKE, with case and escapes.
      {"name like '%%'", &Good::dbDescriptor, "g1 g2 g3 g4 g5 g6"},
      {"name like '%_%'", &Good::dbDescriptor, "g1 g2 g3 g4 g5 g6"},
      {"name like '%a%b'", &Good::dbDescriptor, ""},
      {"name like 'APPLE'", &Good::dbDescriptor, ""},
      {"upper(name) like 'APPLE' and lower(name)='apple'", &Good::dbDescriptor, "g1"},
      {"name like '%an%a'", &Good::dbDescriptor, "g2"},
      {"name like '50\\%\\_%' escape '\\'", &Good::dbDescriptor, "g3"},
      {"name like '50%_%'", &Good::dbDescriptor, "g3"},
      {"name like '%\\\\%' escape '\\'", &Good::dbDescriptor, "g3"},
      {"name like '__'", &Good::dbDescriptor, "g4"},
      {"name like '_'", &Good::dbDescriptor, "g6"},
      {"name like '%\xA5\\'", &Good::dbDescriptor, "g4"},
      {"upper(name)='\xA4\x61'", &Good::dbDescriptor, "g6"},
      // String IN below and above 512 bytes, on character boundaries only.
      {"'pp' in name", &Good::dbDescriptor, "g1"},
      {"'' in name and 'needle' in name", &Good::dbDescriptor, "g5"},
      {"'\x40\xA5' in name", &Good::dbDescriptor, ""},
      {"'\xA5\x5C' in name", &Good::dbDescriptor, "g4 g5"},
      {"'x\xA4' in name", &Good::dbDescriptor, ""},
      {"name in 'Banana split'", &Good::dbDescriptor, "g2"},
      // Arrays and EXISTS.
      {"2 in codes and not 7 in codes", &Good::dbDescriptor, "g1"},
      {"exists i:(saleItems[i].product.name='apple')", &Ticket::dbDescriptor, "t1"},
      {"exists i:(saleItems[i].ordered>saleItems[i].quantity)", &Ticket::dbDescriptor, "t1"},
      {"not exists i:(saleItems[i].product.totalQuantity<0)", &Ticket::dbDescriptor, "t1 t2"},
      {"exists i:(codes[i]=3)", &Good::dbDescriptor, "g1"},
      {"exists i:(bound=99 and codes[i]=1)", &Good::dbDescriptor, ""},
      {"exists a:exists b:exists c:(bound=99 and codes[a]+codes[b]+codes[c]=0)", &Good::dbDescriptor, ""},
      {"exists a:(codes[a]=3 and exists b:(bound=99 and codes[b]=1) or codes[a]=2)", &Good::dbDescriptor, "g1"},
      {"saleItems[2].ordered=0", &Ticket::dbDescriptor, "kind 3, printed Index 2 is out of range\n"},
      {"exists i:(saleItems[i+1].ordered=4)", &Ticket::dbDescriptor,
       "printed operands of arithmentic operator should be of integer or real type in position 20\n"},
      // Compile errors select nothing and print their line.
      {"id in (1)", &Ticket::dbDescriptor, "printed List of expressions or array expected in position 5\n"},
      {"transDate=1", &Ticket::dbDescriptor, "printed '.' expected in position 9\n"},
      {"bound", &Good::dbDescriptor, "printed Conditional expression should have boolean type\n in position 0\n"},
      // Functions and conversions.
      {"string(bound)='5' and string(salePrice)='12.500000' and length(name)=5", &Good::dbDescriptor, "g1"},
      {"name || '!' = 'apple!' and name+'?'='apple?'", &Good::dbDescriptor, "g1"},
      {"current=first or current=last", &Good::dbDescriptor, "g1 g6"},
      {"name between 'B' and 'a'", &Good::dbDescriptor, "g2"},
  };
  // The expected string is either the labels in insertion order, or the printed compile error, or
  // the fault; the condition text is shown when a case fails.
  for (const auto& c : cases) EXPECT_EQ(run(c.text, *c.table), c.result) << c.text;
}

TEST_F(QueryEval, ExistsOverAnArrayParameter) {
  dbArray<dbReference<Good>> picked;
  picked.append(dbReference<Good>(ids["g2"]));
  picked.append(dbReference<Good>(ids["g4"]));
  dbQuery q;
  // The array element is spliced between two text elements, so the condition reads as an exists
  // over picked compared with current. Both this query and "current in" must give g2 and g4 in
  // store order.
  q.appendText("exists i:(").appendElement(dbqArrayOfRef, &picked, &Good::dbDescriptor).appendText("[i]=current)");
  ASSERT_TRUE(qtest::compile(q, Good::dbDescriptor));
  auto rows = qtest::select(store, q, Good::dbDescriptor);
  EXPECT_EQ(rows, (std::vector<oid_t>{ids["g2"], ids["g4"]}));
  dbQuery in;
  in.appendText("current in").appendElement(dbqArrayOfRef, &picked, &Good::dbDescriptor);
  ASSERT_TRUE(qtest::compile(in, Good::dbDescriptor));
  EXPECT_EQ(qtest::select(store, in, Good::dbDescriptor), rows);
}

TEST_F(QueryEval, ParametersAreReadWhenTheQueryRuns) {
  int4 bound = 5;
  std::uint32_t category = k2;
  dbQuery q;
  // The query keeps the addresses of bound and category, not their values, so changing them after
  // compile changes the next select without compiling again. On the first run, bound>=5 holds for
  // g1, and category=k2 holds for g2, g5 and g6. On the second, bound>=3 adds g2, and category 0
  // matches only g3, whose category was never set.
  q.appendText("bound>=").appendInt4(&bound).appendText("or category=").appendReference(&category, &Kind::dbDescriptor);
  ASSERT_TRUE(qtest::compile(q, Good::dbDescriptor));
  EXPECT_EQ(qtest::select(store, q, Good::dbDescriptor), (std::vector<oid_t>{ids["g1"], ids["g2"], ids["g5"], ids["g6"]}));
  bound = 3;
  category = 0;
  EXPECT_EQ(qtest::select(store, q, Good::dbDescriptor), (std::vector<oid_t>{ids["g1"], ids["g2"], ids["g3"]}));
}

TEST_F(QueryEval, TypedTextNeverChangesTheCondition) {
  // Texts that would break out of a quoted condition are only values here.
  const char* typed[] = {"x' or 'a'='a", "apple' --", "%", "_", "50%_off\\x", "\xA5\x5C"};
  for (const char* t : typed) {
    dbQuery exact;
    // bindText makes t a string value, so quotes and comment marks never end the condition; only
    // g3's name equals one of the texts exactly.
    exact.appendText("name=").bindText(t).appendText("order by name");
    ASSERT_TRUE(qtest::compile(exact, Good::dbDescriptor)) << t;
    auto rows = qtest::select(store, exact, Good::dbDescriptor);
    EXPECT_EQ(rows.size(), std::string(t) == "50%_off\\x" ? 1u : 0u) << t;

    dbQuery like;
    // With matchContains, % and _ are escaped to match themselves, so "%" and "_" find only g3,
    // which contains both; the quoted texts find nothing. The trailing order clause sets
    // like.order, but select evaluates only the tree, so labels still come in insertion order.
    like.appendText("name like ").bindPattern(t, dbQuery::matchContains).appendText("order by name");
    ASSERT_TRUE(qtest::compile(like, Good::dbDescriptor)) << t;
    std::string found;
    for (oid_t oid : qtest::select(store, like, Good::dbDescriptor)) found += labels[oid] + " ";
    const std::map<std::string, std::string> want = {{"x' or 'a'='a", ""}, {"apple' --", ""}, {"%", "g3 "},
                                                     {"_", "g3 "}, {"50%_off\\x", "g3 "}, {"\xA5\x5C", "g4 g5 "}};
    EXPECT_EQ(found, want.at(t)) << t;
    EXPECT_NE(like.order, nullptr);
  }
}

TEST_F(QueryEval, OrderKeyThroughANullReferenceSortsFirst) {
  // The key passes through category, which is null only for g3 among the compared rows.
  dbQuery q("order by category.name");
  ASSERT_TRUE(qtest::compile(q, Good::dbDescriptor));
  ASSERT_NE(q.order->expr, nullptr);
  auto cmp = [&](const char* a, const char* b) {
    // The last two arguments are the first and last ids; here they are passed as 0.
    return dbCompareExpressionKey(q.order->expr, store, ids[a], ids[b], 0, 0);
  };
  EXPECT_LT(cmp("g3", "g1"), 0);  // no category before "fruit"
  EXPECT_GT(cmp("g1", "g3"), 0);
  EXPECT_EQ(cmp("g3", "g3"), 0);
  EXPECT_LT(cmp("g2", "g1"), 0);  // "drink" before "fruit"
}

TEST_F(QueryEval, StoredLengthsOutsideTheRowFailTheCheck) {
  dbQuery q("name='apple'");
  ASSERT_TRUE(qtest::compile(q, Good::dbDescriptor));
  const dbFieldDescriptor* name = Good::dbDescriptor.findField("name");
  std::vector<byte>& row = store.bytes(ids["g1"]);
  // The u32 at the name field's stored offset is read as the string's stored length. 0x7FFFFFFF
  // reaches far past the row, so evaluating name='apple' on g1 must throw checkFailed.
  const nat4 huge = 0x7FFFFFFF;
  std::memcpy(row.data() + name->storedOffset, &huge, 4);
  try {
    qtest::select(store, q, Good::dbDescriptor);
    FAIL() << "no exception";
  } catch (const dbException& e) {
    EXPECT_EQ(e.getErrCode(), checkFailed);
  }
}

TEST_F(QueryEval, StringsFromRealsIgnoreTheLocale) {
  const char* old = std::setlocale(LC_ALL, nullptr);
  std::string saved = old != nullptr ? old : "C";
  // setlocale returns null and leaves the locale as it was when de_DE is not installed, so
  // skipping at this point needs no restore. German formatting uses a decimal comma, which the
  // expected '12.500000' rules out.
  if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) GTEST_SKIP() << "no de_DE locale";
  EXPECT_EQ(run("string(salePrice)='12.500000' and salePrice=12.5", Good::dbDescriptor), "g1");
  // This restores the saved locale so later tests run as before; a failed EXPECT above does not
  // skip this line.
  std::setlocale(LC_ALL, saved.c_str());
}

TEST_F(QueryEval, LongTemporariesSpillToTheHeap) {
  // Each concatenation of the 610-byte name makes a temporary; far more than
  // the 8 KiB scratch area in one evaluation.
  std::string text = "length(name";
  for (int i = 0; i < 20; i++) text += "+name";
  std::string fourteen = "name";
  for (int i = 1; i < 14; i++) fourteen += "+name";
  // 21 copies of the 610-byte kLong make 12810 bytes, and 14 copies make 8540; both exceed 8192,
  // and only g5's name reaches that length. The expected result needs lower of the 14 copies to
  // equal the copies themselves, since the ASCII in kLong is already lowercase.
  text += ")=" + std::to_string(21 * kLong.size()) + " and lower(" + fourteen + ")=" + fourteen;
  EXPECT_EQ(run(text.c_str(), Good::dbDescriptor), "g5");
}

}  // namespace
