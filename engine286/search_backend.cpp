/*
 * Adapts the select's requests to the query compiler, the evaluator and the hash and T-tree index
 * classes. Each index search builds a RowTaker over the cursor and an optional filter. The taker
 * yields a dbSearchContext that carries the field's stored type, width, offset and key comparator;
 * the caller sets the key or range, runs the index, then adds the context's probe count to the
 * calling thread's statistics. Found rows reach the cursor only through the context's add
 * callback, after the condition callback when there is a filter.
 */
#include "engine286/search_backend.h"

#include "engine286/cursor.h"
#include "engine286/database_internal.h"
#include "engine286/database_query.h"
#include "engine286/exception.h"
#include "engine286/expr_evaluator.h"
#include "engine286/field_descriptor.h"
#include "engine286/file_layout.h"
#include "engine286/hash_index.h"
#include "engine286/query.h"
#include "engine286/search.h"
#include "engine286/table_descriptor.h"
#include "engine286/tree_index.h"

namespace dbSearchBackend {
namespace {

// The parameter base reaches the evaluator as an integer; a null cursor gives 0, which is why
// evaluate accepts a null cursor.
std::ptrdiff_t paramBaseOf(const dbAnyCursor* cursor) {
  return cursor != nullptr ? reinterpret_cast<std::ptrdiff_t>(cursor->parameterBase) : 0;
}

// Takes the rows an index search finds into a cursor: those that pass the
// filter (the rest of an AND) are added until the cursor takes no more.
struct RowTaker {
  dbAnyCursor& cursor;
  const dbExprNode* filter;
  dbDatabaseRows reader;
  oid_t firstRow = 0, lastRow = 0;

  // The table's first and last row ids are read only when there is a filter, since only passes
  // uses them; without a filter they stay 0.
  RowTaker(dbDatabase& db, dbAnyCursor& c, const dbExprNode* flt) : cursor(c), filter(flt), reader(db) {
    if (filter != nullptr) {
      const char* t = db.objectAddress(c.tableDescriptor->tableOid);
      firstRow = dbLayout::get32(t, dbLayout::kTableFirstRow);
      lastRow = dbLayout::get32(t, dbLayout::kTableLastRow);
    }
  }
  bool passes(oid_t oid) const {
    return dbEvaluateCondition(filter, reader, oid, firstRow, lastRow, paramBaseOf(&cursor));
  }

  // A search over `field`'s index delivering to this taker.
  dbSearchContext context(const dbFieldDescriptor* field) {
    dbSearchContext sc;
    sc.type = field->storedType;
    sc.sizeofType = field->storedWidth;
    sc.offs = field->storedOffset;
    sc.comparator = field->keyCompare;
    if (filter != nullptr) sc.condition = [this](oid_t oid) { return passes(oid); };
    sc.add = [this](oid_t oid) { return cursor.addToSelection(oid); };
    return sc;
  }
};

void count(const dbSearchContext& sc) { dbSearch::statistics().indexProbes += uint64_t(sc.probes); }

}  // namespace

// Always returns 0, so the version handed to the compiler never varies.
uint32_t schemaVersion(dbDatabase&) { return 0; }

bool compile(dbDatabase& db, const dbTableDescriptor* table, dbQuery& query) {
  return dbCompileQuery(db, table, query, schemaVersion(db));
}

bool evaluate(dbDatabase& db, const dbExprNode* condition, oid_t oid, const dbTableDescriptor* table,
              dbAnyCursor* cursor) {
  return dbEvaluateRecord(db, condition, table, oid, paramBaseOf(cursor));
}

int compareExpressionKeys(dbDatabase& db, const dbExprNode* expr, const dbTableDescriptor* table, oid_t a, oid_t b) {
  return dbCompareRecordsByExpression(db, expr, table, a, b);
}

void hashFind(dbDatabase& db, dbAnyCursor& cursor, const dbFieldDescriptor* field, const void* key,
              const dbExprNode* filter) {
  RowTaker taker(db, cursor, filter);
  dbSearchContext sc = taker.context(field);
  sc.firstKey = key;
  dbHashIndex::find(&dbInternal(db), field->hashTable, sc);
  count(sc);
}

void treeFind(dbDatabase& db, dbAnyCursor& cursor, const dbFieldDescriptor* field, const void* low, bool lowInclusive,
              const void* high, bool highInclusive, const dbExprNode* filter) {
  RowTaker taker(db, cursor, filter);
  dbSearchContext sc = taker.context(field);
  sc.firstKey = low;
  sc.firstKeyInclusive = lowInclusive;
  sc.lastKey = high;
  sc.lastKeyInclusive = highInclusive;
  dbTreeIndex::find(&dbInternal(db), field->tTree, sc);
  count(sc);
}

void treeWalk(dbDatabase& db, dbAnyCursor& cursor, const dbFieldDescriptor* field, bool ascending,
              const dbExprNode* filter) {
  RowTaker taker(db, cursor, filter);
  dbSearchContext sc = taker.context(field);
  if (ascending) {
    dbTreeIndex::walkAscending(&dbInternal(db), field->tTree, sc);
  } else {
    dbTreeIndex::walkDescending(&dbInternal(db), field->tTree, sc);
  }
  count(sc);
}

}  // namespace dbSearchBackend
