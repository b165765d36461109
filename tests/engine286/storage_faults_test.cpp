// The commit under disk faults: power cuts at every step of a commit (any
// subset of the pages written since the last sync may have reached the disk),
// failed syncs and a full disk, with the caller going on after each error.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/mman.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine286/database.h"
#include "engine286/database_internal.h"
#include "engine286/describers.h"
#include "engine286/insert_record.h"
#include "engine286/mapped_file.h"
#include "engine286/query.h"
#include "engine286/typed_cursor.h"
#include "storage_support.h"
#include "table_support.h"
#include "error_lines.h"
#include "temp_dir.h"

using namespace dbLayout;

namespace {

struct CutProduct {
  const char* code = "";
  real8 stock = 0;
  static dbTableDescriptor dbDescriptor;
  static dbFieldDescriptor* describeFields() {
    return dbFieldList(DB_FIELD(CutProduct, code, HASHED), DB_FIELD(CutProduct, stock, 0));
  }
};
DB_REGISTER(CutProduct);

struct CutItem {
  int4 sale = 0;
  dbReference<CutProduct> product;
  real8 quantity = 0;
  static dbTableDescriptor dbDescriptor;
  static dbFieldDescriptor* describeFields() {
    return dbFieldList(DB_FIELD(CutItem, sale, 0), DB_FIELD(CutItem, product, 0), DB_FIELD(CutItem, quantity, 0));
  }
};
DB_REGISTER(CutItem);

struct CutSale {
  int4 number = 0;
  int4 stamp = 0;
  dbArray<dbReference<CutItem>> items;
  const char* remark = "";
  static dbTableDescriptor dbDescriptor;
  static dbFieldDescriptor* describeFields() {
    return dbFieldList(DB_FIELD(CutSale, number, HASHED), DB_FIELD(CutSale, stamp, INDEXED),
                       DB_FIELD(CutSale, items, 0), DB_FIELD(CutSale, remark, 0));
  }
};
DB_REGISTER(CutSale);

constexpr int kProducts = 12;
constexpr int kLines = 3;

std::string code(int k) { return "C" + std::to_string(k); }
int productOf(int sale, int line) { return (sale * kLines + line) % kProducts; }

// A small shop on a real database file: products, sales of three lines that
// take stock, and removal of sales.
struct Shop {
  dbDatabase db;
  std::string file;
  explicit Shop(std::string name, size_t indexSize = 8194)
      : db(dbDatabase::dbAllAccess, 0, 1 << 20, indexSize, 1), file(std::move(name)) {}
  ~Shop() { db.close(); }
  bool open() { return db.openFile("shop", file.c_str()); }

  void addProducts() {
    for (int k = 0; k < kProducts; k++) {
      std::string c = code(k);
      CutProduct p;
      p.code = c.c_str();
      p.stock = 1000;
      insertRecord(p);
    }
  }

  oid_t product(int k) {
    dbCursor<CutProduct> c;
    dbQuery q;
    q.appendText("code=").bindText(code(k));
    return c.selectByQuery(q) == 1 ? c.currentOid : 0;
  }

  void sale(int number, size_t remarkSize = 0) {
    std::string remark(remarkSize, char('a' + number % 26));
    dbReference<CutItem> lines[kLines];
    for (int k = 0; k < kLines; k++) {
      CutItem it;
      it.sale = number;
      it.product = dbReference<CutProduct>(product(productOf(number, k)));
      it.quantity = 1;
      lines[k] = insertRecord(it);
      dbCursor<CutProduct> p(cursorWritable);
      p.moveTo(it.product);
      p.record.stock -= 1;
      p.storeCurrent();
    }
    CutSale s;
    s.number = number;
    s.stamp = 1000 + number;
    s.items.assign(lines, kLines);
    s.remark = remark.c_str();
    insertRecord(s);
  }

