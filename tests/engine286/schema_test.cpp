// Stored table descriptions and schema changes between runs.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>

#include "engine286/describers.h"
#include "storage_support.h"
#include "table_support.h"
#include "temp_dir.h"
#include "error_lines.h"

using namespace dbLayout;

namespace {

// Five members give six stored fields, since the dbArray adds an entry for its elements, named
// tags[] below.
struct Item {
  int4 code = 0;
  const char* name = "";
  real8 price = 0;
  int2 qty = 0;
  dbArray<int4> tags;
  static dbFieldDescriptor* describe() {
    return dbFieldList(DB_FIELD(Item, code, HASHED), DB_FIELD(Item, name, 0), DB_FIELD(Item, price, 0),
                       DB_FIELD(Item, qty, INDEXED), DB_FIELD(Item, tags, 0));
  }
};

TEST(StoredDescription, ByteForByte) {
  dbTableDescriptor desc("Item", nullptr, sizeof(Item), &Item::describe);
  struct Want {
    const char* name;
    uint32_t type, offset, size;
  };
  // Offsets start at 12; qty at 32 takes 2 bytes and tags starts at 36, so fixedSize is 36 + 8 =
  // 44. The element entry tags[] has offset 0 and size 4.
  const Want fields[] = {{"code", 3, 12, 4}, {"name", 7, 16, 8},  {"price", 6, 24, 8},
                         {"qty", 2, 32, 2},  {"tags", 9, 36, 8}, {"tags[]", 3, 0, 4}};
  const uint32_t n = 6;
  ASSERT_EQ(desc.fieldCount, n);
  ASSERT_EQ(desc.fixedSize, 44u);
  // Hand-built expected row: entries, then the table name, then per field its
  // long name, referenced table name and inverse name.
  std::vector<byte> want(48 + 44 * n, 0);
  // Appends s with its terminating zero, then stores that length at lenAt and its start, counted
  // from base, at lenAt + 4. The first call puts "Item" at 312, so byte 12 gets 5 and byte 16 gets
  // 312.
  auto text = [&](uint32_t lenAt, uint32_t base, const char* s) {
    uint32_t at = uint32_t(want.size());
    want.insert(want.end(), s, s + std::strlen(s) + 1);
    put32(want.data(), lenAt, uint32_t(std::strlen(s) + 1));
    put32(want.data(), lenAt + 4, at - base);
  };
  text(12, 0, "Item");
  // Header words at 20, 24 and 28 receive n, then 48 where the first entry starts, then 44, equal
  // to fixedSize.
  put32(want.data(), 20, n);
  put32(want.data(), 24, 48);
  put32(want.data(), 28, 44);
  put32(want.data(), 36, 5);
  // Each entry gets its long name and two empty names of one byte each, then type, offset and size
  // at +24, +28 and +32; the words at +36 and +40 stay zero.
  for (uint32_t i = 0; i < n; i++) {
    uint32_t e = 48 + 44 * i;
    text(e + 0, e, fields[i].name);
    text(e + 8, e, "");
    text(e + 16, e, "");
    put32(want.data(), e + 24, fields[i].type);
    put32(want.data(), e + 28, fields[i].offset);
    put32(want.data(), e + 32, fields[i].size);
  }
  // Byte 0 gets the total length last, once every name has been appended.
  put32(want.data(), 0, uint32_t(want.size()));
  ASSERT_EQ(desc.storedSize(), want.size());
  // All bytes past the first 12, which hold only the size, start as 0xEE, so any byte
  // storeDescription leaves unwritten shows as a mismatch.
  std::vector<byte> got(want.size(), 0xEE);
  std::memset(got.data(), 0, 12);
  put32(got.data(), 0, uint32_t(got.size()));
  desc.storeDescription(got.data());
  EXPECT_EQ(got, want);
  EXPECT_TRUE(desc.matches(got.data()));

  // In a file: the same bytes, with the index ids the open created.
  qbtest::TempDir dir;
  dbDatabase db;
  ASSERT_TRUE(db.openFile("t", "t.vxl"));
  ASSERT_NE(desc.tableOid, 0u);
  size_t size;
  const byte* row = db.getRow(desc.tableOid, size);
  ASSERT_EQ(size, want.size());
  // In the file, code's entry holds its hash table id at +36 and qty's entry, the fourth, holds
  // its tree id at +40; both are nonzero.
  EXPECT_EQ(get32(row, 48 + 36), desc.findField("code")->hashTable);
  EXPECT_NE(get32(row, 48 + 36), 0u);
  EXPECT_EQ(get32(row, 48 + 3 * 44 + 40), desc.findField("qty")->tTree);
  EXPECT_NE(get32(row, 48 + 3 * 44 + 40), 0u);
  // The copy starts at byte 12 of the row, hence the 48 - 12 in the offsets; with both index ids
  // zeroed it must equal want from byte 12 on.
  std::vector<byte> inFile(row + 12, row + size);
  put32(inFile.data(), 48 - 12 + 36, 0);
  put32(inFile.data(), 48 - 12 + 3 * 44 + 40, 0);
  EXPECT_EQ(inFile, std::vector<byte>(want.begin() + 12, want.end()));
  db.close();
}

// ---- schema changes between runs

struct V1 {
  int4 a = 0;
  int2 b = 0;
  const char* s = "";
  real8 r = 0;
  static dbFieldDescriptor* describe() {
    return dbFieldList(DB_FIELD(V1, a, HASHED), DB_FIELD(V1, b, 0), DB_FIELD(V1, s, 0), DB_FIELD(V1, r, 0));
  }
};
// The defaults 7 and "x" differ from the expected 0 and "", so the test shows that fetchRecord
// wrote the new fields.
struct Added {  // fields added at the end
  int4 a = 0;
  int2 b = 0;
  const char* s = "";
  real8 r = 0;
  int4 n = 7;
  const char* t = "x";
  dbArray<int4> arr;
  static dbFieldDescriptor* describe() {
    return dbFieldList(DB_FIELD(Added, a, HASHED), DB_FIELD(Added, b, 0), DB_FIELD(Added, s, 0),
                       DB_FIELD(Added, r, 0), DB_FIELD(Added, n, 0), DB_FIELD(Added, t, 0), DB_FIELD(Added, arr, 0));
  }
};
struct Widened {  // int2 to real4
  int4 a = 0;
  real4 b = 0;
  const char* s = "";
  real8 r = 0;
  static dbFieldDescriptor* describe() {
    return dbFieldList(DB_FIELD(Widened, a, HASHED), DB_FIELD(Widened, b, 0), DB_FIELD(Widened, s, 0),
                       DB_FIELD(Widened, r, 0));
  }
};
struct Retyped {  // string to int4
  int4 a = 0;
  int2 b = 0;
  int4 s = 0;
  real8 r = 0;
  static dbFieldDescriptor* describe() {
    return dbFieldList(DB_FIELD(Retyped, a, HASHED), DB_FIELD(Retyped, b, 0), DB_FIELD(Retyped, s, 0),
                       DB_FIELD(Retyped, r, 0));
  }
};
struct Dropped {  // r dropped
  int4 a = 0;
  int2 b = 0;
  const char* s = "";
  static dbFieldDescriptor* describe() {
    return dbFieldList(DB_FIELD(Dropped, a, HASHED), DB_FIELD(Dropped, b, 0), DB_FIELD(Dropped, s, 0));
  }
};
struct Truncated {  // real8 to int4
  int4 a = 0;
  int2 b = 0;
  const char* s = "";
  int4 r = 0;
  static dbFieldDescriptor* describe() {
    return dbFieldList(DB_FIELD(Truncated, a, HASHED), DB_FIELD(Truncated, b, 0), DB_FIELD(Truncated, s, 0),
                       DB_FIELD(Truncated, r, 0));
  }
};

// r for row i: 1e20 lies beyond int4 in both signs, 3.9 and -3.9 show truncation toward zero, and
// NaN must become 0.
const double kReals[] = {1.5, 1e20, -1e20, 3.9, -3.9, NAN};

// Writes rows of V1 (a = i, b = -100 * i, s = "row i", r = kReals[i]) and closes.
void writeV1(int rows) {
  // rows must not exceed 6, the length of kReals; the texts are all built first, so no push_back
  // moves a string whose c_str a row holds.
  dbTableDescriptor desc("Item", nullptr, sizeof(V1), &V1::describe);
  dbDatabase db;
  ASSERT_TRUE(db.openFile("t", "t.vxl"));
  std::vector<std::string> texts;
  for (int i = 0; i < rows; i++) texts.push_back("row " + std::to_string(i));
  for (int i = 0; i < rows; i++) {
    V1 v;
    v.a = i;
    v.b = int2(-100 * i);
    v.s = texts[size_t(i)].c_str();
    v.r = kReals[i];
    oid_t id;
    db.insertRecord(&desc, &id, &v);
  }
  db.commit();
  db.close();
}

template <class R>
std::vector<R> readAll(dbDatabase& db, dbTableDescriptor& desc) {
  std::vector<R> rows;
  for (oid_t id = db.firstRow(&desc); id != 0; id = db.nextRow(id)) {
    R r;
    db.fetchRecord(&desc, id, &r);
    rows.push_back(r);
  }
  return rows;
}

TEST(SchemaChange, FieldsAddedAtTheEndReadZeroEmptyAndNull) {
  qbtest::TempDir dir;
  writeV1(3);
  dbTableDescriptor desc("Item", nullptr, sizeof(Added), &Added::describe);
  dbDatabase db;
  ASSERT_TRUE(db.openFile("t", "t.vxl"));
  std::vector<Added> rows = readAll<Added>(db, desc);
  ASSERT_EQ(rows.size(), 3u);
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(rows[i].a, i);
    EXPECT_EQ(rows[i].b, -100 * i);
    EXPECT_STREQ(rows[i].s, ("row " + std::to_string(i)).c_str());
    EXPECT_EQ(rows[i].n, 0);
    EXPECT_STREQ(rows[i].t, "");
    EXPECT_EQ(rows[i].arr.length(), 0u);
  }
  int4 key = 2;
  // Only row 2 has a = 2, so the lookup must return exactly one row.
  EXPECT_EQ(tabletest::hashFind(db, desc.findField("a"), &key).size(), 1u);  // the index survived
  size_t size;
  // The stored description now matches Added, and after the commit the space audit must report
  // nothing.
  EXPECT_TRUE(desc.matches(db.getRow(desc.tableOid, size)));
  db.commit();
  EXPECT_EQ(storagetest::auditSpace(db), "");
  db.close();
}

