// The purchase-order editor and the purchase-line dialog under the offscreen platform, answered
// by the script: quick entry, the line dialog, changing, deleting and receiving lines, the
// supplier, products created from an unknown code, save, cancel, a rollback under the editor,
// loading and handing over an order, and the printout.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTest>

#include "catalogue/window/catalogue_windows.h"
#include "catalogue/window/product_form.h"
#include "catalogue/window/product_list_form.h"
#include "engine286/insert_record.h"
#include "model/product_category.h"
#include "model/purchase_item.h"
#include "model/supplier_category.h"
#include "model/unit.h"
#include "pdf_tools.h"
#include "platform/modal_result.h"
#include "purchasing/window/partner_form.h"
#include "purchasing/window/partner_list_form.h"
#include "purchasing/window/pi_form.h"
#include "purchasing/window/po_form.h"
#include "shell/print_preview_form.h"
#include "window_fixture.h"

namespace {

// Exercises the purchase-order editor and its line dialog through the fixture's scripted dialogs,
// checking grid rows, totals and the stock each line moves. The inPO setting decides whether a
// line's received quantity goes into stock as it is entered: with it on, the received quantity
// starts at the ordered one, and with it off, at 0. Stock is checked as a quantity and average
// pair: receiving q at price p into stock Q at average A gives (Q·A + q·p)/(Q + q). Grid rows read
// code, name, a blank column, price, ordered, received and amount, where amount is price times
// ordered.
class POFormTest : public qbtest::PurchasingWindowTest {
 protected:
  POFormTest() {
    // Pins now; a saved order's transDate and the printout's date come from it.
    ui.setNow(QDateTime(QDate(2024, 5, 10), QTime(10, 30)));
    registerProductWindows(ctx);  // the catalogue's picker and new-product editor
  }

  // Reads the stored settings, changes only inPO and writes them back. A line dialog built after
  // the change starts its received quantity from the new value.
  void setInPO(bool on) {
    SettingValues s = ctx.records.setting();
    s.inPO = on;
    ctx.records.storeSetting(s);
  }

  // Quick entry of a code with a quantity (Enter in `barcode`).
  static void enter(TPOForm& f, const QString& code, const QString& qty = "1") {
    f.quantity->setText(qty);
    f.barcode->setText(code);
    // The quantity is set first because the Enter handler takes it from the field. After an
    // accepted entry, the quantity field goes back to 1 and the code field clears.
    f.barcodeKeyPress();
  }

  // rowTexts gives every cell of row r; row 0 is the title row.
  static QStringList row(const TPOForm& f, int r) { return f.itemList->rowTexts(r); }

 public:
  // Equality compares both members exactly, so an average that is off by rounding fails the check.
  struct StockNow {
    double quantity, average;
    bool operator==(const StockNow&) const = default;
  };
  static StockNow stockOf(const dbReference<Product>& p) {
    const Product r = qbtest::fetch(p);
    return {r.totalQuantity, r.averagePrice};
  }

