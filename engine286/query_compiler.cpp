/*
 * Compiles a query's element chain into an expression tree for one table by recursive descent.
 * disjunction, conjunction, comparison, addition, multiplication, power and term form a precedence
 * ladder: each level calls the next and checks operand types as it builds nodes. Every node made
 * through node() or copyTree() is recorded in live_, and errors are thrown through fail(), so
 * compile() can free whatever a failed parse had built; ORDER BY keys that keep an expression take
 * its nodes out of live_ because the query's destroy() frees them. term() always scans its own
 * first token, so each level enters with no token read and leaves with lex_ on the first token it
 * did not use. After the condition, the optional START FROM … FOLLOW BY and ORDER BY parts fill in
 * the compiled query.
 */
#include "engine286/query_compiler.h"
#include "engine286/error_sink.h"

#include <cstdio>
#include <cstring>

#include "engine286/field_descriptor.h"
#include "engine286/table_descriptor.h"

namespace {

// A stored field of the record under test (methods excluded).
bool isSelfField(const dbExprNode* n) {
  // Relies on the self-load opcodes being numbered in stored-type order from the boolean load to
  // the array load. The raw-binary self load lies outside that range and is tested on its own.
  return (n->cop >= dbvmLoadSelfBool && n->cop <= dbvmLoadSelfBool + dbField_array) || n->cop == dbvmLoadSelfRawBinary;
}
bool isRawField(const dbExprNode* n) { return n->cop == dbvmLoadRawBinary || n->cop == dbvmLoadSelfRawBinary; }
bool isArrayParameter(const dbExprNode* n) {
  // Parameter opcodes are dbvmVariable plus the element kind, so these are the two
  // array-of-references parameter kinds.
  return n->cop == dbvmVariable + dbqArrayOfRef || n->cop == dbvmVariable + dbqArrayOfRefPtr;
}

// Element descriptor of an array-typed node, or null for an array parameter
// (whose elements are references).
const dbFieldDescriptor* arrayElement(const dbExprNode* n) {
  // For an array field, parts describes its element.
  if (n->field != nullptr && n->field->storedType == dbField_array) return n->field->parts;
  return nullptr;
}

int relationOf(int token) {
  // relation() adds these relation codes to each type's Eq opcode, so their order matters there;
  // any non-relation token gives -1.
  switch (token) {
    case tknEq: return relEq;
    case tknNe: return relNe;
    case tknGt: return relGt;
    case tknGe: return relGe;
    case tknLt: return relLt;
    case tknLe: return relLe;
    default: return -1;
  }
}

}  // namespace

// --- node bookkeeping --------------------------------------------------------

dbExprNode* dbQueryCompiler::node(std::uint8_t cop, dbExprNode* a, dbExprNode* b, dbExprNode* c) {
  // Recording the node lets a failed compile free it even when no tree holds it yet.
  dbExprNode* n = dbExprNodeAllocator::allocate(cop, a, b, c);
  live_.insert(n);
  return n;
}

namespace {

// Calls f for `n` and every node below it.
template <class F>
void forEachNode(dbExprNode* n, F f) {
  // Uses an explicit stack instead of recursion. A node is visited before its children, and the
  // children come in no fixed order.
  std::vector<dbExprNode*> stack{n};
  while (!stack.empty()) {
    dbExprNode* x = stack.back();
    stack.pop_back();
    f(x);
    // A string constant is not walked for operands, matching drop().
    if (x->cop != dbvmStrConst) {
      for (unsigned i = 0; i < dbExprNode::operandCount(x->cop); i++) {
        if (x->operand[i] != nullptr) stack.push_back(x->operand[i]);
      }
    }
  }
}

}  // namespace

dbExprNode* dbQueryCompiler::copyTree(const dbExprNode* n) {
  dbExprNode* c = dbExprNodeAllocator::copy(n);
  // Every node of the copy is registered, not just the root, so the failure sweep can free the
  // whole copy.
  forEachNode(c, [this](dbExprNode* x) { live_.insert(x); });
  return c;
}

dbExprNode* dbQueryCompiler::stringConstant(const std::string& text) {
  dbExprNode* n = node(dbvmStrConst);
  // The length counts the terminator: "ab" gives len 3 and a 3-byte buffer.
  n->svalue.len = static_cast<std::uint32_t>(text.size() + 1);
  n->svalue.str = new char[text.size() + 1];
  std::memcpy(n->svalue.str, text.c_str(), text.size() + 1);
  return n;
}

void dbQueryCompiler::drop(dbExprNode* n) {
  if (n == nullptr) return;
  if (n->cop != dbvmStrConst) {
    // Children are freed first, then the operand links are cleared so that release() frees only
    // this node and not the children a second time.
    for (unsigned i = 0; i < dbExprNode::operandCount(n->cop); i++) drop(n->operand[i]);
    for (unsigned i = 0; i < dbExprNode::operandCount(n->cop); i++) n->operand[i] = nullptr;
  }
  // Erasing the node from live_ keeps the failure sweep from freeing it again.
  live_.erase(n);
  dbExprNodeAllocator::release(n);
}

