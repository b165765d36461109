#pragma once
// TOptionReportForm ("選項銷售報表"): how many of each product were sold with each option in a
// period, for every option or one chosen in the combo. Opened by the report centre's 選項詳表 with
// the centre's period; it only reads and commits after a query. The grid is a view of the
// report's plain table (reports/option_report.h): print and export read the same cells.

#include <QDateTimeEdit>

#include "engine286/date_time.h"
#include "platform/form.h"
#include "platform/string_grid.h"
#include "shell/rules/grid_table.h"
#include "shell/shell_context.h"

class QAction;
class QComboBox;
class TXiButton;

class TOptionReportForm : public qb::Form {
  Q_OBJECT
 public:
  explicit TOptionReportForm(ShellContext& ctx, QWidget* owner = nullptr);

  dbDateTime fromStamp() const;
  dbDateTime toStamp() const;
  void setPeriod(const dbDateTime& from, const dbDateTime& to);

  void queryButtonClick();
  void printActionExecute();
  void exportActionExecute();
  void helpActionExecute();
  void closeActionExecute();

  int lastTextColumn = 0;  // in the table's columns
  qb::GridTable table;      // what the grid shows, prints and exports

  QDateTimeEdit* fromDate;
  QDateTimeEdit* toDate;
  QComboBox* option;
  TXiButton* queryButton;
  TXiButton* helpButton;
  TXiButton* exportButton;
  TXiButton* printButton;
  TXiButton* closeButton;
  qb::StringGrid* grid;
  QAction* helpAction;
  QAction* exportAction;
  QAction* printAction;
  QAction* closeAction;

 private:
  void drawCell(QPainter& p, int col, int row, const QRect& rect);

  ShellContext& ctx_;
};

// Registers WorkWindow::OptionReport with the window factory.
void registerOptionReportWindow(ShellContext& ctx);
