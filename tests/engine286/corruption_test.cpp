// Damaged copies of a real database: bytes changed in each region of the file
// (header, roots, both object index arrays, bitmap pages, the metatable and
// table descriptions, hash and tree index objects, rows) and the file cut
// short. Each copy is opened and read, then changed and committed, in a child
// process with a time limit; every other copy is also changed through its
// hash and tree indexes and emptied, and opened under other descriptions of
// its table (indexes dropped and built for the stored rows, rows converted).
// The open refuses a copy or the engine reports an error, but no copy ends in
// a signal or a hang.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "engine286/file_check.h"
#include "engine286/hash_index.h"
#include "engine286/tree_index.h"
#include "engine286/typed_cursor.h"
#include "engine286/database_internal.h"
#include "storage_support.h"
#include "table_support.h"
#include "error_lines.h"
#include "temp_dir.h"

namespace {

using namespace dbLayout;

struct Sale {
  int4 number = 0;
  int4 day = 0;
  const char* customer = "";
  const char* note = "";
  static dbTableDescriptor dbDescriptor;
  static dbFieldDescriptor* describeFields() {
    return dbFieldList(DB_FIELD(Sale, number, HASHED), DB_FIELD(Sale, day, INDEXED), DB_FIELD(Sale, customer, HASHED),
                       DB_FIELD(Sale, note, 0));
  }
};
DB_REGISTER(Sale);

// A database of a few thousand sales written over many commits, some removed
// again (so that the free-id list and freed space are in use). With `clean`
// the database is closed; otherwise the image is taken as a crash leaves it.
std::vector<char> buildDatabase(bool clean) {
  ::unlink("t.vxl");
  ::unlink("t.vxl.lock");
  dbDatabase db;
  if (!db.openFile("t", "t.vxl")) return {};
  std::vector<std::string> customers, notes;
  for (int i = 0; i < 40; i++) customers.push_back("customer " + std::to_string(i));
  for (int i = 0; i < 7; i++) notes.push_back(std::string(size_t(10 + 30 * i), char('a' + i)));
  std::vector<oid_t> ids;
  for (int n = 0; n < 3000; n++) {
    Sale s;
    s.number = n;
    s.day = n / 25;
    s.customer = customers[size_t(n % 40)].c_str();
    s.note = notes[size_t(n % 7)].c_str();
    oid_t id = 0;
    db.insertRecord(&Sale::dbDescriptor, &id, &s);
    ids.push_back(id);
    if (n % 100 == 99) db.commit();
  }
  for (size_t k = 5; k < ids.size(); k += 37) db.removeRecord(&Sale::dbDescriptor, ids[k]);
  db.commit();
  std::vector<char> image = storagetest::readFile("t.vxl");
  if (clean) {
    db.close();
    image = storagetest::readFile("t.vxl");
  }
  return image;
}

// How far one use of a copy got.
enum Stage { kDone = 0, kRefused = 1, kEngineError = 2, kNotRun = 3 };

// Reads everything a shop's program reads, then stores a sale.
Stage openAndRead(const char* file) {
  dbDatabase db;
  try {
    if (!db.openFile("t", file)) return kRefused;
    int seen = 0;
    {
      dbCursor<Sale> all;
      all.selectAll();
      for (Sale* s = all.fetchFirst(); s != nullptr; s = all.fetchNext()) seen += s->number >= 0;
      for (Sale* s = all.fetchLast(); s != nullptr; s = all.fetchPrev()) seen += s->day >= 0;
    }
    for (const char* condition : {"number = 777", "customer = 'customer 7'", "day between 10 and 20 order by day",
                                  "day > 100 order by day desc", "note like 'b%'"}) {
      dbCursor<Sale> c;
      c.selectByText(condition);
      for (Sale* s = c.fetchFirst(); s != nullptr; s = c.fetchNext()) seen += s->customer[0] != 0;
    }
    Sale s;
    s.number = 100000;
    s.customer = "customer 100000";
    oid_t id = 0;
    db.insertRecord(&Sale::dbDescriptor, &id, &s);
    db.commit();
    db.close();
    return seen >= 0 ? kDone : kDone;
  } catch (const dbException&) {
    return kEngineError;
  }
}

// Changes rows through both kinds of index (a key changed, rows removed found
// by a hash and by a tree), then removes every row of the table.
Stage changeAndEmpty(const char* file) {
  dbDatabase db;
  try {
    if (!db.openFile("t", file)) return kRefused;
    {
      dbCursor<Sale> c(cursorWritable);
      c.selectByText("number = 777 or number = 1500");
      for (Sale* s = c.fetchFirst(); s != nullptr; s = c.fetchNext()) {
        s->day = 5000 + s->day;
        s->customer = "customer moved";
        c.storeCurrent();
      }
    }
    for (const char* condition : {"customer = 'customer 7'", "day between 30 and 40"}) {
      dbCursor<Sale> c(cursorWritable);
      c.selectByText(condition);
      c.removeSelected();
    }
    db.commit();
    db.removeAllRecords(&Sale::dbDescriptor);
    db.commit();
    db.close();
    return kDone;
  } catch (const dbException&) {
    return kEngineError;
  }
}

// The sale table as a later program describes it: `till` added, the number
// kept in a tree and the day in a hash index as well.
struct SaleWithTill {
  int4 number = 0;
  int4 day = 0;
  const char* customer = "";
  const char* note = "";
  int4 till = 0;
  static dbFieldDescriptor* describeFields() {
    return dbFieldList(DB_FIELD(SaleWithTill, number, INDEXED), DB_FIELD(SaleWithTill, day, HASHED),
                       DB_FIELD(SaleWithTill, customer, HASHED), DB_FIELD(SaleWithTill, note, 0),
                       DB_FIELD(SaleWithTill, till, 0));
  }
};

// The same fields with other indexes: the number's hash and the day's tree
// dropped, a hash of the day built for the stored rows.
dbFieldDescriptor* describeReindexed() {
  return dbFieldList(DB_FIELD(Sale, number, 0), DB_FIELD(Sale, day, HASHED), DB_FIELD(Sale, customer, HASHED),
                     DB_FIELD(Sale, note, 0));
}

// Opens with the table described another way and then, by the program's own
// description, back again: with `convert` the stored rows are converted to
// the other layout and back, otherwise indexes are dropped and built anew
// for the stored rows both times. Then reads through the indexes built.
Stage openDescribedOtherwise(const char* file, bool convert) {
  dbDatabase db;
  db.setAllowDroppedFields(true);
  dbTableDescriptor other("Sale", &db, convert ? sizeof(SaleWithTill) : sizeof(Sale),
                          convert ? &SaleWithTill::describeFields : &describeReindexed);
  try {
    if (!db.openFile("t", file)) return kRefused;
    int seen = 0;
    for (const char* condition : {"number between 100 and 200", "day = 7", "customer = 'customer 9'"}) {
      dbCursor<Sale> c;
      c.selectByText(condition);
      for (Sale* s = c.fetchFirst(); s != nullptr; s = c.fetchNext()) seen += s->number >= 0;
    }
    db.close();
    return seen >= 0 ? kDone : kDone;
  } catch (const dbException&) {
    return kEngineError;
  }
}

// The first `uses` uses of a copy, each on a file of its own; the outcomes
// packed in base 4 for the exit code.
constexpr int kUses = 4;
const char* const kUseNames[kUses] = {"read", "change and empty", "reindex", "convert"};

int useCopy(const std::vector<char>& copy, int uses = kUses) {
  int code = 0;
  for (int use = kUses - 1; use >= 0; use--) {
    if (use >= uses) {
      code = code * 4 + kNotRun;
      continue;
    }
    storagetest::writeFile("use.now", std::vector<char>(1, char('0' + use)));  // named when it faults
    const std::string file = "use" + std::to_string(use) + ".vxl";
    storagetest::writeFile(file, copy);
    ::unlink((file + ".lock").c_str());
    Stage stage = use == 0 ? openAndRead(file.c_str())
                  : use == 1 ? changeAndEmpty(file.c_str())
                             : openDescribedOtherwise(file.c_str(), use == 3);
    code = code * 4 + stage;
  }
  return code;
}

struct Region {
  const char* name;
  std::vector<std::pair<uint32_t, uint32_t>> spans;  // offset, length
};

// The regions of an image, found through its committed root and index.
std::vector<Region> regionsOf(const std::vector<char>& f) {
  const char* base = f.data();
  const int c = int(get32(base, kHdrCurrentRoot));
  const uint32_t index = get32(base, rootField(c, kRootIndexOffset));
  const uint32_t shadow = get32(base, rootField(c, kRootShadowIndexOffset));
  const uint32_t used = get32(base, rootField(c, kRootUsedEntries));
  std::vector<Region> regions = {{"header", {{0, kHdrRoots}, {kHdrFormatMajor, 8}}},
                                 {"roots", {{kHdrRoots, 2 * kRootSize}}},
                                 {"committed index", {{index, used * 4}}},
                                 {"working index", {{shadow, used * 4}}},
                                 {"bitmap pages", {}},
                                 {"metatable and table descriptions", {}},
                                 {"hash index objects", {}},
                                 {"tree index objects", {}},
                                 {"rows", {}}};
  const uint32_t* entries = reinterpret_cast<const uint32_t*>(base + index);
  std::vector<oid_t> tables = {kMetatableId};
  const char* meta = base + entries[kMetatableId];
  oid_t t = get32(meta, kTableFirstRow);
  for (uint32_t n = get32(meta, kTableNRows); n > 0 && t != 0; n--, t = get32(base + entries[t], kRowNext)) {
    tables.push_back(t);
  }
  for (oid_t id = 1; id < used; id++) {
    const uint32_t e = entries[id];
    if (e & kFreeEntry) continue;
    const uint32_t kind = e & kInternalBits, offset = e & ~kInternalBits;
    const uint32_t size = kind == kRowObject ? get32(base + offset, kRowSize) : kKindSize[kind];
    int r = 8;
    if (kind == kPageObject && id < kFirstUserId) r = 4;
    if (kind == kPageObject && id >= kFirstUserId) r = 6;  // bucket pages of a hash index
    if (kind == kHashHeaderObject || kind == kHashItemObject) r = 6;
    if (kind == kTreeHeaderObject || kind == kTreeNodeObject) r = 7;
    if (std::find(tables.begin(), tables.end(), id) != tables.end()) r = 5;
    regions[size_t(r)].spans.emplace_back(offset, size);
  }
  return regions;
}

struct Outcome {
  int refused[kUses] = {}, failed[kUses] = {}, done[kUses] = {};
  std::vector<std::string> faults;  // copies that ended in a signal or a hang
  void print(const std::string& what) const {
    std::printf("%s:", what.c_str());
    for (int use = 0; use < kUses; use++) {
      std::printf(" %s %d/%d/%d", kUseNames[use], refused[use], failed[use], done[use]);
    }
    std::printf(" (refused at open/engine error/done)\n");
  }
};

// Every copy is read; every other one (`deep`) also goes through the other
// uses, which keeps the run short under the sanitizers.
void tryCopy(const std::vector<char>& copy, const std::string& what, Outcome& out, bool deep) {
  pid_t child = ::fork();
  if (child == 0) {
    int devNull = ::open("/dev/null", O_WRONLY);
    ::dup2(devNull, 2);
    ::dup2(devNull, 1);
    ::alarm(20);  // a hang ends in SIGALRM
    ::_exit(useCopy(copy, deep ? kUses : 1));
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  if (WIFSIGNALED(status)) {
    const std::vector<char> now = storagetest::readFile("use.now");
    const int use = now.empty() ? 0 : now[0] - '0';
    out.faults.push_back(what + ": signal " + std::to_string(WTERMSIG(status)) + " in " + kUseNames[use]);
    return;
  }
  int code = WEXITSTATUS(status);
  for (int use = 0; use < kUses; use++, code /= 4) {
    if (code % 4 != kNotRun) (code % 4 == kRefused ? out.refused : code % 4 == kEngineError ? out.failed : out.done)[use]++;
  }
}

// The regions damaged in turn, in the order regionsOf lists them, then the
// file cut short; each region of a clean and of a dirty image is a test case
// of its own, so that CTest runs them side by side.
const char* const kDamageNames[] = {"header", "roots", "committed_index", "working_index", "bitmap_pages",
                                    "tables", "hash_index", "tree_index", "rows", "cut_short"};
constexpr int kCutShort = 9;

class NeverCrashOrHang : public ::testing::TestWithParam<std::tuple<bool, int>> {};

TEST_P(NeverCrashOrHang, TheProgram) {
  const auto [clean, damage] = GetParam();
  qbtest::TempDir dir;
  std::mt19937 random(286 + 16 * unsigned(damage) + (clean ? 0 : 1000));
  const std::vector<char> image = buildDatabase(clean);
  ASSERT_FALSE(image.empty());
  const std::string state = clean ? "clean " : "dirty ";
  if (damage == kCutShort) {
    Outcome cut;
    for (int copyNo = 0; copyNo < 16; copyNo++) {
      const size_t length = copyNo % 2 == 0 ? (random() % (image.size() / kPageSize)) * kPageSize
                                            : random() % image.size();
      tryCopy(std::vector<char>(image.begin(), image.begin() + std::ptrdiff_t(length)),
              state + "cut at " + std::to_string(length), cut, copyNo % 4 == 1);
    }
    EXPECT_EQ(cut.faults, std::vector<std::string>());
    for (int use = 0; use < kUses; use++) EXPECT_EQ(cut.done[use], 0) << "a cut file is never opened";
    cut.print(state + "cut short");
    return;
  }
  const Region region = regionsOf(image)[size_t(damage)];
  ASSERT_FALSE(region.spans.empty()) << region.name;
  Outcome out;
  for (int copyNo = 0; copyNo < 16; copyNo++) {
    std::vector<char> copy = image;
    std::string what = state + region.name + " copy " + std::to_string(copyNo);
    const int bytes = 1 + int(random() % 4);
    for (int b = 0; b < bytes; b++) {
      const auto& span = region.spans[random() % region.spans.size()];
      const uint32_t at = span.first + uint32_t(random() % span.second);
      const char value = copyNo % 4 == 0 ? char(0xFF) : char(random());
      what += " @" + std::to_string(at);
      copy[at] = value;
    }
    tryCopy(copy, what, out, copyNo % 2 == 1);
  }
  EXPECT_EQ(out.faults, std::vector<std::string>()) << region.name;
  out.print(state + region.name);
}

INSTANTIATE_TEST_SUITE_P(DamagedFiles, NeverCrashOrHang,
                         ::testing::Combine(::testing::Bool(), ::testing::Range(0, kCutShort + 1)),
                         [](const ::testing::TestParamInfo<std::tuple<bool, int>>& info) {
                           return std::string(std::get<0>(info.param) ? "clean_" : "dirty_") +
                                  kDamageNames[std::get<1>(info.param)];
                         });

TEST(DamagedFiles, TheUndamagedDatabaseGoesThroughEveryUse) {
  qbtest::TempDir dir;
  for (bool clean : {true, false}) {
    SCOPED_TRACE(clean ? "clean" : "dirty");
    const std::vector<char> image = buildDatabase(clean);
    ASSERT_FALSE(image.empty());
    EXPECT_EQ(storagetest::waitChild(storagetest::runChild([&] { return useCopy(image); })), 0);
  }
}

// One damaged link of each kind, met by the walk that follows it: the walk
// ends with an engine error that says what was found, written through the
// error report, and the file stays as it is for a later look.
TEST(DamagedFiles, AWalkMeetingADamagedLinkSaysWhatItFound) {
  qbtest::TempDir dir;
  const dbFieldDescriptor* customer = Sale::dbDescriptor.findField("customer");
  const dbFieldDescriptor* day = Sale::dbDescriptor.findField("day");
  uint32_t hashHeader = 0, item = 0, itemRow = 0, root = 0, firstRow = 0, lastRow = 0;
  oid_t hashId = 0, itemId = 0, rowId = 0, rootId = 0, firstId = 0;
  {
    dbDatabase db;
    ASSERT_TRUE(db.openFile("t", "t.vxl"));
    for (int n = 0; n < 400; n++) {
      Sale s;
      s.number = n;
      s.day = n / 25;
      const std::string name = "customer " + std::to_string(n % 40);
      s.customer = name.c_str();
      s.note = n % 2 ? "b note" : "a note";
      oid_t id = 0;
      db.insertRecord(&Sale::dbDescriptor, &id, &s);
    }
    db.commit();
    dbDatabaseInternal& in = dbInternal(db);
    auto offsetOf = [&](oid_t id) { return in.objectEntry(id) & ~kInternalBits; };
    hashId = customer->hashTable;
    const char* header = in.internalObjectAddress(hashId);
    const uint32_t bucket = dbHashIndex::hashCode("customer 7", 10) % get32(header, dbHashIndex::kBucketCount);
    const oid_t page = get32(header, dbHashIndex::kFirstBucketPage) + bucket / 1024;
    itemId = get32(in.internalObjectAddress(page), (bucket % 1024) * 4);
    ASSERT_NE(itemId, 0u);
    rowId = get32(in.internalObjectAddress(itemId), dbHashIndex::kItemRow);
    rootId = tabletest::treeRoot(db, day);
    firstId = db.firstRow(&Sale::dbDescriptor);
    hashHeader = offsetOf(hashId);
    item = offsetOf(itemId);
    itemRow = offsetOf(rowId);
    root = offsetOf(rootId);
    firstRow = offsetOf(firstId);
    lastRow = offsetOf(db.lastRow(&Sale::dbDescriptor));
    db.close();
  }
  const std::vector<char> image = storagetest::readFile("t.vxl");
  auto select = [](const char* condition) {
    return [condition](dbDatabase&) {
      dbCursor<Sale> c;
      c.selectByText(condition);
      for (Sale* s = c.fetchFirst(); s != nullptr; s = c.fetchNext()) {
      }
    };
  };
  auto n = [](uint32_t v) { return std::to_string(v); };
  struct Case {
    const char* what;
    uint32_t at, value;
    std::function<void(dbDatabase&)> use;
    std::string found;
  };
  const Case cases[] = {
      {"a chain item linking to itself", item + dbHashIndex::kItemNext, itemId, select("customer = 'customer 7'"),
       "a walk over stored links loops at object " + n(itemId)},
      {"a chain item linking to a tree node", item + dbHashIndex::kItemNext, rootId,
       select("customer = 'customer 7'"), "hash index item " + n(rootId) + " is a tree index node"},
      {"a hash index without buckets", hashHeader + dbHashIndex::kBucketCount, 0,
       [](dbDatabase& db) {
         Sale s;
         oid_t id = 0;
         db.insertRecord(&Sale::dbDescriptor, &id, &s);
       },
       "hash index " + n(hashId) + " has 0 buckets"},
      {"a row whose key lies outside it", itemRow + uint32_t(customer->storedOffset) + 4, 60000,
       select("customer = 'customer 7'"), "row " + n(rowId) + " does not hold its key at " + n(uint32_t(customer->storedOffset))},
      {"a tree node that is its own child", root + dbTreeIndex::kLeft, rootId, select("day >= 0"),
       "tree index node " + n(rootId) + " lies too deep"},
      {"a tree node holding more than it can", root + dbTreeIndex::kCount, 500, select("day between 3 and 5"),
       "tree index node " + n(rootId) + " holds 500 items"},
      {"a tree node linking to a free id", root + dbTreeIndex::kRight, 0x7FFFFF00, select("day >= 0"),
       "tree index node " + n(0x7FFFFF00) + " lies beyond the object index"},
      {"a row list that loops, emptied", lastRow + kRowNext, firstId,
       [](dbDatabase& db) { db.removeAllRecords(&Sale::dbDescriptor); },
       "row " + n(firstId) + " is a free object id"},
      {"a row list that loops, scanned", lastRow + kRowNext, firstId, select("note like 'b%'"),
       "a walk over stored links loops at object"},
      {"a row list that loops, walked by a cursor", lastRow + kRowNext, firstId,
       [](dbDatabase&) {
         dbCursor<Sale> c;
         c.selectAll();
         for (Sale* s = c.fetchFirst(); s != nullptr; s = c.fetchNext()) {
         }
       },
       "a walk over stored links loops at object"},
      {"a row with a string beyond it, converted", firstRow + uint32_t(Sale::dbDescriptor.findField("note")->storedOffset),
       1u << 30,
       [](dbDatabase&) {
         dbDatabase other;
         other.setAllowDroppedFields(true);
         dbTableDescriptor changed("Sale", &other, sizeof(SaleWithTill), &SaleWithTill::describeFields);
         other.openFile("t", "t.vxl");
       },
       "row " + n(firstId) + " of table Sale does not fit its stored description"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<char> copy = image;
    put32(copy.data(), c.at, c.value);
    storagetest::writeFile("t.vxl", copy);
    qbtest::ErrorLines errors;
    std::string message;
    {
      dbDatabase db;
      bool opened = false;
      try {
        // The conversion case opens the file itself, under another description.
        if (std::string(c.what).find("converted") == std::string::npos) opened = db.openFile("t", "t.vxl");
        c.use(db);
        ADD_FAILURE() << "the damage went unnoticed";
      } catch (const dbException& e) {
        EXPECT_EQ(e.getErrCode(), checkFailed);
        message = e.getMsg() != nullptr ? e.getMsg() : "";
      }
      if (opened) db.close();
    }
    const std::string expected = "Database file was corrupted: " + c.found;
    EXPECT_EQ(message.substr(0, expected.size()), expected);
    EXPECT_NE(errors.take().find(expected), std::string::npos);
  }
}

// The check a restore runs before it puts a file in place: a sound database
// passes, a damaged or foreign file is refused with what was found.
TEST(DamagedFiles, TheFileCheckRefusesWhatTheOpenWouldRefuse) {
  qbtest::TempDir dir;
  std::vector<char> image = buildDatabase(true);
  ASSERT_FALSE(image.empty());
  EXPECT_EQ(dbCheckDatabaseFile("t.vxl"), "");
  const std::vector<std::pair<std::string, std::vector<char>>> damaged = {
      {"zeros", std::vector<char>(1 << 20, 0)},
      {"cut", std::vector<char>(image.begin(), image.begin() + std::ptrdiff_t(image.size() / 2))},
      {"root index", [&] {
         std::vector<char> f = image;
         put32(f.data(), kHdrCurrentRoot, 7);
         return f;
       }()},
  };
  for (const auto& [what, bytes] : damaged) {
    SCOPED_TRACE(what);
    storagetest::writeFile("other.vxl", bytes);
    EXPECT_EQ(dbCheckDatabaseFile("other.vxl").rfind("Database file was corrupted: ", 0), 0u)
        << dbCheckDatabaseFile("other.vxl");
  }
}

}  // namespace
