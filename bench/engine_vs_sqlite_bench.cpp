// The engine against SQLite on the program's own workload, both sides doing the same work on the
// same rows:
//   BulkSales         insert 100,000 sale orders with 5 lines each in one transaction, commit
//   SmallSales        1,000 separate sales (an order, 5 lines, 5 product updates, durable commit)
//   ProductLookup     100,000 lookups of a product by its indexed number, in one read transaction
//   DateRangeSelect   a quarter of 1,000,000 sale orders by a date range, newest first, every row read
//   SaleLines         a report over the middle tenth of 100,000 sale orders: every line of each
//                     order and the line's product (the engine follows the references one by one,
//                     SQLite joins through an index)
//   DurableSale/R     one small durable sale at a time, engine and SQLite alternating in one process,
//                     1,000 sales on files holding R sale orders of history: time per commit, worst
//                     commit, and per commit the disk's flush requests (when /sys/block/<disk>/stat is
//                     readable), bytes written and write calls (/proc/self/io), the engine's syncs and
//                     page faults
//   Reopen/R/0        open a file of R orders closed after small durable commits until it is
//                     ready, then find one order (timed apart: the engine's first look-up in a
//                     table does work of its own)
//   Reopen/R/1        the same after a process died in the middle of a sale, having made small
//                     durable commits before; both warm (the file in the page cache) and cold (written
//                     back and dropped from the page cache with posix_fadvise, SQLite's -wal and -shm
//                     files too)
// R is 30,000, 950,000 and 4,000,000 orders: the engine's file then takes about 8 MB, 256 MB and
// 1 GB. QB_BENCH_SCALE=tiny shrinks every case so that CI runs each once, and leaves out the 1 GB one.
// Report the ratio engine time / SQLite time.
//
// What makes the comparison fair, setting by setting (each side at its normal durable best on
// the same work), and why:
// - Same rows: each case writes the same records to both sides and checks that both read back the
//   same result in the same order (sameResult), so that neither side is timed on less data or
//   less work. The sized cases are sized by rows, not bytes (the engine's rows take more room:
//   its own object index, row links and growth by doubling), and report each side's file.
// - Durability: SQLite in WAL mode with synchronous=FULL, so that a commit is on the disk when it
//   returns, as the engine's commit is (see Lite for each pragma and its reason). The engine is
//   opened with the program's own sizes (see Engine).
// - Memory: SQLite's page cache (cache_size) and its mapping (mmap_size) are larger than its
//   largest file here, as the engine has its whole file mapped: with its default 2 MB cache
//   SQLite would read most pages again from the kernel and be timed on its cache, not its work.
// - Transactions: every read case runs each pass in one explicit transaction on both sides (the
//   engine's beginRead up to the pass's commit; SQLite's BEGIN ... COMMIT), so that neither side
//   pays a lock per look-up that the other does not.
// - Queries: SQLite's statements are prepared once and reset; the engine's queries are built once
//   (EngineQuery, the one place a newer compiled query form goes), compiled at their first select
//   and run again with new values bound into their slots: neither side parses per look-up.
// - Order: both sides ask for the same order and get it the cheap natural way, through the index
//   the condition uses; the run stops when either side sorts (SQLite's query plan, the engine's
//   count of sorts), so that no side is timed on a sort the other leaves out.
// - Warm: read cases run once untimed before they are timed, so both read from memory; each is
//   timed over 3 passes (Iterations(3)). Write cases start on a fresh store each time.
// - Durable sales: the two sides alternate sale by sale in one process, so that a busy moment of
//   the machine falls on both alike; 1,000 each, so that SQLite's figure holds its log's
//   checkpoints; timing starts with the fill written back to the disk and one sale made on each
//   side after the open (the first does work of its own, timed by Reopen).
// - Reopens: both files in like states (last changed by small durable commits and closed, or left
//   by the same dying process), the same warm and cold; cold is fdatasync then
//   posix_fadvise(DONTNEED) on every file of the side (the kernel drops clean pages only, hence
//   the sync first); each figure is the median of 5 opens, as single opens vary a lot.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine286/database.h"
#include "engine286/date_time.h"
#include "engine286/describers.h"
#include "engine286/insert_record.h"
#include "engine286/mapped_file.h"
#include "engine286/prepared_query.h"
#include "engine286/query.h"
#include "engine286/search.h"
#include "engine286/typed_cursor.h"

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
constexpr int kHistoryNumber = 1000000;  // first number of the sized cases' history orders
constexpr const char* kHistoryRemark = "a remark of some length for the history";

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
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  std::string file(const char* name) const { return (path / name).string(); }
};