// --- compile -----------------------------------------------------------------

bool dbQueryCompiler::compile(const dbTableDescriptor* table, dbQuery& query) {
  // Any earlier compiled form is released first, so a failed compile leaves the query uncompiled.
  query.destroy();
  table_ = table;
  vars_.clear();
  live_.clear();
  nesting_ = 0;
  lastError.clear();
  lastPosition = -1;
  scanner_.start(query.first(), query.positionOffset);
  try {
    dbExprNode* tree = disjunction();
    // A void tree comes from an empty condition: term() returns a void node at end of input or at
    // ORDER or START. So a query with no condition is accepted.
    if (tree->type != tpBoolean && tree->type != tpVoid) fail("Conditional expression should have boolean type\n", 0);
    query.tree = tree;
    // After the condition, lex_ still holds the token the parse left unread, which is how START
    // and ORDER are seen here.
    if (lex_ == tknStart) startPart(query);
    if (lex_ == tknOrder) orderPart(query);
  } catch (dbQuerySyntaxError& e) {
    // Give back every node of the failed compile, once each.
    query.tree = nullptr;  // its nodes are among the live ones; ORDER BY keys own theirs
    // Each live node is freed on its own. Its string buffer is deleted and its opcode set to void,
    // so release() does not follow operands that may already be freed or still be in the list.
    for (dbExprNode* n : live_) {
      if (n->cop == dbvmStrConst) {
        delete[] n->svalue.str;
        n->svalue.str = nullptr;
      }
      n->cop = dbvmVoid;  // no operands: release() frees this node only
      dbExprNodeAllocator::release(n);
    }
    live_.clear();
    // destroy() then frees the ORDER BY keys with their own expressions, and the FOLLOW BY nodes.
    // The tree pointer was cleared above so that destroy() does not free live nodes twice.
    query.destroy();
    lastError = e.message;
    lastPosition = e.position;
    // With no sink set, the message and its position are written by dbWriteErrorLine as one line.
    if (errorSink) {
      errorSink(lastError.c_str(), lastPosition);
    } else {
      dbWriteErrorLine(lastError + " in position " + std::to_string(lastPosition) + "\n");
    }
    return false;
  }
  // On success the nodes belong to the query, so the list is only cleared.
  live_.clear();
  query.table = table;
  return true;
}

// --- grammar -----------------------------------------------------------------

dbExprNode* dbQueryCompiler::disjunction() {
  dbExprNode* left = conjunction();
  if (lex_ == tknOr) {
    const int pos = scanner_.position();
    // Recursing on the right groups OR to the right: a or b or c becomes a or (b or c).
    dbExprNode* right = disjunction();
    // Two booleans give the logical OR and two integers the integer form. Any other pair fails at
    // the position read after the OR token.
    if (left->type == tpBoolean && right->type == tpBoolean) return node(dbvmOr, left, right);
    if (left->type == tpInteger && right->type == tpInteger) return node(dbvmOrInt, left, right);
    fail("Bad operands for OR operator", pos);
  }
  return left;
}

dbExprNode* dbQueryCompiler::conjunction() {
  Nested guard(*this);
  dbExprNode* left = comparison();
  if (lex_ == tknAnd) {
    const int pos = scanner_.position();
    dbExprNode* right = conjunction();
    if (left->type == tpBoolean && right->type == tpBoolean) return node(dbvmAnd, left, right);
    if (left->type == tpInteger && right->type == tpInteger) return node(dbvmAndInt, left, right);
    fail("Bad operands for AND operator", pos);
  }
  return left;
}

dbExprNode* dbQueryCompiler::intToReal(dbExprNode* n) {
  // An integer constant is converted in place, so 3 becomes the real constant 3.0 with no extra
  // node. Any other integer expression gets a conversion node.
  if (n->cop == dbvmIntConst) {
    n->fvalue = static_cast<double>(n->ivalue);
    n->cop = dbvmRealConst;
    n->type = tpReal;
    return n;
  }
  return node(dbvmIntToReal, n);
}