TEST(SchemaChange, Int2BecomesReal4) {
  qbtest::TempDir dir;
  writeV1(3);
  dbTableDescriptor desc("Item", nullptr, sizeof(Widened), &Widened::describe);
  dbDatabase db;
  ASSERT_TRUE(db.openFile("t", "t.vxl"));
  std::vector<Widened> rows = readAll<Widened>(db, desc);
  ASSERT_EQ(rows.size(), 3u);
  for (int i = 0; i < 3; i++) {
    // b, stored as int2, comes back as the same value in float, -200.0 for row 2, and s and r come
    // back unchanged.
    EXPECT_EQ(rows[i].b, float(-100 * i));
    EXPECT_STREQ(rows[i].s, ("row " + std::to_string(i)).c_str());
    EXPECT_EQ(rows[i].r, kReals[i]);
  }
  db.close();
}

TEST(SchemaChange, RealsConvertedToIntegersAreClampedAndTruncated) {
  qbtest::TempDir dir;
  writeV1(6);
  dbTableDescriptor desc("Item", nullptr, sizeof(Truncated), &Truncated::describe);
  dbDatabase db;
  ASSERT_TRUE(db.openFile("t", "t.vxl"));
  std::vector<Truncated> rows = readAll<Truncated>(db, desc);
  // From kReals: 1.5 to 1, 1e20 to INT_MAX, -1e20 to INT_MIN, 3.9 to 3, -3.9 to -3 and NaN to 0.
  const int4 want[] = {1, INT_MAX, INT_MIN, 3, -3, 0};
  ASSERT_EQ(rows.size(), 6u);
  for (int i = 0; i < 6; i++) EXPECT_EQ(rows[i].r, want[i]) << kReals[i];
  db.close();
}

