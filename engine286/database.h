#pragma once
// dbDatabase: the engine's database object.
//
// One memory-mapped file holds every stored object; an object id names each,
// and the object index (two arrays, the committed one and the working one)
// maps ids to file offsets. Each thread runs one implicit transaction: it
// begins with the first access after a commit or rollback and lasts until the
// thread commits or rolls back. Changes are copy-on-write against the committed
// index; commit writes the image to disk and then switches the header's
// `currentRoot` to the working root.
//
// Open errors are reported (openFailed) and make openFile return false; the
// kinds that throw (Part of dbErrorKind) throw dbException from reportError.
//
// Threading: several threads may use one database, each with its own
// transaction; the exclusive lock admits one writer at a time across all
// threads and processes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine286/cursor_link.h"
#include "engine286/exception.h"
#include "engine286/file_layout.h"
#include "engine286/mapped_file.h"
#include "engine286/shared_monitor.h"
#include "engine286/sync.h"
#include "engine286/types.h"

class dbTableDescriptor;
class dbFieldDescriptor;

// Per-thread transaction state, held in the database's thread-local slot.
class dbDatabaseThreadContext : public dbL2List {
 public:
  dbL2List cursors;  // dbCursorLink objects that selected in this transaction
  int readLocked = 0;
  int writeLocked = 0;
  int mutatorLocked = 0;
  uint32_t seenTransaction = 0;
  uint32_t threadId = 0;
  bool commitPostponed = false;
  bool removeContext = false;
  void* compilerState = nullptr;  // owned by the query compiler of this thread
};

class dbDatabase {
 public:
  enum dbAccessType : uint8_t { dbReadOnly = 0, dbAllAccess = 1, dbConcurrentRead = 2, dbConcurrentUpdate = 3 };
  enum dbLockMode { readLock = 0, writeLock = 1, commitPhaseLock = 2 };
  enum { dbDefaultInitDatabaseSize = 1024 * 1024, dbDefaultExtensionQuantum = 4 * 1024 * 1024,
         dbDefaultInitIndexSize = 64 * 1024 };

  dbDatabase(dbAccessType type = dbAllAccess, size_t initialSize = dbDefaultInitDatabaseSize,
             size_t extensionQuantum = dbDefaultExtensionQuantum, size_t initialIndexSize = dbDefaultInitIndexSize,
             int nThreads = 1);
  // Writes the error line to the standard error stream, then throws
  // dbException(kind, message, argument) for the throwing kinds.
  virtual void reportError(int kind, const char* message = nullptr, int argument = 0);
  // Frees what the object owns; does not close the file.
  virtual ~dbDatabase();

  dbDatabase(const dbDatabase&) = delete;
  dbDatabase& operator=(const dbDatabase&) = delete;

  // Opens (creating when missing) the database file `fileName` (default: the
  // name). `waitLockTimeoutMs` < 0 waits without time-out. Only a commit delay
  // of 0 is supported: commits are written at once.
  bool openFile(const char* name, const char* fileName = nullptr, int waitLockTimeoutMs = -1,
                unsigned commitDelay = 0);
  // Commits the calling thread's transaction and releases everything open took.
  void close();
  bool isOpened() const { return opened_; }

  // Number of processes that have this database file open, this one included
  // (from kernel-held locks, so a crashed process is never counted).
  int attachedProcessCount() const;

  // --- transactions and locks
  bool acquireLock(dbLockMode mode);
  void commit();
  void rollback();
  void releaseLocks(dbDatabaseThreadContext* ctx);
  enum { dbCommitOnDetach = 1, dbDestroyContext = 2 };
  void detachThread(int flags = dbCommitOnDetach | dbDestroyContext);
  void markFileDirty();
  bool remapIfGrown();
  dbDatabaseThreadContext* threadContext();  // of the calling thread, created when missing
  // Links a cursor into the calling thread's cursor list.
  void linkCursor(dbCursorLink* cursor);
  void notifyCursors(oid_t id, bool removed);