  void removeSale(int number) {
    dbCursor<CutSale> s(cursorWritable);
    dbQuery q;
    q.appendText("number=").appendInt4(&number);
    if (s.selectByQuery(q) != 1) return;
    std::vector<oid_t> items;
    for (size_t k = 0; k < s.record.items.length(); k++) items.push_back(s.record.items[k].getOid());
    s.removeCurrent();
    dbCursor<CutItem> it(cursorWritable);
    for (oid_t id : items) {
      it.moveTo(dbReference<CutItem>(id));
      dbCursor<CutProduct> p(cursorWritable);
      p.moveTo(it.record.product);
      p.record.stock += 1;
      p.storeCurrent();
      it.removeCurrent();
    }
  }
};

// What the database holds, read through the row lists and both indexes, with
// its inner consistency checked: every line belongs to its sale, stock matches
// the lines, every sale is found once by its number and the date index lists
// every sale. A fault is described in the text.
struct Contents {
  std::vector<int> sales;  // sale numbers in row order, sorted afterwards
  std::string problem;
  std::string text;
};

Contents read(dbDatabase& db, bool auditSpace = true) {
  Contents out;
  try {
    std::map<oid_t, double> taken;
    dbCursor<CutSale> s;
    std::string remarks;
    if (s.selectAll() > 0) {
      do {
        out.sales.push_back(s.record.number);
        remarks += std::to_string(std::strlen(s.record.remark)) + ",";
        if (s.record.items.length() != size_t(kLines)) out.problem += "sale without its lines;";
        for (size_t k = 0; k < s.record.items.length(); k++) {
          dbCursor<CutItem> it;
          it.moveTo(s.record.items[k]);
          if (it.record.sale != s.record.number) out.problem += "line of another sale;";
          taken[it.record.product.getOid()] += it.record.quantity;
        }
      } while (s.fetchNext() != nullptr);
    }
    std::vector<int> sorted = out.sales;
    std::sort(sorted.begin(), sorted.end());
    if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) out.problem += "a sale stored twice;";
    for (int n : sorted) {
      dbCursor<CutSale> one;
      dbQuery q;
      q.appendText("number=").appendInt4(&n);
      if (one.selectByQuery(q) != 1) out.problem += "hash index misses sale " + std::to_string(n) + ";";
    }
    dbCursor<CutSale> byDate;
    int4 low = 0, high = 1 << 30;
    dbQuery q;
    q.appendText("stamp between ").appendInt4(&low).appendText(" and ").appendInt4(&high).appendText(" order by stamp");
    if (byDate.selectByQuery(q) != int(sorted.size())) out.problem += "date index differs from the rows;";
    dbCursor<CutItem> items;
    if (items.selectAll() != int(sorted.size()) * kLines) out.problem += "stray lines;";
    dbCursor<CutProduct> p;
    std::string stock;
    if (p.selectAll() > 0) {
      do {
        if (p.record.stock + taken[p.currentOid] != 1000) out.problem += "stock differs from the lines;";
        stock += std::to_string(p.record.stock) + ",";
      } while (p.fetchNext() != nullptr);
    }
    out.sales = sorted;
    out.text = "sales:";
    for (int n : sorted) out.text += std::to_string(n) + ",";
    out.text += " remarks:" + remarks + " stock:" + stock;
    db.commit();
    if (!auditSpace) return out;
    if (!db.acquireLock(dbDatabase::readLock)) {
      out.problem += "no read lock;";
    } else {
      std::string audit = storagetest::auditSpace(db);
      if (!audit.empty()) out.problem += "space audit: " + audit + ";";
      db.commit();
    }
  } catch (const dbException& e) {
    out.problem += "engine error " + std::to_string(e.getErrCode()) + ";";
  }
  return out;
}

// Opens a file image as a database and reads it.
Contents reopen(const std::string& file) {
  Shop shop(file);
  if (!shop.open()) {
    Contents c;
    c.problem = "open refused";
    return c;
  }
  return read(shop.db);
}

// ---------------------------------------------------------------- the disk model

// What a disk holds when the power goes: the image as it stood at the last
// completed sync, plus any subset of the 4 KiB pages written since (each with
// its content at the moment of the cut). The file's size is the synced one or
// the current one.
struct Cut {
  std::shared_ptr<const std::vector<char>> synced;
  std::vector<std::pair<size_t, std::vector<char>>> written;  // page number, content
  size_t size = 0;
  int commit = 0;
  int step = 0;

  std::vector<char> image(std::mt19937& rng, int mode) const {
    // mode 0: nothing written reached the disk; 1: everything; 2: a random subset.
    size_t sz = mode == 0 ? synced->size() : mode == 1 ? size : (rng() % 2 ? size : synced->size());
    std::vector<char> out(*synced);
    out.resize(sz, 0);
    for (const auto& [page, bytes] : written) {
      if (mode == 0 || (mode == 2 && rng() % 2 == 0)) continue;
      if ((page + 1) * kPageSize > sz) continue;
      std::memcpy(out.data() + page * kPageSize, bytes.data(), kPageSize);
    }
    return out;
  }
};

