#pragma once
// TOptionReportForm ("選項銷售報表"): how many of each product were sold with each option in a
// period, for every option or one chosen in the combo. Opened by the report centre's 選項詳表 with
// the centre's period; it only reads and commits after a query. The grid is a view of the
// report's plain table (reports/option_report.h): print and export read the same cells.

#include "reports/window/period_report_form.h"

class QComboBox;

class TOptionReportForm : public TPeriodReportForm {
  Q_OBJECT
 public:
  explicit TOptionReportForm(ShellContext& ctx, QWidget* owner = nullptr);

  void queryButtonClick();

  QComboBox* option;
  TXiButton* queryButton;

 protected:
  QString printSubtitle() const override;
};

// Registers WorkWindow::OptionReport with the window factory.
void registerOptionReportWindow(ShellContext& ctx);
