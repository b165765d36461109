// The report centre's heaviest reports over one month of a shop's history:
//   ProductSales      貨品銷售: every sale line of the month summed per product
//   SalesDetail       銷售詳表: one grid row per sale line of the month, by date
//   IncomeAndExpense  收支報表: sales, purchases, expenses and cash book of the month, and the
//                     drawer balance worked back from now over everything after it
// Each runs on two databases, of 1,000,000 and of 2,000,000 sale lines (sales of 5 lines spread
// evenly over ten months, so a month holds a tenth of them), with 10,000 products and purchases,
// expenses and cash-book entries beside them in proportion: a report's time should grow no faster
// than its month's lines. Each database is written once through the test builders.
// QB_BENCH_SCALE=tiny puts both sizes on one database of 10,000 lines, so that CI writes one
// database and runs every case once.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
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
  int lines;
  int sales;

  explicit Shop(int lineCount) : lines(lineCount), sales(lineCount / kLinesPerSale) {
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

// The shop of `lines` sale lines; the one of the previous size goes first.
Shop& shop(int lines) {
  static std::unique_ptr<Shop> current;
  if (!current || current->lines != lines) {
    current.reset();
    current = std::make_unique<Shop>(lines);
  }
  return *current;
}

// The database's sale lines: 1,000,000 or 2,000,000 (10,000 for both at tiny scale).
int lineCount(benchmark::State& state) { return tiny() ? 10000 : static_cast<int>(state.range(0)); }

template <class Build>
void runReport(benchmark::State& state, Build build) {
  Shop& s = shop(lineCount(state));
  // The first pass of a report over a newly written database also faults the month's pages of the
  // file into the mapping; it is timed apart (first_ms) and the timed passes compare like with like.
  const auto start = std::chrono::steady_clock::now();
  {
    const reports::Report first = build();
    benchmark::DoNotOptimize(first);
    s.db.commit();
  }
  state.counters["first_ms"] = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  size_t rows = 0;
  for (auto _ : state) {
    const reports::Report r = build();
    rows = static_cast<size_t>(r.table.dataRowCount());
    benchmark::DoNotOptimize(rows);
    s.db.commit();
  }
  state.counters["lines"] = static_cast<double>(s.lines);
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

int main(int argc, char** argv) {
  // Every report on one database, then every report on the next: each is written once.
  for (int lines : {1000000, 2000000}) {
    benchmark::RegisterBenchmark("BM_ProductSales", BM_ProductSales)->Arg(lines)->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("BM_SalesDetail", BM_SalesDetail)->Arg(lines)->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("BM_IncomeAndExpense", BM_IncomeAndExpense)
        ->Arg(lines)->Unit(benchmark::kMillisecond)->Iterations(3);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