// Watches the syncs of the database under test (the seam sees every mapped
// file): keeps the synced image, takes cuts on request, and can fail a chosen
// sync or extension.
//
// The seam only announces a sync; what makes pages durable is the system call
// that follows it, which the functions below intercept. So the synced image
// takes only what that call covers: with its flags asking for a synchronous
// write, the pages of its range. Every page written since the last barrier
// that a call leaves out, and a call that does not wait for the disk, is also
// noted in `syncFaults`.
struct DiskModel : dbMappedFileSeam {
  const char* base = nullptr;
  const dbMappedFile* file = nullptr;  // the watched file, known from its first sync
  std::shared_ptr<const std::vector<char>> synced;
  int syncs = 0, extensions = 0, barriers = 0;
  int failSync = -1, failExtension = -1;  // 0-based number of the sync, or of the growth, to fail
  size_t capacity = SIZE_MAX;             // the largest file the disk holds
  size_t refusedSize = 0, refusedFrom = 0;  // the last extension refused, and the size it would have grown
  int syncError = EIO;
  std::vector<Cut> cuts;
  std::vector<std::string> syncFaults;
  int commit = 0;
  bool failed = false;

  DiskModel();
  ~DiskModel() override;

  void watch(dbDatabase& db) {
    base = dbInternal(db).baseAddress();
    synced = std::make_shared<std::vector<char>>(base, base + db.fileSize());
  }

  int beforeSync(const dbMappedFile& f) override {
    if (base == nullptr || f.base() != base) return 0;
    file = &f;
    if (syncs++ == failSync) {
      failed = true;
      take(f, -1);
      return syncError;
    }
    return 0;
  }
  // A growth that failed may be tried again with less: that is the same
  // growth, and a failing one fails each of its tries.
  int beforeExtend(const dbMappedFile& f, size_t newSize) override {
    if (base == nullptr || f.base() != base) return 0;
    const bool retry = refusedSize != 0 && f.size() == refusedFrom && newSize < refusedSize;
    if (!retry) extensions++;
    refusedSize = 0;
    if (extensions - 1 == failExtension || newSize > capacity) {
      failed = true;
      refusedSize = newSize;
      refusedFrom = f.size();
      return ENOSPC;
    }
    return 0;
  }

  // A sync call on [from, from + length) of the watched image (the whole
  // file for a file sync): the pages it covers become durable.
  void barrier(const char* from, size_t length, bool waits) {
    if (base == nullptr || file == nullptr || from < base || from >= base + dbMappedFile::kReservedSpace) return;
    barriers++;
    if (!waits) {
      syncFaults.push_back("sync " + std::to_string(barriers) + " does not wait for the disk");
      return;
    }
    const size_t size = file->size();
    const size_t first = size_t(from - base) / kPageSize;
    const size_t end = (size_t(from - base) + length + kPageSize - 1) / kPageSize;
    auto next = std::make_shared<std::vector<char>>(*synced);
    next->resize(size, 0);
    for (size_t page = 0; page * kPageSize < size; page++) {
      const char* now = base + page * kPageSize;
      if (std::memcmp(now, next->data() + page * kPageSize, kPageSize) == 0) continue;
      if (page < first || page >= end) {
        syncFaults.push_back("sync " + std::to_string(barriers) + " leaves out page " + std::to_string(page));
        continue;
      }
      std::memcpy(next->data() + page * kPageSize, now, kPageSize);
    }
    synced = std::move(next);
  }

  void take(const dbMappedFile& f, int step) {
    Cut cut;
    cut.synced = synced;
    cut.size = f.size();
    cut.commit = commit;
    cut.step = step;
    const char* now = f.base();
    static const std::vector<char> zero(kPageSize, 0);
    for (size_t page = 0; page * kPageSize < cut.size; page++) {
      const char* was = (page + 1) * kPageSize <= synced->size() ? synced->data() + page * kPageSize : zero.data();
      if (std::memcmp(now + page * kPageSize, was, kPageSize) != 0) {
        cut.written.emplace_back(page, std::vector<char>(now + page * kPageSize, now + (page + 1) * kPageSize));
      }
    }
    cuts.push_back(std::move(cut));
  }
};

// The model whose file the intercepted sync calls below report to.
DiskModel* syncWatcher = nullptr;
DiskModel::DiskModel() {
  dbMappedFile::seam = this;
  syncWatcher = this;
}
DiskModel::~DiskModel() {
  dbMappedFile::seam = nullptr;
  syncWatcher = nullptr;
}

DiskModel* model = nullptr;
const dbMappedFile* watchedFile = nullptr;
void takeCutAtStep(CommitStep step) {
  if (model != nullptr && watchedFile != nullptr) model->take(*watchedFile, int(step));
}

// The mapped file of a database, found through the seam's first sync.
struct FileFinder : dbMappedFileSeam {
  const dbMappedFile* file = nullptr;
  int beforeSync(const dbMappedFile& f) override {
    file = &f;
    return 0;
  }
};

const dbMappedFile* mappedFileOf(dbDatabase& db) {
  FileFinder finder;
  dbMappedFileSeam* old = dbMappedFile::seam;
  dbMappedFile::seam = &finder;
  dbInternal(db).flushImage();
  dbMappedFile::seam = old;
  return finder.file;
}

