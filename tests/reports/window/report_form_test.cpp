/*
 * Tests the report centre window. It builds one of many reports into a single grid for a period
 * and retitles itself after the report shown. It sorts on title clicks, drills down on double
 * clicks, and hands other report windows to the factory together with its period. Tests add sales,
 * purchases and partners through the fixture, commit them, and then call the form's action methods
 * directly or send clicks and keys to a shown window. Printed and exported files are read back
 * with pdfinfo, pdftotext and an openpyxl dump, and grabbed images check what the grid paints.
 */
#include "reports/window/report_form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>

#include "controls/xi_button.h"
#include "platform/cp950.h"
#include "platform/modal_result.h"
#include "report_window_helpers.h"
#include "reports/window/no_sale_form.h"
#include "run_python.h"
#include "shell/number_format.h"
#include "shell/print_preview_form.h"
#include "shell/yes_no_form.h"
#include "trade_records.h"
#include "window_picture.h"

namespace {

using namespace qbtest;

// Shows and activates the window and waits until it is active, so that key clicks sent to it reach
// it.
void showActive(QWidget& w) {
  w.show();
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
}

class ReportWindowTest : public ReportWindowFixture {
 protected:
  ReportWindowTest() { shopName = QStringLiteral("快樂快餐店"); }
  // The grid is given a size so the title cell lies in the viewport, and the click lands on the
  // centre of that cell in row 0.
  void clickTitle(TReportForm& form, int col) {
    form.grid->resize(760, 400);
    QTest::mouseClick(form.grid->viewport(), Qt::LeftButton, {}, form.grid->cellRect(col, 0).center());
  }
};

TEST_F(ReportWindowTest, OpensOnTodayAndQueryDoesNothingBeforeAReport) {
  TReportForm form(ctx);
  EXPECT_EQ(form.windowTitle(), "報表");
  EXPECT_EQ(form.reportKind, reports::ReportCode::None);
  // The period defaults to the current day, from 00:00 to 23:59:59.
  EXPECT_EQ(form.fromStamp(), at(2024, 3, 10, 0, 0, 0));
  EXPECT_EQ(form.toStamp(), at(2024, 3, 10, 23, 59, 59));
  EXPECT_EQ(form.fromDate->text(), "2024/03/10");
  // With no report chosen yet, query builds nothing and the grid stays 1×1.
  form.queryButtonClick();
  EXPECT_EQ(form.reportKind, reports::ReportCode::None);
  EXPECT_EQ(form.grid->rowCount(), 1);
  EXPECT_EQ(form.grid->colCount(), 1);
  // The pickers show the date only and keep the time of day when the date changes.
  form.toDate->setDate(QDate(2024, 3, 12));
  // Changing the end date keeps its 23:59:59.
  EXPECT_EQ(form.toStamp(), at(2024, 3, 12, 23, 59, 59));
  // The report buttons are looked up by object name.
  EXPECT_EQ(form.reportButton("soButton")->caption(), "貨品銷售");
  EXPECT_EQ(form.reportButton("BitBtn4")->caption(), "缺貨報表");
}

TEST_F(ReportWindowTest, TitleClickSortsFourRowsWithTotalsLastButNeverThreeOrTheDetails) {
  auto tea = addProduct({.id = "T", .name = "Tea"});
  auto ann = addCustomer("C1", "Ann", 3);
  addSale({.id = 1, .date = at(2024, 3, 10), .lines = {{tea, 2, 5}}, .customer = ann});
  ctx.commit();
  TReportForm form(ctx);
  form.customerActionExecute();
  EXPECT_EQ(form.windowTitle(), "客戶銷售報表");
  // The grid holds the title, Ann and the total: a single data row.
  ASSERT_EQ(form.grid->rowCount(), 3);
  clickTitle(form, 0);
  // A report with one data row is not sorted, so sortColumn stays -1.
  EXPECT_EQ(form.grid->sortColumn(), -1);  // refused

  // Sale 2 has no customer, so it is listed under 非客戶.
  addSale({.id = 2, .date = at(2024, 3, 10), .lines = {{tea, 1, 5}}});
  form.customerActionExecute();
  EXPECT_EQ(column(*form.grid, 0), (QStringList{"客戶名稱", "非客戶", "Ann", "總數:"}));
  clickTitle(form, 3);  // quantity ascending: 1 (非客戶) then 2 (Ann)
  clickTitle(form, 3);  // descending
  // With two data rows the report sorts descending by quantity, and the total row stays last.
  EXPECT_EQ(column(*form.grid, 0), (QStringList{"客戶名稱", "Ann", "非客戶", "總數:"}));
  // Ann has 2×5=10.00 and 非客戶 has 1×5=5.00, for a total of 15.00.
  EXPECT_EQ(column(*form.grid, 4), (QStringList{"銷售金額", "10.00", "5.00", "15.00"}));
  EXPECT_EQ(form.grid->rowCount(), 4);

  // Sales detail first asks whether to list by date or by employee; mrOk answers 日期.
  ui.expectModal<TYesNoForm>(qb::mrOk, [](TYesNoForm& chooser) {
    EXPECT_EQ(chooser.YesButton->caption(), "日期");
    EXPECT_EQ(chooser.NoButton->caption(), "員工");
  });
  form.invoiceReportExecute();
  ASSERT_EQ(form.reportKind, reports::ReportCode::SalesDetail);
  const QStringList before = column(*form.grid, 0);
  clickTitle(form, 0);
  // A title click never reorders the sales detail rows.
  EXPECT_EQ(column(*form.grid, 0), before);
}

// A report opens at its top, whatever the report before it was scrolled to: its first data row in
// view, and a row chosen down at the foot of the last report gives way to the first row.
TEST_F(ReportWindowTest, AReportOpensAtItsTopAfterTheLastOneWasScrolledToItsFoot) {
  auto tea = addProduct({.id = "T", .name = "Tea"});
  for (int i = 1; i <= 30; ++i) addSale({.id = i, .date = at(2024, 3, 10), .lines = {{tea, 1, 5}}});
  ctx.commit();
  TReportForm form(ctx);
  showActive(form);
  form.setWindowState(Qt::WindowNoState);
  // At 380 pixels high the grid shows about ten rows, fewer than the 30 sales.
  form.resize(800, 380);  // a grid of about ten rows
  QApplication::processEvents();
  qb::StringGrid& grid = *form.grid;
  QScrollBar& scroll = *grid.verticalScrollBar();
  // Each call answers the chooser with 日期 and builds the sales detail report again.
  const auto salesDetail = [&] {
    ui.expectModal<TYesNoForm>(qb::mrOk);  // by date
    form.invoiceReportExecute();
  };
  struct Case {
    const char* report;
    std::function<void()> open;
    bool rowChosen;
  } cases[] = {
      {"收支報表", [&] { form.expenseActionExecute(); }, false},
      {"收支報表", [&] { form.expenseActionExecute(); }, true},
      {"銷售詳表 again", salesDetail, false},
      {"銷售詳表 again", salesDetail, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.report) + (c.rowChosen ? ", a row chosen" : ", no row chosen"));
    // Every case starts from sales detail scrolled to its foot, then opens either the expense
    // report or sales detail once more.
    salesDetail();
    if (c.rowChosen)
      grid.selectCell(0, grid.rowCount() - 1);
    else
      grid.setSelection({});
    scroll.setValue(scroll.maximum());
    // The scroll must really have moved for the reset to 0 below to mean anything.
    ASSERT_GT(scroll.value(), 0);
    c.open();
    ASSERT_GT(scroll.maximum(), 0) << "a report longer than the grid";
    EXPECT_EQ(scroll.value(), 0);
    // The first data row is the one right under the table's title rows.
    const int first = form.table.titleRows();
    EXPECT_TRUE(grid.viewport()->rect().contains(grid.cellRect(0, first))) << "the first data row in view";
    // A chosen row moves to the first data row, and with none chosen the current row stays -1.
    EXPECT_EQ(grid.row(), c.rowChosen ? first : -1);
  }
}

