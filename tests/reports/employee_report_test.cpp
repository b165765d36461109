// The employee sales report over sales written straight into a new database file.

#include <gmock/gmock.h>

#include "reports/employee_report.h"
#include "report_database.h"
#include "report_text.h"

namespace {

using ::testing::ElementsAre;
using namespace qbtest;

class EmployeeReport : public ReportDatabase {
 protected:
  // The period ends at 18:00:00, so sale 16 at 18:00:01 falls after it, while sale 15 falls on the
  // day before.
  reports::ReportInput day() const { return {{at(2024, 3, 10, 0, 0, 0), at(2024, 3, 10, 18, 0, 0)}, 2}; }
};

TEST_F(EmployeeReport, ListsTheEmployeesSalesLineByLineWithSaleTotalsBlankRowsAndClosingRows) {
  const auto may = addStaff(7, "May");
  const auto joe = addStaff(8, "Joe");
  const auto tea = addProduct({.id = "T1", .name = "Tea"});
  const auto cake = addProduct({.id = "K1", .name = "Cake"});
  const auto ann = addCustomer("C1", "Ann");
  // Stored later sale first: the report runs oldest first. The 10% discount never enters.
  addSale({.id = 12, .date = at(2024, 3, 10, 15), .lines = {{cake, 1.5f, 4}}, .employee = may});
  addSale({.id = 11, .date = at(2024, 3, 10, 9), .lines = {{tea, 2, 12.5f}, {cake, -1, 4}}, .discount = 10,
           .customer = ann, .employee = may});
  // Not listed: another employee's sale, a cancelled one, one before and one after the period.
  addSale({.id = 13, .date = at(2024, 3, 10, 10), .lines = {{tea, 9, 1}}, .employee = joe});
  addSale({.id = 14, .date = at(2024, 3, 10, 11), .lines = {{tea, 9, 1}}, .cancel = true, .employee = may});
  addSale({.id = 15, .date = at(2024, 3, 9, 23, 59, 59), .lines = {{tea, 9, 1}}, .employee = may});
  addSale({.id = 16, .date = at(2024, 3, 10, 18, 0, 1), .lines = {{tea, 9, 1}}, .employee = may});

  // Only May's sales inside the period that are not cancelled are listed: 11 and then 12.
  const reports::Report g = reports::buildEmployeeSales(day(), may);
  EXPECT_EQ(g.caption, "員工銷售報表");
  EXPECT_THAT(rowText(g, 0), ElementsAre("銷售編號", "日期", "客戶", "貨號", "貨名", "單價", "數量", "金額"));
  // Nine widths for eight titles: the first, width 1, is a column with no title among the eight
  // shown.
  EXPECT_EQ(widths(g), (std::vector<int>{1, 70, 60, 70, 80, 120, 70, 70, 70}));
  // Twelve rows: the title, sale 11 (two lines, its total, a blank), sale 12 (one line, its total,
  // a blank), one more blank and three closing rows.
  ASSERT_EQ(g.rowCount(), 12);
  std::vector<std::vector<std::string>> rows;
  for (int r = 1; r < g.rowCount(); ++r) rows.push_back(rowText(g, r));
  // The rows that name a sale stand for it; no other row stands for a record.
  const std::vector<qb::GridTable::RecordId> ids = recordIds(g);
  // ids lists rows 1 onwards, so ids[0] is sale 11's first line and ids[4] is sale 12's.
  const qb::GridTable::RecordId first = ids[0], second = ids[4];
  EXPECT_NE(first, second);
  EXPECT_NE(first, 0u);
  EXPECT_NE(second, 0u);
  EXPECT_THAT(ids, ElementsAre(first, 0u, 0u, 0u, second, 0u, 0u, 0u, 0u, 0u, 0u));
  using Cells = std::vector<std::string>;
  // Sale 11: 2 x 12.50 = 25.00 and -1 x 4.00 = -4.00 give 21.00 over quantity 1. Sale 12: 1.5 x
  // 4.00 = 6.00. The closing rows add 21 + 6 = 27.00 and 1 + 1.5 = 2.50, and give the range 11 to
  // 12. A sale without a customer shows the no-customer label.
  EXPECT_THAT(rows, ElementsAre(Cells{"11", "2024/03/10", "Ann", "T1", "Tea", "12.50", "2", "25.00"},
                                Cells{"", "", "", "K1", "Cake", "4.00", "-1", "-4.00"},
                                Cells{"", "", "", "", "", "總數", "1", "21.00"},
                                Cells(8, ""),
                                Cells{"12", "2024/03/10", "非客戶", "K1", "Cake", "4.00", "1.50", "6.00"},
                                Cells{"", "", "", "", "", "總數", "1.50", "6.00"},
                                Cells(8, ""),
                                Cells(8, ""),
                                Cells{"", "", "", "", "", "總金額: ", "", "27.00"},
                                Cells{"銷售編號:", "", "", "", "", "總佣金: ", "", "0"},
                                Cells{"由: 11", "至: ", "12", "", "", "總數量: ", "", "2.50"}));
  EXPECT_EQ(fixedRows(g), 1);
  EXPECT_EQ(g.lastTextColumn, 4);
  // The closing rows are plain rows, not a totals row for the table.
  EXPECT_FALSE(endsWithTotals(g));
  EXPECT_TRUE(g.message.empty());
  // A report with data commits; the empty case below does not.
  EXPECT_TRUE(g.commit);
  EXPECT_EQ(utf8(reports::employeeReportName(may)), "員工: May (編號: 7)");
}

TEST_F(EmployeeReport, WithoutSalesOnlyTheTitlesAndNoData) {
  const auto may = addStaff(7, "May");
  const auto tea = addProduct({.id = "T1", .name = "Tea"});
  addSale({.id = 1, .date = at(2024, 3, 10, 9), .lines = {{tea, 1, 1}}, .cancel = true, .employee = may});
  // The empty reference checks that no employee at all also gives an empty report rather than
  // every employee's sales.
  for (dbReference<Employee> who : {may, dbReference<Employee>()}) {
    const reports::Report g = reports::buildEmployeeSales(day(), who);
    // The column layout is set up even when no row follows.
    EXPECT_EQ(widths(g).size(), 9u);
    EXPECT_EQ(g.table.dataRowCount(), 0);
    EXPECT_EQ(g.message, "沒有資料.");
    EXPECT_FALSE(g.commit);
  }
}

}  // namespace
