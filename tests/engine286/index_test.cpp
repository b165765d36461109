// Hash and T-tree indexes kept by the record operations, checked against a
// model, across commit, rollback and a crash.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <set>

#include "storage_support.h"
#include "table_support.h"
#include "temp_dir.h"

namespace {

// code has a hash index, day a T-tree index, and label is an unindexed string that updates use to
// change the row length.
struct Entry {
  int4 code = 0;
  int4 day = 0;
  const char* label = "";
  static dbTableDescriptor dbDescriptor;
  static dbFieldDescriptor* describeFields() {
    return dbFieldList(DB_FIELD(Entry, code, HASHED), DB_FIELD(Entry, day, INDEXED), DB_FIELD(Entry, label, 0));
  }
};
DB_REGISTER(Entry);

// The indexed values of a row; label is left out because no index reads it.
struct Value {
  int code, day;
  bool operator==(const Value& o) const { return code == o.code && day == o.day; }
};
using Model = std::map<oid_t, Value>;

dbTableDescriptor* table() { return &Entry::dbDescriptor; }
const dbFieldDescriptor* codeField() { return table()->findField("code"); }
const dbFieldDescriptor* dayField() { return table()->findField("day"); }

// Rebuilds the model from the stored rows by walking firstRow/nextRow until id 0, so it reflects
// the rows rather than the indexes.
Model modelFromRows(dbDatabase& db) {
  Model m;
  for (oid_t id = db.firstRow(table()); id != 0; id = db.nextRow(id)) {
    Entry e;
    db.fetchRecord(table(), id, &e);
    m[id] = Value{e.code, e.day};
  }
  return m;
}

// Both indexes against the model: every key's hash matches, the tree in both
// orders, a range search, and the tree's shape.
void verify(dbDatabase& db, const Model& model) {
  ASSERT_EQ(modelFromRows(db), model);
  ASSERT_EQ(db.rowCount(table()), model.size());
  std::multimap<int, oid_t> byDay;
  for (auto& [id, v] : model) byDay.emplace(v.day, id);
  // Codes run 0..7 while randomWork draws 0..6, so code 7 checks that a missing key finds nothing;
  // each hash result must equal the ids listed in the model's ascending oid order.
  for (int code = 0; code < 8; code++) {
    std::vector<oid_t> want;
    for (auto& [id, v] : model) {
      if (v.code == code) want.push_back(id);
    }
    int4 key = code;
    ASSERT_EQ(tabletest::hashFind(db, codeField(), &key), want) << "code " << code;
  }
  std::vector<oid_t> asc = tabletest::treeWalk(db, dayField(), true);
  ASSERT_EQ(asc.size(), model.size());
  // Equal days may come in any order, so only a non-decreasing sequence of keys is required.
  for (size_t i = 0; i + 1 < asc.size(); i++) ASSERT_LE(model.at(asc[i]).day, model.at(asc[i + 1]).day);
  std::vector<oid_t> desc = tabletest::treeWalk(db, dayField(), false);
  std::vector<oid_t> ascReversed(asc.rbegin(), asc.rend());
  for (size_t i = 0; i + 1 < desc.size(); i++) ASSERT_GE(model.at(desc[i]).day, model.at(desc[i + 1]).day);
  // Both walks must visit the same ids, compared as multisets because rows with equal days may be
  // ordered differently.
  ASSERT_EQ(std::multiset<oid_t>(desc.begin(), desc.end()), std::multiset<oid_t>(asc.begin(), asc.end()));
  int4 low = 5, high = 10;
  // Range [5, 10): low bound included, high excluded, matched by the multimap slice from
  // lower_bound(5) to lower_bound(10).
  std::vector<oid_t> range = tabletest::treeRange(db, dayField(), &low, true, &high, false);
  std::multiset<oid_t> wantRange;
  for (auto it = byDay.lower_bound(5); it != byDay.lower_bound(10); ++it) wantRange.insert(it->second);
  ASSERT_EQ(std::multiset<oid_t>(range.begin(), range.end()), wantRange);
  std::string error;
  // A non-negative result passes; otherwise error carries the text shown with the failure.
  ASSERT_GE(tabletest::checkTree(db, tabletest::treeRoot(db, dayField()), dayField(), error), 0) << error;
}

// Random inserts, updates and removes with many duplicate keys.
void randomWork(dbDatabase& db, Model& model, std::mt19937& rng, int operations) {
  // op 0-4 inserts, and so does any op while fewer than 3 rows exist, so updates and removes
  // always have a target; 5-7 update and 8-9 remove a random row. Codes 0..6 and days 0..19 give
  // many duplicate keys.
  for (int i = 0; i < operations; i++) {
    int op = int(rng() % 10);
    if (op < 5 || model.size() < 3) {
      Entry e;
      e.code = int4(rng() % 7);
      e.day = int4(rng() % 20);
      e.label = "label";
      oid_t id;
      db.insertRecord(table(), &id, &e);
      model[id] = Value{e.code, e.day};
    } else {
      auto it = model.begin();
      std::advance(it, rng() % model.size());
      if (op < 8) {
        Entry e;
        db.fetchRecord(table(), it->first, &e);
        if (rng() % 2) e.code = int4(rng() % 7);
        if (rng() % 2) e.day = int4(rng() % 20);
        // A label of 0 to 39 characters changes the stored row length; longer stays alive until
        // after updateRecord reads e.label.
        std::string longer(rng() % 40, 'x');
        e.label = longer.c_str();
        db.updateRecord(it->first, table(), &e);
        it->second = Value{e.code, e.day};
      } else {
        db.removeRecord(table(), it->first);
        model.erase(it);
      }
    }
  }
}

// A fixed seed makes the run repeatable; the indexes are checked after each phase against the
// model that should hold at that point.
TEST(Indexes, MatchAModelAcrossCommitAndRollback) {
  qbtest::TempDir dir;
  dbDatabase db;
  ASSERT_TRUE(db.openFile("t", "t.vxl"));
  std::mt19937 rng(7);
  Model model;
  randomWork(db, model, rng, 800);
  verify(db, model);
  db.commit();
  verify(db, model);
  Model committed = model;
  randomWork(db, model, rng, 400);
  verify(db, model);
  // Rollback drops the 400 uncommitted operations, so the indexes must match the last committed
  // model and the model is reset to it before work continues.
  db.rollback();
  verify(db, committed);
  model = committed;
  randomWork(db, model, rng, 300);
  db.commit();
  db.close();
  // Reopening checks that the 300 committed operations reached the file with consistent indexes.
  ASSERT_TRUE(db.openFile("t", "t.vxl"));
  verify(db, model);
  db.close();
}

TEST(Indexes, MatchTheRowsAfterACrash) {
  qbtest::TempDir dir;
  storagetest::Pipe toParent;
  // The child commits 600 operations, reports the committed row count, then does 300 more without
  // committing and kills itself, leaving the file mid-transaction.
  pid_t child = storagetest::runChild([&] {
    dbDatabase db;
    if (!db.openFile("t", "t.vxl")) return 1;
    std::mt19937 rng(11);
    Model model;
    randomWork(db, model, rng, 600);
    db.commit();
    toParent.send(uint32_t(model.size()));
    randomWork(db, model, rng, 300);
    ::raise(SIGKILL);
    return 0;
  });
  uint32_t rows = toParent.receive();
  // The child must have died from its SIGKILL, reported as 128 + SIGKILL.
  ASSERT_EQ(storagetest::waitChild(child), 128 + SIGKILL);
  dbDatabase db;
  ASSERT_TRUE(db.openFile("t", "t.vxl"));
  // The model comes from the rows themselves: their count must equal the committed count, and both
  // indexes must agree with them.
  Model model = modelFromRows(db);
  EXPECT_EQ(model.size(), rows);
  verify(db, model);
  db.close();
}

TEST(HashIndex, StringKeyAbcLandsInItsBucket) {
  // With the default 16383 buckets, the expected hash 96354 falls in bucket 14439.
  EXPECT_EQ(dbHashIndex::hashCode("abc", 3), 96354u);
  EXPECT_EQ(96354u % 16383u, 14439u);
  qbtest::TempDir dir;
  storagetest::BareDatabase db;
  ASSERT_TRUE(db.openFile("t", "t.vxl"));
  // The bare storage calls below run with the write lock held.
  ASSERT_TRUE(db.acquireLock(dbDatabase::writeLock));
  // A bare row holding the string "abc" at offset 12.
  oid_t row = dbInternal(db).newObjectIds(1);
  // Row of 24 bytes: size 24 at offset 0, an 8-byte string field at 12 holding 4 and 20, and "abc"
  // with its terminating zero at 20.
  offs_t pos = dbInternal(db).allocateSpace(24);
  dbInternal(db).setEntry(row, pos);
  char* r = dbInternal(db).baseAddress() + pos;
  dbLayout::put32(r, 0, 24);
  dbLayout::put32(r, 12, 4);
  dbLayout::put32(r, 16, 20);
  std::memcpy(r + 20, "abc", 4);
  // Created for 0 expected rows, so the header gets 16383 buckets.
  oid_t hash = dbHashIndex::create(&dbInternal(db), 0);
  dbHashIndex::insert(&dbInternal(db), hash, row, dbField_string, 8, 12, 1);
  const char* hdr = dbInternal(db).internalObjectAddress(hash);
  ASSERT_EQ(dbLayout::get32(hdr, 0), 16383u);
  EXPECT_EQ(dbLayout::get32(hdr, 4), 2u);  // load counter rises by 2 for a new bucket
  // Bucket pages hold 1024 four-byte slots and follow the first page id stored at header offset 8,
  // so bucket 14439 is in page first + 14, at byte 103 * 4 = 412.
  oid_t page = dbLayout::get32(hdr, 8) + 14439 / 1024;
  oid_t item = dbLayout::get32(dbInternal(db).internalObjectAddress(page), (14439 % 1024) * 4);
  ASSERT_NE(item, 0u);
  // A chain item holds the row id at offset 4 and the full hash code at offset 8.
  EXPECT_EQ(dbLayout::get32(dbInternal(db).internalObjectAddress(item), 4), row);
  EXPECT_EQ(dbLayout::get32(dbInternal(db).internalObjectAddress(item), 8), 96354u);
  dbHashIndex::remove(&dbInternal(db), hash, row, dbField_string, 8, 12);
  EXPECT_EQ(dbLayout::get32(dbInternal(db).internalObjectAddress(hash), 4), 1u);  // the only item: falls by 1
  // Removing the bucket's only item also clears its slot.
  EXPECT_EQ(dbLayout::get32(dbInternal(db).internalObjectAddress(page), (14439 % 1024) * 4), 0u);
}

TEST(HashIndex, BucketCountsForExpectedRows) {
  // Fewer than 16383 expected rows keep 16383 buckets, 16383 up to 32766 give 32767, and 32767
  // gives 65535.
  const std::pair<size_t, uint32_t> cases[] = {{0, 16383}, {16382, 16383}, {16383, 32767}, {20000, 32767},
                                               {32767, 65535}};
  for (auto [rows, buckets] : cases) EXPECT_EQ(dbHashIndex::bucketCountFor(rows), buckets) << rows;
  qbtest::TempDir dir;
  storagetest::BareDatabase db;
  ASSERT_TRUE(db.openFile("t", "t.vxl"));
  ASSERT_TRUE(db.acquireLock(dbDatabase::writeLock));
  oid_t hash = dbHashIndex::create(&dbInternal(db), 20000);
  const char* hdr = dbInternal(db).internalObjectAddress(hash);
  EXPECT_EQ(dbLayout::get32(hdr, 0), 32767u);
  oid_t first = dbLayout::get32(hdr, 8);
  // The low three bits of the entry are masked off to get the block position.
  const uint32_t block = dbInternal(db).objectEntry(first) & ~7u;
  EXPECT_EQ(block % 4096, 0u);
  // 32767 buckets need 32 pages of 1024 slots; their ids must map to consecutive 4096-byte blocks,
  // each entry with the low bit set.
  for (oid_t p = first; p < first + 32; p++) EXPECT_EQ(dbInternal(db).objectEntry(p), (block + (p - first) * 4096) | 1u);
}

// Order numbers are int4 keys counted up one by one. Below 2^24 their top byte
// is 0, so every code is a multiple of 31, and 31 divides 32767: such keys use
// only 1057 of 32767 buckets, too few for the load counter ever to call for
// growth. The index must grow all the same, or a look-up walks a chain that
// holds one row in 1057 (thousands in a large file). Well-spread keys grow by
// the load counter alone.
TEST(HashIndex, NumberedKeysKeepTheirChainsShort) {
  struct Case {
    const char* what;
    size_t createdFor;  // expected rows when the index was made
    bool numbered;      // 1000000, 1000001, ... or random keys
    uint32_t rows;
    uint32_t buckets;  // bucket count after the inserts
  } cases[] = {
      {"numbered keys in 32767 buckets", 20000, true, 270000, 65535},
      {"numbered keys in 16383 buckets", 0, true, 270000, 65535},
      {"well-spread keys", 0, false, 40000, 32767},
  };
  constexpr int kMostProbes = 40;  // 8 rows per bucket, and codes that cluster
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qbtest::TempDir dir;
    storagetest::BareDatabase db;
    ASSERT_TRUE(db.openFile("t", "t.vxl"));
    ASSERT_TRUE(db.acquireLock(dbDatabase::writeLock));
    dbDatabaseInternal& in = dbInternal(db);
    const oid_t hash = dbHashIndex::create(&in, c.createdFor);
    std::mt19937 rng(7);
    std::vector<std::pair<int4, oid_t>> keys;
    for (uint32_t k = 0; k < c.rows; k++) {
      // A bare row of 16 bytes: its frame, then the int4 key at offset 12.
      const int4 key = c.numbered ? int4(1000000 + k) : int4(rng() & 0x7FFFFFFF);
      const oid_t row = in.newObjectIds(1);
      const offs_t pos = in.allocateSpace(16);
      in.setEntry(row, pos);
      char* r = in.baseAddress() + pos;
      dbLayout::put32(r, 0, 16);
      std::memcpy(r + 12, &key, 4);
      // k + 1 is the number of rows inserted so far, this one included.
      dbHashIndex::insert(&in, hash, row, dbField_int4, 4, 12, k + 1);
      keys.emplace_back(key, row);
    }
    EXPECT_EQ(dbLayout::get32(in.internalObjectAddress(hash), dbLayout::kHashBucketCount), c.buckets);
    int mostProbes = 0;
    // About 200 keys are sampled at even steps; each lookup must find its own row, and the largest
    // probe count seen is held to kMostProbes.
    for (size_t k = 0; k < keys.size(); k += keys.size() / 200) {
      std::vector<oid_t> found;
      dbSearchContext sc;
      sc.firstKey = &keys[k].first;
      sc.type = dbField_int4;
      sc.sizeofType = 4;
      sc.offs = 12;
      // Collects each matching id into found.
      sc.add = [&found](oid_t id) {
        found.push_back(id);
        return true;
      };
      dbHashIndex::find(&in, hash, sc);
      EXPECT_NE(std::find(found.begin(), found.end(), keys[k].second), found.end()) << keys[k].first;
      mostProbes = std::max(mostProbes, sc.probes);
    }
    EXPECT_LE(mostProbes, kMostProbes);
  }
}

