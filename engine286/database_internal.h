#pragma once
// dbDatabaseInternal: the engine's database object behind dbDatabase, for the
// engine's own layers and for the storage tests. Applications use dbDatabase
// (engine286/database.h), which shows none of this; engine code reaches the
// internals of a dbDatabase through dbInternal().
//
// It stands on three layers, each with its own contract:
//  - dbObjectIndex (engine286/object_index.h): the mapped image, its header
//    and roots, the object index that maps ids to places, checked addresses
//    and the way changes are written into the image;
//  - dbSpaceAllocator (engine286/space_allocator.h): the bitmap of used
//    space, object ids, and the growth of the index and of the file;
//  - dbCommitProtocol (engine286/commit_protocol.h): the locks between
//    threads and processes, commit and rollback, recovery of dead writers.
// On them it adds the open and close of the file, the schema binding and the
// record operations (rows, their table lists, indexes and inverse references).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine286/commit_protocol.h"
#include "engine286/database.h"
#include "engine286/sync.h"

class dbTableDescriptor;
class dbFieldDescriptor;

class dbDatabaseInternal : public dbCommitProtocol {
 public:
  // Frees what the object owns; does not close the file.
  ~dbDatabaseInternal() override;

  // The internals of a database.
  static dbDatabaseInternal& of(dbDatabase& db) { return *db.internal_; }
  static const dbDatabaseInternal& of(const dbDatabase& db) { return *db.internal_; }
  // The database object these are the internals of.
  dbDatabase& owner() const { return owner_; }

  // --- open and close (see dbDatabase)
  bool openFile(const char* name, const char* fileName, int waitLockTimeoutMs, unsigned commitDelay);
  void close();
  bool isOpened() const { return opened_; }
  int attachedProcessCount() const;

  // --- configuration
  void setAllowDroppedFields(bool allow) { allowDroppedFields_ = allow; }
  bool allowDroppedFields() const { return allowDroppedFields_; }
  void setOpenAlone(bool alone) { openAlone_ = alone; }
  bool openRefusedInUse() const { return refusedInUse_; }
  int scanThreads() const { return nThreads_; }
  dbThreadPool& threadPool() { return threadPool_; }
  const std::string& databaseFileName() const { return fileName_; }
  void touchFile() { file_.touch(); }

  // Tables bound to this database (schema binding links them via nextBound).
  dbTableDescriptor* boundTables() const { return tables_; }

  // --- records (see dbDatabase)
  void insertRecord(dbTableDescriptor* table, oid_t* oid, const void* record);
  void updateRecord(oid_t oid, dbTableDescriptor* table, const void* record);
  void removeRecord(dbTableDescriptor* table, oid_t oid);
  void removeAllRecords(dbTableDescriptor* table);
  const byte* getRow(oid_t oid, size_t& size) const;
  void fetchRecord(dbTableDescriptor* table, oid_t oid, void* record) const;
  oid_t firstRow(const dbTableDescriptor* table) const;
  oid_t lastRow(const dbTableDescriptor* table) const;
  uint32_t rowCount(const dbTableDescriptor* table) const;
  oid_t nextRow(oid_t oid) const;
  oid_t prevRow(oid_t oid) const;
  // The schema binding of dbDatabase::bindSchema.
  bool bindSchema(bool creationAllowed);

 private:
  friend class dbDatabase;
  dbDatabaseInternal(dbDatabase& owner, dbAccessType type, size_t initialSize, size_t extensionQuantum,
                     size_t initialIndexSize, int nThreads);

  void restoreTablesConsistency() override;
  bool fail(const char* message);
  void closeHandles(bool unlinkMonitor);
  void initializeFile();
  void readAheadForChecks();
  void writeMetatable();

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

  dbDatabase& owner_;
  dbTableDescriptor* tables_ = nullptr;

  size_t initialSize_;
  size_t initialIndexSize_;
  int nThreads_;
  uint32_t newFileIndexCapacity_ = 0;
  uint32_t newFileSize_ = 0;

  bool opened_ = false;
  bool allowDroppedFields_ = false;
  bool openAlone_ = false;     // see dbDatabase::setOpenAlone
  bool refusedInUse_ = false;  // the last open found the file open elsewhere
  bool initialiser_ = false;

  // Scratch of the record operations: the record being updated and the ids an
  // operation removed.
  oid_t updatedRecordId_ = 0;
  std::vector<oid_t> removedIds_;

  dbThreadPool threadPool_;
};

// The internals of a database, for the engine's own layers and its tests.
inline dbDatabaseInternal& dbInternal(dbDatabase& db) { return dbDatabaseInternal::of(db); }
inline const dbDatabaseInternal& dbInternal(const dbDatabase& db) { return dbDatabaseInternal::of(db); }
