// The product editor, driven under offscreen with the scripted seam, on a real database.

#include "catalogue/window/product_form.h"

#include <gtest/gtest.h>

#include <cmath>

#include "catalogue/window/product_list_form.h"
#include "shell/kit/category_form.h"
#include "catalogue_window_fixture.h"
#include "model/product_category.h"
#include "model/unit.h"
#include "platform/modal_result.h"
#include "platform/rollback_hook.h"

using namespace qbtest;

namespace {

class ProductFormTest : public qbtest::CatalogueWindowTest {
 protected:
  // Three categories and two units, committed.
  void someCatalogue() {
    drinks = addProductCategory("Drinks", "D", 3);
    pies = addProductCategory("Pies", "P", 12);
    spare = addProductCategory("Spare", "S", 1);
    cup = addUnit("cup");
    box = addUnit("box");
    ctx.commit();
  }
  dbReference<ProductCategory> drinks, pies, spare;
  dbReference<Unit> cup, box;
};

// While adding, a category change writes the category's prefix and count into the number, and into
// the name only when the name is empty. While changing a stored product, neither is rewritten.
TEST_F(ProductFormTest, ChoosingACategoryWhileAddingWritesItsAutomaticNumber) {
  someCatalogue();
  TProductForm form(ctx);
  // These are the defaults of a new product. No category is chosen yet, the first unit is chosen,
  // the first hot and printer choices are shown, and non-stock is checked, so the stock panel
  // stays hidden.
  EXPECT_EQ(form.category->count(), 3);
  EXPECT_EQ(form.category->currentIndex(), -1);
  EXPECT_EQ(form.unit->currentIndex(), 0);
  EXPECT_EQ(form.isHot->currentText(), "上");
  EXPECT_EQ(form.printer->currentText(), "水吧");
  EXPECT_TRUE(form.noStock->isChecked());
  EXPECT_FALSE(form.stockPanel->isVisibleTo(&form));

  // Index 1 is Pies, with prefix P and count 12, so the number becomes P12.
  form.category->setCurrentIndex(1);
  form.categoryChange();
  EXPECT_EQ(form.id->text(), "P12");
  EXPECT_EQ(form.name->text(), "P12") << "an empty name gets the number too";
  form.name->setText("Apple pie");
  form.id->setText("MINE");
  // categoryChange also serves the printer choice. It writes the number again over a typed one but
  // leaves a typed name alone.
  form.printer->setCurrentIndex(1);
  form.categoryChange();
  EXPECT_EQ(form.id->text(), "P12") << "a printer choice writes the number again";
  EXPECT_EQ(form.name->text(), "Apple pie") << "a typed name stays";

  // A stored product being changed keeps its number and name.
  TProductForm change(ctx);
  // showProduct puts the editor in change mode. The combos follow the stored references: Drinks is
  // at 0, and box is at 1 because units are listed in the order they were added, not by name.
  Product p;
  p.id = "X1";
  p.name = "Kept";
  p.category = drinks;
  p.unit = box;
  change.showProduct(p);
  EXPECT_EQ(change.category->currentIndex(), 0);
  EXPECT_EQ(change.unit->currentIndex(), 1);
  change.category->setCurrentIndex(1);
  change.categoryChange();
  EXPECT_EQ(change.id->text(), "X1");
  EXPECT_EQ(change.name->text(), "Kept");
}

// Each save reports only the first failed check and leaves the editor open, checking name, number,
// category and unit in that order. No unit exists, so the last check can never pass here.
TEST_F(ProductFormTest, SaveChecksTheRequiredFieldsInOrder) {
  addProductCategory("Drinks", "D", 1);
  ctx.commit();
  TProductForm form(ctx);
  ui.expectMessage("名稱錯誤");
  form.saveActionExecute();
  // A name of blanks and tabs counts as empty.
  form.name->setText(" \t");
  ui.expectMessage("名稱錯誤");
  form.saveActionExecute();
  form.name->setText("Tea");
  ui.expectMessage("編號錯誤");
  form.saveActionExecute();
  // The number is upper-cased as it is typed.
  form.id->setText("t1");
  EXPECT_EQ(form.id->text(), "T1");
  ui.expectMessage("類別錯誤");
  form.saveActionExecute();
  form.category->setCurrentIndex(0);
  ui.expectMessage("單位錯誤.") ;  // no unit in the database
  form.saveActionExecute();
  EXPECT_EQ(form.modalResult(), qb::mrNone);
  ui.reportUnused();
}

// A new product from the list: a name, number or description with a character that cannot be
// stored is refused by name before the editor closes, with everything typed kept and nothing
// stored; the Hong Kong characters of the menu are stored as typed.
TEST_F(ProductFormTest, SaveRefusesATextThatCannotBeStoredAndKeepsTheEditorAsTyped) {
  someCatalogue();
  TProductListForm list(ctx);
  // The scripted seam runs this lambda when the list's insert opens the editor.
  ui.expectModal<TProductForm>(qb::mrOk, [this](TProductForm& f) {
    f.category->setCurrentIndex(0);
    f.categoryChange();
    // The name holds a character that cannot be stored. The message names just that character, the
    // editor stays open with every field as typed, and no product is written.
    f.name->setText("啫啫雞煲😀");
    f.salePrice->setText("68");
    ui.expectMessage("「😀」不能儲存.");
    f.saveActionExecute();
    EXPECT_EQ(f.modalResult(), qb::mrNone);
    EXPECT_EQ(f.name->text(), "啫啫雞煲😀");
    EXPECT_EQ(f.salePrice->text(), "68");
    EXPECT_EQ(countOf<Product>(), 0);

    f.name->setText("啫啫雞煲");
    // The number and the description are checked in the same way, so a bad character anywhere
    // refuses the save.
    f.id->setText("D3鸡");
    ui.expectMessage("「鸡」不能儲存.");
    f.saveActionExecute();
    f.id->setText("D3");
    f.description->setPlainText("好味\n🔥");
    ui.expectMessage("「🔥」不能儲存.");
    f.saveActionExecute();
    EXPECT_EQ(f.modalResult(), qb::mrNone);

    // On storing, the description's line breaks become CRLF and a final CRLF is added, which gives
    // the expected text below.
    f.description->setPlainText("嘅餸");
    f.saveActionExecute();
    EXPECT_EQ(f.modalResult(), qb::mrOk);
  });
  list.insertActionExecute();
  vexalCursor<Product> c;
  ASSERT_EQ(c.selectAll(), 1);
  EXPECT_EQ(q(c.record.name), "啫啫雞煲");
  EXPECT_EQ(q(c.record.description), "嘅餸\r\n");
  // Row 0 of the list's table holds titles, so the new product's name shows in row 1, column 2.
  EXPECT_EQ(list.table().cell(2, 1), "啫啫雞煲");
}

// Every case fails in storeProduct before anything is copied into p. The name keeps its preset
// text and the category stays null.
TEST_F(ProductFormTest, StoreRefusesNumbersThatAreNoNumberOrBeyondTheirLimitBeforeCopyingAnything) {
  someCatalogue();
  // The fields are purchase price, sale price, bound and opening stock, each limited to
  // ±99,999.99. Text that is not a number (x, empty, inf, 1,000) gets an error message. A parsed
  // number beyond the limit (1e39, 100000, 1e20) gets the range message instead.
  struct Case {
    const char *purchase, *sale, *bound, *init;
    const char* message;
  } cases[] = {
      {"x", "x", "0", "0", "採購成本錯誤."},
      {"", "1", "0", "0", "採購成本錯誤."},
      {"1", "1e39", "0", "0", "銷售價格必須在 -99,999.99 至 99,999.99 之間."},
      {"100000", "1", "0", "0", "採購成本必須在 -99,999.99 至 99,999.99 之間."},
      {"1", "2", "x", "0", "最低存量錯誤."},
      {"1", "2", "0", "inf", "期初存量錯誤."},
      {"1", "2", "0", "1e20", "期初存量必須在 -99,999.99 至 99,999.99 之間."},
      {"1", "2", "1,000", "0", "最低存量錯誤."},
  };
  for (const Case& c : cases) {
    // A fresh editor for each case keeps the fields of one case out of the next.
    TProductForm form(ctx);
    form.category->setCurrentIndex(0);
    form.purchasePrice->setText(c.purchase);
    form.salePrice->setText(c.sale);
    form.bound->setText(c.bound);
    form.initStock->setText(c.init);
    Product p;
    p.name = "untouched";
    ui.expectMessage(c.message);
    EXPECT_FALSE(form.storeProduct(p)) << c.message;
    EXPECT_STREQ(p.name, "untouched");
    EXPECT_EQ(p.category.getOid(), 0u);
  }
  ui.reportUnused();
}

TEST_F(ProductFormTest, SaveRefusesAnOpeningStockBeyondTheLimitWithTheWindowOpen) {
  someCatalogue();
  TProductForm form(ctx);
  form.show();
  form.category->setCurrentIndex(0);
  form.categoryChange();
  // Unchecking non-stock and calling its slot shows the stock panel, where the opening stock is
  // entered.
  form.noStock->setChecked(false);
  form.noStockClick();
  form.initStock->setText("1e20");
  ui.expectMessage("期初存量必須在 -99,999.99 至 99,999.99 之間.");
  form.saveActionExecute();
  EXPECT_EQ(form.modalResult(), qb::mrNone);
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(form.initStock->text(), "1e20") << "what was typed stays";
  // The limit itself is accepted, and the save closes with OK.
  form.initStock->setText("99999.99");
  form.saveActionExecute();
  EXPECT_EQ(form.modalResult(), qb::mrOk);
  Product p;
  ASSERT_TRUE(form.storeProduct(p));
  EXPECT_EQ(p.initStock, 99999.99f);
  ui.reportUnused();
}

// The number is upper-cased on storing (p9 becomes P9), and the name is compared in its stored
// byte form.
TEST_F(ProductFormTest, StoreCopiesTheFieldsAndANonStockProductCostsItsPurchasePrice) {
  someCatalogue();
  TProductForm form(ctx);
  form.category->setCurrentIndex(1);
  form.unit->setCurrentIndex(1);
  form.id->setText("p9");
  form.name->setText("蘋果批");
  form.purchasePrice->setText("12.5");
  form.salePrice->setText("30");
  // isHot index 1 stores false, and printer index 1 stores printer 1.
  form.isHot->setCurrentIndex(1);
  form.printer->setCurrentIndex(1);
  form.canSale->setChecked(false);
  form.description->setPlainText("crisp\nwarm");
  Product p;
  // The preset 99 shows that a non-stock save overwrites the average cost with the purchase price,
  // 12.5.
  p.averagePrice = 99;
  ASSERT_TRUE(form.storeProduct(p));
  EXPECT_EQ(p.category, pies);
  EXPECT_EQ(p.unit, box);
  EXPECT_STREQ(p.id, "P9");
  EXPECT_STREQ(p.name, "\xC4\xAB\xAA\x47\xA7\xE5");
  EXPECT_STREQ(p.description, "crisp\r\nwarm\r\n");
  EXPECT_FLOAT_EQ(p.purchasePrice, 12.5f);
  EXPECT_DOUBLE_EQ(p.averagePrice, 12.5) << "non-stock: the purchase price is the average cost";
  EXPECT_FLOAT_EQ(p.salePrice, 30);
  EXPECT_FALSE(p.isHot);
  EXPECT_EQ(p.printer, 1);
  EXPECT_FALSE(p.canSale);
  EXPECT_TRUE(p.noStock);

  // A stock product keeps its average cost.
  form.noStock->setChecked(false);
  // Once non-stock is unchecked, the average cost of 7 is left as it was.
  p.averagePrice = 7;
  ASSERT_TRUE(form.storeProduct(p));
  EXPECT_DOUBLE_EQ(p.averagePrice, 7);
}

// Fields shown disabled are not read back on storing, so stored values more precise than the
// display survive.
TEST_F(ProductFormTest, AChangeKeepsTheStoredValuesItShowsDisabled) {
  someCatalogue();
  Product stored;
  stored.id = "D1";
  stored.name = "Tea";
  stored.category = drinks;
  stored.unit = cup;
  stored.totalQuantity = 2.345;
  stored.initStock = 1.125f;
  stored.bound = 3;
  stored.averagePrice = 4.321;
  stored.purchasePrice = 4;
  TProductForm form(ctx);
  // non-stock is disabled before showProduct and the two quantities after it. The save must skip
  // all three either way.
  form.noStock->setEnabled(false);
  form.showProduct(stored);
  form.totalQuantity->setEnabled(false);
  form.initStock->setEnabled(false);
  // 2.345 is shown to two decimals as 2.35. Reading that text back would lose the third decimal,
  // which is why the disabled field is skipped.
  EXPECT_EQ(form.totalQuantity->text(), "2.35");
  EXPECT_TRUE(form.stockPanel->isVisibleTo(&form));
  Product p = stored;
  ASSERT_TRUE(form.storeProduct(p));
  EXPECT_DOUBLE_EQ(p.totalQuantity, 2.345);
  EXPECT_FLOAT_EQ(p.initStock, 1.125f);
  EXPECT_DOUBLE_EQ(p.averagePrice, 4.321);
}

TEST_F(ProductFormTest, CategoryButtonsAddChangeAndDeleteInPlace) {
  someCatalogue();
  TProductForm form(ctx);
  form.category->setCurrentIndex(1);
  form.categoryChange();
  ASSERT_EQ(form.id->text(), "P12");

  // Add: a taken name is refused and the dialog comes back with the typed values.
  ui.expectModal<TCategoryForm>(qb::mrOk, [](TCategoryForm& f) {
    f.name->setText("Pies");
    f.initString->setText("ab");
    f.count->setText("5");
    f.uSaveClick();
  });
  ui.expectMessage("這類別已存在.");
  ui.expectModal<TCategoryForm>(qb::mrOk, [](TCategoryForm& f) {
    EXPECT_EQ(f.name->text(), "Pies");
    EXPECT_EQ(f.initString->text(), "AB");
    EXPECT_EQ(f.count->text(), "5");
    f.name->setText("Cakes");
    f.uSaveClick();
  });
  // addCatClick drives both scripted dialogs. The new category is chosen and the number AB5
  // (prefix AB, count 5) is written.
  form.addCatClick();
  EXPECT_TRUE(form.categoriesChanged);
  EXPECT_EQ(form.category->currentText(), "Cakes");
  EXPECT_EQ(form.id->text(), "AB5");
  const ProductCategory cakes = fetch(form.chosenCategory());
  EXPECT_STREQ(cakes.initString, "AB");
  EXPECT_EQ(cakes.count, 5);

  // A "no" or a cancelled change leaves the choice and the number.
  form.id->setText("MINE");
  ui.expectYesNo("刪除這個類別?", false);
  form.deleteCatClick();
  ui.expectModal<TCategoryForm>(qb::mrCancel);
  form.editCatClick();
  EXPECT_EQ(form.category->currentText(), "Cakes");
  EXPECT_EQ(form.id->text(), "MINE");
  EXPECT_EQ(countOf<ProductCategory>(), 4);

  // A refused deletion leaves them too.
  addProduct({.id = "D1", .name = "Tea", .category = drinks, .unit = cup});
  form.category->setCurrentIndex(0);
  ui.expectYesNo("刪除這個類別?", true);
  ui.expectMessage("還有貨品使用這類別, 不能刪除.");
  form.deleteCatClick();
  EXPECT_EQ(form.category->currentIndex(), 0);
  EXPECT_EQ(form.id->text(), "MINE");

  // Change: renamed to a name in use is refused; then saved, the number follows the new count.
  form.category->setCurrentIndex(2);
  // This dialog returns OK without its save handler and with another category's name. The clash is
  // reported and the dialog is shown again.
  ui.expectModal<TCategoryForm>(qb::mrOk, [](TCategoryForm& f) {
    EXPECT_EQ(f.name->text(), "Spare");
    f.name->setText("Drinks");
  });
  ui.expectMessage("這類別已存在.");
  ui.expectModal<TCategoryForm>(qb::mrOk, [](TCategoryForm& f) {
    f.name->setText("Spare");  // its own name is no clash
    f.count->setText("40");
    f.uSaveClick();
  });
  form.editCatClick();
  // The prefix S with the new count 40 gives S40.
  EXPECT_EQ(form.id->text(), "S40");
  EXPECT_EQ(fetch(spare).count, 40);

  // A removal moves the choice to the first category and writes its number.
  ui.expectYesNo("刪除這個類別?", true);
  // Spare is deleted, and the choice moves to index 0, Drinks, whose count 3 gives D3.
  form.deleteCatClick();
  EXPECT_EQ(countOf<ProductCategory>(), 3);
  EXPECT_EQ(form.category->currentIndex(), 0);
  EXPECT_EQ(form.id->text(), "D3");
}

// A taken name on add ends the add after its message. On change, a taken name asks again, and a
// cancel keeps the current unit.
TEST_F(ProductFormTest, UnitButtonsAddChangeAndDeleteByReference) {
  someCatalogue();
  addProduct({.id = "D1", .name = "Tea", .category = drinks, .unit = cup});
  TProductForm form(ctx);
  ui.expectText("請輸入新單位:", QString("box"));
  ui.expectMessage("單位已存在.");
  form.addUnitClick();
  ui.expectText("請輸入新單位:", QString("O'Neil"));
  // A quote in a unit name is stored as typed.
  form.addUnitClick();
  EXPECT_EQ(form.unit->currentText(), "O'Neil");
  EXPECT_EQ(countOf<Unit>(), 3);

  ui.expectText("請輸入單位:", QString("cup"));
  ui.expectMessage("這單位已存在.");
  ui.expectText("請輸入單位:", std::nullopt);
  form.editUnitClick();
  EXPECT_EQ(form.unit->currentText(), "O'Neil");
  ui.expectText("請輸入單位:", QString("jar"));
  form.editUnitClick();
  EXPECT_EQ(form.unit->currentText(), "jar");

  form.unit->setCurrentIndex(0);
  ui.expectYesNo("刪除這個單位?", true);
  ui.expectMessage("有貨品用這個單位, 所以不能刪除.");
  // Index 0 is cup, used by Tea, so the deletion is refused and the count stays 3.
  form.deleteUnitClick();
  EXPECT_EQ(countOf<Unit>(), 3);
  form.unit->setCurrentIndex(2);
  ui.expectYesNo("刪除這個單位?", false);
  form.deleteUnitClick();
  EXPECT_EQ(form.unit->currentIndex(), 2);
  ui.expectYesNo("刪除這個單位?", true);
  ui.expectMessage("單位'jar'己被刪除.");
  // After the deletion the choice moves to index 0. Unit changes never set categoriesChanged.
  form.deleteUnitClick();
  EXPECT_EQ(countOf<Unit>(), 2);
  EXPECT_EQ(form.unit->currentIndex(), 0);
  EXPECT_FALSE(form.categoriesChanged);

  // A name that cannot be stored is asked for again, starting with what was typed.
  ui.expectText("請輸入新單位:", QString("煲😀"));
  ui.expectMessage("「😀」不能儲存.");
  ui.expectText("請輸入新單位:", QString("煲"));
  form.addUnitClick();
  EXPECT_EQ(form.unit->currentText(), "煲");
  ui.expectText("請輸入單位:", QString("鸡煲"));
  ui.expectMessage("「鸡」不能儲存.");
  ui.expectText("請輸入單位:", std::nullopt);
  form.editUnitClick();
  EXPECT_EQ(form.unit->currentText(), "煲");
  EXPECT_EQ(countOf<Unit>(), 3);
}

// The exception box rolls the open transaction back under the editor: a category and a unit
// removed in it are back, and the ones chosen since are still what a save stores, not the ones
// now at their place in the list.
TEST_F(ProductFormTest, ARollbackUnderTheEditorKeepsTheChosenCategoryAndUnit) {
  // The hook makes rollbackOpenTransaction roll back ctx. Drinks and cup, deleted in the open
  // transaction, return, and the editor must still store the categories and units chosen by
  // reference rather than by list position.
  someCatalogue();
  qb::setRollbackHook([this] { ctx.rollback(); });
  TProductForm form(ctx);
  form.category->setCurrentIndex(0);
  ui.expectYesNo("刪除這個類別?", true);
  form.deleteCatClick();  // Drinks
  // findText is used because the deletion shifted the indices.
  form.category->setCurrentIndex(form.category->findText("Spare"));
  form.unit->setCurrentIndex(0);
  ui.expectYesNo("刪除這個單位?", true);
  ui.expectMessage("單位'cup'己被刪除.");
  form.deleteUnitClick();  // box is chosen now
  ASSERT_EQ(form.unit->currentText(), "box");

  ASSERT_TRUE(qb::rollbackOpenTransaction());
  EXPECT_EQ(form.category->count(), 3) << "Drinks is back in the list";
  EXPECT_EQ(form.category->currentText(), "Spare");
  EXPECT_EQ(form.unit->count(), 2);
  EXPECT_EQ(form.unit->currentText(), "box");
  form.name->setText("Scone");
  form.id->setText("S9");
  Product p;
  ASSERT_TRUE(form.storeProduct(p));
  EXPECT_EQ(p.category.getOid(), spare.getOid());
  EXPECT_EQ(p.unit.getOid(), box.getOid());
}

// Saving the same caption sets no change flag. A cancelled prompt after a refused caption keeps
// the one shown.
TEST_F(ProductFormTest, CaptionsRenameAndTheReportOpensOnlyForAStoredProduct) {
  someCatalogue();
  TProductForm form(ctx);
  form.productUnit->setText("單位");
  ui.expectText("請輸入新字串: ", QString("單位"));
  form.productUnitDblClick(form.productUnit);
  EXPECT_FALSE(form.captionsChanged);
  ui.expectText("請輸入新字串: ", QString("包裝"));
  form.productUnitDblClick(form.productUnit);
  EXPECT_TRUE(form.captionsChanged);
  EXPECT_EQ(form.productUnit->text(), "包裝");
  // A caption that cannot be stored is asked for again; a cancel keeps the one shown.
  ui.expectText("請輸入新字串: ", QString("包裝😀"));
  ui.expectMessage("「😀」不能儲存.");
  ui.expectText("請輸入新字串: ", std::nullopt);
  form.productUnitDblClick(form.productUnit);
  EXPECT_EQ(form.productUnit->text(), "包裝");

  ui.expectMessage("加入貨品時無法使用這功能, 請儲存, 然後 [更改] 貨品, 才可以使用這功能.");
  // With no edited product the report is refused. With editedProductRef set, the report opens for
  // that product's record id.
  form.reportButtonClick();
  const auto tea = addProduct({.id = "D1", .name = "Tea", .category = drinks, .unit = cup});
  RecordId opened = 0;
  // The registered callback stands in for the report window and records which product it was asked
  // for.
  registerWorkWindow(WorkWindow::ProductReport, [&](const WorkWindowRequest& r, QWidget*) {
    opened = r.product;
    return qb::mrCancel;
  });
  form.editedProductRef = tea;
  form.reportButtonClick();
  EXPECT_EQ(opened, tea.getOid());
}

}  // namespace
