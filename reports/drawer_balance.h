#pragma once
// The cash that was in the drawer at a moment, worked back from the cash in the drawer now
// (`cash` of the one Config record): every drawer movement dated after the moment is taken back.
//
// - a cash sale that is not cancelled (isCash true, cancel false) raised the drawer by the value of
//   its lines (quantity x price each; the order's discount and coupon do not enter): subtracted;
// - an expense paid from the drawer (cash true) lowered it by its cost: added back;
// - a cash-book entry moved it by its signed amount: subtracted.
// Non-cash sales and purchases never move the drawer and are not looked at. Records dated exactly
// at the moment count as before it. Reads only; neither commits nor writes.
//
// balance(m) = Config.cash - cashSalesAfter(m) + drawerExpensesAfter(m) - cashBookAfter(m)

#include "engine286/date_time.h"

namespace reports {

// The parts of the balance, each summed over the records dated strictly after the moment.
struct DrawerMovements {
  double cashNow = 0;        // Config.cash (0 when there is no Config record)
  double cashSales = 0;      // uncancelled cash sales, value of their lines
  double drawerExpenses = 0; // expenses paid from the drawer
  double cashBook = 0;       // cash-book amounts, signed
  double balance() const { return cashNow - cashSales + drawerExpenses - cashBook; }
};

DrawerMovements drawerMovementsAfter(const dbDateTime& moment);

// The drawer balance at `moment`.
double drawerBalanceAt(const dbDateTime& moment);

}  // namespace reports