 protected:
};

// Found by gtest through argument-dependent lookup, so a failed comparison prints as, for example,
// "15 at 10".
void PrintTo(const POFormTest::StockNow& s, std::ostream* os) { *os << s.quantity << " at " << s.average; }

// Enter on a code of only spaces is taken as no code: the editor turns to its second page and the
// supplier number. Enter on an empty supplier number then moves on to save. The form is shown so
// that focus can move.
TEST_F(POFormTest, EnterInEmptyFieldsMovesOnToTheSupplierThenToSave) {
  TPOForm f(ctx);
  f.show();
  EXPECT_EQ(f.pages->currentIndex(), 0);
  // The editor opens on the code field of its first page.
  EXPECT_EQ(f.focusWidget(), f.barcode);
  f.barcode->setFocus();
  f.barcode->setText("   ");
  QTest::keyClick(f.barcode, Qt::Key_Return);
  EXPECT_EQ(f.pages->currentIndex(), 1);
  EXPECT_EQ(f.focusWidget(), f.supplierId);
  QTest::keyClick(f.supplierId, Qt::Key_Return);
  EXPECT_EQ(f.focusWidget(), f.saveButton);
  f.hide();
}

// With inPO on, a quick entry receives its whole quantity into stock at the product's purchase
// price: Tea, holding 10 at 9 with price 12, takes 5 more and ends at 15 at (90 + 60) / 15 = 10.
TEST_F(POFormTest, QuickEntryMergesAtThePurchasePriceAndReceivesOnlyWithInPO) {
  setInPO(true);
  const auto tea = qbtest::addStockProduct("A1", "Tea", 10, 9, 12);
  TPOForm f(ctx);
  enter(f, "A1", "5");
  ASSERT_EQ(f.itemList->rowCount(), 2);
  EXPECT_EQ(row(f, 1), QStringList({"A1", "Tea", "", "12.00", "5", "5", "60.00"}));
  EXPECT_EQ(stockOf(tea), (StockNow{15, 10}));  // 5 at 12 into 10 at 9
  EXPECT_EQ(f.remain->text(), "15");
  EXPECT_EQ(f.quantity->text(), "1");
  EXPECT_EQ(f.barcode->text(), "");

  // The same code at the purchase price merges; a line at another price gets a row of its own.
  enter(f, "A1", "3");
  ASSERT_EQ(f.itemList->rowCount(), 2);
  // Merged: ordered and received are 5 + 3 = 8, and the amount is 12 × 8 = 96.
  EXPECT_EQ(row(f, 1).mid(3), QStringList({"12.00", "8", "8", "96.00"}));
  // The dialog's line is priced at 11, so it becomes its own row; its received 0 leaves stock as
  // it was.
  ui.expectModal<TPIForm>(qb::mrOk, [tea](TPIForm& d) {
    d.showProduct(tea);
    d.price->setText("11");
    d.ordered->setText("2");
    d.quantity->setText("0");
  });
  f.insertItemButtonClick();
  ASSERT_EQ(f.itemList->rowCount(), 3);
  EXPECT_EQ(row(f, 2).mid(3), QStringList({"11.00", "2", "0", "22.00"}));
  // Ordered 8 + 2 = 10, amounts 96 + 22 = 118, and stock 15 + 3 = 18, with the dialog line adding
  // nothing.
  EXPECT_EQ(f.totalCount->text(), "10");
  EXPECT_EQ(f.totalAmount->text(), "118.00");
  EXPECT_EQ(stockOf(tea).quantity, 18);

  // With inPO off the line is ordered only: stock and average stay.
  setInPO(false);
  const StockNow before = stockOf(tea);
  enter(f, "A1", "4");
  // Merging 4 more raises ordered to 12, but received stays at 8 now that inPO is off.
  EXPECT_EQ(row(f, 1).mid(4, 2), QStringList({"12", "8"}));
  EXPECT_EQ(stockOf(tea), before);
}

// Quick entry adds only stock products and only whole quantities inside ±99,999.99. Each refusal
// returns focus to the field that was refused and stores nothing.
TEST_F(POFormTest, QuickEntryRefusesNonStockProductsAndQuantitiesThatAreNotWhole) {
  setInPO(true);
  const auto tea = qbtest::addStockProduct("A1", "Tea", 0, 0, 2);
  qbtest::addStockProduct("N1", "Service", 0, 0, 5, true);
  TPOForm f(ctx);
  ui.expectMessage("此貨品為非存貨類, 不能更改數量.");
  enter(f, "N1");
  EXPECT_EQ(f.itemList->rowCount(), 1);
  // The refused code stays in the field so it can be corrected.
  EXPECT_EQ(f.barcode->text(), "N1");

  // "1.5" adds no line (and the open order stays as it was).
  enter(f, "A1", "2");
  // Each refused entry leaves the order with only the A1 line from the entry above.
  for (const char* bad : {"1.5", "x", ""}) {
    ui.expectMessage("數量錯誤.");
    enter(f, "A1", bad);
    EXPECT_EQ(f.focusWidget(), f.quantity);
  }
  for (const char* big : {"100000", "99999999999999999999"}) {
    ui.expectMessage("數量必須在 -99,999.99 至 99,999.99 之間.");
    enter(f, "A1", big);
    EXPECT_EQ(f.focusWidget(), f.quantity);
  }
  // Stock is 0 plus the accepted 2, with a single stored line.
  EXPECT_EQ(f.itemList->rowCount(), 2);
  EXPECT_EQ(stockOf(tea).quantity, 2);
  EXPECT_EQ(qbtest::count<PurchaseItem>(), 1);

  // Enter in `quantity` takes any number and goes back to the code.
  f.quantity->setText("2.5");
  f.quantityKeyPress();
  EXPECT_EQ(f.focusWidget(), f.barcode);
  // A comma is not read as a decimal point here.
  f.quantity->setText("2,5");
  ui.expectMessage("數量錯誤.");
  f.quantityKeyPress();
  EXPECT_EQ(f.focusWidget(), f.quantity);
  f.quantity->setText("1e20");
  ui.expectMessage("數量必須在 -99,999.99 至 99,999.99 之間.");
  f.quantityKeyPress();
  EXPECT_EQ(f.focusWidget(), f.quantity);
}

// With inPO off, lines are only ordered. Stock then moves when a received quantity is changed in
// the line dialog, when a line is deleted, or when everything is received at once, each time by
// the line's own received quantity and price.
TEST_F(POFormTest, ChangingDeletingAndReceivingEverythingMoveStockByTheLine) {
  setInPO(false);
  const auto tea = qbtest::addStockProduct("A1", "Tea", 0, 3, 2);
  const auto rice = qbtest::addStockProduct("B1", "Rice", 4, 0, 7);
  TPOForm f(ctx);
  enter(f, "A1", "10");
  enter(f, "B1", "4");
  // 10 ordered, 4 received at 2 shows 20.
  f.itemList->selectCell(0, 1);
  // An existing line's dialog locks the product and the ordered quantity; only the price and the
  // received quantity can be changed.
  ui.expectModal<TPIForm>(qb::mrOk, [](TPIForm& d) {
    EXPECT_TRUE(d.selectProductButton->isHidden());
    EXPECT_FALSE(d.id->isEnabled());
    EXPECT_FALSE(d.ordered->isEnabled());
    EXPECT_EQ(d.id->text(), "A1");
    EXPECT_EQ(d.price->text(), "2.00");
    EXPECT_EQ(d.ordered->text(), "10");
    EXPECT_EQ(d.quantity->text(), "0");
    d.quantity->setText("4");
    d.YesActionExecute();
  });
  f.updateItemButtonClick();
  EXPECT_EQ(row(f, 1).mid(3), QStringList({"2.00", "10", "4", "20.00"}));
  // Tea had stock 0, so receiving 4 at 2 gives 4 at 2.
  EXPECT_EQ(stockOf(tea), (StockNow{4, 2}));
  EXPECT_EQ(f.remain->text(), "4");

  // A price change of a line not received, at stock 0, sets the average to the new price.
  setInPO(false);
  // Salt holds 0 at average 1. With stock 0 and nothing received, a new price of 6 becomes the
  // average at once.
  const auto salt = qbtest::addStockProduct("C1", "Salt", 0, 1, 5);
  enter(f, "C1", "1");
  // Column 0 of row 3 selects the Salt line.
  f.itemList->selectCell(0, 3);
  ui.expectModal<TPIForm>(qb::mrOk, [](TPIForm& d) {
    d.price->setText("6");
    d.YesActionExecute();
  });
  f.updateItemButtonClick();
  EXPECT_EQ(stockOf(salt), (StockNow{0, 6}));

  // Deleting asks with the product's name; "no" keeps the line.
  f.itemList->selectCell(0, 1);
  ui.expectYesNo("刪除貨品 'Tea' 嗎?", false);
  f.deleteItemButtonClick();
  // Still four rows: the title row and three lines.
  EXPECT_EQ(f.itemList->rowCount(), 4);
  ui.expectYesNo("刪除貨品 'Tea' 嗎?", true);
  f.deleteItemButtonClick();
  EXPECT_EQ(f.itemList->rowCount(), 3);
  EXPECT_EQ(stockOf(tea), (StockNow{0, 2}));  // received 4 at 2 out of stock 4
  EXPECT_EQ(row(f, 1)[0], "B1");
  // Rice 4 at 7 and Salt 1 at 6 remain, so the count is 4 + 1 = 5 and the amount is 28 + 6 = 34.
  EXPECT_EQ(f.totalCount->text(), "5");
  EXPECT_EQ(f.totalAmount->text(), "34.00");

  // Without a line selected nothing happens.
  f.itemList->setSelection({});
  f.updateItemButtonClick();
  f.deleteItemButtonClick();

  ui.expectYesNo("是否全數採購數量存入嗎?", false);
  f.inAllButtonClick();
  // Answering no receives nothing: Rice stays at its 4.
  EXPECT_EQ(stockOf(rice).quantity, 4);
  ui.expectYesNo("是否全數採購數量存入嗎?", true);
  f.inAllButtonClick();
  // Rice's 4 ordered come in at 7, giving (4 × 0 + 4 × 7) / 8 = 3.5. Its received column now
  // equals the ordered 4, and the amount, which is based on ordered, stays at 34.
  EXPECT_EQ(stockOf(rice), (StockNow{8, 3.5}));
  EXPECT_EQ(row(f, 1)[5], "4");
  EXPECT_EQ(f.totalAmount->text(), "34.00");
}

// An unknown code opens the product editor with the code as both number and name and the initial
// stock locked. Only a product saved under that very code becomes a line.
TEST_F(POFormTest, AnUnknownCodeCreatesTheProductAndAnotherNumberAsksAgain) {
  setInPO(true);
  const auto cat = qbtest::addProductCategory("Drinks", "D", 4);
  qbtest::addUnit("kg");
  TPOForm f(ctx);
  // Checks the prefill, then fills the editor as a stock product priced at 3 in the first category
  // and unit.
  auto fill = [](TProductForm& p, const QString& code, const QString& number) {
    EXPECT_EQ(p.id->text(), code);
    EXPECT_EQ(p.name->text(), code);
    EXPECT_FALSE(p.initStock->isEnabled());
    p.category->setCurrentIndex(0);
    p.unit->setCurrentIndex(0);
    p.noStock->setChecked(false);
    p.id->setText(number);
    p.purchasePrice->setText("3");
  };
  // Saved under the code itself: the line is added at once at its purchase price.
  ui.expectModal<TProductForm>(qb::mrOk, [fill](TProductForm& p) { fill(p, "X9", "X9"); });
  enter(f, "X9", "2");
  ASSERT_EQ(f.itemList->rowCount(), 2);
  EXPECT_EQ(row(f, 1).mid(0, 2), QStringList({"X9", "X9"}));
  EXPECT_EQ(row(f, 1).mid(3), QStringList({"3.00", "2", "2", "6.00"}));
  // Saving the new product took the Drinks category's next number, moving its count from 4 to 5.
  EXPECT_EQ(qbtest::fetch(cat).count, 5);

  // Under another number: the code is still unknown and the editor opens again; a taken number
  // shows it again too; Esc gives up.
  ui.expectModal<TProductForm>(qb::mrOk, [fill](TProductForm& p) { fill(p, "Z7", "Y1"); });
  // The second editor shows Y1 again, now a stored number, so its save is refused; a third editor
  // then opens and is cancelled.
  ui.expectModal<TProductForm>(qb::mrOk, [](TProductForm& p) { p.id->setText("Y1"); });
  ui.expectMessage("貨品編號已存在.");
  ui.expectModal<TProductForm>(qb::mrCancel);
  ui.expectMessage("找不到貨品條碼錯誤.");
  // After the cancel, the code is reported as not found and stays in the field; only X9 and Y1
  // exist.
  enter(f, "Z7");
  EXPECT_EQ(f.itemList->rowCount(), 2);
  EXPECT_EQ(qbtest::count<Product>(), 2);
  EXPECT_EQ(f.barcode->text(), "Z7");

  // A code with a character no stored number holds is unknown too: the editor the product would
  // be saved in refuses it by name.
  ui.expectModal<TProductForm>(qb::mrCancel, [fill](TProductForm& p) {
    // The character cannot be stored, so the editor's own save refuses it and stays open with
    // mrNone; the scripted mrCancel then closes it.
    fill(p, "X9😀", "X9😀");
    p.saveActionExecute();
    EXPECT_EQ(p.modalResult(), qb::mrNone);
  });
  ui.expectMessage("「😀」不能儲存.");
  ui.expectMessage("找不到貨品條碼錯誤.");
  enter(f, "X9😀");
  EXPECT_EQ(f.itemList->rowCount(), 2);
  EXPECT_EQ(qbtest::count<Product>(), 2);
}

// Cancelling the editor undoes everything it did since opening: the stock and average of received
// lines, the product and supplier it created, and the numbers their categories handed out.
TEST_F(POFormTest, CancelRestoresStockAveragesCountsAndRemovesWhatWasCreated) {
  setInPO(true);
  // The cancel must bring back 1.2345678 exactly, since StockNow compares with ==.
  const auto tea = qbtest::addStockProduct("A1", "Tea", 3, 1.2345678, 7.5);
  const auto pcat = qbtest::addProductCategory("Drinks", "D", 4);
  qbtest::addUnit("kg");
  SupplierCategory sc;
  sc.name = "Farms";
  sc.initString = "F";
  sc.count = 2;
  const auto scat = insertRecord(sc);
  ctx.commit();
  const StockNow before = stockOf(tea);

  TPOForm f(ctx);
  // The edits run inside the modal loop started by showModal below, so the cancel ends that loop
  // with mrCancel.
  ui.expectModal<TPOForm>(qb::mrCancel, [this, tea, before](TPOForm& e) {
    enter(e, "A1", "4");
    ui.expectModal<TProductForm>(qb::mrOk, [](TProductForm& p) {
      p.category->setCurrentIndex(0);
      p.unit->setCurrentIndex(0);
      p.noStock->setChecked(false);
      p.id->setText("NEW");
      p.purchasePrice->setText("2");
    });
    enter(e, "NEW", "3");
    ui.expectModal<TSupplierForm>(qb::mrOk, [](TSupplierForm& s) {
      s.category->setCurrentIndex(0);
      s.categoryChange();
      s.name->setText("Mill");
    });
    e.addSupplierButtonClick();
    EXPECT_EQ(e.supplier->text(), "Mill");
    EXPECT_EQ(e.itemList->rowCount(), 3);
    EXPECT_NE(stockOf(tea), before);
    e.cancelActionExecute();
  });
  EXPECT_EQ(f.showModal(), qb::mrCancel);
  EXPECT_EQ(stockOf(tea), before);
  EXPECT_EQ(qbtest::count<Product>(), 1);
  // Neither Mill nor its number survives: there are no suppliers, Farms is back at 2, and the
  // product category is back at 4.
  EXPECT_EQ(qbtest::count<Supplier>(), 0);
  EXPECT_EQ(qbtest::count<PurchaseItem>(), 0);
  EXPECT_EQ(qbtest::fetch(pcat).count, 4);
  EXPECT_EQ(qbtest::fetch(scat).count, 2);
  // The editor's grid is emptied too, leaving only the title row.
  EXPECT_EQ(f.itemList->rowCount(), 1);
}

// A rollback of the open transaction under the editor removes its lines from the grid along with
// their stock. The save then finds no lines, and the editor ends as cancelled even though the
// script answered mrOk.
TEST_F(POFormTest, ARollbackUnderTheEditorClosesItAsCancelled) {
  setInPO(true);
  const auto tea = qbtest::addStockProduct("A1", "Tea", 3, 2, 7);
  ctx.commit();
  TPOForm f(ctx);
  f.id->setText("5");
  ui.expectModal<TPOForm>(qb::mrOk, [this](TPOForm& e) {
    enter(e, "A1", "4");
    ctx.rollback();  // a failed handler rolled the transaction back
    EXPECT_EQ(e.itemList->rowCount(), 1);
    ui.expectMessage("最少要輸入一個採購貨品");
    e.saveActionExecute();
  });
  EXPECT_EQ(f.showModal(), qb::mrCancel);
  // Stock is back at 3 at 2, with the 4 received at 7 undone.
  EXPECT_EQ(stockOf(tea), (StockNow{3, 2}));
  EXPECT_EQ(qbtest::count<PurchaseItem>(), 0);
}

// Save checks the order number first and then that the order has a line. Only a whole number
// passes, so "007" is read as 7, while 2147483648, one above the largest 32-bit int, is refused.
TEST_F(POFormTest, SaveChecksTheNumberAndTheLinesAndHandsTheOrderOver) {
  setInPO(false);
  qbtest::addStockProduct("A1", "Tea", 0, 0, 2);
  const auto farm = qbtest::addSupplier("S1", "Farm");
  TPOForm f(ctx);
  ui.expectModal<TPOForm>(qb::mrOk, [this](TPOForm& e) {
    for (const char* bad : {"", "  ", "1.5", "2147483648", "12a"}) {
      e.id->setText(bad);
      ui.expectMessage("編號錯誤");
      e.saveActionExecute();
      // orderSaved stays false after each refusal.
      EXPECT_FALSE(e.orderSaved);
    }
    e.id->setText("007");
    ui.expectMessage("最少要輸入一個採購貨品");
    e.saveActionExecute();
    enter(e, "A1", "3");
    e.supplierId->setText("S1");
    e.supplierIdKeyPress();
    // The remark's line break is stored as CR LF.
    e.remark->setPlainText("first\nsecond");
    e.saveActionExecute();
    EXPECT_TRUE(e.orderSaved);
  });
  ASSERT_EQ(f.showModal(), qb::mrOk);
  // orderNumber gives the parsed 7, and storeOrder then fills the record from the closed editor.
  EXPECT_EQ(f.orderNumber(), 7);
  PurchaseOrder rec;
  ASSERT_TRUE(f.storeOrder(rec));
  EXPECT_EQ(rec.id, 7);
  EXPECT_EQ(rec.supplier, farm);
  EXPECT_STREQ(rec.remark, "first\r\nsecond");
  EXPECT_EQ(rec.transDate.stamp, QDateTime(QDate(2024, 5, 10), QTime(10, 30)).toSecsSinceEpoch());
  ASSERT_EQ(rec.purchaseItems.length(), 1u);
  EXPECT_EQ(qbtest::fetch(rec.purchaseItems[0]).ordered, 3);
  EXPECT_EQ(qbtest::count<PurchaseItem>(), 1);  // the save rolled nothing back
  // Saving also stored the grid's column widths under the grid's code, one per column.
  EXPECT_EQ(ctx.records.colWidths(TPOForm::kGridCode),
            (std::vector<int>{1, 80, 300, 60, 70, 60, 60, 80}));

  // The list refuses the number: shown again, the lines stay; storeOrder checks too.
  f.id->setText("2147483648");
  ui.expectMessage("編號錯誤");
  // storeOrder repeats the number check on its own, so a number changed after the save is refused
  // with the same message.
  EXPECT_FALSE(f.storeOrder(rec));
}

// A supplier number entered with Enter fills the order's supplier and contact fields. A removed
// supplier and any unknown number are refused, and the earlier supplier stays in place.
TEST_F(POFormTest, SupplierByNumberPickerAndRemovedOnes) {
  Supplier s;
  s.id = "S1";
  s.name = "Farm";
  s.person = "Ann";
  s.telephone = "123";
  s.address1 = "1 Road";
  s.address2 = "East";
  s.address3 = "Town";
  s.address4 = "Land";
  const auto farm = insertRecord(s);
  s.id = "S2";
  s.name = "Gone";
  s.removed = true;
  insertRecord(s);
  TPOForm f(ctx);
  f.supplierId->setText("S1");
  f.supplierIdKeyPress();
  EXPECT_EQ(f.orderSupplier, farm);
  EXPECT_EQ(f.supplier->text(), "Farm");
  EXPECT_EQ(f.person->text(), "Ann");
  EXPECT_EQ(f.telephone->text(), "123");
  EXPECT_EQ(f.address->toPlainText(), "1 Road East\nTown Land");

  ui.expectMessage("供應商編號 'S2' 己被刪除, 不能採購.");
  f.supplierId->setText("S2");
  f.supplierIdKeyPress();
  EXPECT_EQ(f.orderSupplier, farm);

  // Numbers containing a quote, or a character that no stored number holds, are simply unknown.
  for (const char* unknown : {"S9", "S1' or id<>'", "S1😀"}) {
    ui.expectMessage("採購編號錯誤.");
    f.supplierId->setText(unknown);
    f.supplierIdKeyPress();
  }
  EXPECT_EQ(f.orderSupplier, farm);

  // The supplier picker opens in picker mode; cancelling it changes nothing.
  ui.expectModal<TSupplierListForm>(qb::mrCancel, [](TSupplierListForm& l) { EXPECT_TRUE(l.pickerMode()); });
  f.selectButtonClick();
  EXPECT_EQ(f.orderSupplier, farm);
}

// Loading a stored order shows its number, date, supplier and lines, with totals to two decimals:
// 10 + 2 = 12 ordered, and 10 × 1.1 + 2 × 0.05 = 11.10.
TEST_F(POFormTest, AnExistingOrderLoadsAndItsTotalsFollowTheLines) {
  setInPO(false);
  const auto tea = qbtest::addStockProduct("A1", "Tea", 0, 0, 2);
  const auto farm = qbtest::addSupplier("S1", "Farm");
  // The date is built from seconds so that the saved transDate can be compared to the second
  // below.
  const auto order = qbtest::addPurchase({.id = 42,
                                          .date = dbDateTime(static_cast<int4>(
                                              QDateTime(QDate(2024, 3, 1), QTime(9, 15)).toSecsSinceEpoch())),
                                          .lines = {{tea, 10, 0, 1.1f}, {tea, 2, 0, 0.05f}},
                                          .supplier = farm});
  TPOForm f(ctx);
  f.showOrder(order);
  EXPECT_EQ(f.editedOrder, order);
  EXPECT_EQ(f.id->text(), "42");
  EXPECT_EQ(f.transDate->date(), QDate(2024, 3, 1));
  EXPECT_EQ(f.supplier->text(), "Farm");
  ASSERT_EQ(f.itemList->rowCount(), 3);
  EXPECT_EQ(f.totalCount->text(), "12.00");
  EXPECT_EQ(f.totalAmount->text(), "11.10");

  // Each change sums the lines again: 0.05 x 2 is 0.10 however often the shown total rounds.
  enter(f, "A1", "1");
  // After a change, the total count shows as a whole number: 12 + 1 = 13.
  EXPECT_EQ(f.totalCount->text(), "13");
  // Each pass reopens the line dialog on the 0.05 line and accepts it unchanged.
  for (int i = 0; i < 3; ++i) {
    f.itemList->selectCell(0, 2);
    ui.expectModal<TPIForm>(qb::mrOk, [](TPIForm& d) { d.YesActionExecute(); });
    f.updateItemButtonClick();
  }
  // 11.10 plus the new line's 1 × 2 gives 13.10.
  EXPECT_EQ(f.totalAmount->text(), "13.10");
  PurchaseOrder rec = qbtest::fetch(order);
  ui.expectModal<TPOForm>(qb::mrOk, [](TPOForm& e) { e.saveActionExecute(); });
  ASSERT_EQ(f.showModal(), qb::mrOk);
  ASSERT_TRUE(f.storeOrder(rec));
  EXPECT_EQ(rec.purchaseItems.length(), 3u);
  // Saving an existing order keeps its stored date instead of taking the pinned now.
  EXPECT_EQ(rec.transDate.stamp, QDateTime(QDate(2024, 3, 1), QTime(9, 15)).toSecsSinceEpoch());
}

// The printout, sent through the preview to a PDF file, carries the heading, the order's number,
// date, supplier and totals, its product lines and the remark lines.
TEST_F(POFormTest, PrintShowsTheHeaderLinesTheLinesAndTheRemark) {
  setInPO(true);
  qbtest::addStockProduct("A1", "Tea", 0, 0, 2);
  qbtest::addSupplier("S1", "Farm");
  TPOForm f(ctx);
  f.id->setText("7");
  enter(f, "A1", "3");
  f.supplierId->setText("S1");
  f.supplierIdKeyPress();
  f.remark->setPlainText("call first\nback door");
  const QString pdf = QDir::current().absoluteFilePath("order.pdf");
  // printToFile points the preview at a file before the print button is pressed, so the output can
  // be read back as text.
  ui.expectModal<TPrintPreviewForm>(qb::mrCancel, [pdf](TPrintPreviewForm& p) {
    p.printToFile(pdf);
    p.printButtonClick();
  });
  f.printActionExecute();
  const QString text = qbtest::pdfText(pdf);
  EXPECT_TRUE(text.contains("Shop")) << text.toStdString();
  EXPECT_TRUE(text.contains("採購貨品表格"));
  EXPECT_TRUE(text.contains("日期: 2024/05/10")) << text.toStdString();
  EXPECT_TRUE(text.contains("採購編號: 7"));
  EXPECT_TRUE(text.contains("供應商: Farm"));
  EXPECT_TRUE(text.contains("總數量: 3"));
  // 3 at the purchase price of 2 gives 6.00.
  EXPECT_TRUE(text.contains("總金額: 6.00"));
  EXPECT_TRUE(text.contains("Tea"));
  EXPECT_TRUE(text.contains("備註:"));
  EXPECT_TRUE(text.contains("call first"));
  EXPECT_TRUE(text.contains("back door"));
}

// ---- the purchase-line dialog

TEST_F(POFormTest, TheLineDialogOpensThePickerAndRefusesWithoutAProduct) {
  // The dialog gets its product picker through productPicker; with no product chosen, its accept
  // refuses and the dialog stays open.
  setInPO(true);
  TProductListForm picker(ctx);
  picker.actionPanel->hide();
  TPIForm d(ctx);
  d.productPicker = &picker;
  EXPECT_EQ(d.quantity->text(), "1");  // inPO: received starts at the ordered quantity
  ui.expectModal<TProductListForm>(qb::mrCancel);
  d.show();  // the picker opens at once
  d.hide();
  ui.expectMessage("未選擇貨品");
  d.YesActionExecute();
  EXPECT_EQ(d.modalResult(), 0);

  setInPO(false);
  TPIForm off(ctx);
  EXPECT_EQ(off.quantity->text(), "0");
}

// Each row of the table holds one invalid field and names the field that should take focus. The
// last two rows show that a negative price with ordered and received both 0 is accepted.
TEST_F(POFormTest, TheLineDialogChecksItsNumbersInOrder) {
  setInPO(true);
  const auto tea = qbtest::addStockProduct("A1", "Tea", 0, 0, 2.5);
  qbtest::addStockProduct("B1", "Rice", 0, 0, 4);
  TPIForm d(ctx);
  d.id->setText("A1");
  d.idKeyPress();
  // Enter on a known number fills the name and purchase price and moves focus on to ordered.
  EXPECT_EQ(d.chosenProduct, tea);
  EXPECT_EQ(d.name->text(), "Tea");
  EXPECT_EQ(d.price->text(), "2.50");
  EXPECT_EQ(d.focusWidget(), d.ordered);

  // Received follows ordered on Enter in `ordered`.
  d.ordered->setText("6");
  d.orderedKeyPress();
  // Received copies ordered, 6, on Enter there.
  EXPECT_EQ(d.quantity->text(), "6");
  EXPECT_EQ(d.focusWidget(), d.quantity);
  // quantityKeyDown moves focus on to the price.
  d.quantityKeyDown();
  EXPECT_EQ(d.focusWidget(), d.price);

  struct Case {
    const char* price;
    const char* ordered;
    const char* received;
    const char* message;  // nullptr: accepted
    // A pointer to the TPIForm member that should hold focus after the refusal; d.*c.focus reads
    // that member from the dialog.
    TALEdit* TPIForm::*focus;
  } cases[] = {
      {"x", "6", "6", "單價必須是數值.", &TPIForm::price},
      {"1,000", "6", "6", "單價必須是數值.", &TPIForm::price},
      {"2", "6", "", "數量必須是數值.", &TPIForm::quantity},
      {"2", "6", "-1", "存入數量必須是正數.", &TPIForm::quantity},
      {"2", "abc", "1", "數量必須是數值.", &TPIForm::ordered},
      {"2", "1e39", "1", "採購數量必須在 -99,999.99 至 99,999.99 之間.", &TPIForm::ordered},
      {"100000", "6", "6", "單價必須在 -99,999.99 至 99,999.99 之間.", &TPIForm::price},
      {"2", "6", "100000", "存入數量必須在 -99,999.99 至 99,999.99 之間.", &TPIForm::quantity},
      {"2", "-2", "0", "採購數量必須是正數.", &TPIForm::ordered},
      {"2", "6", "6.5", "存入數量不能大過採購數量.", &TPIForm::quantity},
      {"2", "6", "6", nullptr, nullptr},
      {"-2", "0", "0", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message ? c.message : "accepted");
    // An accepted row sets mrOk, so each row starts again from mrNone.
    d.setModalResult(qb::mrNone);
    d.price->setText(c.price);
    d.ordered->setText(c.ordered);
    d.quantity->setText(c.received);
    if (c.message) ui.expectMessage(c.message);
    d.YesActionExecute();
    EXPECT_EQ(d.modalResult(), c.message ? qb::mrNone : qb::mrOk);
    if (c.focus) {
      EXPECT_EQ(d.focusWidget(), d.*c.focus);
    }
  }

  // An unknown number after a choice clears it: F4 then has no product, also when the number was
  // only typed.
  d.setModalResult(qb::mrNone);
  d.id->setText("ZZ");
  d.idKeyPress();
  EXPECT_EQ(d.chosenProduct.getOid(), 0u);
  EXPECT_EQ(d.name->text(), "");
  ui.expectMessage("未選擇貨品");
  d.YesActionExecute();
  d.id->setText("A1");
  d.idKeyPress();
  d.id->setText("B1' or id<>'");
  ui.expectMessage("未選擇貨品");
  d.YesActionExecute();
  EXPECT_EQ(d.modalResult(), qb::mrNone);
  d.id->setText("B1");
  // B1 is found as Rice at accept time, and the received 7 is then checked against the ordered 0
  // left by the last table row.
  ui.expectMessage("存入數量不能大過採購數量.");  // looked up first: Rice, then the old numbers
  d.quantity->setText("7");
  d.YesActionExecute();
  EXPECT_EQ(d.name->text(), "Rice");

  // NoAction closes the dialog as cancelled.
  d.NoActionExecute();
  EXPECT_EQ(d.modalResult(), qb::mrCancel);
}

}  // namespace
