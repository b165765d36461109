/*
 * Tests drive one SaleSession at a time through the screen's actions (touching item cells,
 * entries, keypad, line clicks, customer choice, payment and checkout) and check the lines, the
 * totals, the stock and cost on the product records, and the sale orders and settings stored.
 * SaleFixture supplies open() to start a session, build and extra() to make records, db to commit
 * or roll back, ui to record messages, device output and print calls, and cat for shared records.
 * Loops over cases roll back at the end of each case, or free what they stored, so the next case
 * starts from the same records. The checks after checkout read the database again to see what was
 * committed.
 */
#include <algorithm>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "model/number_lookup.h"
#include "model/stored_printers.h"
#include "failing_disk.h"
#include "sale/amount_text.h"
#include "sale_fixture.h"

using namespace qb::sale;
using ::testing::ElementsAre;
using ::testing::Contains;

namespace qbtest {
namespace {

// Shown when a product's stock cannot cover the sale. The stock test and the package test both
// compare the message list against this one entry.
constexpr const char* kNoStock = "這貨品沒有足夠庫存, 不能銷售.";
// Shown when a sale is keyed in with no sale number left. The next constant is the form shown
// right after a checkout that took the last free number, with a notice about the stored sale put
// in front.
constexpr const char* kNoNumberLeft = "銷售編號已用完, 不能再銷售. 請店主在 [系統設定] 設定下一個銷售編號.";
constexpr const char* kStoredNoNumberLeft =
    "此單已儲存. 銷售編號已用完, 不能再銷售. 請店主在 [系統設定] 設定下一個銷售編號.";

// An empty subclass, so each TEST_F below gets SaleFixture's helpers: open(), build, db, ui, cat,
// item(), product(), order(), cash() and setting().
class SaleSessionTest : public SaleFixture {};

// ---------------------------------------------------------------- lines

TEST_F(SaleSessionTest, ProductLinePriceFollowsTheDiscountEntryWithoutRounding) {
  // Traced: 12.3 at discount "20" gives 12.3 * 0.8 = 9.84, kept to the cent and not rounded to a
  // whole unit as the discount buttons round it. 12.5 gives exactly 10, and "0" leaves 25 as it
  // was.
  struct Case {
    real4 salePrice;
    const char* discount;
    double price;
  };
  for (Case c : {Case{12.5f, "20", 10.0}, Case{12.3f, "20", 9.84}, Case{25, "0", 25}}) {
    // The name is built from the expected price, so each case makes its own product.
    auto p = extra("P" + std::to_string(c.price), c.salePrice);
    auto& s = open();
    s.setEntry(Entry::Discount, c.discount);
    s.touchItem(cell(p));
    ASSERT_EQ(s.lines().size(), 1u);
    EXPECT_NEAR(item(0).price, c.price, 1e-6) << c.salePrice;
    // A sale with one line has that line's shown price as its total, so both texts must be the
    // same.
    EXPECT_EQ(s.amountText(s.lines()[0].shownPrice), s.totalText());
    // Ends the case, so the next open() starts with no lines.
    db.rollback();
  }
}

TEST_F(SaleSessionTest, StockCheckRefusesTooLittleStockAndLowersStockOfEveryLine) {
  // Cases: 0.5 in stock cannot cover one unit, so the touch is refused with kNoStock and the stock
  // stays 0.5. Exactly 1 in stock sells and leaves 0. With noStock set, 0 in stock still sells and
  // the stock goes down to -1.
  struct Case {
    double stock;
    bool noStock;
    bool sold;
    double after;
  };
  for (Case c : {Case{0.5, false, false, 0.5}, Case{1, false, true, 0}, Case{0, true, true, -1}}) {
    auto p = build.product("S", "S", cat.food, cat.piece, [&](Product& r) {
      r.salePrice = 5;
      r.totalQuantity = c.stock;
      r.noStock = c.noStock;
    });
    db.commit();
    auto& s = open();
    // Cleared after open(), so only the touch's own messages are compared.
    ui.messages.clear();
    s.touchItem(cell(p));
    EXPECT_EQ(s.lines().size(), c.sold ? 1u : 0u) << c.stock;
    EXPECT_EQ(ui.messages, c.sold ? std::vector<std::string>{} : std::vector<std::string>{kNoStock});
    EXPECT_DOUBLE_EQ(product(p).totalQuantity, c.after);
    db.rollback();
  }
}

TEST_F(SaleSessionTest, LineStoresTheCostAndShowsTheRunningTotalOnTheDisplay) {
  auto& s = open();
  s.touchItem(cell(cat.burger));
  s.touchItem(cell(cat.fries));
  // Each line keeps the product's average cost at the time of the sale: 8 for the burger and 3 for
  // the fries.
  EXPECT_FLOAT_EQ(item(0).averagePrice, 8);
  EXPECT_FLOAT_EQ(item(1).averagePrice, 3);
  // The cases below read the burger at 25, so the fries line adds 12.50 to make 37.50. The
  // received entry follows the total, and the selection moves to the newest line, index 1.
  EXPECT_EQ(s.totalText(), "37.50");
  EXPECT_EQ(s.entry(Entry::Receive), "37.50");
  EXPECT_EQ(s.selected(), 1);
  EXPECT_EQ(ui.devices.back(), "display 2 37.50 1");
  EXPECT_EQ(s.lines()[1].productId, "F2");
  EXPECT_EQ(s.lines()[1].unitName, "pc");
}

TEST_F(SaleSessionTest, ItemCellSellsTheRecordItListsEvenWhenNamesRepeat) {
  auto twin = build.product("T2", "Burger", cat.food, cat.piece, [](Product& p) {
    p.salePrice = 99;
    p.totalQuantity = 5;
    p.isHot = true;
    p.canSale = true;
  });
  db.commit();
  auto& s = open();
  const auto& hot = s.hotItems();
  // Two hot cells carry the name Burger. Touching the last one must sell the twin through the oid
  // that the cell holds, and the total of 99.00 shows that the name was not used to find it.
  ASSERT_EQ(std::count_if(hot.begin(), hot.end(), [](const Cell& c) { return c.name == "Burger"; }), 2);
  s.touchItem(hot.back());
  EXPECT_EQ(s.lines().at(0).product, twin.getOid());
  EXPECT_EQ(s.totalText(), "99.00");
}

TEST_F(SaleSessionTest, GridsListCategoriesOfTheModeWithHotAndColdItems) {
  auto& s = open();
  // In products mode the grids start on the first category, Food, which has two hot items and no
  // cold ones.
  ASSERT_EQ(s.categories().size(), 2u);
  EXPECT_EQ(s.categories()[0].name, "Food");
  EXPECT_EQ(s.hotItems().size(), 2u);
  EXPECT_TRUE(s.coldItems().empty());
  s.selectCategory(1);
  EXPECT_EQ(s.coldItems().size(), 2u);
  // The cell at index 5 holds no category, so selecting it leaves the hot grid empty.
  s.selectCategory(5);  // an empty cell
  EXPECT_TRUE(s.hotItems().empty());
  s.setMode(ItemMode::Options);
  ASSERT_GE(s.hotItems().size(), 1u);
  // In options mode the first hot cell is the one that clears a line's options.
  EXPECT_TRUE(s.hotItems()[0].clearOptions);
  EXPECT_EQ(s.hotItems().size(), 3u);
  EXPECT_EQ(s.coldItems().size(), 1u);
  s.setMode(ItemMode::Packages);
  EXPECT_EQ(s.hotItems().size(), 1u);
}

TEST_F(SaleSessionTest, OptionsJoinTheirNamesAndChargesAndClearingRestoresThePrice) {
  auto p = extra("O", 20);
  auto& s = open();
  // Options apply to the selected line, which is the product just touched.
  s.touchItem(cell(p));
  s.setMode(ItemMode::Options);
  s.touchItem({"A", cat.noIce.getOid(), false});
  s.touchItem({"B", cat.cheese.getOid(), false});
  EXPECT_EQ(s.lines()[0].option, "A,B");
  // A and B are joined by a comma, and together their charges add 3 to the price of 20, giving 23.
  EXPECT_FLOAT_EQ(item(0).price, 23);
  EXPECT_EQ(s.totalText(), "23.00");
  // The clearOptions cell drops every option and puts the line back to its price before options,
  // 20.
  s.touchItem({"x", 0, true});
  EXPECT_EQ(s.lines()[0].option, "");
  EXPECT_FLOAT_EQ(item(0).price, 20);
  s.touchItem({"C", cat.discountCard.getOid(), false});
  EXPECT_FLOAT_EQ(item(0).price, 0);
  // The card option takes the line to 0, and a zero total is shown as "0", not "0.00".
  EXPECT_EQ(s.totalText(), "0");
  // With no line selected an option touch changes nothing, so the line keeps option "C".
  s.selectLine(-1);
  s.touchItem({"B", cat.cheese.getOid(), false});
  EXPECT_EQ(s.lines()[0].option, "C");
}

TEST_F(SaleSessionTest, PackageAddsOneLinePerItemAndSkipsAnItemWithoutStock) {
  auto low = build.product("L", "Low", cat.food, cat.piece, [](Product& p) { p.totalQuantity = 0; });
  auto third = build.package("Three", cat.sets, {{cat.burger, 2, 20}, {low, 1, 5}, {cat.fries, 1, 6}});
  db.commit();
  auto& s = open();
  s.setMode(ItemMode::Packages);
  s.touchItem(cellOf(third));
  // The package holds three items. The one without stock is refused with kNoStock and skipped, and
  // the other two each become a line: 2 burgers at 20 plus 1 fries at 6 gives 46.00.
  ASSERT_EQ(s.lines().size(), 2u);
  EXPECT_EQ(ui.messages, std::vector<std::string>{kNoStock});
  EXPECT_FLOAT_EQ(item(0).quantity, 2);
  EXPECT_FLOAT_EQ(item(0).price, 20);
  EXPECT_EQ(s.totalText(), "46.00");
  // The burger's stock goes down by the package quantity of 2, to 98.
  EXPECT_DOUBLE_EQ(product(cat.burger).totalQuantity, 98);
}

TEST_F(SaleSessionTest, DeletingALinePutsStockAndCostBack) {
  auto p = build.product("R", "R", cat.food, cat.piece, [](Product& r) { r.averagePrice = 5; });
  auto pk = build.package("Two", cat.sets, {{p, 2, 4}});
  // allowNegative lets p be sold with no stock, so its stock goes down to -2.
  build.setting([](Setting& s) { s.allowNegative = true; });
  db.commit();
  auto& s = open();
  s.setMode(ItemMode::Packages);
  s.touchItem(cellOf(pk));
  s.touchItem(cellOf(cat.combo));
  {
    // This block writes a new average cost of 7 behind the session's back. The block ends the
    // cursor's scope before the session goes on.
    vexalCursor<Product> c(cursorWritable);
    c.moveToReference(p.getOid());
    EXPECT_DOUBLE_EQ(c.record.totalQuantity, -2);
    c.record.averagePrice = 7;
    c.storeCurrent();
  }
  s.selectLine(0);
  const oid_t gone = s.lines()[0].item;
  s.deleteLine();
  // Deleting the line puts its 2 units back, so the stock returns to 0. The cost becomes 5, the
  // cost the line stored, not the 7 now on the record.
  EXPECT_DOUBLE_EQ(product(p).totalQuantity, 0);
  EXPECT_DOUBLE_EQ(product(p).averagePrice, 5);
  // The deleted line's SaleItem record is removed from its table.
  EXPECT_FALSE(vexalCursor<SaleItem>().belongsToTable(gone));
  EXPECT_EQ(s.lines().size(), 2u);
  EXPECT_EQ(s.selected(), 0);
  // What is left is the combo package's two lines, totalling 28, and the selection stays at index
  // 0.
  EXPECT_EQ(s.totalText(), "28.00");
  EXPECT_EQ(ui.devices.back(), "display 2 28.00 1");
}

TEST_F(SaleSessionTest, PriceClickTurnsALineIntoAReturnAndBack) {
  // clickNegative enables returns made by clicking a line's price.
  build.setting([](Setting& s) { s.clickNegative = true; });
  db.commit();
  auto& s = open();
  s.touchItem(cell(cat.burger));
  s.touchItem(cell(cat.fries));  // 37.50
  s.setMode(ItemMode::Packages);
  s.touchItem(cellOf(build.package("Pair", cat.sets, {{cat.fries, 2, 10}})));
  EXPECT_EQ(s.totalText(), "57.50");
  s.clickLine(2, 4);
  EXPECT_FLOAT_EQ(item(2).quantity, -2);
  EXPECT_EQ(s.amountText(s.lines()[2].shownPrice), "-10.00");
  EXPECT_EQ(s.totalText(), "17.50");
  EXPECT_DOUBLE_EQ(product(cat.fries).totalQuantity, 101);
  // A second click on the same price turns the line back into a sale, with its quantity and total
  // as before.
  s.clickLine(2, 4);
  EXPECT_FLOAT_EQ(item(2).quantity, 2);
  EXPECT_EQ(s.totalText(), "57.50");
  // A click on column 2 of a line switches the item grids to options mode.
  s.clickLine(0, 2);
  EXPECT_EQ(s.mode(), ItemMode::Options);
}

// How the list and the paper count a line: the unit price as the price column shows it, the count
// of it (with the name when not 1) and the line's own quantity for the tickets.
TEST_F(SaleSessionTest, EachLineCountsItsUnitsAsTheListAndThePaperShowThem) {
  build.setting([](Setting& s) { s.clickNegative = true; });
  auto pair = build.package("Pair", cat.sets, {{cat.fries, 2, 10}});
  // In stored sale 77 the tea line has quantity -1, so it is a return.
  auto stored = build.saleOrder(77, {{cat.burger, 2, 25}, {cat.tea, -1, 15}});
  db.commit();
  struct Shown {
    std::string name, price;
    double count, quantity;
    // The defaulted operator== needs C++20; it lets whole vectors of Shown be compared.
    bool operator==(const Shown&) const = default;
  };
  // Pairs each printed line with the name the list shows for the session line at the same index.
  // This relies on printedSale() listing lines in the session's order.
  auto shown = [](const SaleSession& s) {
    std::vector<Shown> out;
    const PrintedSale p = s.printedSale();
    for (size_t i = 0; i < p.lines.size(); ++i)
      out.push_back({s.shownName(s.lines()[i]), p.lines[i].price, p.lines[i].count, p.lines[i].quantity});
    return out;
  };
  auto& s = open();
  s.touchItem(cell(cat.burger));
  s.setMode(ItemMode::Packages);
  s.touchItem(cellOf(pair));
  // A line whose count is not 1 has its name shown with "2X" in front. For a new sale the price
  // column holds the unit price, and count and quantity are both 2.
  EXPECT_EQ(shown(s), (std::vector<Shown>{{"Burger", "25.00", 1, 1}, {"2X Fries", "10.00", 2, 2}}));
  s.clickLine(0, 4);  // both turned into returns
  s.clickLine(1, 4);
  // A return makes the price and the quantity negative, but the count stays positive.
  EXPECT_EQ(shown(s), (std::vector<Shown>{{"Burger", "-25.00", 1, -1}, {"2X Fries", "-10.00", 2, -2}}));
  // Cancelling the sale puts its stock back before a second session opens.
  s.cancelSale();

  // A stored sale shows line amounts in the price column: the paper counts its unit prices.
  auto& v = open();
  v.loadSaleOrder(stored.getOid());
  // The stored burger line shows 50 in the price column, but the printout counts its unit price,
  // 25, twice. The return prints -15.00 with quantity -1.
  EXPECT_EQ(shown(v), (std::vector<Shown>{{"2X Burger", "25.00", 2, 2}, {"Tea", "-15.00", 1, -1}}));
}

// ---------------------------------------------------------------- discounts, coupon, customer

TEST_F(SaleSessionTest, DiscountButtonsRoundEveryLineToWholeUnitsAndCompound) {
  struct Case {
    real4 price;
    std::vector<int> buttons;
    double after;
  };
  // Traced: 15 less 10 % is 13.5, rounded to 14; 17 gives 15.3, rounded to 15; 19 less 15 % is
  // 16.15, rounded to 16. Two presses of 10 on 100 compound: 90, then 81.
  for (const Case& c : {Case{15, {10}, 14}, Case{17, {10}, 15}, Case{19, {15}, 16}, Case{100, {10, 10}, 81},
                        Case{100, {10}, 90}}) {
    auto p = extra("D" + std::to_string(c.price), c.price);
    auto& s = open();
    s.touchItem(cell(p));
    for (int b : c.buttons) s.discountButton(b);
    EXPECT_FLOAT_EQ(item(0).price, c.after) << c.price;
    EXPECT_EQ(s.totalText(), s.amountText(c.after));
    EXPECT_EQ(s.entry(Entry::Receive), s.totalText());
    // After a discount button the received entry takes the focus.
    EXPECT_EQ(s.takeFocus(), Focus::Receive);
    // originalPrice keeps the price from before any discount.
    EXPECT_FLOAT_EQ(s.lines()[0].originalPrice, c.price);
    db.rollback();
  }
}

TEST_F(SaleSessionTest, DiscountAndCouponNeedASelectedLine) {
  auto& s = open();
  s.touchItem(cell(cat.burger));
  s.selectLine(-1);
  s.discountButton(10);
  s.setEntry(Entry::Coupon, "5");
  s.enterCoupon();
  // With no line selected, the discount and the coupon are each refused with a message of their
  // own, in this order, and the price stays 25.
  EXPECT_THAT(ui.messages, ElementsAre("請先選擇折扣貨品.", "請先選擇贈卷貨品."));
  EXPECT_FLOAT_EQ(item(0).price, 25);
}

TEST_F(SaleSessionTest, CouponMovesTheTotalByTheChangeOfTheLineAmount) {
  struct Case {
    real4 price;
    real4 quantity;
    const char* coupon;
    double newPrice;
    const char* total;
  };
  // Traced: a coupon of 5 on a line of 3 stops at 0, not -2. On 2 units at 10 it gives 5 each, and
  // the total falls by 10 to 10.00. A coupon of -2 raises 3 units from 10 to 12, making 36.00.
  for (Case c : {Case{3, 1, "5", 0, "0"}, Case{10, 2, "5", 5, "10.00"}, Case{10, 3, "-2", 12, "36.00"}}) {
    auto p = extra("C" + std::to_string(c.quantity), 1);
    // The package's own price and quantity set the line; the product's price of 1 plays no part.
    auto pk = build.package("K", cat.sets, {{p, c.quantity, c.price}});
    db.commit();
    auto& s = open();
    s.setMode(ItemMode::Packages);
    s.touchItem(cellOf(pk));
    s.setEntry(Entry::Coupon, c.coupon);
    s.enterCoupon();
    EXPECT_FLOAT_EQ(item(0).price, c.newPrice);
    EXPECT_EQ(s.totalText(), c.total);
    db.rollback();
  }
}

TEST_F(SaleSessionTest, CancellingALineDiscountRestoresItsPriceWhenAdded) {
  auto& s = open();
  s.touchItem(cell(cat.burger));
  s.setMode(ItemMode::Options);
  s.touchItem({"B", cat.cheese.getOid(), false});
  s.discountButton(20);
  // The burger with cheese, less 20 % and rounded to whole units, comes to 22.
  EXPECT_FLOAT_EQ(item(0).price, 22);
  s.cancelLineDiscount();
  // Cancelling restores 25, the line's price when it was added, which drops the cheese charge as
  // well as the discount. The discount entry keeps "20".
  EXPECT_FLOAT_EQ(item(0).price, 25);
  EXPECT_EQ(s.totalText(), "25.00");
  EXPECT_EQ(s.entry(Entry::Discount), "20");
}

// ---------------------------------------------------------------- the total's limit

constexpr const char* kTotalBeyondLimit = "應收必須在 -99,999.99 至 99,999.99 之間.";

// The received amount takes the total and is stored as a real4: a line that would take the total
// beyond what it holds is refused as it is added, and a total at the limit is paid and stored.
TEST_F(SaleSessionTest, ALineThatTakesTheTotalBeyondTheLimitIsRefusedAndTheLimitChecksOut) {
  auto big = extra("BIG", 60000);
  auto rest = extra("REST", 39999.99f);
  auto pair = build.package("Pair", cat.sets, {{rest, 1, 20000}, {cat.burger, 1, 25000}});
  db.commit();
  auto& s = open();
  s.touchItem(cell(big));
  // A second 60000 would bring the total to 120000, beyond 99,999.99, so it is refused. Only one
  // unit was sold, so the stock is 99.
  s.touchItem(cell(big));
  EXPECT_EQ(ui.messages, std::vector<std::string>{kTotalBeyondLimit});
  EXPECT_EQ(s.lines().size(), 1u);
  EXPECT_DOUBLE_EQ(product(big).totalQuantity, 99);
  EXPECT_EQ(s.totalText(), "60000.00");
  EXPECT_EQ(s.entry(Entry::Receive), "60000.00");
  EXPECT_EQ(ui.devices.back(), "display 2 60000.00 1");

  // A package is refused whole, not up to its first line beyond.
  s.setMode(ItemMode::Packages);
  // The package would add 20000 + 25000 = 45000 to the 60000 already there. It is refused before
  // any of its lines are added, so rest's stock stays at 100.
  s.touchItem(cellOf(pair));
  EXPECT_EQ(ui.messages.size(), 2u);
  EXPECT_EQ(s.lines().size(), 1u);
  EXPECT_DOUBLE_EQ(product(rest).totalQuantity, 100);

  s.setMode(ItemMode::Products);
  // 60000 + 39999.99 gives exactly 99,999.99. That is allowed, and no new message is added.
  s.touchItem(cell(rest));
  EXPECT_EQ(ui.messages.size(), 2u);
  EXPECT_EQ(s.totalText(), "99999.99");
  ASSERT_EQ(s.checkout(), CheckoutResult::Stored);
  // The stored receive, a real4, keeps the limit to the cent.
  EXPECT_FLOAT_EQ(order(120).receive, 99999.99f);
}

// Every other change of a line that would take the total beyond the limit is refused with the
// same message before anything changes, on the screen that makes it.
TEST_F(SaleSessionTest, ChangesThatTakeTheTotalBeyondTheLimitAreRefusedBeforeAnythingChanges) {
  build.setting([](Setting& s) { s.clickNegative = true; });
  auto big = extra("BIG", 60000);
  auto top = extra("TOP", 99999.99f);
  auto edge = extra("EDGE", 99999.96f);  // 0 % off rounds it up to 100,000
  // A customer category of 0 % applies no discount. It is used below only to reprice the lines to
  // tenths on the small screen.
  auto noDiscount = build.customer("Z0", "Zero", build.customerCategory("None", 0));
  db.commit();
  using Step = std::function<void(SaleSession&)>;
  // Switches to options mode for one touch and back again, so that the next touchItem sells a
  // product.
  auto options = [&](SaleSession& s, const Cell& c) {
    s.setMode(ItemMode::Options);
    s.touchItem(c);
    s.setMode(ItemMode::Products);
  };
  struct Case {
    const char* what;
    ScreenKind kind;
    Step setUp, change;
  };
  const Cell cheese{"Cheese", cat.cheese.getOid(), false}, card{"Card", cat.discountCard.getOid(), false};
  const Step sellEdge = [&](SaleSession& s) { s.touchItem(cell(edge)); };
  const Step returnThenSale = [&](SaleSession& s) {  // -60,000 + 60,000
    s.touchItem(cell(big));
    s.clickLine(0, 4);
    s.touchItem(cell(big));
  };
  // Each setUp leaves the total inside the limit, and each change would take it outside. For
  // example, the option cases add a charge to 99,999.99, or take away the card's zero price and
  // leave 99,999.99 plus the burger.
  const Case cases[] = {
      {"option charge", ScreenKind::Main, [&](SaleSession& s) { s.touchItem(cell(top)); },
       [&](SaleSession& s) { options(s, cheese); }},
      {"options cleared", ScreenKind::Main,
       [&](SaleSession& s) {
         s.touchItem(cell(top));
         options(s, card);
         s.touchItem(cell(cat.burger));
         s.selectLine(0);
       },
       [&](SaleSession& s) { options(s, {"x", 0, true}); }},
      {"discount cancelled", ScreenKind::Main,
       [&](SaleSession& s) {
         s.touchItem(cell(top));
         s.discountButton(10);
         s.touchItem(cell(cat.burger));
         s.selectLine(0);
       },
       [&](SaleSession& s) { s.cancelLineDiscount(); }},
      {"negative coupon", ScreenKind::Main,
       [&](SaleSession& s) {
         s.touchItem(cell(top));
         s.setEntry(Entry::Coupon, "-5");
       },
       [&](SaleSession& s) { s.enterCoupon(); }},
      {"return", ScreenKind::Main, returnThenSale, [&](SaleSession& s) { s.clickLine(1, 4); }},
      {"return deleted", ScreenKind::Main,
       [&](SaleSession& s) {
         returnThenSale(s);
         s.touchItem(cell(big));
         s.selectLine(0);
       },
       [&](SaleSession& s) { s.deleteLine(); }},
      {"whole units", ScreenKind::Main, sellEdge, [&](SaleSession& s) { s.enterDiscount(); }},  // discount 0
      {"tenths", ScreenKind::Small, sellEdge, [&](SaleSession& s) { s.enterDiscount(); }},
      {"customer's tenths", ScreenKind::Small, sellEdge, [&](SaleSession& s) { s.applyCustomer(noDiscount); }},
      {"quantity", ScreenKind::Small, [&](SaleSession& s) { s.touchItem(cell(big)); },
       [&](SaleSession& s) { s.changeLine(60000, 2); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto& s = open(c.kind);
    c.setUp(s);
    // A snapshot of the total, the received entry, each line's quantity, price and options, and
    // the stock of the three products. A refused change must leave all of it exactly as it was.
    auto state = [&] {
      std::vector<std::string> out{s.totalText(), s.entry(Entry::Receive)};
      for (size_t i = 0; i < s.lines().size(); ++i)
        out.push_back(qb::sale::quantityText(item(i).quantity) + " x " + s.amountText(item(i).price) + " " +
                      s.lines()[i].option);
      for (auto p : {big, top, edge}) out.push_back(qb::sale::quantityText(product(p).totalQuantity));
      return out;
    };
    const std::vector<std::string> before = state();
    // The setUp itself must have raised no message, so the one message expected can only come from
    // the change.
    ASSERT_TRUE(ui.messages.empty());
    c.change(s);
    EXPECT_EQ(ui.messages, std::vector<std::string>{kTotalBeyondLimit});
    EXPECT_EQ(state(), before);
    ui.messages.clear();
    db.rollback();
  }
}

TEST_F(SaleSessionTest, NumberEntriesRefuseBadInputBeforeAnythingChanges) {
  struct Case {
    Entry entry;
    const char* text;
    const char* message;
  };
  const char* badDiscount = "折扣比例必須是 0 至 100 的整數.";
  const char* badCoupon = "贈卷金額必須是 -128 至 127 之間的數目.";
  const char* badQueue = "輪侯編號必須是 1 至 999 的整數.";
  for (Case c : {Case{Entry::Discount, "101", badDiscount}, Case{Entry::Discount, "-1", badDiscount},
                 Case{Entry::Discount, "1x", badDiscount}, Case{Entry::Coupon, "128", badCoupon},
                 Case{Entry::Coupon, "-129", badCoupon}, Case{Entry::Coupon, "a", badCoupon},
                 Case{Entry::QueueNo, "0", badQueue}, Case{Entry::QueueNo, "1000", badQueue}}) {
    auto& s = open();
    s.touchItem(cell(cat.burger));
    ui.messages.clear();
    s.setEntry(c.entry, c.text);
    if (c.entry == Entry::Discount) s.enterDiscount();
    if (c.entry == Entry::Coupon) s.enterCoupon();
    if (c.entry == Entry::QueueNo) s.enterQueueNo();
    EXPECT_EQ(ui.messages, std::vector<std::string>{c.message}) << c.text;
    // The bad entry changes no price; the burger stays at 25.
    EXPECT_FLOAT_EQ(item(0).price, 25) << c.text;
    ui.messages.clear();
    // Checkout checks the entries again, refuses with the same message and stores nothing, so no
    // order 120 is found.
    EXPECT_EQ(s.checkout(), CheckoutResult::Refused) << c.text;
    EXPECT_EQ(ui.messages, std::vector<std::string>{c.message}) << c.text;
    EXPECT_EQ(order(120).id, 0);
    db.rollback();
  }
}

TEST_F(SaleSessionTest, EnterInTheQueueNumberDoesNotApplyTheCoupon) {
  auto& s = open();
  s.touchItem(cell(cat.burger));
  s.setEntry(Entry::Coupon, "5");
  s.enterCoupon();
  s.setEntry(Entry::QueueNo, "7");
  s.enterQueueNo();
  // The coupon was taken once, 25 - 5 = 20. Pressing Enter in the queue box does not take it
  // again, which would have given 15.
  EXPECT_FLOAT_EQ(item(0).price, 20);
  EXPECT_EQ(s.entry(Entry::QueueNo), "7");
}

TEST_F(SaleSessionTest, MemberDiscountAppliesOnceToEveryLineWhileTheMembershipHolds) {
  auto ten = extra("TEN", 10);
  auto lapsed = build.customerCategory("Lapsed", 10, 30);
  auto old = build.customer("M002", "Bob", lapsed, [](Customer& c) {
    // 86400 seconds is one day, so this membership ended yesterday, while the one below ends
    // tomorrow.
    c.expireDate = dbDateTime(dbDateTime::startOfToday().stamp - 86400);
  });
  auto fresh = build.customer("M003", "Cy", lapsed, [](Customer& c) {
    c.expireDate = dbDateTime(dbDateTime::startOfToday().stamp + 86400);
  });
  db.commit();
  auto& s = open();
  for (int i = 0; i < 3; ++i) s.touchItem(cell(ten));
  s.enterCustomerNumber("M001");
  // M001 is Ann, whose 10 % takes each of the three lines from 10 to 9 once. The selection stays
  // on the last line, and the total is 27.00.
  for (size_t i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(item(i).price, 9);
  EXPECT_EQ(s.selected(), 2);
  EXPECT_EQ(s.customer().name, "Ann");
  EXPECT_EQ(s.entry(Entry::Discount), "10");
  EXPECT_EQ(s.totalText(), "27.00");
  s.enterCustomerNumber("M002");
  // For an expired membership the discount entry shows 0, but the lines keep the 9 they were
  // already given.
  EXPECT_EQ(s.entry(Entry::Discount), "0");
  EXPECT_FLOAT_EQ(item(0).price, 9);
  s.applyCustomer(fresh);
  // A membership that runs until tomorrow brings the category's 10 back.
  EXPECT_EQ(s.entry(Entry::Discount), "10");
  (void)old;
}

TEST_F(SaleSessionTest, CustomerNumberIsLookedUpAsAValue) {
  auto removed = build.customer("GONE", "Dee", cat.members, [](Customer& c) { c.removed = true; });
  db.commit();
  auto& s = open();
  // The quoted text is looked up as a plain value, so it only matches no number and is refused as
  // a wrong number.
  s.enterCustomerNumber("x' or id!='");
  // std::nullopt stands for a number typed with a character that no stored number holds. It gets
  // the same wrong-number message.
  s.enterCustomerNumber(std::nullopt);  // typed with a character no stored number holds
  s.enterCustomerNumber("GONE");
  EXPECT_THAT(ui.messages, ElementsAre("客戶編號錯誤.", "客戶編號錯誤.", "客戶編號 'GONE' 己被刪除, 不能銷售."));
  EXPECT_EQ(s.customer().id, 0u);
  // After a refusal no customer is set, and the focus returns to the customer number box.
  EXPECT_EQ(s.takeFocus(), Focus::CustomerId);
  (void)removed;
}

TEST_F(SaleSessionTest, PickerCancelledClearsTheCustomerButKeepsPrices) {
  auto& s = open();
  s.touchItem(cell(cat.burger));
  s.applyCustomer(cat.member);
  s.clearCustomer();
  // Clearing takes the customer off and resets the discount entry to 0, but leaves the prices the
  // member discount gave.
  EXPECT_EQ(s.customer().id, 0u);
  EXPECT_EQ(s.entry(Entry::Discount), "0");
  EXPECT_FLOAT_EQ(item(0).price, 23);  // 22.5 rounded up by the member discount
}

// ---------------------------------------------------------------- payment and keypad

TEST_F(SaleSessionTest, PaymentGivesChangeOrRefusesAmountsShortByMoreThanOneCent) {
  struct Case {
    real4 price;
    const char* received;
    bool accepted;
    const char* change;
  };
  for (Case c : {Case{35.5f, "40", true, "4.50"}, Case{35, "34.98", false, "0"}, Case{100, "99.99", true, "-0.01"},
                 Case{35, "35", true, "0"}}) {
    auto p = extra("PAY" + std::string(c.received), c.price);
    auto& s = open();
    s.touchItem(cell(p));
    ui.devices.clear();
    ui.messages.clear();
    s.setEntry(Entry::Receive, c.received);
    s.enterPayment();
    if (c.accepted) {
      EXPECT_TRUE(ui.messages.empty()) << c.received;
      EXPECT_EQ(s.changeText(), c.change);
      // The drawer opens first, then the display shows the change.
      EXPECT_THAT(ui.devices, ElementsAre("drawer 3", "display 2 " + std::string(c.change) + " 4"));
      EXPECT_EQ(s.takeFocus(), Focus::SaveButton);
    } else {
      EXPECT_EQ(ui.messages, std::vector<std::string>{"收取不能少於應收."});
      EXPECT_EQ(s.entry(Entry::Receive), s.totalText());
      // The refused amount is put back to the total and left selected, so the next typing replaces
      // it.
      EXPECT_TRUE(s.receiveSelected());
      EXPECT_TRUE(ui.devices.empty());
    }
    db.rollback();
  }
}

TEST_F(SaleSessionTest, AReceivedAmountBeyondTheLimitIsRefusedAndCClearsTheChange) {
  auto p = extra("BIG", 35);
  auto& s = open();
  s.touchItem(cell(p));
  // A change shown, then "C": the received amount is the total again, and so no change.
  s.setEntry(Entry::Receive, "50");
  s.enterPayment();
  EXPECT_EQ(s.changeText(), "15.00");
  s.keypad("C");
  // "C" puts the received amount back to the total, and the change to 0.
  EXPECT_EQ(s.entry(Entry::Receive), "35.00");
  EXPECT_EQ(s.changeText(), "0");

  // Beyond what the received amount's real4 holds: said, back to the total, no change, no
  // drawer, no display.
  for (const char* typed : {"99999999999999999999", "1E99", "100000", "-1e30"}) {
    // A payment of 50 comes first, so that there is a change of 15 that the refused amount must
    // clear.
    s.setEntry(Entry::Receive, "50");
    s.enterPayment();
    ui.messages.clear();
    ui.devices.clear();
    s.setEntry(Entry::Receive, typed);
    s.enterPayment();
    EXPECT_EQ(ui.messages, std::vector<std::string>{"收取必須在 -99,999.99 至 99,999.99 之間."}) << typed;
    EXPECT_EQ(s.entry(Entry::Receive), s.totalText()) << typed;
    EXPECT_EQ(s.changeText(), "0") << typed;
    EXPECT_TRUE(ui.devices.empty()) << typed;
  }
  s.setEntry(Entry::Receive, "99999.99");
  s.enterPayment();
  // 99999.99 is within range, so the change is 99999.99 - 35 = 99964.99.
  EXPECT_EQ(s.changeText(), "99964.99");

  // Typed without Enter, checkout refuses it too and stores nothing.
  s.setEntry(Entry::Receive, "1e20");
  ui.messages.clear();
  // At checkout the typed amount is read the same way Enter reads it, so it is refused too, and
  // the sale keeps its line.
  EXPECT_EQ(s.checkout(), CheckoutResult::Refused);
  EXPECT_EQ(ui.messages, std::vector<std::string>{"收取必須在 -99,999.99 至 99,999.99 之間."});
  EXPECT_EQ(order(120).id, 0);
  EXPECT_EQ(s.lines().size(), 1u);
  s.setEntry(Entry::Receive, "50");
  ASSERT_EQ(s.checkout(), CheckoutResult::Stored);
  EXPECT_FLOAT_EQ(order(120).receive, 50);
}

TEST_F(SaleSessionTest, KeypadOnTheSelectedTotalTypesAFreshAmountAndTwentiesAddUp) {
  auto p = extra("K35", 35);
  auto& s = open();
  s.touchItem(cell(p));
  s.keypad("C");
  EXPECT_EQ(s.entry(Entry::Receive), "35.00");
  // With the whole text selected, a key replaces it; with nothing selected, the next key appends,
  // giving "20".
  s.keypad("2", TextSelection::Whole);
  s.keypad("0", TextSelection::None);
  EXPECT_EQ(s.entry(Entry::Receive), "20");
  ui.devices.clear();
  // The "100" key adds to what is there, 20 + 100 = 120.00, so the change is 120 - 35 = 85.
  s.keypad("100");
  EXPECT_EQ(s.entry(Entry::Receive), "120.00");
  EXPECT_EQ(s.changeText(), "85.00");
  EXPECT_THAT(ui.devices, Contains("display 2 85.00 4"));
  s.setKeypadTarget(Entry::Discount);
  s.keypad("C");
  // "C" on the discount entry resets it to 0.
  EXPECT_EQ(s.entry(Entry::Discount), "0");
  s.setKeypadTarget(Entry::Coupon);
  s.setEntry(Entry::Coupon, "5");
  // "-" on the coupon negates 5 and formats the result as "-5.00".
  s.keypad("-");
  EXPECT_EQ(s.entry(Entry::Coupon), "-5.00");
}

// ---------------------------------------------------------------- checkout

TEST_F(SaleSessionTest, CheckoutStoresTheSaleAndMovesNumbersCashAndSpending) {
  auto p = extra("CO", 35.5f);
  auto& s = open();
  s.touchItem(cell(p));
  s.applyCustomer(cat.member);  // 10 %: 35.5 -> 31.95 -> 32
  s.setMode(ItemMode::Options);
  s.touchItem({"NoIce", cat.noIce.getOid(), false});
  s.setEntry(Entry::Receive, "50");
  s.setEntry(Entry::Remark, "door 3");
  ASSERT_EQ(s.checkout(), CheckoutResult::Stored);
  db.rollback();  // nothing left open: the sale was committed
  const SaleOrder o = order(120);
  ASSERT_EQ(o.id, 120);
  EXPECT_FLOAT_EQ(o.receive, 50);
  EXPECT_TRUE(o.isCash);
  EXPECT_EQ(o.discount, 10);
  EXPECT_EQ(std::string(o.remark), "door 3");
  EXPECT_EQ(o.customer.getOid(), cat.member.getOid());
  ASSERT_EQ(o.saleItems.length(), 1u);
  const SaleItem line = fetch<SaleItem>(o.saleItems[0].getOid());
  EXPECT_EQ(std::string(line.option), "NoIce");
  // The drawer gains the sale's total, 32, not the 50 received, since the cash starts at 1000 as
  // the next test shows. The member's spending rises by the same 32.
  EXPECT_DOUBLE_EQ(cash(), 1032);
  EXPECT_DOUBLE_EQ(fetch<Customer>(cat.member.getOid()).mark, 32);
  // Storing moves the settings on to sale number 121 and queue number 43, and the session follows
  // both.
  EXPECT_EQ(setting().soID, 121);
  EXPECT_EQ(setting().queueNo, 43);
  EXPECT_EQ(s.saleNumber(), 121);
  EXPECT_EQ(s.entry(Entry::QueueNo), "43");
  // After checkout the session is ready for the next sale: no lines, no customer, products mode,
  // and the display showing 0.
  EXPECT_TRUE(s.lines().empty());
  EXPECT_EQ(s.customer().id, 0u);
  EXPECT_EQ(s.mode(), ItemMode::Products);
  EXPECT_EQ(ui.devices.back(), "display 2 0 1");
}

TEST_F(SaleSessionTest, CheckoutStoresTheTotalForAnUnconfirmedShortAmountAndWrapsTheQueue) {
  // With the queue at 999, the next number wraps round to 1.
  build.setting([](Setting& s) { s.queueNo = 999; });
  db.commit();
  auto p = extra("UN", 35.5f);
  auto& s = open();
  s.touchItem(cell(p));
  s.setCash(false);
  // 20 is typed but Enter is never pressed, and it is less than 35.5. Checkout stores the total as
  // the amount received.
  s.keypad("2", TextSelection::Whole);
  s.keypad("0");
  ASSERT_EQ(s.checkout(), CheckoutResult::Stored);
  const SaleOrder o = order(120);
  EXPECT_FLOAT_EQ(o.receive, 35.5f);
  EXPECT_FALSE(o.isCash);
  // A sale not made in cash leaves the drawer at 1000, and the next sale starts as cash again.
  EXPECT_DOUBLE_EQ(cash(), 1000);
  EXPECT_EQ(setting().queueNo, 1);
  EXPECT_EQ(s.entry(Entry::QueueNo), "1");
  EXPECT_TRUE(s.isCash());
}

// A received amount typed without Enter is taken at checkout as Enter takes it, so the receipt
// prints it as the other amounts with the change the stored sale gives, as printing it again does.
TEST_F(SaleSessionTest, CheckoutTakesATypedReceivedAmountAndPrintsWhatItStores) {
  build.setting([](Setting& s) {
    s.printReceipt = true;
    s.printCount = 1;
  });
  auto p = extra("P12880", 12880);
  struct Case {
    ScreenKind kind;
    const char* typed;
    const char* received;  // as printed at checkout and again
    const char* change;
    real4 stored;
  };
  int number = 120;
  for (Case c : {Case{ScreenKind::Main, "20000", "20000.00", "7120.00", 20000},
                 Case{ScreenKind::Small, "20000", "20000.00", "7120.00", 20000},
                 Case{ScreenKind::Main, "20,000.555", "20000.56", "7120.56", 20000.56f},
                 Case{ScreenKind::Main, "100", "12880.00", "0", 12880}}) {
    SCOPED_TRACE(c.typed);
    std::vector<PrintedSale> printed;
    ui.onPrint = [&](const PrintedSale& sale, int) { printed.push_back(sale); };
    // Each case opens on the next number, since every case stores a sale.
    auto& s = open(c.kind, number);
    s.touchItem(cell(p));
    s.setEntry(Entry::Receive, c.typed);
    ASSERT_EQ(s.checkout(), CheckoutResult::Stored);
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0].receive, c.received);
    EXPECT_EQ(printed[0].change, c.change);
    EXPECT_FLOAT_EQ(order(number).receive, c.stored);

    // Looks up the stored order by its id and loads it into a new session. A printout made from
    // that session must show the same received amount and change as the one printed at checkout.
    vexalCursor<SaleOrder> stored;
    dbQuery q;
    std::int32_t n = number++;
    q.appendText("id=").addInt4(&n);
    ASSERT_EQ(stored.selectByQuery(q), 1);
    auto& again = open();
    again.loadSaleOrder(stored.currentOid);
    EXPECT_EQ(again.printedSale().receive, c.received);
    EXPECT_EQ(again.printedSale().change, c.change);
  }
}

TEST_F(SaleSessionTest, CheckoutRefusesAnEmptySaleAndATakenNumberMovesToTheNextFreeOne) {
  auto& s = open();
  // A sale with no lines is refused first.
  EXPECT_EQ(s.checkout(), CheckoutResult::Refused);
  // Numbers 120 and 121 are taken after the session has already opened on 120.
  build.saleOrder(120, {{cat.burger, 1, 25}});
  build.saleOrder(121, {{cat.burger, 1, 25}});
  db.commit();
  s.touchItem(cell(cat.tea));
  EXPECT_EQ(s.checkout(), CheckoutResult::Refused);
  EXPECT_THAT(ui.messages, ElementsAre("最少要輸入一個銷售貨品", "銷售編號已存在"));
  // The checkout is refused because the number is taken, and the session moves past both taken
  // numbers to 122. Its line is kept.
  EXPECT_EQ(s.saleNumber(), 122);
  EXPECT_EQ(s.lines().size(), 1u);
  // The same sale is then stored under 122, and the next number in the settings becomes 123.
  ASSERT_EQ(s.checkout(), CheckoutResult::Stored);
  EXPECT_EQ(order(122).saleItems.length(), 1u);
  EXPECT_EQ(setting().soID, 123);
}

// Sale numbers run up to 2147483647, the largest int4. The sale of that number is stored as any
// other; the next number stays there instead of running past the int4 range, and the checkout
// says at once that this sale was stored, then that no number is left and what to do, not after
// the next sale is keyed in.
TEST_F(SaleSessionTest, TheSaleOfTheLastNumberSaysAtOnceThatNoNumberIsLeft) {
  constexpr int kLast = std::numeric_limits<std::int32_t>::max();
  auto& s = open(ScreenKind::Main, kLast - 1);
  s.touchItem(cell(cat.tea));
  ASSERT_EQ(s.checkout(), CheckoutResult::Stored);
  EXPECT_TRUE(ui.messages.empty());
  // After storing kLast - 1, the number kLast is still free.
  EXPECT_TRUE(s.numberLeft());
  EXPECT_EQ(s.saleNumber(), kLast);

  s.touchItem(cell(cat.tea));
  ASSERT_EQ(s.checkout(), CheckoutResult::Stored);
  EXPECT_EQ(order(kLast).saleItems.length(), 1u);
  EXPECT_THAT(ui.messages, ElementsAre(kStoredNoNumberLeft));
  EXPECT_FALSE(s.numberLeft());
  EXPECT_EQ(s.saleNumber(), kLast);
  // The next number stays at kLast instead of going to kLast + 1, which would overflow the int4.
  EXPECT_EQ(setting().soID, kLast);

  // A session opened on that number knows it at once; a sale keyed in all the same is refused
  // with the same message and nothing is stored.
  ui.messages.clear();
  auto& next = open(ScreenKind::Small, kLast);
  EXPECT_FALSE(next.numberLeft());
  next.touchItem(cell(cat.tea));
  EXPECT_EQ(next.checkout(), CheckoutResult::Refused);
  EXPECT_THAT(ui.messages, ElementsAre(kNoNumberLeft));
  EXPECT_EQ(next.saleNumber(), kLast);
  db.rollback();
  vexalCursor<SaleOrder> stored;
  // After the rollback, exactly the two sales stored above are found.
  EXPECT_EQ(stored.selectAll(), 2);
}

// A number is left while one from the proposed number up to the last is free: taken numbers are
// stepped over, by the rule and by the session, which opens on the first free number, alike.
TEST_F(SaleSessionTest, ANumberIsLeftWhileOneFromTheProposedOnIsFree) {
  constexpr int kLast = std::numeric_limits<std::int32_t>::max();
  // Of the last five numbers only kLast - 4 and kLast - 2 are free.
  for (const int taken : {kLast - 3, kLast - 1, kLast}) addSale({.id = taken});
  db.commit();
  constexpr const char* kBelowOne = "銷售編號必須大於 0, 不能銷售. 請店主在 [系統設定] 設定下一個銷售編號.";
  const struct {
    int proposed;
    bool left;
    const char* refusal;  // of a new sale, nullptr when one can start
    int opensOn;          // newSaleNumber(): the number a new sale screen opens on
  } cases[] = {{1, true, nullptr, 1},
               {kLast - 4, true, nullptr, kLast - 4},
               {kLast - 3, true, nullptr, kLast - 2},
               {kLast - 2, true, nullptr, kLast - 2},
               {kLast - 1, false, kNoNumberLeft, kLast - 1},
               {kLast, false, kNoNumberLeft, kLast},
               {0, true, kBelowOne, 0},
               {-5, true, kBelowOne, -5}};
  for (const auto& c : cases) {
    EXPECT_EQ(saleNumberLeft(c.proposed), c.left) << c.proposed;
    EXPECT_STREQ(newSaleNumberRefusal(c.proposed), c.refusal) << c.proposed;
    const NewSaleNumber number = newSaleNumber(c.proposed);
    EXPECT_STREQ(number.refusal, c.refusal) << c.proposed;
    EXPECT_EQ(number.number, c.opensOn) << c.proposed;
  }

  // Opened on the taken number, the session is on the free one after it and the sale keyed in is
  // stored at once; it took the last free number.
  auto& s = open(ScreenKind::Main, kLast - 3);
  EXPECT_TRUE(s.numberLeft());
  // The session steps over the taken kLast - 3 to kLast - 2.
  EXPECT_EQ(s.saleNumber(), kLast - 2);
  s.touchItem(cell(cat.tea));
  ASSERT_EQ(s.checkout(), CheckoutResult::Stored);
  EXPECT_EQ(order(kLast - 2).saleItems.length(), 1u);
  // That sale took the last free number, so the checkout says so straight away.
  EXPECT_THAT(ui.messages, ElementsAre(kStoredNoNumberLeft));
  EXPECT_FALSE(s.numberLeft());
}

// The next number of the settings is taken (the owner set one that sales already have): the
// session opens on the first free number from it, the sale keyed in is stored under that number
// without a refusal, and the next sale is numbered from the first free one after the settings'
// new next number.
TEST_F(SaleSessionTest, OnATakenNextNumberEverySaleIsStoredUnderTheFirstFreeOne) {
  // 125 is the first free number from 120, and after it 126 is taken.
  for (const int taken : {120, 121, 122, 123, 124, 126}) addSale({.id = taken});
  db.commit();
  auto& s = open(ScreenKind::Small, 120);
  EXPECT_TRUE(s.numberLeft());
  EXPECT_EQ(s.saleNumber(), 125);
  // 125 is stored and the next number becomes 126. 126 is taken, so the next sale goes to 127, and
  // the next number becomes 128.
  for (const int number : {125, 127}) {
    s.touchItem(cell(cat.tea));
    ASSERT_EQ(s.checkout(), CheckoutResult::Stored) << number;
    EXPECT_EQ(order(number).saleItems.length(), 1u) << number;
    EXPECT_EQ(setting().soID, number + 1);
  }
  EXPECT_EQ(s.saleNumber(), 128);
  // Stepping over taken numbers raises no message.
  EXPECT_TRUE(ui.messages.empty());
}

// After the sale that took the last free number the message says first what became of this sale:
// stored and printed when every copy came out, stored only when receipts are off or a copy did not
// print (the failure was told before); then that no number is left and what to do.
TEST_F(SaleSessionTest, AfterTheLastFreeNumberTheMessageSaysFirstThatTheSaleWasStored) {
  constexpr int kLast = std::numeric_limits<std::int32_t>::max();
  addSale({.id = kLast});
  db.commit();
  enum class Printer { Prints, Throws, TellsItsFailure, SecondCopyFails };
  const struct {
    bool printReceipt;
    Printer printer;
    std::vector<std::string> messages;
    int copies = 1;
  } cases[] = {
      {false, Printer::Prints, {kStoredNoNumberLeft}},
      {true, Printer::Prints, {"此單已儲存並已列印. 銷售編號已用完, 不能再銷售. 請店主在 [系統設定] 設定下一個銷售編號."}},
      {true, Printer::Throws, {"列印失敗: no paper", kStoredNoNumberLeft}},
      {true, Printer::TellsItsFailure, {kStoredNoNumberLeft}},  // the printing said so itself
      {true, Printer::SecondCopyFails, {kStoredNoNumberLeft}, 2},
  };
  for (const auto& c : cases) {
    // Names the case by its receipt flag and the printer's behaviour.
    SCOPED_TRACE(std::to_string(c.printReceipt) + std::to_string(static_cast<int>(c.printer)));
    build.setting([&](Setting& r) {
      r.printReceipt = c.printReceipt;
      r.printCount = static_cast<int1>(c.copies);
      // Every case starts the next number at kLast - 1, the last free number.
      r.soID = kLast - 1;
    });
    db.commit();
    ui.messages.clear();
    ui.sequence.clear();
    int copy = 0;
    ui.onPrint = [&](const PrintedSale&, int) {
      if (c.printer == Printer::Throws) throw std::runtime_error("no paper");
      // printOk tells whether a copy printed. For SecondCopyFails it is false only for copy 2; for
      // TellsItsFailure it is always false; otherwise it is true.
      ui.printOk = c.printer == Printer::SecondCopyFails ? ++copy != 2 : c.printer != Printer::TellsItsFailure;
    };
    auto& s = open(ScreenKind::Main, kLast - 1);
    s.touchItem(cell(cat.tea));
    ASSERT_EQ(s.checkout(), CheckoutResult::Stored);
    EXPECT_EQ(ui.messages, c.messages);
    // The screen's hook after the copies comes before any message of the session's own.
    std::vector<std::string> told;
    // Leaves out the copies, so only the hook and the messages remain, in their order.
    for (const std::string& e : ui.sequence)
      if (e != "print") told.push_back(e);
    std::vector<std::string> expected = c.messages;
    // With receipts on, the hook comes before the session's messages.
    if (c.printReceipt) expected.insert(expected.begin(), "printing done");
    EXPECT_EQ(told, expected);
    EXPECT_FALSE(s.numberLeft());
    EXPECT_EQ(order(kLast - 1).saleItems.length(), 1u);
    // Removes the stored sale, so that the next case can take kLast - 1 again.
    vexalCursor<SaleOrder> stored(cursorWritable);  // free the number for the next case
    ASSERT_EQ(stored.selectByQuery(byIntNumber<SaleOrder>(kLast - 1)), 1);
    stored.removeCurrent();
    db.commit();
  }
}

// Each copy prints a sale already stored and committed, as it was stored: its number, queue
// number, date, lines with their options and amounts, while the settings have moved on to the
// next sale. The screen's hook comes after the copies.
TEST_F(SaleSessionTest, ReceiptCopiesPrintTheSaleAsStoredAfterItWasCommitted) {
  build.setting([](Setting& s) {
    s.printReceipt = true;
    s.printCount = 2;
  });
  db.commit();
  struct Seen {
    bool uncommitted;
    SaleOrder order;
    Setting setting;
    PrintedSale printed;
  };
  std::vector<Seen> seen;
  // Each copy records, at the moment it prints, whether anything is uncommitted, the stored order
  // 120, the settings, and what is printed.
  ui.onPrint = [&](const PrintedSale& p, int) { seen.push_back({db.isModified(), order(120), setting(), p}); };
  auto& s = open();
  s.touchItem(cell(cat.burger));
  s.setMode(ItemMode::Options);
  s.touchItem({"NoIce", cat.noIce.getOid(), false});
  s.setMode(ItemMode::Products);
  s.touchItem(cell(cat.tea));
  s.setEntry(Entry::Receive, "50");
  ASSERT_EQ(s.checkout(), CheckoutResult::Stored);
  EXPECT_THAT(ui.printModes, ElementsAre(0, 0));
  // The two copies print first, then the hook runs.
  EXPECT_THAT(ui.sequence, ElementsAre("print", "print", "printing done"));
  EXPECT_FALSE(db.isModified());
  ASSERT_EQ(seen.size(), 2u);
  for (const Seen& at : seen) {
    EXPECT_FALSE(at.uncommitted);
    ASSERT_EQ(at.order.id, 120);
    // When the copies print, the settings have already moved on to 121 and 43.
    EXPECT_EQ(at.setting.soID, 121);
    EXPECT_EQ(at.setting.queueNo, 43);
    const PrintedSale& p = at.printed;
    // The printout carries the stored sale's own number and queue number, 120 and 42.
    EXPECT_EQ(p.number, "120");
    EXPECT_EQ(p.queueNo, "42");
    EXPECT_EQ(p.transDate.stamp, at.order.transDate.stamp);
    EXPECT_EQ(p.total, "40.00");
    EXPECT_EQ(p.receive, "50.00");
    // The change is the 50 received less the total of 40.
    EXPECT_EQ(p.change, "10.00");
    ASSERT_EQ(p.lines.size(), at.order.saleItems.length());
    for (size_t i = 0; i < p.lines.size(); ++i) {
      const oid_t stored = at.order.saleItems[i].getOid();
      EXPECT_EQ(p.lines[i].item, stored);
      // Each printed line refers to its stored SaleItem and has the options stored with it.
      EXPECT_EQ(p.lines[i].option, std::string(fetch<SaleItem>(stored).option));
    }
    ASSERT_EQ(p.lines.size(), 2u);
    EXPECT_EQ(p.lines[0].option, "NoIce");
    EXPECT_EQ(p.lines[0].printer, 1);  // the kitchen
    EXPECT_EQ(p.lines[1].printer, 2);  // the bar
  }
}

// Whatever the printing does, the sale is stored and committed the same; a copy that throws is
// told after the screen's hook and stops the copies.
TEST_F(SaleSessionTest, AFailedPrintChangesNothingStored) {
  build.setting([](Setting& s) {
    s.printReceipt = true;
    s.printCount = 2;
  });
  db.commit();
  enum class Printer { Prints, TellsItsFailure, Throws, ThrowsAnything };
  const struct {
    Printer printer;
    std::vector<std::string> sequence;
  } cases[] = {
      {Printer::Prints, {"print", "print", "printing done"}},
      {Printer::TellsItsFailure, {"print", "print", "printing done"}},
      {Printer::Throws, {"print", "printing done", "列印失敗: no paper"}},
      {Printer::ThrowsAnything, {"print", "printing done", "列印失敗: "}},
  };
  // The number and the drawer's cash carry over from case to case, since every case stores a sale.
  int number = 120;
  double cashBefore = cash();
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.printer));
    ui.sequence.clear();
    ui.printOk = c.printer != Printer::TellsItsFailure;
    ui.onPrint = [&](const PrintedSale&, int) {
      if (c.printer == Printer::Throws) throw std::runtime_error("no paper");
      if (c.printer == Printer::ThrowsAnything) throw 3;
    };
    auto& s = open(ScreenKind::Main, number);
    s.touchItem(cell(cat.burger));
    ASSERT_EQ(s.checkout(), CheckoutResult::Stored);
    // A copy that throws stops the copies after the first one. The hook still runs, and then the
    // failure is told, with an empty text when what was thrown is not an exception.
    EXPECT_EQ(ui.sequence, c.sequence);
    EXPECT_FALSE(db.isModified());
    db.rollback();  // nothing left open: everything below was committed
    EXPECT_EQ(order(number).saleItems.length(), 1u);
    EXPECT_EQ(setting().soID, number + 1);
    // The queue number goes up by one for each sale stored, starting from 43 at sale 120.
    EXPECT_EQ(setting().queueNo, 43 + (number - 120));
    // Each case sells one burger, which adds 25 to the drawer.
    EXPECT_DOUBLE_EQ(cash(), cashBefore + 25);
    EXPECT_EQ(s.saleNumber(), number + 1);
    EXPECT_TRUE(s.lines().empty());
    cashBefore = cash();
    ++number;
  }
}