  // --- object index
  char* baseAddress() const { return base_; }
  uint32_t objectEntry(oid_t id) const { return currIndex()[id]; }
  // Address of a live record; checkFailed when the entry is not a record.
  char* objectAddress(oid_t id) const;
  // Address of an internal object (entry with the kind bits cleared).
  char* internalObjectAddress(oid_t id) const { return base_ + (currIndex()[id] & ~dbLayout::kInternalBits); }
  bool isUnchangedSinceCommit(oid_t id) const;
  // Address of a copy of an internal object that the transaction may change.
  char* writableObject(oid_t id);
  uint32_t usedEntries() const { return currIndexUsed_; }
  uint32_t committedEntries() const { return committedIndexUsed_; }
  uint32_t fileSize() const { return dbLayout::get32(base_, dbLayout::kHdrFileSize); }
  uint32_t mappingGeneration() const { return ownGeneration_; }
  // Allocates a new internal object of `kind` (its fixed size); returns its id.
  oid_t allocateInternalObject(dbLayout::ObjectKind kind);
  // Frees an internal object and its id (keeping committed space for commit).
  void freeInternalObject(oid_t id);

  // --- space allocation
  offs_t allocateSpace(uint32_t size, oid_t id = 0);
  void freeSpace(offs_t offset, uint32_t size);
  void keepForCommit(offs_t offset, uint32_t size);
  oid_t newObjectIds(uint32_t count = 1);
  void releaseObjectIds(oid_t id, uint32_t count = 1);
  void extendFile(uint32_t neededSize);
  // Frees the space of an object that may belong to the committed state: space
  // of the committed state is released at commit, other space at once.
  void releaseObjectSpace(oid_t id, offs_t offset, uint32_t size);

  // --- configuration
  void setAllowDroppedFields(bool allow) { allowDroppedFields_ = allow; }
  bool allowDroppedFields() const { return allowDroppedFields_; }
  dbAccessType accessType() const { return accessType_; }
  bool isReadOnly() const { return accessType_ == dbReadOnly || accessType_ == dbConcurrentRead; }
  int scanThreads() const { return nThreads_; }
  dbThreadPool& threadPool() { return threadPool_; }
  const std::string& databaseFileName() const { return fileName_; }
  void touchFile() { file_.touch(); }
  bool isModified() const { return modified_; }
  void setModified() { modified_ = true; }

  // Test seam: when set, called at the start of each step (1 to 10) of
  // writing a transaction, so that tests can stop a process at any step.
  static void (*commitStepHook)(int step);

  // Tables bound to this database (schema binding links them via nextBound).
  dbTableDescriptor* boundTables() const { return tables_; }

  // --- records: rows of tables, with their row lists and indexes
  // Each operation takes the exclusive lock. When one fails midway the
  // transaction is marked failed: its commit rolls back and throws the error.
  void insertRecord(dbTableDescriptor* table, oid_t* oid, const void* record);
  void updateRecord(oid_t oid, dbTableDescriptor* table, const void* record);
  void removeRecord(dbTableDescriptor* table, oid_t oid);
  void removeAllRecords(dbTableDescriptor* table);
  // Address of a row the transaction may change (copied first when it belongs
  // to the committed state).
  char* writableRecord(oid_t oid);
  // Fresh space of `size` bytes for the row, with its frame (size and links)
  // filled in and nothing else copied.
  char* putRecord(oid_t oid, size_t size);
  // The stored row of a live record and its size (the frame's record size);
  // checkFailed when the id names no live record.
  const byte* getRow(oid_t oid, size_t& size) const;
  // Copies the stored row into an application record of the table.
  void fetchRecord(dbTableDescriptor* table, oid_t oid, void* record) const;
  // The table's row list and row count (from its stored description).
  oid_t firstRow(const dbTableDescriptor* table) const;
  oid_t lastRow(const dbTableDescriptor* table) const;
  uint32_t rowCount(const dbTableDescriptor* table) const;
  oid_t nextRow(oid_t oid) const;
  oid_t prevRow(oid_t oid) const;
  bool transactionFailed() const { return failure_ != nullptr; }

 protected:
  // Binds every registered table descriptor to its stored description,
  // creating, converting or redescribing tables and altering indexes.
  virtual bool bindSchema(bool creationAllowed);
  // Restores table links after recovery or rollback: the last row of each
  // table must end the list.
  virtual void restoreTablesConsistency();
  dbTableDescriptor* tables_ = nullptr;