std::string productId(int k) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "P%06d", k);
  return buf;
}

// Both sides of a case must read back the same result: the first value given
// for a key is kept, a different second one stops the run.
void sameResult(const std::string& key, double value) {
  static std::map<std::string, double> seen;
  auto [it, fresh] = seen.emplace(key, value);
  if (!fresh && it->second != value) {
    std::fprintf(stderr, "%s: the engine and SQLite disagree (%.17g against %.17g)\n", key.c_str(), it->second, value);
    std::abort();
  }
}

// Runs the engine's `pass` once and stops the run when it sorted its
// selection instead of reading it in the order of an index, as SQLite does.
template <class Pass>
void requireNoEngineSort(const char* what, Pass&& pass) {
  const uint64_t sorts = dbSearch::statistics().sorts;
  pass();
  if (dbSearch::statistics().sorts != sorts) {
    std::fprintf(stderr, "the engine sorts: %s\n", what);
    std::abort();
  }
}

// An order-sensitive hash of a sequence of numbers.
struct SequenceHash {
  uint64_t h = 1469598103934665603ull;
  void add(int64_t v) { h = (h ^ static_cast<uint64_t>(v)) * 1099511628211ull; }
  double value() const { return static_cast<double>(h >> 12); }
};

double seconds(std::chrono::steady_clock::time_point from) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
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

// ---------------------------------------------------------------- the engine's compiled queries

// The engine's counterpart of SQLite's prepared statements, and the one place
// where the engine's read cases build and run their queries: a newer compiled
// query form of the engine is swapped in here and nowhere else.
// Each query is built once per case and run again with new values: a
// dbPreparedQuery keeps the form compiled at its first select (for its table)
// and takes the case's variables into its slots at each run, as SQLite's side
// binds its values to its prepared statement.
struct EngineQuery {
  dbPreparedQuery prepared;
  const char* const* text = nullptr;  // the case's variables, read at each run
  const int4* from = nullptr;
  const int4* till = nullptr;
};

// A product by its hashed number; `key` is read at each run.
void buildProductById(EngineQuery& q, const char* const* key) {
  q.prepared.text("id=").slot(dbPreparedQuery::kText);
  q.text = key;
}

// Orders not cancelled dated from `from` to `till` (seconds), in date order
// (`order` "" or " desc"): the date index gives them in that order, no sort.
void buildOrdersByDate(EngineQuery& q, const int4* from, const int4* till, const char* order) {
  q.prepared.text("transDate.stamp between ").slot(dbPreparedQuery::kInt4).text(" and ").slot(dbPreparedQuery::kInt4);
  q.prepared.text(std::string(" and cancel=false order by transDate.stamp") + order);
  q.from = from;
  q.till = till;
}
void buildOrdersNewestFirst(EngineQuery& q, const int4* from, const int4* till) {
  buildOrdersByDate(q, from, till, " desc");
}
void buildOrdersOldestFirst(EngineQuery& q, const int4* from, const int4* till) { buildOrdersByDate(q, from, till, ""); }

template <class T>
int runQuery(dbCursor<T>& cursor, EngineQuery& q) {
  if (q.text != nullptr) q.prepared.set(0, *q.text);
  if (q.from != nullptr) q.prepared.set(0, *q.from).set(1, *q.till);
  return cursor.selectByQuery(q.prepared.query());
}

// ---------------------------------------------------------------- engine

// The engine as the program opens it (shell/shell_context.cpp): all access,
// 1 MB of file to begin with, growth by doubling (at least 4 MB at a time), an
// object index of 64K entries to begin with, one thread; durable commits (the
// file is flushed before and after the header switch). The program's own sizes
// and nothing larger: a bigger preallocation would make the small file hold
// fewer rows than SQLite's and its growth cheaper than the program's.
struct Engine {
  dbDatabase db{dbDatabase::dbAllAccess, 1 << 20, 4 << 20, 64 * 1024, 1};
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