// Once the sale is committed nothing escapes checkout: whatever fails after it (the screen telling
// the printing's outcome, the display cleared for the next sale, the commit of the printers' names
// that the printing took from a listing), the sale stays stored and counted once, the screen is cleared for the
// next number, nothing is left pending, and the cashier is told that the sale is stored and what
// failed; never that it was rolled back.
TEST_F(SaleSessionTest, AFailureAfterTheCommitLeavesTheSaleStoredAndEndedAndSaysSo) {
  build.setting([](Setting& s) { s.printReceipt = true; });
  db.commit();
  std::unique_ptr<FailingDisk> disk;
  enum class Fails { TellingThePrinting, TellingWithAnything, ClearingTheDisplay, CommittingTheNames };
  const struct {
    Fails fails;
    // Cases: the hook throws an exception or something else, clearing the display throws, or the
    // commit of the printer names meets a failing disk.
    std::string told;  // what follows the stored sale's message ("" for a disk error's own text)
  } cases[] = {
      {Fails::TellingThePrinting, "no message box"},
      {Fails::TellingWithAnything, ""},
      {Fails::ClearingTheDisplay, "display unplugged"},
      {Fails::CommittingTheNames, ""},  // last: a failed flush takes no more changes
  };
  int number = 120;
  double cashBefore = cash();
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.fails));
    ui.messages.clear();
    ui.onPrintingDone = [&] {
      if (c.fails == Fails::TellingThePrinting) throw std::runtime_error("no message box");
      if (c.fails == Fails::TellingWithAnything) throw 3;
    };
    ui.onPrint = [&](const PrintedSale&, int) {
      if (c.fails != Fails::CommittingTheNames) return;
      // The printing stores the printers' names, and then the disk is set to fail at their commit.
      storePrinterNames({"Cashier", "Kitchen", "Bar"});  // names taken from a listing...
      disk = std::make_unique<FailingDisk>();            // ...and the disk fails at their commit
    };
    auto& s = open(ScreenKind::Main, number);
    s.touchItem(cell(cat.burger));
    // Throws only once order number is stored, so only the display's clearing after the commit
    // fails.
    ui.onDisplay = [&] {
      if (c.fails == Fails::ClearingTheDisplay && order(number).id == number) throw std::runtime_error("display unplugged");
    };
    CheckoutResult result = CheckoutResult::Refused;
    // Checkout must catch every failure that comes after the commit.
    EXPECT_NO_THROW(result = s.checkout());
    ui.onDisplay = nullptr;
    // The display hook and the failing disk are removed before the checks, so the checks read the
    // real disk.
    disk.reset();
    EXPECT_EQ(result, CheckoutResult::Stored);
    ASSERT_EQ(ui.messages.size(), 1u);
    // Exactly one message, which begins with the stored-then-failed text followed by what failed.
    EXPECT_THAT(ui.messages[0], ::testing::StartsWith(std::string(SaleSession::storedThenFailedMessage()) + c.told));
    EXPECT_FALSE(db.isModified());
    db.rollback();
    EXPECT_EQ(order(number).saleItems.length(), 1u);
    EXPECT_EQ(setting().soID, number + 1);
    EXPECT_DOUBLE_EQ(cash(), cashBefore + 25);
    // The names' commit failed, so the stored printer's name stays empty.
    EXPECT_EQ(storedPrinters()[1].name, "");
    EXPECT_TRUE(s.lines().empty());
    // The session was still cleared for the next number, as after a checkout without failures.
    EXPECT_DOUBLE_EQ(s.total(), 0);
    EXPECT_EQ(s.saleNumber(), number + 1);
    EXPECT_TRUE(s.numberLeft());
    cashBefore = cash();
    ++number;
  }
}