TEST_F(ReportWindowTest, DrillDownFromTheRowWithoutSupplierListsOnlyItsOrdersThenQueryListsAll) {
  auto apple = addProduct({.id = "A", .name = "Apple"});
  auto pear = addProduct({.id = "P", .name = "Pear"});
  auto acme = addSupplier("S1", "Acme");
  // Purchase amounts are quantity times the line's last value: 10×2=20.00 for apple and 2×0.5=1.00
  // for pear.
  addPurchase({.id = 1, .date = at(2024, 3, 10), .lines = {{apple, 10, 4, 2}}, .supplier = acme});
  addPurchase({.id = 2, .date = at(2024, 3, 10), .lines = {{pear, 2, 2, 0.5f}}});
  ctx.commit();
  TReportForm form(ctx);
  form.supplierActionExecute();
  ASSERT_EQ(column(*form.grid, 0), (QStringList{"供應商名稱", "非供應商", "Acme", "總數:"}));
  form.gridDblClickCell(3, 1);  // the totals row: nothing
  form.gridDblClickCell(0, 1);  // the title row: nothing
  // Double clicks on the total and title rows leave the supplier report as it was.
  EXPECT_EQ(form.reportKind, reports::ReportCode::SupplierPurchases);

  // Row 1 is 非供應商, the purchases without a supplier, so only pear is listed.
  form.gridDblClickCell(1, 1);
  EXPECT_EQ(form.reportKind, reports::ReportCode::ProductPurchases);
  EXPECT_EQ(form.windowTitle(), "供應商 '非供應商' 採購貨品報表");
  EXPECT_EQ(column(*form.grid, 0), (QStringList{"貨品名稱", "Pear", "總數:"}));

  // Query rebuilds product purchases without the supplier filter and under its own title.
  form.queryButtonClick();
  EXPECT_EQ(form.windowTitle(), "貨品採購報表");
  EXPECT_EQ(column(*form.grid, 0), (QStringList{"貨品名稱", "Apple", "Pear", "總數:"}));
  // The total is 20.00+1.00=21.00.
  EXPECT_EQ(column(*form.grid, 4), (QStringList{"採購金額", "20.00", "1.00", "21.00"}));

  // Product purchases -> the suppliers of that product; 查詢 builds it again.
  form.gridDblClickCell(1, 1);
  EXPECT_EQ(form.reportKind, reports::ReportCode::ProductSuppliers);
  EXPECT_EQ(form.windowTitle(), "貨品 'Apple' 供應商報表");
  EXPECT_EQ(column(*form.grid, 0), (QStringList{"供應商名稱", "Acme", "總數:"}));
  // Unlike the drill-down from suppliers, query keeps the product suppliers report.
  form.queryButtonClick();
  EXPECT_EQ(form.reportKind, reports::ReportCode::ProductSuppliers);
  // Acme's 20.00 is also the total.
  EXPECT_EQ(column(*form.grid, 3), (QStringList{"採購金額", "20.00", "20.00"}));
}

