/*
 * Interprets a compiled condition tree against one stored row: dbExecute walks each node
 * recursively, evaluates its operands into dbSynthesizedAttribute values and combines them by the
 * node's cop. The dbInheritedAttribute context carries the row under test and its bounds, the
 * parameter base, the EXISTS counters and scratch storage for strings made during evaluation.
 * Reads of stored data are checked against the bounds of the row they came from, and damage ends
 * in dbCheckFailed. Faults go through dbRowReader::reportError, which writes a line and throws;
 * EXISTS clauses and ORDER BY keys use the private ExistsExit and NullKey exceptions to unwind to
 * their own handlers.
 */
#include "engine286/expr_evaluator.h"
#include "engine286/error_sink.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "engine286/array.h"
#include "engine286/exception.h"
#include "engine286/field_descriptor.h"
#include "engine286/method_trampoline.h"
#include "engine286/query.h"
#include "engine286/text_bytes.h"

namespace {

// Ends the EXISTS clause of `slot` with false: its variable ran off an array.
struct ExistsExit {
  // Index into ctx.exists of the clause to end; a clause that catches an exit for a different slot
  // rethrows it, so the exit reaches the clause whose variable ran off.
  int slot;
};
// A null reference on the path of an ORDER BY key.
struct NullKey {};

using Value = dbSynthesizedAttribute;

// A stored value that a condition reads lies outside its row: damage.
[[noreturn]] void corrupt() { dbCheckFailed("Database file was corrupted: a stored value lies outside its row"); }
// What a compiled condition holds is not one of the engine's own forms.
[[noreturn]] void unknownForm(const char* what, int code) { dbCheckFailed("Unknown %s %d in a compiled condition", what, code); }

// Whether [p, p + n) lies inside [lo, hi); no bounds (hi null) means unchecked.
bool inside(const byte* p, std::size_t n, const Value& where) {
  // A value whose hi is null was given no bounds, so the check is skipped.
  if (where.hi == nullptr) return true;
  // Checks the start first, then the length against the bytes left, which avoids computing p + n.
  // Example: lo 100, hi 110, p 106: n 4 passes, n 5 fails since only 4 bytes remain.
  return p >= where.lo && p <= where.hi && n <= static_cast<std::size_t>(where.hi - p);
}

// memcpy reads the value from a possibly unaligned address inside a row or buffer.
template <class T>
T readAt(const byte* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// Bytes a field of each type occupies in the row, used to bound-check a read before it happens.
std::size_t storedWidthOf(int type) {
  switch (type) {
    case dbField_bool: case dbField_int1: return 1;
    case dbField_int2: return 2;
    case dbField_int4: case dbField_real4: case dbField_reference: return 4;
    default: return 8;  // int8, real8, string and array (length, offset)
  }
}

// Reads a field of type `type` at base + offset into `out`; the value's
// bounds are those of the base.
void readField(const Value& base, int type, std::size_t offset, const dbFieldDescriptor* field, Value& out) {
  const byte* p = base.addr + offset;
  if (!inside(p, storedWidthOf(type), base)) corrupt();
  // The result keeps the base's bounds, so a later load through it (a nested field, an array
  // element) is checked against the same row.
  out.lo = base.lo;
  out.hi = base.hi;
  switch (type) {
    case dbField_bool: out.ivalue = *p != 0; break;
    case dbField_int1: out.ivalue = static_cast<int1>(*p); break;
    case dbField_int2: out.ivalue = readAt<int2>(p); break;
    case dbField_int4: out.ivalue = readAt<int4>(p); break;
    case dbField_int8: out.ivalue = readAt<int8>(p); break;
    case dbField_real4: out.fvalue = readAt<real4>(p); break;
    case dbField_real8: out.fvalue = readAt<real8>(p); break;
    case dbField_reference: out.oid = readAt<oid_t>(p); break;
    // A stored string is (size, offset from base.addr); size counts the terminating zero, so an
    // empty string has size 1. Size 0, text outside the row, or a missing final zero all count as
    // damage.
    case dbField_string: {
      const nat4 size = readAt<nat4>(p);
      const byte* text = base.addr + readAt<nat4>(p + 4);
      if (size == 0 || !inside(text, size, base) || text[size - 1] != 0) corrupt();
      out.str.base = reinterpret_cast<const char*>(text);
      out.str.size = size;
      break;
    }
    case dbField_array: {
      const nat4 count = readAt<nat4>(p);
      const byte* data = base.addr + readAt<nat4>(p + 4);
      const std::size_t elem = (field != nullptr && field->parts != nullptr) ? field->parts->storedWidth : 1;
      // Rejects a count whose byte length would overflow size_t before multiplying, so the bounds
      // check below sees the true length. Elements count as 1 byte wide when the field has no
      // described parts.
      if (elem != 0 && count > std::numeric_limits<std::size_t>::max() / elem) corrupt();
      if (!inside(data, count * elem, base)) corrupt();
      out.arr.base = data;
      out.arr.count = count;
      break;
    }
    default: unknownForm("field type", type);
  }
}

// Calls a method-backed field on the object at base.addr; the object, from its start through
// storedOffset plus the width of its parts, must lie inside base's bounds.
void callMethod(const Value& base, const dbFieldDescriptor* field, dbInheritedAttribute& ctx, Value& out) {
  const std::size_t extent = field->storedOffset + (field->parts != nullptr ? field->parts->storedWidth : 0);
  if (field->methodHook == nullptr || !inside(base.addr, extent, base)) corrupt();
  // Sixteen zeroed, 8-aligned bytes receive the method's result, read below according to the
  // result's type.
  alignas(8) byte result[16] = {};
  field->methodHook->callMethod(base.addr, result);
  // Subtracting dbField_methodBool maps the method type to the plain field type whose layout its
  // result uses.
  switch (field->storedType - dbField_methodBool) {
    case dbField_bool: out.ivalue = result[0] != 0; break;
    case dbField_int1: out.ivalue = static_cast<int1>(result[0]); break;
    case dbField_int2: out.ivalue = readAt<int2>(result); break;
    case dbField_int4: out.ivalue = readAt<int4>(result); break;
    case dbField_int8: out.ivalue = readAt<int8>(result); break;
    case dbField_real4: out.fvalue = readAt<real4>(result); break;
    case dbField_real8: out.fvalue = readAt<real8>(result); break;
    case dbField_reference: out.oid = readAt<oid_t>(result); break;
    case dbField_string: {
      // A null string result reads as empty. The text is copied into storage owned by ctx, so r no
      // longer depends on the pointer the method returned.
      const char* text = readAt<const char*>(result);
      if (text == nullptr) text = "";
      const std::size_t size = std::strlen(text) + 1;
      char* copy = ctx.allocate(size);
      std::memcpy(copy, text, size);
      out.str.base = copy;
      out.str.size = size;
      break;
    }
    default: unknownForm("method type", field->storedType);
  }
}

// Arithmetic in uint64 gives two's-complement wraparound without signed overflow: INT64_MAX + 1
// yields INT64_MIN.
std::int64_t wrapAdd(std::int64_t a, std::int64_t b) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}
std::int64_t wrapSub(std::int64_t a, std::int64_t b) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) - static_cast<std::uint64_t>(b));
}
std::int64_t wrapMul(std::int64_t a, std::int64_t b) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) * static_cast<std::uint64_t>(b));
}

