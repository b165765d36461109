// The engine against SQLite on the program's own workload, in one run:
//   BulkSales         insert N sale orders with 5 lines each in one transaction, commit
//   SmallSales        M separate sales (an order, 5 lines, 5 product updates, commit),
//                     durable commits on both sides (SQLite: WAL, synchronous=FULL)
//   ProductLookup     L lookups of a product by its indexed number
//   DateRangeSelect   a date range over D sale orders, ordered by date (newest first)
//   ReopenAfterCrash  open a file of about S bytes left open by a process that died
//   SaleLines         a report over the middle tenth of N sale orders: every line of
//                     each order, and the line's product (the engine follows the
//                     references one by one, SQLite joins through an index)
//   DurableSale/MB    one small durable sale at a time, engine and SQLite
//                     alternating in one process, on files first filled to MB
//                     megabytes (8 and 256): time per commit, the disk's flush
//                     requests per commit (when /sys/block/<disk>/stat is
//                     readable), bytes written per commit (/proc/self/io) and
//                     page faults per commit
// Sizes: N=100000 M=1000 L=100000 D=1000000 S=200 MB; QB_BENCH_SCALE=tiny shrinks
// them so that CI runs every case once. Report the ratio engine time / SQLite time.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine286/database.h"
#include "engine286/describers.h"
#include "engine286/insert_record.h"
#include "engine286/query.h"
#include "engine286/typed_cursor.h"
#include "engine286/date_time.h"

namespace {

// The shapes of the program's own records (the fields the workload touches).
struct BenchProduct {
  const char* id;
  const char* name;
  real4 salePrice;
  real8 totalQuantity;
  static dbTableDescriptor dbDescriptor;
  static dbFieldDescriptor* describeFields() {
    return dbFieldList(DB_FIELD(BenchProduct, id, HASHED), DB_FIELD(BenchProduct, name, 0),
                       DB_FIELD(BenchProduct, salePrice, 0), DB_FIELD(BenchProduct, totalQuantity, 0));
  }
};
DB_REGISTER(BenchProduct);

struct BenchSaleItem {
  real4 averagePrice;
  real4 price;
  real4 quantity;
  dbReference<BenchProduct> product;
  const char* option;
  static dbTableDescriptor dbDescriptor;
  static dbFieldDescriptor* describeFields() {
    return dbFieldList(DB_FIELD(BenchSaleItem, averagePrice, 0), DB_FIELD(BenchSaleItem, price, 0),
                       DB_FIELD(BenchSaleItem, quantity, 0), DB_FIELD(BenchSaleItem, product, 0),
                       DB_FIELD(BenchSaleItem, option, 0));
  }
};
DB_REGISTER(BenchSaleItem);

struct BenchSaleOrder {
  int4 id;
  dbDateTime transDate;
  dbArray<dbReference<BenchSaleItem>> saleItems;
  const char* remark;
  int1 discount;
  real4 receive;
  bool cancel;
  static dbTableDescriptor dbDescriptor;
  static dbFieldDescriptor* describeFields() {
    return dbFieldList(DB_FIELD(BenchSaleOrder, id, HASHED), DB_FIELD(BenchSaleOrder, transDate, INDEXED),
                       DB_FIELD(BenchSaleOrder, saleItems, 0), DB_FIELD(BenchSaleOrder, remark, 0),
                       DB_FIELD(BenchSaleOrder, discount, 0), DB_FIELD(BenchSaleOrder, receive, 0),
                       DB_FIELD(BenchSaleOrder, cancel, 0));
  }
};
DB_REGISTER(BenchSaleOrder);

bool tiny() {
  const char* s = std::getenv("QB_BENCH_SCALE");
  return s != nullptr && std::strcmp(s, "tiny") == 0;
}
int64_t size(int64_t full, int64_t small) { return tiny() ? small : full; }

constexpr int kProducts = 2000;
constexpr int kBaseStamp = 1700000000;

struct Folder {
  std::filesystem::path path;
  Folder() {
    char templ[] = "/tmp/qbbench-XXXXXX";
    if (::mkdtemp(templ) == nullptr) std::abort();
    path = templ;
  }
  ~Folder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::string file(const char* name) const { return (path / name).string(); }
};

std::string productId(int k) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "P%06d", k);
  return buf;
}

