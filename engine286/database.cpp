#include "engine286/database_internal.h"
#include "engine286/error_sink.h"

#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "engine286/error_report.h"
#include "engine286/file_check.h"

using namespace dbLayout;

namespace {
constexpr int32_t kNoHint = INT32_MAX;

std::string canonicalPathOf(const std::string& fileName) {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(fileName, ec);
  std::filesystem::path dir = std::filesystem::weakly_canonical(p.parent_path(), ec);
  return (dir / p.filename()).string();
}
}  // namespace

dbDatabaseInternal::dbDatabaseInternal(dbDatabase& owner, dbAccessType type, size_t initialSize,
                                       size_t extensionQuantum, size_t initialIndexSize, int nThreads)
    : dbCommitProtocol(type, extensionQuantum),
      owner_(owner),
      initialSize_(initialSize),
      initialIndexSize_(initialIndexSize),
      nThreads_(dbScanThreadCount(nThreads)) {}

dbDatabaseInternal::~dbDatabaseInternal() {
  delete failure_;
  // The file is left as it is (not closed: no commit, the dirty flag stays);
  // only the process's handles go. The last attached process also removes the
  // monitor's name, since the next opener initialises a new monitor anyway.
  if (monitor_.monitor() != nullptr) {
    processLocks_.lockInit();
    closeHandles(processLocks_.othersAttached() == 0);
  }
  // The file is not closed here; the mapping and handles go with their owners.
  while (!threadContexts_.isEmpty()) {
    auto* ctx = static_cast<dbDatabaseThreadContext*>(threadContexts_.next);
    ctx->unlink();
    delete ctx;
  }
}

bool dbDatabaseInternal::fail(const char* message) {
  reportError(openFailed, message);
  return false;
}

int dbDatabaseInternal::attachedProcessCount() const {
  if (!opened_) return 0;
  return 1 + processLocks_.othersAttached();
}

// ---------------------------------------------------------------- open

