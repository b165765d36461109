/*
 * Drives dbQueryScanner over single-text and multi-element queries. It checks the tokens, the
 * values left in ivalue, fvalue and svalue, and the syntax errors thrown. start must be given the
 * query's first element before scan is called, and scan then returns one token per call until
 * tknEof. Errors arrive as dbQuerySyntaxError carrying a message and a position.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>
#include <vector>

#include "engine286/query.h"
#include "engine286/query_scanner.h"

namespace {

// Every token of a one-text query, or the error text and position.
struct Scanned {
  std::vector<int> tokens;
  std::string error;
  int position = -1;
};

Scanned scanAll(dbQuery& q, dbQueryScanner& sc) {
  Scanned out;
  sc.start(q.first(), 0);
  try {
    // A syntax error ends the loop; tokens scanned before it stay in the result next to the
    // message.
    for (int t = sc.scan(); t != tknEof; t = sc.scan()) out.tokens.push_back(t);
  } catch (const dbQuerySyntaxError& e) {
    out.error = e.message;
    out.position = e.position;
  }
  return out;
}

Scanned scanText(const char* text) {
  dbQuery q(text);
  dbQueryScanner sc;
  return scanAll(q, sc);
}

TEST(QueryScanner, TokensOfEachSpelling) {
  struct Case {
    // "||" scans as tknAdd like "+", and "!=" and "<>" give the same token. Uppercase "AND" and
    // "Or" come out as identifiers. "--" starts a comment running to the newline, yet "a-1" gives
    // a minus.
    const char* text;
    std::vector<int> tokens;
  } cases[] = {
      {"( ) [ ] . , :", {tknLpar, tknRpar, tknLbr, tknRbr, tknDot, tknComma, tknCol}},
      {"+ - * / ^ ||", {tknAdd, tknSub, tknMul, tknDiv, tknPower, tknAdd}},
      {"= != <> < <= > >=", {tknEq, tknNe, tknNe, tknLt, tknLe, tknGt, tknGe}},
      {"and AND or Or order by desc", {tknAnd, tknIdent, tknOr, tknIdent, tknOrder, tknBy, tknDesc}},
      {"x--comment to the end\n=1", {tknIdent, tknEq, tknIconst}},
      {"a-1", {tknIdent, tknSub, tknIconst}},
      {"$a_1 _b", {tknIdent, tknIdent}},
      {"\t\r\n\v\f", {}},
      {"", {}},
  };
  // Whitespace alone and the empty text both give no tokens and no error.
  for (const auto& c : cases) {
    Scanned s = scanText(c.text);
    EXPECT_EQ(s.error, "") << c.text;
    EXPECT_EQ(s.tokens, c.tokens) << c.text;
  }
}

TEST(QueryScanner, AllKeywordsInLowerCaseOnly) {
  // The keyword table has exactly 35 entries. Each must scan as its own token, while the same word
  // in uppercase is a plain identifier.
  ASSERT_EQ(dbQueryScanner::keywords().size(), 35u);
  for (const auto& k : dbQueryScanner::keywords()) {
    Scanned s = scanText(k.name);
    EXPECT_EQ(s.tokens, std::vector<int>{k.token}) << k.name;
    std::string upper = k.name;
    // Each letter is moved from lowercase to uppercase by its distance from 'a', so "by" becomes
    // "BY".
    for (char& ch : upper) ch = static_cast<char>(ch - 'a' + 'A');
    EXPECT_EQ(scanText(upper.c_str()).tokens, std::vector<int>{tknIdent}) << upper;
  }
}

TEST(QueryScanner, NumberLiterals) {
  dbQueryScanner sc;
  struct Case {
    const char* text;
    int token;
    // "9223372036854775807" is the largest integer accepted, while twenty nines give "Bad integer
    // constant" below. "3." with no digits after the point is still real, and 1e999 and 1e-999
    // yield HUGE_VAL and 0.
    long long ivalue;
    double fvalue;
  } cases[] = {
      {"201042374", tknIconst, 201042374, 0},
      {"9223372036854775807", tknIconst, 9223372036854775807LL, 0},
      {"0012", tknIconst, 12, 0},
      {"1.5", tknFconst, 0, 1.5},
      {"2e3", tknFconst, 0, 2000},
      {"7.25E-2", tknFconst, 0, 0.0725},
      {"3.", tknFconst, 0, 3.0},
      // Beyond the range of a double, as the C conversion reads it.
      {"1e999", tknFconst, 0, HUGE_VAL},
      {"1e-999", tknFconst, 0, 0.0},
  };
  for (const auto& c : cases) {
    dbQuery q(c.text);
    sc.start(q.first(), 0);
    ASSERT_EQ(sc.scan(), c.token) << c.text;
    if (c.token == tknIconst) {
      EXPECT_EQ(sc.ivalue, c.ivalue) << c.text;
    } else {
      EXPECT_DOUBLE_EQ(sc.fvalue, c.fvalue) << c.text;
    }
    // Each literal must be the whole text, so the second scan must reach the end.
    EXPECT_EQ(sc.scan(), tknEof) << c.text;
  }
}

TEST(QueryScanner, DecimalCommaLocaleChangesNothing) {
  const char* old = std::setlocale(LC_ALL, nullptr);
  std::string saved = old != nullptr ? old : "C";
  if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) GTEST_SKIP() << "no de_DE locale";
  // "2,5" scans as an integer, a comma and an integer, so the locale's decimal comma never joins
  // numbers.
  dbQuery q("1.25 2,5");
  dbQueryScanner sc;
  sc.start(q.first(), 0);
  EXPECT_EQ(sc.scan(), tknFconst);
  EXPECT_DOUBLE_EQ(sc.fvalue, 1.25);
  EXPECT_EQ(sc.scan(), tknIconst);
  EXPECT_EQ(sc.scan(), tknComma);
  EXPECT_EQ(sc.scan(), tknIconst);
  std::setlocale(LC_ALL, saved.c_str());
}

TEST(QueryScanner, StringLiterals) {
  dbQueryScanner sc;
  struct Case {
    const char* text;
    // Two quotes inside a string stand for one quote, and high bytes are copied unchanged into
    // svalue.
    std::string value;
  } cases[] = {
      {"'abc'", "abc"},
      {"''", ""},
      {"'it''s'", "it's"},
      {"''''", "'"},
      {"'\xA4\xA4\xA4\xE5'", "\xA4\xA4\xA4\xE5"},
  };
  for (const auto& c : cases) {
    dbQuery q(c.text);
    sc.start(q.first(), 0);
    ASSERT_EQ(sc.scan(), tknSconst) << c.text;
    EXPECT_EQ(sc.svalue, c.value) << c.text;
  }
  // 4096 characters between the quotes is the longest accepted; one more raises the error.
  std::string limit = "'" + std::string(4096, 'x') + "'";
  EXPECT_EQ(scanText(limit.c_str()).error, "");
  std::string over = "'" + std::string(4097, 'x') + "'";
  EXPECT_EQ(scanText(over.c_str()).error, "String constant too long");
}

TEST(QueryScanner, ErrorsWithTheirPositions) {
  struct Case {
    const char* text;
    // Positions are columns within the current line. In "a=1\n  b # c" the "#" is byte 8 of the
    // text but is reported at 4, counted from just after the newline.
    const char* error;
    int position;
  } cases[] = {
      {"name='abc", "Unterminated character constant", 8},
      {"a ! b", "Invalid token '!'", 2},
      {"a | b", "Invalid token '|'", 2},
      {"name=\xA4\xA4", "Invalid symbol", 5},
      {"x # 1", "Invalid symbol", 2},
      {"a=1\n  b # c", "Invalid symbol", 4},
      {"99999999999999999999", "Bad integer constant", 0},
  };
  for (const auto& c : cases) {
    Scanned s = scanText(c.text);
    EXPECT_EQ(s.error, c.error) << c.text;
    EXPECT_EQ(s.position, c.position) << c.text;
  }
  // Names have the same 4096-character limit as string constants.
  std::string longName(4097, 'n');
  EXPECT_EQ(scanText(longName.c_str()).error, "Name too long");
  EXPECT_EQ(scanText(std::string(4096, 'n').c_str()).error, "");
}

TEST(QueryScanner, ElementsAreSeparateTokens) {
  // "between", a parameter and "and" as separate elements need no blanks, and
  // a token never joins two text elements.
  std::int32_t from = 1, to = 2;
  dbQuery q;
  q.appendText("stamp between").appendInt4(&from).appendText("and").appendInt4(&to);
  // "or" and "der" are separate elements, so they scan as tknOr and an identifier and never as
  // "order". In the same way, between, and, and the int4 parameters (tknVar) need no blanks around
  // them.
  q.appendText("or").appendText("der");
  dbQueryScanner sc;
  Scanned s = scanAll(q, sc);
  EXPECT_EQ(s.tokens, (std::vector<int>{tknIdent, tknBetween, tknVar, tknAnd, tknVar, tknOr, tknIdent}));
}

}  // namespace
