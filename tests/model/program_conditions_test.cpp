// Every condition text the program writes, compiled against the program's own
// record types, with the tree shape checked where the grouping, the parameters
// or the order keys matter.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine286/query_compiler.h"
#include "model/cash.h"
#include "model/col_width.h"
#include "model/customer.h"
#include "model/customer_category.h"
#include "model/employee.h"
#include "model/expense.h"
#include "model/option.h"
#include "model/option_category.h"
#include "model/package.h"
#include "model/package_category.h"
#include "model/product.h"
#include "model/product_category.h"
#include "model/purchase_item.h"
#include "model/purchase_order.h"
#include "model/sale_item.h"
#include "model/sale_order.h"
#include "model/stock.h"
#include "model/supplier.h"
#include "model/unit.h"
#include "query_dump.h"

namespace {

// One piece of a query: condition text, typed text joined into the text, or a
// bound value.
struct Piece {
  // Text pieces are joined with their text neighbours. Reference and int4Value pieces bind a
  // member of `Bound`. periodGroup and dateOrderDesc append a parenthesised fragment.
  enum Kind { text, reference, int4Value, periodGroup, dateOrderDesc } kind;
  std::string value;
  // Only reference pieces set this, as the table the bound reference points into.
  const dbTableDescriptor* table = nullptr;
};
// Short constructors used to keep the case table below readable.
Piece T(std::string s) { return {Piece::text, std::move(s)}; }
Piece R(const dbTableDescriptor& t) { return {Piece::reference, "", &t}; }
Piece I() { return {Piece::int4Value, ""}; }
Piece Period() { return {Piece::periodGroup, ""}; }
Piece DateDesc() { return {Piece::dateOrderDesc, ""}; }

// The query binds the addresses of these members, not their values. Each case therefore builds its
// own `Bound`, which must stay alive while that query is compiled.
struct Bound {
  std::uint32_t ref = 8200;
  int4 number = 3;
  int4 from = 0, to = 86400;
};

// Neighbouring texts are joined into one text, as the windows join typed text.
void build(dbQuery& q, const std::vector<Piece>& pieces, Bound& b) {
  // `pending` gathers consecutive text pieces, so T("id='"), T("A001"), T("'") reach the query as
  // one `appendText("id='A001'")`.
  std::string pending;
  bool hasText = false;
  auto flush = [&]() {
    // `hasText` rather than an empty check decides the append, so a lone T("") still joins with
    // the following text piece.
    if (hasText) q.appendText(pending);
    pending.clear();
    hasText = false;
  };
  for (const Piece& p : pieces) {
    if (p.kind == Piece::text) {
      pending += p.value;
      hasText = true;
      continue;
    }
    // Sends any gathered text before a non-text piece, so the query keeps the pieces' order.
    flush();
    switch (p.kind) {
      // Text pieces were handled above and never reach this switch.
      case Piece::text: break;
      // Binds the address of `b.ref` together with the table, so the compiler knows which table
      // the reference points into.
      case Piece::reference: q.appendReference(&b.ref, p.table); break;
      case Piece::int4Value: q.appendInt4(&b.number); break;
      case Piece::periodGroup: {
        // "(transDate.stamp between <from> and <to>)"
        dbQueryFragment f;
        // Builds `(transDate.stamp between $from and $to)`, with both ends bound to `b.from` and
        // `b.to`. The case table dumps this as `intBetween(transDate.stamp,$4,$4)`.
        f.assignFieldPath("transDate", "stamp");
        f.appendString("between");
        f.appendInt4(&b.from);
        f.appendString("and");
        f.appendInt4(&b.to);
        q.appendGroup(f);
        break;
      }
      case Piece::dateOrderDesc: {
        // Builds the group `(transDate.stamp desc)`, placed after a text ending in "order by". Its
        // order dump is "field stamp desc".
        dbQueryFragment f;
        f.assignFieldPath("transDate", "stamp");
        f.appendString("desc");
        q.appendGroup(f);
        break;
      }
    }
  }
  // Sends text that ends the list, such as the closing ")" of the EXISTS cases.
  flush();
}

// Rebuilds a readable condition for failure messages. References show as "<ref>" and every other
// non-text piece as "<value>".
std::string label(const std::vector<Piece>& pieces) {
  std::string out;
  for (const Piece& p : pieces) out += p.kind == Piece::text ? p.value : p.kind == Piece::reference ? "<ref>" : "<value>";
  return out;
}

// Gives the table to compile against, the pieces, and optional expected dumps of the tree and the
// order keys.
struct Case {
  const dbTableDescriptor* table;
  std::vector<Piece> pieces;
  const char* tree;   // null: compiles, shape not checked
  const char* order;  // null: not checked
};

TEST(ProgramConditions, CompileAgainstTheRecordTypes) {
  // In the dumps, a bound int4 shows as `$4` and a bound reference as `$10`. A chain of ands nests
  // to the right, so "a and b and c" gives `and(a,and(b,c))`. A value on the left is turned round,
  // so `$4<id` becomes `int>(id,$4)`. An IN list becomes nested ors, and 2.5 makes its comparison
  // `real=(real(type),2.5r)`.
  const Case cases[] = {
      // Equality with typed text in quotes.
      {&Product::dbDescriptor, {T("id='"), T("A001"), T("'")}, "str=(id,'A001')", nullptr},
      {&Customer::dbDescriptor, {T("id='"), T("C01'")}, nullptr, nullptr},
      {&Employee::dbDescriptor, {T("barcode='"), T("1234'")}, "str=(barcode,'1234')", nullptr},
      {&ProductCategory::dbDescriptor, {T("name='"), T("Drinks'")}, nullptr, nullptr},
      {&Product::dbDescriptor, {T("name='"), T("Tea'")}, nullptr, nullptr},
      {&Package::dbDescriptor, {T("name='"), T("Set A'")}, nullptr, nullptr},
      {&Product::dbDescriptor, {T("category.name='"), T("Drinks'")}, "str=(deref(category).name,'Drinks')", nullptr},
      {&Option::dbDescriptor, {T("category.name='"), T("Sauce'")}, nullptr, nullptr},
      {&Package::dbDescriptor, {T("category.name='"), T("Sets'")}, nullptr, nullptr},
      {&Product::dbDescriptor, {T("unit.name='"), T("cup'")}, "str=(deref(unit).name,'cup')", nullptr},
      // Equality with a bound reference or number.
      {&Product::dbDescriptor, {T("category="), R(ProductCategory::dbDescriptor)}, "ref=(category,$10)", nullptr},
      {&Option::dbDescriptor, {T("category="), R(OptionCategory::dbDescriptor)}, nullptr, nullptr},
      {&Package::dbDescriptor, {T("category="), R(PackageCategory::dbDescriptor)}, nullptr, nullptr},
      {&SaleOrder::dbDescriptor, {T("customer="), R(Customer::dbDescriptor)}, nullptr, nullptr},
      {&PurchaseOrder::dbDescriptor, {T("supplier="), R(Supplier::dbDescriptor)}, nullptr, nullptr},
      {&Stock::dbDescriptor, {T("employee="), R(Employee::dbDescriptor)}, nullptr, nullptr},
      {&SaleOrder::dbDescriptor, {T("employee="), R(Employee::dbDescriptor)}, nullptr, nullptr},
      {&SaleItem::dbDescriptor, {T("product="), R(Product::dbDescriptor)}, nullptr, nullptr},
      {&PurchaseItem::dbDescriptor, {T("product="), R(Product::dbDescriptor)}, nullptr, nullptr},
      {&Stock::dbDescriptor, {T("product="), R(Product::dbDescriptor)}, nullptr, nullptr},
      {&ColWidth::dbDescriptor, {T("type="), I()}, "int=(type,$4)", nullptr},
      {&Employee::dbDescriptor, {T("id="), T("12")}, "int=(id,12)", nullptr},
      {&SaleOrder::dbDescriptor, {T("id="), T("201042374")}, nullptr, nullptr},
      {&SaleOrder::dbDescriptor, {Period(), T("and employee="), R(Employee::dbDescriptor)},
       "and(intBetween(transDate.stamp,$4,$4),ref=(employee,$10))", nullptr},
      {&Stock::dbDescriptor, {Period(), T("and product="), R(Product::dbDescriptor)}, nullptr, nullptr},
      {&SaleOrder::dbDescriptor, {Period(), T("and customer=null")}, nullptr, nullptr},
      // Patterns with typed text.
      {&Product::dbDescriptor, {T("name like '%"), T("tea"), T("%'")}, "like(name,'%tea%')", nullptr},
      {&Product::dbDescriptor, {T("id like '%"), T("A0"), T("%'"), T(" and name like '%"), T("te"), T("%'")},
       "and(like(id,'%A0%'),like(name,'%te%'))", nullptr},
      {&Customer::dbDescriptor, {T("id like '%"), T("C"), T("%'")}, nullptr, nullptr},
      {&Supplier::dbDescriptor, {T("name like '%"), T("S"), T("%'")}, nullptr, nullptr},
      {&SaleOrder::dbDescriptor, {Period(), T("and remark like '%"), T("x"), T("%'")}, nullptr, nullptr},
      {&PurchaseOrder::dbDescriptor, {Period(), T("and remark like '%"), T("x"), T("%'")}, nullptr, nullptr},
      {&Stock::dbDescriptor, {Period(), T("and product.id like '%"), T("A"), T("%'")}, nullptr, nullptr},
      {&Stock::dbDescriptor, {Period(), T("and product.name like '%"), T("A"), T("%'")}, nullptr, nullptr},
      {&SaleItem::dbDescriptor, {T("product.name like '%"), T("A"), T("%'")}, nullptr, nullptr},
      // Flags and combinations.
      {&Employee::dbDescriptor, {T("removed=false")}, "bool=(removed,false)", nullptr},
      {&Customer::dbDescriptor, {T("removed=false")}, nullptr, nullptr},
      {&Supplier::dbDescriptor, {T("removed=false")}, nullptr, nullptr},
      {&Product::dbDescriptor, {T("noStock=false")}, nullptr, nullptr},
      {&Product::dbDescriptor, {T("canSale=true")}, nullptr, nullptr},
      {&SaleOrder::dbDescriptor, {T("cancel=false")}, nullptr, nullptr},
      {&PurchaseOrder::dbDescriptor, {T("cancel=false")}, nullptr, nullptr},
      {&Expense::dbDescriptor, {Period(), T("and cash=true")}, "and(intBetween(transDate.stamp,$4,$4),bool=(cash,true))",
       nullptr},
      {&Product::dbDescriptor, {T("isHot=true and canSale=true and category="), R(ProductCategory::dbDescriptor)},
       "and(bool=(isHot,true),and(bool=(canSale,true),ref=(category,$10)))", nullptr},
      {&Package::dbDescriptor, {T("isHot=true and canSale=true and category="), R(PackageCategory::dbDescriptor)},
       nullptr, nullptr},
      {&Product::dbDescriptor, {T("isHot=false and canSale=true and category="), R(ProductCategory::dbDescriptor)},
       nullptr, nullptr},
      {&Option::dbDescriptor, {T("isHot=false and category="), R(OptionCategory::dbDescriptor)}, nullptr, nullptr},
      {&Product::dbDescriptor, {T("noStock=false and bound>totalQuantity")},
       "and(bool=(noStock,false),real>(bound,totalQuantity))", nullptr},
      {&Product::dbDescriptor, {T("totalQuantity>0 and category="), R(ProductCategory::dbDescriptor)},
       "and(real>(totalQuantity,0r),ref=(category,$10))", nullptr},
      {&SaleOrder::dbDescriptor, {Period(), T("and customer!=null and customer.category="), R(CustomerCategory::dbDescriptor)},
       "and(intBetween(transDate.stamp,$4,$4),and(ref!=(customer,null),ref=(deref(customer).category,$10)))", nullptr},
      // Numbers.
      {&SaleOrder::dbDescriptor, {T("id<201042374")}, "int<(id,201042374)", nullptr},
      {&Product::dbDescriptor, {T("salePrice-averagePrice>="), T("1.5"), T(" and salePrice-averagePrice<="), T("9")},
       "and(real>=(subReal(salePrice,averagePrice),1.5r),real<=(subReal(salePrice,averagePrice),9r))",
       nullptr},
      {&Product::dbDescriptor, {T("averagePrice>="), T("1"), T(" and averagePrice<="), T("2")}, nullptr, nullptr},
      {&Product::dbDescriptor, {T("totalQuantity>="), T("1"), T(" and totalQuantity<="), T("2")}, nullptr, nullptr},
      {&Product::dbDescriptor, {T("salePrice>="), T("1"), T(" and salePrice<="), T("2")}, nullptr, nullptr},
      // Date parts and ranges.
      {&SaleOrder::dbDescriptor,
       {T("cancel=false "), T("and transDate.year="), I(), T("and transDate.month="), I(), T("and transDate.day="), I()},
       "and(bool=(cancel,false),and(int=(transDate.year,$4),and(int=(transDate.month,$4),int=(transDate.day,$4))))",
       nullptr},
      {&PurchaseOrder::dbDescriptor, {Period()}, "intBetween(transDate.stamp,$4,$4)", nullptr},
      {&Cash::dbDescriptor, {Period()}, nullptr, nullptr},
      // EXISTS.
      {&SaleOrder::dbDescriptor, {T("exists i:(saleItems[i].product="), R(Product::dbDescriptor), T(")")},
       "exists0(ref=(deref(at(saleItems,i0)).product,$10))", nullptr},
      {&PurchaseOrder::dbDescriptor, {T("exists i:(purchaseItems[i].product="), R(Product::dbDescriptor), T(")")},
       nullptr, nullptr},
      {&Package::dbDescriptor, {T("exists i:(items[i].product="), R(Product::dbDescriptor), T(")")}, nullptr, nullptr},
      {&PurchaseOrder::dbDescriptor, {T("exists i:(purchaseItems[i].ordered>purchaseItems[i].quantity)")},
       "exists0(real>(deref(at(purchaseItems,i0)).ordered,deref(at(purchaseItems,i0)).quantity))", nullptr},
      {&SaleOrder::dbDescriptor,
       {T("cancel=false and exists i:(saleItems[i].product="), R(Product::dbDescriptor), T(") order by"), DateDesc()},
       "and(bool=(cancel,false),exists0(ref=(deref(at(saleItems,i0)).product,$10)))", "field stamp desc"},
      // Ordering.
      {&Product::dbDescriptor, {T("order by name")}, "void", "field name"},
      {&Product::dbDescriptor, {T("order by name desc")}, "void", "field name desc"},
      {&SaleOrder::dbDescriptor, {T("order by id desc")}, "void", "field id desc"},
      {&Product::dbDescriptor, {T("noStock=false"), T(" order by totalQuantity desc")}, nullptr, "field totalQuantity desc"},
      {&Product::dbDescriptor, {T("canSale=true"), T(" order by category.name")}, nullptr,
       "expr deref(category).name"},
      {&Product::dbDescriptor, {T(""), T(" order by unit.name")}, "void", "expr deref(unit).name"},
      {&Product::dbDescriptor, {T("name like '%"), T("x"), T("%' order by name")}, "like(name,'%x%')", "field name"},
      {&SaleOrder::dbDescriptor, {Period(), T("and cancel=false order by employee,"), T("transDate.stamp")}, nullptr,
       "field employee, field stamp"},
      {&Expense::dbDescriptor, {Period(), T("order by"), DateDesc()}, nullptr, "field stamp desc"},
      // Shapes the program's texts do not show: a value on the left, IN over a list.
      {&SaleOrder::dbDescriptor, {I(), T("<id and "), R(Employee::dbDescriptor), T("=employee")},
       "and(int>(id,$4),ref=(employee,$10))", nullptr},
      {&ColWidth::dbDescriptor, {T("type in (0, 11, 2.5)")},
       "or(or(int=(type,0),int=(type,11)),real=(real(type),2.5r))", nullptr},
  };
  // Every case gets a fresh `Bound`, query and compiler, so no bound address or error state
  // carries over from the previous case.
  for (const Case& c : cases) {
    Bound bound;
    dbQuery q;
    build(q, c.pieces, bound);
    dbQueryCompiler compiler;
    // A case that fails to compile stops the test, and the message names the table, the rebuilt
    // condition and the compiler's last error.
    ASSERT_TRUE(compiler.compile(c.table, q)) << c.table->name << ": " << label(c.pieces) << ": " << compiler.lastError;
    // A null tree or order means that part is not checked. An order-only text with no condition
    // dumps its tree as "void".
    if (c.tree != nullptr) {
      EXPECT_EQ(qtest::dump(q.tree), c.tree) << label(c.pieces);
    }
    if (c.order != nullptr) {
      EXPECT_EQ(qtest::dumpOrder(q), c.order) << label(c.pieces);
    }
  }
}

// Two texts of the program's list name fields that no record type has, so
// they never compile: a select with them finds nothing.
TEST(ProgramConditions, TextsNamingNoStoredField) {
  // Pairs a table with a condition text that names a field the table lacks.
  struct Bad {
    const dbTableDescriptor* table;
    const char* text;
  } cases[] = {
      {&SaleItem::dbDescriptor, "price>0 and so.cancel=false"},
      {&Expense::dbDescriptor, "cash=true and cancel=false and category.cash=true"},
  };
  for (const Bad& c : cases) {
    dbQuery q(c.text);
    dbQueryCompiler compiler;
    // Discards the error reports, since these compiles are expected to fail.
    compiler.errorSink = [](const char*, int) {};
    EXPECT_FALSE(compiler.compile(c.table, q)) << c.text;
    // Each text fails with the same "Field not found" error.
    EXPECT_EQ(compiler.lastError, "Field not found") << c.text;
  }
}

TEST(ProgramConditions, StructureNameAloneAndDateComponents) {
  dbQueryCompiler compiler;
  compiler.errorSink = [](const char*, int) {};
  // A structure field named alone, with no component, is rejected with "'.' expected".
  dbQuery alone("transDate");
  EXPECT_FALSE(compiler.compile(&SaleOrder::dbDescriptor, alone));
  EXPECT_EQ(compiler.lastError, "'.' expected");
  int4 stamp = 0;
  dbQuery stampQuery;
  // With the `.stamp` component and a bound int4, the same structure compiles to an int
  // comparison.
  stampQuery.appendText("transDate.stamp>").appendInt4(&stamp);
  EXPECT_TRUE(compiler.compile(&SaleOrder::dbDescriptor, stampQuery));
  EXPECT_EQ(qtest::dump(stampQuery.tree), "int>(transDate.stamp,$4)");
}

}  // namespace
