// Customer and supplier editors and lists under the offscreen platform, answered by the script.

#include <gtest/gtest.h>

#include <QDir>
#include <QTest>

#include "shell/kit/category_form.h"
#include "platform/modal_result.h"
#include "platform/rollback_hook.h"
#include "purchasing/window/partner_form.h"
#include "purchasing/window/partner_list_form.h"
#include "purchasing/partners.h"
#include "purchasing/window/purchasing_windows.h"
#include "shell/vex_excel.h"
#include "window_fixture.h"

namespace {

// Exercises the customer and supplier editors, their lists and the category dialog through the
// fixture's scripted interface. Each ui.expect call scripts the answer to a dialog, message or
// question that the next action raises, so expectations are set before that action, in the order
// they are met, nested dialogs included. The constructor pins the clock, so expiry dates derived
// from a category's day count are fixed values. Helpers write categories and customers straight
// into the store, and most tests commit that setup before opening a form. List contents are read
// back from the grid, whose row 0 holds the titles.
class PartnerWindows : public qbtest::PurchasingWindowTest {
 protected:
  // Every expiry check counts from this fixed now: a 30-day category gives an expiry 30 days on at
  // 10:00, and a 365-day one gives the same day and time a year later.
  PartnerWindows() { ui.setNow(QDateTime(QDate(2024, 5, 10), QTime(10, 0))); }