// A stored sale viewed and printed again is a reprint, printed without queue text: none is stored
// with it, and the one the screen holds is the next sale's. Everything else is what its checkout
// printed. A new sale whose queue box was emptied is no reprint.
TEST_F(SaleSessionTest, AStoredSalePrintsAgainWithoutAQueueNumberAndOtherwiseAsAtCheckout) {
  build.setting([](Setting& s) {
    s.printReceipt = true;
    s.printCount = 1;
  });
  auto pair = build.package("Pair", cat.sets, {{cat.fries, 2, 10}});
  db.commit();
  std::vector<ReceiptSale> printed;
  ui.onPrint = [&](const PrintedSale& p, int) { printed.push_back(receiptSaleOf(p)); };
  auto& s = open();
  // The member is applied before any line is added.
  s.applyCustomer(cat.member);
  s.touchItem(cell(cat.burger));
  s.setMode(ItemMode::Packages);
  s.touchItem(cellOf(pair));
  s.setEntry(Entry::Remark, "3pm");
  s.setEntry(Entry::Receive, "100");
  s.enterPayment();
  ASSERT_EQ(s.checkout(), CheckoutResult::Stored);
  vexalCursor<SaleOrder> stored;
  ASSERT_EQ(stored.selectAll(), 1);
  // After checkout the queue box shows 43, the number for the next sale.
  EXPECT_EQ(s.entry(Entry::QueueNo), "43");

  auto& v = open();
  v.loadSaleOrder(stored.currentOid);
  EXPECT_EQ(v.entry(Entry::QueueNo), "43");  // the screen still shows the next sale's
  ASSERT_TRUE(v.canPrint());
  printed.push_back(receiptSaleOf(v.printedSale()));
  ASSERT_EQ(printed.size(), 2u);
  const ReceiptSale& first = printed[0];
  const ReceiptSale& again = printed[1];
  EXPECT_EQ(first.queueNo, "42");
  EXPECT_FALSE(first.reprint);
  // The reprint's receipt carries the screen's 43 but is marked as a reprint. The first printout
  // carries the sale's own 42 and is not.
  EXPECT_EQ(again.queueNo, "43");
  EXPECT_TRUE(again.reprint);
  using Texts = std::vector<std::string>;
  auto words = [](const ReceiptSale& r) {
    return Texts{r.saleNumber, std::to_string(r.transDate), r.cancelled ? "cancelled" : "", r.total, r.received,
                 r.change, r.employee, r.customer, r.discount, r.coupon, r.remark};
  };
  EXPECT_EQ(words(again), words(first));
  // The change of 57.50 is the 100 received less the total of 42.50. The member's name and 10 %
  // discount and the remark appear as they were at checkout.
  EXPECT_EQ(words(first), (Texts{"120", words(first)[1], "", "42.50", "100.00", "57.50", "", "Ann", "10", "0", "3pm"}));
  auto lines = [](const ReceiptSale& r) {
    Texts out;
    for (const ReceiptSaleLine& l : r.lines)
      out.push_back(l.productId + " " + l.name + " " + l.price + " " + l.options + " " + std::to_string(l.printer) +
                    " " + qb::sale::quantityText(l.count) + " " + qb::sale::quantityText(l.quantity));
    return out;
  };
  // The lines print the same both times, including prices, options, printers, counts and
  // quantities.
  EXPECT_EQ(lines(again), lines(first));
  EXPECT_EQ(lines(first).size(), 2u);

  auto& emptied = open();
  emptied.setEntry(Entry::QueueNo, "");
  // A new sale whose queue box was emptied prints no queue text and is not marked as a reprint.
  const ReceiptSale fresh = receiptSaleOf(emptied.printedSale());
  EXPECT_EQ(fresh.queueNo, "");
  EXPECT_FALSE(fresh.reprint);
}

