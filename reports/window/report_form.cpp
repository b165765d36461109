/*
 * Runs the report centre. The constructor builds the actions, the top period panel, eighteen
 * report buttons from a 3 × 6 table of specs, and the grid with its draw, sort and double-click
 * hooks. It then sets the period to today. Each report handler passes input() to a reports::build*
 * function and hands the result to showReport, which records reportKind, the caption, the table
 * and lastTextColumn, then refreshes the grid. reportKind then decides what 查詢 re-runs, what a
 * double-click drills into, whether sorting is allowed, how row 0 is coloured and which print
 * subtitle is used. The partner limits are set by a preset or a drill-down and go back to all once
 * a report has read.
 */
#include "reports/window/report_form.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "controls/xi_button.h"
#include "platform/cp950.h"
#include "platform/dialogs.h"
#include "platform/fonts.h"
#include "platform/modal_result.h"
#include "reports/report_builders.h"
#include "reports/window/employee_report_form.h"
#include "reports/window/no_sale_form.h"
#include "reports/window/cash_list_form.h"
#include "reports/window/expense_list_form.h"
#include "reports/window/option_report_form.h"
#include "reports/window/profit_form.h"
#include "reports/window/period_picker.h"
#include "reports/window/product_report_form.h"
#include "reports/window/report_window_parts.h"
#include "reports/window/sale_report_form.h"
#include "shell/grid_export.h"
#include "shell/number_format.h"
#include "shell/print_preview_form.h"
#include "shell/table_grid.h"
#include "shell/yes_no_form.h"

using reports::window::datePicker;
using reports::window::stampOf;
using reports::window::toQDateTime;

namespace {

// Asks the order of a detail report with the message window as a two-way chooser; true for the
// first button (by date).
bool chooseByDate(const QString& second, QWidget* owner) {
  // Only mrOk counts as the first button; any other result, a closed window included, chooses the
  // second order.
  TYesNoForm chooser(owner);
  chooser.prepareQuestion(QStringLiteral("請選擇排序資料:"), false);
  chooser.YesButton->setCaption(QStringLiteral("日期"));
  chooser.NoButton->setCaption(second);
  return chooser.showModal() == qb::mrOk;
}

}  // namespace