// NaN gives 0 and out-of-range values saturate; 9223372036854775808.0 is 2^63, one past INT64_MAX,
// so 1e19 gives INT64_MAX and -1e19 gives INT64_MIN.
std::int64_t realToInt(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
  if (v < -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(v);
}

template <class T>
int compare3(T a, T b) {
  return a < b ? -1 : a == b ? 0 : 1;
}

// Turns a three-way result into the truth of relation rel; any code other than the first five is
// treated as relLe.
bool relation(unsigned rel, int c) {
  switch (rel) {
    case relEq: return c == 0;
    case relNe: return c != 0;
    case relGt: return c > 0;
    case relGe: return c >= 0;
    case relLt: return c < 0;
    default: return c <= 0;
  }
}

// Assumes a string value; its terminating zero lets strcmp read it.
const char* text(const Value& v) { return v.str.base; }

}  // namespace

// Writes a line only for arithmeticFault (the message itself), indexOutOfBounds and nullReference;
// every kind then throws, so code calling fault never continues past it.
void dbRowReader::reportError(int kind, const char* message, int argument) const {
  switch (kind) {
    case arithmeticFault: dbWriteErrorLine(std::string(message != nullptr ? message : "") + "\n"); break;
    case indexOutOfBounds: dbWriteErrorLine("Index " + std::to_string(argument) + " is out of range\n"); break;
    case nullReference: dbWriteErrorLine("Null object reference is accessed\n"); break;
    default: break;
  }
  throw dbException(kind, message, argument);
}

dbInheritedAttribute::dbInheritedAttribute(const dbRowReader& rows, const byte* row, std::size_t size, oid_t rowId,
                                           oid_t first, oid_t last, std::ptrdiff_t parameters)
    : db(rows), record(row), recordSize(size), oid(rowId), firstRow(first), lastRow(last), paramBase(parameters) {}