TEST_F(SaleSessionTest, BetweenSalesOnlyAndCancelPutsEverythingBack) {
  auto& s = open();
  EXPECT_TRUE(s.betweenSales());
  const Product before = product(cat.fries);
  s.touchItem(cell(cat.fries));
  s.touchItem(cell(cat.fries));
  // The call returns false once lines are there, and it tells the cashier so with the message
  // checked below.
  EXPECT_FALSE(s.betweenSales());
  EXPECT_THAT(ui.messages, ElementsAre("在銷售貨品後不能使用此功能."));
  Customer c;
  c.id = "NEW";
  c.name = "New";
  c.category = cat.members;
  // A customer record inserted during the sale belongs to the same open transaction.
  const oid_t added = insertRecord(c).getOid();
  s.applyCustomer(dbReference<Customer>(added));
  s.selectLine(0);
  s.deleteLine();
  s.cancelSale();
  // Cancelling rolls everything back: the lines, the customer, the stock and cost of both fries,
  // and the inserted customer record. No SaleItem is left.
  EXPECT_TRUE(s.lines().empty());
  EXPECT_EQ(s.customer().id, 0u);
  EXPECT_DOUBLE_EQ(product(cat.fries).totalQuantity, before.totalQuantity);
  EXPECT_DOUBLE_EQ(product(cat.fries).averagePrice, before.averagePrice);
  EXPECT_FALSE(vexalCursor<Customer>().belongsToTable(added));
  vexalCursor<SaleItem> items;
  EXPECT_EQ(items.selectAll(), 0);
}

