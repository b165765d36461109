// The package editor and the package list, driven under offscreen with the scripted seam, on a
// real database.

#include "catalogue/window/package_form.h"

#include <gtest/gtest.h>

#include <QTest>
#include <filesystem>

#include "catalogue/package_rules.h"
#include "catalogue/window/catalogue_windows.h"
#include "catalogue/window/package_list_form.h"
#include "catalogue/window/product_list_form.h"
#include "catalogue_window_fixture.h"
#include "file_bytes.h"
#include "model/package.h"
#include "model/package_category.h"
#include "model/package_item.h"
#include "platform/modal_result.h"
#include "sale/window/sale_item_form.h"
#include "shell/table_grid.h"

using namespace qbtest;

namespace {

// The sale-line dialog the item buttons open (the sale subsystem's, through the window factory).
using PackageItemDialog = TSIForm;

// What a stored package is, item records included.
struct StoredItem {
  // Memberwise comparison through the defaulted ==, so a test can check that a surviving item
  // keeps its own record id as well as its product, quantity and price.
  oid_t id, product;
  float quantity, price;
  bool operator==(const StoredItem&) const = default;
};
// Snapshot of a stored package taken by stored(); itemRecords counts every PackageItem in the
// database, not only this package's, so a leaked or orphaned item record shows up as a wrong
// count.
struct StoredPackage {
  std::string name;
  bool canSale, isHot;
  oid_t category;
  std::vector<StoredItem> items;
  int itemRecords;
  bool operator==(const StoredPackage&) const = default;
};

// Each test starts from a tea priced 12 in unit cup, a no-stock cake with no unit, and the
// category SET. All three are committed, so a later session or context rollback returns to this
// state.
class PackageWindowTest : public qbtest::CatalogueWindowTest {
 protected:
  PackageWindowTest() {
    registerSaleLineDialog();
    cup = addUnit("cup");
    tea = addProduct({.id = "T1", .name = "Tea", .salePrice = 12, .unit = cup});
    cake = addProduct({.id = "C1", .name = "Cake", .noStock = true});
    set = category("SET");
    // Committed here so the rollbacks that tests use to check what was saved never undo the
    // fixture itself.
    ctx.commit();
  }

  // Inserts the category without committing; callers commit when the test data is complete.
  static dbReference<PackageCategory> category(const char* name) {
    PackageCategory c;
    c.name = name;
    return insertRecord(c);
  }
  // addPackage builds the package and its item lines, then the record is reopened through a
  // writable cursor to set the fields addPackage takes no arguments for; isHot is always set true.
  static dbReference<Package> package(const char* name, const std::vector<PackageLineSpec>& lines,
                                      dbReference<PackageCategory> cat, bool canSale = true) {
    const dbReference<Package> ref = addPackage(name, lines);
    vexalCursor<Package> c(cursorWritable);
    c.moveToExisting(ref);
    c.record.category = cat;
    c.record.canSale = canSale;
    c.record.isHot = true;
    // Writes the changed record back without committing.
    c.storeCurrent();
    return ref;
  }
  static StoredPackage stored(dbReference<Package> ref) {
    const Package p = fetch(ref);
    // itemRecords is counted once, before the items are read.
    StoredPackage s{p.name, p.canSale, p.isHot, p.category.getOid(), {}, countOf<PackageItem>()};
    // Items are read in the package's own stored order, so tests can compare entries by index.
    for (size_t i = 0; i < p.items.length(); ++i) {
      const dbReference<PackageItem> item = *p.items.at(i);
      const PackageItem r = fetch(item);
      s.items.push_back({item.getOid(), r.product.getOid(), r.quantity, r.price});
    }
    return s;
  }

