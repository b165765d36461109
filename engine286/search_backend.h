#pragma once
// What the select (engine286/search.cpp) asks of the compiler, the evaluator
// and the two index kinds. Kept in one place so that the select's strategy
// does not depend on how those layers name things.

#include <cstdint>

#include "engine286/types.h"

class dbDatabase;
class dbAnyCursor;
class dbQuery;
class dbTableDescriptor;
class dbFieldDescriptor;
struct dbExprNode;

namespace dbSearchBackend {

// The schema generation a compiled query must match.
uint32_t schemaVersion(dbDatabase& db);
// Compiles the query for the table with the calling thread's compiler; false
// (after the error was reported) when it does not compile.
bool compile(dbDatabase& db, const dbTableDescriptor* table, dbQuery& query);
// The condition's value for the record (cursor: for its parameter base; may be null).
bool evaluate(dbDatabase& db, const dbExprNode* condition, oid_t oid, const dbTableDescriptor* table,
              dbAnyCursor* cursor);
// An ORDER BY expression evaluated for two records and compared.
int compareExpressionKeys(dbDatabase& db, const dbExprNode* expr, const dbTableDescriptor* table, oid_t a, oid_t b);

// Index searches through the index classes (hash_index.h, tree_index.h),
// counted in dbSearch::statistics().indexProbes.
// Appends to the cursor every record whose field equals the key (hash index),
// that also passes the filter.
void hashFind(dbDatabase& db, dbAnyCursor& cursor, const dbFieldDescriptor* field, const void* key,
              const dbExprNode* filter);
// Appends, in ascending key order, every record whose field lies in the range
// (a null bound is open), that also passes the filter (T-tree index).
void treeFind(dbDatabase& db, dbAnyCursor& cursor, const dbFieldDescriptor* field, const void* low, bool lowInclusive,
              const void* high, bool highInclusive, const dbExprNode* filter);
// Appends every record in key order (or reverse) that passes the filter.
void treeWalk(dbDatabase& db, dbAnyCursor& cursor, const dbFieldDescriptor* field, bool ascending,
              const dbExprNode* filter);

}  // namespace dbSearchBackend
