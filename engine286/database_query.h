#pragma once
// The condition compiler and evaluator working on an open dbDatabase.
//
// dbDatabaseRows reads rows through the database's object index (a live record
// and its size, so every read stays inside its row) and reports run-time
// faults through dbDatabase::reportError. dbCompileQuery compiles with the
// calling thread's compiler and reports a text that does not compile as
// badQuery ("<message> in position <n>"), which returns: the caller then
// selects nothing.

#include <cstddef>
#include <cstdint>

#include "engine286/expr_evaluator.h"
#include "engine286/query.h"

class dbDatabase;
class dbTableDescriptor;

class dbDatabaseRows : public dbRowReader {
 public:
  explicit dbDatabaseRows(dbDatabase& db) : db_(db) {}
  const byte* row(oid_t oid, std::size_t& size) const override;
  [[noreturn]] void reportError(int kind, const char* message, int argument) const override;

 private:
  dbDatabase& db_;
};

// Compiles `query` for `table` when it has no compiled form, was compiled for
// another table or under another schema version; otherwise keeps the compiled
// form. False when the text does not compile (reported as badQuery).
bool dbCompileQuery(dbDatabase& db, const dbTableDescriptor* table, dbQuery& query, std::uint32_t schemaVersion = 0);

// Whether the compiled `condition` holds for the record `oid` of `table`.
bool dbEvaluateRecord(dbDatabase& db, const dbExprNode* condition, const dbTableDescriptor* table, oid_t oid,
                      std::ptrdiff_t paramBase = 0);

// Compares two records of `table` by the ORDER BY expression key `key` (see
// dbCompareExpressionKey).
int dbCompareRecordsByExpression(dbDatabase& db, const dbExprNode* key, const dbTableDescriptor* table, oid_t a,
                                 oid_t b);
