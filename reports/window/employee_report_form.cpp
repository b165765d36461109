/*
 * Shows one employee's sales over a period, built on TPeriodReportForm. The constructor adds a 查詢
 * button, an employee name field and a 選擇員工 button, and starts the period at the start of today
 * and ends it now. The employee is set by setReportEmployee, called either from the factory
 * request or after a pick in the employee list. queryButtonClick builds the report for the period,
 * shows its table and commits only when the report asks for it. printSubtitle puts the employee
 * field's text on the print.
 */
#include "reports/window/employee_report_form.h"

#include <QHBoxLayout>
#include <QLabel>

#include "controls/al_edit.h"
#include "controls/xi_button.h"
#include "platform/cp950.h"
#include "platform/dialogs.h"
#include "platform/modal_result.h"
#include "reports/employee_report.h"
#include "shell/employee_list_form.h"
#include "shell/number_format.h"
#include "shell/services.h"

TEmployeeReportForm::TEmployeeReportForm(ShellContext& ctx, QWidget* owner)
    : TPeriodReportForm(ctx, owner, "EmployeeReportForm", QStringLiteral("員工銷售報表"),
                        QStringLiteral("\\help\\employeeReport.htm")) {
  queryButton = addFirstLineButton(QStringLiteral("查詢"), "queryButton");
  connect(queryButton, &TXiButton::clicked, this, [this] { queryButtonClick(); });
  employee = new TALEdit(top);
  employee->setObjectName("employee");
  employee->setMinimumWidth(400);
  selectEmployeeButton = new TXiButton(QStringLiteral("選擇員工"), top);
  selectEmployeeButton->setObjectName("selectEmployeeButton");
  connect(selectEmployeeButton, &TXiButton::clicked, this, [this] { selectEmployeeButtonClick(); });
  secondLine->addWidget(new QLabel(QStringLiteral("員工:"), top));
  secondLine->addWidget(employee);
  secondLine->addWidget(selectEmployeeButton);
  secondLine->addStretch();
  // The rows of a sale, its totals and the separators stay together: no title sort.
  finishLayout();

  setPeriod(dbDateTime::startOfToday(), dbDateTime::now());
}

void TEmployeeReportForm::setReportEmployee(dbReference<Employee> e) {
  reportEmployee = e;
  // A null reference is stored, but the name field keeps its old text.
  if (e.isNull()) return;
  employee->setText(qb::fromCp950(reports::employeeReportName(e)));
}

void TEmployeeReportForm::selectEmployeeButtonClick() {
  TEmployeeListForm picker(ctx_, this);
  // The picker's action panel is hidden so the list serves only for choosing. A cancelled pick or
  // an id of 0 changes nothing; otherwise the new employee is queried at once.
  picker.actionPanel->hide();
  if (picker.showModal() != qb::mrOk) return;
  const RecordId chosen = picker.selectedEmployee();
  if (chosen == 0) return;
  setReportEmployee(dbReference<Employee>(chosen));
  queryButtonClick();
}

void TEmployeeReportForm::queryButtonClick() {
  if (reportEmployee.isNull()) {
    showMessageBox(QStringLiteral("請先選擇員工."), this);
    return;
  }
  // A negative priceDecimals falls back to 2 decimals: -1 gives 2, while 3 stays 3.
  const reports::ReportInput in{{fromStamp(), toStamp()}, priceDecimals < 0 ? 2 : priceDecimals};
  reports::Report r = reports::buildEmployeeSales(in, reportEmployee);
  // A run that found nothing shows the titles alone and keeps the alignment.
  showReportTable(std::move(r.table), r.commit ? r.lastTextColumn : lastTextColumn);
  if (!r.message.empty()) showMessageBox(QString::fromStdString(r.message), this);
  // Only a report that asks for a commit gets one.
  if (r.commit) ctx_.commit();
}

QString TEmployeeReportForm::printSubtitle() const { return employee->text(); }

void registerEmployeeReportWindow(ShellContext& ctx) {
  registerWorkWindow(WorkWindow::EmployeeReport, [&ctx](const WorkWindowRequest& request, QWidget* owner) {
    TEmployeeReportForm form(ctx, owner);
    // A request with employee 0 takes the period from the request and runs no query; the user
    // picks an employee first.
    if (request.employee != 0) {
      // The employee editor: its employee, the window's own period, the query at once.
      form.setReportEmployee(dbReference<Employee>(request.employee));
      form.queryButtonClick();
    } else {
      form.setPeriod(request);
    }
    return form.showModal();
  });
}