TEST_F(ReportWindowTest, EditorPresetBuildsThePartnersReportOnceAndTheFactoryOpensTheCentre) {
  auto tea = addProduct({.id = "T", .name = "Tea"});
  auto cake = addProduct({.id = "K", .name = "Cake"});
  auto ann = addCustomer("C1", "Ann");
  addSale({.id = 1, .date = at(2024, 3, 1), .lines = {{tea, 1, 5}}, .customer = ann});
  addSale({.id = 2, .date = at(2024, 3, 2), .lines = {{cake, 1, 5}}});
  ctx.commit();
  registerReportWindows(ctx);
  WorkWindowRequest req;
  req.kind = WorkWindow::Reports;
  req.periodFrom = at(2024, 3, 1, 0, 0, 0).getStamp();
  req.periodTo = at(2024, 3, 31, 23, 59, 59).getStamp();
  req.reportPreset.report = ReportCentrePreset::Report::ProductSales;
  // The preset limits the product sales report to Ann's sales and titles the window with its
  // caption.
  req.reportPreset.partner = ann.getOid();
  req.reportPreset.caption = "客戶 'Ann' 銷售貨品報表";
  ui.expectModal<TReportForm>(qb::mrCancel, [](TReportForm& form) {
    EXPECT_EQ(form.windowTitle(), "客戶 'Ann' 銷售貨品報表");
    EXPECT_EQ(form.fromDate->text(), "2024/03/01");
    // Only Ann's sale 1, of tea, is listed.
    EXPECT_EQ(column(*form.grid, 0), (QStringList{"貨品名稱", "Tea", "總數:"}));
    form.queryButtonClick();
    // Query drops both the partner filter and the caption.
    EXPECT_EQ(column(*form.grid, 0), (QStringList{"貨品名稱", "Tea", "Cake", "總數:"}));
    EXPECT_EQ(form.windowTitle(), "貨品銷售報表");
  });
  openWorkWindow(req, nullptr);
}