// 30000 random codes from seed 5 must grow the index past 16383 buckets; each row is then counted
// once under its own code, since codes may repeat.
TEST(HashIndex, GrowsWhileTheTableHasMoreRowsThanBuckets) {
  qbtest::TempDir dir;
  dbDatabase db;
  ASSERT_TRUE(db.openFile("t", "t.vxl"));
  Model model;
  std::mt19937 rng(5);
  int4 someCode = 0;
  for (int i = 0; i < 30000; i++) {
    Entry e;
    e.code = int4(rng() & 0x7FFFFFFF);
    someCode = e.code;
    e.day = i % 3;
    oid_t id;
    db.insertRecord(table(), &id, &e);
    model[id] = Value{e.code, e.day};
  }
  EXPECT_GT(dbLayout::get32(dbInternal(db).internalObjectAddress(codeField()->hashTable), 0), 16383u);
  EXPECT_GE(tabletest::hashFind(db, codeField(), &someCode).size(), 1u);
  size_t found = 0;
  for (auto& [id, v] : model) {
    int4 key = v.code;
    std::vector<oid_t> ids = tabletest::hashFind(db, codeField(), &key);
    found += std::count(ids.begin(), ids.end(), id);
  }
  EXPECT_EQ(found, model.size());
  db.commit();
  // After commit the space audit is expected to report nothing.
  EXPECT_EQ(storagetest::auditSpace(db), "");
  db.close();
}

