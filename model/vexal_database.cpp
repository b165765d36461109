/*
 * Opens the program's database once its root path is fixed, and answers id checks by reading the
 * working object index. A closed database or an id past the used entries reads as a free entry.
 */
#include "model/vexal_database.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "engine286/file_layout.h"
#include "model/root_path.h"

vexalDatabase::vexalDatabase(dbAccessType type, size_t initialSize, size_t extensionQuantum, size_t initialIndexSize,
                             int nThreads)
    : dbDatabase(type, initialSize, extensionQuantum, initialIndexSize, nThreads) {}

vexalDatabase::~vexalDatabase() = default;

bool vexalDatabase::open(const char* name, const char* fileName, int waitLockTimeoutMs, unsigned commitDelay) {
  // The root path is set only while rootPath is still empty, so later opens keep the directory
  // found at the first one. A path that cannot fit with its NUL returns false before anything
  // opens.
  if (rootPath[0] == '\0') {
    std::string root;
    if (!vexal::currentRootPath(root) || root.size() >= rootPathCapacity) return false;
    std::memcpy(rootPath, root.c_str(), root.size() + 1);
  }
  std::snprintf(databaseName, sizeof databaseName, "%s", name != nullptr ? name : "");
  // Without a file name the stored name gets ".vxl", so "shop" opens "shop.vxl".
  std::string file = fileName != nullptr ? std::string(fileName) : std::string(databaseName) + ".vxl";
  return openFile(databaseName, file.c_str(), waitLockTimeoutMs, commitDelay);
}

void vexalDatabase::lockForWriting() { acquireLock(writeLock); }

uint32_t vexalDatabase::objectIndexEntry(oid_t oid) const {
  // Testing isOpened and usedEntries first keeps objectEntry from reading beyond the index.
  if (!isOpened() || oid >= usedEntries()) return dbLayout::kFreeEntry;
  return objectEntry(oid);
}

bool vexalDatabase::isValidObjectId(oid_t oid) const {
  return oid >= 1001 && oid <= 99999999 && (objectIndexEntry(oid) & dbLayout::kNotRecordBits) == 0;
}
