// Stock corrections on the database: storing and deleting move the product's stock by the stock
// rules, and the list's rows follow the period and the filters.

#include <gtest/gtest.h>

#include "purchasing/stock_corrections.h"
#include "purchasing_fixture.h"

namespace {

class StockCorrections : public ::testing::Test {
 protected:
  // Builds a correction without an employee and stores it through storeCorrection, which also
  // moves the product's stock.
  dbReference<Stock> correct(const dbReference<Product>& p, float q, int stamp = 1700000000,
                             const char* remark = "") {
    Stock s;
    s.product = p;
    s.quantity = q;
    s.transDate = dbDateTime(stamp);
    s.remark = remark;
    return purchasing::storeCorrection(s);
  }

  qbtest::PurchasingDatabase data;
};

// A correction of -5 on 12 leaves 7 and keeps the average at 3.25. The row reports the correction,
// the product's average, its stock afterwards, and the employee's id.
TEST_F(StockCorrections, CorrectionMovesOnlyTheStockAndItsDeletionBringsItBack) {
  const auto p = qbtest::addStockProduct("A1", "Tea", 12, 3.25, 9);
  const auto emp = qbtest::addStaff(4, "Ann");
  Stock s;
  s.product = p;
  s.quantity = -5;
  s.employee = emp;
  s.transDate = dbDateTime(1700000000);
  const auto ref = purchasing::storeCorrection(s);

  Product after = qbtest::fetch(p);
  EXPECT_EQ(after.totalQuantity, 7);
  EXPECT_EQ(after.averagePrice, 3.25);
  const auto rows = purchasing::corrections(0, 2000000000, "", "");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].ref, ref);
  EXPECT_EQ(rows[0].quantity, -5);
  EXPECT_EQ(rows[0].averagePrice, 3.25);
  EXPECT_EQ(rows[0].stock, 7);
  EXPECT_TRUE(rows[0].hasEmployee);
  EXPECT_EQ(rows[0].employeeId, 4);

  // Deleting reverses the move and removes the Stock record. Deleting it again returns false.
  ASSERT_TRUE(purchasing::deleteCorrection(ref));
  after = qbtest::fetch(p);
  EXPECT_EQ(after.totalQuantity, 12);
  EXPECT_EQ(after.averagePrice, 3.25);
  EXPECT_EQ(qbtest::count<Stock>(), 0);
  EXPECT_FALSE(purchasing::deleteCorrection(ref));
}

// Deleting the +3 correction brings the stock back to zero. The average then takes purchase price
// 6 instead of keeping 4.
TEST_F(StockCorrections, DeletingACorrectionToZeroTakesThePurchasePrice) {
  const auto p = qbtest::addStockProduct("A1", "Tea", 0, 4, 6);
  const auto ref = correct(p, 3);
  EXPECT_EQ(qbtest::fetch(p).totalQuantity, 3);
  EXPECT_FALSE(qbtest::fetch(ref).employee.getOid() != 0);  // nobody logged in: no employee
  ASSERT_TRUE(purchasing::deleteCorrection(ref));
  const Product after = qbtest::fetch(p);
  EXPECT_EQ(after.totalQuantity, 0);
  EXPECT_EQ(after.averagePrice, 6);
}

// The period 2000 to 4000 includes both ends, so 1000 and 4001 fall out and the rest list newest
// first.
TEST_F(StockCorrections, RowsFollowThePeriodAndTheFiltersNewestFirst) {
  const auto tea = qbtest::addStockProduct("TEA-1", "Green tea", 10, 2);
  const auto cup = qbtest::addStockProduct("CUP%1", "Paper cup", 10, 1);
  correct(tea, 1, 1000, "before");
  correct(tea, 2, 2000, "first second");
  correct(cup, 3, 3000);
  correct(tea, 4, 4000, "last second");
  correct(cup, 5, 4001, "after");

  auto quantities = [](const std::vector<purchasing::CorrectionRow>& rows) {
    std::vector<double> q;
    for (const auto& r : rows) q.push_back(r.quantity);
    return q;
  };
  struct Case {
    const char* what;
    std::string id, name;
    std::vector<double> expected;
  };
  // The number filter matches part of the product number. "P%" finds only "CUP%1" because the % is
  // taken as a literal character.
  const std::vector<Case> cases = {
      {"period, both ends included, newest first", "", "", {4, 3, 2}},
      {"number filter", "TEA", "", {4, 2}},
      {"a name filter replaces the number filter", "TEA", "cup", {3}},
      {"a typed % matches itself", "P%", "", {3}},
      {"a quote is only a character", "'", "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(quantities(purchasing::corrections(2000, 4000, c.id, c.name)), c.expected);
  }
}

// Only the whole number matches: "A" finds neither "A'1" nor "A2", and a quote inside the number
// is compared as text.
TEST_F(StockCorrections, ProductByNumberIsAnExactBoundLookup) {
  const auto tea = qbtest::addStockProduct("A'1", "Tea", 1, 1);
  qbtest::addStockProduct("A2", "Cup", 1, 1);
  EXPECT_EQ(purchasing::productByNumber("A'1"), tea);
  EXPECT_EQ(purchasing::productByNumber("A"), dbReference<Product>());
  EXPECT_EQ(purchasing::productByNumber("' or ''='"), dbReference<Product>());
}

}  // namespace
