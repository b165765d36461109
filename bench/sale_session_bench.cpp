// The sale screen's work on a shop's database that has been selling for a while:
//   AddProductLine   one product line (stock check, line insert, stock and cost update)
//   AddPackageLine   one package of three items (three lines)
//   Checkout5Lines   the checkout of a sale of five lines (order, numbers, cash, durable commit)
//   CommitOneRecord  for comparison: the durable commit of one changed record
//   FirstFreeNumber  the first free sale number when the next number of the settings is 1, with
//                    every stored order numbered from it on (D / 5 sales: 1, 2, 3, ...)
//   OpenOnTakenNumber  a sale screen's session opened on that next number: the number found once
//                    (newSaleNumber) and the session opened on it
// on a database of P products and D stored sale lines (D / 5 orders). Each should stay within one
// screen frame (16 ms). Sizes: P=10000 D=1000000; QB_BENCH_SCALE=tiny shrinks them so that CI
// runs every case once.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine286/insert_record.h"
#include "model/config.h"
#include "model/number_lookup.h"
#include "model/package.h"
#include "model/package_category.h"
#include "model/package_item.h"
#include "model/product.h"
#include "model/product_category.h"
#include "model/record_types.h"
#include "model/sale_item.h"
#include "model/sale_order.h"
#include "model/setting.h"
#include "model/unit.h"
#include "model/vexal_cursor.h"
#include "model/vexal_database.h"
#include "sale/sale_session.h"

namespace {

bool tiny() {
  const char* s = std::getenv("QB_BENCH_SCALE");
  return s != nullptr && std::strcmp(s, "tiny") == 0;
}

struct Quiet : qb::sale::SaleEvents {
  void message(const std::string&) override {}
  void openDrawer(int) override {}
  void poleDisplay(int, const std::string&, int) override {}
  bool print(const qb::sale::PrintedSale&, int, NamesCommit) override { return true; }
};

// The shop: built once per process in a folder of its own, removed at exit.
struct Shop {
  std::filesystem::path dir;
  std::filesystem::path old;
  vexalDatabase db{dbDatabase::dbAllAccess, 64 << 20, 64 << 20, 1 << 20, 1};
  std::vector<oid_t> products;
  oid_t package = 0;
  int nextNumber = 1;
  Quiet events;