// Times `work` on a fresh store that `open` makes (untimed) in a new folder.
template <class Open, class Work>
void timedOnFreshStore(benchmark::State& state, Open open, Work work) {
  for (auto _ : state) {
    state.PauseTiming();
    Folder dir;
    {
      auto store = open(dir);
      state.ResumeTiming();
      work(*store);
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
}

// ---------------------------------------------------------------- engine

struct Engine {
  dbDatabase db{dbDatabase::dbAllAccess, 8 << 20, 16 << 20, 64 * 1024, 1};
  std::vector<oid_t> products;
  explicit Engine(const std::string& file) {
    if (!db.openFile("bench", file.c_str())) std::abort();
  }
  ~Engine() { db.close(); }

  void addProducts() {
    std::vector<std::string> ids;
    for (int k = 0; k < kProducts; k++) ids.push_back(productId(k));
    for (int k = 0; k < kProducts; k++) {
      BenchProduct p{};
      p.id = ids[k].c_str();
      p.name = "product";
      p.salePrice = 10 + k % 50;
      p.totalQuantity = 1000;
      products.push_back(insertRecord(p).getOid());
    }
    db.commit();
  }

  void sale(int number, int stamp) {
    BenchSaleOrder o{};
    o.id = number;
    o.transDate = dbDateTime(stamp);
    o.remark = "";
    dbReference<BenchSaleItem> lines[5];
    for (int k = 0; k < 5; k++) {
      BenchSaleItem it{};
      it.price = 12.5f;
      it.quantity = 1;
      it.product = dbReference<BenchProduct>(products[static_cast<size_t>(number * 5 + k) % products.size()]);
      it.option = "";
      lines[k] = insertRecord(it);
    }
    o.saleItems.assign(lines, 5);
    insertRecord(o);
  }

  void sellWithStock(int number, int stamp) {
    sale(number, stamp);
    dbCursor<BenchProduct> c(cursorWritable);
    for (int k = 0; k < 5; k++) {
      c.moveTo(dbReference<BenchProduct>(products[static_cast<size_t>(number * 5 + k) % products.size()]));
      c.record.totalQuantity -= 1;
      c.storeCurrent();
    }
    db.commit();
  }
};

std::unique_ptr<Engine> freshEngine(const Folder& dir) {
  auto e = std::make_unique<Engine>(dir.file("bench.vxl"));
  e->addProducts();
  return e;
}

void BM_Engine_BulkSales(benchmark::State& state) {
  int64_t n = size(100000, 200);
  timedOnFreshStore(state, freshEngine, [n](Engine& e) {
    for (int64_t k = 0; k < n; k++) e.sale(static_cast<int>(k), kBaseStamp + static_cast<int>(k));
    e.db.commit();
  });
  state.counters["orders"] = static_cast<double>(n);
}

void BM_Engine_SmallSales(benchmark::State& state) {
  int64_t m = size(1000, 20);
  timedOnFreshStore(state, freshEngine, [m](Engine& e) {
    for (int64_t k = 0; k < m; k++) e.sellWithStock(static_cast<int>(k), kBaseStamp + static_cast<int>(k));
  });
  state.counters["sales"] = static_cast<double>(m);
}

void BM_Engine_ProductLookup(benchmark::State& state) {
  int64_t l = size(100000, 1000);
  Folder dir;
  Engine e(dir.file("bench.vxl"));
  e.addProducts();
  std::vector<std::string> keys;
  std::mt19937 rng(1);
  for (int64_t k = 0; k < l; k++) keys.push_back(productId(static_cast<int>(rng() % kProducts)));
  double sum = 0;
  for (auto _ : state) {
    dbCursor<BenchProduct> c;
    for (const auto& key : keys) {
      dbQuery q;
      q.appendText("id=");
      q.bindText(key);
      if (c.selectByQuery(q) == 1) sum += c.record.salePrice;
    }
    e.db.commit();
  }
  benchmark::DoNotOptimize(sum);
}

void fillOrders(Engine& e, int64_t d) {
  for (int64_t k = 0; k < d; k++) {
    BenchSaleOrder o{};
    o.id = static_cast<int>(k);
    o.transDate = dbDateTime(kBaseStamp + static_cast<int>((k * 7919) % d) * 60);
    o.remark = "";
    insertRecord(o);
  }
  e.db.commit();
}

void BM_Engine_DateRangeSelect(benchmark::State& state) {
  int64_t d = size(1000000, 2000);
  Folder dir;
  Engine e(dir.file("bench.vxl"));
  fillOrders(e, d);
  int4 from = kBaseStamp + static_cast<int>(d / 4) * 60, till = kBaseStamp + static_cast<int>(d / 2) * 60;
  int64_t found = 0;
  for (auto _ : state) {
    dbCursor<BenchSaleOrder> c;
    dbQuery q;
    q.appendText("transDate.stamp between ").appendInt4(&from).appendText(" and ").appendInt4(&till);
    q.appendText(" and cancel=false order by transDate.stamp desc");
    found = c.selectByQuery(q);
    e.db.commit();
  }
  state.counters["found"] = static_cast<double>(found);
}

void BM_Engine_SaleLines(benchmark::State& state) {
  int64_t n = size(100000, 2000);
  Folder dir;
  Engine e(dir.file("bench.vxl"));
  e.addProducts();
  for (int64_t k = 0; k < n; k++) e.sale(static_cast<int>(k), kBaseStamp + static_cast<int>(k) * 60);
  e.db.commit();
  dbDateTime from(kBaseStamp + static_cast<int>(n * 45 / 100) * 60), till(kBaseStamp + static_cast<int>(n * 55 / 100) * 60);
  int64_t lines = 0;
  double total = 0;
  for (auto _ : state) {
    lines = 0;
    dbCursor<BenchSaleOrder> orders;
    dbCursor<BenchSaleItem> line;
    dbCursor<BenchProduct> product;
    dbQuery q;
    q.assignFragment(dbDateTime::rangeCondition("transDate", from, till)).appendText(" and cancel=false");
    if (orders.selectByQuery(q) > 0) {
      do {
        const auto& items = orders.record.saleItems;
        for (size_t k = 0; k < items.length(); k++) {
          line.moveTo(items[k]);
          product.moveTo(line.record.product);
          total += line.record.price * line.record.quantity + product.record.salePrice;
          lines++;
        }
      } while (orders.fetchNext() != nullptr);
    }
    e.db.commit();
  }
  benchmark::DoNotOptimize(total);
  state.counters["lines"] = static_cast<double>(lines);
}

// A child process fills the file, commits, changes more without committing and
// dies; the timed part is the open that recovers the file.
void crashFill(const std::string& file, int64_t orders) {
  pid_t pid = ::fork();
  if (pid == 0) {
    Engine* e = new Engine(file);  // never closed: the process dies with it open
    fillOrders(*e, orders);
    BenchSaleOrder o{};
    o.id = -1;
    o.remark = "uncommitted";
    insertRecord(o);
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
}

int64_t crashOrders() { return size(200LL * 1024 * 1024 / 160, 20000); }

void BM_Engine_ReopenAfterCrash(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    Folder dir;
    std::string file = dir.file("bench.vxl");
    crashFill(file, crashOrders());
    state.ResumeTiming();
    {
      dbDatabase db;
      if (!db.openFile("bench", file.c_str())) std::abort();
      state.PauseTiming();
      state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(file));
      db.close();
    }
    state.ResumeTiming();
  }
}

// ---------------------------------------------------------------- SQLite

void exec(sqlite3* db, const char* sql) {
  char* err = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
    std::fprintf(stderr, "sqlite: %s\n", err);
    std::abort();
  }
}

