#pragma once
// dbDatabase: the engine's database object, as applications use it.
//
// One memory-mapped file holds every stored record. Each thread runs one
// implicit transaction: it begins with the first access after a commit or
// rollback and lasts until the thread commits or rolls back. Commit makes the
// transaction durable; rollback undoes every change since the last commit.
//
// Open errors are reported (openFailed) and make openFile return false; the
// kinds that throw (Part of dbErrorKind) throw dbException from reportError.
//
// Threading: several threads may use one database, each with its own
// transaction; the exclusive lock admits one writer at a time across all
// threads and processes.
//
// The engine's own layers reach the roots, the object index and the space
// allocator through dbInternal() (engine286/database_internal.h).

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine286/database_internal.h"

class dbDatabase : protected dbDatabaseInternal {
 public:
  using dbDatabaseInternal::dbAccessType;
  using dbDatabaseInternal::dbReadOnly;
  using dbDatabaseInternal::dbAllAccess;
  using dbDatabaseInternal::dbConcurrentRead;
  using dbDatabaseInternal::dbConcurrentUpdate;
  using dbDatabaseInternal::dbLockMode;
  using dbDatabaseInternal::readLock;
  using dbDatabaseInternal::writeLock;
  using dbDatabaseInternal::commitPhaseLock;
  using dbDatabaseInternal::dbDefaultInitDatabaseSize;
  using dbDatabaseInternal::dbDefaultExtensionQuantum;
  using dbDatabaseInternal::dbDefaultInitIndexSize;
  using dbDatabaseInternal::dbCommitOnDetach;
  using dbDatabaseInternal::dbDestroyContext;

  dbDatabase(dbAccessType type = dbAllAccess, size_t initialSize = dbDefaultInitDatabaseSize,
             size_t extensionQuantum = dbDefaultExtensionQuantum, size_t initialIndexSize = dbDefaultInitIndexSize,
             int nThreads = 1);
  // Frees what the object owns; does not close the file.
  ~dbDatabase() override;

  // Writes the error line to the standard error stream, then throws
  // dbException(kind, message, argument) for the throwing kinds.
  using dbDatabaseInternal::reportError;

  // Opens (creating when missing) the database file `fileName` (default: the
  // name). `waitLockTimeoutMs` < 0 waits without time-out. Only a commit delay
  // of 0 is supported: commits are written at once.
  bool openFile(const char* name, const char* fileName = nullptr, int waitLockTimeoutMs = -1,
                unsigned commitDelay = 0);
  // Commits the calling thread's transaction and releases everything open took.
  void close();
  using dbDatabaseInternal::isOpened;

  // Number of processes that have this database file open, this one included
  // (from kernel-held locks, so a crashed process is never counted).
  int attachedProcessCount() const;

  // --- transactions and locks
  // Begins or upgrades the calling thread's transaction; false only when
  // mapping the grown file fails.
  bool acquireLock(dbLockMode mode);
  void commit();
  void rollback();
  // Commits first (dbCommitOnDetach) or keeps the changes pending, releases
  // the locks, and drops the thread's context (dbDestroyContext).
  void detachThread(int flags = dbCommitOnDetach | dbDestroyContext);

  // --- object ids
  // The working index entry of an id below usedEntries(): a record's offset,
  // or an internal object's or a free id's marker (dbLayout).
  using dbDatabaseInternal::objectEntry;
  using dbDatabaseInternal::usedEntries;
  // Address of a live record; checkFailed when the entry is not a record.
  using dbDatabaseInternal::objectAddress;
  // Size of the file in bytes, as its header records it.
  using dbDatabaseInternal::fileSize;

  // --- configuration
  using dbDatabaseInternal::setAllowDroppedFields;
  using dbDatabaseInternal::allowDroppedFields;
  // For a process that must have the file to itself: openFile then refuses a
  // file that another process has open ("Database is opened by another
  // process"), and openRefusedInUse() tells the refusal from other failures.
  // Such an open never waits for a lock that a running transaction holds;
  // it waits only for another process that is opening or closing the file at
  // that moment, at most dbOpenAloneWaitMs, and refuses after that.
  using dbDatabaseInternal::setOpenAlone;
  using dbDatabaseInternal::openRefusedInUse;
  static constexpr int dbOpenAloneWaitMs = 500;
  using dbDatabaseInternal::accessType;
  using dbDatabaseInternal::isReadOnly;
  using dbDatabaseInternal::databaseFileName;
  // Sets the file's last-write time to now.
  using dbDatabaseInternal::touchFile;
  // A change was made since the last commit or rollback.
  using dbDatabaseInternal::isModified;

  // --- records: rows of tables, with their row lists and indexes
  // Each operation takes the exclusive lock. When one fails midway the
  // transaction is marked failed: its commit rolls back and throws the error.
  void insertRecord(dbTableDescriptor* table, oid_t* oid, const void* record);
  void updateRecord(oid_t oid, dbTableDescriptor* table, const void* record);
  void removeRecord(dbTableDescriptor* table, oid_t oid);
  void removeAllRecords(dbTableDescriptor* table);
  using dbDatabaseInternal::transactionFailed;
  // After a failed flush nothing written since the last good flush can be
  // trusted to be on the disk: the database takes no further change until
  // it is closed and opened again (the error code; 0 when running normally).
  using dbDatabaseInternal::flushError;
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

 protected:
  // Binds every registered table descriptor to its stored description,
  // creating, converting or redescribing tables and altering indexes.
  virtual bool bindSchema(bool creationAllowed);

 private:
  friend dbDatabaseInternal& dbInternal(dbDatabase& db);
  friend const dbDatabaseInternal& dbInternal(const dbDatabase& db);

  // Address of a row the transaction may change (copied first when it belongs
  // to the committed state).
  char* writableRecord(oid_t oid);
  // Fresh space of `size` bytes for the row, with its frame (size and links)
  // filled in and nothing else copied.
  char* putRecord(oid_t oid, size_t size);
  template <class F>
  void guarded(F&& operation);
  oid_t newRow(oid_t tableRow, size_t size, char* image = nullptr);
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

  // Scratch of the record operations: the record being updated and the ids an
  // operation removed.
  oid_t updatedRecordId_ = 0;
  std::vector<oid_t> removedIds_;
};

// The internals of a database, for the engine's own layers and its tests.
inline dbDatabaseInternal& dbInternal(dbDatabase& db) { return db; }
inline const dbDatabaseInternal& dbInternal(const dbDatabase& db) { return db; }