  // Inserts a customer category without committing it. count is the next automatic number and is
  // appended to the prefix, so prefix "M" with count 3 proposes M3. An expireDay of 0 makes the
  // membership never expire.
  static dbReference<CustomerCategory> customerCategory(const char* name, const char* prefix, int count,
                                                        int expireDay = 0, int discount = 0) {
    CustomerCategory c;
    c.name = name;
    c.initString = prefix;
    c.count = count;
    c.expireDay = static_cast<int2>(expireDay);
    c.discount = static_cast<int1>(discount);
    return insertRecord(c);
  }
  // Inserts a customer whose stored expiry is a fixed past time; later checks compare against it
  // to show whether a change of category renewed it.
  static dbReference<Customer> customer(const char* id, const char* name, dbReference<CustomerCategory> cat,
                                        double mark = 0) {
    Customer c;
    c.id = id;
    c.name = name;
    c.category = cat;
    c.mark = mark;
    c.expireDate = dbDateTime(2024, 1, 1, 8, 0, 0);
    return insertRecord(c);
  }
  // Row texts of column `col` below the titles.
  static QStringList column(const TPartnerListForm& list, int col) {
    QStringList out;
    // cell takes the column first and the row second; a list with only the title row gives an
    // empty result.
    for (int r = 1; r < list.grid->rowCount(); ++r) out << list.grid->cell(col, r);
    return out;
  }
};

// The category's count is the number the editor proposes: 7 with an empty prefix shows as "7".
// Each successful insert adds one to it, whether the proposed number was kept or another was
// typed.
TEST_F(PartnerWindows, AutomaticNumberAndCountFollowEachInsert) {
  const auto members = customerCategory("Members", "", 7, 30, 5);
  TCustomerListForm list(ctx);
  list.category->setCurrentIndex(1);  // the filter shows Members: the editor starts with it
  // The lambda plays the user in the customer editor that the list opens; once it returns, the
  // editor ends with the scripted mrOk.
  ui.expectModal<TCustomerForm>(qb::mrOk, [](TCustomerForm& f) {
    EXPECT_EQ(f.id->text(), "7");
    EXPECT_EQ(f.discount->text(), "5");
    EXPECT_EQ(f.expiry(), QDateTime(QDate(2024, 6, 9), QTime(10, 0)));
    f.name->setText("Ann");
    f.saveActionExecute();
  });
  list.insertActionExecute();
  // The first insert moved the count from 7 to 8, so the next editor proposes 8.
  EXPECT_EQ(qbtest::fetch(members).count, 8);
  EXPECT_EQ(column(list, 2), QStringList({"7"}));

  // A number typed by hand raises the count too.
  ui.expectModal<TCustomerForm>(qb::mrOk, [](TCustomerForm& f) {
    EXPECT_EQ(f.id->text(), "8");
    f.id->setText("VIP1");
    f.name->setText("Bob");
    f.saveActionExecute();
  });
  list.insertActionExecute();
  // The hand-typed VIP1 still moved the count from 8 to 9, and the list shows both numbers in
  // insert order.
  EXPECT_EQ(qbtest::fetch(members).count, 9);
  EXPECT_EQ(column(list, 2), QStringList({"7", "VIP1"}));
}

// A number that is already stored is refused after the editor closes: the list shows the duplicate
// message and reopens the editor with what was typed.
TEST_F(PartnerWindows, TakenNumberComesBackWithTheCountKept) {
  const auto members = customerCategory("Members", "", 7);
  customer("7", "Old", members);
  session.commit();
  TCustomerListForm list(ctx);
  list.category->setCurrentIndex(1);
  // This lambda only types the name; the scripted mrOk closes the editor with the proposed 7,
  // which the list then finds taken.
  ui.expectModal<TCustomerForm>(qb::mrOk, [](TCustomerForm& f) { f.name->setText("Ann"); });
  ui.expectMessage("客戶編號已存在");
  // The reopened editor keeps both the proposed number and the typed name; cancelling it ends the
  // insert with nothing stored.
  ui.expectModal<TCustomerForm>(qb::mrCancel, [](TCustomerForm& f) {
    EXPECT_EQ(f.id->text(), "7");
    EXPECT_EQ(f.name->text(), "Ann");
  });
  list.insertActionExecute();
  // Still 7 and still one customer: an insert that was refused and then cancelled takes no number.
  EXPECT_EQ(qbtest::fetch(members).count, 7);
  EXPECT_EQ(qbtest::count<Customer>(), 1);
}

// The spending value is shown with two decimals. A value that is not a number sends the edit back
// to the editor with every field as typed, including the fields that were valid.
TEST_F(PartnerWindows, SpendingValueIsCheckedAndKeptAsTyped) {
  const auto members = customerCategory("Members", "M", 1);
  const auto ann = customer("M1", "Ann", members, 1000);
  session.commit();
  TCustomerListForm list(ctx);
  ASSERT_EQ(column(list, 6), QStringList({"1000.00"}));
  ui.expectModal<TCustomerForm>(qb::mrOk, [](TCustomerForm& f) {
    EXPECT_EQ(f.mark->text(), "1000.00");
    f.mark->setText("abc");
    f.telephone->setText("555");
  });
  // This message comes after the first editor closes with "abc"; the second editor then shows the
  // user's texts again rather than the stored ones.
  ui.expectMessage("總值分錯誤.");
  ui.expectModal<TCustomerForm>(qb::mrOk, [](TCustomerForm& f) {
    EXPECT_EQ(f.mark->text(), "abc");
    EXPECT_EQ(f.telephone->text(), "555");
    f.mark->setText("1000.00");
  });
  list.updateActionExecute();
  // The update stored the corrected 1000 and the telephone from the first attempt, and it left the
  // expiry at its stored value.
  const Customer after = qbtest::fetch(ann);
  EXPECT_EQ(after.mark, 1000);
  EXPECT_STREQ(after.telephone, "555");
  EXPECT_EQ(after.expireDate.stamp, dbDateTime(2024, 1, 1, 8, 0, 0).stamp);  // no category chosen: kept

  // The editor's save refuses a value that is no number or beyond the balances' limit before it
  // closes.
  TCustomerForm f(ctx);
  f.showCustomer(ann);
  // Each case pairs one invalid text with the message it raises: "abc" is no number, and 1e20 lies
  // beyond the ±9,999,999,999.99 limit. The save keeps the editor open with mrNone and leaves the
  // text untouched.
  struct Case {
    const char* typed;
    const char* message;
  } cases[] = {{"abc", "總值分錯誤."}, {"1e20", "總值分必須在 -9,999,999,999.99 至 9,999,999,999.99 之間."}};
  for (const Case& c : cases) {
    f.mark->setText(c.typed);
    ui.expectMessage(c.message);
    f.saveActionExecute();
    EXPECT_EQ(f.modalResult(), qb::mrNone) << c.typed;
    EXPECT_EQ(f.mark->text(), c.typed);
  }
  // The limit itself, typed with thousands separators, is accepted, so the bound is inclusive and
  // commas are read as grouping.
  f.mark->setText("9,999,999,999.99");
  f.saveActionExecute();
  EXPECT_EQ(f.modalResult(), qb::mrOk);
}

// A stored customer's expiry changes only when a category is chosen in the editor. Category
// dialogs that change nothing leave the expiry, the number and the selection alone.
TEST_F(PartnerWindows, OnlyAChosenCategoryRenewsTheExpiry) {
  const auto yearly = customerCategory("Year", "Y", 1, 365);
  const auto lifetime = customerCategory("Life", "L", 1, 0);
  const auto ann = customer("Y1", "Ann", yearly);
  TCustomerForm f(ctx);
  f.showCustomer(ann);
  const QDateTime stored(QDate(2024, 1, 1), QTime(8, 0));
  EXPECT_EQ(f.expiry(), stored);

  // A cancelled dialog, a "no" and a refused deletion leave everything as it was.
  ui.expectModal<TCategoryForm>(qb::mrCancel);
  f.editCatClick();
  // Answering no keeps the category; answering yes below still fails, because Ann uses Year.
  ui.expectYesNo("刪除這個類別?", false);
  f.deleteCatClick();
  ui.expectYesNo("刪除這個類別?", true);
  ui.expectMessage("還有客戶使用這類別, 不能刪除.");
  f.deleteCatClick();
  EXPECT_EQ(f.expiry(), stored);
  EXPECT_EQ(f.category->currentText(), "Year");
  EXPECT_EQ(f.id->text(), "Y1");

  // Choosing the category again renews it from now; the number of a stored customer stays.
  f.category->setCurrentIndex(0);
  f.categoryChange();
  // Year has 365 days, so choosing it again renews the expiry from the pinned now to the same day
  // and time a year later, replacing the stored past expiry.
  EXPECT_EQ(f.expiry(), QDateTime(QDate(2025, 5, 10), QTime(10, 0)));
  EXPECT_EQ(f.id->text(), "Y1");
  EXPECT_FALSE(f.expire->isHidden());

  // A membership that never expires hides the panel.
  f.category->setCurrentIndex(1);
  f.categoryChange();
  EXPECT_TRUE(f.expire->isHidden());
  // Lifetime's count is still 1: choosing a category for a stored customer renews the expiry but
  // takes no number from it.
  EXPECT_EQ(qbtest::fetch(lifetime).count, 1);
}

// Any sale on record blocks a customer's deletion, a cancelled sale included. The Excel export has
// the spending value in column 6, the expiry in column 7 and the remark in column 9, with column
// 10 empty.
TEST_F(PartnerWindows, CancelledSalesBlockDeletionAndTheExportAddsThreeColumns) {
  const auto lifetime = customerCategory("Life", "L", 1, 0);
  const auto yearly = customerCategory("Year", "Y", 1, 365);
  const auto ann = customer("L1", "Ann", lifetime);
  customer("Y1", "Bob", yearly);
  qbtest::addSale({.cancel = true, .customer = ann});
  session.commit();
  TCustomerListForm list(ctx);
  // The first data row, L1, is current when the list opens, so the deletion asks about it.
  ui.expectYesNo("刪除客戶編號 'L1' 嗎?", true);
  ui.expectMessage("客戶有銷售記錄, 不能刪除.");
  list.deleteActionExecute();
  EXPECT_EQ(qbtest::count<Customer>(), 2);

  const QString file = QDir::current().filePath("customers.xlsx");
  ui.expectFile(qb::FileChoice::Save, file);
  // Answers no to the question asked once the file is written, whatever its text.
  ui.expectYesNo(false);
  list.exportActionExecute();
  TVexExcel book(file);
  // cellText takes the column and then the row. Row 1 holds the titles, and rows 2 and 3 hold L1
  // and Y1 in list order.
  EXPECT_EQ(book.cellText(6, 1), "總值分");
  EXPECT_EQ(book.cellText(7, 1), "到期日期");
  EXPECT_EQ(book.cellText(9, 1), "備註");
  EXPECT_EQ(book.cellText(10, 1), "");
  EXPECT_EQ(book.cellText(7, 2), "");            // Life never expires
  EXPECT_EQ(book.cellText(7, 3), "2024/01/01");  // Year does

  // Without orders the customer goes.
  list.grid->selectCell(1, 2);
  ui.expectYesNo("刪除客戶編號 'Y1' 嗎?", true);
  list.deleteActionExecute();
  EXPECT_EQ(qbtest::count<Customer>(), 1);
}

// The exception box rolls the open transaction back under the editors: a category removed in it
// is back, and the one chosen since is still what a save stores, not the one now at its place.
TEST_F(PartnerWindows, ARollbackUnderTheEditorsKeepsTheChosenCategory) {
  // Three customer and three supplier categories share the names A, B and C, so the same steps can
  // run against both editors.
  for (const char* name : {"A", "B", "C"}) {
    customerCategory(name, "", 1);
    SupplierCategory s;
    s.name = name;
    s.initString = "";
    insertRecord(s);
  }
  session.commit();
  // Routes the exception box's rollback to the test's context, so rollbackOpenTransaction undoes
  // the uncommitted deletion made in the editor.
  qb::setRollbackHook([this] { ctx.rollback(); });
  TCustomerForm customerEditor(ctx);
  TSupplierForm supplierEditor(ctx);
  // A removed, C chosen, the transaction rolled back.
  auto underRollback = [&](TPartnerForm& editor) {
    editor.category->setCurrentIndex(0);
    ui.expectYesNo("刪除這個類別?", true);
    editor.deleteCatClick();
    editor.category->setCurrentIndex(editor.category->findText("C"));
    ASSERT_TRUE(qb::rollbackOpenTransaction());
    EXPECT_EQ(editor.category->count(), 3) << "A is back in the list";
    EXPECT_EQ(editor.category->currentText(), "C");
    editor.name->setText("Ann");
    editor.id->setText("X1");
  };
  underRollback(customerEditor);
  Customer c;
  // The category reference that storeCustomer fills in must resolve to C.
  ASSERT_TRUE(customerEditor.storeCustomer(c));
  EXPECT_STREQ(qbtest::fetch(c.category).name, "C");
  underRollback(supplierEditor);
  Supplier s;
  ASSERT_TRUE(supplierEditor.storeSupplier(s));
  EXPECT_STREQ(qbtest::fetch(s.category).name, "C");
}

// Only a full web address and an e-mail address with an @ reach the platform's open call. A bare
// scheme, a scheme padded with spaces, file and javascript addresses, an empty field and an
// address without @ open nothing in either editor.
TEST_F(PartnerWindows, LinksOpenOnlyWebAndMailAddresses) {
  TCustomerForm c(ctx);
  TSupplierForm s(ctx);
  for (const char* typed : {"http://", "  http://  ", "file:///etc/passwd", "javascript:alert(1)", ""}) {
    c.website->setText(typed);
    c.websiteButtonClick();
    s.website->setText(typed);
    s.websiteButtonClick();
  }
  c.email->setText("no-at-sign");
  c.mailButtonClick();
  EXPECT_TRUE(ui.shellOpens().empty());
  c.website->setText("https://shop.example/");
  c.websiteButtonClick();
  c.email->setText("ann@shop.example");
  c.mailButtonClick();
  // shellOpens records each address handed to the platform; the e-mail address goes out with a
  // mailto: prefix added.
  ASSERT_EQ(ui.shellOpens().size(), 2u);
  EXPECT_EQ(ui.shellOpens()[0].toString(), "https://shop.example/");
  EXPECT_EQ(ui.shellOpens()[1].toString(), "mailto:ann@shop.example");
}

// F4 in the supplier list deletes the current supplier, and, as with customers, a supplier with
// any purchase, cancelled or not, stays. The supplier export holds six columns, with column 6
// being the e-mail address.
TEST_F(PartnerWindows, SupplierListF4DeletesAndTheExportHasSixColumns) {
  const auto farm = qbtest::addSupplier("S1", "Farm");
  qbtest::addSupplier("S2", "Mill");
  qbtest::addPurchase({.cancel = true, .supplier = farm});
  session.commit();
  TSupplierListForm list(ctx);
  // The key click reaches the list's shortcut only when the list is the active window, hence show,
  // activate and the wait before sending F4.
  list.show();
  list.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&list));
  ui.expectYesNo("刪除供應商編號 'S1' 嗎?", true);
  ui.expectMessage("有這供應商採購記錄, 不能刪除.");
  QTest::keyClick(&list, Qt::Key_F4);
  EXPECT_EQ(qbtest::count<Supplier>(), 2);

  const QString file = QDir::current().filePath("suppliers.xlsx");
  ui.expectFile(qb::FileChoice::Save, file);
  ui.expectYesNo(false);
  list.exportButton->click();
  TVexExcel book(file);
  EXPECT_EQ(book.cellText(6, 1), "電郵");
  EXPECT_EQ(book.cellText(7, 1), "");
  // Column 2 is the supplier number, and row 3 is the second data row, S2.
  EXPECT_EQ(book.cellText(2, 3), "S2");
}