TEST(SchemaChange, StringToInt4IsRefused) {
  qbtest::TempDir dir;
  writeV1(2);
  std::vector<char> before = storagetest::readFile("t.vxl");
  dbTableDescriptor desc("Item", nullptr, sizeof(Retyped), &Retyped::describe);
  dbDatabase db;
  try {
    db.openFile("t", "t.vxl");
    ADD_FAILURE() << "the open went through";
  } catch (const dbException& e) {
    // The string to int4 change is refused with checkFailed; the database stays closed, tableOid
    // stays 0 and the file keeps its bytes.
    EXPECT_EQ(e.getErrCode(), checkFailed);
  }
  EXPECT_FALSE(db.isOpened());
  EXPECT_EQ(desc.tableOid, 0u);
  EXPECT_EQ(storagetest::readFile("t.vxl"), before);
}

TEST(SchemaChange, DroppedFieldNeedsPermission) {
  // Each pass gets its own directory and file; without permission the open throws, with it the
  // rows are read without r.
  for (bool allowed : {false, true}) {
    SCOPED_TRACE(allowed);
    qbtest::TempDir dir;
    writeV1(3);
    dbTableDescriptor desc("Item", nullptr, sizeof(Dropped), &Dropped::describe);
    dbDatabase db;
    db.setAllowDroppedFields(allowed);
    if (!allowed) {
      EXPECT_THROW(db.openFile("t", "t.vxl"), dbException);
      continue;
    }
    ASSERT_TRUE(db.openFile("t", "t.vxl"));
    std::vector<Dropped> rows = readAll<Dropped>(db, desc);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_STREQ(rows[2].s, "row 2");
    EXPECT_EQ(rows[2].b, -200);
    size_t size;
    const byte* row = db.getRow(db.firstRow(&desc), size);
    // The row's first word is its size: fixedSize plus 6 bytes for "row 0" and its terminator,
    // with no space left for r.
    EXPECT_EQ(get32(row, 0), desc.fixedSize + 6);  // fixed part and "row 0"
    db.close();
    // The next run finds the new description as it is.
    dbDatabase again;
    ASSERT_TRUE(again.openFile("t", "t.vxl"));
    EXPECT_TRUE(desc.matches(again.getRow(desc.tableOid, size)));
    again.close();
  }
}

