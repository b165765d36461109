#pragma once
// insertRecord<T>: inserts a copy of a record into the database that T's table
// is bound to and returns a reference to the new record. The record passed in
// stays the caller's. A table bound to no database throws
// dbException(checkFailed).

#include "engine286/database.h"
#include "engine286/exception.h"
#include "engine286/reference.h"
#include "engine286/table_descriptor.h"

template <class T>
dbReference<T> insertRecord(const T& record) {
  dbTableDescriptor& table = T::dbDescriptor;
  dbDatabase* db = table.boundDatabase();
  assertOrThrow(db != nullptr, "Insert into a table that is bound to no open database");
  oid_t id = 0;
  db->insertRecord(&table, &id, &record);
  return dbReference<T>(id);
}