// A supplier added while an order is open takes the category's next number but leaves the commit
// to the order. Count 2 with prefix F proposes F2, which Farm already holds, so the editor comes
// back. The count moves to 3 only when Mill is stored as F3.
TEST_F(PartnerWindows, SupplierAddedForAnOrderTakesTheNextNumberAndCommitsNothing) {
  SupplierCategory food;
  food.name = "Food";
  food.initString = "F";
  food.count = 2;
  const auto cat = insertRecord(food);
  qbtest::addSupplier("F2", "Farm");
  session.commit();
  ui.expectModal<TSupplierForm>(qb::mrOk, [](TSupplierForm& f) {
    f.category->setCurrentIndex(0);
    // Choosing the category fills in the proposed number from its prefix and count.
    f.categoryChange();
    EXPECT_EQ(f.id->text(), "F2");
    f.name->setText("Mill");
  });
  ui.expectMessage("供應商編號已存在");
  // While the editor is reopened the count is still 2, so the refused F2 took no number. A name of
  // only spaces is then refused.
  ui.expectModal<TSupplierForm>(qb::mrOk, [cat](TSupplierForm& f) {
    EXPECT_EQ(qbtest::fetch(cat).count, 2);
    f.id->setText("F3");
    f.name->setText("   ");
  });
  ui.expectMessage("名稱錯誤");
  ui.expectModal<TSupplierForm>(qb::mrOk, [](TSupplierForm& f) { f.name->setText("Mill"); });
  // addSupplierForOrder runs the editor sequence scripted above and returns the stored supplier;
  // an oid of 0 would mean that none was stored.
  const auto mill = addSupplierForOrder(ctx, nullptr);
  ASSERT_NE(mill.getOid(), 0u);
  EXPECT_STREQ(qbtest::fetch(mill).id, "F3");
  EXPECT_EQ(qbtest::fetch(cat).count, 3);
  session.rollback();  // the order's cancel takes both back
  EXPECT_EQ(qbtest::count<Supplier>(), 1);
  EXPECT_EQ(qbtest::fetch(cat).count, 2);
}