TEST_F(ReportWindowTest, WindowButtonsGoThroughTheFactoryWithThePeriodAndLeaveTheGrid) {
  std::vector<WorkWindowRequest> opened;
  for (WorkWindow k : {WorkWindow::EmployeeReport, WorkWindow::OptionReport, WorkWindow::SalesChart})
    registerWorkWindow(k, [&](const WorkWindowRequest& r, QWidget*) { return opened.push_back(r), qb::mrCancel; });
  TReportForm form(ctx);
  // The payments report is built first, so the grid can be checked as unchanged after the buttons.
  form.paymentButtonClick();
  form.reportButton("employeeReport")->click();
  form.optionButtonClick();
  showActive(form);
  // F11 opens the sales chart.
  QTest::keyClick(&form, Qt::Key_F11);
  ASSERT_EQ(opened.size(), 3u);
  EXPECT_EQ(opened[0].kind, WorkWindow::EmployeeReport);
  EXPECT_EQ(opened[1].kind, WorkWindow::OptionReport);
  EXPECT_EQ(opened[2].kind, WorkWindow::SalesChart);
  // The period goes with the request as stamps.
  EXPECT_EQ(opened[1].periodFrom, at(2024, 3, 10, 0, 0, 0).getStamp());
  EXPECT_EQ(opened[1].periodTo, at(2024, 3, 10, 23, 59, 59).getStamp());
  EXPECT_EQ(form.reportKind, reports::ReportCode::Payments);
  // The payments report is still shown: its title row, cash, non-cash and the total.
  EXPECT_EQ(form.grid->rowCount(), 4);
}

TEST_F(ReportWindowTest, SlowMovingOptionsDefaultAYearBackAndACancelLeavesTheCentreAsItWas) {
  // The clock is set to the leap day, and a year back from it is 2023/03/01.
  ui.setNow(QDateTime(QDate(2024, 2, 29), QTime(10, 0)));
  addProductCategory("Drinks");
  auto tea = addProduct({.id = "T", .name = "Tea", .totalQuantity = 3});
  ctx.commit();
  TReportForm form(ctx);
  form.paymentButtonClick();
  const QStringList payments = column(*form.grid, 0);
  ui.expectModal<TNoSaleForm>(qb::mrCancel, [](TNoSaleForm& f) {
    EXPECT_EQ(f.windowTitle(), "滯銷報表選項");
    EXPECT_EQ(f.transDate->dateTime(), QDateTime(QDate(2023, 3, 1), QTime(0, 0)));
    // Index 1, the first entry after 所有, is preselected; here that is the only category, Drinks.
    EXPECT_EQ(f.category->currentIndex(), 1);
    EXPECT_EQ(f.category->itemText(0), "所有");
    EXPECT_TRUE(f.showStockOnly->isChecked());
  });
  form.noSaleReportClick();
  // Cancelling the options leaves the report kind, title, grid and lastTextColumn as they were.
  EXPECT_EQ(form.reportKind, reports::ReportCode::Payments);
  EXPECT_EQ(form.windowTitle(), "收款報表");
  EXPECT_EQ(column(*form.grid, 0), payments);
  EXPECT_EQ(form.lastTextColumn, 0);

  // Choosing all categories and OK builds the slow-moving report.
  ui.expectModal<TNoSaleForm>(qb::mrOk, [](TNoSaleForm& f) { f.category->setCurrentIndex(0); });
  form.noSaleReportClick();
  EXPECT_EQ(form.reportKind, reports::ReportCode::SlowMoving);
  EXPECT_EQ(column(*form.grid, 3), (QStringList{"貨品名稱", "Tea", ""}));
  // Tea was never sold, so this cell of its row is empty.
  EXPECT_EQ(form.grid->cell(1, 1), "");  // never sold
  (void)tea;
}