  // The products of a database this object did not fill, in the order they were added.
  void findProducts() {
    dbCursor<BenchProduct> c;
    if (c.selectAll() > 0) {
      do products.push_back(c.currentReference().getOid());
      while (c.fetchNext() != nullptr);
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

  // History orders number `from` up to `till`, committed 20,000 at a time.
  void history(int from, int till) {
    for (int n = from; n < till;) {
      for (int k = 0; k < 20000 && n < till; k++, n++) {
        BenchSaleOrder o{};
        o.id = n;
        o.transDate = dbDateTime(kBaseStamp + n);
        o.remark = kHistoryRemark;
        insertRecord(o);
      }
      db.commit();
    }
  }

  // Begins a read case's one transaction for a whole pass (the pass's commit
  // ends it), as SQLite's BEGIN does: every select of the pass runs in it.
  void beginRead() {
    if (!db.acquireLock(dbDatabase::readLock)) std::abort();
  }

  // The date of the order numbered `number` (0 when there is none), in a
  // transaction of its own. Built and compiled at each call, as SQLite's side
  // prepares its statement at each call: Reopen times it as the first look-up
  // after an open.
  int findOrder(int number) {
    int4 wanted = number;
    dbQuery q;
    q.appendText("id=").appendInt4(&wanted);
    dbCursor<BenchSaleOrder> c;
    int stamp = c.selectByQuery(q) == 1 ? c.record.transDate.stamp : 0;
    db.commit();
    return stamp;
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

std::vector<std::string> lookupKeys() {
  std::vector<std::string> keys;
  std::mt19937 rng(1);
  for (int64_t k = 0, l = size(100000, 1000); k < l; k++) keys.push_back(productId(static_cast<int>(rng() % kProducts)));
  return keys;
}

void BM_Engine_ProductLookup(benchmark::State& state) {
  Folder dir;
  Engine e(dir.file("bench.vxl"));
  e.addProducts();
  const std::vector<std::string> keys = lookupKeys();
  const char* key = nullptr;
  EngineQuery q;
  buildProductById(q, &key);
  double sum = 0;
  auto pass = [&] {
    sum = 0;
    e.beginRead();
    dbCursor<BenchProduct> c;
    for (const auto& k : keys) {
      key = k.c_str();
      if (runQuery(c, q) == 1) sum += c.record.salePrice;
    }
    e.db.commit();
  };
  pass();
  for (auto _ : state) pass();
  sameResult("ProductLookup", sum);
  state.counters["lookups"] = static_cast<double>(keys.size());
}

// Orders numbered 0 to d-1, their dates a permutation of d minutes.
int orderStamp(int64_t k, int64_t d) { return kBaseStamp + static_cast<int>((k * 7919) % d) * 60; }

void fillOrders(Engine& e, int64_t d) {
  for (int64_t k = 0; k < d; k++) {
    BenchSaleOrder o{};
    o.id = static_cast<int>(k);
    o.transDate = dbDateTime(orderStamp(k, d));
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
  EngineQuery q;
  buildOrdersNewestFirst(q, &from, &till);
  int64_t found = 0;
  SequenceHash seq;
  auto pass = [&] {
    found = 0;
    seq = {};
    e.beginRead();
    dbCursor<BenchSaleOrder> c;
    if (runQuery(c, q) > 0) {
      do {
        seq.add(c.record.id);
        seq.add(c.record.transDate.stamp + c.record.remark[0]);
        found++;
      } while (c.fetchNext() != nullptr);
    }
    e.db.commit();
  };
  requireNoEngineSort("DateRangeSelect", pass);
  for (auto _ : state) pass();
  sameResult("DateRangeSelect", seq.value());
  state.counters["found"] = static_cast<double>(found);
}

void BM_Engine_SaleLines(benchmark::State& state) {
  int64_t n = size(100000, 2000);
  Folder dir;
  Engine e(dir.file("bench.vxl"));
  e.addProducts();
  for (int64_t k = 0; k < n; k++) e.sale(static_cast<int>(k), kBaseStamp + static_cast<int>(k) * 60);
  e.db.commit();
  int4 from = kBaseStamp + static_cast<int>(n * 45 / 100) * 60, till = kBaseStamp + static_cast<int>(n * 55 / 100) * 60;
  // Orders by date through the date index, each order's lines in their own order.
  EngineQuery q;
  buildOrdersOldestFirst(q, &from, &till);
  int64_t lines = 0;
  double total = 0;
  SequenceHash seq;
  auto pass = [&] {
    lines = 0;
    total = 0;
    seq = {};
    e.beginRead();
    dbCursor<BenchSaleOrder> orders;
    dbCursor<BenchSaleItem> line;
    dbCursor<BenchProduct> product;
    if (runQuery(orders, q) > 0) {
      do {
        const auto& items = orders.record.saleItems;
        for (size_t k = 0; k < items.length(); k++) {
          line.moveTo(items[k]);
          product.moveTo(line.record.product);
          total += line.record.price * line.record.quantity + product.record.salePrice;
          seq.add(orders.record.id * 64 + static_cast<int>(product.record.salePrice));
          lines++;
        }
      } while (orders.fetchNext() != nullptr);
    }
    e.db.commit();
  };
  requireNoEngineSort("SaleLines", pass);
  for (auto _ : state) pass();
  sameResult("SaleLines", seq.value());
  sameResult("SaleLines total", total);
  state.counters["lines"] = static_cast<double>(lines);
}

// ---------------------------------------------------------------- SQLite

void exec(sqlite3* db, const char* sql) {
  char* err = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
    std::fprintf(stderr, "sqlite: %s\n", err);
    std::abort();
  }
}

sqlite3_stmt* prepare(sqlite3* db, const char* sql) {
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
    std::abort();
  }
  return s;
}

// Stops the run when SQLite would sort the rows of `sql` instead of reading
// them in the order of an index, as the engine does.
void requireNoSort(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* s = prepare(db, ("EXPLAIN QUERY PLAN " + sql).c_str());
  while (sqlite3_step(s) == SQLITE_ROW) {
    const char* detail = reinterpret_cast<const char*>(sqlite3_column_text(s, 3));
    if (detail != nullptr && std::strstr(detail, "TEMP B-TREE") != nullptr) {
      std::fprintf(stderr, "sqlite sorts: %s (%s)\n", sql.c_str(), detail);
      std::abort();
    }
  }
  sqlite3_finalize(s);
}

// SQLite as a program that needs durable commits opens it; each setting says
// why it is SQLite's fair counterpart of the engine.
struct Lite {
  sqlite3* db = nullptr;
  sqlite3_stmt* order = nullptr;
  sqlite3_stmt* line = nullptr;
  sqlite3_stmt* stock = nullptr;
  explicit Lite(const std::string& file) {
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) std::abort();
    // WAL: SQLite's fastest durable mode for small commits; like the engine's
    // shadow copies it writes no rollback journal and keeps readers off the
    // writer's pages. The log is checkpointed at its default 1,000 pages, part
    // of its steady cost as the engine's writes in place are part of the engine's.
    exec(db, "PRAGMA journal_mode=WAL");
    // FULL: a commit is on the disk when it returns (the log is synced at
    // each commit), as the engine flushes its file at each commit; NORMAL
    // would leave the last commits to a power cut.
    exec(db, "PRAGMA synchronous=FULL");
    // A page cache of 2 GiB, more than the largest file here: the engine
    // keeps its whole file mapped, so SQLite may keep every page it has read
    // (pages are allocated only as they are read: the bound costs the small
    // files nothing). Its default of 2 MB would read most pages again.
    exec(db, "PRAGMA cache_size=-2097152");
    // The whole file mapped (SQLite's largest mapping, 2 GiB) as the engine's
    // is: committed pages are read in place, not copied from the kernel.
    exec(db, "PRAGMA mmap_size=2147418112");
    // Normal locking: other processes may open the file, as they may open the engine's.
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
    order = prepare(db, "INSERT INTO saleOrder(id, transDate, remark, discount, receive, cancel) VALUES(?,?,'',0,0,0)");
    line = prepare(db, "INSERT INTO saleItem(saleOrder, averagePrice, price, quantity, product, option) "
                       "VALUES(?,0,12.5,1,?,'')");
    stock = prepare(db, "UPDATE product SET totalQuantity=totalQuantity-1 WHERE oid=?");
  }
  ~Lite() {
    sqlite3_finalize(order);
    sqlite3_finalize(line);
    sqlite3_finalize(stock);
    sqlite3_close(db);
  }
  void addProducts() {
    exec(db, "BEGIN");
    sqlite3_stmt* s = prepare(db, "INSERT INTO product(id, name, salePrice, totalQuantity) VALUES(?, 'product', ?, 1000)");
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
  void sellWithStock(int number, int stamp) {
    exec(db, "BEGIN");
    sale(number, stamp, true);
    exec(db, "COMMIT");
  }
  void history(int from, int till) {
    sqlite3_stmt* fill = prepare(db, "INSERT INTO saleOrder(id, transDate, remark, discount, receive, cancel) "
                                     "VALUES(?,?,?,0,0,0)");
    for (int n = from; n < till;) {
      exec(db, "BEGIN");
      for (int k = 0; k < 20000 && n < till; k++, n++) {
        sqlite3_bind_int(fill, 1, n);
        sqlite3_bind_int(fill, 2, kBaseStamp + n);
        sqlite3_bind_text(fill, 3, kHistoryRemark, -1, SQLITE_STATIC);
        sqlite3_step(fill);
        sqlite3_reset(fill);
      }
      exec(db, "COMMIT");
    }
    sqlite3_finalize(fill);
  }
  int findOrder(int number) {
    sqlite3_stmt* s = prepare(db, "SELECT transDate FROM saleOrder WHERE id=?");
    sqlite3_bind_int(s, 1, number);
    int stamp = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int(s, 0) : 0;
    sqlite3_finalize(s);
    return stamp;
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
    for (int64_t k = 0; k < m; k++) l.sellWithStock(static_cast<int>(k), kBaseStamp + static_cast<int>(k));
  });
  state.counters["sales"] = static_cast<double>(m);
}

void BM_SQLite_ProductLookup(benchmark::State& state) {
  Folder dir;
  Lite lite(dir.file("bench.db"));
  lite.addProducts();
  const std::vector<std::string> keys = lookupKeys();
  sqlite3_stmt* s = prepare(lite.db, "SELECT * FROM product WHERE id=?");
  double sum = 0;
  auto pass = [&] {
    sum = 0;
    exec(lite.db, "BEGIN");  // one read transaction for every lookup, as the engine's pass
    for (const auto& key : keys) {
      sqlite3_bind_text(s, 1, key.c_str(), -1, SQLITE_STATIC);
      while (sqlite3_step(s) == SQLITE_ROW) sum += sqlite3_column_double(s, 3);
      sqlite3_reset(s);
    }
    exec(lite.db, "COMMIT");
  };
  pass();
  for (auto _ : state) pass();
  sqlite3_finalize(s);
  sameResult("ProductLookup", sum);
  state.counters["lookups"] = static_cast<double>(keys.size());
}

void liteOrders(Lite& l, int64_t d) {
  sqlite3_stmt* s = prepare(l.db, "INSERT INTO saleOrder(id, transDate, remark, discount, receive, cancel) "
                                  "VALUES(?,?,'',0,0,0)");
  exec(l.db, "BEGIN");
  for (int64_t k = 0; k < d; k++) {
    sqlite3_bind_int(s, 1, static_cast<int>(k));
    sqlite3_bind_int(s, 2, orderStamp(k, d));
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
  const std::string sql =
      "SELECT id, transDate, remark FROM saleOrder WHERE transDate BETWEEN ? AND ? AND cancel=0 ORDER BY transDate DESC";
  requireNoSort(l.db, sql);
  sqlite3_stmt* s = prepare(l.db, sql.c_str());
  int64_t found = 0;
  SequenceHash seq;
  auto pass = [&] {
    found = 0;
    seq = {};
    exec(l.db, "BEGIN");
    sqlite3_bind_int(s, 1, from);
    sqlite3_bind_int(s, 2, till);
    while (sqlite3_step(s) == SQLITE_ROW) {
      seq.add(sqlite3_column_int(s, 0));
      seq.add(sqlite3_column_int(s, 1) + sqlite3_column_text(s, 2)[0]);
      found++;
    }
    sqlite3_reset(s);
    exec(l.db, "COMMIT");
  };
  pass();
  for (auto _ : state) pass();
  sqlite3_finalize(s);
  sameResult("DateRangeSelect", seq.value());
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
  exec(l.db, "ANALYZE");
  int from = kBaseStamp + static_cast<int>(n * 45 / 100) * 60, till = kBaseStamp + static_cast<int>(n * 55 / 100) * 60;
  // The engine's order: orders by date through the date index, each order's
  // lines as they were added (their index entries follow the row number).
  const std::string sql =
      "SELECT o.id, i.price, i.quantity, p.salePrice FROM saleOrder o JOIN saleItem i ON i.saleOrder=o.oid "
      "JOIN product p ON p.oid=i.product WHERE o.transDate BETWEEN ? AND ? AND o.cancel=0 ORDER BY o.transDate";
  requireNoSort(l.db, sql);
  sqlite3_stmt* s = prepare(l.db, sql.c_str());
  int64_t lines = 0;
  double total = 0;
  SequenceHash seq;
  auto pass = [&] {
    lines = 0;
    total = 0;
    seq = {};
    exec(l.db, "BEGIN");
    sqlite3_bind_int(s, 1, from);
    sqlite3_bind_int(s, 2, till);
    while (sqlite3_step(s) == SQLITE_ROW) {
      const double salePrice = sqlite3_column_double(s, 3);
      total += sqlite3_column_double(s, 1) * sqlite3_column_double(s, 2) + salePrice;
      seq.add(sqlite3_column_int(s, 0) * 64 + static_cast<int>(salePrice));
      lines++;
    }
    sqlite3_reset(s);
    exec(l.db, "COMMIT");
  };
  pass();
  for (auto _ : state) pass();
  sqlite3_finalize(s);
  sameResult("SaleLines", seq.value());
  sameResult("SaleLines total", total);
  state.counters["lines"] = static_cast<double>(lines);
}

// ---------------------------------------------------------------- files of a given number of rows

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

// This process's bytes sent to the disk and write calls (write, pwrite and
// their vector forms) so far.
struct ProcessWrites {
  long long bytes = 0;
  long long calls = 0;
  static ProcessWrites now() {
    ProcessWrites w;
    std::ifstream in("/proc/self/io");
    std::string key;
    long long v;
    while (in >> key >> v) {
      if (key == "write_bytes:") w.bytes = v;
      if (key == "syscw:") w.calls = v;
    }
    return w;
  }
};

// Page faults of this process so far (a store into a page of the mapping
// that was written back since costs one).
long long pageFaults() {
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  return u.ru_minflt + u.ru_majflt;
}

// Counts the engine's syncs of its file (each one msync of the mapping).
struct SyncCounter : dbMappedFileSeam {
  long long syncs = 0;
  int beforeSync(const dbMappedFile&) override {
    syncs++;
    return 0;
  }
};

struct CommitCost {
  double seconds = 0;
  double worst = 0;
  long long flushes = 0;
  long long bytes = 0;
  long long writes = 0;
  long long faults = 0;
  template <class F>
  void measure(const DiskFlushes& disk, F&& commit) {
    long long f0 = disk.read(), p0 = pageFaults();
    ProcessWrites w0 = ProcessWrites::now();
    auto t0 = std::chrono::steady_clock::now();
    commit();
    const double s = ::seconds(t0);
    seconds += s;
    worst = std::max(worst, s);
    long long f1 = disk.read(), p1 = pageFaults();
    ProcessWrites w1 = ProcessWrites::now();
    flushes += (f0 < 0 || f1 < 0) ? LLONG_MIN / 4 : f1 - f0;
    bytes += w1.bytes - w0.bytes;
    writes += w1.calls - w0.calls;
    faults += p1 - p0;
  }
};

// Both sides' files holding `orders` history orders beside the products,
// last changed by small durable commits; kept from one sized case to the next
// of the same size.
struct SizedFiles {
  int64_t orders;
  Folder dir;
  std::string engineFile() const { return dir.file("bench.vxl"); }
  std::string liteFile() const { return dir.file("bench.db"); }
  int historyEnd() const { return kHistoryNumber + static_cast<int>(orders); }

  explicit SizedFiles(int64_t rows) : orders(rows) {
    {
      Engine e(engineFile());
      e.addProducts();
      e.history(kHistoryNumber, historyEnd());
      Lite l(liteFile());
      l.addProducts();
      l.history(kHistoryNumber, historyEnd());
      for (int n = 0; n < 20; n++) {
        e.sellWithStock(n, kBaseStamp + n);
        l.sellWithStock(n, kBaseStamp + n);
      }
    }
    // The fill on the disk before anything is timed: its write-back would
    // otherwise hold up the first timed commits of both sides.
    writeBack(true, false);
    writeBack(false, false);
  }
  static SizedFiles& of(int64_t rows) {
    static std::unique_ptr<SizedFiles> current;
    if (!current || current->orders != rows) {
      current.reset();
      current = std::make_unique<SizedFiles>(rows);
    }
    return *current;
  }

  double engineMB() const { return static_cast<double>(std::filesystem::file_size(engineFile())) / (1 << 20); }
  // The database without its log (at most a checkpoint's worth, about 4 MB).
  double liteMB() const { return static_cast<double>(std::filesystem::file_size(liteFile())) / (1 << 20); }

  // The files of one side: the engine's file, or SQLite's database with its
  // -wal and -shm files.
  std::vector<std::string> filesOf(bool engine) const {
    if (engine) return {engineFile()};
    return {liteFile(), liteFile() + "-wal", liteFile() + "-shm"};
  }
  // Writes the files of one side back to the disk, and drops them from the
  // page cache when asked.
  void writeBack(bool engine, bool drop) const {
    for (const auto& name : filesOf(engine)) {
      int fd = ::open(name.c_str(), O_RDWR);
      if (fd < 0) continue;
      ::fdatasync(fd);
      if (drop) ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
      ::close(fd);
    }
  }
  void dropFromPageCache(bool engine) const { writeBack(engine, true); }

  // A process opens both files, makes small durable sales on each, begins one
  // more on each and dies with the files open.
  void crash(int number) const {
    pid_t pid = ::fork();
    if (pid == 0) {
      auto* e = new Engine(engineFile());  // never closed
      e->findProducts();
      auto* l = new Lite(liteFile());
      for (int k = 0; k < 5; k++) {
        e->sellWithStock(number + k, kBaseStamp + number + k);
        l->sellWithStock(number + k, kBaseStamp + number + k);
      }
      e->sale(number + 5, kBaseStamp);
      exec(l->db, "BEGIN");
      l->sale(number + 5, kBaseStamp, true);
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::abort();
  }
};

// The sized cases' row counts: the engine's file takes about 8 MB, 256 MB and 1 GB.
int64_t rowsOfSize(int64_t megabytes) {
  switch (megabytes) {
    case 8: return size(30000, 1000);
    case 256: return size(950000, 5000);
    default: return 4000000;
  }
}

void BM_DurableSale(benchmark::State& state) {
  const int64_t rows = rowsOfSize(state.range(0));
  const int64_t sales = size(1000, 10);
  SizedFiles& files = SizedFiles::of(rows);
  DiskFlushes disk(files.dir.path.string());
  Engine e(files.engineFile());
  e.findProducts();
  Lite l(files.liteFile());
  // One sale on each side untimed: the first after an open does work of its
  // own (Reopen times it as the first look-up); the timed ones are the shop's
  // steady state.
  e.sellWithStock(99, kBaseStamp + 99);
  l.sellWithStock(99, kBaseStamp + 99);
  SyncCounter syncs;
  CommitCost engine, lite;
  long long engineSyncs = 0;
  for (auto _ : state) {
    for (int64_t k = 0; k < sales; k++) {
      const int n = 100 + static_cast<int>(k);
      dbMappedFile::seam = &syncs;
      engine.measure(disk, [&] { e.sellWithStock(n, kBaseStamp + n); });
      dbMappedFile::seam = nullptr;
      lite.measure(disk, [&] { l.sellWithStock(n, kBaseStamp + n); });
    }
  }
  engineSyncs = syncs.syncs;
  const double m = static_cast<double>(sales);
  state.counters["orders"] = static_cast<double>(rows);
  state.counters["engine_ms"] = engine.seconds * 1000 / m;
  state.counters["sqlite_ms"] = lite.seconds * 1000 / m;
  state.counters["ratio"] = engine.seconds / lite.seconds;
  state.counters["engine_worst_ms"] = engine.worst * 1000;
  state.counters["sqlite_worst_ms"] = lite.worst * 1000;
  if (engine.flushes >= 0 && lite.flushes >= 0) {
    state.counters["engine_flushes"] = static_cast<double>(engine.flushes) / m;
    state.counters["sqlite_flushes"] = static_cast<double>(lite.flushes) / m;
  }
  state.counters["engine_syncs"] = static_cast<double>(engineSyncs) / m;
  state.counters["engine_KiB"] = static_cast<double>(engine.bytes) / 1024 / m;
  state.counters["sqlite_KiB"] = static_cast<double>(lite.bytes) / 1024 / m;
  state.counters["engine_writes"] = static_cast<double>(engine.writes) / m;
  state.counters["sqlite_writes"] = static_cast<double>(lite.writes) / m;
  state.counters["engine_faults"] = static_cast<double>(engine.faults) / m;
  state.counters["sqlite_faults"] = static_cast<double>(lite.faults) / m;
  state.counters["engine_file_MB"] = files.engineMB();
  state.counters["sqlite_file_MB"] = files.liteMB();
}

// The opens of one side: seconds to open the file until it is ready (the
// engine: checked, recovered, tables bound; SQLite: its log recovered, its
// schema read, its statements prepared), then to find the last history order.
struct OpenTimes {
  std::vector<double> open, find;
  // Store: Engine or Lite. Closing it again is untimed.
  template <class Store>
  void measure(const std::string& file, int number) {
    auto t0 = std::chrono::steady_clock::now();
    Store store(file);
    open.push_back(seconds(t0));
    t0 = std::chrono::steady_clock::now();
    if (store.findOrder(number) != kBaseStamp + number) std::abort();
    find.push_back(seconds(t0));
  }
  static double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  }
  double openMs() const { return median(open) * 1000; }
  double findMs() const { return median(find) * 1000; }
};

// Reopens both files, warm and cold (median of a few opens each), after a
// clean close (range(1) == 0) or after a process died in a sale (1).
void BM_Reopen(benchmark::State& state) {
  const int64_t rows = rowsOfSize(state.range(0));
  const bool crashed = state.range(1) != 0;
  const int repeats = tiny() ? 1 : 5;
  SizedFiles& files = SizedFiles::of(rows);
  const int number = files.historyEnd() - 1;
  OpenTimes engineWarm, liteWarm, engineCold, liteCold;
  int crashNumber = 200000;
  // Leaves both files as the case wants them: closed after small commits, or
  // after a crash.
  auto prepare = [&] {
    if (crashed) {
      files.crash(crashNumber);
      crashNumber += 10;
    }
  };
  // Both files in the page cache before the warm opens.
  OpenTimes untimed;
  untimed.measure<Engine>(files.engineFile(), number);
  untimed.measure<Lite>(files.liteFile(), number);
  for (auto _ : state) {
    for (int k = 0; k < repeats; k++) {
      prepare();
      engineWarm.measure<Engine>(files.engineFile(), number);
      liteWarm.measure<Lite>(files.liteFile(), number);
    }
    for (int k = 0; k < repeats; k++) {
      prepare();
      files.dropFromPageCache(true);
      engineCold.measure<Engine>(files.engineFile(), number);
      files.dropFromPageCache(false);
      liteCold.measure<Lite>(files.liteFile(), number);
    }
  }
  state.counters["orders"] = static_cast<double>(rows);
  state.counters["engine_warm_ms"] = engineWarm.openMs();
  state.counters["sqlite_warm_ms"] = liteWarm.openMs();
  state.counters["warm_ratio"] = engineWarm.openMs() / liteWarm.openMs();
  state.counters["engine_cold_ms"] = engineCold.openMs();
  state.counters["sqlite_cold_ms"] = liteCold.openMs();
  state.counters["cold_ratio"] = engineCold.openMs() / liteCold.openMs();
  state.counters["engine_warm_find_ms"] = engineWarm.findMs();
  state.counters["sqlite_warm_find_ms"] = liteWarm.findMs();
  state.counters["engine_cold_find_ms"] = engineCold.findMs();
  state.counters["sqlite_cold_find_ms"] = liteCold.findMs();
  state.counters["engine_file_MB"] = files.engineMB();
  state.counters["sqlite_file_MB"] = files.liteMB();
}

}  // namespace

BENCHMARK(BM_Engine_BulkSales)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SQLite_BulkSales)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Engine_SmallSales)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SQLite_SmallSales)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Engine_ProductLookup)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SQLite_ProductLookup)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Engine_DateRangeSelect)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SQLite_DateRangeSelect)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Engine_SaleLines)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SQLite_SaleLines)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
  // Each size once, its durable sales then its reopens, on the same files.
  for (int64_t megabytes : {8, 256, 1024}) {
    if (megabytes == 1024 && tiny()) continue;  // 1 GB is no CI work
    benchmark::RegisterBenchmark("BM_DurableSale", BM_DurableSale)
        ->Arg(megabytes)->Unit(benchmark::kMillisecond)->Iterations(1);
    benchmark::RegisterBenchmark("BM_Reopen", BM_Reopen)
        ->ArgNames({"MB", "crashed"})->Args({megabytes, 0})->Args({megabytes, 1})
        ->Unit(benchmark::kMillisecond)->Iterations(1);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
