/*
 * Takes the process's current directory as the root path and rejects it when statfs reports a file
 * system whose f_type is on a fixed list of network, distributed and optical types.
 * setStatfsFunction replaces the statfs call for every later currentRootPath; passing null
 * restores the system call.
 */
#include "model/root_path.h"
#include "engine286/error_sink.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <unistd.h>
#include <vector>

namespace vexal {
namespace {
StatfsFunction statfsFunction = nullptr;

// statfs(2) f_type magic numbers of file systems that are refused.
constexpr long kRefused[] = {
    0x6969,      // NFS
    0x517B,      // SMB
    0xFF534D42,  // CIFS
    0xFE534D42,  // SMB2
    0x73757245,  // CODA
    0x5346414F,  // AFS
    0x564C,      // NCP
    0x01021997,  // 9P
    0x00C36400,  // CEPH
    0x6B414653,  // AFS (kernel)
    0x9660,      // ISO 9660
    0x15013346,  // UDF
};
}  // namespace

void setStatfsFunction(StatfsFunction fn) { statfsFunction = fn; }

bool isAcceptedFileSystem(long fsType) {
  // Masked to 32 bits so that a sign-extended f_type, such as 0xFFFFFFFFFF534D42, still matches
  // the listed 0xFF534D42.
  unsigned long t = static_cast<unsigned long>(fsType) & 0xFFFFFFFFul;
  for (long r : kRefused)
    if (t == static_cast<unsigned long>(r)) return false;
  return true;
}

bool currentRootPath(std::string& out) {
  std::vector<char> buf(PATH_MAX + 1);
  if (::getcwd(buf.data(), buf.size()) == nullptr) {
    dbWriteErrorLine("Cannot read the current directory (errno " + std::to_string(errno) + ")\n");
    return false;
  }
  std::string dir(buf.data());
  struct statfs fs {};
  int rc = statfsFunction != nullptr ? statfsFunction(dir.c_str(), &fs) : ::statfs(dir.c_str(), &fs);
  // A failing statfs is rejected in the same way as a refused file system, and, unlike a failing
  // getcwd, it writes no error line.
  if (rc != 0 || !isAcceptedFileSystem(static_cast<long>(fs.f_type))) return false;
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  // out is written only on success, so every false result leaves it unchanged.
  out = dir;
  return true;
}

}  // namespace vexal
