#pragma once
// TSaleReportForm ("銷售分析報表"): one bar chart of the uncancelled sales (reports/sales_chart.h):
// takings, quantity or profit, narrowed by the filter lists and grouped by the `record` list, one
// bar per slot with its own colour and value label, on a value axis labelled in whole steps from 0.
// A value label writes the bar's figure as the number rule gives it, dark on a light cyan box
// without frame, centred on its bar just above its end (just below it for a bar under 0); a bar
// of 0 has none. The labels lie flat where they keep apart and off the other bars that way, and
// stand upright otherwise; where neighbouring ones would still cover each other, a label goes out
// to the first row where it clears the one before it, beyond the labels and bars it spans. The value axis reaches far enough
// for every label to lie inside the plot area, and the labels are placed again whenever the plot
// area changes. They are items of the chart, so the print shows them as the screen does.
// The report centre's 銷售分析 opens it (WorkWindow::SalesChart); it draws the current month by day
// at once. F2 draws again from the lists, F11 prints the chart in landscape on the default printer,
// F1 help, Esc closes. It only reads and commits after each chart it fills.

#include <QSizeF>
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
  // The value labels of the bars not at 0, left to right: each text item's parent is its light
  // cyan box (a QGraphicsRectItem of the chart), turned upright with it when the labels stand.
  std::vector<QGraphicsSimpleTextItem*> barLabels;

 private:
  void drawChart();
  // Puts the value labels over (under) their bars' ends for the plot area and value axis as they
  // are now, and gives the axis the range the labels need: at once when `rescale`, else (while the
  // chart lays itself out, where a new range would lay it out again inside) from the event queue,
  // placing the labels again then.
  void placeBarLabels(bool rescale);

  ShellContext& ctx_;
  QBarCategoryAxis* xAxis_;
  QValueAxis* yAxis_;
  reports::ChartLists lists_;
  reports::SalesChart shown_;
  // The value range the labels have needed at this chart size: it only widens until the size or
  // the bars change, so that the axis and the plot area it leaves settle.
  QSizeF rangeSize_;
  double rangeLow_ = 0, rangeHigh_ = 0;
  bool rescalePosted_ = false;  // a new range waits in the event queue
};

// Registers WorkWindow::SalesChart with the window factory.
void registerSalesChartWindow(ShellContext& ctx);
