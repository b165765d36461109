/*
 * Splits a query's element chain into tokens. scan walks the elements: it hands back each
 * parameter element as tknVar and passes each text element to scanInElement. scanInElement skips
 * blanks and "--" comments, then reads punctuation, operators, quoted strings, numbers and names.
 * Keywords are resolved through dbSymbolTable, and numbers through std::from_chars, with strtod_l
 * under a fixed C locale for reals out of range. Each newline resets offset_ and firstPos_, so
 * fail reports a column within the current line; every error leaves through fail as a thrown
 * dbQuerySyntaxError.
 */
#include "engine286/query_scanner.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

#include <locale.h>

#include "engine286/symbol_table.h"

namespace {

// Served by keywords(). Every name is lower case, so the symbol table only matches keywords
// written in lower case.
const dbQueryScanner::Keyword kKeywords[] = {
    {"all", tknAll},       {"abs", tknAbs},         {"and", tknAnd},         {"asc", tknAsc},
    {"between", tknBetween}, {"by", tknBy},         {"current", tknCurrent}, {"desc", tknDesc},
    {"escape", tknEscape}, {"exists", tknExists},   {"first", tknFirst},     {"false", tknFalse},
    {"follow", tknFollow}, {"from", tknFrom},       {"in", tknIn},           {"is", tknIs},
    {"integer", tknInteger}, {"insert", tknInsert}, {"into", tknInto},       {"last", tknLast},
    {"length", tknLength}, {"like", tknLike},       {"lower", tknLower},     {"not", tknNot},
    {"null", tknNull},     {"or", tknOr},           {"order", tknOrder},     {"real", tknReal},
    {"select", tknSelect}, {"start", tknStart},     {"string", tknString},   {"table", tknTable},
    {"true", tknTrue},     {"upper", tknUpper},     {"where", tknWhere},
};

// The bytes the C locale's isspace accepts; fixed so that no locale changes them.
bool isSpace(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool isNameStart(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '$' || c == '_';
}
bool isNameChar(unsigned char c) { return isNameStart(c) || isDigit(c); }

// Built on the first call and kept for the life of the process. The local static makes its
// initialisation thread-safe; only the out-of-range real conversion uses it.
locale_t cLocale() {
  static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t{});
  return c;
}

}  // namespace

std::span<const dbQueryScanner::Keyword> dbQueryScanner::keywords() { return kKeywords; }

// When the first element is a parameter, text_ stays null and the first scan returns it as tknVar.
void dbQueryScanner::start(const dbQueryElement* first, int positionOffset) {
  elem_ = first;
  text_ = (first != nullptr && first->kind == dbqText) ? static_cast<const char*>(first->ptr) : nullptr;
  pos_ = 0;
  firstPos_ = 0;
  offset_ = positionOffset;
  pushedBack_ = false;
  var = nullptr;
}

// Without a position, the error points at the last byte read, pos_ - 1, clamped to 0. A given
// position is raised to at least firstPos_. Then offset_ turns it into a column: a newline at
// index 10 leaves offset_ = -11, so position 14 is reported as 3.
void dbQueryScanner::fail(std::string message, int position) const {
  int p = position;
  if (p < 0) {
    p = pos_ - 1;
    if (p < 0) p = 0;
  } else if (p < firstPos_) {
    p = firstPos_;
  }
  if (p + offset_ >= 0) p += offset_;
  throw dbQuerySyntaxError{std::move(message), p};
}

// A parameter element is one token: tokenStart_ is reset to 0, var records it, and the next
// element's text is loaded before tknVar returns. A text element that yields no more tokens,
// including an empty one, is passed over.
int dbQueryScanner::scan() {
  if (pushedBack_) {
    pushedBack_ = false;
    return pushed_;
  }
  while (elem_ != nullptr) {
    if (elem_->kind != dbqText) {
      tokenStart_ = 0;
      var = elem_;
      elem_ = elem_->next;
      text_ = (elem_ != nullptr && elem_->kind == dbqText) ? static_cast<const char*>(elem_->ptr) : nullptr;
      pos_ = 0;
      return tknVar;
    }
    int token = scanInElement();
    if (token >= 0) return token;
    // End of this text element: go on with the next one.
    elem_ = elem_->next;
    text_ = (elem_ != nullptr && elem_->kind == dbqText) ? static_cast<const char*>(elem_->ptr) : nullptr;
    pos_ = 0;
  }
  return tknEof;
}

