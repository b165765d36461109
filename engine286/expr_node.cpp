/*
 * Supplies the fixed result type and operand count of every node kind from a 256-entry table built
 * once, and hands out and takes back nodes through one process-wide free list guarded by a mutex.
 * Allocation clears each recycled node, while release and copy walk as many operand slots as
 * operandCount gives. A kind the table never sets keeps tpVoid and zero operands, so release and
 * copy treat it as a leaf and never read its union as operand pointers. Free nodes are chained
 * through operand[0], and pages are never returned to the system.
 */
#include "engine286/expr_node.h"

#include <cstring>
#include <mutex>
#include <vector>

namespace {

struct KindTable {
  std::uint8_t type[256];
  std::uint8_t operands[256];

  void set(unsigned from, unsigned to, std::uint8_t t, std::uint8_t n) {
    for (unsigned c = from; c <= to; c++) {
      type[c] = t;
      operands[c] = n;
    }
  }

  KindTable() {
    std::memset(type, tpVoid, sizeof type);
    std::memset(operands, 0, sizeof operands);
    // Result type of a load by field type code 0..9.
    static const std::uint8_t byField[10] = {tpBoolean, tpInteger, tpInteger, tpInteger, tpInteger,
                                             tpReal,    tpReal,    tpString,  tpReference, tpArray};
    // Each field type code f fills both the load through a base (kind f, one operand, the base)
    // and the self load (20 + f, no operand).
    for (unsigned f = 0; f < 10; f++) {
      set(f, f, byField[f], 1);
      set(20 + f, 20 + f, byField[f], 0);
    }
    // Only codes 0..8 get method kinds, which leaves 19 and 39 for the raw-binary loads set next.
    for (unsigned f = 0; f < 9; f++) {  // methods 10..18 / 30..38 return types 0..8
      set(10 + f, 10 + f, byField[f], 1);
      set(30 + f, 30 + f, byField[f], 0);
    }
    set(dbvmLoadRawBinary, dbvmLoadRawBinary, tpRawBinary, 1);
    set(dbvmLoadSelfRawBinary, dbvmLoadSelfRawBinary, tpRawBinary, 0);
    set(dbvmInArrayBool, dbvmInString, tpBoolean, 2);
    set(dbvmLengthArray, dbvmLengthString, tpInteger, 1);
    set(dbvmGetAt, dbvmCharAt, tpInteger, 2);
    // Parameters 54..67 by element kind 1..14.
    static const std::uint8_t byKind[14] = {tpBoolean, tpInteger, tpInteger, tpInteger, tpInteger, tpReal, tpReal,
                                            tpString,  tpString,  tpReference, tpArray, tpArray, tpRawBinary, tpString};
    // Element kind k maps to 53 + k, so the loop fills 54..67 and leaves 53 to dbvmCharAt, which
    // shares its number with dbvmVariable.
    for (unsigned k = 1; k <= 14; k++) set(53 + k, 53 + k, byKind[k - 1], 0);
    set(dbvmTrue, dbvmFalse, tpBoolean, 0);
    set(dbvmCurrent, dbvmNull, tpReference, 0);
    set(dbvmIntConst, dbvmIntConst, tpInteger, 0);
    set(dbvmRealConst, dbvmRealConst, tpReal, 0);
    set(dbvmStrConst, dbvmStrConst, tpString, 0);
    set(dbvmOr, dbvmAnd, tpBoolean, 2);
    set(dbvmNot, dbvmIsNull, tpBoolean, 1);
    set(dbvmNegInt, dbvmNegInt, tpInteger, 1);
    set(dbvmAddInt, dbvmOrInt, tpInteger, 2);
    set(dbvmNotInt, dbvmAbsInt, tpInteger, 1);
    set(dbvmPowerInt, dbvmPowerInt, tpInteger, 2);
    set(dbvmEqInt, dbvmEqInt + 5, tpBoolean, 2);
    set(dbvmBetweenInt, dbvmBetweenInt, tpBoolean, 3);
    set(dbvmNegReal, dbvmNegReal, tpReal, 1);
    set(dbvmAddReal, dbvmDivReal, tpReal, 2);
    set(dbvmAbsReal, dbvmAbsReal, tpReal, 1);
    set(dbvmPowerReal, dbvmPowerRealInt, tpReal, 2);
    set(dbvmEqBinary, dbvmEqBinary + 5, tpBoolean, 2);
    set(dbvmBetweenBinary, dbvmBetweenBinary, tpBoolean, 3);
    set(dbvmEqReal, dbvmEqReal + 5, tpBoolean, 2);
    set(dbvmBetweenReal, dbvmBetweenReal, tpBoolean, 3);
    set(dbvmEqBool, dbvmNeReference, tpBoolean, 2);
    set(dbvmEqString, dbvmEqString + 5, tpBoolean, 2);
    set(dbvmBetweenString, dbvmBetweenString, tpBoolean, 3);
    set(dbvmLikeString, dbvmLikeString, tpBoolean, 2);
    set(dbvmLikeEscapeString, dbvmLikeEscapeString, tpBoolean, 3);
    set(dbvmUpperString, dbvmLowerString, tpString, 1);
    set(dbvmIntToReference, dbvmIntToReference, tpReference, 1);
    set(dbvmIntToReal, dbvmIntToReal, tpReal, 1);
    set(dbvmRealToInt, dbvmRealToInt, tpInteger, 1);
    set(dbvmIntToString, dbvmRealToString, tpString, 1);
    set(dbvmStringConcat, dbvmStringConcat, tpString, 2);
    set(dbvmDeref, dbvmDeref, tpReference, 1);
    set(dbvmExists, dbvmExists, tpBoolean, 1);
    set(dbvmVariableIndex, dbvmVariableIndex, tpFreeVar, 0);
    set(dbvmList, dbvmList, tpList, 2);
    set(dbvmVoid, dbvmVoid, tpVoid, 0);
  }
};

const KindTable& kinds() {
  static const KindTable table;
  return table;
}

// The pool is never destroyed: compiled queries in static objects may be
// released after every other static object is gone. Its pages stay reachable
// until the process ends.
class Pool {
 public:
  // A fresh page links its first 1023 nodes onto the free list, leaving page[1022] at the head,
  // and returns page[1023] directly.
  dbExprNode* take() {
    std::lock_guard<std::mutex> guard(mutex_);
    if (free_ == nullptr) {
      auto* page = new dbExprNode[dbExprNodeAllocator::kPageNodes];
      pages_.push_back(page);
      for (unsigned i = 0; i + 1 < dbExprNodeAllocator::kPageNodes; i++) {
        page[i].operand[0] = free_;
        free_ = &page[i];
      }
      return &page[dbExprNodeAllocator::kPageNodes - 1];
    }
    dbExprNode* node = free_;
    free_ = node->operand[0];
    return node;
  }

