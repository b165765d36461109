// The product list and picker, driven under offscreen with the scripted seam, on a real database.

#include "catalogue/window/product_list_form.h"

#include <gtest/gtest.h>

#include <QAction>
#include <filesystem>
#include <QTest>

#include "catalogue/product_rules.h"
#include "shell/kit/category_form.h"
#include "catalogue/window/product_form.h"
#include "catalogue_window_fixture.h"
#include "file_bytes.h"
#include "model/col_width.h"
#include "model/package.h"
#include "model/package_item.h"
#include "model/product_category.h"
#include "model/purchase_item.h"
#include "model/purchase_order.h"
#include "model/sale_item.h"
#include "model/sale_order.h"
#include "model/stock.h"
#include "model/unit.h"
#include "platform/cp950.h"
#include "platform/modal_result.h"
#include "shell/print_preview_form.h"
#include "shell/vex_excel.h"

using namespace qbtest;

namespace {

class ProductListTest : public qbtest::CatalogueWindowTest {
 protected:
  void someCatalogue() {
    // B's count 7 makes its next automatic number B7.
    a = addProductCategory("A", "A", 1);
    bee = addProductCategory("B", "B", 7);
    cup = addUnit("cup");
    ctx.commit();
  }
  // The numbers of the listed products, in row order.
  static std::vector<std::string> listed(TProductListForm& list) {
    std::vector<std::string> out;
    for (int r = 1; r < list.table().rowCount(); ++r) out.emplace_back(list.table().cell(1, r));
    return out;
  }
  // Returns -1 when no row holds the number.
  static int rowOf(TProductListForm& list, const std::string& number) {
    for (int r = 1; r < list.table().rowCount(); ++r)
      if (list.table().cell(1, r) == number) return r;
    return -1;
  }
  // A real key event runs the widgets' key handling, unlike calling a slot directly.
  static void pressEnter(QWidget* w) { QTest::keyClick(w, Qt::Key_Return); }

