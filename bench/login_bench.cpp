// A login among 50 employees against one slow password hash.
//
// A login does not know whose password was typed: it looks for the first employee whose stored
// hash the password matches. Each stored hash carries a one-byte keyed tag of its password (the
// key in a file of a private temporary folder here), so only the hashes whose tag matches cost a
// slow hash. The cases: the slow hash of one employee
// (the unit), a login with the last employee's password, a login with a password nobody has, and
// the same unknown password over hashes stored without tags (every slow hash checked).
// Hashes are made at the interactive limits the program uses; QB_BENCH_SCALE=tiny makes them at
// the minimum limits.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "shell/rules/employee_rules.h"
#include "shell/rules/password_hash.h"

namespace {

constexpr int kEmployees = 50;

bool tinyScale() {
  const char* s = std::getenv("QB_BENCH_SCALE");
  return s != nullptr && std::strcmp(s, "tiny") == 0;
}

// The tag key's folder, removed when the program ends.
struct KeyFolder {
  std::string path;
  KeyFolder() {
    std::string templ = (std::filesystem::temp_directory_path() / "qb-login-bench-XXXXXX").string();
    if (::mkdtemp(templ.data()) != nullptr) path = templ;
    password::setTagKeyFile(path.empty() ? std::string() : path + "/password-tag.key");
  }
  ~KeyFolder() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
};

// 50 employees with the passwords "1001" .. "1050" (made once).
const std::vector<EmployeeData>& staff(bool tagged) {
  static const std::vector<EmployeeData> all = [] {
    static KeyFolder keyFolder;
    password::setCost(tinyScale() ? password::Cost::Minimum : password::Cost::Interactive);
    std::vector<EmployeeData> v;
    for (int i = 1; i <= kEmployees; ++i) {
      EmployeeData e;
      e.oid = static_cast<RecordId>(1000 + i);
      e.id = i;
      e.barcode = password::hash(std::to_string(1000 + i));
      v.push_back(e);
    }
    return v;
  }();
  static const std::vector<EmployeeData> untagged = [] {
    std::vector<EmployeeData> v = all;
    for (EmployeeData& e : v) e.barcode = e.barcode.substr(0, e.barcode.find('#'));
    return v;
  }();
  return tagged ? all : untagged;
}

void BM_OneSlowHash(benchmark::State& state) {
  const EmployeeData& last = staff(true).back();
  for (auto _ : state) benchmark::DoNotOptimize(password::verify(last.barcode, "1050"));
}

void BM_LoginLastEmployee(benchmark::State& state) {
  const auto& all = staff(true);
  for (auto _ : state) {
    auto found = employees::findByPassword(all, "1050");
    if (!found || found->id != kEmployees) state.SkipWithError("the last employee was not found");
    benchmark::DoNotOptimize(found);
  }
}

void BM_LoginUnknownPassword(benchmark::State& state) {
  const auto& all = staff(true);
  for (auto _ : state) {
    auto found = employees::findByPassword(all, "9999");
    if (found) state.SkipWithError("an unknown password was found");
    benchmark::DoNotOptimize(found);
  }
}

void BM_LoginUnknownPasswordWithoutTags(benchmark::State& state) {
  const auto& all = staff(false);
  for (auto _ : state) benchmark::DoNotOptimize(employees::findByPassword(all, "9999"));
}

BENCHMARK(BM_OneSlowHash)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoginLastEmployee)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoginUnknownPassword)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoginUnknownPasswordWithoutTags)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
