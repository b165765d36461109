// The price list window, driven under offscreen with the scripted seam, on a real database.

#include "catalogue/window/price_list_form.h"

#include <gtest/gtest.h>

#include <QTest>
#include <filesystem>

#include "catalogue/window/catalogue_windows.h"
#include "catalogue_window_fixture.h"
#include "file_bytes.h"
#include "model/product.h"
#include "platform/modal_result.h"
#include "shell/print_preview_form.h"
#include "shell/vex_excel.h"

using namespace qbtest;

namespace {

class PriceListFormTest : public CatalogueWindowTest {
 protected:
  // Reads column c of each data row, skipping header row 0.
  static std::vector<std::string> column(const TPriceListForm& list, int c) {
    std::vector<std::string> out;
    for (int r = 1; r < list.table().rowCount(); ++r) out.emplace_back(list.table().cell(c, r));
    return out;
  }
  // Reads the stored sale price through its own cursor, so the value comes from the database and
  // not from the grid.
  static float storedPrice(dbReference<Product> p) {
    vexalCursor<Product> c;
    EXPECT_NE(c.moveToExisting(p), nullptr);
    return c.record.salePrice;
  }
  // A control-click at the centre of the row's column 1 cell, which toggles that row in the
  // selection.
  static void controlClick(TPriceListForm& list, int row) {
    const QRect r = list.grid->cellRect(1, row);
    QTest::mouseClick(list.grid->viewport(), Qt::LeftButton, Qt::ControlModifier, r.center());
  }
  // TEN and THIRTY share the IT'S category; TWENTY has none. THIRTY has no cost or quantity.
  void threeProducts() {
    drinks = addProductCategory("IT'S");
    ten = addProduct({.name = "TEN", .averagePrice = 4, .totalQuantity = 2, .salePrice = 10, .category = drinks});
    twenty = addProduct({.name = "TWENTY", .averagePrice = 5, .totalQuantity = 1, .salePrice = 20});
    thirty = addProduct({.name = "THIRTY", .salePrice = 30, .category = drinks});
  }
  dbReference<ProductCategory> drinks;
  dbReference<Product> ten, twenty, thirty;
};

using V = std::vector<std::string>;

TEST_F(PriceListFormTest, ListsEveryProductAndCommitsEveryFill) {
  threeProducts();  // not committed: the window's first fill commits it
  TPriceListForm list(ctx);
  // The rollback leaves the products in place only because the window's fill committed them.
  session.database().rollback();
  EXPECT_EQ(list.windowTitle(), "貨品價格列表");
  EXPECT_EQ(list.category->itemText(0), "所有");
  EXPECT_EQ(list.category->itemText(1), "IT'S");
  EXPECT_EQ(list.updatePrice->text(), "0");
  EXPECT_EQ(column(list, 1), (V{"TEN", "TWENTY", "THIRTY"}));
  // TEN's profit is (10 − 4) × 2 = 12.00.
  EXPECT_EQ(list.grid->cell(9, 1), "12.00");
  // Worked: quantity 2 + 1 = 3, purchase 4×2 + 5×1 = 13, sales 10×2 + 20×1 = 40, profit 40 − 13 =
  // 27.
  EXPECT_EQ(list.statusText(), "貨品資料: 3   總數量: 3   總採購金額: 13.00   總銷售金額: 40.00   總利潤: 27.00");

  list.category->setCurrentIndex(1);
  // categoryChange is called explicitly after the index is set.
  list.categoryChange();
  EXPECT_EQ(column(list, 1), (V{"TEN", "THIRTY"}));
  list.saleFrom->setText("15");
  list.searchButtonClick();
  EXPECT_EQ(column(list, 1), (V{"TEN", "THIRTY"})) << "a one-sided range is ignored";
  list.saleTo->setText("100");
  list.searchButtonClick();
  // With the range 15 to 100, TEN's 10 falls outside and THIRTY's 30 stays.
  EXPECT_EQ(column(list, 1), (V{"THIRTY"}));
  list.profitFrom->setText("abc");
  list.profitTo->setText("1");
  // A non-numeric bound is refused with a message, and the list is left as it was.
  ui.expectMessage("範圍必須是數值.");
  list.searchButtonClick();
  EXPECT_EQ(column(list, 1), (V{"THIRTY"}));
  // The range 100 to 1 matches no product.
  list.profitFrom->setText("100");
  list.searchButtonClick();
  EXPECT_EQ(list.grid->rowCount(), 1);
  EXPECT_EQ(list.statusText(), "貨品資料: 0   總數量: 0   總採購金額: 0   總銷售金額: 0   總利潤: 0")
      << "an empty list shows zero totals, not the previous ones";
  // The empty list still prints, and its zero totals appear among the page's items.
  ui.expectModal<TPrintPreviewForm>(qb::mrCancel, [](TPrintPreviewForm& p) {
    bool found = false;
    for (const auto& item : p.preview().items(1)) found = found || item.text.startsWith("貨品資料: 0 ");
    EXPECT_TRUE(found) << "the zero totals are the third title";
  });
  list.printActionExecute();
  // Exporting an empty list is refused.
  ui.expectMessage("沒有資料.");
  list.exportActionExecute();
}

TEST_F(PriceListFormTest, F3ChangesTheChosenRowsByTheAmountAndCommits) {
  threeProducts();
  ctx.commit();
  TPriceListForm list(ctx);
  list.grid->selectCell(1, 1);
  controlClick(list, 2);
  // The control-click adds row 2 to the selection of row 1.
  EXPECT_EQ(list.grid->selectedRows(), (std::vector<int>{1, 2}));
  list.updatePrice->setText("-2.5");
  EXPECT_EQ(list.updateAction->shortcut(), QKeySequence(Qt::Key_F3));
  list.updateAction->trigger();
  // 10 − 2.5 = 7.50 and 20 − 2.5 = 17.50, while the unselected THIRTY stays at 30.
  EXPECT_EQ(column(list, 4), (V{"7.50", "17.50", "30.00"}));
  session.database().rollback();
  EXPECT_EQ(storedPrice(ten), 7.5f);
  EXPECT_EQ(storedPrice(twenty), 17.5f);
  EXPECT_EQ(storedPrice(thirty), 30.0f);
  EXPECT_EQ(list.grid->selectedRows(), (std::vector<int>{1, 2})) << "the same products stay chosen";

  // Each amount is refused for its own reason: it is not a number, it is treated as zero, or it
  // would take TEN below zero (7.50 − 7.51).
  const struct {
    const char* amount;
    const char* message;
  } refused[] = {{"abc", "更改銷售金額必須是數值."},
                 {"0.0000005", "請輸入更改銷售金額, 正數代表加價, 負數代表減價."},
                 {"-7.51", "更改後銷售金額不能少於零: TEN"}};
  for (const auto& r : refused) {
    list.updatePrice->setText(r.amount);
    ui.expectMessage(r.message);
    list.updateActionExecute();
    // After a refusal, the amount is left selected in the box.
    EXPECT_EQ(list.updatePrice->selectedText(), r.amount);
  }
  EXPECT_EQ(column(list, 4), (V{"7.50", "17.50", "30.00"}));
  // TWENTY alone could take −7.51, but because TEN fails, no product changes.
  EXPECT_EQ(storedPrice(twenty), 17.5f) << "one product at fault changes nothing";
}

TEST_F(PriceListFormTest, SelectAllThenAControlClickLeavesAllRowsButOne) {
  threeProducts();
  ctx.commit();
  TPriceListForm list(ctx);
  EXPECT_EQ(list.selectAllAction->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_A));
  list.selectAllAction->trigger();
  EXPECT_EQ(list.grid->selectedRows(), (std::vector<int>{1, 2, 3}));
  controlClick(list, 2);
  // The control-click removes row 2 from the full selection.
  EXPECT_EQ(list.grid->selectedRows(), (std::vector<int>{1, 3}));
  list.updatePrice->setText("1");
  list.updateActionExecute();
  // Only TEN and THIRTY go up by 1.
  EXPECT_EQ(column(list, 4), (V{"11.00", "20.00", "31.00"}));
  QTest::mouseClick(list.grid->viewport(), Qt::LeftButton, {}, list.grid->cellRect(1, 2).center());
  EXPECT_EQ(list.grid->selectedRows(), (std::vector<int>{2})) << "a plain click chooses its row alone";
  // Rendering the window produces an image.
  QImage shot = list.grab().toImage();
  EXPECT_FALSE(shot.isNull());
}