TReportForm::TReportForm(ShellContext& ctx, QWidget* owner) : qb::Form(owner), ctx_(ctx) {
  setObjectName("ReportForm");
  setWindowTitle(QStringLiteral("報表"));
  resize(800, 600);
  QFont f(qb::mingFamily());
  f.setPointSize(12);
  setFont(f);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);

  // Print and export get no shortcut key; they are reached through their buttons only.
  printAction = addKeyAction(QStringLiteral("列印"), QKeySequence(), [this] { printActionExecute(); });
  exportAction = addKeyAction(QStringLiteral("輸出"), QKeySequence(), [this] { exportActionExecute(); });
  helpAction = addKeyAction(QStringLiteral("說明"), QKeySequence(Qt::Key_F1), [this] { helpActionExecute(); });
  closeAction = addKeyAction(QStringLiteral("關閉"), QKeySequence(Qt::Key_Escape), [this] { closeActionExecute(); });
  invoiceReport = addKeyAction(QStringLiteral("銷售詳表"), QKeySequence(Qt::Key_F9), [this] { invoiceReportExecute(); });
  customerAction = addKeyAction(QStringLiteral("客戶銷售"), QKeySequence(Qt::Key_F4), [this] { customerActionExecute(); });
  saleReportAction =
      addKeyAction(QStringLiteral("銷售分析"), QKeySequence(Qt::Key_F11), [this] { saleReportActionExecute(); });
  supplierAction = addKeyAction(QStringLiteral("供應商採購"), QKeySequence(Qt::Key_F3), [this] { supplierActionExecute(); });
  expenseAction = addKeyAction(QStringLiteral("收支報表"), QKeySequence(Qt::Key_F10), [this] { expenseActionExecute(); });
  lackStockAction =
      addKeyAction(QStringLiteral("缺貨報表"), QKeySequence(Qt::Key_F8), [this] { lackStockActionExecute(); });
  printAction->setToolTip(QStringLiteral("列印輸出"));
  exportAction->setToolTip(QStringLiteral("輸出資料"));

  // Top panel: the period, 查詢, and print, export, help and close on the right.
  auto* top = new QWidget(this);
  top->setFixedHeight(41);
  auto* tl = new QHBoxLayout(top);
  tl->setContentsMargins(8, 4, 8, 4);
  fromDate = datePicker(top);
  fromDate->setObjectName("fromDate");
  toDate = datePicker(top);
  toDate->setObjectName("toDate");
  queryButton = new TXiButton(QStringLiteral("查詢"), top);
  queryButton->setObjectName("queryButton");
  connect(queryButton, &TXiButton::clicked, this, [this] { queryButtonClick(); });
  tl->addWidget(new QLabel(QStringLiteral("日期由:"), top));
  tl->addWidget(fromDate);
  tl->addWidget(new QLabel(QStringLiteral("至"), top));
  tl->addWidget(toDate);
  tl->addWidget(queryButton);
  tl->addStretch();
  auto actionButton = [top, tl](QAction* a, const char* name) {
    auto* b = new TXiButton(top);
    b->setObjectName(name);
    b->setAction(a);
    b->setToolTip(a->toolTip());
    tl->addWidget(b);
    return b;
  };
  printButton = actionButton(printAction, "printButton");
  exportButton = actionButton(exportAction, "exportButton");
  helpButton = actionButton(helpAction, "helpButton");
  closeButton = actionButton(closeAction, "closeButton");
  outer->addWidget(top);

  // The eighteen report buttons, three rows of six.
  reportPanel = new QWidget(this);
  reportPanel->setObjectName("reportPanel");
  reportPanel->setFixedHeight(104);
  struct ButtonSpec {
    const char* name;
    const char* caption;
    const char* hint;
    QAction* action;
    void (TReportForm::*handler)();
  };
  // Each entry has either an action, whose button then runs that action and whose tooltip is set
  // to the hint, or a member handler connected to the button's click; each of the eighteen has
  // exactly one of the two.
  const ButtonSpec rows[3][6] = {
      {{"soButton", "貨品銷售", "貨品銷售報表", nullptr, &TReportForm::soButtonClick},
       {"soDetailButton", "銷售詳表", "銷售詳表", invoiceReport, nullptr},
       {"paymentButton", "收款報表", "收款報表", nullptr, &TReportForm::paymentButtonClick},
       {"deleteButton", "客戶銷售", "客戶銷售報表", customerAction, nullptr},
       {"employeeReport", "員工詳表", "員工銷售報表", nullptr, &TReportForm::employeeReportClick},
       {"BitBtn6", "銷售分析", "銷售分析圖表", saleReportAction, nullptr}},
      {{"poButton", "貨品採購", "貨品採購報表", nullptr, &TReportForm::poButtonClick},
       {"updateButton", "供應商採購", "供應商採購報表", supplierAction, nullptr},
       {"poDetailButton", "採購詳表", "採購詳表", nullptr, &TReportForm::poDetailButtonClick},
       {"po_no_inButton", "採購未存", "採購未存報表", nullptr, &TReportForm::po_no_inButtonClick},
       {"BitBtn5", "收支報表", "收支報表", expenseAction, nullptr},
       {"optionButton", "選項詳表", "選項銷售報表", nullptr, &TReportForm::optionButtonClick}},
      {{"initStockButton", "期初存貨", "期初存貨報表", nullptr, &TReportForm::initStockButtonClick},
       {"stockReport", "存貨報表", "存貨報表", nullptr, &TReportForm::stockReportClick},
       {"productCatReport", "類別存貨", "貨品類別存貨報表", nullptr, &TReportForm::productCatReportClick},
       {"BitBtn4", "缺貨報表", "缺貨報表", lackStockAction, nullptr},
       {"cannotSaleButton", "停銷存貨", "停銷存貨報表", nullptr, &TReportForm::cannotSaleButtonClick},
       {"noSaleReport", "滯銷報表", "滯銷報表", nullptr, &TReportForm::noSaleReportClick}}};
  // Fixed pixel places for 110 × 25 buttons, e.g. row 1, column 2 sits at (230, 40).
  const int ys[3] = {8, 40, 70};
  const int xs[6] = {10, 120, 230, 340, 450, 560};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 6; ++c) {
      const ButtonSpec& s = rows[r][c];
      auto* b = new TXiButton(reportPanel);
      b->setObjectName(s.name);
      if (s.action != nullptr) {
        s.action->setToolTip(QString::fromUtf8(s.hint));
        b->setAction(s.action);
      } else {
        b->setCaption(QString::fromUtf8(s.caption));
        auto handler = s.handler;
        connect(b, &TXiButton::clicked, this, [this, handler] { (this->*handler)(); });
      }
      // The caption is set after setAction in both branches, so the spec's caption is the last one
      // given.
      b->setCaption(QString::fromUtf8(s.caption));
      b->setToolTip(QString::fromUtf8(s.hint));
      b->setGeometry(xs[c], ys[r], 110, 25);
    }
  }
  outer->addWidget(reportPanel);

  grid = reports::window::reportGrid(this);
  grid->setTitleSort(true);
  grid->setRowSelect(true);
  grid->setDrawCellHook([this](QPainter& p, int c, int r, const QRect& rect, int state) { drawCell(p, c, r, rect, state); });
  grid->setCanSortHook([this](int c, bool& allow) { gridCanSort(c, allow); });
  grid->setClickSortHook([this](int c) { gridClickSort(c); });
  // The grid signals (column, row), while gridDblClickCell takes (row, column), hence the swapped
  // order.
  connect(grid, &qb::StringGrid::cellDoubleClicked, this, [this](int c, int r) { gridDblClickCell(r, c); });
  outer->addWidget(grid, 1);

  // Today from 00:00:00 to 23:59:59.
  const dbDateTime today = dbDateTime::startOfToday();
  dbDateTime end = today;
  setTimeOfDay(end, QStringLiteral("23:59"));
  setPeriod(today, end);
  setWindowState(windowState() | Qt::WindowMaximized);
}