// 1000 rows over only 5 day values give long runs of equal keys; removing them in shuffled order
// exercises deletion among duplicates, verified after every 97th removal.
TEST(TreeIndex, ManyRowsOverFewKeysRemovedInRandomOrder) {
  qbtest::TempDir dir;
  dbDatabase db;
  ASSERT_TRUE(db.openFile("t", "t.vxl"));
  Model model;
  for (int i = 0; i < 1000; i++) {
    Entry e;
    e.code = 1;
    e.day = i % 5;
    oid_t id;
    db.insertRecord(table(), &id, &e);
    model[id] = Value{e.code, e.day};
  }
  verify(db, model);
  std::vector<oid_t> ids;
  for (auto& [id, v] : model) ids.push_back(id);
  std::mt19937 rng(3);
  std::shuffle(ids.begin(), ids.end(), rng);
  for (size_t i = 0; i < ids.size(); i++) {
    ASSERT_NO_THROW(db.removeRecord(table(), ids[i])) << i;
    model.erase(ids[i]);
    if (i % 97 == 0) verify(db, model);
  }
  verify(db, model);
  // With every row removed, the tree root is expected to be 0.
  EXPECT_EQ(tabletest::treeRoot(db, dayField()), 0u);
  db.commit();
  EXPECT_EQ(storagetest::auditSpace(db), "");
  db.close();
}

