// The report centre's heaviest reports over one month of a shop's history:
//   ProductSales      report 8: every sale line of the month summed per product
//   SalesDetail       report 13: one grid row per sale line of the month, by date
//   IncomeAndExpense  report 14: sales, purchases, expenses and cash book of the month, and the
//                     drawer balance worked back from now over everything after it
// The database holds 10,000 products and 1,000,000 sale lines (200,000 sales of 5 lines, spread
// evenly over ten months, so a month holds about 100,000 lines), with purchases, expenses and
// cash-book entries beside them; it is written once through the test builders.
// QB_BENCH_SCALE=tiny shrinks it so that CI runs every case once.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "model/record_types.h"
#include "model/vexal_database.h"
#include "reports/report_builders.h"
#include "trade_records.h"

namespace {

bool tiny() {
  const char* s = std::getenv("QB_BENCH_SCALE");
  return s != nullptr && std::strcmp(s, "tiny") == 0;
}

constexpr int kMonths = 10;
constexpr int kLinesPerSale = 5;

struct Shop {
  std::filesystem::path folder;
  std::filesystem::path previous;
  vexalDatabase db;
  int products = tiny() ? 100 : 10000;
  int sales = tiny() ? 2000 : 200000;  // x 5 lines

  Shop() {
    char templ[] = "/tmp/qbreports-XXXXXX";
    if (::mkdtemp(templ) == nullptr) std::abort();
    folder = templ;
    previous = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    registerRecordTypes();
    if (!db.open("Quillbay", nullptr, -1, 0)) std::abort();
    fill();
  }
  ~Shop() {
    db.close();
    std::error_code ec;
    std::filesystem::current_path(previous, ec);
    std::filesystem::remove_all(folder, ec);
  }

  void fill() {
    using namespace qbtest;
    addConfig(10000);
    std::vector<dbReference<Product>> items;
    for (int k = 0; k < products; ++k) {
      char id[16], name[32];
      std::snprintf(id, sizeof id, "P%05d", k);
      std::snprintf(name, sizeof name, "Product %05d", k);
      items.push_back(addProduct({.id = id, .name = name, .averagePrice = 3.0 + k % 7, .totalQuantity = 500}));
    }
    std::vector<dbReference<Employee>> staff;
    for (int e = 1; e <= 5; ++e) staff.push_back(addStaff(e, "Staff"));
    const dbDateTime start(2024, 1, 1, 0, 0, 0);
    const dbDateTime end(2024, 11, 1, 0, 0, 0);
    const double step = double(end.stamp - start.stamp) / sales;
    unsigned r = 12345;
    auto next = [&r] { return r = r * 1103515245u + 12345u, (r >> 8); };
    for (int s = 0; s < sales; ++s) {
      const dbDateTime when(static_cast<int4>(start.stamp + s * step));
      std::vector<SaleLineSpec> lines;
      for (int l = 0; l < kLinesPerSale; ++l) {
        const int p = static_cast<int>(next() % static_cast<unsigned>(products));
        lines.push_back({items[static_cast<size_t>(p)], float(1 + next() % 3), float(10 + p % 20), float(3 + p % 7)});
      }
      addSale({.id = s + 1,
               .date = when,
               .lines = std::move(lines),
               .isCash = s % 4 != 0,
               .cancel = s % 97 == 0,
               .employee = staff[static_cast<size_t>(s % 5)]});
      if (s % 200 == 0) {
        addPurchase({.id = s / 200 + 1, .date = when, .lines = {{items[static_cast<size_t>(s % products)], 20, 20, 4}}});
        addExpense(when, 12.5f, s % 400 == 0);
        addCashEntry(when, s % 600 == 0 ? -50.0f : 80.0f);
      }
    }
    db.commit();
  }

  // March 2024, the report centre's way: first day 00:00:00 to last day 23:59:59.
  static reports::ReportInput march() {
    return {{dbDateTime(2024, 3, 1, 0, 0, 0), dbDateTime(2024, 3, 31, 23, 59, 59)}, 2};
  }
};

Shop& shop() {
  static Shop s;
  return s;
}

template <class Build>
void runReport(benchmark::State& state, Build build) {
  shop();
  size_t rows = 0;
  for (auto _ : state) {
    const reports::ReportGrid g = build();
    rows = g.rows.size();
    benchmark::DoNotOptimize(rows);
    shop().db.commit();
  }
  state.counters["rows"] = static_cast<double>(rows);
}

void BM_ProductSales(benchmark::State& state) {
  runReport(state, [] { return reports::buildProductSales(Shop::march()); });
}
void BM_SalesDetail(benchmark::State& state) {
  runReport(state, [] { return reports::buildSalesDetail(Shop::march(), reports::SalesDetailOrder::ByDate); });
}
void BM_IncomeAndExpense(benchmark::State& state) {
  runReport(state, [] { return reports::buildIncomeAndExpense(Shop::march()); });
}

}  // namespace

BENCHMARK(BM_ProductSales)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SalesDetail)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_IncomeAndExpense)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
