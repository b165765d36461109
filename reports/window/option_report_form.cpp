/*
 * Adds an option combo and a query button to the period frame's second line, then lets the frame
 * add the grid. queryButtonClick builds the option-sales report for the picked period and option.
 */
#include "reports/window/option_report_form.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

#include "controls/xi_button.h"
#include "platform/cp950.h"
#include "reports/option_report.h"
#include "shell/services.h"

TOptionReportForm::TOptionReportForm(ShellContext& ctx, QWidget* owner)
    : TPeriodReportForm(ctx, owner, "OptionReportForm", QStringLiteral("選項銷售報表"),
                        QStringLiteral("\\help\\employeeReport.htm")) {
  // Parented to `top` because the second line belongs to the top panel.
  option = new QComboBox(top);
  option->setObjectName("option");
  option->setEditable(false);
  option->setMinimumWidth(160);
  queryButton = new TXiButton(QStringLiteral("查詢"), top);
  queryButton->setObjectName("queryButton");
  connect(queryButton, &TXiButton::clicked, this, [this] { queryButtonClick(); });
  secondLine->addWidget(new QLabel(QStringLiteral("選項:"), top));
  secondLine->addWidget(option);
  secondLine->addWidget(queryButton);
  secondLine->addStretch();
  // Called after the second line is filled, so the grid comes below it.
  finishLayout();

  // Today from 00:00:00 to now.
  setPeriod(dbDateTime::startOfToday(), dbDateTime::now());
  option->addItem(QStringLiteral("所有"));
  // Each item keeps its stored bytes: the query looks up the name as stored, whatever it shows.
  for (const std::string& name : reports::optionNames())
    option->addItem(qb::fromCp950(name), QByteArray::fromStdString(name));
  option->setCurrentIndex(0);
}

void TOptionReportForm::queryButtonClick() {
  std::optional<std::string> chosen;
  // Index 0 ("所有") leaves `chosen` empty for every option; otherwise the item's stored bytes are
  // used, not its shown text.
  if (option->currentIndex() > 0) chosen = option->currentData().toByteArray().toStdString();
  reports::Report r = reports::buildOptionSales({fromStamp(), toStamp()}, chosen);
  // Without a product or an option only the titles are written; earlier rows stay.
  if (r.commit || table.dataRowCount() == 0) showReportTable(std::move(r.table), r.lastTextColumn);
  // The commit happens only when the built report asks for it.
  if (r.commit) ctx_.commit();
}

QString TOptionReportForm::printSubtitle() const { return option->currentText(); }

void registerOptionReportWindow(ShellContext& ctx) {
  registerWorkWindow(WorkWindow::OptionReport, [&ctx](const WorkWindowRequest& request, QWidget* owner) {
    TOptionReportForm form(ctx, owner);
    // An end the request leaves out keeps today's default from the constructor.
    form.setPeriod(request);
    return form.showModal();
  });
}
