// Conditions compiled and evaluated on an open database file with the
// program's record types.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine286/database.h"
#include "engine286/database_query.h"
#include "engine286/exception.h"
#include "model/product.h"
#include "model/product_category.h"
#include "model/record_types.h"
#include "temp_dir.h"
#include "error_lines.h"

namespace {

// SetUp opens the file, inserts one category, "drinks", and three products in row order: A1, A2,
// B1.
class QueryOnDatabase : public ::testing::Test {
 protected:
  void SetUp() override {
    registerRecordTypes();
    ASSERT_TRUE(db.openFile("q", "q.vxl"));
    ProductCategory drinks;
    drinks.name = "drinks";
    // `insertRecord` writes the new object id into `drinksId`.
    db.insertRecord(&ProductCategory::dbDescriptor, &drinksId, &drinks);
    add("A1", "tea", drinksId, 3);
    add("A2", "coffee", drinksId, 0);
    // B1 gets category id 0, a null reference, which the fault test depends on.
    add("B1", "\xA5\x5C", 0, 9);
  }
  void TearDown() override { db.close(); }

  void add(const char* id, const char* name, oid_t category, real8 quantity) {
    Product p;
    p.id = id;
    p.name = name;
    p.category = dbReference<ProductCategory>(category);
    p.totalQuantity = quantity;
    p.canSale = true;
    oid_t oid = 0;
    db.insertRecord(&Product::dbDescriptor, &oid, &p);
    products.push_back(oid);
  }

  // Ids of the products for which `q` holds, in row order.
  std::vector<std::string> select(dbQuery& q) {
    std::vector<std::string> out;
    // Compiles against Product and returns {"not compiled"} on failure. Otherwise it evaluates the
    // tree on each row from `firstRow` through `nextRow` until 0.
    if (!dbCompileQuery(db, &Product::dbDescriptor, q)) return {"not compiled"};
    for (oid_t oid = db.firstRow(&Product::dbDescriptor); oid != 0; oid = db.nextRow(oid)) {
      if (dbEvaluateRecord(db, q.tree, &Product::dbDescriptor, oid)) {
        Product p;
        db.fetchRecord(&Product::dbDescriptor, oid, &p);
        out.push_back(p.id);
      }
    }
    return out;
  }

  qbtest::TempDir dir;
  dbDatabase db;
  oid_t drinksId = 0;
  std::vector<oid_t> products;
};

TEST_F(QueryOnDatabase, SelectsThroughReferencesAndBoundValues) {
  dbReference<ProductCategory> drinks(drinksId);
  dbQuery q;
  q.appendText("canSale=true and category=").addReference(&drinks);
  q.appendText("and totalQuantity>0");
  // A2 fails `totalQuantity>0` (0) and B1 is not in drinks, so only A1 is left.
  EXPECT_EQ(select(q), std::vector<std::string>{"A1"});

  dbQuery like;
  // The pattern is bound with `matchContains`, so B1's name, which is the same bytes, matches.
  like.appendText("name like ").bindPattern("\xA5\x5C", dbQuery::matchContains);
  EXPECT_EQ(select(like), std::vector<std::string>{"B1"});

  // `current=first or current=last` picks the first and last rows, A1 and B1.
  dbQuery first("current=first or current=last");
  EXPECT_EQ(select(first), (std::vector<std::string>{"A1", "B1"}));
}

TEST_F(QueryOnDatabase, CompiledOnceUntilTableOrSchemaChanges) {
  dbQuery q("totalQuantity>=0");
  // With the same table and version 1, the second compile keeps the same tree. Version 2 compiles
  // again and records that version.
  ASSERT_TRUE(dbCompileQuery(db, &Product::dbDescriptor, q, 1));
  const dbExprNode* tree = q.tree;
  ASSERT_TRUE(dbCompileQuery(db, &Product::dbDescriptor, q, 1));
  EXPECT_EQ(q.tree, tree);
  ASSERT_TRUE(dbCompileQuery(db, &Product::dbDescriptor, q, 2));
  EXPECT_EQ(q.schemaVersion, 2u);
  qbtest::ErrorLines errorLines;
  // Changing the table to ProductCategory compiles again and fails, because it has no
  // `totalQuantity`. The query is then left uncompiled.
  EXPECT_FALSE(dbCompileQuery(db, &ProductCategory::dbDescriptor, q, 2));
  EXPECT_EQ(errorLines.take(), "Field not found in position 0\n");
  EXPECT_FALSE(q.compiled());
}

TEST_F(QueryOnDatabase, FaultsAreReportedByTheDatabase) {
  // B1's null category is dereferenced, so evaluation throws `nullReference` and prints the error
  // line.
  dbQuery q("category.name='drinks'");
  qbtest::ErrorLines errorLines;
  try {
    select(q);
    FAIL() << "no exception";
  } catch (const dbException& e) {
    EXPECT_EQ(e.getErrCode(), nullReference);
  }
  EXPECT_EQ(errorLines.take(), "Null object reference is accessed\n");
  // The null check stands first in the and, so B1 is rejected without dereferencing its category.
  dbQuery guarded("category!=null and category.name='drinks'");
  EXPECT_EQ(select(guarded), (std::vector<std::string>{"A1", "A2"}));
  dbQuery order("order by category.name");
  ASSERT_TRUE(dbCompileQuery(db, &Product::dbDescriptor, order));
  // Comparing B1, with its null category, against A1 gives a negative result, so the null
  // reference orders first instead of throwing.
  EXPECT_LT(dbCompareRecordsByExpression(db, order.order->expr, &Product::dbDescriptor, products[2], products[0]), 0);
}

}  // namespace
