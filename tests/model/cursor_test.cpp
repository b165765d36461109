/*
 * Checks the engine's cursors over the SaleOrder rows that CursorFixture adds: stepping and
 * seeking across selections longer than one segment of ids, seeking by reference, removing and
 * storing through a cursor and what that does to count, position and other cursors, and refusal of
 * removed, foreign or damaged rows. Each test fills the table with addOrders, whose k-th returned
 * oid holds order number k+1. It then selects through selectAll or selectByText and checks
 * currentOid, record and position. Failures are read through checkKind, where 0 means the call
 * threw a dbException with code 0.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include "cursor_fixture.h"
#include "engine286/exception.h"
#include "engine286/file_layout.h"

namespace {

// Runs f and returns the code of the dbException it throws, or -1 if it returns normally, so
// EXPECT_EQ(checkKind(...), 0) holds only when the call threw with code 0; exceptions of other
// types pass straight through to the test.
int checkKind(const std::function<void()>& f) {
  try {
    f();
  } catch (const dbException& e) {
    return e.getErrCode();
  }
  return -1;
}

}  // namespace

// 1025 rows place exactly one id past the first segment, whose last index is 1023. So the loop
// below ends on ids[1023] after 1023 steps, and the next step must cross into a second segment
// holding a single id. At either end a failed move returns false and leaves currentOid where it
// was.
TEST_F(CursorFixture, NavigationAcrossSegments) {
  auto ids = addOrders(1025);
  dbCursor<SaleOrder> c;
  ASSERT_EQ(c.selectByText("id > 0"), 1025);  // through the hash? no: > needs a T-tree, so a scan
  ASSERT_EQ(c.currentOid, ids[0]);
  for (int k = 1; k < 1024; k++) ASSERT_TRUE(c.next());
  EXPECT_EQ(c.currentOid, ids[1023]);
  ASSERT_TRUE(c.next());
  EXPECT_EQ(c.currentOid, ids[1024]);
  EXPECT_FALSE(c.next());
  EXPECT_EQ(c.currentOid, ids[1024]);
  ASSERT_TRUE(c.prev());
  EXPECT_EQ(c.currentOid, ids[1023]);
  ASSERT_TRUE(c.first());
  EXPECT_FALSE(c.prev());
  EXPECT_EQ(c.currentOid, ids[0]);
  // fetchLast loads order 1025; fetchNext from the last row returns nullptr while current() still
  // reads that row.
  EXPECT_EQ(c.fetchLast()->id, 1025);
  EXPECT_EQ(c.fetchNext(), nullptr);
  EXPECT_EQ(c.current()->id, 1025);
}

// A selection with no match: moves return false, fetches and currentOrNull give nullptr, and
// current() throws code 0.
TEST_F(CursorFixture, EmptySelection) {
  addOrders(3);
  dbCursor<SaleOrder> c;
  EXPECT_EQ(c.selectByText("id = 99"), 0);
  EXPECT_FALSE(c.first());
  EXPECT_FALSE(c.last());
  EXPECT_EQ(c.currentOrNull(), nullptr);
  EXPECT_EQ(checkKind([&] { c.current(); }), 0);
  EXPECT_EQ(c.fetchFirst(), nullptr);
}

// The same seeks run on the whole-table path and on a selection matching all 2500 rows, told apart
// by wholeTable. fetchAt is zero-based, so index 2499 loads order 2500 and index 1024 order 1025;
// with 1024 ids to a segment, index 2499 falls in the third.
TEST_F(CursorFixture, SeekAndPositionOver2500Rows) {
  addOrders(2500);
  for (bool wholeTable : {false, true}) {
    SCOPED_TRACE(wholeTable ? "whole table" : "selection");
    vexalCursor<SaleOrder> c;
    ASSERT_EQ(wholeTable ? c.selectAll() : c.selectByText("cancel = false or cancel = true"), 2500);
    EXPECT_EQ(c.wholeTable, wholeTable);
    ASSERT_NE(c.fetchAt(2499), nullptr);
    EXPECT_EQ(c.record.id, 2500);
    EXPECT_EQ(c.position(), 2499);
    if (!wholeTable) {
      EXPECT_EQ(c.selection.curr, c.selection.last);  // the third segment
    }
    ASSERT_NE(c.fetchAt(1024), nullptr);
    EXPECT_EQ(c.record.id, 1025);
    // An index equal to the count and a negative one are both out of range.
    EXPECT_EQ(c.fetchAt(2500), nullptr);
    EXPECT_EQ(c.fetchAt(-1), nullptr);
    EXPECT_EQ(c.position(), 1024);  // a failed seek moves nothing
    EXPECT_EQ(c.record.id, 1025);
    ASSERT_NE(c.fetchNext(), nullptr);
    EXPECT_EQ(c.position(), 1025);
    ASSERT_NE(c.fetchAt(2499), nullptr);
    // From the last index fetchNext returns nullptr and the position stays 2499.
    EXPECT_EQ(c.fetchNext(), nullptr);
    EXPECT_EQ(c.position(), 2499);
  }
}

// The descending selection holds orders 10 down to 4, seven rows, so order 6 (ids[5]) sits at
// position 4: 10, 9, 8, 7, 6. A reference outside the selection yields nullptr and position -1.
TEST_F(CursorFixture, SeekReferenceAndSortedOids) {
  auto ids = addOrders(10);
  vexalCursor<SaleOrder> c;
  ASSERT_EQ(c.selectByText("id >= 4 order by id desc"), 7);
  ASSERT_NE(c.seekReference(dbReference<SaleOrder>(ids[5])), nullptr);
  EXPECT_EQ(c.record.id, 6);
  EXPECT_EQ(c.position(), 4);
  EXPECT_EQ(c.seekReference(dbReference<SaleOrder>(ids[0])), nullptr);
  EXPECT_EQ(c.position(), -1);
  ASSERT_TRUE(c.buildSortedOids());
  // findOidIndex counts in the sorted oid array, not in select order: ids[3], order 4 and last in
  // the descending selection, is at index 0, and ids[9] at 6.
  EXPECT_EQ(c.findOidIndex(ids[3]), 0);
  EXPECT_EQ(c.findOidIndex(ids[9]), 6);
  EXPECT_EQ(c.findOidIndex(ids[0]), -1);
  // On an empty selection a missed seekReference leaves position at 0 rather than -1, and
  // buildSortedOids returns false with no oids.
  vexalCursor<SaleOrder> none;
  EXPECT_EQ(none.selectByText("id = 0"), 0);
  EXPECT_EQ(none.seekReference(dbReference<SaleOrder>(ids[0])), nullptr);
  EXPECT_EQ(none.position(), 0);
  EXPECT_FALSE(none.buildSortedOids());
  EXPECT_TRUE(none.sortedOids.empty());
}

// After 1023 steps the cursor stands on ids[1023], the last id of the first segment, so its
// removal hands over to ids[1022]. Each removal lowers selectedCount by one, 1030 to 1029 to 1028,
// and a fresh selection agrees: its last index, 1027, holds order 1030.
TEST_F(CursorFixture, RemoveThroughACursorKeepsCountAndPositionTrue) {
  auto ids = addOrders(1030);
  dbCursor<SaleOrder> c(cursorWritable);
  ASSERT_EQ(c.selectByText("discount >= 0"), 1030);
  // Last id of the first segment: the previous id becomes current.
  for (int k = 1; k < 1024; k++) c.next();
  c.removeCurrent();
  EXPECT_EQ(c.currentOid, ids[1022]);
  EXPECT_EQ(c.record.id, 1023);
  EXPECT_EQ(c.selectedCount(), 1029);
  // Middle: the next id becomes current.
  c.first();
  c.next();
  c.removeCurrent();
  EXPECT_EQ(c.currentOid, ids[2]);
  EXPECT_EQ(c.selectedCount(), 1028);
  vexalCursor<SaleOrder> v;
  v.selectByText("discount >= 0");
  EXPECT_EQ(v.selectedCount(), 1028);
  ASSERT_NE(v.fetchAt(1027), nullptr);
  EXPECT_EQ(v.record.id, 1030);
  EXPECT_EQ(v.fetchAt(1028), nullptr);
}

// Removing the only selected row leaves currentOid 0 and count 0, and a second removeCurrent
// throws. The whole-table cursor then sees orders 1 and 3: removing the first moves it to ids[2],
// and removing that empties the table. A cursor built without cursorWritable refuses removing and
// storing until selectAllAs(cursorWritable) reselects it as writable.
TEST_F(CursorFixture, RemoveTheOnlyRecordAndWholeTableRemoval) {
  auto ids = addOrders(3);
  dbCursor<SaleOrder> one(cursorWritable);
  ASSERT_EQ(one.selectByText("id = 2"), 1);
  one.removeCurrent();
  EXPECT_EQ(one.currentOid, 0u);
  EXPECT_EQ(one.selectedCount(), 0);
  EXPECT_EQ(checkKind([&] { one.removeCurrent(); }), 0);

  dbCursor<SaleOrder> all(cursorWritable);
  ASSERT_EQ(all.selectAll(), 2);
  all.removeCurrent();
  EXPECT_EQ(all.currentOid, ids[2]);
  EXPECT_EQ(all.selectedCount(), 1);
  all.removeCurrent();
  EXPECT_EQ(all.currentOid, 0u);
  EXPECT_EQ(all.selectedCount(), 0);
  dbCursor<SaleOrder> again;
  EXPECT_EQ(again.selectAll(), 0);

  dbCursor<SaleOrder> view;
  addOrders(1);
  ASSERT_EQ(view.selectAll(), 1);
  EXPECT_EQ(checkKind([&] { view.removeCurrent(); }), 0);
  EXPECT_EQ(checkKind([&] { view.storeCurrent(); }), 0);
  ASSERT_EQ(view.selectAllAs(cursorWritable), 1);
  view.record.remark = "stored";
  view.storeCurrent();
  EXPECT_STREQ(view.record.remark, "stored");
}

// moveToReference throws code 0 for a null id, a Product's oid, the table descriptor's own oid,
// the large id below, and a removed order's oid; moveToExisting answers those cases with nullptr
// instead of throwing.
TEST_F(CursorFixture, StaleAndForeignIdsAreRefused) {
  auto orders = addOrders(3);
  Product p;
  p.id = "P1";
  oid_t product = insert(p);
  dbCursor<SaleOrder> c(cursorWritable);
  EXPECT_EQ(checkKind([&] { c.moveToReference(0); }), 0);
  EXPECT_EQ(checkKind([&] { c.moveToReference(product); }), 0);  // a record of another table
  EXPECT_EQ(checkKind([&] { c.moveToReference(SaleOrder::dbDescriptor.tableOid); }), 0);
  EXPECT_EQ(checkKind([&] { c.moveToReference(0x7FFFFFFF); }), 0);
  c.moveTo(dbReference<SaleOrder>(orders[1]));
  EXPECT_EQ(c.record.id, 2);
  c.removeCurrent();
  EXPECT_EQ(checkKind([&] { c.moveToReference(orders[1]); }), 0);

  vexalCursor<SaleOrder> v;
  EXPECT_EQ(v.moveToExisting(dbReference<SaleOrder>()), nullptr);
  EXPECT_EQ(v.moveToExisting(dbReference<SaleOrder>(orders[1])), nullptr);
  EXPECT_EQ(v.moveToExisting(dbReference<SaleOrder>(product)), nullptr);
  ASSERT_NE(v.moveToExisting(dbReference<SaleOrder>(orders[2])), nullptr);
  EXPECT_EQ(v.record.id, 3);
}

// The remark field's stored pair lies at remark->storedOffset in the row: a 32-bit length, then a
// 32-bit offset 4 bytes on. fetchCurrent must throw for each damage: a text starting at the row's
// end, a length far past it, a zero length, and two bytes from the last byte. Length 1 at the old
// offset reads back the empty remark.
TEST_F(CursorFixture, RowsWithLengthsOutsideTheRowAreNotRead) {
  auto ids = addOrders(2);
  db.commit();
  dbCursor<SaleOrder> c;
  ASSERT_EQ(c.selectByText("id = 1"), 1);
  const dbFieldDescriptor* remark = SaleOrder::dbDescriptor.findField("remark");
  ASSERT_NE(remark, nullptr);
  char* row = db.objectAddress(ids[0]);
  uint32_t size = dbLayout::get32(row, dbLayout::kRowSize);
  uint32_t at = static_cast<uint32_t>(remark->storedOffset);
  uint32_t oldOffset = dbLayout::get32(row, at + 4);
  struct Damage {
    uint32_t length;
    uint32_t offset;
  } damages[] = {{1, size}, {100000, oldOffset}, {0, oldOffset}, {2, size - 1}};
  for (const auto& d : damages) {
    dbLayout::put32(row, at, d.length);
    dbLayout::put32(row, at + 4, d.offset);
    EXPECT_EQ(checkKind([&] { c.fetchCurrent(); }), 0) << d.length << " at " << d.offset;
  }
  dbLayout::put32(row, at, 1);
  dbLayout::put32(row, at + 4, oldOffset);
  c.fetchCurrent();
  EXPECT_STREQ(c.record.remark, "");
  db.rollback();
}

// A commit resets c: currentOid becomes 0 and next() returns false.
TEST_F(CursorFixture, CommitResetsCursors) {
  addOrders(3);
  dbCursor<SaleOrder> c;
  ASSERT_EQ(c.selectAll(), 3);
  db.commit();
  EXPECT_EQ(c.currentOid, 0u);
  EXPECT_FALSE(c.next());
  EXPECT_EQ(c.record.id, 1);  // the buffer keeps the last fetch
}

// removeSelected removes only the selected rows, here three cancelled orders of nine, as the later
// count of six shows; removeAll also removes the two orders added after c's last select.
TEST_F(CursorFixture, RemoveSelectedAndRemoveAll) {
  auto ids = addOrders(9);
  dbCursor<SaleOrder> c(cursorWritable);
  ASSERT_EQ(c.selectByText("cancel = true"), 3);
  c.removeSelected();
  EXPECT_EQ(c.selectedCount(), 0);
  dbCursor<SaleOrder> rest;
  EXPECT_EQ(rest.selectAll(), 6);
  ASSERT_EQ(c.selectAllAs(cursorWritable), 6);
  c.removeSelected();
  EXPECT_EQ(rest.selectAll(), 0);
  addOrders(2);
  c.removeAll();
  EXPECT_EQ(rest.selectAll(), 0);
}

// storeCurrent through one cursor refreshes the record of another cursor on the same row without a
// fetch by the reader. Removal through a third cursor resets both others to currentOid 0, after
// which writer.storeCurrent throws and only the removed oid stops being valid.
TEST_F(CursorFixture, OtherCursorsOnAChangedRecordFollowIt) {
  auto ids = addOrders(2);
  dbCursor<SaleOrder> writer(cursorWritable), reader, remover(cursorWritable);
  writer.moveTo(dbReference<SaleOrder>(ids[0]));
  reader.moveTo(dbReference<SaleOrder>(ids[0]));
  writer.record.remark = "changed";
  writer.storeCurrent();
  EXPECT_STREQ(reader.record.remark, "changed");
  remover.moveTo(dbReference<SaleOrder>(ids[0]));
  remover.removeCurrent();
  EXPECT_EQ(writer.currentOid, 0u);
  EXPECT_EQ(reader.currentOid, 0u);
  EXPECT_EQ(checkKind([&] { writer.storeCurrent(); }), 0);
  EXPECT_FALSE(db.isValidObjectId(ids[0]));
  EXPECT_TRUE(db.isValidObjectId(ids[1]));
}

// Each case removes the row at removeAt and checks where the cursor lands: on the row that
// follows, or on the one before when the last row goes. For 5 rows, removing index 2 (order 3)
// leaves position 2 on order 4. The rollback lets the next case's orders number from 1 again.
TEST_F(CursorFixture, PositionStaysTheIndexOfTheRecordAfterRemoval) {
  struct Case {
    bool wholeTable;
    int rows;
    int removeAt;
    int expectPosition;  // of the record the cursor moved to
    int expectId;        // its order number
  } cases[] = {
      {true, 5, 4, 3, 4},  // the last row hands over to the one before
      {true, 5, 2, 2, 4},
      {true, 5, 0, 0, 2},
      {false, 5, 4, 3, 4},
      {false, 5, 2, 2, 4},
      {false, 1030, 1023, 1022, 1023},  // last id of the first segment
      {false, 1025, 1024, 1023, 1024},  // a segment that empties, none after it
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << (k.wholeTable ? "whole table" : "selection") << ", remove " << k.removeAt
                                    << " of " << k.rows);
    addOrders(k.rows);
    vexalCursor<SaleOrder> c(cursorWritable);
    ASSERT_EQ(k.wholeTable ? c.selectAll() : c.selectByText("discount >= 0"), k.rows);
    ASSERT_NE(c.fetchAt(k.removeAt), nullptr);
    c.removeCurrent();
    EXPECT_EQ(c.position(), k.expectPosition);
    EXPECT_EQ(c.record.id, k.expectId);
    // Positions keep naming the same records: back to the first and again.
    ASSERT_NE(c.fetchAt(0), nullptr);
    // After removal the count is rows-1: index 0 holds order 2 only if order 1 went, and the last
    // index, rows-2, holds order rows unless that was the removed one.
    EXPECT_EQ(c.record.id, k.removeAt == 0 ? 2 : 1);
    ASSERT_NE(c.fetchAt(k.expectPosition), nullptr);
    EXPECT_EQ(c.record.id, k.expectId);
    ASSERT_NE(c.fetchAt(k.rows - 2), nullptr);
    EXPECT_EQ(c.record.id, k.removeAt == k.rows - 1 ? k.rows - 1 : k.rows);
    EXPECT_EQ(c.fetchAt(k.rows - 1), nullptr);
    db.rollback();
  }
}

// When another cursor removes the row c stands on, c's currentOid drops to 0; a later whole-table
// fetchAt counts from the first row, so index 1 is order 2 at position 1.
TEST_F(CursorFixture, WholeTableSeekWithoutACurrentRecordCountsFromTheFirst) {
  auto ids = addOrders(4);
  vexalCursor<SaleOrder> c;
  ASSERT_EQ(c.selectAll(), 4);
  ASSERT_NE(c.fetchAt(3), nullptr);
  dbCursor<SaleOrder> remover(cursorWritable);
  remover.moveTo(dbReference<SaleOrder>(ids[3]));
  remover.removeCurrent();  // the record c stands on
  EXPECT_EQ(c.currentOid, 0u);
  ASSERT_NE(c.fetchAt(1), nullptr);
  EXPECT_EQ(c.record.id, 2);
  EXPECT_EQ(c.position(), 1);
}

// A product may take over orders[150]'s freed id. The rollback undoes that insert and restores the
// order, so the last check runs only when the two ids differ, since otherwise that id names a
// valid order again.
TEST_F(CursorFixture, LongTablesStillRefuseForeignAndRemovedIds) {
  // Long enough that membership is answered from the thread's bits.
  auto orders = addOrders(300);
  db.commit();
  dbCursor<SaleOrder> c(cursorWritable);
  ASSERT_NE(c.moveTo(dbReference<SaleOrder>(orders[150])), nullptr);
  EXPECT_EQ(c.record.id, 151);

  // A removed order's id, even when a product takes it over.
  c.removeCurrent();
  Product p;
  p.id = "P";
  oid_t product = insert(p);
  EXPECT_EQ(checkKind([&] { c.moveToReference(orders[150]); }), 0);
  EXPECT_EQ(checkKind([&] { c.moveToReference(product); }), 0);
  // An order inserted after the table was first walked.
  SaleOrder o;
  o.id = 999;
  oid_t fresh = insert(o);
  ASSERT_NE(c.moveTo(dbReference<SaleOrder>(fresh)), nullptr);
  EXPECT_EQ(c.record.id, 999);
  ASSERT_NE(c.moveTo(dbReference<SaleOrder>(orders[10])), nullptr);

  // Every order removed at once: their ids, reused by products, are foreign.
  ASSERT_EQ(c.selectAll(), 300);
  c.removeAll();
  std::vector<oid_t> products;
  for (int k = 0; k < 300; k++) products.push_back(insert(p));
  for (oid_t id : {orders[0], orders[149], orders[299], products[0], products[150]})
    EXPECT_EQ(checkKind([&] { c.moveToReference(id); }), 0) << id;

  // A rollback brings the orders back, and the walk with them.
  db.rollback();
  ASSERT_NE(c.moveTo(dbReference<SaleOrder>(orders[150])), nullptr);
  EXPECT_EQ(c.record.id, 151);
  if (product != orders[150]) {
    EXPECT_EQ(checkKind([&] { c.moveToReference(product); }), 0);
  }
}

// Each scene lets a cursor learn the orders table, commits, frees order gone and gives its id to a
// product, then checks gone in the next transaction, where it must be refused. With prefetch off,
// moveTo reads no row, so only the kept membership answers.
TEST_F(CursorFixture, MembershipKeptFromTheLastTransactionHoldsOnlyWhileNothingElseChanged) {
  auto orders = addOrders(300);
  db.commit();
  Product p;
  p.id = "P";
  struct Scene {
    const char* name;
    // Between a transaction that learned the orders table and the first check
    // of the next one: frees order `gone` and lets a product take its id.
    std::function<void(oid_t gone)> between;
  };
  const Scene scenes[] = {
      {"removed in the next transaction before its first check",
       [&](oid_t gone) {
         db.removeRecord(&SaleOrder::dbDescriptor, gone);  // no cursor: nothing is checked
         EXPECT_EQ(insert(p), gone);                       // last freed first
       }},
      {"removed and committed by another thread",
       [&](oid_t gone) {
         std::thread other([&] {
           dbCursor<SaleOrder> remover(cursorWritable);
           remover.moveTo(dbReference<SaleOrder>(gone));
           remover.removeCurrent();
           EXPECT_EQ(insert(p), gone);
           db.commit();
           db.detachThread();
         });
         other.join();
       }},
  };
  size_t next = 0;
  for (const Scene& scene : scenes) {
    SCOPED_TRACE(scene.name);
    // Each scene takes a different order, since the one before removed its own.
    const oid_t gone = orders[next++];
    dbCursor<SaleOrder> c(cursorWritable);
    c.prefetch = false;  // the membership alone decides (a fetch would check the row's layout too)
    ASSERT_NE(c.moveTo(dbReference<SaleOrder>(orders[150])), nullptr);  // learns the table
    db.commit();
    scene.between(gone);
    EXPECT_EQ(checkKind([&] { c.moveToReference(gone); }), 0);
    ASSERT_NE(c.moveTo(dbReference<SaleOrder>(orders[150])), nullptr);
    db.commit();
  }

  // An order learned in a transaction that is rolled back: its id goes to a product.
  SaleOrder o;
  o.id = 5000;
  const oid_t rolledBack = insert(o);
  insert(o);  // so that it is not the last row, which is known without the bits
  dbCursor<SaleOrder> c(cursorWritable);
  c.prefetch = false;
  ASSERT_NE(c.moveTo(dbReference<SaleOrder>(orders[150])), nullptr);
  ASSERT_NE(c.moveTo(dbReference<SaleOrder>(rolledBack)), nullptr);
  // rolledBack was learned in a transaction that is rolled back; the next transaction's first
  // check finds nothing changed, then a product takes that id and the cursor must refuse it.
  db.rollback();
  ASSERT_NE(c.moveTo(dbReference<SaleOrder>(orders[150])), nullptr);  // first check, nothing changed yet
  EXPECT_EQ(insert(p), rolledBack);
  EXPECT_EQ(checkKind([&] { c.moveToReference(rolledBack); }), 0);
  db.commit();

  // Nothing changed in between: what was learned still answers, right.
  ASSERT_NE(c.moveTo(dbReference<SaleOrder>(orders[200])), nullptr);
  db.commit();
  ASSERT_NE(c.moveTo(dbReference<SaleOrder>(orders[201])), nullptr);
  EXPECT_EQ(c.currentOid, orders[201]);
  EXPECT_EQ(checkKind([&] { c.moveToReference(rolledBack); }), 0);
}

namespace {
struct Unbound {
  int4 n = 0;
  static dbFieldDescriptor* describeFields() { return dbFieldList(DB_FIELD(Unbound, n, 0)); }
};
}  // namespace

// With no database behind the table, select, move and fetch each throw code 0, the count stays 0,
// and a writable cursor's removeAll throws too.
TEST(CursorWithoutDatabase, SelectsAndMovesThrowInsteadOfCrashing) {
  // A table that no open database has bound yet.
  dbTableDescriptor table("Unbound", nullptr, sizeof(Unbound), &Unbound::describeFields);
  Unbound record;
  dbAnyCursor c(table, cursorReadOnly, reinterpret_cast<byte*>(&record));
  EXPECT_EQ(checkKind([&] { c.selectAll(); }), 0);
  EXPECT_EQ(checkKind([&] { c.selectByText("n = 1"); }), 0);
  EXPECT_EQ(checkKind([&] { c.moveToReference(8194); }), 0);
  EXPECT_EQ(checkKind([&] { c.fetchCurrent(); }), 0);
  EXPECT_EQ(c.selectedCount(), 0);
  dbAnyCursor writer(table, cursorWritable, reinterpret_cast<byte*>(&record));
  EXPECT_EQ(checkKind([&] { writer.removeAll(); }), 0);
}
