// Fuzz target for reading backup archives.
//
// The input is an archive. It is read three ways: its title and file list, a
// restore into a private folder (file names only), and a restore with stored
// paths kept. Any result is acceptable as long as nothing is written outside
// the folder, a failed restore leaves no file at all and the sanitizers stay
// quiet.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "backup/backup_file.h"

namespace {

const std::filesystem::path& folder() {
  static const std::filesystem::path& f = *[] {
    char templ[] = "/tmp/qbfuzz-backup-XXXXXX";
    if (::mkdtemp(templ) == nullptr) std::abort();
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(folder(), ec);
    });
    return new std::filesystem::path(templ);  // kept until the exit handler has run
  }();
  return f;
}

void restore(const std::string& bytes, bool fullPath) {
  const std::filesystem::path out = folder() / "out";
  std::istringstream in(bytes);
  qb::backup::TBackupFile f;
  f.OnError = [](qb::backup::TBackupFile&, int32_t, const std::string&) {};
  f.RestoreFullPath(fullPath);
  const bool ok = f.RestoreFromStream(&in, out.string());
  std::error_code ec;
  // A failed restore puts nothing in place and leaves no temporary file.
  if (!ok)
    for (const auto& e : std::filesystem::recursive_directory_iterator(out, ec))
      if (e.is_regular_file()) std::abort();
  std::filesystem::remove_all(out, ec);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  {
    std::istringstream in(bytes);
    qb::backup::TBackupFile f;
    f.OnError = [](qb::backup::TBackupFile&, int32_t, const std::string&) {};
    std::vector<std::string> list;
    f.GetArchiveTitleFromStream(&in, &list);
  }
  restore(bytes, false);
  restore(bytes, true);
  // Nothing may appear beside the output folder.
  for (const auto& e : std::filesystem::directory_iterator(folder()))
    if (e.path().filename() != "out") std::abort();
  return 0;
}