// Hands out scratch space in 8-byte steps from the context's fixed buffer, or a fresh heap block
// when the request does not fit; all of it lives as long as the context. Example: with used_ 0,
// allocate(5) returns scratch_ and moves used_ to 8. The clamp keeps used_ at kScratchSize when
// rounding passes the end, so the subtraction above never wraps.
char* dbInheritedAttribute::allocate(std::size_t size) {
  if (size <= kScratchSize - used_) {
    char* p = scratch_ + used_;
    used_ += (size + 7) & ~std::size_t(7);
    if (used_ > kScratchSize) used_ = kScratchSize;
    return p;
  }
  heap_.emplace_back(new char[size]);
  return heap_.back().get();
}

// Evaluates node n into r; which member of r is set depends on the node's type, and the caller
// reads the matching one.
void dbExecute(const dbExprNode* n, dbInheritedAttribute& ctx, Value& r) {
  Value a, b, c;
  const unsigned cop = n->cop;
  auto fault = [&](int kind, const char* message, int argument) { ctx.db.reportError(kind, message, argument); };

  // Field loads through a base or of the record under test.
  if (cop < dbvmInArrayBool) {
    Value base;
    // Loads below dbvmLoadSelfBool read through the value of operand 0 (a dereferenced row or an
    // array element); the self forms read the record under test, bounded by its size.
    if (cop < dbvmLoadSelfBool) {
      dbExecute(n->operand[0], ctx, base);
    } else {
      base.addr = ctx.record;
      base.lo = ctx.record;
      base.hi = ctx.record + ctx.recordSize;
    }
    // Both load families are laid out by field type, so subtracting dbvmLoadSelfBool gives the
    // same type code. Plain types go to readField, the method range to callMethod, and the rest
    // yield a raw pointer to the field's bytes.
    const unsigned type = cop < dbvmLoadSelfBool ? cop : cop - dbvmLoadSelfBool;
    // A described field supplies its stored offset; otherwise the node's own offs is used.
    const std::size_t offset = n->field != nullptr ? n->field->storedOffset : n->offs;
    if (type <= dbField_array) {
      readField(base, static_cast<int>(type), offset, n->field, r);
    } else if (type < dbvmLoadRawBinary) {
      callMethod(base, n->field, ctx, r);
    } else {
      // A raw field with no descriptor has width 0, so only its start is checked.
      const std::size_t width = n->field != nullptr ? n->field->storedWidth : 0;
      if (!inside(base.addr + offset, width, base)) corrupt();
      r.raw = base.addr + offset;
      r.lo = base.lo;
      r.hi = base.hi;
    }
    return;
  }

  switch (cop) {
    case dbvmInArrayBool + dbField_bool:
    case dbvmInArrayBool + dbField_int1:
    case dbvmInArrayBool + dbField_int2:
    case dbvmInArrayBool + dbField_int4:
    case dbvmInArrayBool + dbField_int8:
    case dbvmInArrayBool + dbField_real4:
    case dbvmInArrayBool + dbField_real8:
    case dbvmInArrayBool + dbField_string:
    case dbvmInArrayBool + dbField_reference: {
      dbExecute(n->operand[0], ctx, a);
      dbExecute(n->operand[1], ctx, b);
      const unsigned type = cop - dbvmInArrayBool;
      // Element width comes from the field, or 4 when none is described; the loop stops at the
      // first match.
      const std::size_t size = n->field != nullptr ? n->field->storedWidth : 4;
      r.ivalue = 0;
      for (std::size_t i = 0; i < b.arr.count && r.ivalue == 0; i++) {
        const byte* e = b.arr.base + i * size;
        switch (type) {
          case dbField_bool: r.ivalue = (*e != 0) == (a.ivalue != 0); break;
          // The searched value is narrowed to the element's type before comparing: an int1 element
          // holding -1 matches an a.ivalue of 255.
          case dbField_int1: r.ivalue = static_cast<int1>(*e) == static_cast<int1>(a.ivalue); break;
          case dbField_int2: r.ivalue = readAt<int2>(e) == static_cast<int2>(a.ivalue); break;
          case dbField_int4: r.ivalue = readAt<int4>(e) == static_cast<int4>(a.ivalue); break;
          case dbField_int8: r.ivalue = readAt<int8>(e) == a.ivalue; break;
          case dbField_real4: r.ivalue = readAt<real4>(e) == static_cast<real4>(a.fvalue); break;
          case dbField_real8: r.ivalue = readAt<real8>(e) == a.fvalue; break;
          case dbField_reference: r.ivalue = readAt<oid_t>(e) == a.oid; break;
          default: {  // string element: (size, offset from the element)
            Value elem;
            // Reading the element as a base at offset 0 resolves the string's offset from the
            // element itself and checks it against the array's bounds.
            elem.addr = e;
            elem.lo = b.lo;
            elem.hi = b.hi;
            Value s;
            readField(elem, dbField_string, 0, nullptr, s);
            r.ivalue = std::strcmp(s.str.base, text(a)) == 0;
            break;
          }
        }
      }
      return;
    }
    case dbvmInString:
      dbExecute(n->operand[0], ctx, a);
      dbExecute(n->operand[1], ctx, b);
      // Sizes include the terminating zero, so size - 1 is the text length.
      r.ivalue = cp950Contains(b.str.base, b.str.size - 1, a.str.base, a.str.size - 1);
      return;
    case dbvmLengthArray:
      dbExecute(n->operand[0], ctx, a);
      r.ivalue = static_cast<std::int64_t>(a.arr.count);
      return;
    case dbvmLengthString:
      dbExecute(n->operand[0], ctx, a);
      r.ivalue = static_cast<std::int64_t>(a.str.size - 1);
      return;
    case dbvmGetAt:
    case dbvmCharAt: {
      dbExecute(n->operand[0], ctx, a);
      dbExecute(n->operand[1], ctx, b);
      // Read as unsigned, so a negative index wraps above any count: -1 becomes 2^64 - 1 and is
      // out of range. For characters the terminator cannot be indexed.
      const std::uint64_t index = static_cast<std::uint64_t>(b.ivalue);
      const std::uint64_t count = cop == dbvmGetAt ? a.arr.count : a.str.size - 1;
      const dbExprNode* ix = n->operand[1];
      if (index >= count) {
        // When the index is an EXISTS variable, running past the end ends that clause with false
        // instead of faulting.
        if (ix->cop == dbvmVariableIndex) throw ExistsExit{ix->offs};
        fault(indexOutOfBounds, nullptr, static_cast<int>(b.ivalue));
      }
      // Records that this round of the clause used its variable as a subscript; the EXISTS loop
      // reads this to decide when to stop.
      if (ix->cop == dbvmVariableIndex) ctx.exists[ix->offs].subscripted = true;
      if (cop == dbvmCharAt) {
        r.ivalue = static_cast<unsigned char>(a.str.base[index]);
      } else {
        // For arrays n->offs is the element width; the result points at the element and keeps the
        // array's bounds for the load that follows.
        r.addr = a.arr.base + index * n->offs;
        r.lo = a.lo;
        r.hi = a.hi;
      }
      return;
    }
    case dbvmVariable + dbqBool:
    case dbvmVariable + dbqInt1:
    case dbvmVariable + dbqInt2:
    case dbvmVariable + dbqInt4:
    case dbvmVariable + dbqInt8:
    case dbvmVariable + dbqReal4:
    case dbvmVariable + dbqReal8:
    case dbvmVariable + dbqString:
    case dbvmVariable + dbqStringPtr:
    case dbvmVariable + dbqReference:
    case dbvmVariable + dbqArrayOfRef:
    case dbvmVariable + dbqArrayOfRefPtr:
    case dbvmVariable + dbqRawBinary: {
      // The node's address shifted by ctx.paramBase locates the parameter's value.
      const byte* p = static_cast<const byte*>(n->var.ptr) + ctx.paramBase;
      switch (cop - dbvmVariable) {
        case dbqBool: r.ivalue = readAt<bool>(p); break;
        case dbqInt1: r.ivalue = static_cast<int1>(*p); break;
        case dbqInt2: r.ivalue = readAt<int2>(p); break;
        case dbqInt4: r.ivalue = readAt<int4>(p); break;
        case dbqInt8: r.ivalue = readAt<int8>(p); break;
        case dbqReal4: r.fvalue = readAt<real4>(p); break;
        case dbqReal8: r.fvalue = readAt<real8>(p); break;
        case dbqString:
        case dbqStringPtr: {
          // dbqString holds the characters at p itself; dbqStringPtr holds a pointer to them. A
          // null pointer reads as the empty string.
          const char* s = cop - dbvmVariable == dbqString ? reinterpret_cast<const char*>(p) : readAt<const char*>(p);
          if (s == nullptr) s = "";
          r.str.base = s;
          r.str.size = std::strlen(s) + 1;
          break;
        }
        case dbqReference: r.oid = readAt<oid_t>(p); break;
        case dbqArrayOfRef:
        case dbqArrayOfRefPtr: {
          const dbAnyArray* arr = cop - dbvmVariable == dbqArrayOfRef ? reinterpret_cast<const dbAnyArray*>(p)
                                                                      : readAt<const dbAnyArray*>(p);
          // A null array or null data gives count 0; the bounds span exactly count references, so
          // later element reads are checked.
          r.arr.base = arr != nullptr ? static_cast<const byte*>(arr->base()) : nullptr;
          r.arr.count = (arr != nullptr && r.arr.base != nullptr) ? arr->length() : 0;
          r.lo = r.arr.base;
          r.hi = r.arr.base + r.arr.count * sizeof(oid_t);
          break;
        }
        default:
          // Raw binary parameters yield their address, compared later over the field's width.
          r.raw = p;
          break;
      }
      return;
    }
    case dbvmTrue: r.ivalue = 1; return;
    case dbvmFalse: r.ivalue = 0; return;
    case dbvmCurrent: r.oid = ctx.oid; return;
    case dbvmFirst: r.oid = ctx.firstRow; return;
    case dbvmLast: r.oid = ctx.lastRow; return;
    case dbvmNull: r.oid = 0; return;
    case dbvmIntConst: r.ivalue = n->ivalue; return;
    case dbvmRealConst: r.fvalue = n->fvalue; return;
    case dbvmStrConst:
      r.str.base = n->svalue.str;
      r.str.size = n->svalue.len;
      return;
    // Short-circuits: the right operand runs only when the left is false, and the result is
    // normalised to 0 or 1.
    case dbvmOr:
      dbExecute(n->operand[0], ctx, r);
      if (r.ivalue == 0) dbExecute(n->operand[1], ctx, r);
      r.ivalue = r.ivalue != 0;
      return;
    // Mirror of OR: the right operand runs only when the left is true.
    case dbvmAnd:
      dbExecute(n->operand[0], ctx, r);
      if (r.ivalue != 0) dbExecute(n->operand[1], ctx, r);
      r.ivalue = r.ivalue != 0;
      return;
    case dbvmNot:
      dbExecute(n->operand[0], ctx, a);
      r.ivalue = a.ivalue == 0;
      return;
    case dbvmIsNull:
      dbExecute(n->operand[0], ctx, a);
      r.ivalue = a.oid == 0;
      return;
    case dbvmNegInt:
      dbExecute(n->operand[0], ctx, a);
      r.ivalue = wrapSub(0, a.ivalue);
      return;
    case dbvmNotInt:
      dbExecute(n->operand[0], ctx, a);
      r.ivalue = ~a.ivalue;
      return;
    case dbvmAbsInt:
      dbExecute(n->operand[0], ctx, a);
      r.ivalue = a.ivalue < 0 ? wrapSub(0, a.ivalue) : a.ivalue;
      return;
    case dbvmAddInt:
    case dbvmSubInt:
    case dbvmMulInt:
    case dbvmDivInt:
    case dbvmAndInt:
    case dbvmOrInt:
    case dbvmPowerInt: {
      dbExecute(n->operand[0], ctx, a);
      dbExecute(n->operand[1], ctx, b);
      const std::int64_t x = a.ivalue, y = b.ivalue;
      switch (cop) {
        case dbvmAddInt: r.ivalue = wrapAdd(x, y); break;
        case dbvmSubInt: r.ivalue = wrapSub(x, y); break;
        case dbvmMulInt: r.ivalue = wrapMul(x, y); break;
        case dbvmDivInt:
          if (y == 0) fault(arithmeticFault, "Division by zero", 0);
          // INT64_MIN / -1 would overflow, so -1 negates with wraparound instead, giving
          // INT64_MIN; other divisors truncate toward zero.
          r.ivalue = (y == -1) ? wrapSub(0, x) : x / y;
          break;
        case dbvmAndInt: r.ivalue = x & y; break;
        case dbvmOrInt: r.ivalue = x | y; break;
        default: {
          std::int64_t base = x;
          std::uint64_t exp = static_cast<std::uint64_t>(y);
          // Powers of two are a shift: 2^10 is 1024, 2^63 wraps to INT64_MIN, and exponents of 64
          // or more give 0.
          if (base == 2 && y >= 0) {
            r.ivalue = y < 64 ? static_cast<std::int64_t>(std::uint64_t(1) << y) : 0;
            break;
          }
          if (base == 0 && y < 0) fault(arithmeticFault, "Raise zero to negative power", 0);
          if (y < 0) {
            base = 1 / base;
            exp = 0 - exp;
          }
          // Square-and-multiply over the exponent's bits, wrapping on overflow. Example 3^5, exp
          // 101b: res 3, base 9; then base 81; then res 3*81 = 243.
          std::int64_t res = 1;
          while (exp != 0) {
            if (exp & 1) res = wrapMul(res, base);
            base = wrapMul(base, base);
            exp >>= 1;
          }
          r.ivalue = res;
          break;
        }
      }
      return;
    }
    case dbvmEqInt + relEq:
    case dbvmEqInt + relNe:
    case dbvmEqInt + relGt:
    case dbvmEqInt + relGe:
    case dbvmEqInt + relLt:
    case dbvmEqInt + relLe:
      dbExecute(n->operand[0], ctx, a);
      dbExecute(n->operand[1], ctx, b);
      // The six relations of each operator family are consecutive, so cop - dbvmEqInt is the
      // relation code relation() expects.
      r.ivalue = relation(cop - dbvmEqInt, compare3(a.ivalue, b.ivalue));
      return;
    case dbvmBetweenInt:
      dbExecute(n->operand[0], ctx, a);
      dbExecute(n->operand[1], ctx, b);
      r.ivalue = 0;
      // The upper bound is evaluated only when the lower bound holds.
      if (a.ivalue >= b.ivalue) {
        dbExecute(n->operand[2], ctx, c);
        r.ivalue = a.ivalue <= c.ivalue;
      }
      return;
    case dbvmNegReal:
      dbExecute(n->operand[0], ctx, a);
      r.fvalue = -a.fvalue;
      return;
    case dbvmAbsReal:
      dbExecute(n->operand[0], ctx, a);
      r.fvalue = std::fabs(a.fvalue);
      return;
    case dbvmAddReal:
    case dbvmSubReal:
    case dbvmMulReal:
    case dbvmDivReal:
    case dbvmPowerReal:
    case dbvmPowerRealInt: {
      dbExecute(n->operand[0], ctx, a);
      dbExecute(n->operand[1], ctx, b);
      switch (cop) {
        case dbvmAddReal: r.fvalue = a.fvalue + b.fvalue; break;
        case dbvmSubReal: r.fvalue = a.fvalue - b.fvalue; break;
        case dbvmMulReal: r.fvalue = a.fvalue * b.fvalue; break;
        case dbvmDivReal:
          // An exact 0.0 divisor faults instead of producing an infinity or NaN.
          if (b.fvalue == 0.0) fault(arithmeticFault, "Division by zero", 0);
          r.fvalue = a.fvalue / b.fvalue;
          break;
        case dbvmPowerReal:
          // Any negative base faults before pow, even with an integer-valued exponent such as 2.
          if (a.fvalue < 0) fault(arithmeticFault, "Power operator returns complex result", 0);
          if (a.fvalue == 0.0 && b.fvalue < 0) fault(arithmeticFault, "Raise zero to negative power", 0);
          r.fvalue = std::pow(a.fvalue, b.fvalue);
          break;
        default: {
          double base = a.fvalue;
          // A negative exponent inverts the base and is negated as unsigned, then the same
          // square-and-multiply runs. Example 2.0^-2: base 0.5, exp 2, result 0.25.
          std::uint64_t exp = static_cast<std::uint64_t>(b.ivalue);
          if (base == 0.0 && b.ivalue < 0) fault(arithmeticFault, "Raise zero to negative power", 0);
          if (b.ivalue < 0) {
            base = 1 / base;
            exp = 0 - exp;
          }
          double res = 1;
          while (exp != 0) {
            if (exp & 1) res *= base;
            base *= base;
            exp >>= 1;
          }
          r.fvalue = res;
          break;
        }
      }
      return;
    }
    case dbvmEqBinary + relEq:
    case dbvmEqBinary + relNe:
    case dbvmEqBinary + relGt:
    case dbvmEqBinary + relGe:
    case dbvmEqBinary + relLt:
    case dbvmEqBinary + relLe:
    case dbvmBetweenBinary: {
      // Raw fields compare with the field's keyCompare when it has one, else byte by byte over its
      // stored width.
      const std::size_t size = n->field->storedWidth;
      auto cmp = [&](const byte* x, const byte* y) {
        return n->field->keyCompare != nullptr ? n->field->keyCompare(x, y, size) : std::memcmp(x, y, size);
      };
      dbExecute(n->operand[0], ctx, a);
      dbExecute(n->operand[1], ctx, b);
      if (cop == dbvmBetweenBinary) {
        r.ivalue = 0;
        if (cmp(a.raw, b.raw) >= 0) {
          dbExecute(n->operand[2], ctx, c);
          r.ivalue = cmp(a.raw, c.raw) <= 0;
        }
      } else {
        r.ivalue = relation(cop - dbvmEqBinary, cmp(a.raw, b.raw));
      }
      return;
    }
    case dbvmEqReal + relEq:
    case dbvmEqReal + relNe:
    case dbvmEqReal + relGt:
    case dbvmEqReal + relGe:
    case dbvmEqReal + relLt:
    case dbvmEqReal + relLe: {
      dbExecute(n->operand[0], ctx, a);
      dbExecute(n->operand[1], ctx, b);
      const double x = a.fvalue, y = b.fvalue;
      switch (cop - dbvmEqReal) {
        case relEq: r.ivalue = x == y; break;
        case relNe: r.ivalue = x != y; break;
        case relGt: r.ivalue = x > y; break;
        case relGe: r.ivalue = x >= y; break;
        case relLt: r.ivalue = x < y; break;
        default: r.ivalue = x <= y; break;
      }
      return;
    }
    case dbvmBetweenReal:
      dbExecute(n->operand[0], ctx, a);
      dbExecute(n->operand[1], ctx, b);
      r.ivalue = 0;
      if (a.fvalue >= b.fvalue) {
        dbExecute(n->operand[2], ctx, c);
        r.ivalue = a.fvalue <= c.fvalue;
      }
      return;
    case dbvmEqBool:
    case dbvmNeBool:
      dbExecute(n->operand[0], ctx, a);
      dbExecute(n->operand[1], ctx, b);
      // Both sides are reduced to true or false first, so any two nonzero values count as equal;
      // the outer == flips the result for NeBool.
      r.ivalue = ((a.ivalue != 0) == (b.ivalue != 0)) == (cop == dbvmEqBool);
      return;
    case dbvmEqReference:
    case dbvmNeReference:
      dbExecute(n->operand[0], ctx, a);
      dbExecute(n->operand[1], ctx, b);
      r.ivalue = (a.oid == b.oid) == (cop == dbvmEqReference);
      return;
    case dbvmEqString + relEq:
    case dbvmEqString + relNe:
    case dbvmEqString + relGt:
    case dbvmEqString + relGe:
    case dbvmEqString + relLt:
    case dbvmEqString + relLe:
      dbExecute(n->operand[0], ctx, a);
      dbExecute(n->operand[1], ctx, b);
      r.ivalue = relation(cop - dbvmEqString, std::strcmp(text(a), text(b)));
      return;
    case dbvmBetweenString:
      dbExecute(n->operand[0], ctx, a);
      dbExecute(n->operand[1], ctx, b);
      r.ivalue = 0;
      if (std::strcmp(text(a), text(b)) >= 0) {
        dbExecute(n->operand[2], ctx, c);
        r.ivalue = std::strcmp(text(a), text(c)) <= 0;
      }
      return;
    case dbvmLikeString:
    case dbvmLikeEscapeString: {
      dbExecute(n->operand[0], ctx, a);
      dbExecute(n->operand[1], ctx, b);
      int escape = -1;
      // An empty escape string means no escape character (-1); otherwise its first byte is the
      // escape.
      if (cop == dbvmLikeEscapeString && n->operand[2]->svalue.str[0] != '\0') {
        escape = static_cast<unsigned char>(n->operand[2]->svalue.str[0]);
      }
      r.ivalue = cp950Like(text(a), text(b), escape);
      return;
    }
    case dbvmUpperString:
    case dbvmLowerString: {
      dbExecute(n->operand[0], ctx, a);
      // Case is changed in a copy held by ctx, so the source text in the row or constant is never
      // written.
      char* copy = ctx.allocate(a.str.size);
      std::memcpy(copy, a.str.base, a.str.size);
      if (cop == dbvmUpperString) {
        cp950Upper(copy, a.str.size - 1);
      } else {
        cp950Lower(copy, a.str.size - 1);
      }
      r.str.base = copy;
      r.str.size = a.str.size;
      return;
    }
    case dbvmIntToReference:
      dbExecute(n->operand[0], ctx, a);
      r.oid = static_cast<oid_t>(a.ivalue);
      return;
    case dbvmIntToReal:
      dbExecute(n->operand[0], ctx, a);
      r.fvalue = static_cast<double>(a.ivalue);
      return;
    case dbvmRealToInt:
      dbExecute(n->operand[0], ctx, a);
      r.ivalue = realToInt(a.fvalue);
      return;
    case dbvmIntToString:
    case dbvmRealToString: {
      dbExecute(n->operand[0], ctx, a);
      char buf[400];
      auto res = cop == dbvmIntToString ? std::to_chars(buf, buf + sizeof buf, a.ivalue)
                                        : std::to_chars(buf, buf + sizeof buf, a.fvalue, std::chars_format::fixed, 6);
      const std::size_t len = res.ec == std::errc() ? static_cast<std::size_t>(res.ptr - buf) : 0;
      char* copy = ctx.allocate(len + 1);
      std::memcpy(copy, buf, len);
      copy[len] = '\0';
      r.str.base = copy;
      r.str.size = len + 1;
      return;
    }
    case dbvmStringConcat: {
      dbExecute(n->operand[0], ctx, a);
      dbExecute(n->operand[1], ctx, b);
      // Both sizes count a terminator, so one is dropped: "ab" (3) plus "c" (2) gives 4 bytes,
      // "abc" and its zero.
      const std::size_t size = a.str.size + b.str.size - 1;
      char* copy = ctx.allocate(size);
      std::memcpy(copy, a.str.base, a.str.size - 1);
      std::memcpy(copy + a.str.size - 1, b.str.base, b.str.size);
      r.str.base = copy;
      r.str.size = size;
      return;
    }
    case dbvmDeref: {
      dbExecute(n->operand[0], ctx, a);
      if (a.oid == 0) {
        // While an ORDER BY key is computed, a null reference is not an error: NullKey unwinds to
        // dbCompareExpressionKey, which sorts it first.
        if (ctx.keyMode) throw NullKey{};
        fault(nullReference, nullptr, 0);
      }
      std::size_t size = 0;
      // The referenced row's size bounds every read made through the result.
      const byte* row = ctx.db.row(a.oid, size);
      r.addr = row;
      r.lo = row;
      r.hi = row + size;
      return;
    }
    case dbvmExists: {
      // Each clause owns a slot in ctx.exists holding its variable's current value, which
      // dbvmVariableIndex reads.
      auto& slot = ctx.exists[n->offs];
      slot.counter = 0;
      // Runs the body with the variable at 0, 1, 2 and so on until it is true (result 1), until
      // indexing with the variable runs off an array (result 0), or until too many rounds pass
      // without the variable being used as a subscript.
      for (;;) {
        slot.subscripted = false;
        try {
          dbExecute(n->operand[0], ctx, r);
        } catch (const ExistsExit& exit) {
          // An exit for another slot belongs to an enclosing clause and is passed on.
          if (exit.slot != n->offs) throw;
          r.ivalue = 0;
          return;
        }
        if (r.ivalue != 0) {
          r.ivalue = 1;
          return;
        }
        slot.counter += 1;
        // unsubscriptedRounds is kept on the context and is not reset by this clause.
        if (!slot.subscripted && ++ctx.unsubscriptedRounds >= dbInheritedAttribute::kExistsUnsubscriptedLimit) {
          r.ivalue = 0;
          return;
        }
      }
    }
    case dbvmVariableIndex:
      r.ivalue = ctx.exists[n->offs].counter;
      return;
    case dbvmVoid:
      r.ivalue = 1;
      return;
    default:
      // Any other code is not an instruction this evaluator knows, and is reported as a failed
      // check.
      unknownForm("instruction", int(n->cop));
  }
}

