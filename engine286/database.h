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
// The engine's own layers reach the roots, the object index, the space
// allocator and the commit protocol through dbInternal()
// (engine286/database_internal.h); this header shows none of them.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine286/exception.h"
#include "engine286/types.h"

class dbTableDescriptor;
class dbFieldDescriptor;
class dbDatabaseInternal;

class dbDatabase {
 public:
  enum dbAccessType : uint8_t { dbReadOnly = 0, dbAllAccess = 1, dbConcurrentRead = 2, dbConcurrentUpdate = 3 };
  enum dbLockMode { readLock = 0, writeLock = 1, commitPhaseLock = 2 };
  enum { dbDefaultInitDatabaseSize = 1024 * 1024, dbDefaultExtensionQuantum = 4 * 1024 * 1024,
         dbDefaultInitIndexSize = 64 * 1024 };
  enum { dbCommitOnDetach = 1, dbDestroyContext = 2 };

  dbDatabase(dbAccessType type = dbAllAccess, size_t initialSize = dbDefaultInitDatabaseSize,
             size_t extensionQuantum = dbDefaultExtensionQuantum, size_t initialIndexSize = dbDefaultInitIndexSize,
             int nThreads = 1);
  // Frees what the object owns; does not close the file.
  virtual ~dbDatabase();
  dbDatabase(const dbDatabase&) = delete;
  dbDatabase& operator=(const dbDatabase&) = delete;

  // Writes the error line to the standard error stream, then throws
  // dbException(kind, message, argument) for the throwing kinds.
  void reportError(int kind, const char* message = nullptr, int argument = 0);

  // Opens (creating when missing) the database file `fileName` (default: the
  // name). `waitLockTimeoutMs` < 0 waits without time-out. Only a commit delay
  // of 0 is supported: commits are written at once.
  bool openFile(const char* name, const char* fileName = nullptr, int waitLockTimeoutMs = -1,
                unsigned commitDelay = 0);
  // Commits the calling thread's transaction and releases everything open took.
  void close();
  bool isOpened() const;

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
  uint32_t objectEntry(oid_t id) const;
  uint32_t usedEntries() const;
  // Address of a live record; checkFailed when the entry is not a record.
  char* objectAddress(oid_t id) const;
  // Size of the file in bytes, as its header records it.
  uint32_t fileSize() const;

  // --- configuration
  void setAllowDroppedFields(bool allow);
  bool allowDroppedFields() const;
  // For a process that must have the file to itself: openFile then refuses a
  // file that another process has open ("Database is opened by another
  // process"), and openRefusedInUse() tells the refusal from other failures.
  // Such an open never waits for a lock that a running transaction holds;
  // it waits only for another process that is opening or closing the file at
  // that moment, at most dbOpenAloneWaitMs, and refuses after that.
  void setOpenAlone(bool alone);
  bool openRefusedInUse() const;
  static constexpr int dbOpenAloneWaitMs = 500;
  dbAccessType accessType() const;
  bool isReadOnly() const;
  const std::string& databaseFileName() const;
  // Sets the file's last-write time to now.
  void touchFile();
  // A change was made since the last commit or rollback.
  bool isModified() const;

  // --- records: rows of tables, with their row lists and indexes
  // Each operation takes the exclusive lock. When one fails midway the
  // transaction is marked failed: its commit rolls back and throws the error.
  void insertRecord(dbTableDescriptor* table, oid_t* oid, const void* record);
  void updateRecord(oid_t oid, dbTableDescriptor* table, const void* record);
  void removeRecord(dbTableDescriptor* table, oid_t oid);
  void removeAllRecords(dbTableDescriptor* table);
  bool transactionFailed() const;
  // After a failed flush nothing written since the last good flush can be
  // trusted to be on the disk: the database takes no further change until
  // it is closed and opened again (the error code; 0 when running normally).
  int flushError() const;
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
  friend class dbDatabaseInternal;
  std::unique_ptr<dbDatabaseInternal> internal_;
};