// Looks the button up by its object name from the spec table, such as "BitBtn6"; the result is
// null when no button has that name.
TXiButton* TReportForm::reportButton(const QString& name) const { return reportPanel->findChild<TXiButton*>(name); }

dbDateTime TReportForm::fromStamp() const { return stampOf(fromDate->dateTime()); }
dbDateTime TReportForm::toStamp() const { return stampOf(toDate->dateTime()); }

void TReportForm::setPeriod(const dbDateTime& from, const dbDateTime& to) {
  fromDate->setDateTime(toQDateTime(from));
  toDate->setDateTime(toQDateTime(to));
}

void TReportForm::applyPreset(const WorkWindowRequest& request) {
  dbDateTime from = fromStamp(), to = toStamp();
  // A negative stamp keeps that end of the period at the constructor's value.
  if (request.periodFrom >= 0) from = dbDateTime(request.periodFrom);
  if (request.periodTo >= 0) to = dbDateTime(request.periodTo);
  setPeriod(from, to);
  const ReportCentrePreset& p = request.reportPreset;
  switch (p.report) {
    case ReportCentrePreset::Report::None: return;
    case ReportCentrePreset::Report::ProductPurchases:
      reportSupplier = reports::PartnerLimit::one(p.partner);
      poButtonClick();
      break;
    case ReportCentrePreset::Report::ProductSales:
      reportCustomer = reports::PartnerLimit::one(p.partner);
      soButtonClick();
      break;
  }
  // The caption is set after the report runs, because showReport overwrites the window title with
  // the report's caption.
  if (!p.caption.isEmpty()) setWindowTitle(p.caption);
}

reports::ReportInput TReportForm::input() const {
  // A negative priceDecimals is read as two decimals.
  return {{fromStamp(), toStamp()}, priceDecimals < 0 ? 2 : priceDecimals};
}

void TReportForm::showReport(reports::Report r) {
  reportKind = r.code;
  setWindowTitle(QString::fromStdString(r.caption));
  table = std::move(r.table);
  lastTextColumn = r.lastTextColumn;
  reports::window::showNewReport(*grid, table);
  grid->viewport()->update();
  // The message comes after the grid is filled, so it shows over the new report.
  if (!r.message.empty()) showMessageBox(QString::fromStdString(r.message), this);
  // Committing is the last step, after the grid already shows the report.
  if (r.commit) ctx_.commit();
}

// ---- reports ----

void TReportForm::soButtonClick() {
  reports::Report r = reports::buildProductSales(input(), reportCustomer);
  // The flag is read before r is moved away. The limit is reset only after a report that read, so
  // a run that did not read keeps it for the next 查詢.
  const bool read = r.commit;
  showReport(std::move(r));
  if (read) reportCustomer = reports::PartnerLimit::all();
}

void TReportForm::poButtonClick() {
  reports::Report r = reports::buildProductPurchases(input(), reportSupplier);
  const bool read = r.commit;
  showReport(std::move(r));
  if (read) reportSupplier = reports::PartnerLimit::all();
}