TEST_F(SaleSessionTest, RollbackBySomebodyElseClearsTheScreenAndSaysSo) {
  auto& s = open();
  s.touchItem(cell(cat.burger));
  // Stands for a rollback made elsewhere. rolledBack() then clears the screen and says so.
  db.rollback();
  s.rolledBack();
  EXPECT_TRUE(s.lines().empty());
  EXPECT_EQ(s.totalText(), "0");
  EXPECT_THAT(ui.messages, ElementsAre(SaleSession::rolledBackMessage()));
  ui.messages.clear();
  s.rolledBack();  // nothing was open
  EXPECT_TRUE(ui.messages.empty());
}

// ---------------------------------------------------------------- view mode

TEST_F(SaleSessionTest, ViewModeCorrectsOnlyCustomerAndRemark) {
  build.setting([](Setting& s) { s.clickNegative = true; });
  auto stored = build.saleOrder(77, {{cat.burger, 2, 25}, {cat.tea, 1, 15}});
  db.commit();
  auto& s = open();
  s.loadSaleOrder(stored.getOid());
  EXPECT_TRUE(s.viewMode());
  EXPECT_EQ(s.totalText(), "65.00");
  // A stored sale shows the line amount, 2 x 25 = 50, in the price column.
  EXPECT_EQ(s.amountText(s.lines()[0].shownPrice), "50.00");
  const double stock = product(cat.burger).totalQuantity;
  s.selectLine(0);
  // In view mode every change below is ignored except the customer chosen: discount, cancel,
  // return click, coupon, delete and touch.
  s.discountButton(20);
  s.cancelLineDiscount();
  s.clickLine(0, 4);
  s.setEntry(Entry::Coupon, "5");
  s.enterCoupon();
  s.applyCustomer(cat.member);
  s.deleteLine();
  s.touchItem(cell(cat.burger));
  EXPECT_FLOAT_EQ(fetch<SaleItem>(s.lines()[0].item).price, 25);
  EXPECT_FLOAT_EQ(fetch<SaleItem>(s.lines()[0].item).quantity, 2);
  // The burger's stock is unchanged, since nothing was sold or returned.
  EXPECT_DOUBLE_EQ(product(cat.burger).totalQuantity, stock);
  EXPECT_EQ(s.lines().size(), 2u);
  EXPECT_EQ(s.customer().id, cat.member.getOid());
  // Checkout in view mode closes the view instead of storing anything.
  EXPECT_EQ(s.checkout(), CheckoutResult::ViewClose);
}

