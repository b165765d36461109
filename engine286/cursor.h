#pragma once
// dbAnyCursor: the application's handle on the result of a select: the
// selected object ids (a dbSelection, or the table's own row chain for a
// whole-table select), the current id, and the record buffer that fetches
// fill. The typed cursors (engine286/typed_cursor.h) put one record of their
// type behind it.
//
// A cursor is linked into its thread's cursor list by a select or a move to a
// reference; ending the transaction (commit or rollback) resets every linked
// cursor, and removing or updating a record tells the cursors that stand on it.
//
// Every id that reaches the record buffer is checked first: it must name a live
// record whose stored row is large enough for the table and whose strings and
// arrays lie inside the row. An id that comes from outside the selection
// (moveToReference) and every id written back (storeCurrent, removal) must also
// belong to the cursor's own table. Failures throw dbException(checkFailed).
//
// Not thread-safe: a cursor belongs to one thread.

#include <cstddef>
#include <cstdint>

#include "engine286/selection.h"
#include "engine286/cursor_link.h"
#include "engine286/types.h"

class dbDatabase;
class dbTableDescriptor;
class dbQuery;
class dbFieldDescriptor;

enum dbCursorType : uint8_t {
  cursorReadOnly = 0,
  cursorWritable = 1,
};

class dbAnyCursor : public dbCursorLink {
 public:
  static constexpr uint32_t defaultSelectionLimit = 2000000000u;

  dbAnyCursor(dbTableDescriptor& table, int type, byte* record);
  virtual ~dbAnyCursor();
  dbAnyCursor(const dbAnyCursor&) = delete;
  dbAnyCursor& operator=(const dbAnyCursor&) = delete;

  // Selects (each starts from a reset, lands on the first record and fetches
  // it); they return the number of selected records.
  int selectAllAs(int type);
  int selectAll() { return selectAllAs(defaultType); }
  int selectByTextAs(const char* condition, int type, void* paramBase = nullptr);
  int selectByText(const char* condition, void* paramBase = nullptr) {
    return selectByTextAs(condition, defaultType, paramBase);
  }
  int selectByQueryAs(dbQuery& query, int type, void* paramBase = nullptr);
  int selectByQuery(dbQuery& query, void* paramBase = nullptr) {
    return selectByQueryAs(query, defaultType, paramBase);
  }

  // Copies the current stored record into the record buffer.
  void fetchCurrent();
  // Stores the record buffer over the current record (for-update cursors).
  void storeCurrent();
  // Number of selected records (removals through this cursor are subtracted).
  int selectedCount() const;

  // Moves without fetching; true when the move happened (next, prev) or a
  // record is current afterwards (first, last).
  bool next();
  bool prev();
  bool first();
  bool last();

  // Makes the record the only selected and current one (fetched). A null id,
  // a dead id or a record of another table throws dbException(checkFailed).
  void moveToReference(oid_t oid);

  // Appends an id found by a search; false when the selection limit is
  // reached (the search stops).
  bool addToSelection(oid_t oid);
  bool isDuplicate(oid_t oid) const;
  void enableDuplicateCheck();

  // Removal through a for-update cursor.
  void removeCurrent();
  void removeSelected();
  void removeAll();

  // Empties the cursor and unlinks it from its thread's cursor list.
  void reset();

  // Told by the database: the transaction ended (the cursor is reset), or a
  // record changed or went away (a cursor standing on it refetches or loses it).
  void onTransactionEnd() override;
  void onRecordChanged(oid_t oid, bool removed) override;

  bool isLive(oid_t oid) const;           // a live record (any table)
  bool belongsToTable(oid_t oid) const;   // a live record of this cursor's table
  // The row, when it is large enough and its strings and arrays lie inside it; null otherwise.
  const char* rowInBounds(oid_t oid) const;
  // Throws dbException(checkFailed) naming the id and the table unless belongsToTable(oid).
  void checkInTable(oid_t oid) const;

  dbDatabase* database = nullptr;
  dbTableDescriptor* tableDescriptor;
  uint8_t cursorType;
  uint8_t defaultType;
  dbSelection selection;
  bool wholeTable = false;
  int64_t walkPosition = 0;  // steps along the row list since first() or last()
  oid_t firstOid = 0;
  oid_t lastOid = 0;
  oid_t currentOid = 0;
  byte* recordBuffer;
  uint32_t selectionLimit = defaultSelectionLimit;
  uint32_t* duplicateBitmap = nullptr;
  size_t duplicateBitmapWords = 0;
  bool eliminateDuplicates = false;
  bool prefetch = true;
  bool updateInProgress = false;
  void* parameterBase = nullptr;
  // Records removed through this cursor while in whole-table mode.
  uint32_t removedCount = 0;

 protected:
  void linkToThread();
  void fetchIfPrefetch();
  uint32_t tableRowCount() const;

 private:
  // Tables up to this many rows are walked on every membership check.
  static constexpr uint32_t kWalkedTableRows = 64;
  bool walkFindsTable(oid_t oid, oid_t first, oid_t last, uint32_t steps) const;
  void countWalkStep(int direction);
  // Brings the rows a few places further in the selection's direction of
  // reading into the cache (hints only).
  void readAhead(int direction) const;
  void forgetTableRows();
};
