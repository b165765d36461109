/*
 * Exercises the product report window, which shows several reports of one product in one grid over
 * a period that ends at the moment the window opened. The first test opens it as a modal from the
 * product editor. It checks the in/out running balance and the sales report, sorts with title
 * clicks, exports and prints. It then switches product through the catalogue picker and shows that
 * the grid keeps the old report until another is built. The second test shows that switching
 * reports resets the scroll position and the current row.
 */
#include "reports/window/product_report_form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>
#include <QTest>

#include "catalogue/window/catalogue_windows.h"
#include "catalogue/window/product_form.h"
#include "catalogue/window/product_list_form.h"
#include "controls/al_edit.h"
#include "model/stock.h"
#include "platform/modal_result.h"
#include "report_window_helpers.h"
#include "reports/window/report_form.h"
#include "shell/print_preview_form.h"
#include "shell/table_grid.h"
#include "trade_records.h"

namespace {

using namespace qbtest;

using ProductReportWindow = ReportWindowFixture;

TEST_F(ProductReportWindow, OpensFromTheProductEditorAndShowsSortsPrintsAndExportsItsReports) {
  const auto tea = addProduct({.id = "T1", .name = "Tea", .totalQuantity = 5});
  const auto cake = addProduct({.id = "K1", .name = "Cake", .totalQuantity = 1});
  const auto ann = addCustomer("C1", "Ann");
  addPurchase({.id = 1, .date = at(2024, 3, 1, 8), .lines = {{tea, 10, 10, 4}}});
  addSale({.id = 1, .date = at(2024, 3, 2), .lines = {{tea, 2, 12.5f, 8}}, .customer = ann});
  addSale({.id = 2, .date = at(2024, 3, 3), .lines = {{tea, 1, 12.5f, 8}, {cake, 1, 3, 1}}});
  addSale({.id = 3, .date = at(2024, 3, 4), .lines = {{tea, 3, 10, 8}}});
  addStockCorrection(tea, at(2024, 3, 5), 1, 4);
  addSale({.id = 5, .date = at(2024, 3, 6), .lines = {{tea, 1, 12.5f, 8}}});
  addSale({.id = 6, .date = at(2024, 3, 7), .lines = {{tea, 1, 12.5f, 8}}});
  // Sale 4 falls after 09:30, the end of the window's period. It is left out of every listing, yet
  // the in/out report still takes it back out of the current stock.
  addSale({.id = 4, .date = at(2024, 3, 10, 9, 31), .lines = {{tea, 2, 12.5f, 8}}});  // after the window opened
  ctx.commit();
  registerReportWindows(ctx);
  // This registration lets selectProductButtonClick open the product list as a picker.
  registerProductWindows(ctx);  // the catalogue's picker

  TProductForm editor(ctx);
  editor.editedProductRef = tea;
  const QString pdf = QString::fromStdString(dir.file("tea.pdf"));
  const QString book = QString::fromStdString(dir.file("tea.xlsx"));
  bool shown = false;
  ui.expectModal<TProductReportForm>(qb::mrCancel, [&](TProductReportForm& form) {
    shown = true;
    EXPECT_EQ(form.windowTitle(), "貨品報表");
    EXPECT_EQ(form.product->text(), "Tea (編號: T1)");
    // The period starts 30 days before 2024/03/10, which is 2024/02/09 across the 29-day February,
    // at 00:00.
    EXPECT_EQ(form.fromDate->text(), "2024/02/09");
    EXPECT_EQ(form.fromStamp(), at(2024, 2, 9, 0, 0, 0));
    // The end is the moment the window opened, not the end of that day.
    EXPECT_EQ(form.toStamp(), at(2024, 3, 10, 9, 30, 0));

    // In/out: stock 5 now, the later sale of 2 taken back: 7 at the end of the period.
    form.inOutActionExecute();
    EXPECT_EQ(form.windowTitle(), "貨品進銷存報表");
    EXPECT_EQ(column(*form.grid, 0),
              (QStringList{"日期", "2024/03/01 08:00", "2024/03/02 12:00", "2024/03/03 12:00", "2024/03/04 12:00",
                           "2024/03/05 12:00", "2024/03/06 12:00", "2024/03/07 12:00"}));
    EXPECT_EQ(column(*form.grid, 4), (QStringList{"數量", "10", "-2", "-1", "-3", "1", "-1", "-1"}));
    // Going forward from 4 before the purchase: 4+10=14, 14-2=12, 12-1=11, 11-3=8, 8+1=9, 9-1=8,
    // 8-1=7.
    EXPECT_EQ(column(*form.grid, 6), (QStringList{"結餘數量", "14", "12", "11", "8", "9", "8", "7"}));
    EXPECT_EQ(form.lastTextColumn, 3);
    form.resize(800, 600);
    form.grab();  // laid out and drawn as on screen

    // Sales: a title click sorts, twice, the total row staying last.
    form.soActionExecute();
    EXPECT_EQ(form.windowTitle(), "貨品銷售報表");
    // Sale 4 is outside the period. The last entry is the total row, which is empty in this
    // column.
    EXPECT_EQ(column(*form.grid, 1), (QStringList{"銷售編號", "1", "2", "3", "5", "6", ""}));
    EXPECT_EQ(column(*form.grid, 2), (QStringList{"客戶", "Ann (C1)", "", "", "", "", ""}));
    // Profit is quantity times (price - cost): (12.5-8)×2=9.00, (12.5-8)×1=4.50, (10-8)×3=6.00,
    // then 4.50 twice, for a total of 28.50.
    EXPECT_EQ(column(*form.grid, 7), (QStringList{"利潤", "9.00", "4.50", "6.00", "4.50", "4.50", "28.50"}));
    EXPECT_EQ(form.lastTextColumn, 2);
    // The grid is given a size so the title cell of column 7 lies inside the viewport for the
    // click.
    form.grid->resize(760, 400);
    QTest::mouseClick(form.grid->viewport(), Qt::LeftButton, {}, form.grid->cellRect(7, 0).center());
    // The first click sorts ascending, and the total row is not moved into the order.
    EXPECT_EQ(column(*form.grid, 7), (QStringList{"利潤", "4.50", "4.50", "4.50", "6.00", "9.00", "28.50"}));
    QTest::mouseClick(form.grid->viewport(), Qt::LeftButton, {}, form.grid->cellRect(7, 0).center());
    // The second click reverses the order.
    EXPECT_EQ(column(*form.grid, 7).mid(1, 2), (QStringList{"9.00", "6.00"}));
    EXPECT_EQ(column(*form.grid, 3).last(), "總數");
    // The grid still has the title row, five sales and the total row after both sorts.
    EXPECT_EQ(form.grid->rowCount(), 7);

    // Export of 5 movements and the total row: 6 rows counted, 7 written, no stamp column.
    ui.expectFile(qb::FileChoice::Save, book);
    ui.expectYesNo("6資料已成功輸出到" + book + ", 開啟嗎?", false);
    form.exportActionExecute();

    ui.expectModal<TPrintPreviewForm>(qb::mrCancel, [&](TPrintPreviewForm& preview) {
      preview.printToFile(pdf);
      preview.printButtonClick();
    });
    form.printActionExecute();

    // Another product through the picker: the next report is of that product.
    ui.expectModal<TProductListForm>(qb::mrOk, [&](TProductListForm& picker) {
      // When opened from this window, the list works as a picker with its action panel hidden.
      EXPECT_TRUE(picker.actionPanel->isHidden());
      ASSERT_TRUE(selectRecord(*picker.grid, picker.table(), cake.getOid()));
    });
    form.selectProductButtonClick();
    EXPECT_EQ(form.product->text(), "Cake (編號: K1)");
    EXPECT_EQ(column(*form.grid, 1).size(), 7) << "the grid waits for the next report";
    // A cancelled pick keeps the product chosen before.
    ui.expectModal<TProductListForm>(qb::mrCancel);
    form.selectProductButtonClick();
    EXPECT_EQ(form.reportProduct, cake);
    form.stockActionExecute();
    // Only the heading row is built for cake's stock report.
    EXPECT_EQ(column(*form.grid, 0), (QStringList{"日期"}));
    form.soActionExecute();
    // Cake's only sale is sale 2, and the empty entry is the total row.
    EXPECT_EQ(column(*form.grid, 1), (QStringList{"銷售編號", "2", ""}));
  });
  editor.reportButtonClick();
  ASSERT_TRUE(shown);

  const QString text = run("pdftotext", {"-layout", pdf, "-"});
  EXPECT_TRUE(text.contains("貨品銷售報表"));
  EXPECT_TRUE(text.contains("Tea (編號: T1)"));
  EXPECT_TRUE(text.contains("由2024/02/09至2024/03/10"));
  const QStringList sheet = sheetRows(book).split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(sheet.size(), 7);
  EXPECT_EQ(sheet[0], "日期|銷售編號|客戶|成本|單價|數量|金額|利潤");
  // Total row: 5 sales, quantity 2+1+3+1+1=8, amount 25+12.5+30+12.5+12.5=92.5, and profit 28.5.
  EXPECT_EQ(sheet[6], "|||總數|5|8|92.5|28.5");
}

// The product report window shows its four reports in one grid: each opens at its top.
TEST_F(ProductReportWindow, EachReportOpensAtItsTopAfterTheLastOneWasScrolledToItsFoot) {
  const auto tea = addProduct({.id = "T1", .name = "Tea", .totalQuantity = 50});
  // i % 9 spreads the 30 sales over 2024/03/01 to 03/09, all inside the default period.
  for (int i = 1; i <= 30; ++i) addSale({.id = i, .date = at(2024, 3, 1 + i % 9), .lines = {{tea, 1, 5, 2}}});
  ctx.commit();
  TProductReportForm form(ctx);
  form.setReportProduct(tea);
  form.show();
  // The window state is cleared before the resize, so the 400-pixel height leaves a grid shorter
  // than the report.
  form.setWindowState(Qt::WindowNoState);
  form.resize(800, 400);
  // Pending events are processed so the shown window is laid out before any scrolling.
  QApplication::processEvents();
  QScrollBar& scroll = *form.grid->verticalScrollBar();
  form.inOutActionExecute();
  // Choosing the last row and scrolling to the maximum leaves the in/out report at its foot before
  // the sales report replaces it.
  form.grid->selectCell(0, form.grid->rowCount() - 1);
  scroll.setValue(scroll.maximum());
  // The scroll must really have moved for the reset checked below to mean anything.
  ASSERT_GT(scroll.value(), 0);
  form.soActionExecute();
  ASSERT_GT(scroll.maximum(), 0);
  EXPECT_EQ(scroll.value(), 0);
  // The current row moves to row 1, the first row under the title row.
  EXPECT_EQ(form.grid->row(), 1);
}

}  // namespace