TEST_F(PriceListFormTest, PrintStaysPortraitAndTheExportHasTenColumns) {
  threeProducts();
  ctx.commit();
  shopName = "SHOP";
  TPriceListForm list(ctx);
  ui.expectModal<TPrintPreviewForm>(qb::mrCancel, [&list](TPrintPreviewForm& p) {
    // Column 1 is the product name.
    EXPECT_FALSE(p.preview().landscape()) << "681 pixels of columns";
    EXPECT_EQ(p.lastTextColumn, 2) << "the unit is the last text column";
    ASSERT_NE(p.printedTable(), nullptr);
    EXPECT_EQ(p.printedTable()->cell(1, 1), "TEN");
    bool status = false;
    for (const auto& item : p.preview().items(1)) status = status || item.text == list.statusText();
    EXPECT_TRUE(status);
  });
  list.printActionExecute();
  // The grid's columns total 680 pixels.
  EXPECT_EQ(list.grid->totalColWidth(), 680);
  list.grid->setColWidth(1, 170);  // 701 pixels with the id column
  ui.expectModal<TPrintPreviewForm>(qb::mrCancel,
                                    [](TPrintPreviewForm& p) { EXPECT_TRUE(p.preview().landscape()); });
  list.printActionExecute();

  const QString file = QString::fromStdString(dir.file("prices.xlsx"));
  ui.expectFile(qb::FileChoice::Save, file);
  // The export asks whether to open the file, and the message includes its row count of 3.
  ui.expectYesNo(QStringLiteral("3資料已成功輸出到") + file + QStringLiteral(", 開啟嗎?"), false);
  list.exportActionExecute();
  TVexExcel book(file);
  EXPECT_EQ(book.cellText(1, 1), "類別");
  EXPECT_EQ(book.cellText(10, 1), "總利潤");
  // Column 11 is empty, so the export has exactly ten columns.
  EXPECT_EQ(book.cellText(11, 1), "");
  EXPECT_EQ(book.cellText(2, 2), "TEN");
  // THIRTY in row 4 has no quantity, so its profit is 0.
  EXPECT_EQ(book.cellText(10, 4), "0");
}

