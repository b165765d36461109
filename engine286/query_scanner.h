#pragma once
// dbQueryScanner: splits the elements of a dbQuery into the tokens of the
// condition language.
//
// A text element is read byte by byte up to its terminating zero, then the next
// element is taken; a parameter element is one token by itself; after the last
// element comes tknEof. Names are looked up in dbSymbolTable: a keyword yields
// its own token (lower case only), anything else tknIdent. The scanner does not
// depend on the process locale.
//
// Errors are thrown as dbQuerySyntaxError carrying the message and the column
// within the current line of the current text element; only the compiler
// catches it.

#include <cstdint>
#include <span>
#include <string>

#include "engine286/query.h"

enum dbToken : int {
  tknIdent = 0,
  tknLpar, tknRpar, tknLbr, tknRbr, tknDot, tknComma, tknCol,
  tknPower, tknAdd, tknSub, tknMul, tknDiv,
  tknEq, tknNe, tknGt, tknGe, tknLt, tknLe,
  tknIconst, tknFconst, tknSconst, tknVar, tknEof,
  // keywords
  tknAll, tknAbs, tknAnd, tknAsc, tknBetween, tknBy, tknCurrent, tknDesc, tknEscape, tknExists,
  tknFirst, tknFalse, tknFollow, tknFrom, tknIn, tknIs, tknInteger, tknInsert, tknInto, tknLast,
  tknLength, tknLike, tknLower, tknNot, tknNull, tknOr, tknOrder, tknReal, tknSelect, tknStart,
  tknString, tknTable, tknTrue, tknUpper, tknWhere,
};

struct dbQuerySyntaxError {
  std::string message;
  int position;
};

class dbQueryScanner {
 public:
  struct Keyword {
    const char* name;
    int token;
  };
  // The 35 keywords of the language.
  static std::span<const Keyword> keywords();

  static constexpr std::size_t kMaxNameLength = 4096;
  static constexpr std::size_t kMaxStringLength = 4096;

  void start(const dbQueryElement* first, int positionOffset);

  // The next token: a pushed-back token first.
  int scan();
  void unget(int token) {
    pushedBack_ = true;
    pushed_ = token;
  }

  // Throws dbQuerySyntaxError. `position` is where the offending operand began,
  // or -1 for "just before the current position".
  [[noreturn]] void fail(std::string message, int position = -1) const;

  // The position where the next token may begin in the current text element
  // (the start of a pushed-back token).
  int position() const { return pushedBack_ ? tokenStart_ : pos_; }
  // Where the last token read from a text element began.
  int tokenStart() const { return tokenStart_; }
  // Marks the current position as the start of the condition proper (after a
  // leading "where").
  void markFirstPosition() { firstPos_ = pos_; }

  // Values of the last token of each kind.
  std::int64_t ivalue = 0;
  double fvalue = 0;
  std::string svalue;           // a string literal, without quotes, doubled quotes folded
  const char* name = nullptr;   // interned identifier, or null when no table knows it
  std::string nameText;         // the identifier as written
  const dbQueryElement* var = nullptr;  // the parameter element of the last tknVar

 private:
  int scanInElement();

  const dbQueryElement* elem_ = nullptr;
  const char* text_ = nullptr;  // current text element, null when at a parameter or the end
  int pos_ = 0;
  int tokenStart_ = 0;
  int firstPos_ = 0;
  int offset_ = 0;
  bool pushedBack_ = false;
  int pushed_ = 0;
};