struct Lite {
  sqlite3* db = nullptr;
  sqlite3_stmt* order = nullptr;
  sqlite3_stmt* line = nullptr;
  sqlite3_stmt* stock = nullptr;
  explicit Lite(const std::string& file) {
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) std::abort();
    exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;");
    exec(db,
         "CREATE TABLE IF NOT EXISTS product(oid INTEGER PRIMARY KEY, id TEXT, name TEXT, salePrice REAL, "
         "totalQuantity REAL);"
         "CREATE INDEX IF NOT EXISTS product_id ON product(id);"
         "CREATE TABLE IF NOT EXISTS saleOrder(oid INTEGER PRIMARY KEY, id INTEGER, transDate INTEGER, remark TEXT, "
         "discount INTEGER, receive REAL, cancel INTEGER);"
         "CREATE INDEX IF NOT EXISTS saleOrder_id ON saleOrder(id);"
         "CREATE INDEX IF NOT EXISTS saleOrder_date ON saleOrder(transDate);"
         "CREATE TABLE IF NOT EXISTS saleItem(oid INTEGER PRIMARY KEY, saleOrder INTEGER, averagePrice REAL, "
         "price REAL, quantity REAL, product INTEGER, option TEXT);");
    sqlite3_prepare_v2(db, "INSERT INTO saleOrder(id, transDate, remark, discount, receive, cancel) VALUES(?,?,'',0,0,0)",
                       -1, &order, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO saleItem(saleOrder, averagePrice, price, quantity, product, option) "
                           "VALUES(?,0,12.5,1,?,'')", -1, &line, nullptr);
    sqlite3_prepare_v2(db, "UPDATE product SET totalQuantity=totalQuantity-1 WHERE oid=?", -1, &stock, nullptr);
  }
  ~Lite() {
    sqlite3_finalize(order);
    sqlite3_finalize(line);
    sqlite3_finalize(stock);
    sqlite3_close(db);
  }
  void addProducts() {
    exec(db, "BEGIN");
    sqlite3_stmt* s;
    sqlite3_prepare_v2(db, "INSERT INTO product(id, name, salePrice, totalQuantity) VALUES(?, 'product', ?, 1000)", -1,
                       &s, nullptr);
    for (int k = 0; k < kProducts; k++) {
      std::string id = productId(k);
      sqlite3_bind_text(s, 1, id.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_double(s, 2, 10 + k % 50);
      sqlite3_step(s);
      sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    exec(db, "COMMIT");
  }
  void sale(int number, int stamp, bool withStock) {
    sqlite3_bind_int(order, 1, number);
    sqlite3_bind_int(order, 2, stamp);
    sqlite3_step(order);
    sqlite3_reset(order);
    sqlite3_int64 o = sqlite3_last_insert_rowid(db);
    for (int k = 0; k < 5; k++) {
      int product = (number * 5 + k) % kProducts + 1;
      sqlite3_bind_int64(line, 1, o);
      sqlite3_bind_int(line, 2, product);
      sqlite3_step(line);
      sqlite3_reset(line);
      if (withStock) {
        sqlite3_bind_int(stock, 1, product);
        sqlite3_step(stock);
        sqlite3_reset(stock);
      }
    }
  }
};

std::unique_ptr<Lite> freshLite(const Folder& dir) {
  auto l = std::make_unique<Lite>(dir.file("bench.db"));
  l->addProducts();
  return l;
}

void BM_SQLite_BulkSales(benchmark::State& state) {
  int64_t n = size(100000, 200);
  timedOnFreshStore(state, freshLite, [n](Lite& l) {
    exec(l.db, "BEGIN");
    for (int64_t k = 0; k < n; k++) l.sale(static_cast<int>(k), kBaseStamp + static_cast<int>(k), false);
    exec(l.db, "COMMIT");
  });
  state.counters["orders"] = static_cast<double>(n);
}

void BM_SQLite_SmallSales(benchmark::State& state) {
  int64_t m = size(1000, 20);
  timedOnFreshStore(state, freshLite, [m](Lite& l) {
    for (int64_t k = 0; k < m; k++) {
      exec(l.db, "BEGIN");
      l.sale(static_cast<int>(k), kBaseStamp + static_cast<int>(k), true);
      exec(l.db, "COMMIT");
    }
  });
  state.counters["sales"] = static_cast<double>(m);
}

void BM_SQLite_ProductLookup(benchmark::State& state) {
  int64_t l = size(100000, 1000);
  Folder dir;
  Lite lite(dir.file("bench.db"));
  lite.addProducts();
  std::vector<std::string> keys;
  std::mt19937 rng(1);
  for (int64_t k = 0; k < l; k++) keys.push_back(productId(static_cast<int>(rng() % kProducts)));
  sqlite3_stmt* s;
  sqlite3_prepare_v2(lite.db, "SELECT * FROM product WHERE id=?", -1, &s, nullptr);
  double sum = 0;
  for (auto _ : state) {
    for (const auto& key : keys) {
      sqlite3_bind_text(s, 1, key.c_str(), -1, SQLITE_STATIC);
      while (sqlite3_step(s) == SQLITE_ROW) sum += sqlite3_column_double(s, 3);
      sqlite3_reset(s);
    }
  }
  sqlite3_finalize(s);
  benchmark::DoNotOptimize(sum);
}

void liteOrders(Lite& l, int64_t d) {
  sqlite3_stmt* s;
  sqlite3_prepare_v2(l.db, "INSERT INTO saleOrder(id, transDate, remark, discount, receive, cancel) VALUES(?,?,'',0,0,0)",
                     -1, &s, nullptr);
  exec(l.db, "BEGIN");
  for (int64_t k = 0; k < d; k++) {
    sqlite3_bind_int(s, 1, static_cast<int>(k));
    sqlite3_bind_int(s, 2, kBaseStamp + static_cast<int>((k * 7919) % d) * 60);
    sqlite3_step(s);
    sqlite3_reset(s);
  }
  exec(l.db, "COMMIT");
  sqlite3_finalize(s);
}

void BM_SQLite_DateRangeSelect(benchmark::State& state) {
  int64_t d = size(1000000, 2000);
  Folder dir;
  Lite l(dir.file("bench.db"));
  liteOrders(l, d);
  int from = kBaseStamp + static_cast<int>(d / 4) * 60, till = kBaseStamp + static_cast<int>(d / 2) * 60;
  sqlite3_stmt* s;
  sqlite3_prepare_v2(l.db, "SELECT oid, id, transDate, remark FROM saleOrder WHERE transDate BETWEEN ? AND ? AND cancel=0 "
                           "ORDER BY transDate DESC", -1, &s, nullptr);
  int64_t found = 0;
  for (auto _ : state) {
    found = 0;
    sqlite3_bind_int(s, 1, from);
    sqlite3_bind_int(s, 2, till);
    while (sqlite3_step(s) == SQLITE_ROW) found++;
    sqlite3_reset(s);
  }
  sqlite3_finalize(s);
  state.counters["found"] = static_cast<double>(found);
}

void BM_SQLite_SaleLines(benchmark::State& state) {
  int64_t n = size(100000, 2000);
  Folder dir;
  Lite l(dir.file("bench.db"));
  l.addProducts();
  exec(l.db, "BEGIN");
  for (int64_t k = 0; k < n; k++) l.sale(static_cast<int>(k), kBaseStamp + static_cast<int>(k) * 60, false);
  exec(l.db, "COMMIT");
  exec(l.db, "CREATE INDEX saleItem_order ON saleItem(saleOrder)");
  int from = kBaseStamp + static_cast<int>(n * 45 / 100) * 60, till = kBaseStamp + static_cast<int>(n * 55 / 100) * 60;
  sqlite3_stmt* s;
  sqlite3_prepare_v2(l.db, "SELECT i.price, i.quantity, p.salePrice FROM saleOrder o JOIN saleItem i ON i.saleOrder=o.oid "
                           "JOIN product p ON p.oid=i.product WHERE o.transDate BETWEEN ? AND ? AND o.cancel=0 "
                           "ORDER BY o.oid, i.oid", -1, &s, nullptr);
  int64_t lines = 0;
  double total = 0;
  for (auto _ : state) {
    lines = 0;
    sqlite3_bind_int(s, 1, from);
    sqlite3_bind_int(s, 2, till);
    while (sqlite3_step(s) == SQLITE_ROW) {
      total += sqlite3_column_double(s, 0) * sqlite3_column_double(s, 1) + sqlite3_column_double(s, 2);
      lines++;
    }
    sqlite3_reset(s);
  }
  sqlite3_finalize(s);
  benchmark::DoNotOptimize(total);
  state.counters["lines"] = static_cast<double>(lines);
}

void BM_SQLite_ReopenAfterCrash(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    Folder dir;
    std::string file = dir.file("bench.db");
    pid_t pid = ::fork();
    if (pid == 0) {
      Lite* l = new Lite(file);  // never closed: the process dies with it open
      exec(l->db, "PRAGMA wal_autocheckpoint=0");
      liteOrders(*l, crashOrders());
      exec(l->db, "BEGIN");
      l->sale(-1, 0, false);
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    state.ResumeTiming();
    sqlite3* db;
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) std::abort();
    exec(db, "SELECT count(*) FROM saleOrder");
    sqlite3_close(db);
  }
}

