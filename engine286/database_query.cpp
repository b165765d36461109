/*
 * Adapts an open dbDatabase to the query layer. Row reads go through getRow and run-time faults go
 * through reportError. Compilation runs under the query's own mutex, while evaluation and key
 * comparison each wrap the database in a dbDatabaseRows and pass the table's first and last row
 * ids.
 */
#include "engine286/database_query.h"

#include "engine286/database.h"
#include "engine286/exception.h"
#include "engine286/query_compiler.h"

const byte* dbDatabaseRows::row(oid_t oid, std::size_t& size) const { return db_.getRow(oid, size); }

void dbDatabaseRows::reportError(int kind, const char* message, int argument) const {
  db_.reportError(kind, message, argument);
  // dbDatabase::reportError returns for kinds that do not throw, so this throw ends the evaluation
  // for those kinds as well.
  throw dbException(kind, message, argument);  // the evaluation ends whatever the kind
}

bool dbCompileQuery(dbDatabase& db, const dbTableDescriptor* table, dbQuery& query, std::uint32_t schemaVersion) {
  // Holding compileMutex makes the check below see a form that another thread has just finished
  // compiling.
  std::lock_guard<std::mutex> guard(query.compileMutex);
  if (query.compiled() && query.table == table && query.schemaVersion == schemaVersion) return true;
  // Each thread has its own compiler, so it needs no lock. errorSink is cleared after the compile
  // so that the lambda's reference to db is not kept.
  thread_local dbQueryCompiler compiler;
  compiler.errorSink = [&db](const char* message, int position) { db.reportError(badQuery, message, position); };
  const bool ok = compiler.compile(table, query);
  compiler.errorSink = nullptr;
  // The version is recorded only after a successful compile.
  if (ok) query.schemaVersion = schemaVersion;
  return ok;
}

bool dbEvaluateRecord(dbDatabase& db, const dbExprNode* condition, const dbTableDescriptor* table, oid_t oid,
                      std::ptrdiff_t paramBase) {
  dbDatabaseRows rows(db);
  return dbEvaluateCondition(condition, rows, oid, db.firstRow(table), db.lastRow(table), paramBase);
}

int dbCompareRecordsByExpression(dbDatabase& db, const dbExprNode* key, const dbTableDescriptor* table, oid_t a,
                                 oid_t b) {
  dbDatabaseRows rows(db);
  return dbCompareExpressionKey(key, rows, a, b, db.firstRow(table), db.lastRow(table));
}
