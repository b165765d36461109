// The lines of a purchase order being edited: adding and merging, changing, deleting and
// receiving in full move the product's stock and average cost at once; totals come from the
// lines; order numbers and quick-entry quantities are whole numbers.

#include <gtest/gtest.h>

#include <limits>

#include "common/number_rule.h"
#include "model/product_category.h"
#include "model/purchase_item.h"
#include "model/vexal_cursor.h"
#include "purchasing/order_numbers.h"
#include "purchasing/purchase_lines.h"
#include "purchasing_fixture.h"
#include "test_database.h"

namespace {

using purchasing::PurchaseLines;

class PurchaseLinesTest : public ::testing::Test {
 protected:
  PurchaseLinesTest() { priceDecimals = 2; }

  qbtest::TestDatabase data;
  PurchaseLines lines;
};

struct StockNow {
  double quantity, average;
};

StockNow stockOf(const dbReference<Product>& p) {
  const Product r = qbtest::fetch(p);
  return {r.totalQuantity, r.averagePrice};
}

// Each case adds one line to an empty list, so nothing can merge. Stock moves by the received
// quantity only. In the first case, 10 at 9 (worth 90) plus 5 at 12 (worth 60) gives 15 worth 150,
// an average of 10. In the part-received case, 2 at 3 plus 2 at 5 gives 16 over 4, an average of
// 4, and the ordered 10 plays no part.
TEST_F(PurchaseLinesTest, ReceivingMovesStockAndAverageAndZeroReceivedLeavesThem) {
  struct Case {
    const char* what;
    double stock, average, ordered, received, price;
    double stockAfter, averageAfter;
  } cases[] = {
      {"5 at 12 into 10 at 9", 10, 9, 5, 5, 12, 15, 10},
      {"3 at 7 into -3 ends at zero: the price", -3, 4, 3, 3, 7, 0, 7},
      {"nothing received: stock and average stay", 10, 9, 5, 0, 12, 10, 9},
      {"nothing received at stock 0: the average stays", 0, 9, 5, 0, 12, 0, 9},
      {"part received", 2, 3, 10, 2, 5, 4, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A local list per case keeps every add in row 0 of an empty list; the fixture's lines object
    // is not used here.
    PurchaseLines fresh;
    const auto p = qbtest::addStockProduct("A1", "Tea", c.stock, c.average);
    const PurchaseLines::Added a = fresh.add(p, c.ordered, c.received, c.price);
    EXPECT_FALSE(a.merged);
    EXPECT_DOUBLE_EQ(a.stock, c.stockAfter);
    // The returned stock must match what was written to the product record.
    EXPECT_DOUBLE_EQ(stockOf(p).quantity, c.stockAfter);
    EXPECT_DOUBLE_EQ(stockOf(p).average, c.averageAfter);
    // The stored item keeps the ordered and received quantities apart and links back to the
    // product.
    const PurchaseItem item = qbtest::fetch(fresh.lines()[0].ref);
    EXPECT_EQ(item.ordered, c.ordered);
    EXPECT_EQ(item.quantity, c.received);
    EXPECT_EQ(item.price, c.price);
    EXPECT_EQ(item.product, p);
  }
}

// The second tea add at 3.5 merges into row 0: ordered 2+3 gives 5 and received 2+1 gives 3, so
// the stock is 3 at 3.5. Tea at 3.6 matches no line and becomes row 2.
TEST_F(PurchaseLinesTest, TheSameProductAtAnEqualPriceMergesAnotherPriceAddsALine) {
  const auto tea = qbtest::addStockProduct("A1", "Tea", 0, 0);
  const auto rice = qbtest::addStockProduct("B1", "Rice", 0, 0);
  lines.add(tea, 2, 2, 3.5);
  lines.add(rice, 1, 0, 3.5);
  const PurchaseLines::Added merged = lines.add(tea, 3, 1, 3.5);
  EXPECT_TRUE(merged.merged);
  EXPECT_EQ(merged.row, 0u);
  const PurchaseLines::Added other = lines.add(tea, 1, 0, 3.6);
  EXPECT_FALSE(other.merged);
  EXPECT_EQ(other.row, 2u);

  ASSERT_EQ(lines.size(), 3u);
  // A merge updates the existing PurchaseItem record instead of inserting one, so three records
  // exist for three lines.
  EXPECT_EQ(qbtest::count<PurchaseItem>(), 3);
  const PurchaseItem first = qbtest::fetch(lines.lines()[0].ref);
  EXPECT_EQ(first.ordered, 5);
  EXPECT_EQ(first.quantity, 3);
  EXPECT_DOUBLE_EQ(stockOf(tea).quantity, 3);
  EXPECT_DOUBLE_EQ(stockOf(tea).average, 3.5);

  // A price changed later to an existing line's price leaves two lines: a new entry merges into
  // the first of them.
  lines.change(2, 3.5, 0);
  // Rows 0 and 2 now both stand at 3.5; the add lands in row 0 (5+1 gives 6), and row 2 keeps its
  // 1.
  EXPECT_TRUE(lines.add(tea, 1, 0, 3.5).merged);
  EXPECT_EQ(qbtest::fetch(lines.lines()[0].ref).ordered, 6);
  EXPECT_EQ(qbtest::fetch(lines.lines()[2].ref).ordered, 1);
}

// Deleting or changing a line first takes its received goods out at its old price, then puts any
// new receipt in. For the last case, 15 at 10 loses 5 at 12 (150-60 gives 90 over 10), then gains
// 5 at 14 (90+70 gives 160 over 15, so 32/3). Whenever stock ends at zero, the average becomes the
// line's price, even if nothing was received.
TEST_F(PurchaseLinesTest, ChangingAndDeletingTakeTheOldReceiptOutAlways) {
  struct Case {
    const char* what;
    double stock, average;
    double received, price;        // the line as entered (ordered 10)
    bool remove;
    double newReceived, newPrice;  // a change
    double stockAfter, averageAfter;
  } cases[] = {
      {"delete 4 at 7 from stock 4: the price", 0, 0, 4, 7, true, 0, 0, 0, 7},
      {"delete 4 at 7 from 14 at 8", 10, 8.4, 4, 7, true, 0, 0, 10, 8.4},
      {"delete unreceived at stock 0: the line's price", 0, 3, 0, 7, true, 0, 0, 0, 7},
      {"delete unreceived at stock 5: nothing", 5, 3, 0, 7, true, 0, 0, 5, 3},
      {"new price of an unreceived line at stock 0", 0, 3, 0, 7, false, 0, 9, 0, 9},
      {"new price of an unreceived line at stock 5: nothing", 5, 3, 0, 7, false, 0, 9, 5, 3},
      {"received 4 at 7 becomes 2 at 7", 0, 0, 4, 7, false, 2, 7, 2, 7},
      {"received 5 at 12 becomes 5 at 14 on 10 at 9", 10, 9, 5, 12, false, 5, 14, 15, 32.0 / 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PurchaseLines fresh;
    const auto p = qbtest::addStockProduct("A1", "Tea", c.stock, c.average);
    fresh.add(p, 10, c.received, c.price);
    const dbReference<PurchaseItem> ref = fresh.lines()[0].ref;
    double stock;
    if (c.remove) {
      // Both remove and change return the product's stock after the move.
      stock = fresh.remove(0);
      EXPECT_TRUE(fresh.empty());
      vexalCursor<PurchaseItem> items;
      // Deleting the line also deletes its PurchaseItem record from the database.
      EXPECT_EQ(items.moveToExisting(ref), nullptr);
    } else {
      // change takes the new price before the new received quantity, and it leaves the ordered
      // quantity alone.
      stock = fresh.change(0, c.newPrice, c.newReceived);
      const PurchaseItem item = qbtest::fetch(ref);
      EXPECT_EQ(item.price, c.newPrice);
      EXPECT_EQ(item.quantity, c.newReceived);
      EXPECT_EQ(item.ordered, 10);
    }
    EXPECT_DOUBLE_EQ(stock, c.stockAfter);
    EXPECT_DOUBLE_EQ(stockOf(p).quantity, c.stockAfter);
    // Compared with a tolerance because 32/3 has no exact double.
    EXPECT_NEAR(stockOf(p).average, c.averageAfter, 1e-9);
  }
}

// receiveAll sets each received quantity to the ordered one. The short line gets 6 more at 2 (10
// at 2). The excess line drops from 6 to 4, taking 2 out at 5, so its average stays 5. The full
// line does not move.
TEST_F(PurchaseLinesTest, ReceivingEverythingBringsEachLineToItsOrderedQuantity) {
  const auto short_ = qbtest::addStockProduct("A1", "Tea", 0, 0);
  const auto excess = qbtest::addStockProduct("B1", "Rice", 0, 0);
  const auto full = qbtest::addStockProduct("C1", "Salt", 0, 0);
  lines.add(short_, 10, 4, 2);
  lines.add(excess, 4, 4, 5);
  lines.add(full, 3, 3, 1);
  lines.change(1, 5, 6);  // received beyond the order: stock 6
  ASSERT_DOUBLE_EQ(stockOf(excess).quantity, 6);

  lines.receiveAll();
  for (const auto& l : lines.lines()) EXPECT_EQ(qbtest::fetch(l.ref).quantity, qbtest::fetch(l.ref).ordered);
  EXPECT_DOUBLE_EQ(stockOf(short_).quantity, 10);
  EXPECT_DOUBLE_EQ(stockOf(short_).average, 2);
  EXPECT_DOUBLE_EQ(stockOf(excess).quantity, 4);  // the excess taken out at the line's price
  EXPECT_DOUBLE_EQ(stockOf(excess).average, 5);
  EXPECT_DOUBLE_EQ(stockOf(full).quantity, 3);
}

TEST_F(PurchaseLinesTest, TotalsAndCellsUseTheOrderedQuantity) {
  const auto unit = qbtest::addUnit("kg");
  const auto p = qbtest::addProduct({.id = "A1", .name = "Tea", .unit = unit});
  lines.add(p, 10, 4, 2);
  lines.add(qbtest::addStockProduct("B1", "Rice", 0, 0), 0.5, 0, 0.1);
  // Summed from the lines: 20 + 0.05, not from texts rounded to the shown decimals.
  EXPECT_DOUBLE_EQ(lines.totalOrdered(), 10.5);
  EXPECT_NEAR(lines.totalAmount(), 20.05, 1e-6);

  // The caller supplies the titles of the number and unit columns.
  const qb::GridTable t = lines.table("No.", "Unit");
  ASSERT_EQ(t.dataRowCount(), 2);
  EXPECT_EQ(t.column(purchasing::colNumber).title, "No.");
  EXPECT_EQ(t.column(purchasing::colUnit).title, "Unit");
  // Row 0 is the title row. Quantities show without decimals, while price and amount use the two
  // price decimals set by the fixture.
  EXPECT_EQ(t.rowCells(1), (std::vector<std::string>{"A1", "Tea", "kg", "2.00", "10", "4", "20.00"}));
  EXPECT_EQ(t.recordId(1), lines.lines()[0].ref.getOid());
  EXPECT_EQ(t.rowHeight(), 20);
}

// load reads the order's item references into lines. The total is 2 at 3 plus 5 at 4, which gives
// 26, again from ordered quantities.
TEST_F(PurchaseLinesTest, AnOrderLoadsItsLinesAndHandsThemBackInOrder) {
  const auto a = qbtest::addStockProduct("A1", "Tea", 0, 0);
  const auto b = qbtest::addStockProduct("B1", "Rice", 0, 0);
  const auto order = qbtest::addPurchase({.id = 7, .lines = {{a, 2, 1, 3}, {b, 5, 0, 4}}});
  PurchaseOrder stored = qbtest::fetch(order);
  lines.load(stored);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines.lines()[1].productId, "B1");
  EXPECT_DOUBLE_EQ(lines.totalAmount(), 26);

  lines.remove(0);
  lines.add(a, 1, 0, 9);
  PurchaseOrder out;
  // storeInto writes the references in the lines' current order. After row 0 is removed, the old
  // second line comes first and the new record second.
  lines.storeInto(out);
  ASSERT_EQ(out.purchaseItems.length(), 2u);
  EXPECT_EQ(out.purchaseItems[0], stored.purchaseItems[1]);
  EXPECT_EQ(out.purchaseItems[1], lines.lines()[1].ref);

  // A line that vanished is left out, never read.
  vexalCursor<PurchaseItem> c(cursorWritable);
  // The record behind the first stored reference is deleted, so loading the same order must skip
  // it.
  ASSERT_NE(c.moveToExisting(out.purchaseItems[0]), nullptr);
  c.removeCurrent();
  PurchaseLines again;
  again.load(out);
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again.lines()[0].ref, out.purchaseItems[1]);
}

// Accepted: surrounding spaces, a leading sign and leading zeros. Rejected: anything past
// 2147483647, fractions, trailing or inner text, and blank input.
TEST(PurchaseNumbers, OrderNumbersAreWholeInt4) {
  struct Case {
    const char* text;
    std::optional<std::int32_t> number;
  } cases[] = {
      {"7", 7},          {"007", 7},        {" 12 ", 12},      {"+3", 3},
      {"-5", -5},        {"2147483647", 2147483647},           {"2147483648", std::nullopt},
      {"99999999999", std::nullopt},        {"1.5", std::nullopt}, {"12a", std::nullopt},
      {"", std::nullopt}, {"  ", std::nullopt}, {"-", std::nullopt}, {"1 2", std::nullopt},
      {"'1", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(purchasing::parseOrderNumber(c.text), c.number) << c.text;
}

// Quantities follow the same whole-number rule; exponents and thousands separators are rejected
// too.
TEST(PurchaseNumbers, QuickEntryQuantitiesAreWholeNumbers) {
  EXPECT_EQ(purchasing::parseWholeQuantity("3"), 3);
  EXPECT_EQ(purchasing::parseWholeQuantity(" -2 "), -2);
  EXPECT_EQ(purchasing::parseWholeQuantity("2147483647"), 2147483647);
  for (const char* bad : {"1.5", "1e3", "", "x", "2147483648", "1,000"})
    EXPECT_EQ(purchasing::parseWholeQuantity(bad), std::nullopt) << bad;
}

}  // namespace
