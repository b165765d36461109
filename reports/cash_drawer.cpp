/*
 * Reads and changes the cash of the first Config record. Both changes go through changeDrawerCash,
 * which applies a function to the current cash and stores the result, or inserts a new Config
 * record when none exists.
 */
#include "reports/cash_drawer.h"

#include "engine286/insert_record.h"
#include "model/config.h"
#include "model/vexal_cursor.h"

namespace reports {

double drawerCash() {
  vexalCursor<Config> c;
  return c.selectAll() > 0 ? c.record.cash : 0.0;
}

namespace {
template <class Change>
double changeDrawerCash(Change change) {
  vexalCursor<Config> c(cursorWritable);
  if (c.selectAll() > 0) {
    c.record.cash = change(c.record.cash);
    c.storeCurrent();
    return c.record.cash;
  }
  // With no Config record, the change starts from 0: a move of 50 inserts a record holding 50.
  Config fresh;
  fresh.cash = change(0.0);
  insertRecord(fresh);
  return fresh.cash;
}
}  // namespace

double moveDrawerCash(double delta) {
  return changeDrawerCash([delta](double cash) { return cash + delta; });
}

void setDrawerCash(double cash) {
  changeDrawerCash([cash](double) { return cash; });
}

}  // namespace reports