 public:
  // --- the file's header and roots (exposed for the table and index layers and tests)
  uint32_t header(uint32_t field) const { return dbLayout::get32(base_, field); }
  void setHeader(uint32_t field, uint32_t v) { dbLayout::put32(base_, field, v); }
  uint32_t root(int r, uint32_t field) const { return dbLayout::get32(base_, dbLayout::rootField(r, field)); }
  void setRoot(int r, uint32_t field, uint32_t v) { dbLayout::put32(base_, dbLayout::rootField(r, field), v); }
  int workingRoot() const { return curr_; }
  uint32_t* indexArray(int r) const { return reinterpret_cast<uint32_t*>(base_ + root(r, dbLayout::kRootIndexOffset)); }
  uint32_t* currIndex() const { return indexArray(curr_); }
  uint32_t* committedIndex() const { return indexArray(1 - curr_); }
  void markIndexPageDirty(oid_t id);
  bool isIndexPageDirty(oid_t id) const;
  void flushImage();

 private:
  struct Position {
    uint32_t page;
    uint32_t offset;  // byte in the bitmap page
  };

  bool fail(const char* message);
  void closeHandles(bool unlinkMonitor);
  void initializeFile();
  void writeMetatable();
  void recoverDirtyFile();
  void resetWorkingRoot(int w);
  bool waitFor(sem_t* sem, bool writer);
  void takeOverDeadHolders(bool writer);
  void registerAttachment();
  void recoverFromDeadCommit();
  bool holderDead(int32_t slot, uint32_t attach) const;
  void writeTransaction(dbDatabaseThreadContext* ctx);
  void freeReplacedObjects();
  uint32_t objectSize(uint32_t entry) const;
  bool bitmapPageExists(uint32_t page) const;
  bool overlapsReserved(offs_t offset, uint32_t size) const;
  void setBits(uint64_t firstQuantum, uint64_t count);
  void clearBits(uint64_t firstQuantum, uint64_t count);
  offs_t placeObject(offs_t offset, uint32_t size, oid_t id, bool small, uint32_t page, uint32_t byte);
  offs_t extendBitmap(uint32_t size, uint32_t carried, oid_t id);
  // records and schema
  template <class F>
  void guarded(F&& operation);
  void appendRow(oid_t tableRow, oid_t id);
  oid_t newRow(oid_t tableRow, size_t size);
  void unlinkRow(oid_t tableRow, oid_t id);
  void releaseRow(oid_t id);
  void insertIntoIndexes(dbTableDescriptor* table, oid_t id, bool updatedOnly, size_t growthBound);
  void removeFromIndexes(dbTableDescriptor* table, oid_t id, bool updatedOnly);
  void addInverseReference(dbFieldDescriptor* fd, oid_t row, oid_t target);
  void removeInverseReference(dbFieldDescriptor* fd, oid_t row, oid_t target);
  void removeInverseReferences(dbTableDescriptor* table, oid_t id);
  void updateInverseReferences(dbTableDescriptor* table, oid_t id, const void* record);
  bool bindTable(dbTableDescriptor* desc, bool creationAllowed, oid_t& searchFrom);
  void convertTable(dbTableDescriptor* desc, oid_t tableRow, bool sameLayout);
  oid_t rewriteDescription(dbTableDescriptor* desc, oid_t tableRow);
  bool alterIndexes(dbTableDescriptor* desc, bool creationAllowed);
  void unbindTables();

  dbAccessType accessType_;
  size_t initialSize_;
  size_t extensionQuantum_;
  size_t initialIndexSize_;
  int nThreads_;
  int waitLockTimeout_ = -1;
  unsigned commitDelay_ = 0;

  char* base_ = nullptr;
  int curr_ = 1;  // working root
  uint32_t committedIndexUsed_ = 0;
  uint32_t currIndexUsed_ = 0;
  uint32_t newFileIndexCapacity_ = 0;
  uint32_t newFileSize_ = 0;

  std::vector<int32_t> freeSpaceHint_;
  Position recordStart_{2, 0};
  Position pageStart_{2, 0};
  std::vector<std::pair<offs_t, uint32_t>> reserved_;

  std::string name_;
  std::string fileName_;
  std::string mappingName_;
  uint32_t ownGeneration_ = 0;
  bool opened_ = false;
  bool modified_ = false;
  bool allowDroppedFields_ = false;
  bool initialiser_ = false;
  uint32_t attachId_ = 0;
  dbException* failure_ = nullptr;  // first error of a failed transaction

  dbThreadContext<dbDatabaseThreadContext> threadContext_;
  dbL2List threadContexts_;
  dbMutex threadContextsMutex_;
  dbThreadPool threadPool_;

  dbSharedMonitor monitor_;
  dbProcessLocks processLocks_;
  dbMappedFile file_;

 public:
  // Record operations (tables, rows and indexes) use these.
  oid_t updatedRecordId = 0;
  std::vector<oid_t> removedIds;
};