bool dbDatabaseInternal::openFile(const char* name, const char* fileName, int waitLockTimeoutMs, unsigned commitDelay) {
  if (opened_) return fail("Database is already opened");
  static std::atomic<uint64_t> openings{0};
  opening_ = ++openings;
  waitLockTimeout_ = waitLockTimeoutMs;
  commitDelay_ = commitDelay;
  flushError_ = 0;
  name_ = name != nullptr ? name : "";
  fileName_ = fileName != nullptr ? fileName : name_;
  bool readOnly = isReadOnly();

  // Initialisation lock: the first process to attach initialises; the lock is
  // released on every path out of this function. An open alone asks for it
  // with a bounded wait and counts the others before it takes a slot.
  refusedInUse_ = false;
  int initRc = processLocks_.open(fileName_ + ".lock");
  if (initRc == 0) initRc = processLocks_.lockInit(openAlone_ ? dbDatabase::dbOpenAloneWaitMs : -1);
  if (openAlone_ && (initRc == ETIMEDOUT || (initRc == 0 && processLocks_.othersAttached() > 0))) {
    processLocks_.close();
    refusedInUse_ = true;
    return fail("Database is opened by another process");
  }
  if (initRc != 0) {
    processLocks_.close();
    return fail("Failed to start database initialization");
  }
  initialiser_ = processLocks_.othersAttached() == 0;
  if (processLocks_.takeSlot() < 0) {
    processLocks_.close();
    return fail("Failed to start database initialization");
  }
  if (!initialiser_) processLocks_.unlockInit();

  // A failed open leaves nothing attached; the initialiser (alone by
  // definition) also removes the monitor's name.
  auto release = [this] { closeHandles(initialiser_ && processLocks_.othersAttached() == 0); };
  auto failOpen = [this, &release](const char* message) {
    detachThread(dbDestroyContext);
    release();
    return fail(message);
  };

  if (monitor_.open(dbSharedMonitor::nameFor(canonicalPathOf(fileName_))) != 0) {
    release();
    return fail("Failed to open database monitor");
  }

  // Parameters of a new file.
  uint32_t capacity = static_cast<uint32_t>(initialIndexSize_ < kFirstUserId ? kFirstUserId : initialIndexSize_);
  capacity = align(capacity, kEntriesPerIndexPage);
  uint64_t size = initialSize_ == 0 ? uint64_t(dbDatabase::dbDefaultInitDatabaseSize) : uint64_t(initialSize_);
  if (size < uint64_t(capacity) * 16) size = uint64_t(capacity) * 16;
  size = (size + kBitmapPageCoverage - 1) / kBitmapPageCoverage * kBitmapPageCoverage;
  newFileIndexCapacity_ = capacity;
  newFileSize_ = static_cast<uint32_t>(size);

  std::fill(freeSpaceHint_.begin(), freeSpaceHint_.end(), kNoHint);
  recordStart_ = pageStart_ = Position{kFirstBitmapPageId, 0};
  reserved_.clear();
  resetPlaceChecks(false);
  // Pages staged by an earlier opening that ended without a commit or a
  // rollback belong to no file this object now has open.
  dropStaged();
  tables_ = nullptr;
  modified_ = false;
  threadContext();
  if (initialiser_) monitor_.initialize(0);
  registerAttachment();

  if (initialiser_) {
    ownGeneration_ = 1;
    mappingName_ = name_ + ".1";
    // Only a missing file is created. It starts as a provisional header
    // alone, which lets a later open tell an interrupted creation from a
    // damaged file; the open below extends and initialises it.
    int rc = file_.open(fileName_.c_str(), mappingName_.c_str(), readOnly);
    if (rc == ENOENT && !readOnly) {
      char prefix[kHeaderSize] = {};
      put32(prefix, kHdrFileSize, newFileSize_);
      put32(prefix, kHdrFormatMajor, kFormatMajor);
      put32(prefix, kHdrFormatMinor, kFormatMinor);
      rc = dbMappedFile::create(fileName_.c_str(), prefix, sizeof prefix);
      if (rc == 0 || rc == EEXIST) rc = file_.open(fileName_.c_str(), mappingName_.c_str(), readOnly);
    }
    if (rc != 0) return failOpen("Failed to create database file");
    base_ = file_.base();
    // An empty or short file is nobody's creation: it is refused as it is.
    std::string shortFile = dbFileCheck::checkLength(file_.size());
    if (!shortFile.empty()) return failOpen(("Database file was corrupted: " + shortFile).c_str());
    if (header(kHdrCurrentRoot) > 1) return failOpen("Database file was corrupted: invalid root index");
    if (header(kHdrInitializedFlag) == 0 && readOnly) {
      return failOpen("Can not open uninitialized file in read only mode");
    }
    if (header(kHdrInitializedFlag) == 0 && dbFileCheck::isUnfinishedCreation(base_, file_.size())) {
      if (file_.size() != newFileSize_) {
        uint64_t want = std::max<uint64_t>(newFileSize_, file_.size());
        want = (want + kBitmapPageCoverage - 1) / kBitmapPageCoverage * kBitmapPageCoverage;
        if (want >= dbMappedFile::kReservedSpace || file_.resize(want, mappingName_.c_str(), true) != 0) {
          return failOpen("Failed to create database file");
        }
        newFileSize_ = static_cast<uint32_t>(want);
      }
      initializeFile();
    } else {
      // Anything but an unfinished creation is checked before it is trusted,
      // and refused as it is when damaged: never initialised over.
      readAheadForChecks();
      std::string problem = dbFileCheck::checkHeader(base_, file_.size());
      const bool dirty = header(kHdrDirtyFlag) != 0;
      if (problem.empty() && dirty && readOnly) return failOpen("Can not open dirty file in read only moode");
      if (problem.empty()) problem = dbFileCheck::checkCommitted(base_, file_.size(), !dirty, file_.fd());
      if (!problem.empty()) return failOpen(("Database file was corrupted: " + problem).c_str());
      monitor_->currentRoot = header(kHdrCurrentRoot);
      if (dirty) recoverDirtyFile();
      learnBitmapPages();
    }
  } else {
    ownGeneration_ = 0;  // the first transaction maps the file
  }
  bool bound = false;
  try {
    bound = owner_.bindSchema(initialiser_);
  } catch (...) {
    unbindTables();
    detachThread(dbDestroyContext);
    release();
    throw;
  }
  if (!bound) {
    detachThread(dbDestroyContext);
    release();
    return false;
  }
  if (initialiser_) processLocks_.unlockInit();
  monitor_.enter();
  monitor_->attachedProcesses = static_cast<uint32_t>(1 + processLocks_.othersAttached());
  monitor_.leave();
  opened_ = true;
  return true;
}

