#pragma once
// dbDatabaseInternal: the state and internals of the engine's database object,
// for the engine's own layers (allocation, commit, indexes, cursors) and for
// the storage tests. Applications use dbDatabase (engine286/database.h), which
// builds on this class without exposing it; engine code reaches the internals
// of a dbDatabase through dbInternal().
//
// One memory-mapped file holds every stored object; an object id names each,
// and the object index (two arrays, the committed one and the working one)
// maps ids to file offsets. Changes are copy-on-write against the committed
// index; commit writes the image to disk and then switches the header's
// `currentRoot` to the working root.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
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

// The steps of writing a transaction, in their order. The header switch is
// what makes the transaction durable: a crash before it leaves the previous
// commit, a crash after it the new one.
//
// Readers are admitted only once the new state is durable (after
// SwitchFlushed): a reader reads the root being written, so one admitted
// earlier could see a state that a failed flush then takes back.
enum class CommitStep : int {
  ShadowIndexGrown = 1,     // a grown working index gets a shadow array of its size
  CommitMarked = 2,         // the monitor shows a commit running (for recovery if it dies)
  ReplacedFreed = 3,        // space of the objects the transaction replaced is freed
  ImageFlushed = 4,         // the new state is flushed to disk
  BackupAwaited = 5,        // a running backup is waited for
  HeaderSwitched = 6,       // the header's currentRoot names the new state
  SwitchFlushed = 7,        // the switched header is flushed to disk
  ReadersAdmitted = 8,      // the writer becomes a reader; waiting readers are admitted
  WorkingRootPrepared = 9,  // the old committed root becomes the next working root
  MonitorUpdated = 10,      // the monitor records the new committed root
  LocksReleased = 11,       // the shared lock of the commit is released
};

class dbDatabaseInternal {
 public:
  enum dbAccessType : uint8_t { dbReadOnly = 0, dbAllAccess = 1, dbConcurrentRead = 2, dbConcurrentUpdate = 3 };
  enum dbLockMode { readLock = 0, writeLock = 1, commitPhaseLock = 2 };
  enum { dbDefaultInitDatabaseSize = 1024 * 1024, dbDefaultExtensionQuantum = 4 * 1024 * 1024,
         dbDefaultInitIndexSize = 64 * 1024 };
  enum { dbCommitOnDetach = 1, dbDestroyContext = 2 };

  // Frees what the object owns; does not close the file.
  virtual ~dbDatabaseInternal();
  dbDatabaseInternal(const dbDatabaseInternal&) = delete;
  dbDatabaseInternal& operator=(const dbDatabaseInternal&) = delete;

  // Writes the error line to the standard error stream, then throws
  // dbException(kind, message, argument) for the throwing kinds.
  virtual void reportError(int kind, const char* message = nullptr, int argument = 0);

  bool isOpened() const { return opened_; }

  // Test seam: when set, called as each step of writing a transaction begins,
  // so that tests can stop a process at any step.
  static void (*commitStepHook)(CommitStep step);
  // Test seam: when set, called by a thread whose wait for a lock is counted
  // in the monitor, just before it first sleeps.
  static void (*lockWaitHook)();
  // Test seam: when set, called as a process begins to recover the work of a
  // dead writer or of a dead commit.
  static void (*recoveryHook)();

  // --- transactions and locks
  void releaseLocks(dbDatabaseThreadContext* ctx);
  void markFileDirty();
  bool remapIfGrown();
  dbDatabaseThreadContext* threadContext();  // of the calling thread, created when missing
  // Links a cursor into the calling thread's cursor list.
  void linkCursor(dbCursorLink* cursor);
  void notifyCursors(oid_t id, bool removed);

