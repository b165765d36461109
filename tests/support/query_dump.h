/*
 * Renders compiled condition trees and ORDER BY lists as short strings that tests compare. dump
 * picks a rendering by opcode and recurses into operands through detail::args. detail::family
 * folds each comparison family into one name plus a relation sign. dumpOrder walks the query's
 * linked list of sort keys.
 */
#pragma once
// A compact rendering of compiled conditions and ORDER BY keys, for tests that
// check the shape of a tree: "and(bool=(isHot,true),ref=(category,$10))".

#include <cstring>
#include <string>

#include "engine286/expr_node.h"
#include "engine286/field_descriptor.h"
#include "engine286/query.h"

namespace qtest {

// Declared ahead because detail::args calls dump before its definition.
inline std::string dump(const dbExprNode* n);

namespace detail {

// Each family spans six consecutive codes from its Eq code up to Eq + relLe; rel receives the
// offset that indexes rels in dump. For example, dbvmEqReal + 3 yields "real" with rel 3, rendered
// "real>=(...)". A null result means the opcode is not a comparison.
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
  // The opcode alone decides how many operands are printed, so operand slots beyond that count are
  // never read.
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
  // Self loads print the field's path name when it has one, otherwise its plain name.
  if (cop >= dbvmLoadSelfBool && cop <= dbvmLoadSelfRawBinary) {
    return n->field->pathName.empty() ? n->field->name : n->field->pathName;
  }
  // Opcodes below the self loads read a field of their operand: an operand printing "a" with field
  // "b" gives "a.b".
  if (cop < dbvmLoadSelfBool) {
    // An element load shows as its array element alone.
    if (n->field == nullptr || std::strcmp(n->field->name, "[]") == 0) return dump(n->operand[0]);
    return dump(n->operand[0]) + "." + n->field->name;
  }
  // Parameters print by their offset from dbvmVariable, so the tenth gives "$10".
  if (dbExprNode::isParameter(cop)) return "$" + std::to_string(cop - dbvmVariable);
  // Covers the nine inArray opcodes starting at dbvmInArrayBool.
  if (cop >= dbvmInArrayBool && cop <= dbvmInArrayBool + 8) return "inArray" + detail::args(n);
  switch (cop) {
    case dbvmIntConst: return std::to_string(n->ivalue);
    case dbvmRealConst: {
      std::string s = std::to_string(n->fvalue);
      // std::to_string gives six decimals, so trailing zeros and then a bare point are cut:
      // 2.500000 becomes "2.5r" and 3.000000 becomes "3r".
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
    // Unlisted opcodes still render, as "#" plus their number followed by their operands.
    default: return "#" + std::to_string(cop) + detail::args(n);
  }
}

inline std::string dumpOrder(const dbQuery& q) {
  std::string out;
  for (const dbOrderByNode* o = q.order; o != nullptr; o = o->next) {
    if (!out.empty()) out += ", ";
    // Keys are joined with ", " and a descending key gains " desc"; an empty list yields "".
    out += o->field != nullptr ? std::string("field ") + o->field->name : "expr " + dump(o->expr);
    if (!o->ascent) out += " desc";
  }
  return out;
}

}  // namespace qtest