// The checks of an open read the committed root's two index arrays (entry by
// entry, and one against the other) and the bitmap pages, nothing else of
// size: those ranges are asked for ahead, whole, so that a cold disk reads
// them in long runs while the checks go through them in order (the mapping
// itself reads no more than each page it touches, see dbMappedFile). The
// rest of the file is read when it is used. The root's values are not
// checked yet: every range is kept inside the file, and the checks that
// follow judge them.
void dbDatabaseInternal::readAheadForChecks() {
  const uint64_t size = file_.size();
  if (size < kPageSize) return;
  const int c = header(kHdrCurrentRoot) == 1 ? 1 : 0;
  const uint64_t index = root(c, kRootIndexOffset), shadow = root(c, kRootShadowIndexOffset);
  const uint64_t used = root(c, kRootUsedEntries);
  std::vector<std::pair<uint64_t, uint64_t>> ranges;
  auto add = [&](uint64_t at, uint64_t bytes) {
    if (at >= size) return;
    bytes = std::min(bytes, size - at);
    if (!ranges.empty() && ranges.back().first + ranges.back().second == at) {
      ranges.back().second += bytes;
    } else {
      ranges.emplace_back(at, bytes);
    }
  };
  add(index, used * 4);
  add(shadow, used * 4);
  for (const auto& r : ranges) file_.prefetch(size_t(r.first), size_t(r.second));
  ranges.clear();
  // The bitmap pages, as the committed index names them; runs of them in one.
  if (index + uint64_t(kFirstUserId) * 4 <= size) {
    const uint32_t* entries = reinterpret_cast<const uint32_t*>(base_ + index);
    for (uint32_t id = kFirstBitmapPageId; id < kFirstUserId && id < used; id++) {
      if ((entries[id] & kFreeEntry) != 0 || (entries[id] & kInternalBits) != kPageObject) break;
      add(entries[id] & ~kInternalBits, kPageSize);
    }
  }
  for (const auto& r : ranges) file_.prefetch(size_t(r.first), size_t(r.second));
}

void dbDatabaseInternal::closeHandles(bool unlinkMonitor) {
  file_.close();
  base_ = nullptr;
  monitor_.close(unlinkMonitor);
  processLocks_.close();
  ownGeneration_ = 0;
}

void dbDatabaseInternal::initializeFile() {
  const uint32_t C = newFileIndexCapacity_;
  const uint32_t S = newFileSize_;
  resetPlaceChecks(true);
  std::memset(base_, 0, kHeaderSize);
  setHeader(kHdrCurrentRoot, 0);
  setHeader(kHdrFileSize, S);
  const uint32_t idx0 = kPageSize, idx1 = kPageSize + 4 * C;
  setRoot(0, kRootIndexOffset, idx0);
  setRoot(0, kRootShadowIndexOffset, idx1);
  setRoot(1, kRootIndexOffset, idx1);
  setRoot(1, kRootShadowIndexOffset, idx0);
  for (int r = 0; r < 2; r++) {
    setRoot(r, kRootIndexCapacity, C);
    setRoot(r, kRootShadowIndexCapacity, C);
    setRoot(r, kRootUsedEntries, kFirstUserId);
    setRoot(r, kRootFreeIdList, 0);
  }
  setHeader(kHdrFormatMajor, kFormatMajor);
  setHeader(kHdrFormatMinor, kFormatMinor);

  const uint32_t M = kPageSize + 8 * C;
  const uint32_t B = (M + kBitmapPageUsable - 1) / kBitmapPageUsable;
  char* bitmap = base_ + M;
  std::memset(bitmap, 0, size_t(B) * kPageSize);
  std::memset(bitmap, 0xFF, (M + size_t(B) * kPageSize) / 128);
  uint32_t* index = reinterpret_cast<uint32_t*>(base_ + idx0);
  index[0] = kFreeEntry;
  index[kMetatableId] = kFreeEntry;
  for (uint32_t k = 0; k < kBitmapPages; k++) {
    index[kFirstBitmapPageId + k] = k < B ? (M + kPageSize * k) | kPageObject : kFreeEntry;
  }
  // Allocation during initialisation writes in place: nothing is committed yet.
  curr_ = 0;
  committedIndexUsed_ = 0;
  currIndexUsed_ = kFirstUserId;
  writeMetatable();

  setHeader(kHdrDirtyFlag, 1);
  writeStagedIndex();
  std::memcpy(base_ + idx1, base_ + idx0, size_t(kFirstUserId) * 4);
  flushImage();
  setHeader(kHdrInitializedFlag, 1);
  flushImage();
  curr_ = 1;
  committedIndexUsed_ = currIndexUsed_ = kFirstUserId;
  modified_ = false;
}