// A customer marked removed after the sale: the stored sale still shows them, and only a choice
// the user makes moves the sale; a removed customer newly chosen is refused.
TEST_F(SaleSessionTest, AStoredSaleShowsItsRemovedCustomerAsStored) {
  auto gone = build.customer("GONE", "Dee", cat.members, [](Customer& c) {
    c.removed = true;
    c.mark = 500;
  });
  auto other = build.customer("OLD", "Eve", cat.members, [](Customer& c) { c.removed = true; });
  auto stored = addSale({.id = 77, .lines = {{cat.burger, 2, 25}}, .customer = gone});
  db.commit();
  auto& s = open();
  s.loadSaleOrder(stored.getOid());
  // Loading a sale whose customer was removed raises no message.
  EXPECT_THAT(ui.messages, ElementsAre());
  EXPECT_EQ(s.customerRef(), gone);
  EXPECT_EQ(s.customer().number, "GONE");
  EXPECT_EQ(s.customer().name, "Dee");
  EXPECT_DOUBLE_EQ(s.customer().mark, 500);
  EXPECT_EQ(s.entry(Entry::Discount), "0");  // the stored sale's, not the category's
  EXPECT_EQ(s.checkout(), CheckoutResult::ViewClose);

  // Newly chosen, a removed customer is refused, by number or by the picker.
  s.enterCustomerNumber("OLD");
  s.applyCustomer(other);
  // A removed customer chosen again, by number or by the picker, is refused with the same message,
  // and the stored customer stays.
  EXPECT_THAT(ui.messages, ElementsAre("客戶編號 'OLD' 己被刪除, 不能銷售.", "客戶編號 'OLD' 己被刪除, 不能銷售."));
  EXPECT_EQ(s.customerRef(), gone);
  s.clearCustomer();  // the picker cancelled: the user took the customer off
  // Clearing the customer is the user's own choice, so it does take the customer off the stored
  // sale.
  EXPECT_EQ(s.customerRef().getOid(), 0u);
}