  // --- object index
  char* baseAddress() const { return base_; }
  uint32_t objectEntry(oid_t id) const { return currIndex()[id]; }
  // Cache hints for a walk that knows which ids it reads next: the id's
  // object index entry, and the object its entry names (its first two cache
  // lines; read it a few steps after its entry). Hints only: nothing is
  // checked or read for the caller.
  void prefetchEntry(oid_t id) const {
    if (id < currIndexUsed_) prefetch(currIndex() + id);
  }
  void prefetchObject(oid_t id) const {
    if (id >= currIndexUsed_) return;
    const uint64_t offset = currIndex()[id] & ~dbLayout::kNotRecordBits;
    if (offset + 128 > dbLayout::get32(base_, dbLayout::kHdrFileSize)) return;
    prefetch(base_ + offset);
    prefetch(base_ + offset + 64);
  }
  // A hint the compiler keeps (a function whose only work is a built-in
  // prefetch counts as doing nothing, and its calls are dropped).
  static void prefetch(const void* p) {
#if defined(__x86_64__)
    asm volatile("prefetcht0 %0" : : "m"(*static_cast<const char*>(p)));
#else
    __builtin_prefetch(p);
#endif
  }
  // Address of a live record; checkFailed when the id names no record, a
  // damaged file (below) when the record does not lie inside the file.
  char* objectAddress(oid_t id) const;
  // Address of an internal object (entry with the kind bits cleared); a free
  // id or an object outside the file is a damaged file.
  char* internalObjectAddress(oid_t id) const;
  // Address of the object of `kind` that a link stored in the file names (an
  // index's header, a bucket page, chain item or tree node, a row reached
  // through a row list or an index): anything but a live object of that kind
  // lying inside the file is a damaged file. Every walk over stored structure
  // follows its links through this, and counts its steps with walkStep().
  char* linkedObject(oid_t id, dbLayout::ObjectKind kind) const;
  // One more step of a walk over stored structure: a walk that takes more
  // steps than there are object ids goes round a loop of damaged links.
  void walkStep(uint64_t& steps, oid_t at) const {
    if (++steps > currIndexUsed_) reportCorruption("a walk over stored links loops at object %u", at);
  }
  // The row after `id` in its table's row list, `id` checked as a linked row
  // and the walk's steps counted.
  oid_t nextLinkedRow(oid_t id, uint64_t& steps) const {
    walkStep(steps, id);
    return dbLayout::get32(linkedObject(id, dbLayout::kRowObject), dbLayout::kRowNext);
  }
  // Ends the operation on a damaged file: writes "Database file was
  // corrupted: " and what was found (printf-style) through the error report
  // and throws dbException(checkFailed) with that text.
  [[noreturn]] void reportCorruption(const char* format, ...) const __attribute__((format(printf, 2, 3)));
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
  void setOpenAlone(bool alone) { openAlone_ = alone; }
  bool openRefusedInUse() const { return refusedInUse_; }
  dbAccessType accessType() const { return accessType_; }
  bool isReadOnly() const { return accessType_ == dbReadOnly || accessType_ == dbConcurrentRead; }
  int scanThreads() const { return nThreads_; }
  dbThreadPool& threadPool() { return threadPool_; }
  const std::string& databaseFileName() const { return fileName_; }
  void touchFile() { file_.touch(); }
  bool isModified() const { return modified_; }
  // Changes seen so far, for caches kept from one transaction to the next:
  // the commits and rollbacks of every process (counted in the shared
  // monitor), the rollbacks and removed rows of this object, and which
  // opening of a file this is.
  struct StateMark {
    uint64_t opening = 0;
    uint32_t transactions = 0;
    uint64_t rollbacks = 0;
    uint64_t removals = 0;
    bool operator==(const StateMark&) const = default;
  };
  StateMark stateMark() const;
  void setModified() { modified_ = true; }
  bool transactionFailed() const { return failure_ != nullptr; }
  // After a failed flush nothing written since the last good flush can be
  // trusted to be on the disk: the database takes no further change until
  // it is closed and opened again (0 when running normally).
  int flushError() const;

  // Tables bound to this database (schema binding links them via nextBound).
  dbTableDescriptor* boundTables() const { return tables_; }

