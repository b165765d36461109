#pragma once
// The rights of an employee and what they enable.
//
// An employee holds four bit sets (bit n = 1 << n):
// - `permission`: 0 log in, 1 sale screen, 2 sale records, 3 purchases, 4 stock corrections,
//   5 customers, 6 suppliers, 7 products, 8 packages, 9 options, 10 employees, 11 reports,
//   12 settings, 13 expenses, 14 cash book. Bits 1..14 enable the main window's actions of the
//   same position; the hidden 800 x 600 sale screen (Ctrl+T) follows bit 1 like the sale screen.
// - `addPermission`, `updatePermission`, `deletePermission`: the insert, update and delete (or
//   cancel) controls of the list windows, one bit per window (listRightBits).
// Without any employee (the first start) every right is granted: kAllRights in each set.

#include <array>
#include <cstdint>

namespace rights {

inline constexpr std::int32_t kAllRights = 32767;  // bits 0 to 14

inline constexpr int kLoginBit = 0;
inline constexpr int kSaleScreenBit = 1;
inline constexpr int kSaleRecordsBit = 2;
inline constexpr int kEmployeesBit = 10;

inline bool has(std::int32_t set, int bit) { return bit >= 0 && bit < 31 && (set & (std::int32_t{1} << bit)) != 0; }

// The main window's actions in list order.
enum MainAction {
  helpAction = 0,
  quickSaleAction,
  saleAction,
  purchaseAction,
  stockAction,
  customerAction,
  supplierAction,
  productAction,
  packageAction,
  optionAction,
  employeeAction,
  reportAction,
  systemAction,
  expenseAction,
  cashAction,
  exitAction,
  Action1,  // the 800 x 600 sale screen, Ctrl+T, no button
  mainActionCount
};

// Enabled state of every main action after a login with `permission`: actions 1..14 by their
// bit, the 800 x 600 sale screen by bit 1, help and exit always.
std::array<bool, mainActionCount> mainActionsFor(std::int32_t permission);

// The list windows that receive rights from the main window.
enum class ListWindow {
  SaleOrders,
  PurchaseOrders,
  StockCorrections,
  Customers,
  Suppliers,
  Products,
  Packages,
  Options,
  Employees,
  Expenses,
  CashBook,
};

// Bits of addPermission / updatePermission / deletePermission for a list window; -1 where the
// window's control is left as designed.
struct ListRightBits {
  int insert;
  int update;
  int remove;
};
ListRightBits listRightBits(ListWindow w);

// What a list window may do. `update` is meaningful only when `updateGiven`.
struct ListRights {
  bool insert = true;
  bool updateGiven = true;
  bool update = true;
  bool remove = true;
  bool stockCorrection = true;  // the product list's stock-correction button (add bit 2)
};
ListRights listRightsFor(ListWindow w, std::int32_t add, std::int32_t update, std::int32_t remove);

}  // namespace rights