// ---------------------------------------------------------------- alternating durable sales

// Flush requests the disk holding `path` has completed (field 16 of its stat
// file), or -1 when the counter cannot be read.
struct DiskFlushes {
  std::string statFile;
  explicit DiskFlushes(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return;
    std::error_code ec;
    std::filesystem::path dev = std::filesystem::canonical(
        "/sys/dev/block/" + std::to_string(major(st.st_dev)) + ":" + std::to_string(minor(st.st_dev)), ec);
    if (ec) return;
    if (std::filesystem::exists(dev / "partition")) dev = dev.parent_path();
    statFile = (dev / "stat").string();
  }
  long long read() const {
    if (statFile.empty()) return -1;
    std::ifstream in(statFile);
    std::vector<long long> fields;
    long long v;
    while (in >> v) fields.push_back(v);
    return fields.size() >= 16 ? fields[15] : -1;
  }
};

long long processWriteBytes() {
  std::ifstream in("/proc/self/io");
  std::string key;
  long long v;
  while (in >> key >> v) {
    if (key == "write_bytes:") return v;
  }
  return -1;
}

// Page faults of this process so far (a store into a page of the mapping
// that was written back since costs one).
long long pageFaults() {
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  return u.ru_minflt + u.ru_majflt;
}

struct CommitCost {
  double seconds = 0;
  long long flushes = 0;
  long long bytes = 0;
  long long faults = 0;
  template <class F>
  void measure(const DiskFlushes& disk, F&& commit) {
    long long f0 = disk.read(), b0 = processWriteBytes(), p0 = pageFaults();
    auto t0 = std::chrono::steady_clock::now();
    commit();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    long long f1 = disk.read(), b1 = processWriteBytes(), p1 = pageFaults();
    flushes += (f0 < 0 || f1 < 0) ? LLONG_MIN / 4 : f1 - f0;
    bytes += b1 - b0;
    faults += p1 - p0;
  }
};

