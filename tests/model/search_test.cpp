/*
 * Checks which access path the engine picks for a selection (hash search, tree search, tree walk,
 * scan, sort, reversal, parallel scan) through the cursor fixture's counters, and that each path
 * selects what a scan of the same condition selects. selectIds runs a text condition through a
 * dbCursor and collects the oids in delivery order. Two test-only types are described and
 * registered here: Reading, whose three fields are indexed and one of them also hashed, and Link,
 * whose references point into its own table for START FROM.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "cursor_fixture.h"
#include "engine286/prepared_query.h"
#include "engine286/query.h"
#include "error_lines.h"

dbFieldDescriptor* Reading::describeFields() {
  return dbFieldList(DB_FIELD(Reading, value, INDEXED), DB_FIELD(Reading, small, HASHED | INDEXED),
                     DB_FIELD(Reading, exact, INDEXED));
}
DB_REGISTER(Reading);

namespace {

// Returns the selected oids in cursor order, or none when selectByText selects nothing or fails.
// limit caps how many records the cursor selects.
template <class T>
std::vector<oid_t> selectIds(const char* condition, uint32_t limit = dbAnyCursor::defaultSelectionLimit) {
  dbCursor<T> c;
  c.selectionLimit = limit;
  std::vector<oid_t> ids;
  if (c.selectByText(condition) > 0) {
    do ids.push_back(c.currentOid);
    while (c.next());
  }
  return ids;
}

}  // namespace

TEST_F(CursorFixture, HashedProductNumberNeedsNoScan) {
  for (const char* id : {"A1", "B2", "C3"}) {
    Product p;
    p.id = id;
    p.name = "x";
    insert(p);
  }
  clearCounters();
  auto found = selectIds<Product>("id='B2'");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(counters().scannedRecords, 0u);
  EXPECT_EQ(counters().indexSearches, 1u);
  // Counters are not cleared before the miss, so the zero scan count covers both lookups.
  EXPECT_TRUE(selectIds<Product>("id='Z9'").empty());
  EXPECT_EQ(counters().scannedRecords, 0u);
}

TEST_F(CursorFixture, DateRangeIsATreeSearchReversedForADescendingOrder) {
  // Pairs of orders share a stamp, so the order of equal keys shows.
  std::vector<oid_t> ids;
  for (int k = 0; k < 40; k++) {
    SaleOrder o;
    o.id = k + 1;
    // Stamps rise by 60 per pair: k 0 and 1 share 1700000000, and k 2 and 3 share 1700000060. The
    // range keeps k 4 to 21, since (k/2)*60 runs from 120 to 600, and cancel=false drops k 4, 9,
    // 14 and 19, which is the list built below.
    o.transDate = dbDateTime(1700000000 + (k / 2) * 60);
    o.cancel = k % 5 == 4;
    ids.push_back(insert(o));
  }
  const char* range = "transDate.stamp between 1700000120 and 1700000600 and cancel=false";
  clearCounters();
  auto asc = selectIds<SaleOrder>((std::string(range) + " order by transDate.stamp").c_str());
  EXPECT_EQ(counters().scannedRecords, 0u);
  EXPECT_EQ(counters().sorts, 0u);
  EXPECT_EQ(counters().reversals, 0u);
  // Counters are not cleared after the ascending run, which counted no reversal, so the one
  // reversal counted here belongs to the descending run.
  auto desc = selectIds<SaleOrder>((std::string(range) + " order by transDate.stamp desc").c_str());
  EXPECT_EQ(counters().sorts, 0u);
  EXPECT_EQ(counters().reversals, 1u);
  EXPECT_EQ(counters().scannedRecords, 0u);
  std::vector<oid_t> want;
  for (int k = 4; k <= 21; k++)
    if (k % 5 != 4) want.push_back(ids[k]);
  EXPECT_EQ(asc, want);
  std::vector<oid_t> reversed(want.rbegin(), want.rend());
  EXPECT_EQ(desc, reversed);  // equal stamps come out in reverse of their tree order too
}

TEST_F(CursorFixture, WhatIsNotIndexableIsScanned) {
  auto ids = addOrders(30);
  clearCounters();
  auto found = selectIds<SaleOrder>("cancel=false and id=4");
  EXPECT_EQ(counters().scannedRecords, 30u);
  EXPECT_EQ(found, std::vector<oid_t>{ids[3]});
  clearCounters();
  Product a, b;
  a.id = "1";
  a.name = "zebra";
  b.id = "2";
  b.name = "bread";
  oid_t pa = insert(a), pb = insert(b);
  EXPECT_EQ(selectIds<Product>("name like '%e%'"), (std::vector<oid_t>{pa, pb}));  // insertion order
  EXPECT_EQ(counters().indexSearches, 0u);
  EXPECT_EQ(selectIds<Product>("name like '%e%' order by name"), (std::vector<oid_t>{pb, pa}));
  EXPECT_EQ(counters().sorts, 1u);
}

TEST_F(CursorFixture, OrChainsUseTheIndexOperandByOperand) {
  auto ids = addOrders(20);
  clearCounters();
  // Three index searches are counted, one per operand including the repeated id=3, yet ids[2]
  // comes back once.
  EXPECT_EQ(selectIds<SaleOrder>("id=3 or id=7 or id=3"), (std::vector<oid_t>{ids[2], ids[6]}));
  EXPECT_EQ(counters().scannedRecords, 0u);
  EXPECT_EQ(counters().indexSearches, 3u);
  clearCounters();
  // The unanswered rest is scanned; what the index found is not added twice.
  auto mixed = selectIds<SaleOrder>("id=5 or discount=5");
  // discount has neither a hash nor a tree index in SaleOrder's description, so the scan covers
  // all 20 orders.
  EXPECT_EQ(counters().scannedRecords, 20u);
  EXPECT_EQ(mixed, (std::vector<oid_t>{ids[4], ids[11], ids[18]}));
  // Part answered by the date index, the rest scanned: the whole result is
  // sorted, not walked through the date tree after the index part.
  std::vector<int> stamps;
  dbCursor<SaleOrder> c;
  c.selectByText("transDate.stamp <= 1700000300 or discount = 2 order by transDate.stamp desc");
  do stamps.push_back(c.record.transDate.stamp);
  while (c.fetchNext() != nullptr);
  EXPECT_EQ(stamps.size(), 8u);  // ids 1..6 by date, 9 and 16 by discount
  // is_sorted over the reversed vector checks that the stamps never increase from first to last.
  EXPECT_TRUE(std::is_sorted(stamps.rbegin(), stamps.rend()));
}

TEST_F(CursorFixture, SingleIndexedOrderKeyWalksTheTree) {
  std::vector<oid_t> ids;
  for (int k = 0; k < 10; k++) {
    SaleOrder o;
    o.id = k;
    // Stamps fall 10 apart as k grows, so descending stamp order is insertion order and must equal
    // ids.
    o.transDate = dbDateTime(1700000000 - k * 10);
    ids.push_back(insert(o));
  }
  clearCounters();
  // All ten orders are selected. The order by key is indexed, so the tree is walked once instead
  // of sorting.
  auto desc = selectIds<SaleOrder>("cancel=false order by transDate.stamp desc");
  EXPECT_EQ(counters().treeWalks, 1u);
  EXPECT_EQ(counters().sorts, 0u);
  EXPECT_EQ(desc, ids);
}

TEST_F(CursorFixture, KeysThatDoNotFitTheFieldAgreeWithAScan) {
  addOrders(12);
  for (int k = -3; k <= 3; k++) {
    Reading r;
    r.value = static_cast<real4>(k) / 10;
    // k * 40 runs from -120 to 120, inside the int1 range.
    r.small = static_cast<int1>(k * 40);
    r.exact = k == 0 ? std::nan("") : k;
    insert(r);
  }
  // Each indexed condition is paired with the same condition on field + 0, used as the scanned
  // reference. The keys lie outside 32 bits: 4294967297 and -4294967295 would both read as 1 if
  // cut to their low 32 bits, and 5000000000 is beyond 2147483647, so truncating a key would
  // select the wrong rows.
  struct Case {
    const char* indexed;
    const char* scanned;
  } cases[] = {
      {"id = 4294967297", "id + 0 = 4294967297"},
      {"id = -4294967295", "id + 0 = -4294967295"},
      {"transDate.stamp > 5000000000", "transDate.stamp + 0 > 5000000000"},
      {"transDate.stamp < 5000000000", "transDate.stamp + 0 < 5000000000"},
      {"transDate.stamp >= -5000000000", "transDate.stamp + 0 >= -5000000000"},
      {"transDate.stamp <= -5000000000", "transDate.stamp + 0 <= -5000000000"},
      {"transDate.stamp between -5000000000 and 1700000200", "transDate.stamp + 0 between -5000000000 and 1700000200"},
      {"transDate.stamp between 1700000200 and 5000000000", "transDate.stamp + 0 between 1700000200 and 5000000000"},
  };
  for (const auto& c : cases) {
    clearCounters();
    auto viaIndex = selectIds<SaleOrder>(c.indexed);
    EXPECT_EQ(counters().scannedRecords, 0u) << c.indexed;
    EXPECT_EQ(viaIndex, selectIds<SaleOrder>(c.scanned)) << c.indexed;
  }
  // Counts for the seven readings, whose values run from -0.3f to 0.3f. 0.1f and 0.2f are slightly
  // above 0.1 and 0.2 as doubles, so both value >= 0.1 and value > 0.1 keep k 1 to 3, value <= 0.1
  // keeps k -3 to 0, and value < 0.2 keeps k -3 to 1. small takes multiples of 40 up to 120: only
  // 120 is above 100, 300 and -1000 lie outside int1, and all seven lie between -200 and 200.
  struct Case2 {
    const char* indexed;
    const char* scanned;
    size_t count;
  } readings[] = {
      {"value = 0.1", "value + 0 = 0.1", 0},  // 0.1 is no real4: the stored 0.1f differs
      {"value >= 0.1", "value + 0 >= 0.1", 3},
      {"value > 0.1", "value + 0 > 0.1", 3},
      {"value <= 0.1", "value + 0 <= 0.1", 4},
      {"value < 0.2", "value + 0 < 0.2", 5},
      {"small = 300", "small + 0 = 300", 0},
      {"small > 100", "small + 0 > 100", 1},
      {"small < -1000", "small + 0 < -1000", 0},
      {"small between -200 and 200", "small + 0 between -200 and 200", 7},
  };
  for (const auto& c : readings) {
    clearCounters();
    auto viaIndex = selectIds<Reading>(c.indexed);
    EXPECT_EQ(counters().scannedRecords, 0u) << c.indexed;
    EXPECT_EQ(viaIndex.size(), c.count) << c.indexed;
    auto viaScan = selectIds<Reading>(c.scanned);
    // Both lists are sorted first, so only the sets are compared, not the delivery order.
    std::sort(viaIndex.begin(), viaIndex.end());
    std::sort(viaScan.begin(), viaScan.end());
    EXPECT_EQ(viaIndex, viaScan) << c.indexed;
  }
}

TEST_F(CursorFixture, NaNSortsAfterEveryNumber) {
  std::vector<oid_t> ids;
  // The non-NaN values in ascending order are -1, 0, 2 and 5, inserted at positions 2, 5, 0 and 4.
  // Only those first four places are checked, because the test fixes no order between the two NaNs
  // that follow.
  double values[] = {2, std::nan(""), -1, std::nan(""), 5, 0};
  for (double v : values) {
    Reading r;
    r.exact = v;
    r.value = static_cast<real4>(v);
    ids.push_back(insert(r));
  }
  // The same order is required from the indexed value and from the computed exact + 0.
  for (const char* order : {"order by value", "order by exact + 0"}) {
    SCOPED_TRACE(order);
    std::string q = std::string("small = 0 ") + order;
    auto sorted = selectIds<Reading>(q.c_str());
    ASSERT_EQ(sorted.size(), 6u);
    EXPECT_EQ(std::vector<oid_t>(sorted.begin(), sorted.begin() + 4), (std::vector<oid_t>{ids[2], ids[5], ids[0], ids[4]}));
  }
}

TEST_F(CursorFixture, SelectionLimitStopsScansAndIndexSearches) {
  addOrders(50);
  // discount has no index and transDate.stamp has one, so the limit of 7 is checked on a scan and
  // on a tree search.
  EXPECT_EQ(selectIds<SaleOrder>("discount >= 0", 7).size(), 7u);
  EXPECT_EQ(selectIds<SaleOrder>("transDate.stamp >= 0", 7).size(), 7u);
  dbCursor<SaleOrder> c;
  c.selectionLimit = 1;
  // Under a limit of 1 the or chain selects one record and leaves eliminateDuplicates false.
  c.selectByText("id = 1 or id = 2");
  EXPECT_FALSE(c.eliminateDuplicates);
  EXPECT_EQ(c.selectedCount(), 1);
}

TEST_F(CursorFixture, ParallelScanFindsWhatTheSequentialScanFinds) {
  addOrders(2600);
  auto sequential = selectIds<SaleOrder>("discount = 3 or remark = 'x'");
  auto ordered = selectIds<SaleOrder>("discount > 2 order by discount desc, id");
  // A second database object with 3 as its last constructor argument. The fixture's database is
  // committed and closed first so that this one can open the same file.
  vexalDatabase other(dbDatabase::dbAllAccess, dbDatabase::dbDefaultInitDatabaseSize,
                      dbDatabase::dbDefaultExtensionQuantum, dbDatabase::dbDefaultInitIndexSize, 3);
  db.commit();
  db.close();
  ASSERT_TRUE(other.open("Quillbay"));
  clearCounters();
  auto parallel = selectIds<SaleOrder>("discount = 3 or remark = 'x'");
  auto parallelOrdered = selectIds<SaleOrder>("discount > 2 order by discount desc, id");
  // Each of the two queries counts one parallel scan.
  EXPECT_EQ(counters().parallelScans, 2u);
  // Without order by, only the sets are compared. The ordered query is fully fixed by discount and
  // then id, so it is compared as delivered.
  std::sort(sequential.begin(), sequential.end());
  std::sort(parallel.begin(), parallel.end());
  EXPECT_EQ(parallel, sequential);
  EXPECT_EQ(parallelOrdered, ordered);
  other.close();
}

TEST_F(CursorFixture, BadConditionSelectsNothing) {
  addOrders(3);
  qbtest::ErrorLines errorLines;
  // "id = = 3" does not compile, so selectByText selects nothing and the error message names a
  // position.
  auto none = selectIds<SaleOrder>("id = = 3");
  std::string err = errorLines.take();
  EXPECT_TRUE(none.empty());
  EXPECT_NE(err.find(" in position "), std::string::npos);
}

TEST_F(CursorFixture, BoundReferenceSelectsOneRecord) {
  auto ids = addOrders(3);
  dbCursor<SaleOrder> c;
  oid_t ref = ids[1];
  dbQuery q;
  // current compared with the bound reference selects the record whose oid is ids[1], and its id
  // is 2.
  q.appendText("current = ").appendReference(&ref, &SaleOrder::dbDescriptor);
  ASSERT_EQ(c.selectByQuery(q), 1);
  EXPECT_EQ(c.record.id, 2);
}

// Records that refer to records of their own table, for START FROM.
struct Link {
  int4 n = 0;
  dbReference<Link> next;
  dbArray<dbReference<Link>> kids;
  static dbTableDescriptor dbDescriptor;
  static dbFieldDescriptor* describeFields();
};
// All three fields are described without flags. next and kids refer back into Link, which is what
// START FROM follows.
dbFieldDescriptor* Link::describeFields() {
  return dbFieldList(DB_FIELD(Link, n, 0), DB_FIELD(Link, next, 0), DB_FIELD(Link, kids, 0));
}
DB_REGISTER(Link);

TEST_F(CursorFixture, StartFromFollowsReferencesOnce) {
  // 1 -> next 2 -> next 3 -> next 1 (a cycle); 1 has kids 4 and 5; 6 is not reached.
  std::vector<oid_t> ids;
  for (int k = 1; k <= 6; k++) {
    Link l;
    l.n = k;
    ids.push_back(insert(l));
  }
  // The links are inserted first without references and then rewritten through a writable cursor,
  // because the references need the oids the inserts return.
  dbCursor<Link> w(cursorWritable);
  auto set = [&](int k, int next, std::vector<int> kids) {
    w.moveTo(dbReference<Link>(ids[k - 1]));
    // A next of 0 gives a null reference, for a link that ends its chain.
    w.record.next = dbReference<Link>(next ? ids[next - 1] : 0);
    std::vector<dbReference<Link>> refs;
    for (int c : kids) refs.emplace_back(ids[c - 1]);
    w.record.kids.assign(refs.data(), refs.size());
    w.storeCurrent();
  };
  set(1, 2, {4, 5});
  set(2, 3, {});
  set(3, 1, {});
  auto order = [&](const char* text) {
    std::vector<int> ns;
    dbCursor<Link> c;
    if (c.selectByText(text) > 0) {
      do ns.push_back(c.record.n);
      while (c.fetchNext() != nullptr);
    }
    return ns;
  };
  // Kids are pushed last element first, so the first kid is taken first; the
  // FOLLOW BY fields are walked in list order.
  auto all = order("start from first follow by next, kids");
  std::sort(all.begin(), all.end());
  EXPECT_EQ(all, (std::vector<int>{1, 2, 3, 4, 5}));
  // Record 3 is reached only through 2, so 2 is still followed even though n != 2 drops it from
  // the result, which is then ordered by n descending.
  EXPECT_EQ(order("n != 2 start from first follow by next, kids order by n desc"), (std::vector<int>{5, 4, 3, 1}));
  // last is record 6, whose next is null, so only 6 is selected.
  EXPECT_EQ(order("start from last follow by next"), (std::vector<int>{6}));
}

// A prepared lookup compiles once and selects by each new value it is given,
// copied in (the caller's text may go away) and compared as a value.
TEST_F(CursorFixture, PreparedQueryRunsAgainWithNewValuesWithoutRecompiling) {
  // The third id holds quotes and an or, and the fourth a percent sign, to show that bound values
  // are compared as values and not read as query text.
  for (const char* id : {"A1", "B2", "x' or 'a'='a", "50%"}) {
    Product p;
    p.id = id;
    p.name = id;
    insert(p);
  }
  addOrders(9);
  dbPreparedQuery byId = dbPreparedQuery::of("id=", dbPreparedQuery::kText);
  dbPreparedQuery byName;
  byName.text("name like ").patternSlot(dbQuery::matchPrefix);
  dbPreparedQuery orders;
  orders.text("id>=").slot(dbPreparedQuery::kInt4).text(" and cancel=false");
  vexalCursor<Product> products;
  vexalCursor<SaleOrder> sales;
  // byName counts prefix matches: "50" matches "50%", and the empty prefix matches all four
  // products. The quoted id matches exactly one product through either query.
  struct Case {
    const char* value;
    int byId, byName;
  } cases[] = {{"B2", 1, 1}, {"A1", 1, 1}, {"x' or 'a'='a", 1, 1}, {"Z9", 0, 0}, {"50", 0, 1}, {"", 0, 4}};
  const dbExprNode* compiled = nullptr;
  for (const Case& c : cases) {
    std::string typed = c.value;
    dbQuery& q = byId.bind(typed);
    // typed is overwritten with question marks after binding, yet the selection below still finds
    // the record.
    typed.assign(typed.size(), '?');
    clearCounters();
    EXPECT_EQ(products.selectByQuery(q), c.byId) << c.value;
    EXPECT_EQ(counters().scannedRecords, 0u) << "through the hash index: " << c.value;
    if (compiled == nullptr) compiled = q.tree;
    // The tree pointer stays the one compiled for the first case.
    EXPECT_EQ(q.tree, compiled) << "compiled once";
    EXPECT_EQ(products.selectByQuery(byName.bind(std::string(c.value))), c.byName) << c.value;
  }
  const std::pair<int, int> fromAndCount[] = {{1, 6}, {7, 2}, {10, 0}};
  for (auto [from, count] : fromAndCount) {
    EXPECT_EQ(sales.selectByQuery(orders.bind(std::int32_t(from))), count) << from;
  }
  qbtest::ErrorLines errors;
  // Setting a text into the int slot, or any value into a slot that does not exist, throws
  // dbException and also writes the message to the error stream.
  EXPECT_THROW(orders.set(0, std::string_view("7")), dbException);
  EXPECT_THROW(orders.set(1, std::int32_t(7)), dbException);
  EXPECT_EQ(errors.take(), "Slot 0 of a prepared query holds another type\nPrepared query has no slot 1\n");
}