// Opens the shop, stocks its products and watches its syncs from there on.
bool openStocked(Shop& shop, DiskModel& disk) {
  if (!shop.open()) return false;
  shop.addProducts();
  shop.db.commit();
  disk.watch(shop.db);
  return true;
}

// ---------------------------------------------------------------- power cuts

TEST(PowerCut, EveryStepOfEveryCommitReopensToTheLastCommitOrTheOneInFlight) {
  qbtest::TempDir dir;
  std::vector<std::string> states;  // contents after each commit, as text
  DiskModel disk;
  {
    Shop shop("shop.vxl");
    ASSERT_TRUE(shop.open());
    shop.addProducts();
    shop.db.commit();
    states.push_back(read(shop.db).text);
    watchedFile = mappedFileOf(shop.db);
    disk.watch(shop.db);
    model = &disk;
    dbDatabaseInternal::commitStepHook = takeCutAtStep;
    // Each commit is one kind of change: single sales, a batch that grows the
    // object index, a sale whose remark grows the file and its bitmap, removals
    // that free space and ids, and a sale that reuses them.
    std::vector<std::function<void()>> commits = {
        [&] { shop.sale(0); },
        [&] { shop.sale(1); },
        [&] { shop.sale(2, 300); },
        [&] { for (int n = 100; n < 500; n++) shop.sale(n); },
        [&] { shop.sale(3, 1500000); },
        [&] { shop.removeSale(1); shop.removeSale(150); },
        [&] { shop.sale(4); },
    };
    for (size_t k = 0; k < commits.size(); k++) {
      disk.commit = int(k) + 1;
      commits[k]();
      shop.db.commit();
      states.push_back(read(shop.db).text);
      // A rolled-back transaction in between leaves no trace.
      shop.sale(90000 + int(k));
      shop.db.rollback();
    }
    dbDatabaseInternal::commitStepHook = nullptr;
    model = nullptr;
    disk.base = nullptr;
  }
  ASSERT_FALSE(disk.cuts.empty());
  std::mt19937 rng(14);
  std::set<int> stepsSeen;
  for (const Cut& cut : disk.cuts) {
    stepsSeen.insert(cut.step);
    for (int trial = 0; trial < 6; trial++) {
      SCOPED_TRACE("commit " + std::to_string(cut.commit) + " step " + std::to_string(cut.step) + " trial " +
                   std::to_string(trial));
      storagetest::writeFile("cut.vxl", cut.image(rng, trial < 2 ? trial : 2));
      Contents c = reopen("cut.vxl");
      ASSERT_EQ(c.problem, "");
      const std::string& before = states[size_t(cut.commit) - 1];
      const std::string& after = states[size_t(cut.commit)];
      // Until the switch is synced the file names the last commit; after it
      // the new one; while the switch is unsynced, either.
      if (cut.step <= int(CommitStep::HeaderSwitched)) {
        EXPECT_EQ(c.text, before);
      } else if (cut.step > int(CommitStep::SwitchFlushed)) {
        EXPECT_EQ(c.text, after);
      } else {
        EXPECT_TRUE(c.text == before || c.text == after) << c.text;
      }
    }
  }
  EXPECT_EQ(stepsSeen.size(), static_cast<size_t>(CommitStep::LocksReleased)) << "a cut at every step";
  EXPECT_EQ(disk.syncFaults, std::vector<std::string>());
}

// ---------------------------------------------------------------- syncs

// Each sync the engine announces is a real call that waits for the disk and
// covers every page written since the one before: sales, sales that grow the
// file, and removals.
TEST(Syncs, ADurableCommitSyncsTwiceAndEachSyncCoversEveryPageWrittenSinceTheLast) {
  qbtest::TempDir dir;
  Shop shop("shop.vxl");
  DiskModel disk;
  ASSERT_TRUE(openStocked(shop, disk));
  for (int n = 0; n < 20; n++) {
    shop.sale(n, n % 5 == 4 ? 400000 : 0);
    if (n % 7 == 6) shop.removeSale(n - 3);
    shop.db.commit();
  }
  EXPECT_EQ(disk.syncs, 40);
  EXPECT_EQ(disk.barriers, 40);
  EXPECT_EQ(disk.syncFaults, std::vector<std::string>());
  // A commit with nothing to write syncs nothing.
  shop.db.commit();
  EXPECT_EQ(disk.syncs, 40);
  EXPECT_GT(shop.db.fileSize(), 1u << 20) << "sales grew the file";
}

