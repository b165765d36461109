#pragma once
// TReportForm ("報表"): the report centre. A period (two date pickers that show the date and keep
// the time of day they were given), eighteen report buttons and one grid. Fifteen buttons build a
// report into the grid (reports/report_builders.h), three open report windows of their own
// through the window factory. Two more reports are reached by double-clicking rows (drill-down).
// The window re-runs, draws, sorts, prints and exports whatever report the grid holds; it commits
// after a report has read.
//
// The grid is a view of the report's plain table (`table`): sorting sorts the table, print and
// export read it, drill-down takes a row's record from it.

#include <QDateTimeEdit>

#include "engine286/date_time.h"
#include "engine286/reference.h"
#include "platform/form.h"
#include "platform/string_grid.h"
#include "reports/report_builders.h"
#include "shell/services.h"
#include "shell/shell_context.h"

class QAction;
class QWidget;
class TXiButton;
struct Product;

class TReportForm : public qb::Form {
  Q_OBJECT
 public:
  explicit TReportForm(ShellContext& ctx, QWidget* owner = nullptr);

  // The period as the reports read it.
  dbDateTime fromStamp() const;
  dbDateTime toStamp() const;
  void setPeriod(const dbDateTime& from, const dbDateTime& to);

  // Applies an opener's preset: the period, then the partner's report and the caption.
  void applyPreset(const WorkWindowRequest& request);

  // Report buttons and actions.
  void soButtonClick();            // product sales
  void invoiceReportExecute();     // sales detail (F9)
  void paymentButtonClick();       // payments received
  void customerActionExecute();    // customer sales (F4)
  void employeeReportClick();      // the employee sales report window
  void saleReportActionExecute();  // the sales chart window (F11)
  void poButtonClick();            // product purchases
  void supplierActionExecute();    // supplier purchases (F3)
  void poDetailButtonClick();      // purchase detail
  void po_no_inButtonClick();      // ordered but not received
  void expenseActionExecute();     // income and expense (F10)
  void optionButtonClick();        // the option sales report window
  void initStockButtonClick();     // opening stock
  void stockReportClick();         // stock
  void productCatReportClick();    // stock by category
  void lackStockActionExecute();   // lack of stock (F8)
  void cannotSaleButtonClick();    // stopped-sale stock
  void noSaleReportClick();        // slow-moving goods, after its options dialog

  // Frame handlers.
  void queryButtonClick();
  void gridDblClickCell(int row, int col);
  void gridCanSort(int col, bool& allow);
  void gridClickSort(int col);
  void printActionExecute();
  void exportActionExecute();
  void helpActionExecute();
  void closeActionExecute();

  // State.
  reports::ReportCode reportKind = reports::ReportCode::None;
  int lastTextColumn = 0;  // in the table's columns
  dbReference<Product> reportProduct;
  reports::PartnerLimit reportSupplier;  // product purchases: all, one supplier, or none
  reports::PartnerLimit reportCustomer;  // product sales: all, one customer, or none

  // The report the grid shows.
  qb::GridTable table;

  // Components.
  QDateTimeEdit* fromDate;
  QDateTimeEdit* toDate;
  TXiButton* queryButton;
  TXiButton* printButton;
  TXiButton* exportButton;
  TXiButton* helpButton;
  TXiButton* closeButton;
  QWidget* reportPanel;
  qb::StringGrid* grid;
  QAction* printAction;
  QAction* exportAction;
  QAction* helpAction;
  QAction* closeAction;
  QAction* invoiceReport;
  QAction* customerAction;
  QAction* saleReportAction;
  QAction* supplierAction;
  QAction* expenseAction;
  QAction* lackStockAction;
  // The report buttons by component name (soButton, soDetailButton, ...).
  TXiButton* reportButton(const QString& name) const;

 private:
  reports::ReportInput input() const;
  // Shows a built report: code, caption, grid (from its top, showNewReport), message; commits
  // when the report read.
  void showReport(reports::Report r);
  void drawCell(QPainter& p, int col, int row, const QRect& rect, int state);
  void openReportWindow(WorkWindow kind);

  ShellContext& ctx_;
};

// Registers WorkWindow::Reports with the window factory, and the other windows of the reports
// folder (option report, expenses, cash book).
void registerReportWindows(ShellContext& ctx);