void TReportForm::customerActionExecute() { showReport(reports::buildCustomerSales(input())); }
void TReportForm::supplierActionExecute() { showReport(reports::buildSupplierPurchases(input())); }

void TReportForm::invoiceReportExecute() {
  const bool byDate = chooseByDate(QStringLiteral("員工"), this);
  showReport(reports::buildSalesDetail(input(), byDate ? reports::SalesDetailOrder::ByDate
                                                 : reports::SalesDetailOrder::ByEmployee));
}

void TReportForm::poDetailButtonClick() {
  const bool byDate = chooseByDate(QStringLiteral("供應商"), this);
  showReport(reports::buildPurchaseDetail(input(), byDate ? reports::PurchaseDetailOrder::ByDate
                                                    : reports::PurchaseDetailOrder::BySupplier));
}

void TReportForm::paymentButtonClick() { showReport(reports::buildPayments(input())); }
void TReportForm::po_no_inButtonClick() { showReport(reports::buildNotReceived(input())); }
void TReportForm::expenseActionExecute() { showReport(reports::buildIncomeAndExpense(input())); }
void TReportForm::initStockButtonClick() { showReport(reports::buildOpeningStock(input())); }
void TReportForm::productCatReportClick() { showReport(reports::buildStockByCategory(input())); }
void TReportForm::lackStockActionExecute() { showReport(reports::buildLackOfStock(input())); }
void TReportForm::cannotSaleButtonClick() { showReport(reports::buildStoppedSaleStock(input())); }

void TReportForm::stockReportClick() {
  // The builder gets the question as a callback, so whether and when it is asked is up to
  // buildStock.
  showReport(reports::buildStock(input(), [this] { return askYesNo(QStringLiteral("是否只顯示現存量大過零的貨品呢?"), this); }));
}

void TReportForm::noSaleReportClick() {
  TNoSaleForm options(this);
  // A cancelled dialog leaves the report centre as it was.
  if (options.showModal() != qb::mrOk) return;
  showReport(reports::buildSlowMoving(input(), options.options()));
}

// The other window gets the current period as stamps, the same fields applyPreset reads.
void TReportForm::openReportWindow(WorkWindow kind) {
  WorkWindowRequest req;
  req.kind = kind;
  req.periodFrom = fromStamp().getStamp();
  req.periodTo = toStamp().getStamp();
  openWorkWindow(req, this);
}

void TReportForm::employeeReportClick() { openReportWindow(WorkWindow::EmployeeReport); }
void TReportForm::optionButtonClick() { openReportWindow(WorkWindow::OptionReport); }
void TReportForm::saleReportActionExecute() { openReportWindow(WorkWindow::SalesChart); }

// ---- frame ----

void TReportForm::queryButtonClick() {
  using reports::ReportCode;
  // Only these six kinds re-run; for every other report 查詢 leaves the grid unchanged. The two
  // product kinds reuse reportProduct from the last drill-down.
  switch (reportKind) {
    case ReportCode::SupplierPurchases: supplierActionExecute(); break;
    case ReportCode::CustomerSales: customerActionExecute(); break;
    case ReportCode::ProductSuppliers: showReport(reports::buildSupplierPurchases(input(), reportProduct)); break;
    case ReportCode::ProductCustomers: showReport(reports::buildCustomerSales(input(), reportProduct)); break;
    case ReportCode::ProductPurchases: poButtonClick(); break;
    case ReportCode::ProductSales: soButtonClick(); break;
    default: break;
  }
}

void TReportForm::gridDblClickCell(int row, int /*col*/) {
  // Title rows and the last row, the totals row, are skipped: with one title row and 5 rows, only
  // rows 1 to 3 drill down.
  if (row < table.titleRows() || row >= table.rowCount() - 1) return;
  const oid_t id = table.recordId(row);
  const QString name = QString::fromUtf8(table.cell(0, row));
  using reports::ReportCode;
  // A partner row opens that partner's product report; a product row opens who supplied or bought
  // it. The product is kept in reportProduct so 查詢 can re-run it.
  switch (reportKind) {
    case ReportCode::SupplierPurchases:
      reportSupplier = reports::PartnerLimit::ofRow(id);
      poButtonClick();
      // The title is set after poButtonClick because showReport replaces it with the report's
      // caption.
      setWindowTitle(QStringLiteral("供應商 '") + name + QStringLiteral("' 採購貨品報表"));
      break;
    case ReportCode::CustomerSales:
      reportCustomer = reports::PartnerLimit::ofRow(id);
      soButtonClick();
      setWindowTitle(QStringLiteral("客戶 '") + name + QStringLiteral("' 銷售貨品報表"));
      break;
    case ReportCode::ProductPurchases:
      reportProduct = dbReference<Product>(id);
      showReport(reports::buildSupplierPurchases(input(), reportProduct));
      break;
    case ReportCode::ProductSales:
      reportProduct = dbReference<Product>(id);
      showReport(reports::buildCustomerSales(input(), reportProduct));
      break;
    default: break;
  }
}