dbExprNode* dbQueryCompiler::relation(dbExprNode* left, dbExprNode* right, int rel, int leftPos, int rightPos,
                                      const char* mismatch) {
  std::uint8_t cop;
  // If either side is real, both sides must be integer or real, and any integer is converted: 1 <
  // 2.5 compares 1.0 with 2.5.
  if (left->type == tpReal || right->type == tpReal) {
    if (left->type == tpInteger) {
      left = intToReal(left);
    } else if (left->type != tpReal) {
      fail(mismatch ? mismatch : "operands of relation operator should be of intger, real or string type", leftPos);
    }
    if (right->type == tpInteger) {
      right = intToReal(right);
    } else if (right->type != tpReal) {
      fail(mismatch ? mismatch : "operands of relation operator should be of intger, real or string type", rightPos);
    }
    // The opcode is the type's Eq opcode plus the relation code, so each type's relation opcodes
    // follow the relation order.
    cop = static_cast<std::uint8_t>(dbvmEqReal + rel);
  } else if (left->type == tpInteger && right->type == tpInteger) {
    cop = static_cast<std::uint8_t>(dbvmEqInt + rel);
  } else if (left->type == tpString && right->type == tpString) {
    cop = static_cast<std::uint8_t>(dbvmEqString + rel);
  } else if ((left->type == tpReference && (right->type == tpReference || right->type == tpInteger)) ||
             (left->type == tpInteger && right->type == tpReference)) {
    // Relations after relNe are the ordering ones, so references allow only equality and
    // inequality. An integer on either side is turned into a reference.
    if (rel > static_cast<int>(relNe)) fail(mismatch ? mismatch : "References can be checked only for equality", leftPos);
    if (left->type == tpInteger) left = node(dbvmIntToReference, left);
    if (right->type == tpInteger) right = node(dbvmIntToReference, right);
    cop = static_cast<std::uint8_t>(dbvmEqReference + rel);
  } else if (left->type == tpBoolean && right->type == tpBoolean) {
    if (rel > static_cast<int>(relNe)) fail(mismatch ? mismatch : "Boolean variables can be checked only for equality", leftPos);
    cop = static_cast<std::uint8_t>(dbvmEqBool + rel);
  } else if (left->type == tpRawBinary && right->type == tpRawBinary) {
    // Comparing two raw values needs at least one record field; the node below records that
    // field's descriptor.
    if (!isRawField(left) && !isRawField(right)) {
      fail(mismatch ? mismatch : "Operations with raw binary types should include at least one record field", leftPos);
    }
    cop = static_cast<std::uint8_t>(dbvmEqBinary + rel);
  } else {
    // The left operand is at fault when no relation takes its type at all;
    // otherwise the right one does not fit it.
    const bool leftFits = left->type <= tpRawBinary && left->type != tpArray;
    fail(mismatch ? mismatch : "operands of relation operator should be of integer, real or string type",
         leftFits ? rightPos : leftPos);
  }
  // A parameter on the left is moved to the right with the mirrored opcode, so :x < f becomes f >
  // :x.
  if (dbExprNode::isParameter(left->cop)) {
    std::swap(left, right);
    cop = dbExprNode::mirror(cop);
  }
  dbExprNode* n = node(cop, left, right);
  // For a raw-binary relation the node carries the record field's descriptor, taken from the left
  // operand when both sides are fields.
  if (cop >= dbvmEqBinary && cop <= dbvmEqBinary + relLe) n->field = isRawField(left) ? left->field : right->field;
  return n;
}

dbExprNode* dbQueryCompiler::inPredicate(dbExprNode* left, dbExprNode* right, int leftPos, int rightPos) {
  if (right->type == tpList) {
    // (x = a) or (x = b) or ..., grouped to the left; x copied after the first.
    std::vector<dbExprNode*> items;
    // The list arrives left-nested: each link holds the earlier links in operand[0] and one item
    // in operand[1]. Walking from the last link and inserting at the front restores text order, so
    // (a, b, c) gives items a, b, c.
    for (dbExprNode* link = right; link != nullptr; link = link->operand[0]) items.insert(items.begin(), link->operand[1]);
    for (dbExprNode* link = right; link != nullptr;) {
      dbExprNode* prev = link->operand[0];
      // The links' operands are cleared before drop(), so only the link nodes are freed and the
      // items survive.
      link->operand[0] = link->operand[1] = nullptr;
      drop(link);
      link = prev;
    }
    dbExprNode* result = nullptr;
    for (std::size_t i = 0; i < items.size(); i++) {
      // The item number in the message counts from 1 in text order.
      std::string message = "Expression " + std::to_string(i + 1) + " in right part of IN operator have incompatible type";
      // The first comparison takes left itself and each later one a fresh copy, so no node has two
      // parents. x in (1,2,3) becomes ((x=1) or (x=2)) or (x=3).
      dbExprNode* x = i == 0 ? left : copyTree(left);
      dbExprNode* eq = relation(x, items[i], relEq, rightPos, rightPos, message.c_str());
      result = result == nullptr ? eq : node(dbvmOr, result, eq);
    }
    return result;
  }
  if (right->type == tpString) {
    if (left->type != tpString) fail("Left operand of IN expression hasn't string type", leftPos);
    return node(dbvmInString, left, right);
  }
  if (right->type == tpArray) {
    const dbFieldDescriptor* elem = arrayElement(right);
    // An array parameter has no element descriptor and is treated as an array of references.
    int elemType = elem != nullptr ? elem->storedType : dbField_reference;
    bool ok = false;
    switch (elemType) {
      case dbField_bool: ok = left->type == tpBoolean; break;
      case dbField_int1: case dbField_int2: case dbField_int4: case dbField_int8:
        ok = left->type == tpInteger;
        break;
      case dbField_real4: case dbField_real8:
        // An integer on the left is converted for a real array, as it is for a reference array: 2
        // in a real array compares 2.0.
        if (left->type == tpInteger) left = intToReal(left);
        ok = left->type == tpReal;
        break;
      case dbField_string: ok = left->type == tpString; break;
      case dbField_reference:
        if (left->type == tpInteger) left = node(dbvmIntToReference, left);
        ok = left->type == tpReference;
        break;
      default: break;
    }
    if (!ok) fail("Type of selective expression of IN operator doesn't match type of the array", leftPos);
    // The opcode is the boolean in-array opcode plus the element's stored type, so the in-array
    // opcodes follow the stored-type order.
    dbExprNode* n = node(static_cast<std::uint8_t>(dbvmInArrayBool + elemType), left, right);
    n->field = elem;
    return n;
  }
  // fail() throws, so no value is returned after it.
  fail("List of expressions or array expected", rightPos);
}

