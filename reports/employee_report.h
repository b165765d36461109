#pragma once
// The employee sales report without Qt: every uncancelled sale one employee rang up in a period,
// oldest first, line by line.
//
// Rows after the titles (銷售編號, 日期, 客戶, 貨號, 貨名, 單價, 數量, 金額): per sale, its first
// line on the row that names the sale (record id the sale's, number, date, customer or "非客戶"), each
// further line on a row of its own, then the sale's "總數" row (quantity, amount) and a blank
// row; after the last sale a blank row, the "總金額: " row, the "總佣金: " row (with "銷售編號:")
// and the "總數量: " row (with "由: " first sale number, "至: " last sale number). A line is worth
// quantity x price; discounts and coupons never enter. No commission rule exists: 總佣金 is 0.
// Without a sale the table keeps its titles and carries "沒有資料." (no commit).

#include "engine286/reference.h"
#include "reports/report_builders.h"
#include "reports/report.h"

struct Employee;

namespace reports {

Report buildEmployeeSales(const ReportInput& in, dbReference<Employee> employee);

// "員工: <name> (編號: <id>)" as stored, or empty for a null reference.
std::string employeeReportName(dbReference<Employee> employee);

}  // namespace reports
