// Building queries from text pieces, bound values and date fragments: the
// element chains the windows' conditions are made of.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine286/date_time.h"
#include "engine286/query.h"
#include "model/product.h"
#include "model/product_category.h"
#include "model/sale_order.h"
#include "row_store.h"

namespace {

// A plain copy of one query element: its kind, its characters for text and string kinds, and the
// pointer it holds.
struct Element {
  int kind;
  std::string text;  // kind 0 and copied string values
  const void* bound = nullptr;
};

// Walks the `next` links from the first element until the null that ends the chain.
std::vector<Element> chain(const dbQueryElement* e) {
  std::vector<Element> out;
  for (; e != nullptr; e = e->next) {
    Element x{e->kind, "", e->ptr};
    // Only text and string elements point at characters. Every other kind points at a bound
    // variable, which is kept as `bound` and never read.
    if (e->kind == dbqText || e->kind == dbqString) x.text = static_cast<const char*>(e->ptr);
    out.push_back(x);
  }
  return out;
}

TEST(QueryBuilding, TextsAndValuesAlternate) {
  int4 grid = 3;
  dbQuery q;
  // Gives two elements: the text, then an int4 that holds `grid`'s address, so a later change to
  // `grid` would change the query.
  q.assignText("type=").addInt4(&grid);
  auto c = chain(q.first());
  ASSERT_EQ(c.size(), 2u);
  EXPECT_EQ(c[0].kind, dbqText);
  EXPECT_EQ(c[0].text, "type=");
  EXPECT_EQ(c[1].kind, dbqInt4);
  EXPECT_EQ(c[1].bound, &grid);

  // A string right after a text is a value; a second one is condition text.
  q.assignText("barcode=").addString("12' or '1'='1").addString("order by id");
  // The quote characters stay inside one string value: "12' or '1'='1" is a single element and is
  // never split into condition text.
  c = chain(q.first());
  ASSERT_EQ(c.size(), 3u);
  EXPECT_EQ(c[1].kind, dbqString);
  EXPECT_EQ(c[1].text, "12' or '1'='1");
  EXPECT_EQ(c[2].kind, dbqText);
  EXPECT_EQ(c[2].text, "order by id");
}

TEST(QueryBuilding, ReferencesCarryTheirTable) {
  // 8200 is only an object id stored in the reference variable. The test reads back the pointer,
  // not the id.
  dbReference<ProductCategory> chosen(8200);
  dbQuery q;
  q.assignText("isHot=true and canSale=true and category=").addReference(&chosen);
  const dbQueryElement* e = q.first()->next;
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->kind, dbqReference);
  EXPECT_EQ(e->ptr, &chosen);
  // The reference element records the `ProductCategory` table taken from the variable's type.
  // After a value, no operand is expected.
  EXPECT_EQ(e->refTable, &ProductCategory::dbDescriptor);
  EXPECT_FALSE(q.operandExpected());
}

TEST(QueryBuilding, DateRangeGroupBindsTheVariables) {
  dbDateTime from(1000), to(2000);
  dbQuery q;
  // Builds the range as a fragment and then moves it into the query.
  dbQueryFragment range = dbDateTime::rangeCondition("transDate", from, to);
  q.assignFragment(range).addString("and cancel=false order by");
  dbQueryFragment order = dbDateTime::descendingOrder("transDate");
  q.appendFragment(order);
  // Assigning or appending a fragment takes its elements, so both fragments are left empty.
  EXPECT_TRUE(range.empty());
  EXPECT_TRUE(order.empty());
  auto c = chain(q.first());
  std::vector<std::string> texts;
  // Text elements show their characters. Other elements show '#' and their kind number, so the two
  // bound ends appear as "#4".
  for (const Element& x : c) texts.push_back(x.kind == dbqText ? x.text : "#" + std::to_string(x.kind));
  std::vector<std::string> expected = {"(", "transDate", ".", "stamp", "between", "#4", "and", "#4", ")",
                                       "and cancel=false order by", "(", "transDate", ".", "stamp", "desc", ")"};
  EXPECT_EQ(texts, expected);
  // Elements 5 and 7 point at `from.stamp` and `to.stamp` themselves, so the range reads those
  // variables when the query runs.
  EXPECT_EQ(c[5].bound, &from.stamp);
  EXPECT_EQ(c[7].bound, &to.stamp);
  EXPECT_FALSE(q.operandExpected());
}

