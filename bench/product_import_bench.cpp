// Reading a product list saved as a comma-separated file into rows (catalogue::splitImportCsv),
// which first finds the file's code from its fields. A file of plain ASCII reads the same in
// Big5 and in UTF-8, so its fields need one reading each; a Big5 file of Chinese names is read
// both ways and is the case to compare it with.
//
// Each case reads a file of 300,000 rows (3,000 with QB_BENCH_SCALE=tiny).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "catalogue/product_import.h"

namespace {

bool tinyScale() {
  const char* s = std::getenv("QB_BENCH_SCALE");
  return s != nullptr && std::strcmp(s, "tiny") == 0;
}

// The titles and one row a product: number, name, purchase price, sale price, opening stock,
// place and printer.
std::string productFile(bool chinese) {
  const int rows = tinyScale() ? 3'000 : 300'000;
  const std::string name = chinese ? "\xBA\x7E\xB3\xF9" : "Burger";           // 漢堡
  const std::string place = chinese ? "\xA4\x57" : "Y";                       // 上
  const std::string printer = chinese ? "\xBC\x70\xA9\xD0" : "Kitchen";      // 廚房
  std::string file = "No,Name,Cost,Price,Stock,Place,Printer\r\n";
  for (int i = 1; i <= rows; ++i) {
    const std::string n = std::to_string(i);
    file += "P" + n + "," + name + " " + n + ",12.5,18,100," + place + "," + printer + "\r\n";
  }
  return file;
}

void BM_SplitImportCsv(benchmark::State& state) {
  const std::string file = productFile(state.range(0) != 0);
  std::size_t rows = 0;
  for (auto _ : state) {
    const catalogue::CsvImport read = catalogue::splitImportCsv(file);
    rows = read.rows.size();
    benchmark::DoNotOptimize(rows);
  }
  state.counters["rows"] = static_cast<double>(rows);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(file.size()));
}
BENCHMARK(BM_SplitImportCsv)->ArgName("big5")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
