#pragma once
// TProfitForm ("銷售簡報"): the end-of-shift summary of the counter for a period of two dates with
// a time of day each, for every employee or one, printed at once on a receipt printer as a short
// sheet with two signature lines. Opened by the login window's 銷售簡報 and by F5 of the sale
// screens. It proposes the shift remembered in BusinessTime and computes the summary when it
// opens; 關閉 Esc stores the two times of day and commits, the close box stores nothing. The grid
// is a view of the summary's plain table (reports/sales_summary.h): the printout reads the same
// cells.

#include <QDateTimeEdit>
#include <vector>

#include "common/grid_table.h"
#include "engine286/date_time.h"
#include "platform/form.h"
#include "platform/string_grid.h"
#include "reports/sales_summary.h"
#include "shell/shell_context.h"

class QAction;
class QComboBox;
class QLineEdit;
class TXiButton;
namespace qb {
class MmPage;
}

class TProfitForm : public qb::Form {
  Q_OBJECT
 public:
  explicit TProfitForm(ShellContext& ctx, QWidget* owner = nullptr);

  // The period the pickers and time texts give now.
  reports::ReportPeriod period() const;

  void computeSummary();
  void YesActionExecute();
  void NoActionExecute();
  void printActionExecute();

  qb::GridTable table;  // what the grid shows and the sheet prints

  qb::StringGrid* grid;
  QDateTimeEdit* fromDate;
  QLineEdit* fromTime;
  QDateTimeEdit* toDate;
  QLineEdit* toTime;
  QComboBox* employee;
  QComboBox* printer;
  TXiButton* printButton;
  TXiButton* queryButton;
  TXiButton* closeButton;
  QAction* printAction;
  QAction* YesAction;
  QAction* NoAction;

 private:
  ShellContext& ctx_;
  std::vector<reports::SummaryEmployee> employees_;  // item k of `employee` is employees_[k - 1]
};

// Draws the summary sheet of `table` on `page`, `widthMm` wide, in `font`'s family: the shop
// name, the caption, the titles and rows, the two signature lines and the print time; the page
// ends 15 mm below the print time's line.
void drawSalesSummarySheet(qb::MmPage& page, const qb::GridTable& table, const QString& shop, const QFont& font,
                           const QString& printedAt, double widthMm);

// Registers WorkWindow::SalesSummary with the window factory.
void registerProfitWindow(ShellContext& ctx);