dbExprNode* dbQueryCompiler::comparison() {
  const int leftPos = scanner_.position();
  dbExprNode* left = addition();
  // A relation token is handled first. Otherwise the left operand may be followed by NOT, LIKE,
  // BETWEEN, IN or IS, or it stands alone.
  const int rel = relationOf(lex_);
  if (rel >= 0) {
    const int rightPos = scanner_.position();
    dbExprNode* right = addition();
    return relation(left, right, rel, leftPos, rightPos);
  }
  bool negate = false;
  // NOT here may only prefix LIKE, BETWEEN or IN, and the result is wrapped in a NOT node at the
  // end.
  if (lex_ == tknNot) {
    negate = true;
    scan();
    if (lex_ != tknLike && lex_ != tknBetween && lex_ != tknIn) fail("LIKE, BETWEEN or IN expected");
  }
  dbExprNode* result = nullptr;
  if (lex_ == tknLike) {
    const int patternPos = scanner_.position();
    dbExprNode* pattern = addition();
    if (left->type != tpString) fail("operands of LIKE operator should be of string type", leftPos);
    if (pattern->type != tpString) fail("operands of LIKE operator should be of string type", patternPos);
    if (lex_ == tknEscape) {
      // The escape must be a string literal, not a parameter. It becomes its own constant node and
      // the third operand.
      if (scan() != tknSconst) fail("String literal espected after ESCAPE");
      dbExprNode* esc = stringConstant(scanner_.svalue);
      scan();
      result = node(dbvmLikeEscapeString, left, pattern, esc);
    } else {
      result = node(dbvmLikeString, left, pattern);
    }
  } else if (lex_ == tknBetween) {
    const int fromPos = scanner_.position();
    dbExprNode* from = addition();
    if (lex_ != tknAnd) fail("AND expected");
    const int tillPos = scanner_.position();
    dbExprNode* till = addition();
    dbExprNode* ops[3] = {left, from, till};
    const int opPos[3] = {leftPos, fromPos, tillPos};
    std::uint8_t cop;
    // If any operand is real, every integer operand is converted, and any other type fails at that
    // operand's position.
    if (left->type == tpReal || from->type == tpReal || till->type == tpReal) {
      for (int i = 0; i < 3; i++) {
        if (ops[i]->type == tpInteger) {
          ops[i] = intToReal(ops[i]);
        } else if (ops[i]->type != tpReal) {
          fail("operand of BETWEEN operator should be of integer, real or string type", opPos[i]);
        }
      }
      cop = dbvmBetweenReal;
    } else if (left->type == tpInteger && from->type == tpInteger && till->type == tpInteger) {
      cop = dbvmBetweenInt;
    } else if (left->type == tpString && from->type == tpString && till->type == tpString) {
      cop = dbvmBetweenString;
    } else if (left->type == tpRawBinary && from->type == tpRawBinary && till->type == tpRawBinary &&
               (isRawField(left) || isRawField(from) || isRawField(till))) {
      cop = dbvmBetweenBinary;
    } else {
      // The first operand that does not share the left one's type, or the
      // left one when no BETWEEN takes its type.
      int at = 0;
      // For 1 between 'a' and 2 the left is an integer and from differs, so the error points at
      // from. A left whose type no BETWEEN takes, such as a boolean, is blamed itself.
      if (left->type == tpInteger || left->type == tpString || left->type == tpRawBinary) {
        at = from->type != left->type ? 1 : till->type != left->type ? 2 : 0;
      }
      fail("operands of BETWEEN operator should be of integer, real or string type", opPos[at]);
    }
    result = node(cop, ops[0], ops[1], ops[2]);
    if (cop == dbvmBetweenBinary) {
      // The node records the descriptor of a raw record field; when several operands are fields,
      // the last one wins.
      for (dbExprNode* op : ops) {
        if (isRawField(op)) result->field = op->field;
      }
    }
  } else if (lex_ == tknIn) {
    const int rightPos = scanner_.position();
    dbExprNode* right = addition();
    result = inPredicate(left, right, leftPos, rightPos);
  } else if (lex_ == tknIs) {
    scan();
    // IS NOT NULL sets the same negate flag, so it becomes a NOT over the null test.
    if (lex_ == tknNot) {
      if (scan() != tknNull) fail("NULL expected");
      negate = true;
    } else if (lex_ != tknNull) {
      fail("[NOT] NULL expected");
    }
    if (left->type != tpReference) fail("IS [NOT] NULL predicate can be applied only to references", leftPos);
    scan();
    result = node(dbvmIsNull, left);
  } else {
    return left;
  }
  return negate ? node(dbvmNot, result) : result;
}