// The next token of the current text element, or -1 at its end.
int dbQueryScanner::scanInElement() {
  // Skips blanks and comments until a byte that starts a token, or the terminating zero.
  const char* s = text_;
  for (;;) {
    unsigned char c = static_cast<unsigned char>(s[pos_]);
    if (c == '\0') return -1;
    if (isSpace(c)) {
      pos_ += 1;
      // Makes later positions count from the byte after the newline. The start mark set by
      // markFirstPosition belongs to an earlier line, so it is dropped.
      if (c == '\n') {
        offset_ = -pos_;
        firstPos_ = 0;
      }
      continue;
    }
    // A single '-' falls through and becomes tknSub. The newline is left unread, so the branch
    // above still resets the column.
    if (c == '-' && s[pos_ + 1] == '-') {  // comment up to the end of the line or element
      while (s[pos_] != '\0' && s[pos_] != '\n') pos_ += 1;
      continue;
    }
    break;
  }
  tokenStart_ = pos_;
  unsigned char c = static_cast<unsigned char>(s[pos_++]);
  switch (c) {
    case '(': return tknLpar;
    case ')': return tknRpar;
    case '[': return tknLbr;
    case ']': return tknRbr;
    case '.': return tknDot;
    case ',': return tknComma;
    case ':': return tknCol;
    case '+': return tknAdd;
    case '-': return tknSub;
    case '*': return tknMul;
    case '/': return tknDiv;
    case '^': return tknPower;
    case '=': return tknEq;
    // "||" is returned as tknAdd, so concatenation is parsed as addition. fail never returns, so
    // no case falls into the next.
    case '|':
      if (s[pos_] == '|') {
        pos_ += 1;
        return tknAdd;
      }
      fail("Invalid token '|'");
    case '!':
      if (s[pos_] == '=') {
        pos_ += 1;
        return tknNe;
      }
      fail("Invalid token '!'");
    // "<>" is a second spelling of tknNe.
    case '<':
      if (s[pos_] == '=') {
        pos_ += 1;
        return tknLe;
      }
      if (s[pos_] == '>') {
        pos_ += 1;
        return tknNe;
      }
      return tknLt;
    case '>':
      if (s[pos_] == '=') {
        pos_ += 1;
        return tknGe;
      }
      return tknGt;
    // A doubled quote stands for one quote and the string goes on; a quote followed by anything
    // else ends it. For example 'it''s' gives it's. The length is checked before each byte is
    // stored.
    case '\'': {
      svalue.clear();
      for (;;) {
        char b = s[pos_];
        if (b == '\0') fail("Unterminated character constant");
        pos_ += 1;
        if (b == '\'') {
          if (s[pos_] != '\'') break;
          pos_ += 1;
        }
        if (svalue.size() >= kMaxStringLength) fail("String constant too long");
        svalue.push_back(b);
      }
      return tknSconst;
    }
    default:
      break;
  }
  // The text is read as a real when the digits are followed by '.', 'e' or 'E'. from_chars then
  // reads from the first digit to the end of the element, taking the fraction and the exponent,
  // and pos_ is set to where it stopped. For example "12.5" gives 12.5 as tknFconst.
  if (isDigit(c)) {
    const int begin = pos_ - 1;
    int end = begin;
    while (isDigit(static_cast<unsigned char>(s[end]))) end += 1;
    if (s[end] == '.' || s[end] == 'e' || s[end] == 'E') {
      // Read as a C-locale floating point number from the first digit.
      auto r = std::from_chars(s + begin, s + std::strlen(s), fvalue, std::chars_format::general);
      // On this error from_chars leaves fvalue unchanged, so it is computed again. r.ptr still
      // marks the end of the number.
      if (r.ec == std::errc::result_out_of_range) {
        // Like the C conversion: an infinity when too large, zero (or the
        // nearest tiny value) when too small.
        fvalue = strtod_l(s + begin, nullptr, cLocale());
      } else if (r.ec != std::errc()) {
        fail("Bad floating point constant");
      }
      pos_ = static_cast<int>(r.ptr - s);
      return tknFconst;
    }
    // Plain digits only. A value past the int64 range, such as 9223372036854775808, fails.
    auto r = std::from_chars(s + begin, s + end, ivalue);
    if (r.ec != std::errc()) fail("Bad integer constant");
    pos_ = end;
    return tknIconst;
  }
  // A name starts with a letter, '$' or '_' and then may also take digits. pos_ is moved before
  // failing, so the error points into the overlong name.
  if (isNameStart(c)) {
    const int begin = pos_ - 1;
    int end = pos_;
    while (isNameChar(static_cast<unsigned char>(s[end]))) {
      end += 1;
      if (static_cast<std::size_t>(end - begin) > kMaxNameLength) {
        pos_ = end;
        fail("Name too long");
      }
    }
    pos_ = end;
    nameText.assign(s + begin, static_cast<std::size_t>(end - begin));
    int token = tknIdent;
    // find may replace the token with a keyword's token. A null result always gives tknIdent.
    name = dbSymbolTable::find(nameText.data(), nameText.size(), token);
    if (name == nullptr) token = tknIdent;
    return token;
  }
  // Any other byte, for example '#' or a byte above 127, ends the scan with an error.
  fail("Invalid symbol");
}