// Fetches the row by oid and evaluates the condition on it; any nonzero result counts as true, and
// faults propagate as dbException.
bool dbEvaluateCondition(const dbExprNode* condition, const dbRowReader& db, oid_t oid, oid_t firstRow,
                         oid_t lastRow, std::ptrdiff_t paramBase) {
  std::size_t size = 0;
  const byte* row = db.row(oid, size);
  dbInheritedAttribute ctx(db, row, size, oid, firstRow, lastRow, paramBase);
  Value result;
  dbExecute(condition, ctx, result);
  return result.ivalue != 0;
}

// Evaluates the key on rows a and b and orders them: negative when a sorts first, 0 when equal,
// positive otherwise.
int dbCompareExpressionKey(const dbExprNode* key, const dbRowReader& db, oid_t a, oid_t b, oid_t firstRow,
                           oid_t lastRow) {
  std::size_t sizeA = 0, sizeB = 0;
  const byte* rowA = db.row(a, sizeA);
  const byte* rowB = db.row(b, sizeB);
  // Key contexts run with row id 0 and keyMode set, so a null reference on the key's path throws
  // NullKey instead of faulting.
  dbInheritedAttribute ctxA(db, rowA, sizeA, 0, firstRow, lastRow);
  dbInheritedAttribute ctxB(db, rowB, sizeB, 0, firstRow, lastRow);
  ctxA.keyMode = ctxB.keyMode = true;
  Value va, vb;
  bool nullA = false, nullB = false;
  try {
    dbExecute(key, ctxA, va);
  } catch (const NullKey&) {
    nullA = true;
  }
  try {
    dbExecute(key, ctxB, vb);
  } catch (const NullKey&) {
    nullB = true;
  }
  // A null key sorts before any value, and two null keys are equal.
  if (nullA || nullB) return nullA == nullB ? 0 : nullA ? -1 : 1;
  switch (key->type) {
    case tpInteger: return compare3(va.ivalue, vb.ivalue);
    case tpBoolean: return compare3(va.ivalue != 0, vb.ivalue != 0);
    case tpReal:
      // A NaN sorts after every number, so the sort sees one fixed order.
      if (std::isnan(va.fvalue) || std::isnan(vb.fvalue))
        return std::isnan(va.fvalue) == std::isnan(vb.fvalue) ? 0 : std::isnan(va.fvalue) ? 1 : -1;
      return va.fvalue < vb.fvalue ? -1 : va.fvalue == vb.fvalue ? 0 : 1;
    // Strings order by byte value through strcmp.
    case tpString: return std::strcmp(va.str.base, vb.str.base);
    // Keys of any other type all compare equal.
    default: return 0;
  }
}