dbExprNode* dbQueryCompiler::arithmetic(int token, dbExprNode* left, dbExprNode* right, int leftPos, int rightPos) {
  // If either side is real, integers are converted, except an integer exponent. That stays
  // integer, so 2.5 ^ 3 uses the real-to-integer power opcode.
  if (left->type == tpReal || right->type == tpReal) {
    if (left->type == tpInteger) {
      left = intToReal(left);
    } else if (left->type != tpReal) {
      fail("operands of arithmetic operators should be of integer or real type", leftPos);
    }
    if (right->type == tpInteger) {
      // An integer exponent is kept: real ^ integer.
      if (token != tknPower) right = intToReal(right);
    } else if (right->type != tpReal) {
      fail("operands of arithmetic operator should be of integer or real type", rightPos);
    }
    switch (token) {
      case tknAdd: return node(dbvmAddReal, left, right);
      case tknSub: return node(dbvmSubReal, left, right);
      case tknMul: return node(dbvmMulReal, left, right);
      case tknDiv: return node(dbvmDivReal, left, right);
      default: return node(right->type == tpInteger ? dbvmPowerRealInt : dbvmPowerReal, left, right);
    }
  }
  if (left->type == tpInteger && right->type == tpInteger) {
    switch (token) {
      case tknAdd: return node(dbvmAddInt, left, right);
      case tknSub: return node(dbvmSubInt, left, right);
      case tknMul: return node(dbvmMulInt, left, right);
      case tknDiv: return node(dbvmDivInt, left, right);
      // The default case is ^, since arithmetic() is only called with +, -, *, / and ^.
      default: return node(dbvmPowerInt, left, right);
    }
  }
  // Strings take + as concatenation; - on two strings fails at the left operand.
  if (left->type == tpString && right->type == tpString && (token == tknAdd || token == tknSub)) {
    if (token == tknSub) fail("Operation - is not defined for strings", leftPos);
    return node(dbvmStringConcat, left, right);
  }
  // The left operand is at fault when the operator takes no value of its type.
  const bool leftFits = left->type == tpInteger || (left->type == tpString && token == tknAdd);
  // An integer on the left blames the right operand, and so does a string on the left with +: for
  // 'a' + 1 the error points at 1.
  fail("operands of arithmentic operator should be of integer or real type", leftFits ? rightPos : leftPos);
}

dbExprNode* dbQueryCompiler::addition() {
  // The position is taken once, before the first operand, so an error on a left operand anywhere
  // in a + b - c points at the start of the chain.
  const int pos = scanner_.position();
  dbExprNode* left = multiplication();
  // The loop groups + and - to the left: a - b - c is (a - b) - c.
  while (lex_ == tknAdd || lex_ == tknSub) {
    const int op = lex_;
    const int rightPos = scanner_.position();
    dbExprNode* right = multiplication();
    left = arithmetic(op, left, right, pos, rightPos);
  }
  return left;
}

dbExprNode* dbQueryCompiler::multiplication() {
  const int pos = scanner_.position();
  dbExprNode* left = power();
  while (lex_ == tknMul || lex_ == tknDiv) {
    const int op = lex_;
    const int rightPos = scanner_.position();
    dbExprNode* right = power();
    left = arithmetic(op, left, right, pos, rightPos);
  }
  return left;
}

dbExprNode* dbQueryCompiler::power() {
  const int pos = scanner_.position();
  dbExprNode* left = term();
  if (lex_ == tknPower) {
    const int rightPos = scanner_.position();
    // Power recurses on its right operand, so 2 ^ 3 ^ 2 is 2 ^ (3 ^ 2).
    dbExprNode* right = power();
    return arithmetic(tknPower, left, right, pos, rightPos);
  }
  return left;
}

dbExprNode* dbQueryCompiler::load(dbExprNode* base, const dbFieldDescriptor* field) {
  const int t = field->storedType;
  std::uint8_t cop;
  // A structure gives no load; postfix() reads the null expression as a structure path still
  // waiting for a component.
  if (t == dbField_structure) return nullptr;
  if (t <= dbField_array || dbIsMethodType(t)) {
    // Stored types up to arrays, and method types, map straight to opcodes. Without a base, the
    // record under test is loaded through a separate opcode range.
    cop = static_cast<std::uint8_t>(base != nullptr ? t : 20 + t);
  } else if (t == dbField_rawBinary) {
    cop = base != nullptr ? dbvmLoadRawBinary : dbvmLoadSelfRawBinary;
  } else {
    fail("Field not found");
  }
  dbExprNode* n = node(cop, base);
  // The stored offset is kept in 16 bits.
  n->offs = static_cast<std::uint16_t>(field->storedOffset);
  n->field = field;
  return n;
}

