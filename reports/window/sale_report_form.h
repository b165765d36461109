#pragma once
// TSaleReportForm ("銷售分析報表"): one bar chart of the uncancelled sales (reports/sales_chart.h):
// takings, quantity or profit, narrowed by the filter lists and grouped by the `record` list, one
// bar per slot with its own colour and value label (the bar's figure as the number rule writes it,
// inside the bar's end; a bar of 0 has none), on a value axis labelled in whole steps from 0. The
// report centre's 銷售分析 opens it (WorkWindow::SalesChart); it draws the current month by day at
// once. F2 draws again from the lists, F11 prints the chart in landscape on the default printer, F1
// help, Esc closes. It only reads and commits after each chart it fills.

#include <QStringList>
#include <vector>

#include "platform/form.h"
#include "reports/sales_chart.h"
#include "shell/shell_context.h"

class QAction;
class QComboBox;
class TXiButton;
class QChart;
class QChartView;
class QStackedBarSeries;
class QBarCategoryAxis;
class QValueAxis;
class QGraphicsSimpleTextItem;

class TSaleReportForm : public qb::Form {
  Q_OBJECT
 public:
  explicit TSaleReportForm(ShellContext& ctx, QWidget* owner = nullptr);

  void recordChange();  // the user picked a grouping: its filter lists go back to 所有
  void queryActionExecute();
  void runQuery();
  void printActionExecute();
  void helpActionExecute();
  void exitActionExecute();

  // The chart on show: its title lines and bars as the rules gave them.
  const reports::SalesChart& shownChart() const { return shown_; }
  QStringList titleLines() const;

  QComboBox* data;
  QComboBox* record;
  QComboBox* productCategory;
  QComboBox* customerCategory;
  QComboBox* employee;
  QComboBox* year;
  QComboBox* month;
  QComboBox* day;
  TXiButton* queryButton;
  TXiButton* helpButton;
  TXiButton* printButton;
  TXiButton* closeButton;
  QAction* queryAction;
  QAction* helpAction;
  QAction* printAction;
  QAction* exitAction;
  QChart* chart;
  QChartView* chartView;
  QStackedBarSeries* series;
  std::vector<QGraphicsSimpleTextItem*> barLabels;  // the value labels of the bars not at 0, left to right

 private:
  void drawChart();
  void placeBarLabels();  // puts each value label inside its bar's end again

  ShellContext& ctx_;
  QBarCategoryAxis* xAxis_;
  QValueAxis* yAxis_;
  reports::ChartLists lists_;
  reports::SalesChart shown_;
};

// Registers WorkWindow::SalesChart with the window factory.
void registerSalesChartWindow(ShellContext& ctx);