void dbDatabaseInternal::writeMetatable() {
  struct Entry {
    const char* name;
    uint32_t type, size, offset;
  };
  static const Entry entries[] = {
      {"name", 7, 8, 12},
      {"fields", 9, 8, 20},
      {"fields[]", 19, 44, 0},
      {"fields[].name", 7, 8, 0},
      {"fields[].tableName", 7, 8, 8},
      {"fields[].inverse", 7, 8, 16},
      {"fields[].type", 3, 4, 24},
      {"fields[].offset", 3, 4, 28},
      {"fields[].size", 3, 4, 32},
      {"fields[].hashTable", 8, 4, 36},
      {"fields[].tTree", 8, 4, 40},
      {"fixedSize", 3, 4, 28},
      {"nRows", 3, 4, 32},
      {"nColumns", 3, 4, 36},
      {"firstRow", 8, 4, 40},
      {"lastRow", 8, 4, 44},
  };
  const uint32_t n = sizeof entries / sizeof entries[0];
  const char* tableName = "Metatable";
  uint32_t size = kTableFieldEntries + n * kFieldEntrySize + uint32_t(std::strlen(tableName)) + 1;
  for (const Entry& e : entries) size += uint32_t(std::strlen(e.name)) + 1 + 1 + 1;
  oid_t id = kMetatableId;
  offs_t pos = allocateSpace(size);
  setEntry(id, pos);
  char* row = base_ + pos;
  std::memset(row, 0, size);
  put32(row, kRowSize, size);
  uint32_t strings = kTableFieldEntries + n * kFieldEntrySize;
  uint32_t len = uint32_t(std::strlen(tableName)) + 1;
  put32(row, kTableName, len);
  put32(row, kTableName + 4, strings);
  std::memcpy(row + strings, tableName, len);
  strings += len;
  put32(row, kTableFields, n);
  put32(row, kTableFields + 4, kTableFieldEntries);
  put32(row, kTableFixedSize, 48);
  put32(row, kTableNColumns, 5);
  for (uint32_t i = 0; i < n; i++) {
    uint32_t entry = kTableFieldEntries + i * kFieldEntrySize;
    char* e = row + entry;
    len = uint32_t(std::strlen(entries[i].name)) + 1;
    put32(e, kFieldName, len);
    put32(e, kFieldName + 4, strings - entry);
    std::memcpy(row + strings, entries[i].name, len);
    strings += len;
    put32(e, kFieldTableName, 1);
    put32(e, kFieldTableName + 4, strings - entry);
    strings += 1;
    put32(e, kFieldInverse, 1);
    put32(e, kFieldInverse + 4, strings - entry);
    strings += 1;
    put32(e, kFieldType, entries[i].type);
    put32(e, kFieldOffset, entries[i].offset);
    put32(e, kFieldSize, entries[i].size);
  }
}

void dbDatabaseInternal::restoreTablesConsistency() {
  // The metatable, then every table description along its row list: the last
  // row of each table must end its list (appending writes the old last row's
  // link in place, outside copy-on-write).
  auto fixTable = [this](const char* table) {
    oid_t last = get32(table, kTableLastRow);
    if (last != 0 && last < currIndexUsed_ && (workingEntry(last) & kNotRecordBits) == 0) {
      char* row = base_ + workingEntry(last);
      if (get32(row, kRowNext) != 0) put32(row, kRowNext, 0);
    }
  };
  if ((workingEntry(kMetatableId) & kNotRecordBits) != 0) return;
  const char* meta = base_ + workingEntry(kMetatableId);
  fixTable(meta);
  uint32_t n = get32(meta, kTableNRows);
  for (oid_t t = get32(meta, kTableFirstRow); t != 0 && n-- > 0;) {
    if (t >= currIndexUsed_ || (workingEntry(t) & kNotRecordBits) != 0) break;
    const char* table = base_ + workingEntry(t);
    fixTable(table);
    t = get32(table, kRowNext);
  }
}

// ---------------------------------------------------------------- close

void dbDatabaseInternal::close() {
  if (!opened_) return;
  // A transaction whose record operation failed midway is never committed;
  // its caller has had the error already, so the close discards it and goes on.
  // So is one that a failed flush stopped.
  if (failure_ != nullptr || flushError() != 0) rollback();
  detachThread(dbCommitOnDetach | dbDestroyContext);
  {
    dbCriticalSection cs(threadContextsMutex_);
    while (!threadContexts_.isEmpty()) {
      auto* ctx = static_cast<dbDatabaseThreadContext*>(threadContexts_.next);
      ctx->unlink();
      delete ctx;
    }
  }
  opened_ = false;
  // Decide with the initialisation lock held whether this is the last process.
  processLocks_.lockInit();
  bool last = processLocks_.othersAttached() == 0;
  monitor_.enter();
  monitor_->attachedProcesses = static_cast<uint32_t>(processLocks_.othersAttached());
  // The clean flag is written only over an image that is on the disk whole;
  // after a failed flush the file stays dirty and the next open recovers it.
  if (base_ != nullptr && header(kHdrDirtyFlag) != 0 && !isReadOnly() && monitor_->writerCount == 0 &&
      flushError() == 0 && file_.flush() == 0) {
    setHeader(kHdrDirtyFlag, 0);
    file_.flush();
  }
  monitor_.leave();
  unbindTables();
  closeHandles(last);
}