  dbReference<ProductCategory> a, bee;
  dbReference<Unit> cup;
};

using V = std::vector<std::string>;

// The default listing hides A100, which cannot be sold. The status sums the quantities 2+3=5 and
// the amounts 1.5×2+2×3=9.00.
TEST_F(ProductListTest, FiltersListWhatTheyAskAndTheStatusSumsTheStock) {
  someCatalogue();
  addProduct({.id = "A1", .name = "Tea", .averagePrice = 1.5, .totalQuantity = 2, .category = a, .unit = cup});
  addProduct({.id = "A10", .name = "Green tea", .noStock = true, .category = bee, .unit = cup});
  addProduct({.id = "BA1", .name = "50% juice", .averagePrice = 2, .totalQuantity = 3, .category = bee, .unit = cup});
  addProduct({.id = "C1", .name = "O'Neil cake", .category = a, .unit = cup});
  addProduct({.id = "A100", .name = "Old tea", .canSale = false, .category = a, .unit = cup});
  ctx.commit();
  TProductListForm list(ctx);
  EXPECT_EQ(list.windowTitle(), "貨品列表");
  EXPECT_EQ(list.table().cell(1, 0), "編號");
  EXPECT_EQ(list.table().cell(3, 0), "單位");
  EXPECT_EQ(list.category->itemText(0), "所有");
  EXPECT_EQ(listed(list), (V{"A1", "A10", "BA1", "C1"}));
  EXPECT_EQ(list.statusPanel->text(), "顯示貨品數量: 4   總存量: 5   總金額: 9.00");
  EXPECT_EQ(list.table().cell(0, 1), "A");
  // For A1, column 5 is quantity times average (2×1.50=3.00) and column 6 is the average.
  EXPECT_EQ(list.table().cell(5, 1), "3.00");
  EXPECT_EQ(list.table().cell(6, 1), "1.50");
  EXPECT_EQ(list.grid->cell(6, 1), "1.50");

  // Category 0 is all, 1 is A and 2 is B. A typed number matches anywhere in the number and
  // overrides the category, name and stock filters, so BA1 and non-stock A10 are listed. A100
  // stays out because it cannot be sold. A percent or quote is matched literally, and a quote in
  // the number matches nothing without an error.
  struct Case {
    const char* what;
    int category;
    const char *id, *name;
    bool stockOnly;
    V expected;
  } cases[] = {
      {"number A1 in every category and stock kind", 1, "A1", "tea", true, {"A1", "A10", "BA1"}},
      {"category B", 2, "", "", false, {"A10", "BA1"}},
      {"stock only", 2, "", "", true, {"BA1"}},
      {"a typed percent is a character", 0, "", "50%", false, {"BA1"}},
      {"a typed quote is a character", 0, "", "O'Neil", false, {"C1"}},
      {"a quote in a number lists nothing", 0, "'", "", false, {}},
  };
  for (const Case& c : cases) {
    list.category->setCurrentIndex(c.category);
    list.id->setText(c.id);
    list.name->setText(c.name);
    list.stockOnly->setChecked(c.stockOnly);
    list.searchButtonClick();
    EXPECT_EQ(listed(list), c.expected) << c.what;
  }
  list.id->clear();
  list.name->clear();
  list.category->setCurrentIndex(0);
  list.stockOnly->setChecked(false);
  // Clicking clears the checked sellable filter, so all five products are listed.
  list.canSale->click();
  EXPECT_EQ(listed(list).size(), 5u) << "cleared 可銷售 lists the products that cannot be sold";
}

// Each click on a column toggles its order, starting ascending. Equal values keep the order the
// rows were selected in.
TEST_F(ProductListTest, TitleClicksSortUpDownUpAndTotalValueKeepsSelectionOrder) {
  someCatalogue();
  addProduct({.id = "P2", .name = "b", .averagePrice = 3, .category = a, .unit = cup});
  addProduct({.id = "P3", .name = "c", .averagePrice = 1, .category = a, .unit = cup});
  addProduct({.id = "P1", .name = "a", .averagePrice = 2, .category = a, .unit = cup});
  ctx.commit();
  TProductListForm list(ctx);
  list.gridCanSort(2);
  EXPECT_EQ(listed(list), (V{"P1", "P2", "P3"}));
  list.gridCanSort(2);
  EXPECT_EQ(listed(list), (V{"P3", "P2", "P1"}));
  list.gridCanSort(2);
  EXPECT_EQ(listed(list), (V{"P1", "P2", "P3"}));
  // Every amount in column 5 is 0, so the rows stay in the order they were added: P2, P3, P1.
  list.gridCanSort(5);
  EXPECT_EQ(listed(list), (V{"P2", "P3", "P1"}));
  // Column 6 sorts by average cost 1, 2, 3, giving P3, P1, P2.
  list.gridCanSort(6);
  EXPECT_EQ(listed(list), (V{"P3", "P1", "P2"})) << "買價 sorts by the average cost";
}

// The editor gets the filter's category and its next number. The count advances only when a
// product is saved, even if the user types another number.
TEST_F(ProductListTest, InsertTakesTheFilterCategoryNumberAndAdvancesItsCount) {
  someCatalogue();
  addProduct({.id = "B7", .name = "Taken", .category = a, .unit = cup});
  ctx.commit();
  TProductListForm list(ctx);
  list.category->setCurrentIndex(2);
  list.categoryChange();
  // B's next number is taken: refused, the count stays, and the same number comes back.
  ui.expectModal<TProductForm>(qb::mrOk, [](TProductForm& f) {
    EXPECT_EQ(f.category->currentText(), "B");
    EXPECT_EQ(f.id->text(), "B7");
    EXPECT_EQ(f.productID->text(), "編號");
  });
  // B7 already belongs to a product in A, so the save is refused and the editor reopens.
  // Cancelling it leaves the count at 7.
  ui.expectMessage("貨品編號已存在.");
  ui.expectModal<TProductForm>(qb::mrCancel);
  list.insertAction->trigger();
  EXPECT_EQ(fetch(bee).count, 7);
  EXPECT_EQ(countOf<Product>(), 1);

  ui.expectModal<TProductForm>(qb::mrOk, [](TProductForm& f) {
    EXPECT_EQ(f.id->text(), "B7");
    f.id->setText("B77");
    f.noStock->setChecked(false);
    f.initStock->setText("4");
    f.purchasePrice->setText("2.5");
  });
  list.insertActionExecute();
  // Rolling back uncommitted work shows that the insert committed.
  session.rollback();  // what was saved is committed
  EXPECT_EQ(fetch(bee).count, 8);
  const Product p = fetch(catalogue::productById("B77"));
  // The opening stock becomes the quantity, and the purchase price becomes the average cost.
  EXPECT_DOUBLE_EQ(p.totalQuantity, 4);
  EXPECT_DOUBLE_EQ(p.averagePrice, 2.5);
  // The new product is appended as the last row and selected.
  EXPECT_EQ(list.grid->row(), list.grid->rowCount() - 1);
  EXPECT_EQ(list.table().cell(1, list.grid->row()), "B77");
}

// The category and unit added inside a cancelled editor are undone. The list's category combo
// still holds all, A and B.
TEST_F(ProductListTest, CancellingTheEditorUndoesItsCategoriesAndUnits) {
  someCatalogue();
  TProductListForm list(ctx);
  ui.expectModal<TProductForm>(qb::mrCancel, [this](TProductForm& f) {
    ui.expectModal<TCategoryForm>(qb::mrOk, [](TCategoryForm& c) { c.name->setText("New"); });
    f.addCatClick();
    ui.expectText("請輸入新單位:", QString("jar"));
    f.addUnitClick();
    EXPECT_EQ(countOf<ProductCategory>(), 3);
    EXPECT_EQ(countOf<Unit>(), 2);
  });
  list.insertActionExecute();
  EXPECT_EQ(countOf<ProductCategory>(), 2);
  EXPECT_EQ(countOf<Unit>(), 1);
  EXPECT_EQ(list.category->count(), 3);
}

// On change, the average cost is reset to the purchase price only for a product with no sale,
// purchase or stock correction. The stock fields are disabled for every stored product.
TEST_F(ProductListTest, AChangeResetsTheAverageOnlyWithoutStockHistoryAndStoresRenamedCaptions) {
  someCatalogue();
  auto plain = addProduct({.id = "P1", .name = "plain", .averagePrice = 9, .totalQuantity = 5, .purchasePrice = 4, .category = a, .unit = cup});
  struct History {
    const char* what;
    std::function<void(dbReference<Product>)> add;
  } histories[] = {
      {"sale line", [this](dbReference<Product> p) { addSale({.id = 1, .lines = {{p, 1, 1}}}); }},
      {"purchase line", [this](dbReference<Product> p) { addPurchase({.id = 1, .lines = {{p, 1, 1}}}); }},
      {"stock correction", [this](dbReference<Product> p) { addStockCorrection(p, dbDateTime(1704153600), 1); }},
  };
  std::vector<dbReference<Product>> kept;
  for (const History& h : histories) {
    // The number is upper-cased on storing, so the sale-line product is stored as HSALE LINE.
    auto p = addProduct({.id = (std::string("H") + h.what).c_str(), .name = h.what, .averagePrice = 9, .totalQuantity = 5, .purchasePrice = 4, .category = a, .unit = cup});
    h.add(p);
    kept.push_back(p);
  }
  ctx.commit();
  TProductListForm list(ctx);
  // Each row is selected and saved unchanged through the change editor.
  for (int r = 1; r < list.grid->rowCount(); ++r) {
    list.grid->selectCell(1, r);
    ui.expectModal<TProductForm>(qb::mrOk, [](TProductForm& f) {
      EXPECT_FALSE(f.noStock->isEnabled());
      EXPECT_FALSE(f.totalQuantity->isEnabled());
      EXPECT_FALSE(f.initStock->isEnabled());
    });
    list.updateActionExecute();
  }
  EXPECT_DOUBLE_EQ(fetch(plain).averagePrice, 4) << "no history: the purchase price";
  for (auto p : kept) EXPECT_DOUBLE_EQ(fetch(p).averagePrice, 9) << fetch(p).name;
  EXPECT_DOUBLE_EQ(fetch(plain).totalQuantity, 5);

  // A number in use by another product is refused; a renamed unit caption reaches Setting and the title.
  list.grid->selectCell(1, rowOf(list, "P1"));
  // Taking another product's number is refused, and the editor reopens showing the typed number.
  ui.expectModal<TProductForm>(qb::mrOk, [](TProductForm& f) { f.id->setText("HSALE LINE"); });
  ui.expectMessage("貨品編號已存在.");
  ui.expectModal<TProductForm>(qb::mrOk, [this](TProductForm& f) {
    EXPECT_EQ(f.id->text(), "HSALE LINE");
    f.id->setText("P1");
    ui.expectText("請輸入新字串: ", QString("包裝"));
    f.productUnitDblClick(f.productUnit);
  });
  list.updateActionExecute();
  // The renamed caption is stored in Setting in its byte form and becomes the list's unit column
  // title.
  EXPECT_EQ(records.setting().productUnit, b("包裝"));
  EXPECT_EQ(list.table().cell(3, 0), "包裝");
}

// Every question is asked before anything is removed, so a no at any step leaves everything, even
// the parts already answered yes. With all yes, each purchase and sale order holding the product
// is removed whole.
TEST_F(ProductListTest, DeletionAsksEveryQuestionFirstAndRemovesWholeOrders) {
  someCatalogue();
  auto tea = addProduct({.id = "T1", .name = "Tea", .category = a, .unit = cup});
  auto cake = addProduct({.id = "K1", .name = "Cake", .totalQuantity = 5, .category = a, .unit = cup});
  addPackage("Set", {{tea, 1, 10}, {cake, 1, 20}});
  addStockCorrection(tea, dbDateTime(1704153600), 2);
  addPurchase({.id = 1, .lines = {{tea, 1, 1}, {cake, 2, 1}}});
  addSale({.id = 1, .lines = {{tea, 1, 1}, {cake, 1, 1}}});
  addSale({.id = 2, .lines = {{tea, 1, 1}}});
  ctx.commit();
  TProductListForm list(ctx);
  list.grid->selectCell(1, rowOf(list, "T1"));

  ui.expectYesNo("刪除貨品編號 'T1' 嗎?", false);
  list.deleteActionExecute();
  ui.expectYesNo("刪除貨品編號 'T1' 嗎?", true);
  ui.expectYesNo("這貨品有套餐記錄, 刪除這貨品會刪除這貨品的所有套餐, 刪除嗎?", true);
  ui.expectYesNo("這貨品有存貨更改記錄, 刪除這貨品會刪除這貨品的所有存貨更改記錄, 刪除嗎?", true);
  ui.expectYesNo("這貨品有1張採購單, 刪除這貨品會連同這些採購單(包括其他貨品)一併刪除, 刪除嗎?", false);
  list.deleteActionExecute();
  session.rollback();
  EXPECT_EQ(countOf<Package>(), 1) << "yes to packages, no to purchases changes nothing";
  EXPECT_EQ(countOf<Stock>(), 1);
  EXPECT_EQ(countOf<Product>(), 2);

  ui.expectYesNo("刪除貨品編號 'T1' 嗎?", true);
  ui.expectYesNo(true);
  ui.expectYesNo(true);
  ui.expectYesNo(true);
  ui.expectYesNo("這貨品有2張銷售單, 刪除這貨品會連同這些銷售單(包括其他貨品)一併刪除, 刪除嗎?", true);
  list.deleteActionExecute();
  session.rollback();
  EXPECT_EQ(countOf<Product>(), 1);
  EXPECT_EQ(countOf<Package>(), 0);
  EXPECT_EQ(countOf<PackageItem>(), 0);
  EXPECT_EQ(countOf<Stock>(), 0);
  EXPECT_EQ(countOf<PurchaseOrder>(), 0);
  EXPECT_EQ(countOf<PurchaseItem>(), 0);
  EXPECT_EQ(countOf<SaleOrder>(), 0);
  EXPECT_EQ(countOf<SaleItem>(), 0) << "whole orders go, the other product's lines too";
  // Cake loses its order lines, but its stock of 5 is not adjusted.
  EXPECT_DOUBLE_EQ(fetch(cake).totalQuantity, 5) << "the other product's stock is not given back";
  EXPECT_EQ(listed(list), V{"K1"});

  // Only the title row is left, so nothing is selected to delete.
  list.grid->setRowCount(1);
  ui.expectMessage("沒有選擇資料.");
  list.deleteActionExecute();
}

TEST_F(ProductListTest, APickerReturnsTheChosenProductAndItsActionsAreDead) {
  someCatalogue();
  auto tea = addProduct({.id = "A1", .name = "Tea", .category = a, .unit = cup});
  addProduct({.id = "A10", .name = "Tea 10", .category = a, .unit = cup});
  addProduct({.id = "B1", .name = "Cake", .noStock = true, .category = bee, .unit = cup});
  ctx.commit();
  // Set up as a picker: the action panel is hidden and only stock products are listed, so
  // non-stock B1 is out.
  TProductListForm picker(ctx);
  picker.actionPanel->hide();
  picker.setStockOnly(true);
  EXPECT_EQ(picker.modalResult(), qb::mrNone);
  EXPECT_EQ(listed(picker), (V{"A1", "A10"}));

  // Every action is dead in a picker, by its key too.
  picker.insertAction->trigger();
  picker.deleteAction->trigger();
  picker.updateActionExecute();
  picker.stockButtonClick();
  picker.importActionExecute();
  picker.printActionExecute();
  picker.exportActionExecute();
  picker.gridDblClick(2, 0);
  EXPECT_EQ(picker.modalResult(), qb::mrNone);

  ui.expectModal<TProductListForm>(qb::mrOk, [this](TProductListForm& p) {
    p.id->setText("A1");
    pressEnter(p.id);
    EXPECT_EQ(listed(p), (V{"A1", "A10"}));
    EXPECT_EQ(p.modalResult(), qb::mrNone) << "two products: the picker stays";
    // The typed number A1 still overrides the name, so two rows remain and the picker stays open.
    p.name->setText("Tea ");
    pressEnter(p.name);
    EXPECT_EQ(p.modalResult(), qb::mrNone);
    p.id->setText("A10");
    pressEnter(p.id);
    EXPECT_EQ(p.modalResult(), qb::mrOk) << "one product left: returned at once";
  });
  ASSERT_EQ(picker.showModal(), qb::mrOk);
  EXPECT_EQ(picker.table().cell(1, picker.grid->row()), "A10");

  // Shown again: the filters stay; a double click on a data cell returns that row.
  ui.expectModal<TProductListForm>(qb::mrOk, [&](TProductListForm& p) {
    EXPECT_EQ(p.id->text(), "A10");
    p.id->clear();
    p.searchButtonClick();
    p.grid->selectCell(1, 1);
    p.gridDblClick(3, 1);
    EXPECT_EQ(p.modalResult(), qb::mrOk);
  });
  ASSERT_EQ(picker.showModal(), qb::mrOk);
  EXPECT_EQ(picker.selectedProduct(), tea);
  // Enter in the grid returns the selected row.
  ui.expectModal<TProductListForm>(qb::mrOk, [&](TProductListForm& p) {
    // Row 2 is A10, and Enter in the grid returns it.
    p.grid->selectCell(0, 2);
    pressEnter(p.grid);
    EXPECT_EQ(p.modalResult(), qb::mrOk);
  });
  ASSERT_EQ(picker.showModal(), qb::mrOk);
  EXPECT_EQ(picker.table().cell(1, picker.grid->row()), "A10");

  // Closing a picker stores no widths; closing the list does.
  picker.grid->setColWidth(2, 222);
  picker.closeActionExecute();
  EXPECT_EQ(records.colWidths(TProductListForm::kGridCode)[3], 150);
  TProductListForm list(ctx);
  EXPECT_EQ(list.grid->colWidth(2), 150);
  list.grid->setColWidth(2, 222);
  list.closeActionExecute();
  session.rollback();
  EXPECT_EQ(records.colWidths(TProductListForm::kGridCode)[3], 222);
}

// Without a registered window the button says the function is unavailable. Without the correction
// right it does nothing at all.
TEST_F(ProductListTest, StockButtonOpensTheCorrectionOfTheSelectedProductOrSaysItIsNotThere) {
  someCatalogue();
  auto tea = addProduct({.id = "A1", .name = "Tea", .category = a, .unit = cup});
  ctx.commit();
  TProductListForm list(ctx);
  ui.expectMessage(notAvailableMessage());
  list.stockButtonClick();
  RecordId asked = 0;
  registerWorkWindow(WorkWindow::ProductStockCorrection, [&](const WorkWindowRequest& r, QWidget*) {
    asked = r.product;
    return qb::mrOk;
  });
  list.stockButtonClick();
  EXPECT_EQ(asked, tea.getOid());
  rights::ListRights r;
  r.stockCorrection = false;
  list.applyRights(r);
  asked = 0;
  list.stockButtonClick();
  EXPECT_EQ(asked, 0u);
}

// The preview shows 1.25×2 as 2.50. Columns after 4 are right-aligned numbers.
TEST_F(ProductListTest, PrintAndExportReadTheTable) {
  someCatalogue();
  addProduct({.id = "A1", .name = "\xAC\xF5\xAF\xF9", .averagePrice = 1.25, .totalQuantity = 2, .salePrice = 3, .category = a, .unit = cup});
  ctx.commit();
  TProductListForm list(ctx);
  ui.expectModal<TPrintPreviewForm>(qb::mrCancel, [](TPrintPreviewForm& p) {
    ASSERT_NE(p.printedTable(), nullptr);
    EXPECT_EQ(p.printedTable()->cell(2, 1), "紅茶");
    EXPECT_EQ(p.printedTable()->cell(5, 1), "2.50");
    EXPECT_EQ(p.lastTextColumn, 4) << "the amounts are right-aligned numbers";
  });
  list.printActionExecute();
  const QString file = QString::fromStdString(dir.file("products.xlsx"));
  ui.expectFile(qb::FileChoice::Save, file);
  // A no answers the question asked after the file is written.
  ui.expectYesNo(false);
  list.exportActionExecute();
  TVexExcel book(file);
  // The workbook is offset by one from the table: titles are in row 1 from column 2, and the
  // category is in column 1. Numbers are written without trailing zeros, and column 9 stays empty.
  EXPECT_EQ(book.cellText(2, 1), "編號");
  EXPECT_EQ(book.cellText(1, 2), "A");
  EXPECT_EQ(qb::toCp950(book.cellText(3, 2)), "\xAC\xF5\xAF\xF9");
  EXPECT_EQ(book.cellText(6, 2), "2.5");
  EXPECT_EQ(book.cellText(8, 2), "3");
  EXPECT_EQ(book.cellText(9, 2), "");
}

}  // namespace

namespace {

// The help action opens the page only once help/product.htm exists. The list and the editor then
// open the same file.
TEST_F(ProductListTest, F1OpensTheProductHelpPageWhenItExists) {
  someCatalogue();
  TProductListForm list(ctx);
  TProductForm editor(ctx);
  list.helpAction->trigger();
  EXPECT_TRUE(ui.shellOpens().empty()) << "no page, nothing opens";
  std::filesystem::create_directories(dir.path() / "help");
  ASSERT_TRUE(qbtest::writeFileBytes(QString::fromStdString(dir.file("help/product.htm")), "<html/>"));
  list.helpAction->trigger();
  editor.helpActionExecute();
  ASSERT_EQ(ui.shellOpens().size(), 2u);
  EXPECT_TRUE(ui.shellOpens()[0].toLocalFile().endsWith("help/product.htm"));
  EXPECT_EQ(ui.shellOpens()[1], ui.shellOpens()[0]);
}

}  // namespace
