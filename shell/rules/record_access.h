#pragma once
// Direct row access of the shell's rules: the one-record tables, walks over every row of a table
// and in-place updates, each taking the transaction's read lock first as a select does.

#include <cstdint>

#include "model/vexal_database.h"

namespace records_access {

// Reading rows directly (not through a cursor) first takes the transaction's read lock, as a
// select does.
inline void readLock(vexalDatabase& db) { db.acquireLock(dbDatabase::readLock); }

inline std::uint32_t rowCount(vexalDatabase& db, const dbTableDescriptor* table) {
  readLock(db);
  return db.rowCount(table);
}

// Calls f(id, record) for every row of T in stored order; f may update or remove the row.
template <class T, class F>
void forEachRow(vexalDatabase& db, F f) {
  readLock(db);
  for (oid_t id = db.firstRow(&T::dbDescriptor); id != 0;) {
    const oid_t next = db.nextRow(id);
    T record;
    db.fetchRecord(&T::dbDescriptor, id, &record);
    f(id, record);
    id = next;
  }
}

// The first row of a one-record table (0 when there is none), fetched into `record`.
template <class T>
oid_t firstRecord(vexalDatabase& db, T& record) {
  readLock(db);
  oid_t id = db.firstRow(&T::dbDescriptor);
  if (id != 0) db.fetchRecord(&T::dbDescriptor, id, &record);
  return id;
}

template <class T>
void update(vexalDatabase& db, oid_t id, const T& record) {
  db.updateRecord(id, &T::dbDescriptor, &record);
}

}  // namespace records_access