// The caller of a failing database goes on as the program's exception box
// lets it: every error is answered with a rollback and the next sale; once
// in a while the program is restarted (close and open).
struct Sales {
  std::vector<int> acknowledged, refused;
  std::vector<std::string> errors;
};

Sales sellThrough(Shop& shop, int from, int to, size_t remark = 0) {
  Sales run;
  for (int n = from; n < to; n++) {
    try {
      shop.sale(n, remark);
      shop.db.commit();
      run.acknowledged.push_back(n);
    } catch (const dbException& e) {
      run.refused.push_back(n);
      run.errors.push_back(std::to_string(e.getErrCode()) + ":" + std::to_string(e.getArg()));
      shop.db.rollback();
    }
  }
  return run;
}

void expectHolds(const Contents& c, const std::vector<int>& acknowledged, int attemptedBelow) {
  EXPECT_EQ(c.problem, "");
  std::set<int> present(c.sales.begin(), c.sales.end());
  for (int n : acknowledged) EXPECT_TRUE(present.count(n)) << "acknowledged sale " << n << " lost";
  for (int n : c.sales) EXPECT_LT(n, attemptedBelow);
}

TEST(FailedSync, EachSyncFailingInTurnLosesNothingAcknowledgedAndStopsChangesUntilReopened) {
  for (int failAt = 0; failAt < 16; failAt++) {
    SCOPED_TRACE("failing sync " + std::to_string(failAt));
    qbtest::TempDir dir;
    std::vector<int> acknowledged;
    DiskModel disk;
    {
      Shop shop("shop.vxl");
      ASSERT_TRUE(openStocked(shop, disk));
      disk.failSync = failAt;
      Sales first = sellThrough(shop, 0, 10);
      acknowledged = first.acknowledged;
      if (disk.failed) {
        // The failing commit and every later one report the error; the file
        // takes no change until it is reopened.
        ASSERT_FALSE(first.refused.empty());
        EXPECT_EQ(first.refused.back(), 9);
        for (size_t k = 1; k < first.refused.size(); k++) EXPECT_EQ(first.refused[k], first.refused[k - 1] + 1);
        EXPECT_EQ(first.errors.front(), std::to_string(fileFault) + ":" + std::to_string(EIO));
        EXPECT_NE(shop.db.flushError(), 0);
        // Reads still work: they show what the header in memory names, the
        // acknowledged sales and at most the one whose commit failed after
        // its switch.
        Contents now = read(shop.db);
        EXPECT_EQ(now.problem, "");
        std::vector<int> shown(now.sales.begin(), now.sales.begin() + std::min(now.sales.size(), acknowledged.size()));
        EXPECT_EQ(shown, acknowledged);
        EXPECT_LE(now.sales.size(), acknowledged.size() + 1);
      } else {
        EXPECT_TRUE(first.refused.empty());
      }
    }
    // The header was not written after the failure, and any disk the failure
    // left (the last sync plus any subset of the pages written since) reopens
    // to the acknowledged sales, the failed one at most in addition.
    if (disk.failed) {
      ASSERT_EQ(disk.cuts.size(), 1u);
      std::vector<char> now = storagetest::readFile("shop.vxl");
      std::mt19937 rng(failAt);
      std::vector<char> atFailure = disk.cuts[0].image(rng, 1);
      EXPECT_EQ(std::memcmp(now.data(), atFailure.data(), kPageSize), 0) << "the header changed after the failure";
      disk.base = nullptr;
      for (int trial = 0; trial < 6; trial++) {
        storagetest::writeFile("cut.vxl", disk.cuts[0].image(rng, trial < 2 ? trial : 2));
        Contents c = reopen("cut.vxl");
        expectHolds(c, acknowledged, int(acknowledged.size()) + 1 + (acknowledged.empty() ? 0 : acknowledged.back()));
        EXPECT_LE(c.sales.size(), acknowledged.size() + 1);
      }
    }
    disk.base = nullptr;
    // Reopened, the file works again: later sales are kept.
    {
      Shop shop("shop.vxl");
      ASSERT_TRUE(shop.open());
      EXPECT_EQ(shop.db.flushError(), 0);
      Sales second = sellThrough(shop, 10, 14);
      EXPECT_TRUE(second.refused.empty());
      acknowledged.insert(acknowledged.end(), second.acknowledged.begin(), second.acknowledged.end());
    }
    Contents c = reopen("shop.vxl");
    expectHolds(c, acknowledged, 14);
    EXPECT_LE(c.sales.size(), acknowledged.size() + 1);
  }
}