  Shop() {
    char templ[] = "/tmp/qbsalebench-XXXXXX";
    if (::mkdtemp(templ) == nullptr) std::abort();
    dir = templ;
    old = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    registerRecordTypes();
    if (!db.open("Quillbay", nullptr, -1, 0)) std::abort();
    const int productCount = tiny() ? 200 : 10000;
    const int storedLines = tiny() ? 1000 : 1000000;
    Unit u;
    u.name = "pc";
    const auto unit = insertRecord(u);
    std::vector<dbReference<ProductCategory>> categories;
    for (int c = 0; c < 20; ++c) {
      ProductCategory pc;
      const std::string name = "Category " + std::to_string(c);
      pc.name = name.c_str();
      categories.push_back(insertRecord(pc));
    }
    for (int k = 0; k < productCount; ++k) {
      char id[16];
      std::snprintf(id, sizeof id, "P%06d", k);
      const std::string name = std::string("Product ") + id;
      Product p;
      p.id = id;
      p.name = name.c_str();
      p.salePrice = 10 + k % 50;
      p.averagePrice = 4;
      p.totalQuantity = 1e9;
      p.canSale = true;
      p.isHot = k % 2 == 0;
      p.printer = static_cast<int1>(k % 3);
      p.category = categories[static_cast<size_t>(k % 20)];
      p.unit = unit;
      products.push_back(insertRecord(p).getOid());
    }
    PackageCategory pkc;
    pkc.name = "Sets";
    Package pk;
    pk.name = "Set";
    pk.canSale = true;
    pk.category = insertRecord(pkc);
    for (int i = 0; i < 3; ++i) {
      PackageItem it;
      it.product = dbReference<Product>(products[static_cast<size_t>(i * 7)]);
      it.price = 8;
      it.quantity = 1;
      pk.items.append(insertRecord(it));
    }
    package = insertRecord(pk).getOid();
    for (int o = 0; o < storedLines / 5; ++o) {
      SaleOrder order;
      order.id = nextNumber++;
      order.transDate = dbDateTime(1700000000 + o * 60);
      order.isCash = true;
      for (int l = 0; l < 5; ++l) {
        SaleItem item;
        item.product = dbReference<Product>(products[static_cast<size_t>((o * 5 + l) % productCount)]);
        item.price = 12;
        item.quantity = 1;
        item.averagePrice = 4;
        order.saleItems.append(insertRecord(item));
      }
      insertRecord(order);
    }
    Setting s;
    s.soID = nextNumber;
    s.queueNo = 1;
    s.dec_len = 2;
    insertRecord(s);
    Config c;
    insertRecord(c);
    db.commit();
  }
  ~Shop() {
    db.close();
    std::filesystem::current_path(old);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  std::unique_ptr<qb::sale::SaleSession> session() {
    return std::make_unique<qb::sale::SaleSession>(db, events, qb::sale::ScreenKind::Main, dbReference<Employee>(),
                                                   nextNumber);
  }
  qb::sale::Cell product(size_t k) { return {"p", products[k % products.size()], false}; }
};

Shop& shop() {
  static Shop s;
  return s;
}

void BM_AddProductLine(benchmark::State& state) {
  Shop& s = shop();
  auto session = s.session();
  size_t k = 0;
  for (auto _ : state) {
    session->touchItem(s.product(k++ * 37));
    if (session->lines().size() >= 20) {
      state.PauseTiming();
      session->cancelSale();
      state.ResumeTiming();
    }
  }
  session->cancelSale();
}

void BM_AddPackageLine(benchmark::State& state) {
  Shop& s = shop();
  auto session = s.session();
  session->setMode(qb::sale::ItemMode::Packages);
  for (auto _ : state) {
    session->touchItem({"Set", s.package, false});
    if (session->lines().size() >= 30) {
      state.PauseTiming();
      session->cancelSale();
      state.ResumeTiming();
    }
  }
  session->cancelSale();
}

void BM_Checkout5Lines(benchmark::State& state) {
  Shop& s = shop();
  auto session = s.session();
  size_t k = 0;
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < 5; ++i) session->touchItem(s.product(k++ * 53));
    state.ResumeTiming();
    if (session->checkout() != qb::sale::CheckoutResult::Stored) state.SkipWithError("checkout refused");
  }
}

// For comparison: the durable commit alone, of one changed record.
void BM_CommitOneRecord(benchmark::State& state) {
  Shop& s = shop();
  for (auto _ : state) {
    vexalCursor<Config> c(cursorWritable);
    c.selectAll();
    c.record.cash += 1;
    c.storeCurrent();
    s.db.commit();
  }
}

// The number the owner set is the first of the stored sales' numbers: every one from it is taken.
void BM_FirstFreeNumber(benchmark::State& state) {
  Shop& s = shop();
  for (auto _ : state) {
    const std::optional<std::int32_t> free = firstFreeNumber<SaleOrder>(1);
    if (!free || *free < s.nextNumber) state.SkipWithError("a taken number found free");
    benchmark::DoNotOptimize(free);
  }
}

void BM_OpenOnTakenNumber(benchmark::State& state) {
  Shop& s = shop();
  for (auto _ : state) {
    const qb::sale::NewSaleNumber number = qb::sale::newSaleNumber(1);
    qb::sale::SaleSession session(s.db, s.events, qb::sale::ScreenKind::Main, dbReference<Employee>(), number.number);
    if (session.saleNumber() < s.nextNumber) state.SkipWithError("opened on a taken number");
  }
}

}  // namespace

BENCHMARK(BM_AddProductLine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddPackageLine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Checkout5Lines)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_CommitOneRecord)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_FirstFreeNumber)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenOnTakenNumber)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
