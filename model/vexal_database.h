#pragma once
// vexalDatabase: the program's database object. It fixes the root path (the
// current directory at the first open; see model/root_path.h) and the file
// name ("<name>.vxl" under it), and adds the few queries the windows use:
// attached processes, the write lock taken before a backup copies the file,
// and object id checks.
//
// Threading: as dbDatabase (the program uses it from its one UI thread).

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine286/database.h"

class vexalDatabase : public dbDatabase {
 public:
  static constexpr size_t rootPathCapacity = 4096;
  static constexpr size_t databaseNameCapacity = 256;

  vexalDatabase(dbAccessType type = dbAllAccess, size_t initialSize = dbDefaultInitDatabaseSize,
                size_t extensionQuantum = dbDefaultExtensionQuantum, size_t initialIndexSize = dbDefaultInitIndexSize,
                int nThreads = 1);
  ~vexalDatabase() override;

  // Fixes the root path on the first call (false, opening nothing, when the
  // current directory cannot hold the database), then opens `fileName`, or
  // "<name>.vxl" in the current directory. `waitLockTimeoutMs` < 0 waits
  // without time-out.
  bool open(const char* name, const char* fileName = nullptr, int waitLockTimeoutMs = -1, unsigned commitDelay = 0);

  // Takes the exclusive lock of the calling thread's transaction.
  void lockForWriting();

  // The working object index entry of the id (0x80000000 for an id out of range).
  uint32_t objectIndexEntry(oid_t oid) const;

  // True for an id in 1001 .. 99999999 that names a live record.
  bool isValidObjectId(oid_t oid) const;

  // The root path ("/" alone or a folder without trailing "/"); empty before
  // the first open.
  char rootPath[rootPathCapacity] = {};
  // The name given to open.
  char databaseName[databaseNameCapacity] = {};
};