// ---------------------------------------------------------------- the 800x600 screen

TEST_F(SaleSessionTest, SmallScreenDiscountRoundsTheSelectedLineToTenthsOfItsShownHundredths) {
  struct Case {
    real4 price;
    int percent;
    const char* after;
  };
  for (Case c : {Case{15, 10, "13.50"}, Case{12.35f, 10, "11.10"}, Case{12.39f, 10, "11.20"}, Case{18.5f, 10, "16.70"},
                 Case{10, 20, "8.00"}}) {
    auto p = extra("S" + std::string(c.after), c.price);
    auto& s = open(ScreenKind::Small);
    s.touchItem(cell(p));
    s.discountButton(c.percent);
    EXPECT_EQ(s.amountText(item(0).price), c.after) << c.price;
    EXPECT_EQ(s.totalText(), c.after);
    db.rollback();
  }
}

TEST_F(SaleSessionTest, SmallScreenKeepsTheSelectionRepricesOneLineAndSellsForCash) {
  auto a = extra("A", 10);
  auto b = extra("B", 5);
  auto pa = build.package("PA", cat.sets, {{a, 2, 10}});
  auto pb = build.package("PB", cat.sets, {{b, 3, 5}});
  db.commit();
  auto& s = open(ScreenKind::Small);
  s.setMode(ItemMode::Packages);
  s.touchItem(cellOf(pa));
  s.touchItem(cellOf(pb));
  // On the small screen the selection stays on the first line when the second one is added.
  EXPECT_EQ(s.selected(), 0);
  s.discountButton(10);
  EXPECT_EQ(s.amountText(item(0).price), "9.00");
  EXPECT_EQ(s.amountText(item(1).price), "5.00");
  // The discount applies only to the selected line: 2 x 9 + 3 x 5 = 33.00.
  EXPECT_EQ(s.totalText(), "33.00");
  s.clickLine(1, 4);
  EXPECT_FLOAT_EQ(item(1).quantity, 3);  // no return lines here
  EXPECT_EQ(s.mode(), ItemMode::Options);
  ui.devices.clear();
  s.setEntry(Entry::Receive, "40");
  s.enterPayment();
  const std::string change = s.changeText();
  ui.devices.clear();
  // Deleting a line after a payment leaves the display alone and keeps the change shown.
  s.deleteLine();
  EXPECT_TRUE(ui.devices.empty());
  EXPECT_EQ(s.changeText(), change);
  s.setCash(false);
  // On the small screen setCash(false) is ignored, and the sale is stored as cash.
  ASSERT_EQ(s.checkout(), CheckoutResult::Stored);
  EXPECT_TRUE(order(120).isCash);
  // The drawer gains 18, which is the remaining line of 2 x 9, so the line deleted was the one the
  // click had selected.
  EXPECT_DOUBLE_EQ(cash(), 1018);
  EXPECT_EQ(s.mode(), ItemMode::Options);
}

