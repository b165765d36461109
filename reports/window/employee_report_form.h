#pragma once
// TEmployeeReportForm ("員工銷售報表"): one employee's uncancelled sales of a period, line by line
// with sale totals and closing rows (reports/employee_report.h). The report centre's 員工詳表 opens
// it on the centre's period without an employee; the employee editor's 員工銷售報表 opens it for its
// employee and runs the query at once (WorkWindow::EmployeeReport). 選擇員工 picks another through
// the employee list. The rows belong together (lines, totals, separators): a title click does not
// sort them. Print and export read the report's plain table. It only reads and commits after a
// query that found sales.

#include "engine286/reference.h"
#include "reports/window/period_report_form.h"

class TALEdit;
struct Employee;

class TEmployeeReportForm : public TPeriodReportForm {
  Q_OBJECT
 public:
  explicit TEmployeeReportForm(ShellContext& ctx, QWidget* owner = nullptr);

  void setReportEmployee(dbReference<Employee> employee);
  void selectEmployeeButtonClick();
  void queryButtonClick();

  dbReference<Employee> reportEmployee;

  TALEdit* employee;
  TXiButton* selectEmployeeButton;
  TXiButton* queryButton;

 protected:
  QString printSubtitle() const override;
};

// Registers WorkWindow::EmployeeReport with the window factory.
void registerEmployeeReportWindow(ShellContext& ctx);
