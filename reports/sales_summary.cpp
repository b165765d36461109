// Sales summary of a shift.

#include "reports/sales_summary.h"

#include <cstdio>

#include "common/number_rule.h"
#include "engine286/insert_record.h"
#include "engine286/query.h"
#include "engine286/typed_cursor.h"
#include "model/business_time.h"
#include "model/cp950_text.h"
#include "model/pos_receipt_setup.h"
#include "model/stored_printers.h"
#include "reports/drawer_balance.h"
#include "reports/sale_values.h"

namespace reports {

namespace {

// One day in seconds, added to the end's stamp when the period would otherwise run backwards.
constexpr int kDaySeconds = 86400;

// E.g. 22:30:15 gives 81015.
int secondsOfDay(const dbDateTime& d) { return d.hour() * 3600 + d.minute() * 60 + d.second(); }

// The same moment of day `days` days away, by the calendar.
dbDateTime daysAway(const dbDateTime& d, int days) {
  return dbDateTime(d.year(), d.month(), d.day() + days, d.hour(), d.minute(), d.second());
}

// The time of day of `text` on the date `d` already has (a text that rolls over to another day
// keeps the date); false and `d` unchanged when the text is refused.
bool setTimeOfDayKeepingDate(dbDateTime& d, std::string_view text) {
  // The text is applied to a copy, so a refused text leaves `d` untouched.
  dbDateTime t = d;
  if (!qb::setTimeOfDay(t, text)) return false;
  // Only the copy's time fields are kept, on `d`'s own date; a `d` without a valid date takes the
  // whole copy.
  d = d.isValid() ? dbDateTime(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second()) : t;
  return true;
}

std::string dateText(const dbDateTime& d) {
  char buf[16];
  // Four-digit year, then two-digit month and day, joined by slashes.
  std::snprintf(buf, sizeof buf, "%04d/%02d/%02d", d.year(), d.month(), d.day());
  return buf;
}

}  // namespace

ReportPeriod summaryPeriod(dbDateTime fromPicker, std::string_view fromTime, dbDateTime toPicker,
                           std::string_view toTime) {
  // The results of setTimeOfDay are not checked, so a refused text leaves the picker's own time.
  ReportPeriod p{fromPicker, toPicker};
  qb::setTimeOfDay(p.from, fromTime);
  qb::setTimeOfDay(p.to, toTime);
  // E.g. 22:00 to 06:00 on the same picker date: the end moves to 06:00 of the next day. Equal
  // instants are not moved.
  if (p.to < p.from) p.to = dbDateTime(p.to.stamp + kDaySeconds);
  return p;
}

SummaryShift proposeSummaryShift(const dbDateTime& now) {
  SummaryShift s;
  s.fromDate = now;
  s.toDate = now;
  dbCursor<BusinessTime> stored;
  // Only the first BusinessTime record is used.
  if (stored.selectAll() > 0) {
    const BusinessTime& b = *stored.current();
    s.fromTime = qb::timeOfDayText(b.from);
    s.toTime = qb::timeOfDayText(b.to);
    // Only times of day are compared. E.g. with stored times 22:00 to 06:00, at 03:00 the shift
    // began yesterday and at 23:00 it ends tomorrow.
    if (secondsOfDay(b.to) < secondsOfDay(b.from)) {
      // Over midnight: before today's end time the shift began yesterday.
      const dbDateTime end(now.year(), now.month(), now.day(), b.to.hour(), b.to.minute(), b.to.second());
      if (now < end)
        s.fromDate = daysAway(now, -1);
      else
        s.toDate = daysAway(now, 1);
    }
    return s;
  }
  // Without a record, one is inserted for today 00:00 to 23:59, and the proposal keeps its default
  // texts.
  BusinessTime b;
  b.from = now;
  b.to = now;
  qb::setTimeOfDay(b.from, "00:00");
  qb::setTimeOfDay(b.to, "23:59");
  insertRecord(b);
  return s;
}

void storeSummaryShift(std::string_view fromTime, std::string_view toTime) {
  dbCursor<BusinessTime> stored(cursorWritable);
  if (stored.selectAll() == 0) return;
  BusinessTime& b = *stored.current();
  // Each value keeps its date and takes only the new time of day; a refused text changes nothing.
  setTimeOfDayKeepingDate(b.from, fromTime);
  // The end of the day stays on its own date.
  setTimeOfDayKeepingDate(b.to, toTime == "24:00" ? std::string_view("23:59") : toTime);
  // Writes the changed record back through the writable cursor.
  stored.storeCurrent();
}

std::vector<SummaryEmployee> summaryEmployees() {
  std::vector<SummaryEmployee> out;
  dbCursor<Employee> e;
  if (e.selectAll() > 0) {
    // Names are turned from CP950 into UTF-8 for the choice.
    do out.push_back({e.currentReference(), qb::utf8FromCp950(e->name)});
    while (e.fetchNext() != nullptr);
  }
  return out;
}

SalesSummary buildSalesSummary(const SummaryRequest& request) {
  SalesSummary out;
  out.table.setColumns({{"項目", 150}, {"數據", 100}});
  out.table.setRowHeight(20);
  const ReportPeriod period = request.period;
  const dbReference<Employee> employee = request.employee;
  dbQuery q;
  // The query selects sales with transDate in the period, not cancelled, of the employee when one
  // is given, oldest first.
  q.appendFragment(dbDateTime::rangeCondition("transDate", period.from, period.to));
  if (employee.isNull())
    q.appendText("and cancel=false order by");
  else
    q.appendText("and cancel=false and employee=").addReference(&employee).appendText("order by");
  q.appendFragment(dbDateTime::ascendingOrder("transDate"));
  dbCursor<SaleOrder> sales;
  const int count = sales.selectByQuery(q);
  // Without a sale only the column titles stand, and `found` stays false.
  if (count == 0) return out;
  out.found = true;

  auto row = [&](const char* label, const std::string& value) { out.table.addRow(0, {label, value}); };
  row("報表日期", dateText(request.reportDate));
  row("員工", request.employeeText);
  // Start and end are the times of the first and last sale in that ascending order.
  row("開始時間", qb::timeOfDayText(sales.fetchFirst()->transDate));
  row("結束時間", qb::timeOfDayText(sales.fetchLast()->transDate));
  row("發票數量", std::to_string(count));

  double quantity = 0, total = 0, cash = 0, nonCash = 0;
  dbCursor<SaleItem> lines;
  // The cursor is walked again from the first sale to value the lines.
  for (SaleOrder* o = sales.fetchFirst(); o != nullptr; o = sales.fetchNext()) {
    forEachSaleLine(*o, lines, [&](const SaleItem& line) {
      // Each line is worth quantity x price and goes to the cash or the non-cash sum by the
      // order's isCash flag.
      const double value = double(line.price) * double(line.quantity);
      quantity += line.quantity;
      total += value;
      (o->isCash ? cash : nonCash) += value;
    });
  }
  row("總銷售數量", qb::formatQuantity(quantity));
  if (cash != 0) row("現金收取", qb::formatNumberGrouped(cash));
  if (nonCash != 0) row("非現金收取", qb::formatNumberGrouped(nonCash));
  row("總銷售金額", qb::formatNumberGrouped(total));
  // The balance is taken at the period's end and ignores the employee choice.
  row("現金結餘", qb::formatNumberGrouped(drawerBalanceAt(period.to)));
  return out;
}

// Choice 1 takes the kPrinter fields and stored entry 1, choice 2 the bPrinter fields and entry 2,
// and any other value the main printer and entry 0.
std::optional<SummaryPrinter> summaryPrinter(int choice) {
  dbCursor<POSReceiptSetup> setup;
  // No setup record means no printer.
  if (setup.selectAll() == 0) return std::nullopt;
  const POSReceiptSetup& s = *setup.current();
  const StoredPrinters stored = storedPrinters();
  switch (choice) {
    case 1: return SummaryPrinter{s.kPrinter, stored[1].name, s.kPrinterWidth};
    case 2: return SummaryPrinter{s.bPrinter, stored[2].name, s.bPrinterWidth};
    default: return SummaryPrinter{s.printer, stored[0].name, s.pageWidth};
  }
}

}  // namespace reports