// registerPurchasingWindows routes the CustomerPicker and NewCustomer requests of openWorkWindow
// to the customer list and editor, which write the chosen or inserted record's oid through
// chosenRecord.
TEST_F(PartnerWindows, PickersGiveTheChosenOrInsertedRecordToTheSaleScreens) {
  const auto members = customerCategory("Members", "M", 3);
  const auto ann = customer("M1", "Ann", members);
  registerPurchasingWindows(ctx);
  RecordId chosen = 0;
  WorkWindowRequest pick;
  pick.kind = WorkWindow::CustomerPicker;
  pick.chosenRecord = &chosen;
  ui.expectModal<TCustomerListForm>(qb::mrOk, [](TCustomerListForm& l) {
    EXPECT_TRUE(l.pickerMode());
    l.insertActionExecute();  // does nothing in picker mode
    // gridKeyPress takes the current row, Ann, as the choice.
    l.gridKeyPress();
  });
  EXPECT_EQ(openWorkWindow(pick, nullptr), qb::mrOk);
  EXPECT_EQ(chosen, ann.getOid());

  WorkWindowRequest add;
  add.kind = WorkWindow::NewCustomer;
  add.chosenRecord = &chosen;
  ui.expectModal<TCustomerForm>(qb::mrOk, [](TCustomerForm& f) {
    f.category->setCurrentIndex(0);
    f.categoryChange();
    f.name->setText("Bob");
  });
  EXPECT_EQ(openWorkWindow(add, nullptr), qb::mrOk);
  // Count 3 with prefix M gave the number M3 and moved the count to 4, and chosen now holds the
  // new customer's oid.
  EXPECT_STREQ(qbtest::fetch(dbReference<Customer>(chosen)).id, "M3");
  EXPECT_EQ(qbtest::fetch(members).count, 4);
}

