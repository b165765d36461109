#pragma once
// dbTableMembership: which rows belong to which table, remembered per thread
// from transaction to transaction, so that checking that an id names a
// record of a cursor's table (moveToReference, storeCurrent, removal) costs a
// bit test instead of a walk along a long row list.
//
// A row carries no table id: membership is known only by walking the table's
// row list. The first check on a long table walks the whole list once and
// keeps one bit per object id. The cache is kept correct without help from the
// storage core:
//   - it is used only while the thread holds a lock, when no other thread or
//     process can change the file, and it links itself into the thread's
//     cursor list, so that it hears of the end of the transaction;
//   - what it knows at the end of a transaction is kept for the next one only
//     when that transaction committed or changed nothing, and is used there
//     only when nobody (no process, no other thread) committed or rolled back
//     in between and the thread has removed no row yet when it first asks
//     (such removals would have gone unheard); otherwise it starts afresh;
//   - a removed record (the database tells every linked cursor) loses its bit;
//     removing every record of a table through a cursor forgets the table;
//   - a record inserted since the list was walked has no bit: the caller
//     walks for it as before and adds it.
// So a set bit always means "a live row of this table in this transaction";
// a missing bit only means "not known".
//
// Not thread-safe by design: one instance per thread (forThread).

#include <cstdint>
#include <vector>

#include "engine286/cursor_link.h"
#include "engine286/database_internal.h"
#include "engine286/types.h"

class dbDatabase;

class dbTableMembership final : public dbCursorLink {
 public:
  // The calling thread's cache for `db`, or null when the thread holds no
  // lock on it (the answer could then go stale before it is used).
  static dbTableMembership* forThread(dbDatabase& db);

  // True when `oid` is known to be a row of the table whose description is
  // row `tableOid`; walks the table's row list once when it is not known yet.
  bool contains(oid_t tableOid, oid_t oid);
  // Records a membership the caller established by walking.
  void add(oid_t tableOid, oid_t oid);
  // Drops what is known about one table (all its rows went at once).
  void forgetTable(oid_t tableOid);

  void onTransactionEnd() override;
  void onRecordChanged(oid_t id, bool removed) override;

 private:
  struct Entry {
    oid_t table = 0;
    std::vector<uint64_t> bits;
    uint64_t lastUse = 0;
  };

  Entry* find(oid_t tableOid);
  Entry* build(oid_t tableOid);

  dbDatabase* db_ = nullptr;
  std::vector<Entry> entries_;
  dbDatabaseInternal::StateMark start_;  // when the transaction began to use it
  dbDatabaseInternal::StateMark kept_;   // when the transaction that filled it ended
  bool isKept_ = false;
  uint64_t clock_ = 0;
};
