// Selections on a database file through the indexes the record types declare:
// product numbers through the hash index of `id`, typed as a bound value or
// joined between quotes; date ranges through the T-tree of `transDate.stamp`.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine286/database.h"
#include "engine286/date_time.h"
#include "engine286/insert_record.h"
#include "engine286/query.h"
#include "engine286/typed_cursor.h"
#include "model/product.h"
#include "model/record_types.h"
#include "model/sale_order.h"
#include "temp_dir.h"
#include "error_lines.h"

namespace {

// Each test gets its own database file in a fresh temporary directory, opened in SetUp and closed
// in TearDown.
class IndexedSearch : public testing::Test {
 protected:
  void SetUp() override {
    // Registers the record types before `openFile`, so they are already registered when the file
    // is opened.
    registerRecordTypes();
    db = std::make_unique<dbDatabase>();
    qbtest::ErrorLines errorLines;
    ASSERT_TRUE(db->openFile("Quillbay", dir.file("Quillbay.vxl").c_str()));
    errorLines.take();
  }
  void TearDown() override {
    // Checks `isOpened` first because a failed `ASSERT_TRUE` in SetUp leaves the database
    // unopened, and TearDown still runs.
    if (db->isOpened()) db->close();
  }
  // Collects the object ids a cursor selected as a set, so the comparison ignores row order;
  // `count` is the select's return value and must agree with `selectedCount`.
  template <class T>
  std::set<oid_t> selected(dbCursor<T>& c, int count) {
    std::set<oid_t> out;
    EXPECT_EQ(count, c.selectedCount());
    for (T* r = c.fetchFirst(); r != nullptr; r = c.fetchNext()) out.insert(c.currentReference().objectId());
    return out;
  }

  qbtest::TempDir dir;
  std::unique_ptr<dbDatabase> db;
};

TEST_F(IndexedSearch, ProductNumbersBoundOrQuotedSelectTheSame) {
  // The stored ids differ only by case ("A-1"/"a-1"), are the pattern characters `%` and `_`, hold
  // a space or a trailing space, or contain single quotes. Each must match only itself.
  const char* ids[] = {"1001", "A-1", "a-1", "%", "_", "a b", "\xA4\xA4\xA5\x5C", "x' or '1'='1", "it's", "1001 "};
  std::map<std::string, oid_t> byId;
  for (const char* id : ids) {
    Product p;
    p.id = id;
    byId[id] = insertRecord(p).objectId();
  }
  // Commits the inserts before any select runs.
  db->commit();
  // "nobody", "", "--" and "or" were never stored, so their expected set stays empty. "1001 " must
  // not match "1001".
  const char* plain[] = {"1001", "A-1", "a-1", "%", "_", "a b", "\xA4\xA4\xA5\x5C", "1001 ", "nobody", "", "--", "or"};
  for (const char* text : plain) {
    SCOPED_TRACE(text);
    std::set<oid_t> expected;
    if (byId.count(text)) expected.insert(byId[text]);
    dbCursor<Product> quoted;
    // For "A-1" this builds the text `id='A-1'`, with the value joined between quotes.
    std::string condition = std::string("id='") + text + "'";
    EXPECT_EQ(selected(quoted, quoted.selectByText(condition.c_str())), expected);
    dbCursor<Product> bound;
    dbQuery q;
    // A string added right after the text `id=` becomes a bound value, not condition text. Both
    // forms must select the same record.
    q.assignText("id=").addString(text);
    EXPECT_EQ(selected(bound, bound.selectByQuery(q)), expected);
  }
  // These texts contain a single quote, so they are only run as bound values. Joined between
  // quotes, they would change the condition text itself.
  const char* quotes[] = {"x' or '1'='1", "it's", "' or id<>'", "'"};
  for (const char* text : quotes) {
    SCOPED_TRACE(text);
    std::set<oid_t> expected;
    // "' or id<>'" and "'" were never stored, so the bound value must select nothing rather than
    // every record.
    if (byId.count(text)) expected.insert(byId[text]);
    dbCursor<Product> bound;
    dbQuery q;
    q.assignText("id=").addString(text);
    EXPECT_EQ(selected(bound, bound.selectByQuery(q)), expected);
  }
}

TEST_F(IndexedSearch, DateRangeThroughTheTreeIncludesBothEnds) {
  // `from` is midnight on 1 December 2026 and `to` is 23:59 on 31 December 2026.
  dbDateTime from(2026, 12, 1), to(2026, 12, 31, 23, 59, 0);
  std::map<int4, oid_t> byNumber;
  // Order ids 0 to 4 get stamps of one second before `from`, exactly `from`, one hour after
  // `from`, exactly `to`, and one second after `to`.
  int4 stamps[] = {from.stamp - 1, from.stamp, from.stamp + 3600, to.stamp, to.stamp + 1};
  for (int4 i = 0; i < 5; ++i) {
    SaleOrder o;
    o.id = i;
    o.transDate = dbDateTime(stamps[i]);
    byNumber[i] = insertRecord(o).objectId();
  }
  db->commit();
  // Requires a T-tree on `transDate.stamp`, so the range select goes through that index.
  ASSERT_NE(SaleOrder::dbDescriptor.findField("transDate.stamp")->tTree, 0u);
  dbCursor<SaleOrder> c;
  dbQuery q;
  // The range fragment binds `from.stamp` and `to.stamp`. The descending order fragment follows
  // the text "order by".
  q.assignFragment(dbDateTime::rangeCondition("transDate", from, to))
      .addString("and cancel=false order by")
      .appendFragment(dbDateTime::descendingOrder("transDate"));
  int n = c.selectByQuery(q);
  // Only ids 1, 2 and 3 fall in the range, so both ends count and the one-second neighbours do
  // not.
  ASSERT_EQ(n, 3);
  std::vector<int4> order;
  for (SaleOrder* o = c.fetchFirst(); o != nullptr; o = c.fetchNext()) order.push_back(o->id);
  // Descending stamp order puts `to` first (id 3), then the hour after `from` (id 2), then `from`
  // (id 1).
  EXPECT_EQ(order, (std::vector<int4>{3, 2, 1}));
}

}  // namespace