TEST_F(ReportWindowTest, PrintTurnsToLandscapeAbove701PixelsAndCarriesThePeriod) {
  auto tea = addProduct({.id = "T", .name = "Tea"});
  addSale({.id = 1, .date = at(2024, 3, 10), .lines = {{tea, 2, 5}}});
  ctx.commit();
  TReportForm form(ctx);
  form.soButtonClick();
  // The 699 shown pixels plus the hidden 1-pixel id column make 700.
  ASSERT_EQ(form.grid->totalColWidth(), 699) << "the shown columns; the hidden id column adds 1 pixel";
  struct Case {
    int widen;
    bool landscape;
  } cases[] = {{1, false}, {2, true}};  // 701 and 702 pixels with the id column
  for (const Case& c : cases) {
    // Column 0 is set to 300 and then 301 pixels, bringing the total to 701 and then 702.
    form.grid->setColWidth(0, 299 + c.widen);
    const QString pdf = QString("print%1.pdf").arg(c.widen);
    ui.expectModal<TPrintPreviewForm>(qb::mrCancel, [&](TPrintPreviewForm& preview) {
      preview.printToFile(pdf);
      preview.printButtonClick();
    });
    form.printActionExecute();
    const QRegularExpressionMatch m =
        QRegularExpression("Page size:\\s+([\\d.]+) x ([\\d.]+) pts").match(run("pdfinfo", {pdf}));
    ASSERT_TRUE(m.hasMatch()) << pdf.toStdString();
    // The page counts as landscape when its width in points exceeds its height, which happens only
    // at 702.
    EXPECT_EQ(m.captured(1).toDouble() > m.captured(2).toDouble(), c.landscape) << c.widen;
    const QString text = run("pdftotext", {"-layout", pdf, "-"});
    EXPECT_TRUE(text.contains("快樂快餐店"));
    EXPECT_TRUE(text.contains("貨品銷售報表"));
    EXPECT_TRUE(text.contains("由2024/03/10至2024/03/10"));
  }
}

TEST_F(ReportWindowTest, ExportLeavesOutTheIdColumnButKeepsThePaymentMethods) {
  auto tea = addProduct({.id = "T", .name = "Tea"});
  addSale({.id = 1, .date = at(2024, 3, 10), .lines = {{tea, 3, 10}}, .isCash = true});
  addSale({.id = 2, .date = at(2024, 3, 10), .lines = {{tea, 2, 10}}, .isCash = false});
  ctx.commit();
  TReportForm form(ctx);
  // The Python script prints every row of the first sheet with cells joined by |, writing empty
  // cells as nothing.
  const QString dump =
      "import openpyxl, sys\n"
      "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
      "for row in ws.iter_rows(min_row=1, max_row=ws.max_row, max_col=ws.max_column):\n"
      "  print('|'.join('' if c.value is None else str(c.value) for c in row))\n";

  form.paymentButtonClick();
  const QString payments = QString::fromStdString(dir.file("pay.xlsx"));
  ui.expectFile(qb::FileChoice::Save, payments);
  // The count of 3 is the cash row, the non-cash row and the total row.
  ui.expectYesNo("3資料已成功輸出到" + payments + ", 開啟嗎?", false);
  form.exportActionExecute();
  // 3×10=30 in cash and 2×10=20 not in cash, 50 in all.
  EXPECT_EQ(runPython(dump, {payments}), "方式|金額\n現金|30\n非現金:|20\n總額:|50\n");

  form.soButtonClick();
  const QString sales = QString::fromStdString(dir.file("sales.xlsx"));
  ui.expectFile(qb::FileChoice::Save, sales);
  // The count of 2 is the tea row and the total row.
  ui.expectYesNo("2資料已成功輸出到" + sales + ", 開啟嗎?", false);
  form.exportActionExecute();
  EXPECT_EQ(runPython(dump, {sales}),
            "貨品名稱|編號|平均成本|平均單價|數量|銷售額|銷利潤\nTea|T|0|10|5|50|50\n總數:|1|||5|50|50\n");
}

