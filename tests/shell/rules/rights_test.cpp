#include "shell/rules/rights.h"

#include <gtest/gtest.h>

namespace {

using rights::ListWindow;

TEST(Rights, MainActionsFollowPermissionBits) {
  // Only log in and sale screen: everything but the sale screen, help and exit is off.
  auto on = rights::mainActionsFor(0b11);
  for (int i = 0; i < rights::mainActionCount; ++i) {
    bool expected = i == rights::helpAction || i == rights::quickSaleAction || i == rights::exitAction ||
                    i == rights::Action1;
    EXPECT_EQ(on[i], expected) << "action " << i;
  }
  on = rights::mainActionsFor(1 << 12);  // bit 12 alone opens only the settings
  EXPECT_TRUE(on[rights::systemAction]);
  EXPECT_FALSE(on[rights::reportAction]);
  on = rights::mainActionsFor(rights::kAllRights);
  for (bool b : on) EXPECT_TRUE(b);
}

TEST(Rights, CtrlTFollowsTheSaleScreen) {
  // Without bit 1 the 800 x 600 sale screen is off as well.
  const auto on = rights::mainActionsFor(1 << 12);
  EXPECT_FALSE(on[rights::Action1]);
  EXPECT_FALSE(on[rights::quickSaleAction]);
}

TEST(Rights, EachListWindowTakesItsOwnBitOfEachWord) {
  struct Case {
    ListWindow w;
    int insert, update, remove;
  } cases[] = {
      {ListWindow::SaleOrders, 0, -1, 0},   {ListWindow::PurchaseOrders, 1, 0, 1}, {ListWindow::StockCorrections, 2, -1, 2},
      {ListWindow::Customers, 3, 1, 3},     {ListWindow::Suppliers, 4, 2, 4},      {ListWindow::Products, 5, 3, 5},
      {ListWindow::Packages, 6, 4, 6},      {ListWindow::Options, 7, 5, 7},        {ListWindow::Employees, 8, 6, 8},
      {ListWindow::Expenses, 9, 7, 9},      {ListWindow::CashBook, 10, 8, 10},
  };
  for (const Case& c : cases) {
    // Exactly the window's bit of each word set: everything on; every other bit set: everything off.
    int32_t add = 1 << c.insert, upd = c.update >= 0 ? 1 << c.update : 0, del = 1 << c.remove;
    rights::ListRights r = rights::listRightsFor(c.w, add, upd, del);
    EXPECT_TRUE(r.insert);
    EXPECT_TRUE(r.remove);
    EXPECT_EQ(r.updateGiven, c.update >= 0);
    if (c.update >= 0) {
      EXPECT_TRUE(r.update);
    }
    r = rights::listRightsFor(c.w, rights::kAllRights & ~add, rights::kAllRights & ~upd, rights::kAllRights & ~del);
    EXPECT_FALSE(r.insert) << static_cast<int>(c.w);
    EXPECT_FALSE(r.remove) << static_cast<int>(c.w);
    if (c.update >= 0) {
      EXPECT_FALSE(r.update) << static_cast<int>(c.w);
    }
  }
  EXPECT_TRUE(rights::listRightsFor(ListWindow::Products, 1 << 2, 0, 0).stockCorrection);
  EXPECT_FALSE(rights::listRightsFor(ListWindow::Products, rights::kAllRights & ~(1 << 2), 0, 0).stockCorrection);
}

}  // namespace