  // --- the file's header and roots
  uint32_t header(uint32_t field) const { return dbLayout::get32(base_, field); }
  // Header fields are written through the file, not stored into the mapping:
  // the switch of a commit then costs no write fault on the header page and,
  // when that page is written back, no update of the mapping.
  void setHeader(uint32_t field, uint32_t v) { file_.store32(field, v); }
  uint32_t root(int r, uint32_t field) const { return dbLayout::get32(base_, dbLayout::rootField(r, field)); }
  void setRoot(int r, uint32_t field, uint32_t v) { writeThroughFile(dbLayout::rootField(r, field), &v, sizeof v); }
  int workingRoot() const { return curr_; }
  uint32_t* indexArray(int r) const { return reinterpret_cast<uint32_t*>(base_ + root(r, dbLayout::kRootIndexOffset)); }
  uint32_t* currIndex() const { return indexArray(curr_); }
  // Sets entry `id` of the working object index (see writeThroughFile).
  void setEntry(oid_t id, uint32_t entry) {
    writeThroughFile(root(curr_, dbLayout::kRootIndexOffset) + size_t(id) * 4, &entry, sizeof entry);
  }
  // Writes bytes into the image. A page that a commit changes costs, when it
  // is stored into through the mapping, a write fault and, when it is written
  // back, an update of the mapping on every processor; on a virtual machine
  // each costs as much as several writes through the file, which leave the
  // page mapped as it was. So the first few writes of a transaction to each
  // page go through the file; once a page has had its share (or the
  // transaction has made many, as a bulk load does) it is stored into
  // directly. Both land in the same page cache: the mapping shows either at
  // once.
  void writeThroughFile(size_t offset, const void* data, size_t size) {
    if (fileWritesLeft_ != 0 && takeFileWrite(offset)) {
      file_.write(offset, data, size);
    } else {
      std::memcpy(base_ + offset, data, size);
    }
  }
  // Stores a 32-bit field of an object of the image (see writeThroughFile).
  void putWord(const char* object, uint32_t field, uint32_t value) {
    writeThroughFile(size_t(object - base_) + field, &value, sizeof value);
  }
  // Writes pieces of the image that lie within a page's length of each other
  // in one write (see writeThroughFile), the bytes between them written again
  // as the image holds them; pieces further apart are written one by one.
  // The pieces must not overlap.
  struct ImagePiece {
    size_t offset;
    const void* data;
    size_t size;
  };
  static constexpr size_t kMaxImagePieces = 4;
  void writeTogether(std::initializer_list<ImagePiece> pieces);
  uint32_t* committedIndex() const { return indexArray(1 - curr_); }
  void markIndexPageDirty(oid_t id);
  bool isIndexPageDirty(oid_t id) const;
  void flushImage();

 protected:
  dbDatabaseInternal(dbAccessType type, size_t initialSize, size_t extensionQuantum, size_t initialIndexSize,
                     int nThreads);

  // Restores table links after recovery or rollback: the last row of each
  // table must end the list.
  virtual void restoreTablesConsistency();

  struct Position {
    uint32_t page;
    uint32_t offset;  // byte in the bitmap page
  };

  bool fail(const char* message);
  void closeHandles(bool unlinkMonitor);
  void initializeFile();
  void readAheadForChecks();
  void writeMetatable();
  void recoverDirtyFile();
  void resetWorkingRoot(int w);
  // The lock protocol (see the top of engine286/transaction.cpp); all of
  // these run inside the monitor's critical section.
  enum class LockWait { reader, writer, upgrade };
  void waitFor(LockWait kind);
  bool takeUpGrant(LockWait kind);
  void withdrawWait(LockWait kind);
  void grantWaiters(bool admitReaders);
  void reclaimDeadSlots();
  void dropSlot(int slot);
  void registerAttachment();
  void recoverFromDeadCommit();
  void takeOverCommittedState();
  bool holderDead(int32_t slot, uint32_t attach) const;
  void writeTransaction(dbDatabaseThreadContext* ctx);
  void endCommitRunning();
  void refuseIfStopped();
  void freeReplacedObjects();
  uint32_t objectSize(uint32_t entry) const;
  bool bitmapPageExists(uint32_t page) const;
  bool overlapsReserved(offs_t offset, uint32_t size) const;
  void setBits(uint64_t firstQuantum, uint64_t count);
  void clearBits(uint64_t firstQuantum, uint64_t count);
  void changeBits(uint64_t firstQuantum, uint64_t count, bool set);
  // The bitmap bytes of a page as this transaction changed them so far.
  const uint8_t* bitmapBytes(uint32_t page) const;
  void writeStagedBitmap();
  void dropStagedBitmap();
  offs_t placeObject(offs_t offset, uint32_t size, oid_t id, bool small, uint32_t page, uint32_t byte);
  offs_t extendBitmap(uint32_t size, uint32_t carried, oid_t id);
  // Where the allocator may place an object (see allocator.cpp): a place
  // over the header, an object index array, a bitmap page or a row of the
  // committed state is a damaged bitmap, reported before anything is written.
  void checkPlace(offs_t offset, uint32_t size);
  void auditRegion(uint32_t region);
  uint64_t firstUnusedQuantum(uint64_t first, uint64_t count) const;
  void refreshBitmapPlaces();
  void noteBitmapPlace(offs_t offset, bool placed);
  void refreshRowStarts();
  // Forgets what the checks of places knew, at an open; a new file has no
  // rows whose space needs checking.
  void resetPlaceChecks(bool newFile);