TEST(TreeIndex, RangeBoundsAndNodeSplits) {
  qbtest::TempDir dir;
  dbDatabase db;
  ASSERT_TRUE(db.openFile("t", "t.vxl"));
  std::vector<oid_t> ids;
  // ids[i] holds the row whose day is i, which the range cases below rely on.
  for (int i = 0; i < 126; i++) {
    Entry e;
    e.day = i;
    oid_t id;
    db.insertRecord(table(), &id, &e);
    ids.push_back(id);
  }
  // The 126th increasing key starts a right subtree.
  const char* root = dbInternal(db).internalObjectAddress(tabletest::treeRoot(db, dayField()));
  // After 126 increasing keys the root holds 125 of them and the last one lands in a right
  // subtree, with nothing on the left.
  EXPECT_EQ(dbLayout::get16(root, dbTreeIndex::kCount), 125);
  EXPECT_NE(dbLayout::get32(root, dbTreeIndex::kRight), 0u);
  EXPECT_EQ(dbLayout::get32(root, dbTreeIndex::kLeft), 0u);
  struct Case {
    int low;
    bool lowIn;
    int high;
    bool highIn;
    size_t from, to;  // expected ids[from..to)
  };
  // With day i in ids[i]: [10, 20] gives ids 10..20, (10, 20) gives 11..19, [124, 200] gives the
  // last two rows, and (125, 300] is empty.
  const Case cases[] = {{10, true, 20, true, 10, 21},  {10, false, 20, false, 11, 20}, {0, true, 0, true, 0, 1},
                        {124, true, 200, true, 124, 126}, {125, false, 300, true, 126, 126}};
  for (const Case& c : cases) {
    int4 low = c.low, high = c.high;
    std::vector<oid_t> got = tabletest::treeRange(db, dayField(), &low, c.lowIn, &high, c.highIn);
    EXPECT_EQ(got, std::vector<oid_t>(ids.begin() + long(c.from), ids.begin() + long(c.to))) << c.low << ".." << c.high;
  }
  db.close();
}