  // "加" with the product chosen and the texts typed in the item dialog.
  void addItem(TPackageForm& f, dbReference<Product> product, const QString& quantity, const QString& price) {
    // The script is queued before the click: the seam runs it when insertItemButtonClick opens the
    // dialog and closes the dialog with mrOk. fillPriceHistory(product) is how the product gets
    // chosen.
    ui.expectModal<PackageItemDialog>(qb::mrOk, [=](PackageItemDialog& d) {
      d.fillPriceHistory(product);
      d.quantity->setText(quantity);
      d.price->setText(price);
    });
    f.insertItemButtonClick();
  }
  // "改" of a row with new texts.
  void changeItem(TPackageForm& f, int row, const QString& quantity, const QString& price) {
    // Column 0 of the given row; row 0 is the header row, so data rows start at 1.
    f.grid->selectCell(0, row);
    ui.expectModal<PackageItemDialog>(qb::mrOk, [=](PackageItemDialog& d) {
      d.quantity->setText(quantity);
      d.price->setText(price);
    });
    f.updateItemButtonClick();
  }
  void deleteItem(TPackageForm& f, int row, const QString& name) {
    f.grid->selectCell(0, row);
    // The confirmation names the product and is answered yes, so the row is removed.
    ui.expectYesNo("刪除貨品 '" + name + "' 嗎?", true);
    f.deleteItemButtonClick();
  }
  // Row 0 holds the column headers, so data rows are numbered from 1.
  static std::vector<std::string> row(const TPackageForm& f, int r) { return f.table().rowCells(r); }

