#pragma once
// dbExprNode: one node of a compiled condition, and the pool they come from.
//
// A node has a fixed kind (dbExprKind), the fixed result type of that kind, a
// 16-bit offset (a field's stored offset for loads, the element size of an
// array element, the slot of an EXISTS variable) and kind-dependent data.
// Nodes come from dbExprNodeAllocator in pages of 1024 and go back to its free
// list; the allocator is shared by every thread and guarded by its own mutex.

#include <cstdint>

class dbFieldDescriptor;
class dbTableDescriptor;

// Result types of expressions.
enum dbExprType : std::uint8_t {
  tpInteger = 0,
  tpBoolean = 1,
  tpReal = 2,
  tpString = 3,
  tpReference = 4,
  tpArray = 5,
  tpRawBinary = 6,
  tpFreeVar = 7,  // the counter of an EXISTS clause
  tpList = 8,
  tpVoid = 9,
};

// Node kinds. Loads add a field type code (0 bool .. 9 array) to their base.
enum dbExprKind : std::uint8_t {
  dbvmLoadBool = 0,          // 0-9: field through a base operand
  dbvmInvokeMethodBool = 10, // 10-18: method through a base operand
  dbvmLoadRawBinary = 19,
  dbvmLoadSelfBool = 20,     // 20-29: field of the record under test
  dbvmInvokeSelfMethodBool = 30,  // 30-38
  dbvmLoadSelfRawBinary = 39,
  dbvmInArrayBool = 40,      // 40-48: value IN array, + element field type
  dbvmInString = 49,
  dbvmLengthArray = 50,
  dbvmLengthString = 51,
  dbvmGetAt = 52,            // element of an array; offs = element size
  dbvmCharAt = 53,           // byte of a string
  dbvmVariable = 53,         // 54-66: parameter, 53 + element kind
  dbvmVariableKind14 = 67,
  dbvmTrue = 68,
  dbvmFalse = 69,
  dbvmCurrent = 70,
  dbvmFirst = 71,
  dbvmLast = 72,
  dbvmNull = 73,
  dbvmIntConst = 74,
  dbvmRealConst = 75,
  dbvmStrConst = 76,
  dbvmOr = 77,
  dbvmAnd = 78,
  dbvmNot = 79,
  dbvmIsNull = 80,
  dbvmNegInt = 81,
  dbvmAddInt = 82,
  dbvmSubInt = 83,
  dbvmMulInt = 84,
  dbvmDivInt = 85,
  dbvmAndInt = 86,
  dbvmOrInt = 87,
  dbvmNotInt = 88,
  dbvmAbsInt = 89,
  dbvmPowerInt = 90,
  dbvmEqInt = 91,            // 91-96: =, !=, >, >=, <, <=
  dbvmBetweenInt = 97,
  dbvmNegReal = 98,
  dbvmAddReal = 99,
  dbvmSubReal = 100,
  dbvmMulReal = 101,
  dbvmDivReal = 102,
  dbvmAbsReal = 103,
  dbvmPowerReal = 104,
  dbvmPowerRealInt = 105,
  dbvmEqBinary = 106,        // 106-111
  dbvmBetweenBinary = 112,
  dbvmEqReal = 113,          // 113-118
  dbvmBetweenReal = 119,
  dbvmEqBool = 120,
  dbvmNeBool = 121,
  dbvmEqReference = 122,
  dbvmNeReference = 123,
  dbvmEqString = 124,        // 124-129
  dbvmBetweenString = 130,
  dbvmLikeString = 131,
  dbvmLikeEscapeString = 132,
  dbvmUpperString = 133,
  dbvmLowerString = 134,
  dbvmIntToReference = 135,
  dbvmIntToReal = 136,
  dbvmRealToInt = 137,
  dbvmIntToString = 138,
  dbvmRealToString = 139,
  dbvmStringConcat = 140,
  dbvmDeref = 141,
  dbvmExists = 142,
  dbvmVariableIndex = 143,   // the counter of an EXISTS clause; offs = slot
  dbvmList = 144,
  dbvmVoid = 169,
};

// Relation offsets added to the "=" kind of each family.
enum dbRelation : std::uint8_t { relEq = 0, relNe = 1, relGt = 2, relGe = 3, relLt = 4, relLe = 5 };

struct dbExprNode {
  std::uint8_t cop = 0;
  std::uint8_t type = 0;
  std::uint16_t offs = 0;
  union {
    dbExprNode* operand[3];
    std::int64_t ivalue;
    double fvalue;
    struct {
      char* str;
      std::uint32_t len;  // bytes including the terminating zero
    } svalue;
    struct {
      const void* ptr;
      const dbTableDescriptor* table;
    } var;
  };
  // Loads: the field (and for raw comparisons the field whose comparison is
  // used); the base operand of a load through a base is operand[0].
  const dbFieldDescriptor* field = nullptr;

  dbExprNode() : operand{nullptr, nullptr, nullptr} {}

  // The fixed result type and the number of operand nodes of each kind.
  static std::uint8_t resultType(unsigned cop);
  static unsigned operandCount(unsigned cop);
  static bool isParameter(unsigned cop) { return cop > dbvmVariable && cop <= dbvmVariableKind14; }
  // The kind with its relation mirrored (">" <-> "<", ">=" <-> "<="), for swapped operands.
  static std::uint8_t mirror(unsigned cop);
};

class dbExprNodeAllocator {
 public:
  static constexpr unsigned kPageNodes = 1024;

  // A cleared node of kind `cop` (its result type set) with the given operands.
  static dbExprNode* allocate(std::uint8_t cop, dbExprNode* a = nullptr, dbExprNode* b = nullptr,
                              dbExprNode* c = nullptr);
  // Returns the node and, recursively, its operands; frees string constants.
  static void release(dbExprNode* node);
  // A deep copy (operands copied, string constants duplicated).
  static dbExprNode* copy(const dbExprNode* node);
};