  dbTableDescriptor* tables_ = nullptr;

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
  // Bitmap pages a write transaction changed, kept aside until the image is
  // written back: every allocation and every free changes a few bytes of a
  // bitmap page, and a small commit would write each change on its own. They
  // go to the image in one write per page just before it is flushed (see
  // flushImage), and a rollback drops them. The allocator reads the bitmap
  // through bitmapBytes, which sees them.
  struct StagedBitmapPage {
    uint32_t page;
    uint32_t from, to;  // changed bytes
    std::unique_ptr<uint8_t[]> bytes;
  };
  std::vector<StagedBitmapPage> stagedBitmap_;
  std::vector<int32_t> stagedSlot_;  // by bitmap page id: index in stagedBitmap_, or -1
  Position recordStart_{2, 0};
  Position pageStart_{2, 0};
  std::vector<std::pair<offs_t, uint32_t>> reserved_;
  // What checkPlace checks a place against: the file pages that hold a
  // bitmap page (committed or working copy), one bit each; the quanta where a
  // row of the committed state starts, one bit each; and the regions of the
  // file (one per bitmap page) whose rows were read and found in use in the
  // bitmap. The first two are made for the state the monitor's transaction
  // counter shows (their marks) and made again when it moved on without them.
  std::vector<uint64_t> bitmapPlaces_;
  bool bitmapPlacesKnown_ = false;
  uint32_t bitmapPlacesMark_ = 0;
  std::vector<uint64_t> rowStarts_;
  bool rowStartsKnown_ = false;
  uint32_t rowStartsMark_ = 0;
  std::vector<uint8_t> regionAudited_;

  std::string name_;
  std::string fileName_;
  std::string mappingName_;
  uint32_t ownGeneration_ = 0;
  bool opened_ = false;
  bool modified_ = false;
  uint64_t opening_ = 0;    // this opening's number in the process
  uint64_t rollbacks_ = 0;  // rollbacks that undid changes
  uint64_t removals_ = 0;   // rows removed
  bool allowDroppedFields_ = false;
  bool openAlone_ = false;     // see dbDatabase::setOpenAlone
  bool refusedInUse_ = false;  // the last open found the file open elsewhere
  bool initialiser_ = false;
  uint32_t attachId_ = 0;
  int flushError_ = 0;              // this process's failed flush (see flushError)
  // See writeThroughFile: writes through the file left to this transaction,
  // and those each page has had since the image was last written back.
  static constexpr uint32_t kFileWritesPerTransaction = 256;
  static constexpr uint8_t kFileWritesPerPage = 64;
  uint32_t fileWritesLeft_ = kFileWritesPerTransaction;
  std::vector<std::pair<uint32_t, uint8_t>> pageFileWrites_;
  bool takeFileWrite(size_t offset);
  dbException* failure_ = nullptr;  // first error of a failed transaction

  dbThreadContext<dbDatabaseThreadContext> threadContext_;
  dbL2List threadContexts_;
  dbMutex threadContextsMutex_;
  dbThreadPool threadPool_;

  dbSharedMonitor monitor_;
  dbProcessLocks processLocks_;
  dbMappedFile file_;
};
