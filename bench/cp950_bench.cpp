// Converting stored text to and from UTF-8 when it is full of Hong Kong supplement characters
// (啫嘅餸咗啲), which iconv's code page 950 does not know and the converter puts in one at a time,
// beside the same length of code page 950's own characters (漢堡). The two should cost about the
// same per byte; a conversion that grew its buffer anew at each supplement character would make
// the supplement case grow with the square of the text's length.
//
// Each case converts a text of 200 KB (2 KB with QB_BENCH_SCALE=tiny).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "model/cp950_text.h"

namespace {

bool tinyScale() {
  const char* s = std::getenv("QB_BENCH_SCALE");
  return s != nullptr && std::strcmp(s, "tiny") == 0;
}

std::string repeated(const std::string& unit) {
  const std::size_t size = tinyScale() ? 2 * 1024 : 200 * 1024;
  std::string out;
  out.reserve(size + unit.size());
  while (out.size() < size) out += unit;
  return out;
}

const std::string& storedText(bool supplement) {
  static const std::string hk = repeated("\x94\xDC\x9D\xEF\x96\x52\x9D\xF7\x9D\xF8");  // 啫嘅餸咗啲
  static const std::string plain = repeated("\xBA\x7E\xB3\xF9\xBA\x7E\xB3\xF9\xBA\x7E");  // 漢堡漢堡漢
  return supplement ? hk : plain;
}

void setBytes(benchmark::State& state, std::size_t bytes) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}

void BM_ReadStoredText(benchmark::State& state) {
  const std::string& text = storedText(state.range(0) != 0);
  for (auto _ : state) benchmark::DoNotOptimize(qb::utf8FromCp950(text));
  setBytes(state, text.size());
}
BENCHMARK(BM_ReadStoredText)->ArgName("supplement")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ReadStoredTextAsUtf16(benchmark::State& state) {
  const std::string& text = storedText(state.range(0) != 0);
  for (auto _ : state) benchmark::DoNotOptimize(qb::utf16FromCp950(text));
  setBytes(state, text.size());
}
BENCHMARK(BM_ReadStoredTextAsUtf16)->ArgName("supplement")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_WriteStoredText(benchmark::State& state) {
  const std::string utf8 = qb::utf8FromCp950(storedText(state.range(0) != 0));
  for (auto _ : state) benchmark::DoNotOptimize(qb::cp950FromUtf8(utf8));
  setBytes(state, utf8.size());
}
BENCHMARK(BM_WriteStoredText)->ArgName("supplement")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_CheckStoredText(benchmark::State& state) {
  const std::string& text = storedText(state.range(0) != 0);
  for (auto _ : state) benchmark::DoNotOptimize(qb::cp950Readable(text));
  setBytes(state, text.size());
}
BENCHMARK(BM_CheckStoredText)->ArgName("supplement")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
