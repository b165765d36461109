/*
 * Works the drawer back to a moment. It reads Config.cash, then sums three separate queries over
 * records dated after the moment: uncancelled cash sales, expenses paid in cash and cash-book
 * entries. The sums go into DrawerMovements, and its balance() combines them.
 */
#include "reports/drawer_balance.h"

#include "engine286/query.h"
#include "engine286/typed_cursor.h"
#include "model/cash.h"
#include "model/config.h"
#include "model/expense.h"
#include "reports/sale_values.h"

namespace reports {

DrawerMovements drawerMovementsAfter(const dbDateTime& moment) {
  DrawerMovements m;
  {
    dbCursor<Config> config;
    // Only the first Config record is read; when there is none, cashNow stays 0.
    if (config.selectAll() > 0) m.cashNow = config->cash;
  }
  {
    dbQuery q;
    q.appendFragment(dbDateTime::afterCondition(moment, "transDate")).appendText("and cancel=false and isCash=true");
    dbCursor<SaleOrder> sales;
    dbCursor<SaleItem> lines;
    if (sales.selectByQuery(q) > 0) {
      // saleValue reads each order's lines through the one lines cursor, which all orders share.
      do m.cashSales += saleValue(*sales.current(), lines);
      while (sales.fetchNext() != nullptr);
    }
  }
  {
    dbQuery q;
    q.appendFragment(dbDateTime::afterCondition(moment, "transDate")).appendText("and cash=true");
    dbCursor<Expense> expenses;
    if (expenses.selectByQuery(q) > 0) {
      do m.drawerExpenses += expenses->cost;
      while (expenses.fetchNext() != nullptr);
    }
  }
  {
    dbQuery q;
    q.appendFragment(dbDateTime::afterCondition(moment, "transDate"));
    dbCursor<Cash> entries;
    if (entries.selectByQuery(q) > 0) {
      do m.cashBook += entries->amount;
      while (entries.fetchNext() != nullptr);
    }
  }
  return m;
}

double drawerBalanceAt(const dbDateTime& moment) { return drawerMovementsAfter(moment).balance(); }

}  // namespace reports
