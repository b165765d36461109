#include "engine286/search_backend.h"

#include <cmath>
#include <cstring>

#include "engine286/cursor.h"
#include "engine286/database.h"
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

struct TableEnds {
  oid_t first = 0;
  oid_t last = 0;
};

TableEnds tableEnds(dbDatabase& db, const dbTableDescriptor* table) {
  const char* t = db.objectAddress(table->tableOid);
  return {dbLayout::get32(t, dbLayout::kTableFirstRow), dbLayout::get32(t, dbLayout::kTableLastRow)};
}

std::ptrdiff_t paramBaseOf(const dbAnyCursor* cursor) {
  return cursor != nullptr ? reinterpret_cast<std::ptrdiff_t>(cursor->parameterBase) : 0;
}

// ------------------------------------------------------------ stored keys

// The stored key of a row that an index names, checked to lie inside the row.
const byte* storedKey(dbDatabase& db, oid_t oid, const dbFieldDescriptor* f, size_t* length = nullptr) {
  return dbStoredKey(&dbInternal(db), oid, f->storedType, f->storedWidth, f->storedOffset, length);
}

// Compares the stored key of a row with a search key, in T-tree order.
int compareKey(dbDatabase& db, oid_t oid, const dbFieldDescriptor* f, const void* key) {
  return compareFieldValues(f, storedKey(db, oid, f), key, false);
}

struct Finder {
  dbDatabase& db;
  dbAnyCursor& cursor;
  const dbFieldDescriptor* field;
  const dbExprNode* filter;
  dbDatabaseRows reader;
  TableEnds ends;
  const void* low = nullptr;
  bool lowInclusive = true;
  const void* high = nullptr;
  bool highInclusive = true;
  dbTreeIndex::Bounds bounds;

  Finder(dbDatabase& d, dbAnyCursor& c, const dbFieldDescriptor* f, const dbExprNode* flt)
      : db(d), cursor(c), field(f), filter(flt), reader(d), ends(tableEnds(d, c.tableDescriptor)), bounds{&dbInternal(d)} {}

  bool passes(oid_t oid) {
    return filter == nullptr ||
           dbEvaluateCondition(filter, reader, oid, ends.first, ends.last, paramBaseOf(&cursor));
  }
  // False when the cursor takes no more.
  bool take(oid_t oid) { return !passes(oid) || cursor.addToSelection(oid); }

  bool failsLow(oid_t oid) {
    if (low == nullptr) return false;
    int d = compareKey(db, oid, field, low);
    return lowInclusive ? d < 0 : d <= 0;
  }
  bool aboveHigh(oid_t oid) {
    if (high == nullptr) return false;
    int d = compareKey(db, oid, field, high);
    return highInclusive ? d > 0 : d >= 0;
  }

  // T-tree node: u32 left, u32 right, i8 balance, pad, u16 count, 125 x u32 ids.
  bool find(oid_t node) {
    if (node == 0) return true;
    dbTreeIndex::Level level(bounds, node);
    dbSearch::statistics().indexProbes++;
    const char* n = dbTreeIndex::node(&dbInternal(db), node);
    oid_t left = dbLayout::get32(n, 0), right = dbLayout::get32(n, 4);
    uint32_t count = dbLayout::get16(n, 10);
    auto id = [n](uint32_t i) { return dbLayout::get32(n, 12 + 4 * i); };
    uint32_t from = 0;
    if (count > 0 && failsLow(id(0))) {
      if (failsLow(id(count - 1))) return find(right);
      uint32_t lo = 1, hi = count - 1;
      while (lo < hi) {
        uint32_t mid = (lo + hi) / 2;
        if (failsLow(id(mid))) {
          lo = mid + 1;
        } else {
          hi = mid;
        }
      }
      from = lo;
    } else if (!find(left)) {
      return false;
    }
    for (uint32_t i = from; i < count; i++) {
      if (aboveHigh(id(i))) return false;
      if (!take(id(i))) return false;
    }
    return find(right);
  }

  bool walk(oid_t node, bool ascending) {
    if (node == 0) return true;
    dbTreeIndex::Level level(bounds, node);
    dbSearch::statistics().indexProbes++;
    const char* n = dbTreeIndex::node(&dbInternal(db), node);
    oid_t left = dbLayout::get32(n, 0), right = dbLayout::get32(n, 4);
    uint32_t count = dbLayout::get16(n, 10);
    if (!walk(ascending ? left : right, ascending)) return false;
    for (uint32_t k = 0; k < count; k++) {
      oid_t oid = dbLayout::get32(n, 12 + 4 * (ascending ? k : count - 1 - k));
      if (!take(oid)) return false;
    }
    return walk(ascending ? right : left, ascending);
  }
};

