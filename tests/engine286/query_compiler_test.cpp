/*
 * Checks the query compiler through the qtest helpers: a query, built from one text or from text
 * pieces and bound variables, is compiled against the Good, Kind or Ticket descriptor. The
 * resulting condition tree and ORDER BY keys are rendered to strings and compared with expected
 * renderings. Table-driven cases cover operator grouping, integer-to-real conversion, literal
 * folding, parameters, EXISTS, START FROM and FOLLOW BY, and the error text and character offset
 * of each failure. Failure cases also check that a failed compile leaves no compiled state or
 * order keys behind, and that a compiler reports again on each attempt.
 */
#include <gtest/gtest.h>

#include <string>

#include "query_fixture.h"

namespace {

using qtest::compile;
using qtest::dump;
using qtest::dumpOrder;
using qtest::Good;
using qtest::Kind;
using qtest::Ticket;

// Compiles a one-text condition against Good and renders its tree.
std::string tree(const char* text, const dbTableDescriptor& t = Good::dbDescriptor) {
  // Returns "error: " plus the message on failure, so a case that should compile shows the error
  // in the mismatch instead of a missing tree.
  dbQuery q(text);
  std::string error;
  if (!compile(q, t, &error)) return "error: " + error;
  return dump(q.tree);
}

// Each case pairs query text with the expected dump; cases that stop early show that text after a
// token which cannot continue is ignored, not reported.
TEST(QueryCompiler, TreeShapes) {
  struct Case {
    const char* text;
    const char* tree;
  } cases[] = {
      // AND and OR group to the right; AND binds tighter than OR.
      {"isHot=true and canSale=true and noStock=false",
       "and(bool=(isHot,true),and(bool=(canSale,true),bool=(noStock,false)))"},
      {"isHot=true or canSale=true and noStock=false", "or(bool=(isHot,true),and(bool=(canSale,true),bool=(noStock,false)))"},
      // Silent stop at a token that cannot continue the text.
      {"noStock=false canSale=false and totalQuantity>0", "bool=(noStock,false)"},
      {"bound=1 AND totalQuantity=2", "int=(bound,1)"},
      {"bound=1 = 2", "int=(bound,1)"},
      // Integers meet reals as reals: a literal converted in place.
      {"salePrice-averagePrice>=2", "real>=(subReal(salePrice,averagePrice),2r)"},
      {"totalQuantity>salePrice", "real>(real(totalQuantity),salePrice)"},
      // Unary minus and NOT on literals are folded.
      {"bound=-5", "int=(bound,-5)"},
      {"bound=not 0", "int=(bound,-1)"},
      {"not bound=1", "not(int=(bound,1))"},
      {"bound not between 1 and 3", "not(intBetween(bound,1,3))"},
      // An integer field IN a list of an integer and a real literal.
      {"bound in (1, 2.5)", "or(int=(bound,1),real=(real(bound),2.5r))"},
      {"bound in (1, 2, 3)", "or(or(int=(bound,1),int=(bound,2)),int=(bound,3))"},
      {"'ab' in name", "inString('ab',name)"},
      {"5 in codes", "inArray(5,codes)"},
      // Through a reference, and IS [NOT] NULL.
      {"category.name='x'", "str=(deref(category).name,'x')"},
      {"category is not null and category.cash=true", "and(not(isNull(category)),bool=(deref(category).cash,true))"},
      {"category!=null", "ref!=(category,null)"},
      {"category=8200", "ref=(category,ref(8200))"},
      {"name like 'a%' escape '\\'", "likeEscape(name,'a%','\\')"},
      {"upper(name)='AB'", "str=(upper(name),'AB')"},
      {"length(codes)>1", "int>(length(codes),1)"},
      {"name[0]=65", "int=(charAt(name,0),65)"},
      {"where bound=1", "int=(bound,1)"},
      {"", "void"},
      {"order by name", "void"},
  };
  // The source text is printed with each mismatch, since one test runs every case.
  for (const auto& c : cases) EXPECT_EQ(tree(c.text), c.tree) << c.text;
}

TEST(QueryCompiler, ProgramConditionsWithParameters) {
  // Conditions as the program writes them: text pieces and bound values.
  dbReference<Kind> kind(8200);
  // number and oid are passed by address and stay in scope across every compile in the loop.
  int4 number = 7;
  std::uint32_t oid = 8300;
  // An empty first text piece lets a case begin with a parameter; "$int4 <bound" then compiles to
  // int>(bound,$4), the relation mirrored.
  struct Case {
    std::vector<std::string> pieces;  // text, then "$ref", "$int4" or "$str:<text>" values
    const dbTableDescriptor* table;
    const char* tree;
  } cases[] = {
      {{"isHot=true and canSale=true and category=", "$ref"}, &Good::dbDescriptor,
       "and(bool=(isHot,true),and(bool=(canSale,true),ref=(category,$10)))"},
      {{"totalQuantity>0 and category=", "$ref"}, &Good::dbDescriptor,
       "and(int>(totalQuantity,0),ref=(category,$10))"},
      {{"noStock=false and bound>totalQuantity"}, &Good::dbDescriptor,
       "and(bool=(noStock,false),int>(bound,totalQuantity))"},
      {{"id=", "$str:A01"}, &Good::dbDescriptor, "str=(id,$8)"},
      {{"name like ", "$str:%x%"}, &Good::dbDescriptor, "like(name,$8)"},
      {{"averagePrice>=", "$int4"}, &Good::dbDescriptor, "real>=(averagePrice,real($4))"},
      {{"cancel=false and customer=", "$ref", "order by id desc"}, &Ticket::dbDescriptor,
       "and(bool=(cancel,false),ref=(customer,$10))"},
      {{"customer!=null and customer.cash=true"}, &Ticket::dbDescriptor,
       "and(ref!=(customer,null),bool=(deref(customer).cash,true))"},
      {{"id<201042374"}, &Ticket::dbDescriptor, "int<(id,201042374)"},
      {{"(transDate.stamp between", "$int4", "and", "$int4", ")"}, &Ticket::dbDescriptor,
       "intBetween(transDate.stamp,$4,$4)"},
      {{"cancel=false and transDate.year=", "$int4", "and transDate.month=", "$int4"}, &Ticket::dbDescriptor,
       "and(bool=(cancel,false),and(int=(transDate.year,$4),int=(transDate.month,$4)))"},
      {{"exists i:(saleItems[i].product=", "$ref", ")"}, &Ticket::dbDescriptor,
       "exists0(ref=(deref(at(saleItems,i0)).product,$10))"},
      // A parameter on the left is moved to the right and the relation mirrored.
      {{"", "$int4", "<bound"}, &Good::dbDescriptor, "int>(bound,$4)"},
      {{"", "$int4", ">=totalQuantity and ", "$int4", "=bound"}, &Good::dbDescriptor,
       "and(int<=(totalQuantity,$4),int=(bound,$4))"},
  };
  for (const auto& c : cases) {
    dbQuery q;
    std::vector<std::string> values;
    values.reserve(c.pieces.size());
    // label collects every piece with a trailing space, so a failure shows the whole condition as
    // the program built it.
    std::string label;
    for (const std::string& p : c.pieces) {
      label += p + " ";
      if (p == "$ref") {
        // Every "$ref" binds the same oid variable, typed by Kind's descriptor.
        q.appendReference(&oid, &Kind::dbDescriptor);
      } else if (p == "$int4") {
        q.appendInt4(&number);
      } else if (p.rfind("$str:", 0) == 0) {
        // substr(5) drops the five-character "$str:" prefix, so "$str:%x%" binds "%x%".
        q.bindText(p.substr(5));
      } else {
        q.appendText(p);
      }
    }
    std::string error;
    ASSERT_TRUE(compile(q, *c.table, &error)) << label << error;
    EXPECT_EQ(dump(q.tree), c.tree) << label;
  }
  (void)kind;
}

// dumpOrder renders a key as "field" when it is a plain field and "expr" otherwise: "length(codes)
// desc" gives "field codes desc", while category.name through a reference gives an expr.
TEST(QueryCompiler, OrderKeys) {
  struct Case {
    const char* text;
    const char* keys;
  } cases[] = {
      {"order by name", "field name"},
      {"order by name desc", "field name desc"},
      {"bound>0 order by totalQuantity desc, name", "field totalQuantity desc, field name"},
      {"order by (name desc)", "field name desc"},
      {"order by category.name", "expr deref(category).name"},
      {"order by length(codes) desc", "field codes desc"},
      {"order by salePrice-averagePrice", "expr subReal(salePrice,averagePrice)"},
  };
  for (const auto& c : cases) {
    dbQuery q(c.text);
    std::string error;
    ASSERT_TRUE(compile(q, Good::dbDescriptor, &error)) << c.text << error;
    EXPECT_EQ(dumpOrder(q), c.keys) << c.text;
  }
  dbQuery dated;
  // The key is built from separate text pieces and must compile like one text; the nested
  // transDate.stamp renders as "field stamp desc".
  dated.appendText("order by").appendText("transDate").appendText(".").appendText("stamp").appendText("desc");
  ASSERT_TRUE(compile(dated, Ticket::dbDescriptor));
  EXPECT_EQ(dumpOrder(dated), "field stamp desc");
  // Unlike stamp above, transDate.year renders as an expr, and the second key stays a plain field.
  dbQuery method("order by transDate.year, remark");
  ASSERT_TRUE(compile(method, Ticket::dbDescriptor));
  EXPECT_EQ(dumpOrder(method), "expr transDate.year, field remark");
}

// An EXISTS whose variable the body never uses compiles to the bare body. Used variables are
// numbered by nesting depth: outer i becomes exists0 with index i0, inner j becomes exists1 with
// i1.
TEST(QueryCompiler, ExistsWithoutItsVariableIsTheBody) {
  EXPECT_EQ(tree("exists i:(cancel=true)", Ticket::dbDescriptor), "bool=(cancel,true)");
  EXPECT_EQ(tree("exists i:(exists j:(saleItems[j].ordered>saleItems[i].quantity))", Ticket::dbDescriptor),
            "exists0(exists1(real>(deref(at(saleItems,i1)).ordered,deref(at(saleItems,i0)).quantity)))");
}

TEST(QueryCompiler, ErrorMessagesAndPositions) {
  struct Case {
    const char* text;
    const dbTableDescriptor* table;
    const char* error;
    int position;  // -1: not checked
  } cases[] = {
      {"bound in (1)", &Good::dbDescriptor, "List of expressions or array expected", 8},
      {"transDate", &Ticket::dbDescriptor, "'.' expected", -1},
      {"transDate.hour.x=1", &Ticket::dbDescriptor, "Left operand of '.' should be structure or reference", -1},
      {"nosuch=1", &Good::dbDescriptor, "Field not found", 0},
      {"bound=1 and nosuch=2", &Good::dbDescriptor, "Field not found", 12},
      {"category.nosuch=1", &Good::dbDescriptor, "Field not found", -1},
      {"bound", &Good::dbDescriptor, "Conditional expression should have boolean type\n", 0},
      {"+bound=1", &Good::dbDescriptor, "Using of unary plus operator has no sence", 0},
      {"bound=", &Good::dbDescriptor, "operands of relation operator should be of integer, real or string type", -1},
      {"bound=)", &Good::dbDescriptor, "operand expected", -1},
      {"name=1", &Good::dbDescriptor, "operands of relation operator should be of integer, real or string type", -1},
      {"name=1.5", &Good::dbDescriptor, "operands of relation operator should be of intger, real or string type", -1},
      {"category>null", &Good::dbDescriptor, "References can be checked only for equality", -1},
      {"canSale<true", &Good::dbDescriptor, "Boolean variables can be checked only for equality", -1},
      {"name-'a'='b'", &Good::dbDescriptor, "Operation - is not defined for strings", -1},
      {"name*2=1", &Good::dbDescriptor, "operands of arithmentic operator should be of integer or real type", -1},
      {"name*2.0=1", &Good::dbDescriptor, "operands of arithmetic operators should be of integer or real type", -1},
      {"2.0*name=1", &Good::dbDescriptor, "operands of arithmetic operator should be of integer or real type", -1},
      {"name like 1", &Good::dbDescriptor, "operands of LIKE operator should be of string type", -1},
      {"name like 'a' escape 1", &Good::dbDescriptor, "String literal espected after ESCAPE", -1},
      {"bound between 1 or 2", &Good::dbDescriptor, "AND expected", -1},
      {"name between 1 and 2", &Good::dbDescriptor, "operands of BETWEEN operator should be of integer, real or string type", -1},
      {"name between 1.0 and 2", &Good::dbDescriptor, "operand of BETWEEN operator should be of integer, real or string type", -1},
      {"bound in name", &Good::dbDescriptor, "Left operand of IN expression hasn't string type", -1},
      {"name in codes", &Good::dbDescriptor, "Type of selective expression of IN operator doesn't match type of the array", -1},
      {"bound in (1, 'a')", &Good::dbDescriptor, "Expression 2 in right part of IN operator have incompatible type", -1},
      {"name is null", &Good::dbDescriptor, "IS [NOT] NULL predicate can be applied only to references", -1},
      {"category is 1", &Good::dbDescriptor, "[NOT] NULL expected", -1},
      {"category is not 1", &Good::dbDescriptor, "NULL expected", -1},
      {"bound not = 1", &Good::dbDescriptor, "LIKE, BETWEEN or IN expected", -1},
      {"not name", &Good::dbDescriptor, "NOT operator can be applied only to integer or boolean expressions", -1},
      {"-name='a'", &Good::dbDescriptor, "Unary minus can be applied only to integer or real expressions", -1},
      {"bound=1 or name", &Good::dbDescriptor, "Bad operands for OR operator", -1},
      {"bound=1 and name", &Good::dbDescriptor, "Bad operands for AND operator", -1},
      {"length(bound)=1", &Good::dbDescriptor, "LENGTH function is defined only for arrays and strings", -1},
      {"lower(bound)='a'", &Good::dbDescriptor, "LOWER function can be applied only to string argument", -1},
      {"upper(bound)='a'", &Good::dbDescriptor, "UPPER function can be applied only to string argument", -1},
      {"abs(name)=1", &Good::dbDescriptor, "ABS function can be applied only to integer or real expression", -1},
      {"integer(bound)=1", &Good::dbDescriptor, "INTEGER function can be applied only to expression of real type", -1},
      {"real(salePrice)=1", &Good::dbDescriptor, "REAL function can be applied only to expression of integer type", -1},
      {"string(name)='1'", &Good::dbDescriptor, "STRING function can be applied only to integer or real expression", -1},
      {"bound[0]=1", &Good::dbDescriptor, "Index can be applied only to arrays", -1},
      {"codes['a']=1", &Good::dbDescriptor, "Index should have integer type", -1},
      {"codes[0=1", &Good::dbDescriptor, "']' expected", -1},
      {"category.=1", &Good::dbDescriptor, "identifier expected", -1},
      {"exists :(bound=1)", &Good::dbDescriptor, "Free variable name expected", -1},
      {"exists i (bound=1)", &Good::dbDescriptor, "':' expected", -1},
      {"exists i:(bound)", &Good::dbDescriptor, "Expresion in EXISTS clause should be of boolean type", -1},
      {"exists a:exists b:exists c:exists d:(a+b+c+d=0)", &Good::dbDescriptor, "Too many nested EXISTS clauses\n", -1},
      {"(bound=1", &Good::dbDescriptor, "')' expected", -1},
      {"order name", &Good::dbDescriptor, "BY expected after ORDER", -1},
      {"order by name)", &Good::dbDescriptor, "Unbalanced parentheses ", -1},
      {"order by codes", &Good::dbDescriptor, "Expressions in ORDER BY part should have scalar type", -1},
      {"start first", &Good::dbDescriptor, "FROM expected after START", -1},
      {"start from 1", &Good::dbDescriptor, "FIRST, LAST or reference varaible expected", -1},
      {"start from first follow name", &Good::dbDescriptor, "BY expected after FOLLOW", -1},
      {"start from first follow by 1", &Good::dbDescriptor, "Field name expected", -1},
      {"start from first follow by nosuch", &Good::dbDescriptor, "Field not found", -1},
      {"start from first follow by category", &Good::dbDescriptor,
       "Follow field should be of compatibale reference or array of reference type", -1},
      {"name='it''s' or name='x", &Good::dbDescriptor, "Unterminated character constant", -1},
  };
  for (const auto& c : cases) {
    dbQuery q(c.text);
    std::string error;
    // Starts at -1, and the offset is compared only for cases whose expected position is not -1.
    int position = -1;
    EXPECT_FALSE(compile(q, *c.table, &error, &position)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
    if (c.position >= 0) {
      EXPECT_EQ(position, c.position) << c.text;
    }
    // Every failed compile must leave the query uncompiled and with no order keys.
    EXPECT_FALSE(q.compiled()) << c.text;
    EXPECT_EQ(q.order, nullptr) << c.text;
  }
}

// An error points where the operand at fault began: the right operand of a
// relation, IN, LIKE or arithmetic operator when the left one has a fitting
// type, the left one otherwise; never before a leading "where".
TEST(QueryCompiler, ErrorPositionIsTheOperandAtFault) {
  // Offsets count characters from the start of the text: "name=1" reports 5 where the literal
  // begins, since the string on the left fits a relation; "codes=1" reports 0, the array on the
  // left being at fault; "where nosuch=1" reports 6, past the "where ".
  struct Case {
    const char* text;
    const char* error;
    int position;
  } cases[] = {
      {"bound in (1)", "List of expressions or array expected", 8},
      {"bound in (1, 'a')", "Expression 2 in right part of IN operator have incompatible type", 8},
      {"bound in name", "Left operand of IN expression hasn't string type", 0},
      {"bound=1 and name in codes", "Type of selective expression of IN operator doesn't match type of the array", 11},
      {"name=1", "operands of relation operator should be of integer, real or string type", 5},
      {"codes=1", "operands of relation operator should be of integer, real or string type", 0},
      {"name=1.5", "operands of relation operator should be of intger, real or string type", 0},
      {"bound=1.5 and 1.5=name", "operands of relation operator should be of intger, real or string type", 18},
      {"bound=1 and category>null", "References can be checked only for equality", 11},
      {"name like 1", "operands of LIKE operator should be of string type", 9},
      {"bound like 'a'", "operands of LIKE operator should be of string type", 0},
      {"name between 1 and 2", "operands of BETWEEN operator should be of integer, real or string type", 12},
      {"name between 'a' and 2", "operands of BETWEEN operator should be of integer, real or string type", 20},
      {"bound between 1.0 and name", "operand of BETWEEN operator should be of integer, real or string type", 21},
      {"name*2=1", "operands of arithmentic operator should be of integer or real type", 0},
      {"2*name=1", "operands of arithmentic operator should be of integer or real type", 2},
      {"name+1='a'", "operands of arithmentic operator should be of integer or real type", 5},
      {"name*2.0=1", "operands of arithmetic operators should be of integer or real type", 0},
      {"2.0*name=1", "operands of arithmetic operator should be of integer or real type", 4},
      {"where nosuch=1", "Field not found", 6},
      {"where name in codes", "Type of selective expression of IN operator doesn't match type of the array", 5},
      {"order by codes", "Expressions in ORDER BY part should have scalar type", 9},
      {"order by name, (codes)", "Expressions in ORDER BY part should have scalar type", 16},
  };
  // Unlike the test above, every case here checks its offset.
  for (const auto& c : cases) {
    dbQuery q(c.text);
    std::string error;
    int position = -1;
    EXPECT_FALSE(compile(q, Good::dbDescriptor, &error, &position)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
    EXPECT_EQ(position, c.position) << c.text;
  }
}

TEST(QueryCompiler, StartPartChecksTheReferencedTable) {
  // A START FROM reference is accepted only when its descriptor matches the queried table.
  std::uint32_t here = 8200;
  dbQuery ok;
  ok.appendText("start from").appendReference(&here, &Good::dbDescriptor);
  EXPECT_TRUE(compile(ok, Good::dbDescriptor));
  // A bound reference variable sets startReference, not startFirst or startLast.
  EXPECT_EQ(ok.startFrom, dbCompiledQuery::startReference);
  dbQuery other;
  other.appendText("start from").appendReference(&here, &Kind::dbDescriptor);
  std::string error;
  EXPECT_FALSE(compile(other, Good::dbDescriptor, &error));
  EXPECT_EQ(error, "Incompatiable type of reference variable");
  int4 n = 1;
  dbQuery wrong;
  // A bound integer after START FROM is refused with its own message.
  wrong.appendText("start from").appendInt4(&n);
  EXPECT_FALSE(compile(wrong, Good::dbDescriptor, &error));
  EXPECT_EQ(error, "Reference or array of reference variable expected");
}

// The FOLLOW BY list comes out in reverse of the text: "parent, parts" gives parts first, then
// parent, then the end of the list.
TEST(QueryCompiler, FollowByFieldsInReverseTextOrder) {
  dbQuery q("canSale=true start from last follow by parent, parts order by name");
  ASSERT_TRUE(compile(q, Good::dbDescriptor));
  EXPECT_EQ(q.startFrom, dbCompiledQuery::startLast);
  ASSERT_NE(q.follow, nullptr);
  EXPECT_STREQ(q.follow->field->name, "parts");
  ASSERT_NE(q.follow->next, nullptr);
  EXPECT_STREQ(q.follow->next->field->name, "parent");
  EXPECT_EQ(q.follow->next->next, nullptr);
  EXPECT_EQ(dumpOrder(q), "field name");
}

// The same compiler reports through errorSink on each failing attempt, so two failures give two
// reports and lastError keeps the message. After assignText replaces the text, the same compiler
// succeeds and records the table in the query.
TEST(QueryCompiler, FailedCompileReportsAgainOnTheNextAttempt) {
  dbQuery q("nosuch=1 order by name");
  int reports = 0;
  dbQueryCompiler compiler;
  compiler.errorSink = [&](const char*, int) { reports += 1; };
  EXPECT_FALSE(compiler.compile(&Good::dbDescriptor, q));
  EXPECT_FALSE(compiler.compile(&Good::dbDescriptor, q));
  EXPECT_EQ(reports, 2);
  EXPECT_EQ(compiler.lastError, "Field not found");
  q.assignText("bound=1 order by name");
  EXPECT_TRUE(compiler.compile(&Good::dbDescriptor, q));
  EXPECT_EQ(q.table, &Good::dbDescriptor);
}

TEST(QueryCompiler, DeepNestingIsRefusedNotACrash) {
  // 5000 nested parentheses must be refused with a message; the run of 5000 unary minus signs only
  // has to fail, its message is not checked.
  std::string deep = std::string(5000, '(') + "bound=1" + std::string(5000, ')');
  std::string error;
  dbQuery q(deep.c_str());
  EXPECT_FALSE(compile(q, Good::dbDescriptor, &error));
  EXPECT_EQ(error, "Expression is too deeply nested");
  std::string minus = "bound=" + std::string(5000, '-') + "1";
  dbQuery m(minus.c_str());
  EXPECT_FALSE(compile(m, Good::dbDescriptor, &error));
}

}  // namespace