TEST(SchemaChange, AnEmptyTableIsOnlyRedescribed) {
  // Without rows even a change that rows could not take is accepted.
  qbtest::TempDir dir;
  writeV1(0);
  dbTableDescriptor desc("Item", nullptr, sizeof(Retyped), &Retyped::describe);
  dbDatabase db;
  // The Retyped description, refused once rows exist, is stored here because the table has none,
  // and a still gets a hash table.
  ASSERT_TRUE(db.openFile("t", "t.vxl"));
  size_t size;
  EXPECT_TRUE(desc.matches(db.getRow(desc.tableOid, size)));
  EXPECT_NE(desc.findField("a")->hashTable, 0u);
  db.commit();
  EXPECT_EQ(storagetest::auditSpace(db), "");
  db.close();
}

TEST(SchemaChange, EmptyTableTakesTheNewDescription) {
  qbtest::TempDir dir;
  writeV1(0);
  dbTableDescriptor desc("Item", nullptr, sizeof(Added), &Added::describe);
  dbDatabase db;
  ASSERT_TRUE(db.openFile("t", "t.vxl"));
  size_t size;
  EXPECT_TRUE(desc.matches(db.getRow(desc.tableOid, size)));
  // The redescribed table has no rows, and a row inserted with the new field t reads "new" back.
  EXPECT_EQ(db.rowCount(&desc), 0u);
  Added a;
  a.a = 5;
  a.t = "new";
  oid_t id;
  db.insertRecord(&desc, &id, &a);
  Added back;
  db.fetchRecord(&desc, id, &back);
  EXPECT_STREQ(back.t, "new");
  db.commit();
  EXPECT_EQ(storagetest::auditSpace(db), "");
  db.close();
}

