#pragma once
// The sales summary of a shift without Qt: the period of two dates with a time of day each, the
// shift the window proposes and remembers in the one BusinessTime record, the summary rows and
// the receipt printer the sheet goes to.
//
// - The period: each picker's date-time takes its time of day from its "HH:MM" text (a text that
//   is refused leaves the picker's time; "24:00" is 00:00 of the next day, a minute of 59 gives
//   second 59). When the start is later than the end, the end moves one day later; equal instants
//   stay one instant.
// - The proposal: the stored times of day; when the stored end's time of day is earlier than the
//   start's (the stored dates do not matter: only times of day are compared) the shift runs over
//   midnight, and it began yesterday when now is before today's end time, else it ends tomorrow.
//   Without a BusinessTime record one is inserted (today 00:00:00 to 23:59:59) and the texts are
//   "00:00" and "24:00". Nothing is committed.
// - Storing the shift changes only the time of day of each stored value, which keeps its own
//   date; an end of "24:00" is stored as 23:59:59 (so the next opening proposes "23:59", never an
//   instant). A refused text leaves its value as it was. Nothing is committed.
// - The rows (titles 項目 and 數據): 報表日期, 員工, 開始時間, 結束時間, 發票數量, 總銷售數量,
//   現金收取 and 非現金收取 (each only when not 0), 總銷售金額, 現金結餘, over the uncancelled sales
//   of the period (of one employee or all), oldest first. A sale is valued by its lines
//   (quantity x price each); discounts and coupons do not enter. 現金結餘 is the drawer balance at
//   the period's end (reports/drawer_balance.h: cash sales, drawer expenses and cash-book entries
//   after it are taken back; the employee choice does not enter). Without a sale only the title
//   row is left and `found` is false. Reads only.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/grid_table.h"
#include "engine286/date_time.h"
#include "engine286/reference.h"
#include "model/employee.h"
#include "reports/report.h"

namespace reports {

// The period the two pickers and time texts give.
ReportPeriod summaryPeriod(dbDateTime fromPicker, std::string_view fromTime, dbDateTime toPicker,
                           std::string_view toTime);

// What the window shows when it opens.
struct SummaryShift {
  dbDateTime fromDate;               // the pickers' date-times (now, a day moved for a night shift)
  dbDateTime toDate;
  std::string fromTime = "00:00";
  std::string toTime = "24:00";
};
SummaryShift proposeSummaryShift(const dbDateTime& now);

// Stores the two time texts into the BusinessTime record, when there is one.
void storeSummaryShift(std::string_view fromTime, std::string_view toTime);

// The employees of the choice after "所有", in selection order (removed ones too).
struct SummaryEmployee {
  dbReference<Employee> employee;
  std::string name;  // UTF-8
};
std::vector<SummaryEmployee> summaryEmployees();

struct SummaryRequest {
  ReportPeriod period;
  dbDateTime reportDate;             // the from picker's date, for 報表日期
  dbReference<Employee> employee;    // null: every employee
  std::string employeeText = "所有";  // UTF-8, as the choice shows it
};

struct SalesSummary {
  qb::GridTable table;  // titles 項目 (150) and 數據 (100); a data row per summary line
  bool found = false;   // false: no sale, "沒有資料."
};
SalesSummary buildSalesSummary(const SummaryRequest& request);

// The receipt printer of the choice (0 cashier, 1 kitchen, 2 bar) from POSReceiptSetup: its index
// in the system's printer list, the queue name kept beside it (model/stored_printers.h) and its
// paper width. None without the record.
struct SummaryPrinter {
  int index = -1;
  std::string name;  // as stored (storedQueueName); empty: go by the index
  double widthMm = 0;
};
std::optional<SummaryPrinter> summaryPrinter(int choice);

}  // namespace reports