dbExprNode* dbQueryCompiler::term() {
  Nested guard(*this);
  // Every term reads its own first token, so no caller scans ahead of it.
  scan();
  if (lex_ == tknWhere) {
    // A single leading "where" is skipped.
    scanner_.markFirstPosition();  // just after "where"
    scan();
  }
  const int pos = scanner_.tokenStart();
  switch (lex_) {
    case tknEof:
    case tknOrder:
    case tknStart:
      // Returning without scanning leaves EOF, ORDER or START in lex_ for compile() to see.
      return node(dbvmVoid);  // the token is left for the ORDER and START parts
    case tknIdent: {
      // Free variables are searched from the innermost EXISTS outward. An inner name hides an
      // outer one, and any variable hides a field of the same name.
      for (auto v = vars_.rbegin(); v != vars_.rend(); ++v) {
        if (v->name == scanner_.nameText) {
          v->used = true;
          dbExprNode* n = node(dbvmVariableIndex);
          n->offs = static_cast<std::uint16_t>(v->slot);
          scan();
          return n;
        }
      }
      // A name that is not a variable is looked up among the table's fields; a missing symbol
      // counts as not found.
      const dbFieldDescriptor* field = scanner_.name != nullptr ? table_->findSymbol(scanner_.name) : nullptr;
      if (field == nullptr) fail("Field not found", pos);
      dbExprNode* expr = load(nullptr, field);
      scan();
      return postfix(expr, field, nullptr, field->targetTable);
    }
    case tknLpar: {
      dbExprNode* expr = disjunction();
      if (lex_ == tknComma) {
        // A comma after the first expression starts a list. Each link holds the earlier links and
        // one more item, so (a, b) is List(List(null, a), b), the shape inPredicate() unpacks.
        dbExprNode* list = node(dbvmList, nullptr, expr);
        while (lex_ == tknComma) list = node(dbvmList, list, disjunction());
        expr = list;
      }
      if (lex_ != tknRpar) fail("')' expected");
      scan();
      return expr;
    }
    case tknIconst: {
      dbExprNode* n = node(dbvmIntConst);
      n->ivalue = scanner_.ivalue;
      scan();
      return n;
    }
    case tknFconst: {
      dbExprNode* n = node(dbvmRealConst);
      n->fvalue = scanner_.fvalue;
      scan();
      return n;
    }
    case tknSconst: {
      dbExprNode* n = stringConstant(scanner_.svalue);
      scan();
      return postfix(n, nullptr, nullptr, nullptr);
    }
    case tknSub: {
      dbExprNode* e = term();
      if (e->cop == dbvmIntConst) {
        // Negation goes through unsigned arithmetic, so the most negative integer wraps instead of
        // overflowing. A constant is negated in place.
        e->ivalue = static_cast<std::int64_t>(0 - static_cast<std::uint64_t>(e->ivalue));
        return e;
      }
      if (e->cop == dbvmRealConst) {
        e->fvalue = -e->fvalue;
        return e;
      }
      if (e->type == tpInteger) return node(dbvmNegInt, e);
      if (e->type == tpReal) return node(dbvmNegReal, e);
      fail("Unary minus can be applied only to integer or real expressions", pos);
    }
    case tknAdd:
      fail("Using of unary plus operator has no sence", pos);
    case tknNot: {
      // NOT takes a whole comparison rather than a single term, so NOT a = b negates the
      // comparison. An integer constant is complemented in place.
      dbExprNode* e = comparison();
      if (e->cop == dbvmIntConst) {
        e->ivalue = ~e->ivalue;
        return e;
      }
      if (e->type == tpInteger) return node(dbvmNotInt, e);
      if (e->type == tpBoolean) return node(dbvmNot, e);
      fail("NOT operator can be applied only to integer or boolean expressions", pos);
    }
    case tknNull:
      scan();
      return node(dbvmNull);
    case tknTrue:
      scan();
      return node(dbvmTrue);
    case tknFalse:
      scan();
      return node(dbvmFalse);
    case tknExists: {
      if (scan() != tknIdent) fail("Free variable name expected");
      std::string name = scanner_.nameText;
      if (scan() != tknCol) fail("':' expected");
      // A free variable's slot is its nesting depth, so the outermost EXISTS uses slot 0.
      if (static_cast<int>(vars_.size()) >= kMaxExistsDepth) fail("Too many nested EXISTS clauses\n");
      const int slot = static_cast<int>(vars_.size());
      vars_.push_back(FreeVar{std::move(name), slot, false});
      const int bodyPos = scanner_.position();
      // The body is a single term, so a compound condition must be parenthesised.
      dbExprNode* body = term();
      const bool used = vars_.back().used;
      vars_.pop_back();
      if (body->type != tpBoolean) fail("Expresion in EXISTS clause should be of boolean type", bodyPos);
      // When the variable is never used the EXISTS node is not needed, and only the body is kept.
      if (!used) return body;
      dbExprNode* n = node(dbvmExists, body);
      n->offs = static_cast<std::uint16_t>(slot);
      return n;
    }
    case tknLength:
    case tknLower:
    case tknUpper:
    case tknAbs:
    case tknInteger:
    case tknReal:
    case tknString: {
      const int fn = lex_;
      // The argument is a single term: LENGTH x.y takes the whole path, but LENGTH a + b takes a
      // only. The result may still be followed by "." or "[".
      dbExprNode* arg = term();
      return postfix(function(fn, arg, pos), nullptr, nullptr, nullptr);
    }
    case tknCurrent:
    case tknFirst:
    case tknLast: {
      dbExprNode* n = node(lex_ == tknCurrent ? dbvmCurrent : lex_ == tknFirst ? dbvmFirst : dbvmLast);
      scan();
      // These records belong to the query's table, so a following "." dereferences into it.
      return postfix(n, nullptr, nullptr, table_);
    }
    case tknVar: {
      const dbQueryElement* e = scanner_.var;
      // Only the parameter kinds from boolean to raw binary are operands; a text element here
      // fails.
      if (e->kind < dbqBool || e->kind > dbqRawBinary) fail("operand expected", pos);
      // The opcode is dbvmVariable plus the element kind. The reference table travels on the node
      // for later dereferences.
      dbExprNode* n = node(static_cast<std::uint8_t>(dbvmVariable + e->kind));
      n->var.ptr = e->ptr;
      n->var.table = e->refTable;
      scan();
      return postfix(n, nullptr, nullptr, e->refTable);
    }
    default:
      fail("operand expected", pos);
  }
}