TEST(FullDisk, EachExtensionFailingInTurnFailsItsTransactionAlone) {
  // Sales with long remarks grow the file three times.
  for (int failAt = 0; failAt < 3; failAt++) {
    SCOPED_TRACE("failing extension " + std::to_string(failAt));
    qbtest::TempDir dir;
    std::vector<int> acknowledged;
    DiskModel disk;
    {
      Shop shop("shop.vxl");
      ASSERT_TRUE(openStocked(shop, disk));
      disk.failExtension = failAt;
      Sales run = sellThrough(shop, 0, 30, 200000);
      EXPECT_TRUE(disk.failed);
      ASSERT_EQ(run.refused.size(), 1u);
      EXPECT_EQ(run.errors[0], std::to_string(fileFault) + ":" + std::to_string(ENOSPC));
      acknowledged = run.acknowledged;
      // The failed sale is not there; every sale after it is.
      Contents now = read(shop.db);
      EXPECT_EQ(now.problem, "");
      EXPECT_EQ(now.sales, acknowledged);
      disk.base = nullptr;
    }
    Contents c = reopen("shop.vxl");
    EXPECT_EQ(c.problem, "");
    EXPECT_EQ(c.sales, acknowledged);
  }
}

// A disk with room for a little more than the file: once the file can no
// longer double, it grows by what each sale needs (rounded up to the
// extension quantum, 1 MiB here), and sales go on until the disk is full.
TEST(FullDisk, AFileThatCannotDoubleGrowsByWhatItNeeds) {
  qbtest::TempDir dir;
  std::vector<int> acknowledged;
  DiskModel disk;
  {
    Shop shop("shop.vxl");
    ASSERT_TRUE(openStocked(shop, disk));
    disk.capacity = 6u << 20;
    Sales run = sellThrough(shop, 0, 40, 200000);
    acknowledged = run.acknowledged;
    // Doubling from 4 MiB no longer fits; 5 and 6 MiB do.
    EXPECT_EQ(shop.db.fileSize(), 6u << 20);
    ASSERT_FALSE(run.refused.empty());
    for (const std::string& e : run.errors) EXPECT_EQ(e, std::to_string(fileFault) + ":" + std::to_string(ENOSPC));
    EXPECT_GE(acknowledged.size(), 25u) << "the sales fill the disk, not half of it";
    disk.base = nullptr;
  }
  Contents c = reopen("shop.vxl");
  EXPECT_EQ(c.problem, "");
  EXPECT_EQ(c.sales, acknowledged);
}

// The freeing of replaced space inside a commit takes bitmap page copies,
// which may need the file to grow after the writer has already let readers
// in. The hook makes that step ask for more space than the file has.
dbDatabase* growingDb = nullptr;
void growWhileFreeing(CommitStep step) {
  if (step == CommitStep::ReplacedFreed && growingDb != nullptr) {
    dbInternal(*growingDb).allocateSpace(growingDb->fileSize());
  }
}

TEST(FullDisk, AFailedExtensionInsideTheCommitLeavesLaterCommitsDurable) {
  qbtest::TempDir dir;
  storagetest::BareDatabase db;
  ASSERT_TRUE(db.openFile("t", "t.vxl"));
  ASSERT_TRUE(db.acquireLock(dbDatabase::writeLock));
  oid_t victim = storagetest::newRow(db, 64, 'v');
  db.commit();
  DiskModel disk;
  disk.watch(db);
  disk.failExtension = 0;
  ASSERT_TRUE(db.acquireLock(dbDatabase::writeLock));
  storagetest::removeRow(db, victim);
  growingDb = &db;
  dbDatabaseInternal::commitStepHook = growWhileFreeing;
  try {
    db.commit();
    ADD_FAILURE() << "the commit needed to grow the file";
  } catch (const dbException& e) {
    EXPECT_EQ(e.getErrCode(), fileFault);
    EXPECT_EQ(e.getArg(), ENOSPC);
  }
  dbDatabaseInternal::commitStepHook = nullptr;
  growingDb = nullptr;
  ASSERT_TRUE(disk.failed);
  db.rollback();
  // The row is still there, and every later commit is written.
  ASSERT_TRUE(db.acquireLock(dbDatabase::readLock));
  EXPECT_EQ(storagetest::fillOf(db, victim), 'v');
  db.commit();
  const int syncs = disk.syncs;
  std::vector<oid_t> later;
  for (int k = 0; k < 5; k++) {
    ASSERT_TRUE(db.acquireLock(dbDatabase::writeLock));
    later.push_back(storagetest::newRow(db, 48, char('a' + k)));
    db.commit();
  }
  EXPECT_EQ(disk.syncs, syncs + 10);
  ASSERT_TRUE(db.acquireLock(dbDatabase::writeLock));
  storagetest::removeRow(db, victim);
  db.commit();
  disk.base = nullptr;
  db.close();
  ASSERT_TRUE(db.openFile("t", "t.vxl"));
  ASSERT_TRUE(db.acquireLock(dbDatabase::readLock));
  for (int k = 0; k < 5; k++) EXPECT_EQ(storagetest::fillOf(db, later[size_t(k)]), char('a' + k));
  EXPECT_NE(dbInternal(db).committedIndex()[victim] & kFreeEntry, 0u);
  EXPECT_EQ(storagetest::auditSpace(db), "");
  db.commit();
}

