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
inline constexpr unsigned dbvmLoadBool = 0;          // 0-9: field through a base operand
inline constexpr unsigned dbvmInvokeMethodBool = 10; // 10-18: method through a base operand
inline constexpr unsigned dbvmLoadRawBinary = 19;
inline constexpr unsigned dbvmLoadSelfBool = 20;     // 20-29: field of the record under test
inline constexpr unsigned dbvmInvokeSelfMethodBool = 30;  // 30-38
inline constexpr unsigned dbvmLoadSelfRawBinary = 39;
inline constexpr unsigned dbvmInArrayBool = 40;      // 40-48: value IN array, + element field type
inline constexpr unsigned dbvmInString = 49;
inline constexpr unsigned dbvmLengthArray = 50;
inline constexpr unsigned dbvmLengthString = 51;
inline constexpr unsigned dbvmGetAt = 52;            // element of an array; offs = element size
inline constexpr unsigned dbvmCharAt = 53;           // byte of a string
inline constexpr unsigned dbvmVariable = 53;         // 54-66: parameter, 53 + element kind
inline constexpr unsigned dbvmVariableKind14 = 67;
inline constexpr unsigned dbvmTrue = 68;
inline constexpr unsigned dbvmFalse = 69;
inline constexpr unsigned dbvmCurrent = 70;
inline constexpr unsigned dbvmFirst = 71;
inline constexpr unsigned dbvmLast = 72;
inline constexpr unsigned dbvmNull = 73;
inline constexpr unsigned dbvmIntConst = 74;
inline constexpr unsigned dbvmRealConst = 75;
inline constexpr unsigned dbvmStrConst = 76;
inline constexpr unsigned dbvmOr = 77;
inline constexpr unsigned dbvmAnd = 78;
inline constexpr unsigned dbvmNot = 79;
inline constexpr unsigned dbvmIsNull = 80;
inline constexpr unsigned dbvmNegInt = 81;
inline constexpr unsigned dbvmAddInt = 82;
inline constexpr unsigned dbvmSubInt = 83;
inline constexpr unsigned dbvmMulInt = 84;
inline constexpr unsigned dbvmDivInt = 85;
inline constexpr unsigned dbvmAndInt = 86;
inline constexpr unsigned dbvmOrInt = 87;
inline constexpr unsigned dbvmNotInt = 88;
inline constexpr unsigned dbvmAbsInt = 89;
inline constexpr unsigned dbvmPowerInt = 90;
inline constexpr unsigned dbvmEqInt = 91;            // 91-96: =, !=, >, >=, <, <=
inline constexpr unsigned dbvmBetweenInt = 97;
inline constexpr unsigned dbvmNegReal = 98;
inline constexpr unsigned dbvmAddReal = 99;
inline constexpr unsigned dbvmSubReal = 100;
inline constexpr unsigned dbvmMulReal = 101;
inline constexpr unsigned dbvmDivReal = 102;
inline constexpr unsigned dbvmAbsReal = 103;
inline constexpr unsigned dbvmPowerReal = 104;
inline constexpr unsigned dbvmPowerRealInt = 105;
inline constexpr unsigned dbvmEqBinary = 106;        // 106-111
inline constexpr unsigned dbvmBetweenBinary = 112;
inline constexpr unsigned dbvmEqReal = 113;          // 113-118
inline constexpr unsigned dbvmBetweenReal = 119;
inline constexpr unsigned dbvmEqBool = 120;
inline constexpr unsigned dbvmNeBool = 121;
inline constexpr unsigned dbvmEqReference = 122;
inline constexpr unsigned dbvmNeReference = 123;
inline constexpr unsigned dbvmEqString = 124;        // 124-129
inline constexpr unsigned dbvmBetweenString = 130;
inline constexpr unsigned dbvmLikeString = 131;
inline constexpr unsigned dbvmLikeEscapeString = 132;
inline constexpr unsigned dbvmUpperString = 133;
inline constexpr unsigned dbvmLowerString = 134;
inline constexpr unsigned dbvmIntToReference = 135;
inline constexpr unsigned dbvmIntToReal = 136;
inline constexpr unsigned dbvmRealToInt = 137;
inline constexpr unsigned dbvmIntToString = 138;
inline constexpr unsigned dbvmRealToString = 139;
inline constexpr unsigned dbvmStringConcat = 140;
inline constexpr unsigned dbvmDeref = 141;
inline constexpr unsigned dbvmExists = 142;
inline constexpr unsigned dbvmVariableIndex = 143;   // the counter of an EXISTS clause; offs = slot
inline constexpr unsigned dbvmList = 144;
inline constexpr unsigned dbvmVoid = 169;

// Relation offsets added to the "=" kind of each family.
inline constexpr unsigned relEq = 0, relNe = 1, relGt = 2, relGe = 3, relLt = 4, relLe = 5;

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
