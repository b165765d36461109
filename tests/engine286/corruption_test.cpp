// Damaged copies of a real database: bytes changed in each region of the file
// (header, roots, both object index arrays, bitmap pages, the metatable and
// table descriptions, hash and tree index objects, rows) and the file cut
// short. Each copy is opened and read, then changed and committed, in a child
// process with a time limit: the open refuses it or the engine reports an
// error, but no copy ends in a signal or a hang.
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
#include <vector>

#include "engine286/file_check.h"
#include "engine286/typed_cursor.h"
#include "storage_support.h"
#include "table_support.h"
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

// Reads everything a shop's program reads, then stores a sale; the exit code
// says how far it got (0: all of it, 1: the open refused, 2: an engine error).
int openAndRead() {
  dbDatabase db;
  try {
    if (!db.openFile("t", "t.vxl")) return 1;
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
    return seen >= 0 ? 0 : 0;
  } catch (const dbException&) {
    return 2;
  }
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
  int refused = 0, failed = 0, read = 0;
  std::vector<std::string> faults;  // copies that ended in a signal or a hang
};

void tryCopy(const std::vector<char>& copy, const std::string& what, Outcome& out) {
  storagetest::writeFile("t.vxl", copy);
  ::unlink("t.vxl.lock");
  pid_t child = ::fork();
  if (child == 0) {
    int devNull = ::open("/dev/null", O_WRONLY);
    ::dup2(devNull, 2);
    ::dup2(devNull, 1);
    ::alarm(20);  // a hang ends in SIGALRM
    ::_exit(openAndRead());
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  if (WIFSIGNALED(status)) {
    out.faults.push_back(what + ": signal " + std::to_string(WTERMSIG(status)));
  } else if (WEXITSTATUS(status) == 1) {
    out.refused++;
  } else if (WEXITSTATUS(status) == 2) {
    out.failed++;
  } else {
    out.read++;
  }
}

TEST(DamagedFiles, NeverCrashOrHangTheProgram) {
  qbtest::TempDir dir;
  std::mt19937 random(286);
  for (bool clean : {true, false}) {
    std::vector<char> image = buildDatabase(clean);
    ASSERT_FALSE(image.empty());
    ::unlink("t.vxl");
    ASSERT_EQ(storagetest::waitChild(storagetest::runChild([&] {
                storagetest::writeFile("t.vxl", image);
                return openAndRead();
              })),
              0)
        << "the undamaged database reads";
    for (const Region& region : regionsOf(image)) {
      ASSERT_FALSE(region.spans.empty()) << region.name;
      Outcome out;
      for (int copyNo = 0; copyNo < 16; copyNo++) {
        std::vector<char> copy = image;
        std::string what = std::string(clean ? "clean " : "dirty ") + region.name + " copy " + std::to_string(copyNo);
        const int bytes = 1 + int(random() % 4);
        for (int b = 0; b < bytes; b++) {
          const auto& span = region.spans[random() % region.spans.size()];
          const uint32_t at = span.first + uint32_t(random() % span.second);
          const char value = copyNo % 4 == 0 ? char(0xFF) : char(random());
          what += " @" + std::to_string(at);
          copy[at] = value;
        }
        tryCopy(copy, what, out);
      }
      EXPECT_EQ(out.faults, std::vector<std::string>()) << region.name;
      std::printf("%s %s: %d refused at open, %d stopped by an engine error, %d read\n", clean ? "clean" : "dirty",
                  region.name, out.refused, out.failed, out.read);
    }
    Outcome cut;
    for (int copyNo = 0; copyNo < 16; copyNo++) {
      const size_t length = copyNo % 2 == 0 ? (random() % (image.size() / kPageSize)) * kPageSize
                                            : random() % image.size();
      tryCopy(std::vector<char>(image.begin(), image.begin() + std::ptrdiff_t(length)),
              (clean ? "clean cut at " : "dirty cut at ") + std::to_string(length), cut);
    }
    EXPECT_EQ(cut.faults, std::vector<std::string>());
    EXPECT_EQ(cut.read, 0) << "a cut file is never opened";
    std::printf("%s cut short: %d refused at open, %d stopped by an engine error, %d read\n", clean ? "clean" : "dirty",
                cut.refused, cut.failed, cut.read);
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
