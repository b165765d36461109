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

namespace qtest {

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
  static dbTableDescriptor dbDescriptor;
  static dbFieldDescriptor* describeFields() {
    return dbFieldList(DB_FIELD(Good, id, HASHED), DB_FIELD(Good, name, 0), DB_FIELD(Good, totalQuantity, 0),
                       DB_FIELD(Good, bound, 0), DB_FIELD(Good, salePrice, 0), DB_FIELD(Good, averagePrice, 0),
                       DB_FIELD(Good, noStock, 0), DB_FIELD(Good, canSale, 0), DB_FIELD(Good, isHot, 0),
                       DB_FIELD(Good, big, 0), DB_FIELD(Good, category, 0), DB_FIELD(Good, codes, 0));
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
    const size_t size = t.firstField->recordSize(&record, t.fixedSize);
    std::vector<byte> row(size, 0);
    t.firstField->storeRecord(row.data(), &record, t.fixedSize);
    const nat4 frame = static_cast<nat4>(size);
    std::memcpy(row.data(), &frame, 4);
    const oid_t oid = next_++;
    rows_[oid] = std::move(row);
    tables_[&t].push_back(oid);
    return oid;
  }
  const byte* row(oid_t oid, size_t& size) const override {
    auto it = rows_.find(oid);
    if (it == rows_.end()) throw dbException(checkFailed);
    size = it->second.size();
    return it->second.data();
  }
  std::vector<byte>& bytes(oid_t oid) { return rows_.at(oid); }
  const std::vector<oid_t>& rowsOf(const dbTableDescriptor& t) { return tables_[&t]; }

 private:
  oid_t next_ = 8194;
  std::map<oid_t, std::vector<byte>> rows_;
  std::map<const dbTableDescriptor*, std::vector<oid_t>> tables_;
};


inline dbTableDescriptor Kind::dbDescriptor("QtKind", nullptr, sizeof(Kind), &Kind::describeFields);
inline dbTableDescriptor Good::dbDescriptor("QtGood", nullptr, sizeof(Good), &Good::describeFields);
inline dbTableDescriptor Line::dbDescriptor("QtLine", nullptr, sizeof(Line), &Line::describeFields);
inline dbTableDescriptor Ticket::dbDescriptor("QtTicket", nullptr, sizeof(Ticket), &Ticket::describeFields);

inline std::string dump(const dbExprNode* n);

namespace detail {

inline const char* family(unsigned cop, unsigned& rel) {
  struct F {
    unsigned first;
    const char* name;
  } families[] = {{dbvmEqInt, "int"}, {dbvmEqBinary, "raw"}, {dbvmEqReal, "real"}, {dbvmEqString, "str"}};
  for (const F& f : families) {
    if (cop >= f.first && cop <= f.first + relLe) {
      rel = cop - f.first;
      return f.name;
    }
  }
  return nullptr;
}

inline std::string args(const dbExprNode* n) {
  std::string out = "(";
  for (unsigned i = 0; i < dbExprNode::operandCount(n->cop); i++) {
    if (i) out += ",";
    out += dump(n->operand[i]);
  }
  return out + ")";
}

}  // namespace detail

// A compact rendering of a compiled tree, for checking its shape.
inline std::string dump(const dbExprNode* n) {
  if (n == nullptr) return "null";
  static const char* rels[] = {"=", "!=", ">", ">=", "<", "<="};
  const unsigned cop = n->cop;
  unsigned rel = 0;
  if (const char* f = detail::family(cop, rel)) return std::string(f) + rels[rel] + detail::args(n);
  if (cop >= dbvmLoadSelfBool && cop <= dbvmLoadSelfRawBinary) {
    return n->field->pathName.empty() ? n->field->name : n->field->pathName;
  }
  if (cop < dbvmLoadSelfBool) {
    // An element load shows as its array element alone.
    if (n->field == nullptr || std::strcmp(n->field->name, "[]") == 0) return dump(n->operand[0]);
    return dump(n->operand[0]) + "." + n->field->name;
  }
  if (dbExprNode::isParameter(cop)) return "$" + std::to_string(cop - dbvmVariable);
  if (cop >= dbvmInArrayBool && cop <= dbvmInArrayBool + 8) return "inArray" + detail::args(n);
  switch (cop) {
    case dbvmIntConst: return std::to_string(n->ivalue);
    case dbvmRealConst: {
      std::string s = std::to_string(n->fvalue);
      s = s.substr(0, s.find_last_not_of('0') + 1);
      if (s.back() == '.') s.pop_back();
      return s + "r";
    }
    case dbvmStrConst: return "'" + std::string(n->svalue.str) + "'";
    case dbvmTrue: return "true";
    case dbvmFalse: return "false";
    case dbvmNull: return "null";
    case dbvmCurrent: return "current";
    case dbvmVoid: return "void";
    case dbvmVariableIndex: return "i" + std::to_string(n->offs);
    case dbvmOr: return "or" + detail::args(n);
    case dbvmAnd: return "and" + detail::args(n);
    case dbvmNot: return "not" + detail::args(n);
    case dbvmIsNull: return "isNull" + detail::args(n);
    case dbvmDeref: return "deref" + detail::args(n);
    case dbvmGetAt: return "at" + detail::args(n);
    case dbvmCharAt: return "charAt" + detail::args(n);
    case dbvmExists: return "exists" + std::to_string(n->offs) + detail::args(n);
    case dbvmIntToReal: return "real" + detail::args(n);
    case dbvmIntToReference: return "ref" + detail::args(n);
    case dbvmEqReference: return "ref=" + detail::args(n);
    case dbvmNeReference: return "ref!=" + detail::args(n);
    case dbvmEqBool: return "bool=" + detail::args(n);
    case dbvmNeBool: return "bool!=" + detail::args(n);
    case dbvmBetweenInt: return "intBetween" + detail::args(n);
    case dbvmBetweenReal: return "realBetween" + detail::args(n);
    case dbvmBetweenString: return "strBetween" + detail::args(n);
    case dbvmLikeString: return "like" + detail::args(n);
    case dbvmLikeEscapeString: return "likeEscape" + detail::args(n);
    case dbvmInString: return "inString" + detail::args(n);
    case dbvmNegInt: return "neg" + detail::args(n);
    case dbvmSubInt: return "sub" + detail::args(n);
    case dbvmSubReal: return "subReal" + detail::args(n);
    case dbvmAddInt: return "add" + detail::args(n);
    case dbvmLengthArray: return "length" + detail::args(n);
    case dbvmUpperString: return "upper" + detail::args(n);
    default: return "#" + std::to_string(cop) + detail::args(n);
  }
}

inline std::string dumpOrder(const dbQuery& q) {
  std::string out;
  for (const dbOrderByNode* o = q.order; o != nullptr; o = o->next) {
    if (!out.empty()) out += ", ";
    out += o->field != nullptr ? std::string("field ") + o->field->name : "expr " + dump(o->expr);
    if (!o->ascent) out += " desc";
  }
  return out;
}

// Compiles `q` for table `t`; the error text (empty on success) goes to `error`.
inline bool compile(dbQuery& q, const dbTableDescriptor& t, std::string* error = nullptr, int* position = nullptr) {
  dbQueryCompiler compiler;
  std::string message;
  int pos = -1;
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
  const oid_t first = rows.empty() ? 0 : rows.front();
  const oid_t last = rows.empty() ? 0 : rows.back();
  for (oid_t oid : rows) {
    if (dbEvaluateCondition(q.tree, store, oid, first, last)) out.push_back(oid);
  }
  return out;
}

}  // namespace qtest