// ---------------------------------------------------------------- a damaged bitmap

// One byte of the space bitmap cleared over a live structure of a cleanly
// closed shop. The open refuses the file, or the first sale that would be
// placed over live space is refused as a damaged file, or sales go on where
// the damage does not reach; in every case nothing crashes and every earlier
// sale is still there, whole.
TEST(DamagedBitmap, AByteClearedOverALiveStructureLosesNoEarlierSale) {
  qbtest::TempDir dir;
  struct Place {
    const char* what;
    uint64_t quantum;  // a quantum of the structure; its whole bitmap byte is cleared
  };
  std::vector<Place> places;
  Contents before;
  {
    Shop shop("shop.vxl");
    ASSERT_TRUE(shop.open());
    shop.addProducts();
    shop.db.commit();
    for (int n = 0; n < 60; n++) {
      shop.sale(n, 300);  // rows of more than twenty quanta
      if (n % 10 == 9) shop.db.commit();
    }
    shop.removeSale(7);
    shop.db.commit();
    before = read(shop.db);
    ASSERT_EQ(before.problem, "");
    ASSERT_TRUE(shop.db.acquireLock(dbDatabase::readLock));
    dbDatabaseInternal& in = dbInternal(shop.db);
    auto at = [&](oid_t id) { return uint64_t(in.objectEntry(id) & ~kInternalBits) / kQuantum; };
    const int c = int(in.header(kHdrCurrentRoot));
    dbCursor<CutSale> sales;
    ASSERT_GT(sales.selectAll(), 0);
    const oid_t early = sales.currentOid;
    places = {
        {"the header", 0},
        {"the committed object index", in.root(c, kRootIndexOffset) / kQuantum + 100},
        {"the working object index", in.root(c, kRootShadowIndexOffset) / kQuantum + 100},
        {"a bitmap page", at(kFirstBitmapPageId) + 100},
        {"the metatable", at(kMetatableId)},
        {"a hash index", at(CutSale::dbDescriptor.findField("number")->hashTable)},
        {"a tree index node", at(tabletest::treeRoot(shop.db, CutSale::dbDescriptor.findField("stamp"))) + 8},
        {"the start of a sale row", at(early)},
        {"the inside of a sale row", at(early) + 8},
        {"the inside of the first row of the file", at(kMetatableId) + 8},
        {"a product row", at(shop.product(0))},
    };
    shop.db.commit();
  }
  const std::vector<char> image = storagetest::readFile("shop.vxl");
  const char* outcomes[] = {"refused at open", "first sale refused as damaged", "sales kept"};
  for (const Place& place : places) {
    SCOPED_TRACE(place.what);
    std::vector<char> copy = image;
    const uint32_t index = storagetest::u32(copy, rootField(int(storagetest::u32(copy, kHdrCurrentRoot)), kRootIndexOffset));
    const uint32_t page = kFirstBitmapPageId + uint32_t(place.quantum / kQuantaPerBitmapPage);
    const uint32_t bitmap = storagetest::u32(copy, index + 4 * page) & ~kInternalBits;
    copy[bitmap + place.quantum % kQuantaPerBitmapPage / 8] = 0;
    storagetest::writeFile("damaged.vxl", copy);
    ::unlink("damaged.vxl.lock");
    // 0, 1, 2: the outcomes above; 10 and up: a fault; a signal: 128 and up.
    const int rc = storagetest::waitChild(storagetest::runChild([&] {
      int outcome = 0;
      std::vector<int> acknowledged;
      {
        Shop shop("damaged.vxl");
        if (!shop.open()) return 0;
        Sales run = sellThrough(shop, 1000, 1020);
        for (const std::string& e : run.errors) {
          if (e.rfind(std::to_string(checkFailed) + ":", 0) != 0) return 10;
        }
        acknowledged = run.acknowledged;
        outcome = run.refused.empty() ? 2 : 1;
      }
      Shop shop("damaged.vxl");
      if (!shop.open()) return 11;
      Contents after = read(shop.db, false);
      if (!after.problem.empty()) return 12;
      if (acknowledged.empty()) return after.text == before.text ? outcome : 13;
      std::set<int> present(after.sales.begin(), after.sales.end());
      for (int n : before.sales) if (!present.count(n)) return 14;
      for (int n : acknowledged) if (!present.count(n)) return 15;
      return outcome;
    }));
    EXPECT_LE(rc, 2) << "10 a sale failed otherwise than as damage, 11 no longer opens, 12 inconsistent, 13 and 14 "
                        "an earlier sale changed or lost, 15 an acknowledged sale lost, 128+ a signal";
    std::printf("%s: %s\n", place.what, rc <= 2 ? outcomes[rc] : std::to_string(rc).c_str());
    if (rc == 0) {
      EXPECT_EQ(storagetest::readFile("damaged.vxl"), copy) << "a refused file is left as it is";
    }
  }
}