// A category added from inside the customer editor becomes the editor's category right away: it
// proposes its number and applies its discount and days. A duplicate name is refused, and the
// typed text is shown again.
TEST_F(PartnerWindows, CategoryAddedInTheEditorIsAppliedAndACancelledEditorUndoesIt) {
  customerCategory("Silver", "S", 1);
  session.commit();
  TCustomerListForm list(ctx);
  // Builds the dialog script for one name: prefix g, count 5, discount 10 and 30 days, followed by
  // the dialog's own save.
  auto typeCategory = [](const char* name) {
    return [name](TCategoryForm& d) {
      d.name->setText(name);
      d.initString->setText("g");
      d.count->setText("5");
      d.discount->setText("10");
      d.expireDay->setText("30");
      d.uSaveClick();
    };
  };
  // The nested category dialogs are answered in the order queued below: Silver is refused as
  // existing, the reopened dialog then saves Gold, and only after that does this lambda check the
  // editor.
  ui.expectModal<TCustomerForm>(qb::mrOk, [](TCustomerForm& f) {
    f.addCatClick();
    EXPECT_EQ(f.category->currentText(), "Gold");
    // The lower-case prefix g shows as G, joined to the count 5.
    EXPECT_EQ(f.id->text(), "G5");
    EXPECT_EQ(f.discount->text(), "10");
    EXPECT_EQ(f.expiry(), QDateTime(QDate(2024, 6, 9), QTime(10, 0)));
    f.name->setText("Ann");
  });
  ui.expectModal<TCategoryForm>(qb::mrOk, typeCategory("Silver"));
  ui.expectMessage("這類別已存在.");
  ui.expectModal<TCategoryForm>(qb::mrOk, [&](TCategoryForm& d) {
    EXPECT_EQ(d.name->text(), "Silver");  // shown again as typed
    typeCategory("Gold")(d);
  });
  list.insertActionExecute();
  EXPECT_EQ(list.category->currentText(), "Gold");
  // The list's filter switches to Gold, so the grid shows only G5.
  EXPECT_EQ(column(list, 2), QStringList({"G5"}));
  const auto rows = purchasing::categoryRows<CustomerCategory>();
  ASSERT_EQ(rows.size(), 2u);
  // rows[1] is Gold, second after Silver; its count went from 5 to 6 with the insert.
  EXPECT_EQ(rows[1].count, 6);
  EXPECT_EQ(rows[1].discount, 10);

  // A category added in an editor that is then cancelled goes with it.
  ui.expectModal<TCustomerForm>(qb::mrCancel, [](TCustomerForm& f) { f.addCatClick(); });
  ui.expectModal<TCategoryForm>(qb::mrOk, typeCategory("Bronze"));
  list.insertActionExecute();
  // Still two rows: Bronze went away with the cancelled editor.
  EXPECT_EQ(purchasing::categoryRows<CustomerCategory>().size(), 2u);
}