struct Reindexed {  // V1's layout, with b asking for a T-tree
  int4 a = 0;
  int2 b = 0;
  const char* s = "";
  real8 r = 0;
  static dbFieldDescriptor* describe() {
    return dbFieldList(DB_FIELD(Reindexed, a, HASHED), DB_FIELD(Reindexed, b, INDEXED), DB_FIELD(Reindexed, s, 0),
                       DB_FIELD(Reindexed, r, 0));
  }
};

// A process that opens the database while another keeps it open may neither
// redescribe a table nor add an index to it: the open reports the error and
// fails, and the file stays as the first process left it.
TEST(SchemaOpenErrors, ALaterProcessMayNotChangeTheSchema) {
  struct Case {
    const char* what;
    dbFieldDescriptor* (*describe)();
    size_t size;
    const char* message;
  };
  const Case cases[] = {
      {"changed layout", &Widened::describe, sizeof(Widened), "Incompatible class definition in application\n"},
      {"new index", &Reindexed::describe, sizeof(Reindexed), "Failed to alter indices with active applications\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qbtest::TempDir dir;
    writeV1(2);
    storagetest::Pipe go, result;
    // The child waits on go until the parent holds the file open and has committed; it exits 0
    // only if the open returned false, left the database closed and printed exactly the case's
    // message.
    pid_t child = storagetest::runChild([&] {
      go.receive();
      dbTableDescriptor desc("Item", nullptr, c.size, c.describe);
      dbDatabase db;
      qbtest::ErrorLines errorLines;
      bool opened = db.openFile("t", "t.vxl");
      std::string line = errorLines.take();
      return !opened && !db.isOpened() && line == c.message ? 0 : 1;
    });
    dbTableDescriptor desc("Item", nullptr, sizeof(V1), &V1::describe);
    dbDatabase db;
    ASSERT_TRUE(db.openFile("t", "t.vxl"));
    db.commit();
    // Snapshot with the parent attached; the child's refused open must leave the file byte for
    // byte as this.
    const std::vector<char> before = storagetest::readFile("t.vxl");
    go.send(1);
    EXPECT_EQ(storagetest::waitChild(child), 0);
    EXPECT_EQ(storagetest::readFile("t.vxl"), before);
    // Only the parent stays attached, and it still reads both V1 rows.
    EXPECT_EQ(db.attachedProcessCount(), 1);
    EXPECT_EQ(readAll<V1>(db, desc).size(), 2u);
    db.close();
  }
}

TEST(SchemaOpenErrors, ReadOnlyOpenCannotAddATable) {
  qbtest::TempDir dir;
  {
    // The file is written by a BareDatabase open and close before Item's descriptor is built.
    storagetest::BareDatabase bare;
    ASSERT_TRUE(bare.openFile("t", "t.vxl"));
    bare.close();
  }
  const std::vector<char> before = storagetest::readFile("t.vxl");
  dbTableDescriptor desc("Item", nullptr, sizeof(V1), &V1::describe);
  dbDatabase db(dbDatabase::dbReadOnly);
  qbtest::ErrorLines errorLines;
  // The read-only open would have to add the Item table, so it fails with this message, sets no
  // tableOid and leaves the file as it was.
  EXPECT_FALSE(db.openFile("t", "t.vxl"));
  EXPECT_EQ(errorLines.take(), "New table definition can not be added to read only database\n");
  EXPECT_FALSE(db.isOpened());
  EXPECT_EQ(desc.tableOid, 0u);
  EXPECT_EQ(storagetest::readFile("t.vxl"), before);
}

}  // namespace