void TReportForm::gridCanSort(int /*col*/, bool& allow) {
  // Titles, two data rows and the totals row at least; never the detail lists and the sheet.
  using reports::ReportCode;
  // Four rows is the smallest table with something to sort, e.g. one title row, two data rows and
  // the totals row.
  allow = table.rowCount() >= 4 && reportKind != ReportCode::SalesDetail && reportKind != ReportCode::IncomeAndExpense &&
          reportKind != ReportCode::NotReceived && reportKind != ReportCode::PurchaseDetail;
}

// The table sorts (its totals row staying last) and the grid shows it again.
void TReportForm::gridClickSort(int col) {
  // The grid can have more columns than the table; a click on one of those sorts nothing.
  if (col >= table.columnCount()) return;
  // The direction is the grid's, which it keeps for the clicked title.
  table.sortBy(col, grid->sortAscending());
  showTable(*grid, table);
}

void TReportForm::drawCell(QPainter& p, int col, int row, const QRect& rect, int state) {
  QColor back = grid->palette().color(QPalette::Base);
  if (row == 0) {
    // Row 0 gets the fixed colour, except in the income and expense report, which draws it as an
    // ordinary row.
    if (reportKind != reports::ReportCode::IncomeAndExpense) back = grid->fixedColor();
  } else if (state & qb::StringGrid::StateSelected) {
    back = grid->palette().color(QPalette::Highlight);
  }
  p.fillRect(rect, back);
  p.setPen(Qt::black);
  const QString text = grid->cell(col, row);
  // Columns after the last text column are numbers and are right-aligned; both alignments keep a
  // one-pixel inset.
  if (col > lastTextColumn)
    p.drawText(rect.adjusted(0, 0, -1, 0), Qt::AlignRight | Qt::AlignVCenter, text);
  else
    p.drawText(rect.adjusted(1, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
}

void TReportForm::printActionExecute() {
  QString subtitle;
  // Four stock-style reports start lower on the page, at 130, and get no subtitle; Stock gets only
  // the end date.
  int top = 150;
  const QString from = fromDate->date().toString("yyyy/MM/dd");
  const QString to = toDate->date().toString("yyyy/MM/dd");
  using reports::ReportCode;
  switch (reportKind) {
    case ReportCode::LackOfStock:
    case ReportCode::OpeningStock:
    case ReportCode::NotReceived:
    case ReportCode::StockByCategory: top = 130; break;
    case ReportCode::Stock: subtitle = QStringLiteral("截至") + to; break;
    default: subtitle = QStringLiteral("由") + from + QStringLiteral("至") + to; break;
  }
  // The widths as the user dragged them.
  for (int c = 0; c < table.columnCount() && c < grid->colCount(); ++c) table.setColumnWidth(c, grid->colWidth(c));
  runPrintPreview(this, table, shopName, windowTitle(), subtitle, top, lastTextColumn, 701);
}

void TReportForm::exportActionExecute() {
  // Every column of the table: the record ids are no column, so the payment report keeps 方式.
  exportGridToExcel(this, table);
}

// The help page is opened relative to the shell's context.
void TReportForm::helpActionExecute() { openHelpPage(ctx_, QStringLiteral("\\help\\report.htm"), this); }

// Closing does not commit; commits happen only in showReport.
void TReportForm::closeActionExecute() { setModalResult(qb::mrCancel); }

void registerReportWindows(ShellContext& ctx) {
  registerWorkWindow(WorkWindow::Reports, [&ctx](const WorkWindowRequest& request, QWidget* owner) {
    TReportForm form(ctx, owner);
    // The preset is applied before the window shows, so a preset report is already built when it
    // appears.
    form.applyPreset(request);
    return form.showModal();
  });
  registerOptionReportWindow(ctx);
  registerExpenseWindow(ctx);
  registerCashBookWindow(ctx);
  registerProductReportWindow(ctx);
  registerEmployeeReportWindow(ctx);
  registerSalesChartWindow(ctx);
  registerProfitWindow(ctx);
}