// The report buttons give the report centre a period spanning the partner's orders. The period
// opens at midnight of the first counted order's day and closes at the last order's exact time.
// Customers leave cancelled sales out, while suppliers keep cancelled purchases.
TEST_F(PartnerWindows, ReportButtonsOpenTheReportCentreOverThePartnersOrders) {
  const auto members = customerCategory("Members", "M", 1);
  const auto ann = customer("M1", "Ann", members);
  qbtest::addSale({.id = 1, .date = dbDateTime(2024, 3, 1, 9, 0, 0), .cancel = true, .customer = ann});
  qbtest::addSale({.id = 2, .date = dbDateTime(2024, 3, 5, 15, 30, 0), .customer = ann});
  qbtest::addSale({.id = 3, .date = dbDateTime(2024, 4, 2, 11, 0, 0), .customer = ann});
  const auto farm = qbtest::addSupplier("S1", "Farm");
  qbtest::addPurchase({.id = 1, .date = dbDateTime(2024, 2, 1, 9, 0, 0), .cancel = true, .supplier = farm});
  std::vector<WorkWindowRequest> opened;
  // Replaces the report window with a recorder, so each request is captured and answered with
  // mrCancel without a report being built.
  registerWorkWindow(WorkWindow::Reports, [&](const WorkWindowRequest& r, QWidget*) {
    opened.push_back(r);
    return qb::mrCancel;
  });

  TCustomerForm c(ctx);
  c.showCustomer(ann);
  c.productButtonClick();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].periodFrom, dbDateTime(2024, 3, 5, 0, 0, 0).stamp);  // cancelled sales left out
  EXPECT_EQ(opened[0].periodTo, dbDateTime(2024, 4, 2, 11, 0, 0).stamp);
  EXPECT_EQ(opened[0].reportPreset.report, ReportCentrePreset::Report::ProductSales);
  EXPECT_EQ(opened[0].reportPreset.partner, ann.getOid());
  EXPECT_EQ(opened[0].reportPreset.caption, "客戶 'Ann' 貨品銷售報表");

  TSupplierForm s(ctx);
  s.showSupplier(farm);
  s.productButtonClick();
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[1].periodFrom, dbDateTime(2024, 2, 1, 0, 0, 0).stamp);  // cancelled orders count
  EXPECT_EQ(opened[1].periodTo, dbDateTime(2024, 2, 1, 9, 0, 0).stamp);
  EXPECT_EQ(opened[1].reportPreset.report, ReportCentrePreset::Report::ProductPurchases);

  // A customer not stored yet, or one without sales, opens nothing.
  TCustomerForm fresh(ctx);
  fresh.id->setText("NEW");
  fresh.productButtonClick();
  TCustomerForm idle(ctx);
  idle.showCustomer(customer("M2", "Bob", members));
  idle.productButtonClick();
  // Still two requests: neither the unsaved customer nor the customer without sales asked for a
  // report.
  EXPECT_EQ(opened.size(), 2u);
}

}  // namespace
