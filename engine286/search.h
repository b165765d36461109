#pragma once
// The select of the engine: fills a cursor's selection with the records of its
// table that a query selects, in the order the query asks for.
//
// Strategy, in order: a condition that does not compile selects nothing; START
// FROM walks references; a void condition without ORDER BY is the whole table;
// "current = <reference parameter>" is that one record; otherwise the leftmost
// indexable comparison is answered through its field's hash or T-tree index
// (an AND's right side filters; an OR chain is answered operand by operand,
// with duplicate elimination, the rest scanned); without an index a single
// indexed ORDER BY key is walked through its T-tree; otherwise the table is
// scanned (in parallel when the database has several threads, the selection
// is empty, the table has 1000 rows or more and the cursor has no limit).
// ORDER BY then keeps, reverses or sorts the selection.
//
// Index keys are converted to the field's width first: a key outside the
// field's range (or a real that a real4 cannot hold exactly) matches nothing
// for "=", and range bounds are clamped, so an index search always finds what
// a scan would.

#include <cstddef>
#include <cstdint>

#include "engine286/types.h"

class dbDatabase;
class dbAnyCursor;
class dbQuery;
struct dbOrderByNode;
struct dbExprNode;

namespace dbSearch {

void select(dbDatabase& db, dbAnyCursor& cursor, dbQuery& query);
void selectAll(dbDatabase& db, dbAnyCursor& cursor);

// Compares two stored records by an ORDER BY list: negative, zero or positive
// (positive when a sorts after b). A NaN real sorts after every number.
int compareRecordsByOrder(dbDatabase& db, oid_t a, oid_t b, const dbOrderByNode* order);

// Counters of the last selects of the calling thread, for tests and
// diagnostics: records evaluated by scans and index probes.
struct Statistics {
  uint64_t scannedRecords = 0;
  uint64_t indexSearches = 0;
  uint64_t indexProbes = 0;
  uint64_t treeWalks = 0;
  uint64_t sorts = 0;
  uint64_t reversals = 0;
  uint64_t parallelScans = 0;
};
Statistics& statistics();

}  // namespace dbSearch
