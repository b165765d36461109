#pragma once
// The evaluator of compiled conditions: computes a dbExprNode tree for one
// stored record, directly on the record's bytes.
//
// Rows are reached through dbRowReader, which the database implements: a row
// by object id together with its size, so that every field, string and array
// read stays inside its row (a stored length or offset that points outside
// fails the consistency check instead of reading elsewhere). Bound parameters
// are read at evaluation time through their addresses.
//
// Run-time faults go through dbRowReader::reportError and end the evaluation
// with dbException: division by zero and zero to a negative power (kind 2),
// an index out of range (kind 3), following a null reference (kind 8), a
// reference to a free or non-record object (kind 0). Temporary strings live in
// the context's 8 KiB scratch area, or in heap blocks freed when the context
// ends (also when an evaluation throws).
//
// Integer arithmetic wraps at 64 bits; INT64_MIN / -1 is INT64_MIN. A real
// converted to an integer saturates (NaN gives 0). Text functions work on code
// page 950 characters (see text_bytes.h).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine286/expr_node.h"
#include "engine286/types.h"


class dbRowReader {
 public:
  virtual ~dbRowReader() = default;
  // The stored row of the live record `oid` and its size in bytes (the frame's
  // record size). Throws dbException(checkFailed) when the id names no live record.
  virtual const byte* row(oid_t oid, std::size_t& size) const = 0;
  // Reports a run-time fault: writes its line to the standard error stream and
  // throws dbException(kind, message, argument).
  [[noreturn]] virtual void reportError(int kind, const char* message, int argument) const;
};

// The evaluation context of one record (or of one ORDER BY key value).
class dbInheritedAttribute {
 public:
  // `record` is the row of `oid` (`size` bytes); `firstRow`/`lastRow` are the
  // table's first and last record ids (FIRST and LAST); `paramBase` is added to
  // every bound parameter address.
  dbInheritedAttribute(const dbRowReader& db, const byte* record, std::size_t size, oid_t oid, oid_t firstRow,
                       oid_t lastRow, std::ptrdiff_t paramBase = 0);
  dbInheritedAttribute(const dbInheritedAttribute&) = delete;
  dbInheritedAttribute& operator=(const dbInheritedAttribute&) = delete;

  // A temporary of `size` bytes: from the scratch area while it has room, else
  // a heap block that lives as long as the context.
  char* allocate(std::size_t size);

  static constexpr std::size_t kScratchSize = 8192;
  static constexpr int kExistsSlots = 3;
  // Rounds of EXISTS bodies that do not subscript an array with their own
  // variable (so that no array end can stop them) are counted over the whole
  // evaluation; past this many, such a clause ends false. Nested clauses
  // therefore cannot multiply their rounds.
  static constexpr std::uint32_t kExistsUnsubscriptedLimit = 1u << 16;

  const dbRowReader& db;
  const byte* record;
  std::size_t recordSize;
  oid_t oid;
  oid_t firstRow;
  oid_t lastRow;
  std::ptrdiff_t paramBase;
  // Set while an ORDER BY key is computed: a null reference on its path gives
  // the null key instead of a fault.
  bool keyMode = false;
  std::uint32_t unsubscriptedRounds = 0;
  struct ExistsSlot {
    std::uint32_t counter = 0;
    bool subscripted = false;  // the variable indexed an array in range in this round
  } exists[kExistsSlots];

 private:
  std::size_t used_ = 0;
  std::vector<std::unique_ptr<char[]>> heap_;
  alignas(8) char scratch_[kScratchSize];
};

// The value of a node.
struct dbSynthesizedAttribute {
  union {
    std::int64_t ivalue;  // integers; booleans as 0/1
    double fvalue;
    oid_t oid;
    struct {
      const char* base;
      std::size_t size;  // bytes including the terminating zero
    } str;
    struct {
      const byte* base;
      std::size_t count;
    } arr;
    const byte* raw;
    const byte* addr;  // a record or an array element
  };
  // The bytes the value may be read from: the row (or parameter array) it lies in.
  const byte* lo = nullptr;
  const byte* hi = nullptr;

  dbSynthesizedAttribute() : ivalue(0) {}
};

// Computes `node` into `result`.
void dbExecute(const dbExprNode* node, dbInheritedAttribute& ctx, dbSynthesizedAttribute& result);

// Whether `condition` holds for the record `oid` (a void condition always holds).
bool dbEvaluateCondition(const dbExprNode* condition, const dbRowReader& db, oid_t oid, oid_t firstRow,
                         oid_t lastRow, std::ptrdiff_t paramBase = 0);

// Compares the values of the ORDER BY expression `key` for the records `a` and
// `b` (negative, zero or positive; ascending). Integers and reals numerically,
// booleans false first, strings byte-wise, references always equal. A key
// whose path follows a null reference sorts before every value.
int dbCompareExpressionKey(const dbExprNode* key, const dbRowReader& db, oid_t a, oid_t b, oid_t firstRow,
                           oid_t lastRow);
