/*
 * Runs a compiled query for a cursor and fills its selection. select picks one path: a walk from
 * start records along followed references, the whole table without a list, a single record named
 * by a reference parameter, an index search on a comparison (on each leg of an OR chain, or on the
 * first term of an AND with the second as a filter), a tree walk in ORDER BY order, or a
 * sequential or parallel scan. Operand, Key and Fit turn literals and parameters into keys in the
 * field's own representation and tell where an out-of-range value lies, so bounds can be widened
 * or the search answered as empty. Order comes from the index when possible, otherwise from a sort
 * by compareRecordsByOrder, and per-thread Statistics count which path ran.
 */
#include "engine286/search.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "engine286/array.h"
#include "engine286/cursor.h"
#include "engine286/database_internal.h"
#include "engine286/exception.h"
#include "engine286/expr_node.h"
#include "engine286/field_descriptor.h"
#include "engine286/file_layout.h"
#include "engine286/index_search.h"
#include "engine286/query.h"
#include "engine286/search_backend.h"
#include "engine286/table_descriptor.h"

namespace dbSearch {

// The counters are per thread, so concurrent selects never share them.
Statistics& statistics() {
  static thread_local Statistics s;
  return s;
}

namespace {

// Each row pairs the equality opcode of a value kind with its between opcode. relationOf reads the
// six opcodes from the equality one onward as eq, ne, gt, ge, lt and le, in the order of Rel.
constexpr unsigned kRelFamilies[][2] = {
    {dbvmEqInt, dbvmBetweenInt},
    {dbvmEqBinary, dbvmBetweenBinary},
    {dbvmEqReal, dbvmBetweenReal},
    {dbvmEqString, dbvmBetweenString},
};

// A value taken from a literal or a bound parameter.
struct Operand {
  // kind tells which member below holds the value; none means the node is neither a constant nor a
  // usable parameter.
  enum Kind { none, integer, real, text, reference, raw } kind = none;
  int64_t i = 0;
  double f = 0;
  const char* s = nullptr;
  oid_t ref = 0;
  const void* bytes = nullptr;
};

const void* parameterAddress(const dbExprNode* n, const dbAnyCursor& cursor) {
  // With a parameter base on the cursor, var.ptr is an offset into it; without one, var.ptr is the
  // address itself.
  const char* p = static_cast<const char*>(n->var.ptr);
  if (cursor.parameterBase != nullptr) p += reinterpret_cast<size_t>(cursor.parameterBase);
  return p;
}

Operand operandValue(const dbExprNode* n, const dbAnyCursor& cursor) {
  Operand v;
  switch (n->cop) {
    case dbvmIntConst:
      v.kind = Operand::integer;
      v.i = n->ivalue;
      return v;
    case dbvmRealConst:
      v.kind = Operand::real;
      v.f = n->fvalue;
      return v;
    case dbvmStrConst:
      v.kind = Operand::text;
      v.s = n->svalue.str;
      return v;
    case dbvmTrue:
      v.kind = Operand::integer;
      v.i = 1;
      return v;
    case dbvmFalse:
      v.kind = Operand::integer;
      v.i = 0;
      return v;
    default:
      break;
  }
  // Any other node yields kind none, which makeKey rejects as below.
  if (!dbExprNode::isParameter(n->cop)) return v;
  const void* p = parameterAddress(n, cursor);
  auto integer = [&v, p](auto x) {
    // memcpy reads the parameter whatever its alignment, and the value is then widened to 64 bits.
    std::memcpy(&x, p, sizeof x);
    v.kind = Operand::integer;
    v.i = static_cast<int64_t>(x);
  };
  auto real = [&v, p](auto x) {
    std::memcpy(&x, p, sizeof x);
    v.kind = Operand::real;
    v.f = static_cast<double>(x);
  };
  switch (n->cop - dbvmVariable) {
    case dbqBool:
      integer(uint8_t{});
      // Any nonzero byte counts as true, so a stored 7 becomes 1.
      v.i = v.i != 0;
      break;
    case dbqInt1:
      integer(int8_t{});
      break;
    case dbqInt2:
      integer(int16_t{});
      break;
    case dbqInt4:
      integer(int32_t{});
      break;
    case dbqInt8:
      integer(int64_t{});
      break;
    case dbqReal4:
      real(float{});
      break;
    case dbqReal8:
      real(double{});
      break;
    case dbqString:
      v.kind = Operand::text;
      v.s = static_cast<const char*>(p);
      break;
    case dbqStringPtr:
      v.kind = Operand::text;
      std::memcpy(&v.s, p, sizeof(const char*));
      // A null string pointer is searched as the empty string.
      if (v.s == nullptr) v.s = "";
      break;
    case dbqReference:
      v.kind = Operand::reference;
      std::memcpy(&v.ref, p, 4);
      break;
    case dbqRawBinary:
      v.kind = Operand::raw;
      v.bytes = p;
      break;
    default:
      break;  // arrays of references are not keys
  }
  return v;
}

// A key in the field's own representation.
struct Key {
  // Fixed-width keys sit in buf in the field's native bytes, zero-filled so keysEqual can compare
  // all eight bytes.
  unsigned char buf[8] = {};
  const void* ptr = nullptr;  // strings and raw binary
  const void* address() const { return ptr != nullptr ? ptr : buf; }
};

// Tells where an operand lies among the values the field can hold: exactly representable, under
// the smallest, over the largest, or, for real4, between two adjacent floats.
enum class Fit { exact, below, above, between };

template <typename T>
Fit fitInteger(int64_t v, Key& k) {
  // Example for int8_t: 200 is above, -200 is below, and 5 is exact and copied as one byte.
  if (v < static_cast<int64_t>(std::numeric_limits<T>::min())) return Fit::below;
  if (v > static_cast<int64_t>(std::numeric_limits<T>::max())) return Fit::above;
  T x = static_cast<T>(v);
  std::memcpy(k.buf, &x, sizeof x);
  return Fit::exact;
}

// Converts an operand to a key of the field's type. `between` reports a real
// that falls between two real4 values (the key then holds the lower one).
Fit makeKey(const dbFieldDescriptor* f, const Operand& v, Key& k) {
  switch (f->storedType) {
    case dbField_bool:
      // An operand of the wrong kind is reported as below, the same as a value under the field's
      // range.
      if (v.kind != Operand::integer) return Fit::below;
      if (v.i < 0) return Fit::below;
      if (v.i > 1) return Fit::above;
      k.buf[0] = static_cast<unsigned char>(v.i);
      return Fit::exact;
    case dbField_int1:
      return v.kind == Operand::integer ? fitInteger<int8_t>(v.i, k) : Fit::below;
    case dbField_int2:
      return v.kind == Operand::integer ? fitInteger<int16_t>(v.i, k) : Fit::below;
    case dbField_int4:
      return v.kind == Operand::integer ? fitInteger<int32_t>(v.i, k) : Fit::below;
    case dbField_int8:
      if (v.kind != Operand::integer) return Fit::below;
      std::memcpy(k.buf, &v.i, 8);
      return Fit::exact;
    case dbField_real4: {
      double d = v.kind == Operand::integer ? static_cast<double>(v.i) : v.f;
      // NaN is placed above every value, so an equality or a low bound with it finds nothing.
      if (std::isnan(d)) return Fit::above;
      if (d > std::numeric_limits<float>::max()) return d == INFINITY ? (std::memcpy(k.buf, &d, 0), Fit::exact) : Fit::above;
      float x = static_cast<float>(d);
      // The float is stepped down when conversion rounded up, so the key never exceeds the value.
      // For example, 0.1 converts to 0.100000001490116..., which is above 0.1, so the float just
      // below is stored and between is returned.
      if (static_cast<double>(x) > d) x = std::nextafter(x, -INFINITY);
      std::memcpy(k.buf, &x, 4);
      return static_cast<double>(x) == d ? Fit::exact : Fit::between;
    }
    case dbField_real8: {
      double d = v.kind == Operand::integer ? static_cast<double>(v.i) : v.f;
      // NaN again counts as above every value.
      if (std::isnan(d)) return Fit::above;
      std::memcpy(k.buf, &d, 8);
      return Fit::exact;
    }
    case dbField_string:
      if (v.kind != Operand::text) return Fit::below;
      // The key points at the operand's text rather than copying it.
      k.ptr = v.s;
      return Fit::exact;
    case dbField_reference:
      if (v.kind != Operand::reference) return Fit::below;
      std::memcpy(k.buf, &v.ref, 4);
      return Fit::exact;
    case dbField_rawBinary:
      if (v.kind != Operand::raw) return Fit::below;
      k.ptr = v.bytes;
      return Fit::exact;
    default:
      return Fit::below;
  }
}

// A real4 key that fell between two floats x (stored) and next(x).
void stepUpReal4(Key& k) {
  // Used for a low bound: when x < value < next(x), field > value and field >= next(x) select the
  // same floats.
  float x;
  std::memcpy(&x, k.buf, 4);
  x = std::nextafter(x, INFINITY);
  std::memcpy(k.buf, &x, 4);
}

bool isSelfLoad(const dbExprNode* n) {
  // Relies on the load-self opcodes from bool through array being consecutive; raw binary has an
  // opcode outside that run.
  return (n->cop >= dbvmLoadSelfBool && n->cop <= unsigned(dbvmLoadSelfBool) + unsigned(dbField_array)) || n->cop == dbvmLoadSelfRawBinary;
}

bool isKeyOperand(const dbExprNode* n) {
  if (n == nullptr) return false;
  switch (n->cop) {
    case dbvmIntConst:
    case dbvmRealConst:
    case dbvmStrConst:
    case dbvmTrue:
    case dbvmFalse:
      return true;
    default:
      // Parameters qualify except arrays of references, which makeKey cannot turn into a key.
      return dbExprNode::isParameter(n->cop) && n->cop != unsigned(dbvmVariable) + unsigned(dbqArrayOfRef) &&
             n->cop != unsigned(dbvmVariable) + unsigned(dbqArrayOfRefPtr);
  }
}

// Which relation of which family a comparison node is.
enum class Rel { eq, ne, gt, ge, lt, le, between, like, likeEscape, other };

Rel relationOf(unsigned cop) {
  for (auto& fam : kRelFamilies) {
    // Example: the opcode two past dbvmEqInt maps to Rel::gt.
    if (cop >= fam[0] && cop < fam[0] + 6) return static_cast<Rel>(cop - fam[0]);
    if (cop == fam[1]) return Rel::between;
  }
  // Bool and reference have only equality and inequality; like exists only for strings.
  switch (cop) {
    case dbvmEqBool:
    case dbvmEqReference:
      return Rel::eq;
    case dbvmNeBool:
    case dbvmNeReference:
      return Rel::ne;
    case dbvmLikeString:
      return Rel::like;
    case dbvmLikeEscapeString:
      return Rel::likeEscape;
    default:
      return Rel::other;
  }
}

bool keysEqual(const dbFieldDescriptor* f, const Key& a, const Key& b) {
  // Strings compare by content up to the terminator, raw binary over the field's width, and
  // everything else over all eight zero-filled bytes.
  if (f->storedType == dbField_string) return std::strcmp(static_cast<const char*>(a.address()), static_cast<const char*>(b.address())) == 0;
  if (f->storedType == dbField_rawBinary) return std::memcmp(a.address(), b.address(), f->storedWidth) == 0;
  return std::memcmp(a.buf, b.buf, 8) == 0;
}

// A null bound leaves that side open; the inclusive flags matter only when a key is set.
struct Bounds {
  const Key* low = nullptr;
  bool lowInclusive = true;
  const Key* high = nullptr;
  bool highInclusive = true;
};

// Sets a low bound "field > v" (or >=) from an operand; false when nothing
// can match.
bool lowBound(const dbFieldDescriptor* f, const Operand& v, bool inclusive, Key& k, Bounds& b) {
  switch (makeKey(f, v, k)) {
    case Fit::below:
      // For numeric fields, below means the value is under the whole range, so the low side is
      // left open. For the other kinds, below means an operand of another kind, and nothing can
      // match.
      if (f->storedType == dbField_string || f->storedType == dbField_reference || f->storedType == dbField_rawBinary)
        return false;  // a key of another kind: never reached by the compiler
      b.low = nullptr;  // every value is above
      return true;
    case Fit::above:
      // A value above every possible field value leaves nothing for field > value.
      return false;
    case Fit::between:
      // Example: field > 0.1 on a real4 field becomes field >= the float just above 0.1, inclusive
      // whatever was asked.
      stepUpReal4(k);
      b.low = &k;
      b.lowInclusive = true;
      return true;
    case Fit::exact:
      b.low = &k;
      b.lowInclusive = inclusive;
      return true;
  }
  return false;
}

bool highBound(const dbFieldDescriptor* f, const Operand& v, bool inclusive, Key& k, Bounds& b) {
  switch (makeKey(f, v, k)) {
    case Fit::below:
      // Nothing lies below a value that is under the field's range.
      return false;
    case Fit::above:
      if (f->storedType == dbField_string || f->storedType == dbField_reference || f->storedType == dbField_rawBinary)
        return false;
      b.high = nullptr;
      return true;
    case Fit::between:
      b.high = &k;  // the float just below the key
      b.highInclusive = true;
      return true;
    case Fit::exact:
      b.high = &k;
      b.highInclusive = inclusive;
      return true;
  }
  return false;
}

// Bundles the database, the cursor being filled and the table searched, and is passed through
// every search step.
struct Context {
  dbDatabase& db;
  dbAnyCursor& cursor;
  const dbTableDescriptor* table;
};

// Index search for one comparison X whose left operand is a field of the
// table with an index. Appends the matches that also pass `filter`.
bool searchComparison(Context& c, const dbExprNode* x, const dbExprNode* filter, const dbExprNode* wholeAnd,
                      const dbFieldDescriptor*& searched) {
  const dbFieldDescriptor* f = x->operand[0]->field;
  // Without a hash or tree index the caller falls back to a scan.
  if (f == nullptr || (f->hashTable == 0 && f->tTree == 0)) return false;
  unsigned nOps = dbExprNode::operandCount(x->cop);
  // Every other operand must be a literal or a parameter, whose value stays fixed for the whole
  // search.
  for (unsigned k = 1; k < nOps; k++)
    if (!isKeyOperand(x->operand[k])) return false;
  Rel rel = relationOf(x->cop);
  Operand a = operandValue(x->operand[1], c.cursor);
  Key k1, k2;
  Bounds b;
  // searched is set before any outcome, telling orderAfterIndex which field supplied the order.
  searched = f;
  // nothing answers the comparison as empty: it counts an index search and returns true without
  // adding records, so no scan follows.
  auto nothing = [&]() {
    dbSearch::statistics().indexSearches++;
    return true;
  };
  // exact prefers the hash table; otherwise it asks the tree for the range from the key to itself,
  // both ends included.
  auto exact = [&](const Key& key) {
    dbSearch::statistics().indexSearches++;
    if (f->hashTable != 0) {
      dbSearchBackend::hashFind(c.db, c.cursor, f, key.address(), filter);
    } else {
      Bounds eq;
      eq.low = eq.high = &key;
      dbSearchBackend::treeFind(c.db, c.cursor, f, eq.low, true, eq.high, true, filter);
    }
    return true;
  };
  auto range = [&](const Bounds& r, const dbExprNode* flt) {
    dbSearch::statistics().indexSearches++;
    dbSearchBackend::treeFind(c.db, c.cursor, f, r.low ? r.low->address() : nullptr, r.lowInclusive,
                              r.high ? r.high->address() : nullptr, r.highInclusive, flt);
    return true;
  };
  switch (rel) {
    case Rel::eq: {
      // Arrays are not searched by equality through an index.
      if (f->storedType == dbField_array) return false;
      Fit fit = makeKey(f, a, k1);
      // A value the field cannot hold, such as 300 for an int1 field or 0.1 for real4, equals no
      // stored value.
      if (fit != Fit::exact) return nothing();
      return exact(k1);
    }
    case Rel::gt:
    case Rel::ge:
      // Ordered comparisons need the tree; with only a hash the comparison is left to a scan.
      if (f->tTree == 0) return false;
      if (!lowBound(f, a, rel == Rel::ge, k1, b)) return nothing();
      return range(b, filter);
    case Rel::lt:
    case Rel::le:
      if (f->tTree == 0) return false;
      if (!highBound(f, a, rel == Rel::le, k1, b)) return nothing();
      return range(b, filter);
    case Rel::between: {
      Operand hi = operandValue(x->operand[2], c.cursor);
      // With a hash table, BETWEEN a AND a becomes an exact lookup.
      if (f->hashTable != 0) {
        Key e1, e2;
        if (makeKey(f, a, e1) == Fit::exact && makeKey(f, hi, e2) == Fit::exact && keysEqual(f, e1, e2))
          return exact(e1);
      }
      if (f->tTree == 0) return false;
      // Both bounds share b, each setting its own side; if either fails, the range is empty.
      if (!lowBound(f, a, true, k1, b) || !highBound(f, hi, true, k2, b)) return nothing();
      return range(b, filter);
    }
    case Rel::like:
    case Rel::likeEscape: {
      if (f->storedType != dbField_string || a.kind != Operand::text) return false;
      char esc = 0;
      if (rel == Rel::likeEscape) {
        Operand e = operandValue(x->operand[2], c.cursor);
        if (e.kind != Operand::text || e.s == nullptr) return false;
        // Only the first character of the escape text is used.
        esc = e.s[0];
      }
      const char* pattern = a.s;
      // w counts the literal prefix before the first %, _ or escape character.
      size_t w = 0;
      while (pattern[w] != 0 && pattern[w] != '%' && pattern[w] != '_' && !(esc != 0 && pattern[w] == esc)) w++;
      // Without any wildcard the whole pattern is an exact key, so "abc" looks up "abc".
      if (pattern[w] == 0) {
        k1.ptr = pattern;
        return exact(k1);
      }
      if (f->tTree == 0) return false;
      // With no literal prefix, only the pattern "%" is handled, as a walk over the whole tree;
      // any other leading wildcard leaves the comparison to a scan.
      if (w == 0) {
        if (pattern[1] != 0) return false;
        if (pattern[0] != '%') return false;
        Bounds all;
        return range(all, filter);
      }
      // The keys point into these strings, so the strings must stay alive until range returns;
      // thread_local keeps concurrent searches apart.
      static thread_local std::string lowText, highText;
      lowText.assign(pattern, w);
      highText = lowText;
      Bounds r;
      k1.ptr = lowText.c_str();
      r.low = &k1;
      r.lowInclusive = true;
      // The upper bound increments the prefix's last byte, so "ab%" searches from "ab" inclusive
      // to "ac" exclusive.
      unsigned char lastByte = static_cast<unsigned char>(highText.back());
      // A last byte of 255 cannot be incremented, so three 0xff bytes are appended and the bound
      // is made inclusive instead.
      if (lastByte == 255) {
        highText += "\xff\xff\xff";
        r.highInclusive = true;
      } else {
        highText.back() = static_cast<char>(lastByte + 1);
        r.highInclusive = false;
      }
      k2.ptr = highText.c_str();
      r.high = &k2;
      // Found records must still match the pattern (with the rest of an AND).
      return range(r, wholeAnd != nullptr ? wholeAnd : x);
    }
    default:
      return false;
  }
}

bool searchCondition(Context& c, const dbExprNode* x, const dbExprNode* filter, const dbFieldDescriptor*& searched,
                     const dbExprNode* wholeAnd = nullptr) {
  unsigned nOps = dbExprNode::operandCount(x->cop);
  // Only comparisons with two or three operands whose left operand loads a field of the current
  // record qualify.
  if (nOps < 2 || nOps > 3 || x->operand[0] == nullptr || !isSelfLoad(x->operand[0])) return false;
  const dbFieldDescriptor* f = x->operand[0]->field;
  if (f == nullptr || (f->hashTable == 0 && f->tTree == 0)) return false;
  return searchComparison(c, x, filter, wholeAnd, searched);
}

void sortSelection(dbDatabase& db, dbAnyCursor& cursor, const dbOrderByNode* order) {
  dbSearch::statistics().sorts++;
  cursor.selection.sort([&db, order](oid_t a, oid_t b) { return compareRecordsByOrder(db, a, b, order); });
}

void orderAfterIndex(Context& c, dbQuery& q, const dbFieldDescriptor* searched, bool whole) {
  const dbOrderByNode* order = q.order;
  if (order == nullptr) return;
  // The index order stands only when the index answered the whole condition and ordering is by
  // exactly the searched field of this table, with no expression and no further key.
  if (whole && order->next == nullptr && order->expr == nullptr && order->field == searched &&
      searched->ownerTable == c.table) {
    if (!order->ascent) {
      dbSearch::statistics().reversals++;
      // Index results come out ascending, so a descending order needs a reversal rather than a
      // sort.
      c.cursor.selection.reverse();
    }
    return;
  }
  sortSelection(c.db, c.cursor, order);
}

const char* rowOf(dbDatabase& db, oid_t oid) { return db.objectAddress(oid); }

void sequentialScan(Context& c, const dbExprNode* cond) {
  // A selection already at its limit is left as it is.
  if (c.cursor.selection.nRows >= c.cursor.selectionLimit) return;
  const char* table = rowOf(c.db, c.table->tableOid);
  oid_t oid = dbLayout::get32(table, dbLayout::kTableFirstRow);
  bool isVoid = cond == nullptr || cond->cop == dbvmVoid;
  uint64_t steps = 0;
  while (oid != 0) {
    oid_t next = dbInternal(c.db).nextLinkedRow(oid, steps);
    dbSearch::statistics().scannedRecords++;
    if (isVoid || dbSearchBackend::evaluate(c.db, cond, oid, c.table, &c.cursor)) {
      // addToSelection returning false ends the scan early.
      if (!c.cursor.addToSelection(oid)) return;
    }
    oid = next;
  }
}

void parallelScan(Context& c, const dbExprNode* cond, const dbOrderByNode* order, int threads) {
  dbSearch::statistics().parallelScans++;
  const char* table = rowOf(c.db, c.table->tableOid);
  oid_t firstRow = dbLayout::get32(table, dbLayout::kTableFirstRow);
  // Each worker writes only its own selection and its own error slot.
  std::vector<dbSelection> parts(static_cast<size_t>(threads));
  std::vector<std::exception_ptr> errors(static_cast<size_t>(threads));
  bool isVoid = cond == nullptr || cond->cop == dbvmVoid;
  auto worker = [&](int i) {
    try {
      const dbDatabaseInternal& db = dbInternal(c.db);
      uint64_t steps = 0;
      oid_t oid = firstRow;
      // Worker i starts at row i, counting from 0, and then jumps threads rows at a time; with 4
      // threads, worker 1 takes rows 1, 5, 9 and so on.
      for (int k = 0; k < i && oid != 0; k++) oid = db.nextLinkedRow(oid, steps);
      while (oid != 0) {
        if (isVoid || dbSearchBackend::evaluate(c.db, cond, oid, c.table, &c.cursor)) parts[static_cast<size_t>(i)].add(oid);
        for (int k = 0; k < threads && oid != 0; k++) oid = db.nextLinkedRow(oid, steps);
      }
      if (order != nullptr)
        parts[static_cast<size_t>(i)].sort([&c, order](oid_t a, oid_t b) { return compareRecordsByOrder(c.db, a, b, order); });
    } catch (...) {
      // The exception is kept, and after every thread has joined, the first one in worker order is
      // rethrown.
      errors[static_cast<size_t>(i)] = std::current_exception();
    }
  };
  std::vector<std::thread> pool;
  for (int i = 0; i < threads - 1; i++) pool.emplace_back(worker, i);
  // The calling thread runs the last worker itself, so only threads - 1 new threads are started.
  worker(threads - 1);
  for (auto& t : pool) t.join();
  for (auto& e : errors)
    if (e) std::rethrow_exception(e);
  if (order == nullptr) {
    // Without ORDER BY the parts are appended in worker order, not in row order.
    for (auto& p : parts) c.cursor.selection.splice(p);
    return;
  }
  std::vector<std::vector<oid_t>> lists(parts.size());
  for (size_t i = 0; i < parts.size(); i++) parts[i].toVector(lists[i]);
  std::vector<size_t> at(parts.size(), 0);
  // A k-way merge over the sorted parts: each round takes the smallest head, and because the
  // comparison is a strict <, a tie goes to the lower-numbered part.
  for (;;) {
    int best = -1;
    for (size_t i = 0; i < lists.size(); i++) {
      if (at[i] >= lists[i].size()) continue;
      if (best < 0 || compareRecordsByOrder(c.db, lists[i][at[i]], lists[best][at[best]], order) < 0)
        best = static_cast<int>(i);
    }
    if (best < 0) break;
    c.cursor.selection.add(lists[best][at[best]++]);
  }
}

void startFrom(Context& c, dbQuery& q) {
  // The duplicate check marks each visited row, so a cycle of references ends.
  c.cursor.enableDuplicateCheck();
  std::vector<oid_t> stack;
  stack.reserve(1024);
  const char* table = rowOf(c.db, c.table->tableOid);
  switch (q.startFrom) {
    case dbCompiledQuery::startFirst:
      stack.push_back(dbLayout::get32(table, dbLayout::kTableFirstRow));
      break;
    case dbCompiledQuery::startLast:
      stack.push_back(dbLayout::get32(table, dbLayout::kTableLastRow));
      break;
    case dbCompiledQuery::startReference: {
      oid_t id;
      std::memcpy(&id, q.startVariable, 4);
      stack.push_back(id);
      break;
    }
    case dbCompiledQuery::startArray:
    case dbCompiledQuery::startArrayPtr: {
      const dbAnyArray* arr = static_cast<const dbAnyArray*>(q.startVariable);
      if (q.startFrom == dbCompiledQuery::startArrayPtr) std::memcpy(&arr, q.startVariable, sizeof arr);
      if (arr != nullptr) {
        const oid_t* ids = static_cast<const oid_t*>(arr->base());
        // Array ids are pushed in reverse so the first element is popped first.
        for (size_t k = arr->length(); k-- > 0;) stack.push_back(ids[k]);
      }
      break;
    }
    default:
      break;
  }
  bool isVoid = q.tree == nullptr || q.tree->cop == dbvmVoid;
  while (!stack.empty()) {
    oid_t oid = stack.back();
    stack.pop_back();
    // Null ids, rows already seen and rows of another table are skipped.
    if (oid == 0 || c.cursor.isDuplicate(oid) || !c.cursor.belongsToTable(oid)) continue;
    if (isVoid || dbSearchBackend::evaluate(c.db, q.tree, oid, c.table, &c.cursor)) {
      if (!c.cursor.addToSelection(oid)) break;
    } else {
      // A row that fails the condition is also marked in the duplicate bitmap, so it is not
      // evaluated again, while its references are still followed below.
      c.cursor.duplicateBitmap[oid / 32] |= 1u << (oid % 32);
    }
    const char* row = rowOf(c.db, oid);
    uint32_t size = dbLayout::get32(row, dbLayout::kRowSize);
    for (const dbFollowByNode* fb = q.follow; fb != nullptr; fb = fb->next) {
      const dbFieldDescriptor* f = fb->field;
      if (f->storedType == dbField_reference) {
        oid_t r = dbLayout::get32(row, static_cast<uint32_t>(f->storedOffset));
        if (r != 0 && !c.cursor.isDuplicate(r)) stack.push_back(r);
      } else if (f->storedType == dbField_array) {
        uint32_t n = dbLayout::get32(row, static_cast<uint32_t>(f->storedOffset));
        uint32_t off = dbLayout::get32(row, static_cast<uint32_t>(f->storedOffset + 4));
        // An array whose element list would run past the row's end is skipped. With size 100, off
        // 90 and n 3, only two ids fit, so nothing is followed.
        if (off > size || n > (size - off) / 4) continue;
        for (uint32_t k = n; k-- > 0;) {
          oid_t r = dbLayout::get32(row, off + 4 * k);
          if (r != 0 && !c.cursor.isDuplicate(r)) stack.push_back(r);
        }
      }
    }
  }
  // The walk is depth first, so any ORDER BY needs a sort.
  if (q.order != nullptr) sortSelection(c.db, c.cursor, q.order);
}

template <class T>
T load(const char* p) {
  // memcpy reads the value at any alignment within a row.
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

int compareField(const dbFieldDescriptor* f, const char* ra, const char* rb) {
  uint32_t off = static_cast<uint32_t>(f->storedOffset);
  // A string field holds at off + 4 an offset from the row start to the terminated text.
  if (f->storedType == dbField_string)
    return std::strcmp(ra + dbLayout::get32(ra, off + 4), rb + dbLayout::get32(rb, off + 4));
  const char* a = ra + off;
  const char* b = rb + off;
  if (f->storedType == dbField_real4 || f->storedType == dbField_real8) {
    // A NaN sorts after every number (the index order counts it as less).
    const bool nanA = f->storedType == dbField_real4 ? std::isnan(load<float>(a)) : std::isnan(load<double>(a));
    const bool nanB = f->storedType == dbField_real4 ? std::isnan(load<float>(b)) : std::isnan(load<double>(b));
    // Example: NaN against 1.0 gives 1 and NaN against NaN gives 0; dbCompareKeys is reached only
    // when neither value is NaN.
    if (nanA || nanB) return nanA == nanB ? 0 : nanA ? 1 : -1;
  }
  return dbCompareKeys(f->storedType, f->storedWidth, f->keyCompare, a, b);
}

}  // namespace

int compareRecordsByOrder(dbDatabase& db, oid_t a, oid_t b, const dbOrderByNode* order) {
  const char* ra = db.objectAddress(a);
  const char* rb = db.objectAddress(b);
  for (; order != nullptr; order = order->next) {
    int diff;
    if (order->expr == nullptr) {
      diff = compareField(order->field, ra, rb);
    } else {
      diff = dbSearchBackend::compareExpressionKeys(db, order->expr, order->table, a, b);
    }
    // The first key that differs decides, and a descending key negates the difference; records
    // equal on every key compare as 0.
    if (diff != 0) return order->ascent ? diff : -diff;
  }
  return 0;
}

void selectAll(dbDatabase& db, dbAnyCursor& cursor) {
  assertOrThrow(db.isOpened(), "Select on a database that is not open");
  db.acquireLock(cursor.cursorType == cursorWritable ? dbDatabase::writeLock : dbDatabase::readLock);
  const char* table = db.objectAddress(cursor.tableDescriptor->tableOid);
  // No list is built: the cursor is marked as covering the whole table and takes its first row,
  // last row and count from the table row.
  cursor.wholeTable = true;
  cursor.firstOid = dbLayout::get32(table, dbLayout::kTableFirstRow);
  cursor.lastOid = dbLayout::get32(table, dbLayout::kTableLastRow);
  cursor.selection.nRows = dbLayout::get32(table, dbLayout::kTableNRows);
  dbInternal(db).linkCursor(&cursor);
}

void select(dbDatabase& db, dbAnyCursor& cursor, dbQuery& q) {
  assertOrThrow(db.isOpened(), "Select on a database that is not open");
  dbInternal(db).threadContext();
  const dbTableDescriptor* table = cursor.tableDescriptor;
  // Compiled on demand (and again for another table or schema) under the
  // query's own mutex; a text that does not compile selects nothing.
  if (!dbSearchBackend::compile(db, table, q)) return;
  // Writable cursors take the write lock, all others the read lock.
  db.acquireLock(cursor.cursorType == cursorWritable ? dbDatabase::writeLock : dbDatabase::readLock);
  Context c{db, cursor, table};
  if (q.startFrom != dbCompiledQuery::startNone) {
    dbInternal(db).linkCursor(&cursor);
    startFrom(c, q);
    return;
  }
  const dbExprNode* cond = q.tree;
  // With no condition and no order, the whole table is selected without building a list.
  if (cond->cop == dbvmVoid && q.order == nullptr) {
    selectAll(db, cursor);
    return;
  }
  // A condition "current = reference parameter", in either operand order, names one record, which
  // is selected only if it belongs to the cursor's table.
  if (cond->cop == dbvmEqReference) {
    const dbExprNode* l = cond->operand[0];
    const dbExprNode* r = cond->operand[1];
    const dbExprNode* param = nullptr;
    if (l->cop == dbvmCurrent && r->cop == unsigned(dbvmVariable) + unsigned(dbqReference)) param = r;
    if (r->cop == dbvmCurrent && l->cop == unsigned(dbvmVariable) + unsigned(dbqReference)) param = l;
    if (param != nullptr) {
      oid_t id;
      std::memcpy(&id, parameterAddress(param, cursor), 4);
      dbInternal(db).linkCursor(&cursor);
      if (cursor.belongsToTable(id)) cursor.addToSelection(id);
      return;
    }
  }
  dbInternal(db).linkCursor(&cursor);
  const dbFieldDescriptor* searched = nullptr;
  // An OR chain is answered leg by leg through indexes as long as each left leg can be; the
  // duplicate check keeps a record matched by two legs only once.
  if (cond->cop != dbvmAnd) {
    if (cond->cop == dbvmOr) cursor.enableDuplicateCheck();
    bool partial = false;
    while (cond->cop == dbvmOr && cursor.selection.nRows < cursor.selectionLimit &&
           searchCondition(c, cond->operand[0], nullptr, searched)) {
      // The chain continues with its right operand; partial notes that some legs came from an
      // index.
      cond = cond->operand[1];
      partial = true;
    }
    // The last leg, or a lone condition, is tried as well; if it fails, cond is what remains for
    // the scan below.
    if (cursor.selection.nRows < cursor.selectionLimit && cond->cop != dbvmVoid &&
        searchCondition(c, cond, nullptr, searched)) {
      orderAfterIndex(c, q, searched, !partial);
      return;
    }
  } else if (searchCondition(c, cond->operand[0], cond->operand[1], searched, cond)) {
    orderAfterIndex(c, q, searched, true);
    return;
  }
  const dbOrderByNode* order = q.order;
  // The tree gives the order only when it delivers every record: after an
  // index answered part of an OR chain the rest is scanned and all is sorted.
  if (order != nullptr && order->next == nullptr && order->expr == nullptr && order->field != nullptr &&
      order->field->tTree != 0 && order->field->ownerTable == table && cursor.selection.nRows == 0) {
    dbSearch::statistics().treeWalks++;
    // The walk follows the tree in the asked direction and tests cond on each record, so no sort
    // follows.
    dbSearchBackend::treeWalk(db, cursor, order->field, order->ascent, cond->cop == dbvmVoid ? nullptr : cond);
    return;
  }
  int threads = dbInternal(db).scanThreads();
  // hardware_concurrency may report 0, which keeps the scan sequential.
  if (threads <= 0) threads = static_cast<int>(std::thread::hardware_concurrency());
  if (threads > 64) threads = 64;
  const char* tableRow = db.objectAddress(table->tableOid);
  // A parallel scan runs only for an empty selection of a table with at least 1000 rows and at
  // least the default selection limit, since its workers do not stop at the limit.
  if (threads > 1 && cursor.selection.nRows == 0 && dbLayout::get32(tableRow, dbLayout::kTableNRows) >= 1000 &&
      cursor.selectionLimit >= dbAnyCursor::defaultSelectionLimit) {
    parallelScan(c, cond, order, threads);
    return;
  }
  // The sequential scan keeps row order, so any ORDER BY is applied by a sort afterwards.
  sequentialScan(c, cond);
  if (order != nullptr) sortSelection(db, cursor, order);
}

}  // namespace dbSearch
