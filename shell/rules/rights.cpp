/*
 * Turns an employee's permission bits into the main window's enabled actions, and maps each list
 * window to the bits of its insert, update and delete rights.
 */
#include "shell/rules/rights.h"

namespace rights {

std::array<bool, mainActionCount> mainActionsFor(std::int32_t permission) {
  std::array<bool, mainActionCount> on{};
  on[helpAction] = true;
  // Action positions 1..14 equal permission bits, so cashAction (14) follows bit 14.
  for (int i = quickSaleAction; i <= cashAction; ++i) on[i] = has(permission, i);
  on[exitAction] = true;
  on[Action1] = has(permission, kSaleScreenBit);
  return on;
}

ListRightBits listRightBits(ListWindow w) {
  switch (w) {
    case ListWindow::SaleOrders: return {0, -1, 0};
    case ListWindow::PurchaseOrders: return {1, 0, 1};
    case ListWindow::StockCorrections: return {2, -1, 2};
    case ListWindow::Customers: return {3, 1, 3};
    case ListWindow::Suppliers: return {4, 2, 4};
    case ListWindow::Products: return {5, 3, 5};
    case ListWindow::Packages: return {6, 4, 6};
    case ListWindow::Options: return {7, 5, 7};
    case ListWindow::Employees: return {8, 6, 8};
    case ListWindow::Expenses: return {9, 7, 9};
    case ListWindow::CashBook: return {10, 8, 10};
  }
  // Reached only for a value outside the enum; each bit is -1, so has() gives false for insert and
  // remove, and update is left as designed.
  return {-1, -1, -1};
}

ListRights listRightsFor(ListWindow w, std::int32_t add, std::int32_t update, std::int32_t remove) {
  ListRightBits b = listRightBits(w);
  ListRights r;
  r.insert = has(add, b.insert);
  r.updateGiven = b.update >= 0;
  r.update = r.updateGiven ? has(update, b.update) : true;
  r.remove = has(remove, b.remove);
  // Read from add bit 2 whatever the window; that is the StockCorrections insert bit.
  r.stockCorrection = has(add, 2);
  return r;
}

}  // namespace rights