TEST(TreeIndex, KeyEqualToTheFirstGoesToTheFrontAndAnEmptiedLeafIsFreed) {
  qbtest::TempDir dir;
  dbDatabase db;
  ASSERT_TRUE(db.openFile("t", "t.vxl"));
  auto insert = [&db](int day) {
    Entry e;
    e.day = day;
    oid_t id;
    db.insertRecord(table(), &id, &e);
    return id;
  };
  std::vector<oid_t> ids;
  for (int i = 0; i < 125; i++) ids.push_back(insert(100 + i));  // one full node
  const oid_t leftRow = insert(50);                                // below a full node: a left leaf
  const oid_t root = tabletest::treeRoot(db, dayField());
  const oid_t leaf = dbLayout::get32(dbInternal(db).internalObjectAddress(root), dbTreeIndex::kLeft);
  ASSERT_NE(leaf, 0u);
  db.removeRecord(table(), ids[60]);  // 124 left: room, and still a left subtree
  // Key 100 equals the root's smallest key; with room in the root it goes to the front of the root
  // rather than into the left leaf, so the count returns to 125 and the leaf keeps its one row.
  const oid_t equalFirst = insert(100);
  const char* p = dbInternal(db).internalObjectAddress(tabletest::treeRoot(db, dayField()));
  EXPECT_EQ(dbLayout::get32(p, dbTreeIndex::kItems), equalFirst);
  EXPECT_EQ(dbLayout::get16(p, dbTreeIndex::kCount), 125);
  EXPECT_EQ(dbLayout::get16(dbInternal(db).internalObjectAddress(leaf), dbTreeIndex::kCount), 1);
  // Removing the leaf's only row empties it: the root's left link becomes 0 and the leaf's object
  // entry is marked free.
  db.removeRecord(table(), leftRow);
  p = dbInternal(db).internalObjectAddress(tabletest::treeRoot(db, dayField()));
  EXPECT_EQ(dbLayout::get32(p, dbTreeIndex::kLeft), 0u);
  EXPECT_NE(db.objectEntry(leaf) & dbLayout::kFreeEntry, 0u);
  std::string error;
  EXPECT_GE(tabletest::checkTree(db, tabletest::treeRoot(db, dayField()), dayField(), error), 0) << error;
  db.close();
}

}  // namespace