TEST_F(PriceListFormTest, TheSettingsWindowsButtonOpensItAndItNeverReturnsOne) {
  threeProducts();
  ctx.commit();
  registerCatalogueWindows(ctx);
  WorkWindowRequest request;
  request.kind = WorkWindow::PriceList;
  ui.expectModal<TPriceListForm>(qb::mrCancel, [](TPriceListForm& list) {
    // Return on the grid leaves this window open (modalResult stays 0).
    QTest::keyClick(list.grid, Qt::Key_Return);
    EXPECT_EQ(list.modalResult(), 0);
    // The close action sets mrCancel, which openWorkWindow returns.
    list.closeActionExecute();
    EXPECT_EQ(list.modalResult(), qb::mrCancel);
  });
  EXPECT_EQ(openWorkWindow(request, nullptr), qb::mrCancel);
}

}  // namespace

namespace {

TEST_F(PriceListFormTest, F1OpensTheUpdatePriceHelpPage) {
  TPriceListForm list(ctx);
  std::filesystem::create_directories(dir.path() / "help");
  // The help file is named for the price update, not the price list.
  ASSERT_TRUE(writeFileBytes(QString::fromStdString(dir.file("help/updatePrice.htm")), "<html/>"));
  list.helpAction->trigger();
  ASSERT_EQ(ui.shellOpens().size(), 1u);
  EXPECT_TRUE(ui.shellOpens()[0].toLocalFile().endsWith("help/updatePrice.htm"));
}

}  // namespace