  dbReference<Unit> cup;
  dbReference<Product> tea, cake;
  dbReference<PackageCategory> set;
};

using V = std::vector<std::string>;

// Each queued message must match the check that fails first: items, then name, then category.
TEST_F(PackageWindowTest, SaveChecksItemsNameAndCategoryInTurn) {
  TPackageForm f(ctx);
  EXPECT_EQ(f.windowTitle(), "套餐設定");
  EXPECT_EQ(f.table().rowCells(0), (V{"貨號", "貨品名稱", "單位", "數量", "單價", "總金額"}));
  EXPECT_EQ(f.isHot->currentText(), "熱類");
  EXPECT_TRUE(f.canSale->isChecked());
  EXPECT_EQ(f.category->currentIndex(), -1);
  // The name is blank too, but the missing items are reported first.
  f.name->setText("  ");
  ui.expectMessage("未選擇貨品");
  f.YesActionExecute();
  addItem(f, tea, "1", "12");
  ui.expectMessage("名稱錯誤");
  f.YesActionExecute();
  f.name->setText(" lunch");
  // The name box upper-cases what is typed but keeps the leading space.
  EXPECT_EQ(f.name->text(), " LUNCH");
  ui.expectMessage("類別錯誤");
  f.YesActionExecute();
  // A refused save leaves the form open rather than closing it with mrOk.
  EXPECT_NE(f.result(), qb::mrOk);
  // Index 0 is SET, the only category in the fixture.
  f.category->setCurrentIndex(0);
  f.YesActionExecute();
  EXPECT_EQ(f.result(), qb::mrOk);
}

TEST_F(PackageWindowTest, TotalsFollowEveryItemChangeFromTheItemsThemselves) {
  TPackageForm f(ctx);
  addItem(f, tea, "0.5", "10");
  addItem(f, cake, "2", "3");
  // Worked: the count is 0.5 + 2 = 2.50, and the amount is 0.5×10 + 2×3 = 5 + 6 = 11.00.
  EXPECT_EQ(f.totalCount->text(), "2.50");
  EXPECT_EQ(f.totalAmount->text(), "11.00");
  EXPECT_EQ(row(f, 1), (V{"T1", "Tea", "cup", "0.50", "10.00", "5.00"}));
  // The cake goes to 1 at 3: the count becomes 0.5 + 1 = 1.50 and the amount 5 + 3 = 8.00.
  changeItem(f, 2, "1", "3");
  EXPECT_EQ(f.totalCount->text(), "1.50");
  EXPECT_EQ(f.totalAmount->text(), "8.00");
  // The cake has no unit, so that cell is empty. A whole quantity shows as "1" without decimals,
  // while a fractional one shows as "0.50".
  EXPECT_EQ(row(f, 2), (V{"C1", "Cake", "", "1", "3.00", "3.00"}));
  // The item record is already written while the editor is still open, before any save.
  EXPECT_EQ(fetch(dbReference<PackageItem>(f.table().recordId(2))).quantity, 1.0f);
  deleteItem(f, 1, "Tea");
  // Only the cake remains: the count is 1 and the amount 1×3. countOf shows that the tea's record
  // itself was deleted.
  EXPECT_EQ(f.totalCount->text(), "1");
  EXPECT_EQ(f.totalAmount->text(), "3.00");
  EXPECT_EQ(countOf<PackageItem>(), 1);

  // With no decimals two items of 2.5 make 5, not 3 + 3 read back from the shown texts.
  priceDecimals = 0;
  // A fresh editor, opened after the decimals setting is changed.
  TPackageForm whole(ctx);
  addItem(whole, tea, "1", "2.5");
  // A single 2.5 is shown rounded to 3.
  EXPECT_EQ(whole.totalAmount->text(), "3");
  addItem(whole, tea, "1", "2.5");
  EXPECT_EQ(whole.totalAmount->text(), "5");
  // Each row shows its price and amount rounded, while the total at 163 came from the unrounded
  // item values.
  EXPECT_EQ(row(whole, 2), (V{"T1", "Tea", "cup", "1", "3", "3"}));
  changeItem(whole, 2, "1", "2.5");
  deleteItem(whole, 1, "Tea");
  // After the change and the delete, one 2.5 item is left, shown as 3.
  EXPECT_EQ(whole.totalAmount->text(), "3");
}

TEST_F(PackageWindowTest, ChangingAnItemShowsItsProductFixedAndADialogNumberOutOfRangeStoresNothing) {
  TPackageForm f(ctx);
  addItem(f, tea, "2", "1.5");
  // Row 1 is the tea, whose item is opened for change.
  f.grid->selectCell(0, 1);
  ui.expectModal<PackageItemDialog>(qb::mrOk, [](PackageItemDialog& d) {
    // When an item is changed, the dialog shows its product's id disabled and hides the product
    // picker button, so the product cannot be swapped.
    EXPECT_EQ(d.productID->text(), "貨號");
    EXPECT_EQ(d.productUnit->text(), "單位");
    EXPECT_EQ(d.id->text(), "T1");
    EXPECT_FALSE(d.id->isEnabled());
    EXPECT_TRUE(d.selectProductButton->isHidden());
    EXPECT_EQ(d.price->text(), "1.50");
    EXPECT_EQ(d.quantity->text(), "2");
    // 1e39 lies outside the range of a float, and the dialog's range check refuses it with the
    // message queued below.
    d.quantity->setText("1e39");
  });
  ui.expectMessage("數量必須在 -99,999.99 至 99,999.99 之間.");
  f.updateItemButtonClick();
  // The refused change stores nothing: the quantity stays 2 and the total stays 2×1.5 = 3.00.
  EXPECT_EQ(fetch(dbReference<PackageItem>(f.table().recordId(1))).quantity, 2.0f);
  EXPECT_EQ(f.totalAmount->text(), "3.00");
  // Nothing selected: "改" and "減" do nothing.
  TPackageForm empty(ctx);
  // Nothing is queued on the seam, so if either click opened a dialog or a message it would be
  // unexpected.
  empty.updateItemButtonClick();
  empty.deleteItemButtonClick();
}

TEST_F(PackageWindowTest, EveryAddUsesOnePickerOfAllProducts) {
  TPackageForm f(ctx);
  // Holds the first picker seen, so the second add can be compared against it.
  TProductListForm* seen = nullptr;
  // The cake is added before the tea, so the grid order C1, T1 shows that items are appended in
  // the order they are added.
  for (dbReference<Product> product : {cake, tea}) {
    ui.expectModal<PackageItemDialog>(qb::mrOk, [&, product](PackageItemDialog& d) {
      // Queued inside the item dialog's script, because the picker is opened from the dialog's
      // button.
      ui.expectModal<TProductListForm>(qb::mrOk, [&, product](TProductListForm& p) {
        if (seen == nullptr) seen = &p;
        // The same picker object is reused for every add.
        EXPECT_EQ(&p, seen);
        EXPECT_TRUE(p.isPicker());
        EXPECT_FALSE(p.stockOnly->isChecked());
        EXPECT_EQ(p.table().dataRowCount(), 2);  // the non-stock cake too
        // ASSERT here returns only from this lambda.
        ASSERT_TRUE(selectRecord(*p.grid, p.table(), product.getOid()));
      });
      d.selectProductButtonClick();
      d.quantity->setText("1");
    });
    f.insertItemButtonClick();
  }
  // The form keeps the shared picker, and productPicker returns it.
  EXPECT_EQ(f.productPicker(), seen);
  ASSERT_EQ(f.table().dataRowCount(), 2);
  EXPECT_EQ(f.table().cell(0, 1), "C1");
  EXPECT_EQ(f.table().cell(0, 2), "T1");
  // No price was typed, so the tea's row shows its sale price of 12.
  EXPECT_EQ(f.table().cell(4, 2), "12.00");  // the product's sale price, as the dialog proposed it
}

TEST_F(PackageWindowTest, CategoriesAreAddedRenamedAndDeletedByBoundNamesAndReference) {
  // The apostrophe in the name checks that category names survive lookup and insert intact.
  const auto used = category("KID'S");
  package("MEAL", {{tea, 1, 3}}, used);
  ctx.commit();
  TPackageForm f(ctx);
  // SET and KID'S.
  ASSERT_EQ(f.category->count(), 2);
  // No category is selected yet (index -1), so edit and delete both refuse.
  ui.expectMessage("請先選擇要更改的類別.");
  f.editCatClick();
  ui.expectMessage("請先選擇要刪除的類別.");
  f.deleteCatClick();

  // An exact duplicate is refused, while a name that differs only by a trailing space is accepted
  // as a new category.
  ui.expectText("請輸入新類別:", QString("KID'S")).expectMessage("類別已存在.");
  f.addCatClick();
  ui.expectText("請輸入新類別:", QString("KID'S "));
  f.addCatClick();
  EXPECT_EQ(f.category->count(), 3);
  EXPECT_EQ(f.category->currentText(), "KID'S ");

  // The rename prompt repeats after a duplicate until a name is taken or the prompt is cancelled
  // (nullopt). The second edit ends with TEEN.
  ui.expectText("請輸入類別:", QString("SET")).expectMessage("這類別已存在.");
  ui.expectText("請輸入類別:", std::nullopt);
  f.editCatClick();
  ui.expectText("請輸入類別:", QString("SET")).expectMessage("這類別已存在.");
  ui.expectText("請輸入類別:", QString("TEEN"));
  f.editCatClick();
  // The category renamed in place at index 2 stays selected.
  EXPECT_EQ(f.category->itemText(2), "TEEN");
  EXPECT_EQ(f.category->currentIndex(), 2);

  // Index 1 is KID'S, which MEAL uses, so deleting it is refused after the confirmation.
  f.category->setCurrentIndex(1);
  ui.expectYesNo("刪除這個類別?", true).expectMessage("有套餐用這個類別, 所以不能刪除.");
  f.deleteCatClick();
  f.category->setCurrentIndex(2);
  // Answering no keeps TEEN. The next attempt deletes it and moves the selection to index 0.
  ui.expectYesNo("刪除這個類別?", false);
  f.deleteCatClick();
  ui.expectYesNo("刪除這個類別?", true).expectMessage("類別'TEEN'己被刪除.");
  f.deleteCatClick();
  // SET and KID'S remain.
  EXPECT_EQ(countOf<PackageCategory>(), 2);
  EXPECT_EQ(f.category->currentIndex(), 0);
}

// ---- the list

class PackageListTest : public PackageWindowTest {
 protected:
  // Reads column 1 (the name) of each data row, skipping header row 0.
  static std::vector<std::string> names(const TPackageListForm& list) {
    std::vector<std::string> out;
    for (int r = 1; r < list.table().rowCount(); ++r) out.emplace_back(list.table().cell(1, r));
    return out;
  }
  // The filter is applied only when Return is pressed in the name box.
  static void filter(TPackageListForm& list, const QString& text) {
    list.name->setText(text);
    QTest::keyClick(list.name, Qt::Key_Return);
  }
};

TEST_F(PackageListTest, ABlankFilterLeavesItToTheBoxAndAFilterListsPackagesNotForSale) {
  package("LUNCH", {{tea, 0.5f, 10}, {cake, 2, 3}}, set);
  package("DINNER", {{tea, 1, 20}}, set, false);
  ctx.commit();
  TPackageListForm list(ctx);
  EXPECT_EQ(list.windowTitle(), "套餐列表");
  // With a blank filter, DINNER is hidden because it is not for sale.
  EXPECT_EQ(names(list), V{"LUNCH"});
  // Count 0.5 + 2 = 2.50 and amount 11.00, followed by the for-sale and hot columns.
  EXPECT_EQ(list.table().rowCells(1), (V{"SET", "LUNCH", "2.50", "11.00", "是", "熱"}));
  // A filter of only spaces counts as blank.
  filter(list, "   ");
  EXPECT_EQ(names(list), V{"LUNCH"});
  // "N" matches both names, and a non-blank filter also lists packages not for sale. Rows come
  // sorted by name.
  filter(list, "N");
  EXPECT_EQ(names(list), (V{"DINNER", "LUNCH"}));
  filter(list, "");
  // The first click shows packages not for sale as well; the second click hides them again.
  list.canSale->click();
  EXPECT_EQ(names(list), (V{"DINNER", "LUNCH"}));
  list.canSale->click();
  EXPECT_EQ(names(list), V{"LUNCH"});
  filter(list, "NOTHING");
  // With no match, the grid keeps a single row and has no fixed rows.
  EXPECT_EQ(list.grid->rowCount(), 1);
  EXPECT_EQ(list.grid->fixedRows(), 0);
}

TEST_F(PackageListTest, AddingRefusesATakenNameKeepsTheItemsAndCommits) {
  package("LUNCH", {{tea, 1, 3}}, set);
  ctx.commit();
  TPackageListForm list(ctx);
  // The outer script adds two tea items and tries the taken name LUNCH with isHot at index 1.
  ui.expectModal<TPackageForm>(qb::mrOk, [this](TPackageForm& f) {
    addItem(f, tea, "0.5", "10");
    addItem(f, tea, "2", "3");
    f.name->setText("LUNCH");
    f.category->setCurrentIndex(0);
    f.isHot->setCurrentIndex(1);
    ui.expectMessage("名稱已存在");
    // After the refusal, the list opens a second editor that still holds the two items. The name
    // "LUNCH " is then accepted as different.
    ui.expectModal<TPackageForm>(qb::mrOk, [](TPackageForm& f2) {
      EXPECT_EQ(f2.table().dataRowCount(), 2);
      f2.name->setText("LUNCH ");
    });
  });
  list.insertButtonClick();
  // Rolling back the session drops anything uncommitted, so what remains was committed by the
  // list.
  session.rollback();  // what was saved is committed
  EXPECT_EQ(names(list), (V{"LUNCH", "LUNCH "}));
  // isHot at index 1 shows 凍. The count is 0.5 + 2 = 2.50 and the amount 0.5×10 + 2×3 = 11.00.
  EXPECT_EQ(list.table().rowCells(2), (V{"SET", "LUNCH ", "2.50", "11.00", "是", "凍"}));
  const dbReference<Package> added(list.table().recordId(2));
  // After the insert, the list selects the new package.
  EXPECT_EQ(list.selectedPackage(), added);
  const StoredPackage s = stored(added);
  ASSERT_EQ(s.items.size(), 2u);
  EXPECT_EQ(s.items[0].quantity, 0.5f);
  EXPECT_EQ(s.items[1].price, 3.0f);
  EXPECT_EQ(s.category, set.getOid());
  // Three item records: LUNCH's one plus the two new ones.
  EXPECT_EQ(s.itemRecords, 3);
}

TEST_F(PackageListTest, ACancelledEditorLeavesPackageItemsAndCategoriesAsStored) {
  const auto lunch = package("LUNCH", {{tea, 0.5f, 10}, {cake, 2, 3}}, set);
  ctx.commit();
  const StoredPackage before = stored(lunch);
  TPackageListForm list(ctx);
  list.grid->selectCell(0, 1);
  // After the script runs, the seam closes the editor with mrCancel.
  ui.expectModal<TPackageForm>(qb::mrCancel, [this](TPackageForm& f) {
    EXPECT_EQ(f.name->text(), "LUNCH");
    EXPECT_EQ(f.category->currentText(), "SET");
    EXPECT_EQ(f.totalAmount->text(), "11.00");
    addItem(f, cake, "5", "5");
    changeItem(f, 1, "3", "3");
    deleteItem(f, 2, "Cake");
    ui.expectText("請輸入新類別:", QString("NEW"));
    f.addCatClick();
    f.name->setText("RENAMED");
  });
  list.updateButtonClick();
  // Name, category and items all match, and so does the total item count, so the added item is
  // gone and the deleted one is back.
  EXPECT_EQ(stored(lunch), before);
  EXPECT_EQ(countOf<PackageCategory>(), 1);
  EXPECT_EQ(list.table().rowCells(1), (V{"SET", "LUNCH", "2.50", "11.00", "是", "熱"}));

  // Added for nothing: the new package's items and category go with the cancel.
  ui.expectModal<TPackageForm>(qb::mrCancel, [this](TPackageForm& f) {
    addItem(f, cake, "5", "5");
    ui.expectText("請輸入新類別:", QString("NEW"));
    f.addCatClick();
  });
  list.insertButtonClick();
  // The two items left are LUNCH's own. The cancelled new package's item and its NEW category are
  // gone.
  EXPECT_EQ(countOf<PackageItem>(), 2);
  EXPECT_EQ(countOf<PackageCategory>(), 1);
}

TEST_F(PackageListTest, ARollbackUnderTheEditorClosesItAsCancelled) {
  const auto lunch = package("LUNCH", {{tea, 1, 3}}, set);
  ctx.commit();
  const StoredPackage before = stored(lunch);
  TPackageListForm list(ctx);
  list.grid->selectCell(0, 1);
  ui.expectModal<TPackageForm>(qb::mrOk, [this](TPackageForm& f) {
    addItem(f, cake, "1", "1");
    f.name->setText("OTHER");
    // The rollback under the open editor makes rolledBack() true. Although mrOk is scripted,
    // nothing the editor did is stored.
    ctx.rollback();  // an exception in some handler took the transaction back
    EXPECT_TRUE(f.rolledBack());
  });
  list.updateButtonClick();
  // The package is unchanged, and no package named OTHER appears.
  EXPECT_EQ(stored(lunch), before);
  EXPECT_EQ(names(list), V{"LUNCH"});
}

TEST_F(PackageListTest, ASavedChangeRemovesExactlyTheDeletedRowOfTwoOfOneProduct) {
  // Two identical tea lines make sure the delete removes the selected record, not just the first
  // match for the product.
  const auto lunch = package("LUNCH", {{tea, 1, 3}, {tea, 1, 3}, {cake, 1, 2}}, set);
  ctx.commit();
  const StoredPackage before = stored(lunch);
  TPackageListForm list(ctx);
  list.grid->selectCell(0, 1);
  ui.expectModal<TPackageForm>(qb::mrOk, [this](TPackageForm& f) {
    // Row 2 is the second tea. After it is deleted, row 2 is the cake, which is changed to 4 at 2.
    deleteItem(f, 2, "Tea");
    changeItem(f, 2, "4", "2");
  });
  list.updateButtonClick();
  session.rollback();
  const StoredPackage after = stored(lunch);
  ASSERT_EQ(after.items.size(), 2u);
  // The first tea keeps its record, and the cake keeps its own record id with the new quantity.
  EXPECT_EQ(after.items[0], before.items[0]);
  EXPECT_EQ(after.items[1].id, before.items[2].id);
  EXPECT_EQ(after.items[1].quantity, 4.0f);
  EXPECT_EQ(after.itemRecords, 2);
  // Count 1 + 4 = 5.00 and amount 1×3 + 4×2 = 11.00.
  EXPECT_EQ(list.table().rowCells(1), (V{"SET", "LUNCH", "5.00", "11.00", "是", "熱"}));
}

TEST_F(PackageListTest, DeletingAPackageTakesItsItemsOnlyAndCommits) {
  package("LUNCH", {{tea, 1, 3}, {cake, 1, 2}}, set);
  const auto dinner = package("DINNER", {{tea, 1, 5}}, set);
  ctx.commit();
  TPackageListForm list(ctx);
  // With no row selected, delete refuses.
  ui.expectMessage("沒有選擇資料.");
  list.deleteButtonClick();
  // Rows are sorted by name, so row 2 is LUNCH.
  list.grid->selectCell(0, 2);
  ui.expectYesNo("刪除套裝 'LUNCH' 嗎?", false);
  list.deleteButtonClick();
  EXPECT_EQ(countOf<Package>(), 2);
  ui.expectYesNo("刪除套裝 'LUNCH' 嗎?", true);
  list.deleteButtonClick();
  session.rollback();
  EXPECT_EQ(names(list), V{"DINNER"});
  EXPECT_EQ(countOf<Package>(), 1);
  // itemRecords counts every item in the database, so a value of 1 shows that both of LUNCH's
  // items were deleted and DINNER's one was kept.
  EXPECT_EQ(stored(dinner).itemRecords, 1);
  EXPECT_EQ(stored(dinner).items.size(), 1u);
}

TEST_F(PackageListTest, RightsGateTheButtonsAndTheDoubleClickAndEnterCloses) {
  package("LUNCH", {{tea, 1, 3}}, set);
  ctx.commit();
  registerCatalogueWindows(ctx);
  WorkWindowRequest request;
  request.kind = WorkWindow::Packages;
  // As the checks below show, the rights built here leave only delete enabled.
  request.rights = rights::listRightsFor(rights::ListWindow::Packages, 0, 0, ~0);
  ui.expectModal<TPackageListForm>(qb::mrOk, [this](TPackageListForm& list) {
    EXPECT_FALSE(list.insertButton->isEnabled());
    EXPECT_FALSE(list.updateButton->isEnabled());
    EXPECT_TRUE(list.deleteButton->isEnabled());
    list.grid->selectCell(0, 1);
    // No editor is queued, so an editor opened by the double-click or the buttons would be
    // unexpected; pendingCount 0 confirms every queued step ran.
    emit list.grid->cellDoubleClicked(0, 1);  // no editor without the update right
    list.insertButtonClick();
    list.updateButtonClick();
    EXPECT_EQ(ui.pendingCount(), 0u);
  });
  // openWorkWindow returns the result scripted for the list.
  EXPECT_EQ(openWorkWindow(request, nullptr), qb::mrOk);

  TPackageListForm list(ctx);
  ui.expectMessage("沒有選擇資料.");
  list.updateButtonClick();
  list.grid->selectCell(0, 1);
  // A list built directly opens the editor on a double-click.
  ui.expectModal<TPackageForm>(qb::mrCancel);
  emit list.grid->cellDoubleClicked(0, 1);
  // Return on the grid closes the list with mrOk.
  QTest::keyClick(list.grid, Qt::Key_Return);
  EXPECT_EQ(list.result(), qb::mrOk);
}

TEST_F(PackageListTest, F1OpensThePackageHelpPageWhenItExists) {
  TPackageListForm list(ctx);
  TPackageForm editor(ctx);
  list.helpAction->trigger();
  // No help file exists yet, so the action opens nothing.
  EXPECT_TRUE(ui.shellOpens().empty()) << "no page, nothing opens";
  std::filesystem::create_directories(dir.path() / "help");
  ASSERT_TRUE(qbtest::writeFileBytes(QString::fromStdString(dir.file("help/package.htm")), "<html/>"));
  list.helpAction->trigger();
  editor.helpAction->trigger();
  ASSERT_EQ(ui.shellOpens().size(), 2u);
  EXPECT_TRUE(ui.shellOpens()[0].toLocalFile().endsWith("help/package.htm"));
  // The list and the editor open the same page.
  EXPECT_EQ(ui.shellOpens()[1], ui.shellOpens()[0]);
}

}  // namespace