  void give(dbExprNode* node) {
    std::lock_guard<std::mutex> guard(mutex_);
    // The returned node's operand[0] becomes the free-list link, overwriting whatever the node
    // held there.
    node->operand[0] = free_;
    free_ = node;
  }

 private:
  std::mutex mutex_;
  std::vector<dbExprNode*> pages_;
  dbExprNode* free_ = nullptr;
};

Pool& pool() {
  static Pool* instance = new Pool;
  return *instance;
}

}  // namespace

// Masking with 0xFF keeps any cop inside the 256-entry tables.
std::uint8_t dbExprNode::resultType(unsigned cop) { return kinds().type[cop & 0xFF]; }
unsigned dbExprNode::operandCount(unsigned cop) { return kinds().operands[cop & 0xFF]; }

// Only the four families with six relations are searched; Eq, Ne and every other kind come back
// unchanged. Offsets 2..5 swap by two: dbvmEqInt + relGt = 93 gives 95 (dbvmEqInt + relLt), and 96
// (<=) gives 94 (>=).
std::uint8_t dbExprNode::mirror(unsigned cop) {
  for (unsigned family : {unsigned(dbvmEqInt), unsigned(dbvmEqBinary), unsigned(dbvmEqReal), unsigned(dbvmEqString)}) {
    if (cop >= family + relGt && cop <= family + relLe) {
      unsigned r = cop - family;
      return static_cast<std::uint8_t>(family + (r >= relLt ? r - 2 : r + 2));
    }
  }
  return static_cast<std::uint8_t>(cop);
}

dbExprNode* dbExprNodeAllocator::allocate(std::uint8_t cop, dbExprNode* a, dbExprNode* b, dbExprNode* c) {
  // A recycled node still holds the free-list link and an earlier node's field, offs and data,
  // hence the reset to a default node before the new values are set.
  dbExprNode* node = pool().take();
  *node = dbExprNode();
  node->cop = cop;
  node->type = dbExprNode::resultType(cop);
  node->operand[0] = a;
  node->operand[1] = b;
  node->operand[2] = c;
  return node;
}

void dbExprNodeAllocator::release(dbExprNode* node) {
  if (node == nullptr) return;
  // A string constant's text pointer shares the union with the operands, so its buffer is freed
  // instead of walking operands; for every other kind operandCount decides how many slots hold
  // nodes.
  if (node->cop == dbvmStrConst) {
    delete[] node->svalue.str;
  } else {
    unsigned n = dbExprNode::operandCount(node->cop);
    for (unsigned i = 0; i < n; i++) release(node->operand[i]);
  }
  pool().give(node);
}

dbExprNode* dbExprNodeAllocator::copy(const dbExprNode* node) {
  if (node == nullptr) return nullptr;
  dbExprNode* c = pool().take();
  *c = *node;
  // After the whole-node copy the field pointer and any parameter address are shared, while a
  // string constant gets its own len-byte buffer so that either copy can be released alone.
  if (node->cop == dbvmStrConst) {
    c->svalue.str = new char[node->svalue.len];
    std::memcpy(c->svalue.str, node->svalue.str, node->svalue.len);
  } else {
    unsigned n = dbExprNode::operandCount(node->cop);
    for (unsigned i = 0; i < n; i++) c->operand[i] = copy(node->operand[i]);
  }
  return c;
}