void BM_DurableSale(benchmark::State& state) {
  const int64_t megabytes = tiny() ? 2 : state.range(0);
  const int64_t sales = size(1000, 10);
  const uint64_t target = uint64_t(megabytes) << 20;
  Folder dir;
  DiskFlushes disk(dir.path.string());
  Engine e(dir.file("bench.vxl"));
  e.addProducts();
  Lite l(dir.file("bench.db"));
  l.addProducts();
  // Grow both files to the size by sequential fills of sale orders, as a long
  // history of the shop would.
  int number = 1000000;
  while (e.db.fileSize() < target) {
    for (int k = 0; k < 20000; k++, number++) {
      BenchSaleOrder o{};
      o.id = number;
      o.transDate = dbDateTime(kBaseStamp + number);
      o.remark = "a remark of some length for the history";
      insertRecord(o);
    }
    e.db.commit();
  }
  sqlite3_stmt* fill;
  sqlite3_prepare_v2(l.db, "INSERT INTO saleOrder(id, transDate, remark, discount, receive, cancel) "
                           "VALUES(?,?,'a remark of some length for the history',0,0,0)", -1, &fill, nullptr);
  for (int n = 1000000; std::filesystem::file_size(dir.file("bench.db")) < target;) {
    exec(l.db, "BEGIN");
    for (int k = 0; k < 20000; k++, n++) {
      sqlite3_bind_int(fill, 1, n);
      sqlite3_bind_int(fill, 2, kBaseStamp + n);
      sqlite3_step(fill);
      sqlite3_reset(fill);
    }
    exec(l.db, "COMMIT");
  }
  sqlite3_finalize(fill);
  exec(l.db, "PRAGMA wal_checkpoint(TRUNCATE)");

  CommitCost engine, lite;
  for (auto _ : state) {
    for (int64_t k = 0; k < sales; k++) {
      const int n = static_cast<int>(k);
      engine.measure(disk, [&] { e.sellWithStock(n, kBaseStamp + n); });
      lite.measure(disk, [&] {
        exec(l.db, "BEGIN");
        l.sale(n, kBaseStamp + n, true);
        exec(l.db, "COMMIT");
      });
    }
  }
  const double m = static_cast<double>(sales);
  state.counters["engine_ms"] = engine.seconds * 1000 / m;
  state.counters["sqlite_ms"] = lite.seconds * 1000 / m;
  state.counters["ratio"] = engine.seconds / lite.seconds;
  if (engine.flushes >= 0 && lite.flushes >= 0) {
    state.counters["engine_flushes"] = static_cast<double>(engine.flushes) / m;
    state.counters["sqlite_flushes"] = static_cast<double>(lite.flushes) / m;
  }
  state.counters["engine_KiB"] = static_cast<double>(engine.bytes) / 1024 / m;
  state.counters["engine_faults"] = static_cast<double>(engine.faults) / m;
  state.counters["sqlite_faults"] = static_cast<double>(lite.faults) / m;
  state.counters["sqlite_KiB"] = static_cast<double>(lite.bytes) / 1024 / m;
  state.counters["engine_file_MB"] = static_cast<double>(e.db.fileSize()) / (1 << 20);
}

}  // namespace

BENCHMARK(BM_Engine_BulkSales)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SQLite_BulkSales)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Engine_SmallSales)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SQLite_SmallSales)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Engine_ProductLookup)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SQLite_ProductLookup)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Engine_DateRangeSelect)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SQLite_DateRangeSelect)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Engine_SaleLines)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SQLite_SaleLines)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Engine_ReopenAfterCrash)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SQLite_ReopenAfterCrash)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_DurableSale)->Arg(8)->Arg(256)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