TEST_F(SaleSessionTest, SmallScreenKeypadReplacesZeroOnlyBeforeTypingBegan) {
  for (bool typedBefore : {false, true}) {
    auto& s = open(ScreenKind::Small);
    s.touchItem(cell(cat.burger));
    if (typedBefore) {
      s.keypad("5");  // on the received amount, showing the total
      EXPECT_EQ(s.entry(Entry::Receive), "5");
    }
    s.setKeypadTarget(Entry::Discount);
    s.keypad("1");
    s.keypad("5");
    // Before any typing, the first key replaces the entry's 0, giving "15". Once the received
    // amount has been typed into, the 0 is kept, giving "015".
    EXPECT_EQ(s.entry(Entry::Discount), typedBefore ? "015" : "15");
    db.rollback();
  }
}

TEST_F(SaleSessionTest, SmallScreenChangesALineThroughItsPriceAndQuantity) {
  auto& s = open(ScreenKind::Small);
  s.touchItem(cell(cat.burger));
  // Changing the price to 20 and the quantity to 3 takes 3 from stock, leaving 97. The total is
  // 60.00 over one line.
  s.changeLine(20, 3);
  EXPECT_FLOAT_EQ(item(0).price, 20);
  EXPECT_FLOAT_EQ(item(0).quantity, 3);
  EXPECT_DOUBLE_EQ(product(cat.burger).totalQuantity, 97);
  EXPECT_EQ(s.totalText(), "60.00");
  EXPECT_EQ(s.countText(), "1");
  s.changeLine(18, 3);
  // Changing only the price leaves the stock at 97 and the line's cost at 8.
  EXPECT_DOUBLE_EQ(product(cat.burger).totalQuantity, 97);
  EXPECT_DOUBLE_EQ(product(cat.burger).averagePrice, 8);
}

TEST_F(SaleSessionTest, SmallScreenMemberDiscountRepricesEveryLineOnceToTenths) {
  auto p = extra("M10", 10);
  auto& s = open(ScreenKind::Small);
  s.touchItem(cell(p));
  s.touchItem(cell(p));
  s.applyCustomer(cat.member);
  // The member's 10 % reprices each line once, from 10 to 9.00, and the selection stays on the
  // last line.
  EXPECT_EQ(s.amountText(item(0).price), "9.00");
  EXPECT_EQ(s.amountText(item(1).price), "9.00");
  EXPECT_EQ(s.selected(), 1);
  EXPECT_EQ(s.totalText(), "18.00");
}

}  // namespace
}  // namespace qbtest
