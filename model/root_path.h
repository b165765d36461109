#pragma once
// The program's root path: the current directory at the first open of the
// database. The database file, the help pages, the drawer programs and the
// fallback folder of automatic backups all lie under it.
//
// A folder on a network file system or on optical media is refused: the
// database file is memory-mapped and locked, which such file systems do not
// carry safely. The file-system probe is a seam so that tests can pretend.

#include <string>
#include <sys/vfs.h>

namespace vexal {

// Signature of statfs(2).
using StatfsFunction = int (*)(const char* path, struct statfs* out);

// Replaces the probe (nullptr restores the real statfs). For tests.
void setStatfsFunction(StatfsFunction fn);

// True when a file system of this type (statfs f_type) may hold the database.
bool isAcceptedFileSystem(long fsType);

// Fills `out` with the current directory (no trailing "/" except for "/"
// itself). Returns false, leaving `out` untouched, when the directory cannot
// be read or lies on a refused file system.
bool currentRootPath(std::string& out);

}  // namespace vexal
