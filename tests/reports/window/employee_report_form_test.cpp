/*
 * Drives TEmployeeReportForm, opened from the employee editor and from the report centre, against
 * sales seeded with the clock at 2024-03-10 15:00. Each modal form is handled by a callback given
 * to ui.expectModal, which runs while that form is shown, and a shown flag proves it ran. The
 * checks cover the grid's columns and totals, printing to a PDF read back with pdftotext, export
 * to a workbook, the employee picker, and querying again after a date change.
 */
#include "reports/window/employee_report_form.h"

#include <gtest/gtest.h>

#include <QTest>

#include "controls/al_edit.h"
#include "platform/modal_result.h"
#include "report_window_helpers.h"
#include "reports/window/report_form.h"
#include "shell/employee_form.h"
#include "shell/employee_list_form.h"
#include "shell/print_preview_form.h"
#include "shell/table_grid.h"
#include "trade_records.h"

namespace {

using namespace qbtest;

class EmployeeReportWindow : public ReportWindowFixture {
 protected:
  // With now at 15:00, sale 24 at 16:00 falls after the report's end and sale 23 is on the day
  // before, so May's report for today holds only sales 21 and 22.
  EmployeeReportWindow() {
    ui.setNow(QDateTime(QDate(2024, 3, 10), QTime(15, 0)));
    may = addStaff(7, "May");
    joe = addStaff(8, "Joe");
    tea = addProduct({.id = "T1", .name = "Tea"});
    addSale({.id = 21, .date = at(2024, 3, 10, 9), .lines = {{tea, 2, 12.5f}, {tea, 1, 10}}, .employee = may});
    addSale({.id = 22, .date = at(2024, 3, 10, 11), .lines = {{tea, 1, 4}}, .employee = may});
    addSale({.id = 23, .date = at(2024, 3, 9, 11), .lines = {{tea, 5, 4}}, .employee = joe});
    addSale({.id = 24, .date = at(2024, 3, 10, 16), .lines = {{tea, 1, 4}}, .employee = may});  // after now
    ctx.commit();
    registerReportWindows(ctx);
  }
  dbReference<Employee> may, joe;
  dbReference<Product> tea;
};

TEST_F(EmployeeReportWindow, TheEmployeeEditorOpensItWithTheReportOfTodaySoFar) {
  TEmployeeForm editor(ctx);
  editor.editedEmployee = may.getOid();
  const QString pdf = QString::fromStdString(dir.file("may.pdf"));
  const QString book = QString::fromStdString(dir.file("may.xlsx"));
  bool shown = false;
  ui.expectModal<TEmployeeReportForm>(qb::mrCancel, [&](TEmployeeReportForm& form) {
    shown = true;
    EXPECT_EQ(form.windowTitle(), "員工銷售報表");
    EXPECT_EQ(form.employee->text(), "員工: May (編號: 7)");
    EXPECT_EQ(form.fromStamp(), at(2024, 3, 10, 0, 0, 0));
    EXPECT_EQ(form.toStamp(), at(2024, 3, 10, 15, 0, 0));
    // Traced totals: sale 21 gives 2 × 12.50 = 25.00 and 10.00, together 35.00; sale 22 gives
    // 4.00; 總金額 is 39.00, 總數量 4 is 2 + 1 + 1, and the last row runs from sale 21 to sale 22.
    EXPECT_EQ(column(*form.grid, 0), (QStringList{"銷售編號", "21", "", "", "", "22", "", "", "", "", "銷售編號:",
                                                  "由: 21"}));
    EXPECT_EQ(column(*form.grid, 2), (QStringList{"客戶", "非客戶", "", "", "", "非客戶", "", "", "", "", "", "22"}));
    EXPECT_EQ(column(*form.grid, 5), (QStringList{"單價", "12.50", "10.00", "總數", "", "4.00", "總數", "", "",
                                                  "總金額: ", "總佣金: ", "總數量: "}));
    EXPECT_EQ(column(*form.grid, 7), (QStringList{"金額", "25.00", "10.00", "35.00", "", "4.00", "4.00", "", "",
                                                  "39.00", "0", "4"}));
    EXPECT_EQ(form.lastTextColumn, 4);
    form.resize(800, 600);
    // grab lays out and paints the form so that cellRect gives the real position of the title cell
    // that is clicked next.
    form.grab();  // laid out and drawn as on screen

    // A title click leaves the sales, their lines and totals together.
    form.grid->resize(760, 400);
    const QStringList before = column(*form.grid, 7);
    QTest::mouseClick(form.grid->viewport(), Qt::LeftButton, {}, form.grid->cellRect(7, 0).center());
    EXPECT_EQ(column(*form.grid, 7), before);

    ui.expectModal<TPrintPreviewForm>(qb::mrCancel, [&](TPrintPreviewForm& preview) {
      preview.printToFile(pdf);
      preview.printButtonClick();
    });
    form.printActionExecute();
    ui.expectFile(qb::FileChoice::Save, book);
    // The grid holds 12 rows with its title; the message carries 11, and the sheet read back has
    // 12 lines whose last is the summary row with its cells joined by "|".
    ui.expectYesNo("11資料已成功輸出到" + book + ", 開啟嗎?", false);
    form.exportActionExecute();

    // Another employee through the picker: the query runs at once; none in the period.
    ui.expectModal<TEmployeeListForm>(qb::mrOk, [&](TEmployeeListForm& picker) {
      EXPECT_TRUE(picker.actionPanel->isHidden());
      ASSERT_TRUE(selectRecord(*picker.grid, picker.table, joe.getOid()));
    });
    ui.expectMessage("沒有資料.");
    form.selectEmployeeButtonClick();
    EXPECT_EQ(form.employee->text(), "員工: Joe (編號: 8)");
    EXPECT_EQ(column(*form.grid, 0), (QStringList{"銷售編號"}));
    ui.expectMessage("沒有資料.");
    form.exportActionExecute();
    // A cancelled picker changes nothing.
    ui.expectModal<TEmployeeListForm>(qb::mrCancel);
    form.selectEmployeeButtonClick();
    EXPECT_EQ(form.reportEmployee, joe);
    // Only the date changes, and the 00:00:00 stays, so the next query reaches Joe's sale 23.
    form.fromDate->setDate(QDate(2024, 3, 9));
    EXPECT_EQ(form.fromStamp(), at(2024, 3, 9, 0, 0, 0)) << "the picker keeps its time of day";
    form.queryButtonClick();
    EXPECT_EQ(column(*form.grid, 0).mid(0, 2), (QStringList{"銷售編號", "23"}));
  });
  editor.productButtonClick();
  ASSERT_TRUE(shown);

  const QString text = run("pdftotext", {"-layout", pdf, "-"});
  EXPECT_TRUE(text.contains("員工銷售報表"));
  EXPECT_TRUE(text.contains("員工: May (編號: 7)"));
  // The period is printed as dates alone, although the end is 15:00.
  EXPECT_TRUE(text.contains("由2024/03/10至2024/03/10"));
  const QStringList sheet = sheetRows(book).split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(sheet.size(), 12);
  EXPECT_EQ(sheet[11], "由: 21|至: |22|||總數量: ||4");
}

// The centre passes its whole-day period but no employee, so a query first asks for one and the
// grid keeps a single column; once setReportEmployee is called, the query lists sale 23.
TEST_F(EmployeeReportWindow, TheReportCentreOpensItOnItsPeriodWithoutAnEmployee) {
  TReportForm centre(ctx);
  centre.setPeriod(at(2024, 3, 9, 0, 0, 0), at(2024, 3, 9, 23, 59, 59));
  bool shown = false;
  ui.expectModal<TEmployeeReportForm>(qb::mrCancel, [&](TEmployeeReportForm& form) {
    shown = true;
    EXPECT_EQ(form.fromDate->text(), "2024/03/09");
    EXPECT_EQ(form.toStamp(), at(2024, 3, 9, 23, 59, 59));
    EXPECT_EQ(form.employee->text(), "");
    EXPECT_EQ(form.grid->rowCount(), 1);
    ui.expectMessage("請先選擇員工.");
    form.queryButtonClick();
    EXPECT_EQ(form.grid->colCount(), 1);
    ui.expectMessage("沒有資料.");
    form.exportActionExecute();
    form.setReportEmployee(joe);
    form.queryButtonClick();
    EXPECT_EQ(column(*form.grid, 0).mid(0, 2), (QStringList{"銷售編號", "23"}));
  });
  centre.employeeReportClick();
  ASSERT_TRUE(shown);
}

}  // namespace
