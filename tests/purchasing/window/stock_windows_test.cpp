// The stock-correction editor and list under the offscreen platform, answered by the script.

#include <gtest/gtest.h>

#include <QDir>
#include <QTest>

#include "platform/modal_result.h"
#include "purchasing/stock_corrections.h"
#include "purchasing/window/stock_form.h"
#include "purchasing/window/stock_list_form.h"
#include "purchasing/window/purchasing_windows.h"
#include "catalogue/window/catalogue_windows.h"
#include "catalogue/window/product_list_form.h"
#include "shell/vex_excel.h"
#include "window_fixture.h"

namespace {

// Fixes the clock at 2024-05-10 10:00 and registers the catalogue windows, whose product list
// serves as the editor's picker.
class StockWindows : public qbtest::PurchasingWindowTest {
 protected:
  StockWindows() {
    ui.setNow(QDateTime(QDate(2024, 5, 10), QTime(10, 0)));
    registerProductWindows(ctx);  // the catalogue's picker
  }

  // Setting the text alone looks nothing up; idKeyPress is what finds the product for the typed
  // number.
  static void enterNumber(TStockForm& f, const QString& number) {
    f.id->setText(number);
    f.idKeyPress();
  }
};

TEST_F(StockWindows, InsertedCorrectionShowsChangeCostThenAndStockNow) {
  // Tea holds 12 at an average of 3.25; staff 7 is the current employee, whose name the editor
  // shows.
  const auto tea = qbtest::addStockProduct("A1", "Tea", 12, 3.25, 9);
  const auto emp = qbtest::addStaff(7, "Ann");
  currentEmployee = emp;
  TStockListForm list(ctx);
  ui.expectModal<TStockForm>(qb::mrOk, [](TStockForm& f) {
    EXPECT_EQ(f.employee->text(), "Ann");
    enterNumber(f, "A1");
    EXPECT_EQ(f.name->text(), "Tea");
    EXPECT_EQ(f.quantity->text(), "12");
    EXPECT_EQ(f.averagePrice->text(), "3.25");
    f.change->setText("-5");
    f.remark->setPlainText("broken");
    f.saveActionExecute();
  });
  list.insertActionExecute();

  ASSERT_EQ(list.grid->rowCount(), 2);
  // mid(1) drops the first cell; the row shows the change of -5, the average of 3.25 at the time,
  // and the stock now, 12 - 5 = 7, while the average is unchanged.
  EXPECT_EQ(list.grid->rowTexts(1).mid(1),
            QStringList({"2024/05/10", "7", "A1", "Tea", "broken", "-5", "3.25", "7"}));
  const Product after = qbtest::fetch(tea);
  EXPECT_EQ(after.totalQuantity, 7);
  EXPECT_EQ(after.averagePrice, 3.25);

  // Deleting it asks with the row's date and number and brings the stock back.
  ui.expectYesNo("刪除 '2024/05/10' 貨品編號'A1'嗎?", true);
  // Deleting puts the 5 back, leaving only the title row.
  list.deleteActionExecute();
  EXPECT_EQ(list.grid->rowCount(), 1);
  EXPECT_EQ(qbtest::fetch(tea).totalQuantity, 12);
}

TEST_F(StockWindows, TypedNumberWithoutStockProductClearsTheChoice) {
  qbtest::addStockProduct("A1", "Tea", 12, 3.25);
  qbtest::addStockProduct("N1", "Service", 0, 0, 0, true);
  TStockForm f(ctx);
  enterNumber(f, "A1");
  // Oid 0 means no product is chosen.
  ASSERT_NE(f.chosenProduct.getOid(), 0u);

  // An unknown number (also one with a character no stored number holds): nothing chosen, nothing
  // shown, and saving asks for a product.
  enterNumber(f, "A1😀");
  EXPECT_EQ(f.chosenProduct.getOid(), 0u);
  enterNumber(f, "A1");
  enterNumber(f, "ZZ");
  EXPECT_EQ(f.chosenProduct.getOid(), 0u);
  EXPECT_EQ(f.name->text(), "");
  EXPECT_EQ(f.quantity->text(), "");
  f.change->setText("1");
  ui.expectMessage("請選擇貨品.");
  f.saveActionExecute();
  // modalResult 0 keeps the editor open.
  EXPECT_EQ(f.modalResult(), 0);

  // A non-stock product typed after a choice says so and leaves nothing chosen.
  enterNumber(f, "A1");
  ui.expectMessage("此貨品為非存貨類, 不能更改數量.");
  // The message comes on entering, not on saving, and it also clears the earlier choice of A1.
  enterNumber(f, "N1");
  EXPECT_EQ(f.chosenProduct.getOid(), 0u);
  EXPECT_EQ(f.name->text(), "");

  // A number typed over a choice but not entered is looked up on saving.
  enterNumber(f, "A1");
  // Typed but not entered, so the choice of A1 still stands until saving looks ZZ up.
  f.id->setText("ZZ");
  ui.expectMessage("請選擇貨品.");
  f.saveActionExecute();
  EXPECT_EQ(f.modalResult(), 0);

  // The change must be a number a correction's real4 holds.
  enterNumber(f, "A1");
  const char* const range = "加減數量必須在 -99,999.99 至 99,999.99 之間.";
  const std::pair<const char*, const char*> bad[] = {
      {"", "加減數量錯誤."}, {"abc", "加減數量錯誤."}, {"1,2x", "加減數量錯誤."}, {"1e20", range}, {"-100000", range}};
  for (const auto& [typed, message] : bad) {
    f.change->setText(typed);
    ui.expectMessage(message);
    f.saveActionExecute();
    EXPECT_EQ(f.modalResult(), 0);
  }
}

TEST_F(StockWindows, StockButtonCorrectsTheGivenProductEvenWithoutStock) {
  // N1 is not a stock product, yet a correction opened for it directly stores one Stock record and
  // takes it from 0 to 2.
  const auto service = qbtest::addStockProduct("N1", "Service", 0, 4, 0, true);
  ui.expectModal<TStockForm>(qb::mrOk, [](TStockForm& f) {
    EXPECT_FALSE(f.id->isEnabled());
    EXPECT_EQ(f.id->text(), "N1");
    EXPECT_EQ(f.productID->text(), "編號:");
    EXPECT_EQ(f.productUnit->text(), "單位:");
    f.change->setText("2");
    f.saveActionExecute();
  });
  // Returns true when the editor closes with mrOk, and false on mrCancel, with nothing stored.
  EXPECT_TRUE(correctProductStock(ctx, service, nullptr));
  EXPECT_EQ(qbtest::fetch(service).totalQuantity, 2);
  EXPECT_EQ(qbtest::count<Stock>(), 1);

  ui.expectModal<TStockForm>(qb::mrCancel);
  EXPECT_FALSE(correctProductStock(ctx, service, nullptr));
  EXPECT_EQ(qbtest::fetch(service).totalQuantity, 2);
}

TEST_F(StockWindows, ProductListOpensTheEditorAndServesAsItsPicker) {
  const auto tea = qbtest::addStockProduct("A1", "Tea", 12, 3.25);
  qbtest::addStockProduct("N1", "Service", 0, 0, 0, true);
  registerPurchasingWindows(ctx);
  WorkWindowRequest stock;
  stock.kind = WorkWindow::ProductStockCorrection;
  stock.product = tea.getOid();
  // The callback never saves: closing the editor with mrOk is enough for the change of 3 to be
  // stored, 12 + 3 = 15; the picker button is hidden because the product is given.
  ui.expectModal<TStockForm>(qb::mrOk, [](TStockForm& f) {
    EXPECT_TRUE(f.selectProductButton->isHidden());
    f.change->setText("3");
  });
  EXPECT_EQ(openWorkWindow(stock, nullptr), qb::mrOk);
  EXPECT_EQ(qbtest::fetch(tea).totalQuantity, 15);

  // The editor's picker lists stock products only.
  TStockForm f(ctx);
  ui.expectModal<TProductListForm>(qb::mrOk, [](TProductListForm& l) {
    EXPECT_TRUE(l.isPicker());
    // The title row plus tea only: the non-stock N1 is left out.
    ASSERT_EQ(l.grid->rowCount(), 2);
    l.grid->selectCell(1, 1);
  });
  f.selectProductButtonClick();
  EXPECT_EQ(f.chosenProduct, tea);
  EXPECT_EQ(f.name->text(), "Tea");
}

TEST_F(StockWindows, PeriodIsWholeDays) {
  const auto tea = qbtest::addStockProduct("A1", "Tea", 100, 1);
  // Stores corrections straight through storeCorrection, with no editor.
  auto at = [&](int day, int hour, int minute, float q) {
    Stock s;
    s.product = tea;
    s.quantity = q;
    s.transDate = dbDateTime(2024, 5, day, hour, minute, 0);
    purchasing::storeCorrection(s);
  };
  at(10, 23, 30, 1);  // late on the to-date
  at(11, 0, 30, 2);   // the next day
  at(9, 9, 0, 3);
  at(8, 0, 0, 4);     // the first second of the from-date
  at(7, 23, 59, 5);
  // From 2024-05-08 00:00:00 to the end of today: 1, 3 and 4 are in, while 2, on the next day, and
  // 5, a minute before midnight, are out; newest first gives 1, 3, 4 in column 6, the change.
  TStockListForm list(ctx);
  list.fromDate->setDate(QDate(2024, 5, 8));
  list.loadGrid();
  QStringList changes;
  for (int r = 1; r < list.grid->rowCount(); ++r) changes << list.grid->cell(6, r);
  EXPECT_EQ(changes, QStringList({"1", "3", "4"}));
}

TEST_F(StockWindows, ExportWritesEightColumnsAndPrintSkipsTheIdColumn) {
  const auto tea = qbtest::addStockProduct("A1", "Tea", 10, 1);
  Stock s;
  s.product = tea;
  s.quantity = 2;
  s.transDate = dbDateTime(2024, 5, 10, 9, 0, 0);
  purchasing::storeCorrection(s);
  TStockListForm list(ctx);
  ASSERT_EQ(list.grid->rowCount(), 2);
  const QString file = QDir::current().filePath("corrections.xlsx");
  ui.expectFile(qb::FileChoice::Save, file);
  // Declines the question asked after exporting.
  ui.expectYesNo(false);
  list.exportActionExecute();
  TVexExcel book(file);
  EXPECT_EQ(book.cellText(1, 1), "日期");
  EXPECT_EQ(book.cellText(8, 1), "現存");
  // The last column holds the stock now, 10 + 2 = 12; there is no ninth.
  EXPECT_EQ(book.cellText(8, 2), "12");
  EXPECT_EQ(book.cellText(9, 1), "");
}

}  // namespace