uint32_t hashBytes(const unsigned char* p, size_t n) {
  uint32_t h = 0;
  for (size_t k = 0; k < n; k++) h = h * 31 + p[k];
  return h;
}

}  // namespace

int compareFieldValues(const dbFieldDescriptor* f, const void* a, const void* b, bool nanLast) {
  auto three = [](auto x, auto y) { return x < y ? -1 : x == y ? 0 : 1; };
  auto real = [nanLast](double x, double y) {
    if (nanLast && (std::isnan(x) || std::isnan(y))) return std::isnan(x) == std::isnan(y) ? 0 : std::isnan(x) ? 1 : -1;
    return x > y ? 1 : x == y ? 0 : -1;  // an unordered pair counts as less
  };
  auto load = [](const void* p, auto v) {
    std::memcpy(&v, p, sizeof v);
    return v;
  };
  switch (f->storedType) {
    case dbField_bool:
      return int(load(a, uint8_t{})) - int(load(b, uint8_t{}));
    case dbField_int1:
      return int(load(a, int8_t{})) - int(load(b, int8_t{}));
    case dbField_int2:
      return int(load(a, int16_t{})) - int(load(b, int16_t{}));
    case dbField_int4:
      return three(load(a, int32_t{}), load(b, int32_t{}));
    case dbField_int8:
      return three(load(a, int64_t{}), load(b, int64_t{}));
    case dbField_real4:
      return real(load(a, float{}), load(b, float{}));
    case dbField_real8:
      return real(load(a, double{}), load(b, double{}));
    case dbField_reference:
    case dbField_array:
      return three(load(a, uint32_t{}), load(b, uint32_t{}));
    case dbField_string:
      return std::strcmp(static_cast<const char*>(a), static_cast<const char*>(b));
    case dbField_rawBinary:
      return f->keyCompare != nullptr ? f->keyCompare(a, b, f->storedWidth) : std::memcmp(a, b, f->storedWidth);
    default:
      return 0;
  }
}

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
  bool isString = field->storedType == dbField_string;
  size_t keySize = isString ? std::strlen(static_cast<const char*>(key)) : field->storedWidth;
  uint32_t h = hashBytes(static_cast<const unsigned char*>(key), keySize);
  oid_t item = dbHashIndex::chainHead(&dbInternal(db), field->hashTable, h);
  Finder f(db, cursor, field, filter);
  uint64_t steps = 0;
  while (item != 0) {
    dbSearch::statistics().indexProbes++;
    // Item: u32 next, u32 rowId, u32 hashCode.
    const char* it = dbHashIndex::chainItem(&dbInternal(db), item, steps);
    oid_t row = dbLayout::get32(it, 4);
    if (dbLayout::get32(it, 8) == h) {
      size_t length = 0;
      const byte* stored = storedKey(db, row, field, &length);
      bool match;
      if (isString) {
        match = length == keySize && std::memcmp(stored, key, keySize) == 0;
      } else if (field->storedType == dbField_rawBinary && field->keyCompare != nullptr) {
        match = field->keyCompare(stored, key, keySize) == 0;
      } else {
        match = std::memcmp(stored, key, keySize) == 0;
      }
      if (match && !f.take(row)) return;
    }
    item = dbLayout::get32(it, 0);
  }
}

void treeFind(dbDatabase& db, dbAnyCursor& cursor, const dbFieldDescriptor* field, const void* low, bool lowInclusive,
              const void* high, bool highInclusive, const dbExprNode* filter) {
  Finder f(db, cursor, field, filter);
  f.low = low;
  f.lowInclusive = lowInclusive;
  f.high = high;
  f.highInclusive = highInclusive;
  f.find(dbTreeIndex::rootOf(&dbInternal(db), field->tTree));
}

void treeWalk(dbDatabase& db, dbAnyCursor& cursor, const dbFieldDescriptor* field, bool ascending,
              const dbExprNode* filter) {
  Finder f(db, cursor, field, filter);
  f.walk(dbTreeIndex::rootOf(&dbInternal(db), field->tTree), ascending);
}

}  // namespace dbSearchBackend