// A place in a region not yet audited is checked against the committed rows
// around it. The inside of a row that the bitmap shows free is refused as
// damage before anything is written there, also when the region's rows were
// never read whole (a region that took other places since the open).
TEST(DamagedBitmap, APlaceInsideACommittedRowIsRefusedBeforeItsRegionIsReadWhole) {
  qbtest::TempDir dir;
  offs_t bigAt = 0;
  oid_t big = 0;
  {
    storagetest::BareDatabase db;
    ASSERT_TRUE(db.openFile("t", "t.vxl"));
    ASSERT_TRUE(db.acquireLock(dbDatabase::writeLock));
    // Rows over five regions, packed: the only free space is past them.
    for (int k = 0; k < 300; k++) storagetest::newRow(db, 4000, 'a');
    big = storagetest::newRow(db, 20000, 'b');
    for (int k = 0; k < 300; k++) storagetest::newRow(db, 4000, 'c');
    db.commit();
    bigAt = dbInternal(db).objectEntry(big);
    db.close();
  }
  // 512 quanta inside the big row shown free: more than any hole before it.
  std::vector<char> copy = storagetest::readFile("t.vxl");
  const uint64_t freed = (uint64_t(bigAt) / kQuantum + 64 + 7) / 8 * 8;
  const uint32_t index = storagetest::u32(copy, rootField(int(storagetest::u32(copy, kHdrCurrentRoot)), kRootIndexOffset));
  const uint32_t page = kFirstBitmapPageId + uint32_t(freed / kQuantaPerBitmapPage);
  const uint32_t bitmap = storagetest::u32(copy, index + 4 * page) & ~kInternalBits;
  for (uint64_t q = freed; q < freed + 512; q += 8) copy[bitmap + q % kQuantaPerBitmapPage / 8] = 0;
  storagetest::writeFile("damaged.vxl", copy);

  qbtest::ErrorLines errors;
  storagetest::BareDatabase db;
  ASSERT_TRUE(db.openFile("t", "damaged.vxl"));
  ASSERT_TRUE(db.acquireLock(dbDatabase::writeLock));
  // A first place takes an earlier hole (its region is read whole); the copy
  // of a bitmap page, or then a row too large for the other holes, fits first
  // into the space shown free.
  try {
    dbInternal(db).allocateSpace(3000);
    const oid_t row = storagetest::newRow(db, 6000, 'z');
    ADD_FAILURE() << "nothing refused; the row went to " << dbInternal(db).objectEntry(row);
  } catch (const dbException& e) {
    EXPECT_EQ(e.getErrCode(), int(checkFailed));
    const std::string found = "the space bitmap shows the row at " + std::to_string(bigAt) + " (20000 bytes) free";
    EXPECT_NE(std::string(e.what()).find(found), std::string::npos) << e.what();
  }
  db.rollback();
  for (uint32_t at = kRowFrameSize; at < 20000; at += 500) ASSERT_EQ(db.objectAddress(big)[at], 'b') << at;
  db.close();
  EXPECT_NE(errors.take(), "");
}

}  // namespace

// The system's sync calls, intercepted for the whole test program: each goes
// on to the real call, and a call on the watched image is reported to its model
// first with the range and flags it was given.
extern "C" int msync(void* address, size_t length, int flags) {
  static const auto real = reinterpret_cast<int (*)(void*, size_t, int)>(::dlsym(RTLD_NEXT, "msync"));
  if (syncWatcher != nullptr) {
    syncWatcher->barrier(static_cast<const char*>(address), length, (flags & MS_SYNC) != 0 && (flags & MS_ASYNC) == 0);
  }
  return real(address, length, flags);
}

extern "C" int fdatasync(int fd) {
  static const auto real = reinterpret_cast<int (*)(int)>(::dlsym(RTLD_NEXT, "fdatasync"));
  if (syncWatcher != nullptr && syncWatcher->file != nullptr && syncWatcher->file->fd() == fd) {
    syncWatcher->barrier(syncWatcher->base, syncWatcher->file->size(), true);
  }
  return real(fd);
}