// ---------------------------------------------------------------- remap

// ---------------------------------------------------------------- dbDatabase

dbDatabase::dbDatabase(dbAccessType type, size_t initialSize, size_t extensionQuantum, size_t initialIndexSize,
                       int nThreads)
    : internal_(new dbDatabaseInternal(*this, type, initialSize, extensionQuantum, initialIndexSize, nThreads)) {}

dbDatabase::~dbDatabase() = default;

void dbDatabase::reportError(int kind, const char* message, int argument) {
  internal_->reportError(kind, message, argument);
}
bool dbDatabase::openFile(const char* name, const char* fileName, int waitLockTimeoutMs, unsigned commitDelay) {
  return internal_->openFile(name, fileName, waitLockTimeoutMs, commitDelay);
}
void dbDatabase::close() { internal_->close(); }
bool dbDatabase::isOpened() const { return internal_->isOpened(); }
int dbDatabase::attachedProcessCount() const { return internal_->attachedProcessCount(); }
bool dbDatabase::acquireLock(dbLockMode mode) { return internal_->acquireLock(mode); }
void dbDatabase::commit() { internal_->commit(); }
void dbDatabase::rollback() { internal_->rollback(); }
void dbDatabase::detachThread(int flags) { internal_->detachThread(flags); }
uint32_t dbDatabase::objectEntry(oid_t id) const { return internal_->objectEntry(id); }
uint32_t dbDatabase::usedEntries() const { return internal_->usedEntries(); }
char* dbDatabase::objectAddress(oid_t id) const { return internal_->objectAddress(id); }
uint32_t dbDatabase::fileSize() const { return internal_->fileSize(); }
void dbDatabase::setAllowDroppedFields(bool allow) { internal_->setAllowDroppedFields(allow); }
bool dbDatabase::allowDroppedFields() const { return internal_->allowDroppedFields(); }
void dbDatabase::setOpenAlone(bool alone) { internal_->setOpenAlone(alone); }
bool dbDatabase::openRefusedInUse() const { return internal_->openRefusedInUse(); }
dbDatabase::dbAccessType dbDatabase::accessType() const { return internal_->accessType(); }
bool dbDatabase::isReadOnly() const { return internal_->isReadOnly(); }
const std::string& dbDatabase::databaseFileName() const { return internal_->databaseFileName(); }
void dbDatabase::touchFile() { internal_->touchFile(); }
bool dbDatabase::isModified() const { return internal_->isModified(); }
void dbDatabase::insertRecord(dbTableDescriptor* table, oid_t* oid, const void* record) {
  internal_->insertRecord(table, oid, record);
}
void dbDatabase::updateRecord(oid_t oid, dbTableDescriptor* table, const void* record) {
  internal_->updateRecord(oid, table, record);
}
void dbDatabase::removeRecord(dbTableDescriptor* table, oid_t oid) { internal_->removeRecord(table, oid); }
void dbDatabase::removeAllRecords(dbTableDescriptor* table) { internal_->removeAllRecords(table); }
bool dbDatabase::transactionFailed() const { return internal_->transactionFailed(); }
int dbDatabase::flushError() const { return internal_->flushError(); }
const byte* dbDatabase::getRow(oid_t oid, size_t& size) const { return internal_->getRow(oid, size); }
void dbDatabase::fetchRecord(dbTableDescriptor* table, oid_t oid, void* record) const {
  internal_->fetchRecord(table, oid, record);
}
oid_t dbDatabase::firstRow(const dbTableDescriptor* table) const { return internal_->firstRow(table); }
oid_t dbDatabase::lastRow(const dbTableDescriptor* table) const { return internal_->lastRow(table); }
uint32_t dbDatabase::rowCount(const dbTableDescriptor* table) const { return internal_->rowCount(table); }
oid_t dbDatabase::nextRow(oid_t oid) const { return internal_->nextRow(oid); }
oid_t dbDatabase::prevRow(oid_t oid) const { return internal_->prevRow(oid); }
bool dbDatabase::bindSchema(bool creationAllowed) { return internal_->bindSchema(creationAllowed); }
