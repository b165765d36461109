/*
 * Reads and writes Cash entries and keeps the drawer's cash in step with them. Each insert, update
 * or delete calls moveDrawerCash with the amount it adds, the difference between the new and old
 * amounts, or the amount it removes. The list builds a date-range query, narrows it by remark when
 * one is given, and turns each entry into a grid row.
 */
#include "reports/cash_book.h"

#include "common/number_rule.h"
#include "engine286/insert_record.h"
#include "engine286/query.h"
#include "model/cp950_text.h"
#include "model/date_conversion.h"
#include "model/vexal_cursor.h"
#include "reports/cash_drawer.h"

namespace reports {

namespace {

void fill(Cash& r, const CashValues& v) {
  r.employee = v.employee;
  r.transDate = v.transDate;
  r.amount = v.amount;
  // The record only points into v.remark, so v must stay alive until the record is written.
  r.remark = v.remark.c_str();
}

// Also true for an empty string, so an empty remark filter adds no condition.
bool blank(std::string_view s) { return s.find_first_not_of(" \t") == std::string_view::npos; }

}  // namespace

std::optional<CashValues> cashValues(const dbReference<Cash>& entry) {
  vexalCursor<Cash> c;
  const Cash* r = c.moveToExisting(entry);
  if (r == nullptr) return std::nullopt;
  return CashValues{r->employee, r->transDate, r->amount, r->remark};
}

dbReference<Cash> insertCashEntry(const CashValues& v) {
  Cash r;
  fill(r, v);
  const dbReference<Cash> ref = insertRecord(r);
  moveDrawerCash(v.amount);
  return ref;
}

bool updateCashEntry(const dbReference<Cash>& entry, const CashValues& v) {
  vexalCursor<Cash> c(cursorWritable);
  if (c.moveToExisting(entry) == nullptr) return false;
  const double old = c.record.amount;
  fill(c.record, v);
  c.storeCurrent();
  // The drawer moves by the difference: an old amount of 50 and a new one of 30 move it by -20.
  moveDrawerCash(static_cast<double>(v.amount) - old);
  return true;
}

bool deleteCashEntry(const dbReference<Cash>& entry) {
  vexalCursor<Cash> c(cursorWritable);
  if (c.moveToExisting(entry) == nullptr) return false;
  // The amount is taken while the record is still current, before removeCurrent drops it.
  moveDrawerCash(-static_cast<double>(c.record.amount));
  c.removeCurrent();
  return true;
}

std::string cashResetRemark() { return qb::cp950FromUtf8("現金改為零"); }

dbReference<Cash> resetDrawerCash(const dbReference<Employee>& employee, const dbDateTime& when) {
  const double before = drawerCash();
  dbReference<Cash> entry;
  // A drawer holding 120 leaves an entry of -120; when the cash equals 0 by amountsEqual, no entry
  // is made and the returned reference stays null.
  if (!qb::amountsEqual(before, 0)) {
    const CashValues trace{employee, when, static_cast<float>(-before), cashResetRemark()};
    Cash r;
    fill(r, trace);  // r's remark points into trace, which outlives the insert
    // insertRecord is called directly rather than through insertCashEntry, so the drawer does not
    // move by -before on top of the setDrawerCash(0) that follows.
    entry = insertRecord(r);
  }
  setDrawerCash(0);
  return entry;
}

qb::GridTable cashBookColumns() {
  qb::GridTable table({{"日期", 100}, {"員工編號", 80}, {"員工名稱", 100}, {"備註", 300}, {"金額", 100}});
  table.setHiddenColumnWidth(qb::GridTable::kIdColumnWidth);
  return table;
}

qb::GridTable cashBookList(const dbDateTime& from, const dbDateTime& to, std::string_view remark) {
  dbQuery q;
  q.appendFragment(dbDateTime::rangeCondition("transDate", from, to));
  if (!blank(remark)) q.appendText(" and remark like ").bindPattern(remark, dbQuery::matchContains);
  q.appendText(" order by transDate.stamp");

  qb::GridTable table = cashBookColumns();
  table.setRowHeight(20);
  vexalCursor<Cash> c;
  vexalCursor<Employee> e;
  if (c.selectByQuery(q) > 0) {
    do {
      const Cash& r = c.record;
      std::string id, name;
      if (const Employee* emp = e.moveToExisting(r.employee)) {
        id = std::to_string(emp->id);
        name = qb::utf8FromCp950(emp->name);
      }
      // An entry whose employee no longer exists shows a blank number and name.
      table.addRow(c.currentReference().getOid(), {qb::utf8FromCp950(formatDbDate(r.transDate)), id, name,
                                                    qb::utf8FromCp950(r.remark), qb::formatNumberGrouped(r.amount)});
    } while (c.fetchNext() != nullptr);
  }
  return table;
}

}  // namespace reports