TEST(QueryBuilding, OtherDateFragments) {
  dbDateTime at(5);
  struct Case {
    dbQueryFragment fragment;
    std::vector<std::string> texts;
  };
  // After is the strict `>`, not-before is `>=`, and the ascending order carries no direction
  // word. None of these fragments, read directly, shows surrounding parentheses.
  Case cases[] = {
      {dbDateTime::afterCondition(at, "expireDate"), {"expireDate", ".", "stamp", ">", "#4"}},
      {dbDateTime::notBeforeCondition(at, "transDate"), {"transDate", ".", "stamp", ">=", "#4"}},
      {dbDateTime::ascendingOrder("lastBackupDate"), {"lastBackupDate", ".", "stamp"}},
  };
  for (Case& c : cases) {
    std::vector<std::string> texts;
    for (const Element& x : chain(c.fragment.first()))
      texts.push_back(x.kind == dbqText ? x.text : "#" + std::to_string(x.kind));
    EXPECT_EQ(texts, c.texts);
  }
  // The after condition's last element is bound to `at.stamp`.
  EXPECT_EQ(chain(cases[0].fragment.first()).back().bound, &at.stamp);
}

}  // namespace

namespace {

TEST(DateRange, BothEndsAreIncludedAndTheVariablesAreReadAtSelect) {
  RowStore<SaleOrder> store;
  // The rows sit one second before, at and one second after each end, plus a row with stamp -1.
  dbDateTime from(2026, 12, 1, 0, 0, 0), to(2026, 12, 31, 23, 59, 0);
  std::map<int4, oid_t> ids;
  struct Row {
    int4 id;
    int4 stamp;
  } rows[] = {{1, from.stamp - 1}, {2, from.stamp}, {3, from.stamp + 1}, {4, to.stamp - 1}, {5, to.stamp},
              {6, to.stamp + 1}, {7, -1}};
  for (const Row& r : rows) {
    SaleOrder o;
    o.id = r.id;
    o.transDate = dbDateTime(r.stamp);
    ids[r.id] = store.add(o);
  }
  dbQuery q;
  q.assignFragment(dbDateTime::rangeCondition("transDate", from, to));
  // Rows 2 to 5 are selected: both ends count, and rows 1, 6 and 7 lie outside.
  EXPECT_EQ(store.select(q), (std::set<oid_t>{ids[2], ids[3], ids[4], ids[5]}));
  // The same query with the bound variables moved.
  from = dbDateTime(rows[0].stamp);
  to = dbDateTime(rows[1].stamp);
  EXPECT_EQ(store.select(q), (std::set<oid_t>{ids[1], ids[2]}));

  // `at` is `to.stamp`, so the strict after condition finds only row 6, while not-before also
  // finds row 5.
  dbDateTime at(rows[4].stamp);
  dbQuery after;
  after.assignFragment(dbDateTime::afterCondition(at, "transDate"));
  EXPECT_EQ(store.select(after), (std::set<oid_t>{ids[6]}));
  dbQuery notBefore;
  notBefore.assignFragment(dbDateTime::notBeforeCondition(at, "transDate"));
  EXPECT_EQ(store.select(notBefore), (std::set<oid_t>{ids[5], ids[6]}));
}

TEST(DateRange, CalendarPartsInConditions) {
  RowStore<SaleOrder> store;
  SaleOrder o;
  // 2026 is not a leap year, so 27 December is day 334+27 = 361 of the year.
  o.transDate = dbDateTime(2026, 12, 27, 10, 30, 0);  // a Sunday
  oid_t sunday = store.add(o);
  o.transDate = dbDateTime(2027, 1, 2, 23, 0, 0);  // a Saturday
  oid_t saturday = store.add(o);
  struct Case {
    const char* condition;
    std::set<oid_t> expected;
  } cases[] = {
      {"transDate.year=2026", {sunday}},
      {"transDate.month=1 and transDate.day=2", {saturday}},
      {"transDate.dayOfWeek=1", {sunday}},
      {"transDate.dayOfWeek=7 and transDate.hour=23", {saturday}},
      {"transDate.dayOfYear=361", {sunday}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.condition);
    dbQuery q(c.condition);
    EXPECT_EQ(store.select(q), c.expected);
  }
}

}  // namespace