TEST_F(ReportWindowTest, StockReportAsksForPositiveOnlyAndTheSheetKeepsItsHeadingUnpainted) {
  addProduct({.id = "T", .name = "Tea", .totalQuantity = 0});
  addProduct({.id = "K", .name = "Cake", .totalQuantity = 2});
  ctx.commit();
  TReportForm form(ctx);
  // The question is answered yes, so tea, with nothing in stock, is left out.
  ui.expectYesNo("是否只顯示現存量大過零的貨品呢?", true);
  form.stockReportClick();
  EXPECT_EQ(column(*form.grid, 3), (QStringList{"貨品名稱", "Cake", ""}));
  showActive(form);
  // F10 opens the income and expense sheet.
  QTest::keyClick(&form, Qt::Key_F10);
  EXPECT_EQ(form.reportKind, reports::ReportCode::IncomeAndExpense);
  EXPECT_EQ(form.lastTextColumn, 1);
  EXPECT_EQ(form.grid->cell(1, 0), "銷售收入:");  // the sheet keeps its empty first column
  // Screen check of the sheet: the heading row is not painted in the fixed colour.
  form.resize(800, 600);
  form.grid->resize(700, 500);
  const QImage shot = form.grid->grab().toImage();
  const QRect title = form.grid->cellRect(1, 0);
  // A pixel two pixels inside the heading cell must not be painted in the grid's fixed colour.
  EXPECT_NE(shot.pixelColor(title.left() + 2, title.top() + 2), form.grid->fixedColor());
}

// 銷售詳表 names the sale's customer and employee in a column narrower than "非客戶/陳大文": the
// name is cut at the line before 貨號, which starts clear of it.
TEST_F(ReportWindowTest, SalesDetailCutsALongCustomerAndEmployeeAtTheLineBeforeTheProductNumber) {
  auto tea = addProduct({.id = "T001", .name = "Tea"});
  // The employee name is stored as CP950 bytes and shown decoded in the grid.
  auto chan = addStaff(7, qb::toCp950(QStringLiteral("陳大文")).c_str());
  addSale({.id = 1, .date = at(2024, 3, 10), .lines = {{tea, 2, 5}}, .employee = chan});
  ctx.commit();
  TReportForm form(ctx);
  ui.expectModal<TYesNoForm>(qb::mrOk);  // 日期
  form.invoiceReportExecute();
  // A sale without a customer is named 非客戶, followed by the employee.
  ASSERT_EQ(form.grid->cell(2, 1), "非客戶/陳大文");
  ASSERT_EQ(form.grid->cell(3, 1), "T001");
  // The text is wider than its column, so it has to be cut.
  ASSERT_GT(form.grid->fontMetrics().horizontalAdvance(form.grid->cell(2, 1)), form.grid->colWidth(2));
  form.resize(800, 600);
  form.grid->resize(760, 400);
  const QImage shot = form.grid->viewport()->grab().toImage();
  const QRect who = form.grid->cellRect(2, 1);
  const QRect number = form.grid->cellRect(3, 1);
  const QColor base = form.grid->palette().color(QPalette::Base);
  // The name must leave some ink inside its cell, one pixel in from each side.
  ASSERT_TRUE(inkSpan(shot, who.adjusted(1, 0, -1, 0), base).any());
  const QColor line = form.grid->palette().color(QPalette::Mid);
  for (int y = who.top(); y <= who.bottom(); ++y)
    ASSERT_EQ(shot.pixelColor(who.right(), y).rgb(), line.rgb()) << "the line before 貨號 at y " << y;
  // The product number's ink starts at least one pixel inside its own cell, clear of the cut name.
  EXPECT_GE(inkSpan(shot, number, base).left, number.left() + 1);
}

}  // namespace