dbExprNode* dbQueryCompiler::function(int token, dbExprNode* arg, int pos) {
  switch (token) {
    case tknLength:
      if (arg->type == tpArray) return node(dbvmLengthArray, arg);
      if (arg->type == tpString) return node(dbvmLengthString, arg);
      fail("LENGTH function is defined only for arrays and strings", pos);
    case tknLower:
      if (arg->type == tpString) return node(dbvmLowerString, arg);
      fail("LOWER function can be applied only to string argument", pos);
    case tknUpper:
      if (arg->type == tpString) return node(dbvmUpperString, arg);
      fail("UPPER function can be applied only to string argument", pos);
    case tknAbs:
      if (arg->type == tpInteger) return node(dbvmAbsInt, arg);
      if (arg->type == tpReal) return node(dbvmAbsReal, arg);
      fail("ABS function can be applied only to integer or real expression", pos);
    case tknInteger:
      if (arg->type == tpReal) return node(dbvmRealToInt, arg);
      fail("INTEGER function can be applied only to expression of real type", pos);
    case tknReal:
      if (arg->type == tpInteger) return node(dbvmIntToReal, arg);
      fail("REAL function can be applied only to expression of integer type", pos);
    default:
      // The default case is STRING, the last function token term() passes here.
      if (arg->type == tpInteger) return node(dbvmIntToString, arg);
      if (arg->type == tpReal) return node(dbvmRealToString, arg);
      fail("STRING function can be applied only to integer or real expression", pos);
  }
}

// `expr` is null exactly when the path stands on a structure `field` reached
// through `base` (null: the record under test). `refTable` is the table a
// reference-typed `expr` points to, when known.
dbExprNode* dbQueryCompiler::postfix(dbExprNode* expr, const dbFieldDescriptor* field, dbExprNode* base,
                                     const dbTableDescriptor* refTable) {
  for (;;) {
    if (lex_ == tknDot) {
      if (scan() != tknIdent) fail("identifier expected");
      const dbFieldDescriptor* next = nullptr;
      // With no expression the path stands on a structure, and the name is looked up among its
      // components.
      if (expr == nullptr) {
        next = scanner_.name != nullptr ? field->findComponent(scanner_.name) : nullptr;
        if (next == nullptr) fail("Field not found");
      } else if (expr->type == tpReference) {
        if (refTable == nullptr) fail("Left operand of '.' should be structure or reference");
        next = scanner_.name != nullptr ? refTable->findSymbol(scanner_.name) : nullptr;
        if (next == nullptr) fail("Field not found");
        // Through a reference, the name is looked up in the referenced table, and the dereferenced
        // reference becomes the base of the load.
        base = node(dbvmDeref, expr);
      } else {
        fail("Left operand of '.' should be structure or reference");
      }
      expr = load(base, next);
      field = next;
      // The new field's target table is kept for a following "." on a reference field.
      refTable = next->targetTable;
      scan();
      continue;
    }
    if (lex_ == tknLbr) {
      if (expr == nullptr || (expr->type != tpArray && expr->type != tpString)) {
        fail("Index can be applied only to arrays");
      }
      const int indexPos = scanner_.position();
      dbExprNode* index = disjunction();
      if (lex_ != tknRbr) fail("']' expected");
      // A free variable is accepted as an index as well as an integer.
      if (index->type != tpInteger && index->type != tpFreeVar) fail("Index should have integer type", indexPos);
      scan();
      // Indexing a string yields one character and ends the path.
      if (expr->type == tpString) return node(dbvmCharAt, expr, index);
      const dbFieldDescriptor* elem = arrayElement(expr);
      // The element's referenced table comes from the array parameter itself or from the array
      // field's target table.
      const dbTableDescriptor* arrayTable = isArrayParameter(expr) ? expr->var.table : field ? field->targetTable : nullptr;
      dbExprNode* at = node(dbvmGetAt, expr, index);
      if (elem == nullptr) {
        // An array parameter: the elements are references.
        at->offs = 4;
        expr = node(dbvmLoadBool + dbField_reference, at);
        field = nullptr;
        refTable = arrayTable;
      } else {
        at->offs = static_cast<std::uint16_t>(elem->storedWidth);
        base = at;
        expr = load(at, elem);
        field = elem;
        // The element's own target table takes precedence over the array's.
        refTable = elem->targetTable != nullptr ? elem->targetTable : arrayTable;
      }
      continue;
    }
    break;
  }
  // A path that ends on a structure has no value.
  if (expr == nullptr) fail("'.' expected");
  return expr;
}

