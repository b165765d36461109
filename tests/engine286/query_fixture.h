/*
 * Defines four record types with field descriptors, a RowStore that serializes records through
 * each descriptor and serves the bytes to the evaluator as a dbRowReader, and wrappers for
 * compiling and selecting. Tests insert rows first and compile a dbQuery against one descriptor.
 * They then call select, which walks that table's ids in insertion order and evaluates the
 * compiled tree for each row, passing the table's first and last ids.
 */
#pragma once
// Small record types shaped like the program's own, rows kept in memory in the
// stored layout, and helpers that compile a condition and run it over the rows.

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine286/date_time.h"
#include "engine286/describers.h"
#include "engine286/exception.h"
#include "engine286/expr_evaluator.h"
#include "engine286/query.h"
#include "engine286/query_compiler.h"
#include "query_dump.h"

namespace qtest {

// These minimal shapes give the query tests a string, flags, integers, reals, an int64,
// references, arrays and a date to reach through.
struct Kind {
  const char* name = "";
  bool cash = false;
  static dbTableDescriptor dbDescriptor;
  static dbFieldDescriptor* describeFields() { return dbFieldList(DB_FIELD(Kind, name, 0), DB_FIELD(Kind, cash, 0)); }
};

struct Good {
  const char* id = "";
  const char* name = "";
  int4 totalQuantity = 0;
  int4 bound = 0;
  real8 salePrice = 0;
  real8 averagePrice = 0;
  bool noStock = false;
  bool canSale = true;
  bool isHot = false;
  int8 big = 0;
  dbReference<Kind> category;
  dbArray<int4> codes;
  dbReference<Good> parent;
  dbArray<dbReference<Good>> parts;
  static dbTableDescriptor dbDescriptor;
  static dbFieldDescriptor* describeFields() {
    return dbFieldList(DB_FIELD(Good, id, HASHED), DB_FIELD(Good, name, 0), DB_FIELD(Good, totalQuantity, 0),
                       DB_FIELD(Good, bound, 0), DB_FIELD(Good, salePrice, 0), DB_FIELD(Good, averagePrice, 0),
                       DB_FIELD(Good, noStock, 0), DB_FIELD(Good, canSale, 0), DB_FIELD(Good, isHot, 0),
                       DB_FIELD(Good, big, 0), DB_FIELD(Good, category, 0), DB_FIELD(Good, codes, 0),
                       DB_FIELD(Good, parent, 0), DB_FIELD(Good, parts, 0));
  }
};

struct Line {
  dbReference<Good> product;
  real8 ordered = 0;
  real8 quantity = 0;
  static dbTableDescriptor dbDescriptor;
  static dbFieldDescriptor* describeFields() {
    return dbFieldList(DB_FIELD(Line, product, 0), DB_FIELD(Line, ordered, 0), DB_FIELD(Line, quantity, 0));
  }
};

struct Ticket {
  int4 id = 0;
  bool cancel = false;
  dbDateTime transDate;
  const char* remark = "";
  dbReference<Kind> customer;
  dbArray<dbReference<Line>> saleItems;
  static dbTableDescriptor dbDescriptor;
  static dbFieldDescriptor* describeFields() {
    return dbFieldList(DB_FIELD(Ticket, id, HASHED), DB_FIELD(Ticket, cancel, 0), DB_FIELD(Ticket, transDate, INDEXED),
                       DB_FIELD(Ticket, remark, 0), DB_FIELD(Ticket, customer, 0), DB_FIELD(Ticket, saleItems, 0));
  }
};

// Rows in the stored layout, by object id, with each table's rows in insertion order.
class RowStore : public dbRowReader {
 public:
  template <class R>
  oid_t insert(const R& record) {
    const dbTableDescriptor& t = R::dbDescriptor;
    // recordSize gives the full row length, fixed part plus the variable part for strings and
    // arrays. The row starts zero-filled, so bytes not written stay determined.
    const size_t size = t.firstField->recordSize(&record, t.fixedSize);
    std::vector<byte> row(size, 0);
    t.firstField->storeRecord(row.data(), &record, t.fixedSize);
    const nat4 frame = static_cast<nat4>(size);
    // The first four bytes are then overwritten with the row size, so every stored row begins with
    // its own length.
    std::memcpy(row.data(), &frame, 4);
    // Ids are handed out from next_ and only grow, so each table's id list stays in ascending
    // insertion order.
    const oid_t oid = next_++;
    rows_[oid] = std::move(row);
    tables_[&t].push_back(oid);
    return oid;
  }
  // Unknown ids throw checkFailed. The returned pointer stays valid only as long as the vector
  // behind that id is not resized through bytes.
  const byte* row(oid_t oid, size_t& size) const override {
    auto it = rows_.find(oid);
    if (it == rows_.end()) throw dbException(checkFailed);
    size = it->second.size();
    return it->second.data();
  }
  // This gives tests a mutable row so they can corrupt stored bytes in place without changing the
  // row's size.
  std::vector<byte>& bytes(oid_t oid) { return rows_.at(oid); }
  // operator[] creates an empty list for a table with no rows, so select on it returns nothing.
  const std::vector<oid_t>& rowsOf(const dbTableDescriptor& t) { return tables_[&t]; }

 private:
  oid_t next_ = 8194;
  std::map<oid_t, std::vector<byte>> rows_;
  std::map<const dbTableDescriptor*, std::vector<oid_t>> tables_;
};


// The descriptors are inline statics defined after RowStore, so every test file that includes this
// header shares one definition of each.
inline dbTableDescriptor Kind::dbDescriptor("QtKind", nullptr, sizeof(Kind), &Kind::describeFields);
inline dbTableDescriptor Good::dbDescriptor("QtGood", nullptr, sizeof(Good), &Good::describeFields);
inline dbTableDescriptor Line::dbDescriptor("QtLine", nullptr, sizeof(Line), &Line::describeFields);
inline dbTableDescriptor Ticket::dbDescriptor("QtTicket", nullptr, sizeof(Ticket), &Ticket::describeFields);

// Compiles `q` for table `t`; the error text (empty on success) goes to `error`.
inline bool compile(dbQuery& q, const dbTableDescriptor& t, std::string* error = nullptr, int* position = nullptr) {
  dbQueryCompiler compiler;
  std::string message;
  int pos = -1;
  // The sink keeps only the last message and its position; if it is never called, the message
  // stays empty and the position -1.
  compiler.errorSink = [&](const char* m, int p) {
    message = m;
    pos = p;
  };
  const bool ok = compiler.compile(&t, q);
  if (error != nullptr) *error = message;
  if (position != nullptr) *position = pos;
  return ok;
}

// The ids of the rows of `t` for which the compiled `q` holds, in row order.
inline std::vector<oid_t> select(RowStore& store, const dbQuery& q, const dbTableDescriptor& t) {
  std::vector<oid_t> out;
  const auto& rows = store.rowsOf(t);
  // first and last are 0 for an empty table. For the goods they are g1's and g6's ids, which lets
  // current=first or current=last select those two.
  const oid_t first = rows.empty() ? 0 : rows.front();
  const oid_t last = rows.empty() ? 0 : rows.back();
  for (oid_t oid : rows) {
    // Only the compiled tree is evaluated and the order clause plays no part, so results always
    // come in insertion order.
    if (dbEvaluateCondition(q.tree, store, oid, first, last)) out.push_back(oid);
  }
  return out;
}

}  // namespace qtest