// --- START FROM / FOLLOW BY, ORDER BY ------------------------------------------

void dbQueryCompiler::startPart(dbQuery& query) {
  // Reached with lex_ on START.
  if (scan() != tknFrom) fail("FROM expected after START");
  scan();
  if (lex_ == tknFirst) {
    query.startFrom = dbCompiledQuery::startFirst;
  } else if (lex_ == tknLast) {
    query.startFrom = dbCompiledQuery::startLast;
  } else if (lex_ == tknVar) {
    const dbQueryElement* e = scanner_.var;
    if (e->kind == dbqReference) {
      // A start reference must point into the query's table. Its address is stored and read when
      // the query runs.
      if (e->refTable != table_) fail("Incompatiable type of reference variable");
      query.startFrom = dbCompiledQuery::startReference;
    } else if (e->kind == dbqArrayOfRef || e->kind == dbqArrayOfRefPtr) {
      if (e->refTable != table_) fail("Incompatiable type of array of reference variable");
      query.startFrom = e->kind == dbqArrayOfRef ? dbCompiledQuery::startArray : dbCompiledQuery::startArrayPtr;
    } else {
      fail("Reference or array of reference variable expected");
    }
    query.startVariable = e->ptr;
  } else {
    fail("FIRST, LAST or reference varaible expected");
  }
  // Without FOLLOW, the part ends with lex_ on the token after the start point.
  if (scan() != tknFollow) return;
  if (scan() != tknBy) fail("BY expected after FOLLOW");
  do {
    if (scan() != tknIdent) fail("Field name expected");
    const dbFieldDescriptor* fd = scanner_.name != nullptr ? table_->findSymbol(scanner_.name) : nullptr;
    if (fd == nullptr) fail("Field not found");
    scan();
    // A structure field must be followed by components until a field of another type is reached.
    while (fd->storedType == dbField_structure) {
      if (lex_ != tknDot) fail("'.' expected");
      if (scan() != tknIdent) fail("Field name expected");
      fd = scanner_.name != nullptr ? fd->findComponent(scanner_.name) : nullptr;
      if (fd == nullptr) fail("Field not found");
      scan();
    }
    // A reference field qualifies only when it points into the query's table.
    const bool reference = fd->storedType == dbField_reference && fd->targetTable == table_;
    // An array qualifies when its elements are references and either the elements or the array
    // name the query's table.
    const bool array = fd->storedType == dbField_array && fd->parts != nullptr &&
                       fd->parts->storedType == dbField_reference &&
                       (fd->parts->targetTable == table_ || fd->targetTable == table_);
    if (!reference && !array) fail("Follow field should be of compatibale reference or array of reference type");
    // Each node is pushed at the front, so the list ends up in reverse text order.
    query.follow = new dbFollowByNode{query.follow, fd};
  } while (lex_ == tknComma);
}

void dbQueryCompiler::orderPart(dbQuery& query) {
  if (scan() != tknBy) fail("BY expected after ORDER");
  // Keys are appended at the tail, which keeps text order.
  dbOrderByNode** tail = &query.order;
  int open = 0;
  do {
    // A leading "(" is counted and consumed. Any other token is pushed back so that term() reads
    // it again as the key's first token.
    if (scan() == tknLpar) {
      open += 1;
    } else {
      scanner_.unget(lex_);
    }
    const int pos = scanner_.position();  // where the key begins (a pushed-back token counts)
    dbExprNode* expr = disjunction();
    bool ascent = true;
    if (lex_ == tknAsc) {
      scan();
    } else if (lex_ == tknDesc) {
      ascent = false;
      scan();
    }
    // Closing parentheses after the direction pay off the count; one with no open match fails.
    while (lex_ == tknRpar) {
      if (open == 0) fail("Unbalanced parentheses ");
      open -= 1;
      scan();
    }
    // Types after tpReference in the type order are not scalar and cannot be sort keys.
    if (expr->type > tpReference) fail("Expressions in ORDER BY part should have scalar type", pos);
    auto* key = new dbOrderByNode;
    key->table = table_;
    key->ascent = ascent;
    *tail = key;
    tail = &key->next;
    // A plain field of the record under test is stored as its descriptor, and the expression is
    // freed.
    if (isSelfField(expr)) {
      key->field = expr->field;
      drop(expr);
    } else if (expr->cop == dbvmLengthArray && expr->operand[0]->cop == dbvmLoadSelfBool + dbField_array) {
      key->field = expr->operand[0]->field;
      drop(expr);
    } else {
      // The key owns the expression now: keep its nodes out of the failure sweep.
      key->expr = expr;
      forEachNode(expr, [this](dbExprNode* x) { live_.erase(x); });
    }
  } while (lex_ == tknComma);
}
