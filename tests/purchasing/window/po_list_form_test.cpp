// The purchase-order list under the offscreen platform, answered by the script.

#include <gtest/gtest.h>

#include <QDir>
#include <QStatusBar>
#include <QTest>

#include "platform/modal_result.h"
#include "purchasing/purchase_order_list.h"
#include "purchasing/window/po_form.h"
#include "purchasing/window/po_list_form.h"
#include "purchasing/window/purchasing_windows.h"
#include "shell/print_preview_form.h"
#include "shell/vex_excel.h"
#include "window_fixture.h"

namespace {

// Fixes the clock at 2024-05-10 10:00 so the default period is known, and stores a setting record
// for setNextNumber to edit.
class POListWindow : public qbtest::PurchasingWindowTest {
 protected:
  POListWindow() {
    ui.setNow(QDateTime(QDate(2024, 5, 10), QTime(10, 0)));
    qbtest::addSetting("編號", "單位");
  }

  // Row 0 holds the titles, so rows are read from 1; cell takes the column first.
  static QStringList column(const TPOListForm& list, int col) {
    QStringList texts;
    for (int r = 1; r < list.grid->rowCount(); ++r) texts << list.grid->cell(col, r);
    return texts;
  }
  // rowOf is 0 or less when the order is not listed, row 0 being the titles; the ASSERT only
  // leaves this helper, not the test.
  static void select(TPOListForm& list, dbReference<PurchaseOrder> order) {
    ASSERT_GT(list.table.rowOf(order.getOid()), 0);
    list.grid->selectCell(1, list.table.rowOf(order.getOid()));
  }
  // Stores the next proposed purchase number in the first Setting record without committing; the
  // stored value is already seen in the same session.
  static void setNextNumber(std::int32_t n) {
    vexalCursor<Setting> s(cursorWritable);
    ASSERT_GT(s.selectAll(), 0);
    s.fetchCurrent();
    s.record.poID = n;
    s.storeCurrent();
  }
  // Key clicks reach only the active window, so the test waits until the platform reports the list
  // active.
  static void showActive(TPOListForm& list) {
    list.show();
    list.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&list));
  }
};

// From 2024-05-10 the period runs from 2024-04-10 00:00:00 to the end of today: orders 1, 3 and 5
// fall in it, while 2, 4 and 6 miss it by a second, a day or a year. Newest first gives 3, 5, 1,
// and cancelled order 5 is listed under the starting filter.
TEST_F(POListWindow, OpensOnTheLastThirtyWholeDaysNewestFirst) {
  const auto tea = qbtest::addStockProduct("A1", "Tea", 0, 0);
  qbtest::addPurchase({.id = 1, .date = dbDateTime(2024, 4, 10, 0, 0, 0)});     // first day, 00:00:00
  qbtest::addPurchase({.id = 2, .date = dbDateTime(2024, 4, 9, 23, 59, 59)});   // the day before
  qbtest::addPurchase({.id = 3, .date = dbDateTime(2024, 5, 10, 23, 59, 59)});  // later today
  qbtest::addPurchase({.id = 4, .date = dbDateTime(2024, 5, 11, 9, 0, 0)});     // tomorrow, earlier hour
  qbtest::addPurchase({.id = 5, .date = dbDateTime(2024, 5, 1, 8, 0, 0), .lines = {{tea, 5, 2, 1}}, .cancel = true});
  qbtest::addPurchase({.id = 6, .date = dbDateTime(2023, 1, 1, 8, 0, 0), .lines = {{tea, 5, 4, 1}}});
  session.commit();
  TPOListForm list(ctx);
  EXPECT_EQ(list.windowTitle(), "採購貨品列表");
  EXPECT_EQ(list.fromDate->date(), QDate(2024, 4, 10));
  EXPECT_EQ(list.cancel->currentText(), "所有");
  EXPECT_EQ(list.grid->rowTexts(0), QStringList({"日期", "編號", "供應商名稱", "採購數量", "存入數量", "總金額", "己注銷"}));
  EXPECT_EQ(column(list, 1), QStringList({"3", "5", "1"}));
  EXPECT_EQ(list.StatusBar1->currentMessage(), "顯示貨品數量: 3");

  // 未存入: every order short of goods, of any date and state, whatever the other filters say.
  list.id->setText("1");
  // The filter reloads the grid at once. Orders 5 and 6 received 2 and 4 of 5 ordered, so both
  // show, though 6 is out of the period and 5 is cancelled.
  list.cancel->setCurrentText("未存入");
  EXPECT_EQ(column(list, 1), QStringList({"5", "6"}));
  // This filter does use the number: order 1 is not cancelled, and after searching, 005 is read as
  // 5.
  list.cancel->setCurrentText("已注銷");
  EXPECT_EQ(column(list, 1), QStringList());
  list.id->setText("005");
  list.searchButtonClick();
  EXPECT_EQ(column(list, 1), QStringList({"5"}));
  // Enter in the number field searches; a text that is no whole number lists nothing.
  list.cancel->setCurrentText("所有");
  list.id->setText("5 OR 1=1");
  QTest::keyClick(list.id, Qt::Key_Return);
  EXPECT_EQ(list.grid->rowCount(), 1);
  EXPECT_EQ(list.StatusBar1->currentMessage(), "顯示貨品數量: 0");
}

// Tea holds 10 at an average of 8, worth 80; order 21 received 4 of 6 at 7, worth 28, which a
// cancel takes out and a restore puts back.
TEST_F(POListWindow, CancelAndRestoreMoveTheReceivedGoods) {
  const auto tea = qbtest::addStockProduct("A1", "Tea", 10, 8, 5);
  const auto order = qbtest::addPurchase({.id = 21, .date = dbDateTime(2024, 5, 9, 9, 0, 0), .lines = {{tea, 6, 4, 7}}});
  session.commit();
  TPOListForm list(ctx);
  EXPECT_EQ(list.selectedOrder(), order) << "the first row is selected";

  // Searching for 99 empties the list, so deleting only reports that nothing is selected.
  list.id->setText("99");
  list.searchButtonClick();
  ui.expectMessage("沒有選擇資料.");
  list.deleteActionExecute();
  list.id->setText("");
  list.searchButtonClick();

  select(list, order);
  ui.expectYesNo("注銷採購編號 '21' 嗎?", false);
  list.deleteActionExecute();
  EXPECT_EQ(qbtest::fetch(tea).totalQuantity, 10);

  select(list, order);
  ui.expectYesNo("注銷採購編號 '21' 嗎?", true);
  list.deleteActionExecute();
  EXPECT_EQ(qbtest::fetch(tea).totalQuantity, 6);
  // 10 - 4 = 6 units are left, worth 80 - 28 = 52.
  EXPECT_NEAR(qbtest::fetch(tea).averagePrice, (80.0 - 28) / 6, 1e-9);
  EXPECT_EQ(list.grid->cell(6, 1), "是");
  session.rollback();  // it was committed
  // A rollback would undo an uncommitted cancel, so the unchanged values show that the action
  // committed.
  EXPECT_EQ(qbtest::fetch(tea).totalQuantity, 6);
  EXPECT_TRUE(qbtest::fetch(order).cancel);

  // The row stays selected, so the same action now asks to restore: 6 + 4 = 10 units at (52 + 28)
  // / 10 = 8.
  ui.expectYesNo("採購編號 '21'已注銷, 取消注銷嗎?.", true);
  list.deleteActionExecute();
  EXPECT_EQ(qbtest::fetch(tea).totalQuantity, 10);
  EXPECT_NEAR(qbtest::fetch(tea).averagePrice, 8, 1e-9);
  EXPECT_EQ(list.grid->cell(6, 1), "否");

  // Back to zero: the average becomes the purchase price.
  const auto rice = qbtest::addStockProduct("B1", "Rice", 4, 7, 5.5f);
  const auto second = qbtest::addPurchase({.id = 22, .date = dbDateTime(2024, 5, 9, 10, 0, 0), .lines = {{rice, 4, 4, 7}}});
  // The list does not see the new order until loadGrid reloads it.
  list.loadGrid();
  select(list, second);
  ui.expectYesNo("注銷採購編號 '22' 嗎?", true);
  list.deleteActionExecute();
  EXPECT_EQ(qbtest::fetch(rice).totalQuantity, 0);
  // With 4 - 4 = 0 left, no average can be divided out, so the 5.5 given when rice was added is
  // kept.
  EXPECT_EQ(qbtest::fetch(rice).averagePrice, 5.5);
}

TEST_F(POListWindow, DisabledActionsAreDeadByKeyDoubleClickAndEnter) {
  const auto tea = qbtest::addStockProduct("A1", "Tea", 10, 8);
  qbtest::addPurchase({.id = 1, .date = dbDateTime(2024, 5, 9, 9, 0, 0), .lines = {{tea, 6, 4, 7}}});
  session.commit();
  registerPurchasingWindows(ctx);
  WorkWindowRequest request;
  request.kind = WorkWindow::PurchaseOrders;
  // No insert, update or remove right, while updateGiven is set; openWorkWindow opens the list as
  // the registered window, and expectModal closes it with mrCancel after the checks.
  request.rights = rights::ListRights{.insert = false, .updateGiven = true, .update = false, .remove = false};
  ui.expectModal<TPOListForm>(qb::mrCancel, [this](TPOListForm& list) {
    EXPECT_FALSE(list.insertAction->isEnabled());
    showActive(list);
    list.grid->selectCell(1, 1);
    // None of these keys, nor Return, nor the double click may open an editor or ask a question:
    // the transcript keeps one entry and tea's stock is unchanged.
    QTest::keyClick(&list, Qt::Key_F2);
    QTest::keyClick(&list, Qt::Key_F3);
    QTest::keyClick(&list, Qt::Key_F4);
    QTest::keyClick(list.grid, Qt::Key_Return);
    list.gridDblClick(1, 1);
    EXPECT_EQ(ui.transcript().size(), 1) << ui.transcript().join("; ").toStdString();
  });
  EXPECT_EQ(openWorkWindow(request, nullptr), qb::mrCancel);
  EXPECT_EQ(qbtest::fetch(tea).totalQuantity, 10);
}

// Order 1 ordered 6 at 7 from the supplier; cancelled order 2 ordered 2 at 1.5 and received
// nothing.
TEST_F(POListWindow, PrintCountsCancelledOrdersAndExportWritesSevenColumns) {
  const auto tea = qbtest::addStockProduct("A1", "Tea", 10, 8);
  const auto acme = qbtest::addSupplier("S1", "Acme");
  qbtest::addPurchase({.id = 1, .date = dbDateTime(2024, 5, 9, 9, 0, 0), .lines = {{tea, 6, 4, 7}}, .supplier = acme});
  qbtest::addPurchase({.id = 2, .date = dbDateTime(2024, 5, 9, 10, 0, 0), .lines = {{tea, 2, 0, 1.5}}, .cancel = true});
  session.commit();
  TPOListForm list(ctx);
  ui.expectModal<TPrintPreviewForm>(qb::mrCancel, [&](TPrintPreviewForm& p) {
    ASSERT_NE(p.printedTable(), nullptr);
    EXPECT_EQ(*p.printedTable(), list.table);
    EXPECT_EQ(p.lastTextColumn, 3);
    // 150 plus 21 for each of the table's three rows, titles included.
    EXPECT_EQ(p.gridBottom, 150 + 3 * 21);
  });
  const auto unsaved = qbtest::addSupplier("S9", "Late");  // committed before the preview shows
  list.printActionExecute();
  session.rollback();
  EXPECT_EQ(qbtest::fetch(unsaved).name, std::string("Late"));
  // Cancelled orders count: 6 + 2 = 8 ordered, and 6 × 7 + 2 × 1.5 = 45.00.
  EXPECT_EQ(purchasing::printSubtitle("2024/04/10", "2024/05/10", purchasing::listedTotals(list.table)),
            "由 2024/04/10 至 2024/05/10   總數量: 8   總金額: 45.00");

  const QString file = QDir::current().filePath("orders.xlsx");
  ui.expectFile(qb::FileChoice::Save, file);
  // The message starts with the 2 exported orders. Rows follow the grid, newest first, so
  // cancelled order 2 is on sheet row 2 and order 1 on row 3.
  ui.expectYesNo("2資料已成功輸出到" + file + ", 開啟嗎?", false);
  list.exportActionExecute();
  TVexExcel book(file);
  EXPECT_EQ(book.cellText(1, 1), "日期");
  EXPECT_EQ(book.cellText(7, 1), "己注銷");
  EXPECT_EQ(book.cellText(8, 1), "");
  EXPECT_EQ(book.cellText(3, 3), "Acme");
  EXPECT_EQ(book.cellText(7, 2), "是");

  // Closing stores the widths under grid code 3, the hidden id column first.
  list.grid->setColWidth(2, 222);
  list.closeActionExecute();
  const std::vector<int> widths = records.colWidths(TPOListForm::kGridCode);
  // Grid column 2 lands at index 3 because the hidden id column takes index 0: eight widths for
  // seven shown columns.
  EXPECT_EQ(widths, (std::vector<int>{1, 100, 80, 222, 160, 80, 80, 80}));
  TPOListForm again(ctx);
  EXPECT_EQ(again.grid->colWidth(2), 222);
}

// The editor proposes 5 but stores 40, which moves the proposal to 41; the second order's 12 is
// below 41 and leaves it there.
TEST_F(POListWindow, InsertStoresTheOrderAndMovesTheNextNumberOnlyUpwards) {
  const auto tea = qbtest::addStockProduct("A1", "Tea", 10, 8);
  setNextNumber(5);
  session.commit();
  TPOListForm list(ctx);
  ui.expectModal<TPOForm>(qb::mrOk, [&](TPOForm& f) {
    EXPECT_EQ(f.id->text(), "5");
    f.id->setText("40");
    f.addPurchaseLine(3, 2, 7, tea);
    f.saveActionExecute();
  });
  list.insertActionExecute();
  EXPECT_EQ(purchasing::proposedOrderNumber(), 41);
  ASSERT_EQ(list.grid->rowCount(), 2);
  // mid(1) drops the date; with no supplier chosen the name column shows the no-supplier text, and
  // 3 × 7 = 21.00.
  EXPECT_EQ(list.grid->rowTexts(1).mid(1), QStringList({"40", "非供應商", "3", "2", "21.00", "否"}));

  ui.expectModal<TPOForm>(qb::mrOk, [&](TPOForm& f) {
    EXPECT_EQ(f.id->text(), "41");
    f.id->setText("12");
    f.addPurchaseLine(1, 0, 2, tea);
    f.saveActionExecute();
  });
  list.insertActionExecute();
  EXPECT_EQ(purchasing::proposedOrderNumber(), 41);
  EXPECT_EQ(column(list, 1).size(), 2);
  session.rollback();  // both were committed
  EXPECT_EQ(qbtest::count<PurchaseOrder>(), 2);
  EXPECT_EQ(qbtest::fetch(tea).totalQuantity, 12);
}

// The owner set a next purchase number that orders already have: the editor proposes the first
// free number from it, and the order is stored under it at once (the script fails on any message).
TEST_F(POListWindow, OnATakenNextNumberTheEditorProposesTheFirstFreeOne) {
  const auto tea = qbtest::addStockProduct("A1", "Tea", 10, 8);
  for (const std::int32_t taken : {8, 9, 10, 12}) qbtest::addPurchase({.id = taken});
  setNextNumber(8);
  session.commit();
  TPOListForm list(ctx);
  // From 8, with 8, 9 and 10 taken, 11 is proposed; once 11 is stored and with 12 taken, the next
  // is 13, then 14.
  for (const QString proposed : {"11", "13"}) {
    ui.expectModal<TPOForm>(qb::mrOk, [&](TPOForm& f) {
      EXPECT_EQ(f.id->text(), proposed);
      f.addPurchaseLine(1, 1, 7, tea);
      f.saveActionExecute();
    });
    list.insertActionExecute();
  }
  EXPECT_EQ(purchasing::proposedOrderNumber(), 14);
  session.rollback();  // both were committed
  EXPECT_EQ(qbtest::count<PurchaseOrder>(), 6);
  EXPECT_FALSE(purchasing::orderWithNumber(13).isNull());
}

TEST_F(POListWindow, TakenOrInvalidNumberShowsTheEditorAgainAndEscRollsItsLinesBack) {
  const auto tea = qbtest::addStockProduct("A1", "Tea", 10, 8);
  qbtest::addPurchase({.id = 7, .date = dbDateTime(2024, 5, 9, 9, 0, 0)});
  setNextNumber(8);
  session.commit();
  TPOListForm list(ctx);
  ui.expectModal<TPOForm>(qb::mrOk, [&](TPOForm& f) {
    // 007 reads as 7, which order 7 holds; the editor returns with its lines, whose 4 units are
    // already in tea's stock, 10 + 4 = 14.
    f.id->setText("007");
    f.addPurchaseLine(4, 4, 7, tea);
    f.saveActionExecute();
  });
  // Dialogs are answered in queued order, so all four are queued before the insert raises them.
  ui.expectMessage("採購編號已存在");
  // A number beyond int4 is refused too; Esc then rolls everything back.
  ui.expectModal<TPOForm>(qb::mrCancel, [&](TPOForm& f) {
    EXPECT_EQ(f.itemList->rowCount(), 2) << "the lines are kept";
    EXPECT_EQ(qbtest::fetch(tea).totalQuantity, 14);
    // One more than the largest int32; modalResult 0 keeps the editor open until the script closes
    // it with mrCancel, which undoes the lines, the stock change and the order.
    f.id->setText("2147483648");
    f.saveActionExecute();
    EXPECT_EQ(f.modalResult(), 0);
  });
  ui.expectMessage("編號錯誤");
  list.insertActionExecute();
  EXPECT_EQ(qbtest::fetch(tea).totalQuantity, 10);
  EXPECT_EQ(qbtest::fetch(tea).averagePrice, 8);
  EXPECT_EQ(qbtest::count<PurchaseItem>(), 0);
  EXPECT_EQ(qbtest::count<PurchaseOrder>(), 1);
  EXPECT_EQ(purchasing::proposedOrderNumber(), 8);
}

// The order proposed the last number takes it; the next "加入" then says at once that no number
// is left and what to do, and opens no editor, until the owner sets a next number that is free.
TEST_F(POListWindow, AfterTheOrderOfTheLastNumberNoEditorOpensUntilAFreeNumberIsSet) {
  const auto tea = qbtest::addStockProduct("A1", "Tea", 10, 8);
  // The largest int32: once an order holds it, no higher number exists, so the proposal stays
  // there.
  setNextNumber(2147483647);
  session.commit();
  TPOListForm list(ctx);
  ui.expectModal<TPOForm>(qb::mrOk, [&](TPOForm& f) {
    EXPECT_EQ(f.id->text(), "2147483647");
    f.addPurchaseLine(3, 3, 7, tea);
    f.saveActionExecute();
  });
  list.insertActionExecute();
  EXPECT_EQ(column(list, 1), QStringList({"2147483647"}));
  EXPECT_EQ(purchasing::proposedOrderNumber(), 2147483647);

  ui.expectMessage("採購編號已用完, 不能加入採購單. 請店主在 [系統設定] 設定下一個採購編號.");
  list.insertActionExecute();  // the script fails on any editor
  session.rollback();  // the order was committed
  EXPECT_EQ(qbtest::count<PurchaseOrder>(), 1);
  // Only the first order exists, its 3 received taking tea to 13.
  EXPECT_EQ(qbtest::fetch(tea).totalQuantity, 13);

  // The uncommitted free number is seen at once, and the editor opens with it.
  setNextNumber(60);
  ui.expectModal<TPOForm>(qb::mrCancel, [](TPOForm& f) { EXPECT_EQ(f.id->text(), "60"); });
  list.insertActionExecute();
}

TEST_F(POListWindow, ChangeKeepsItsOwnNumberAndRefusesAnotherOrdersOrACancelledOne) {
  const auto tea = qbtest::addStockProduct("A1", "Tea", 10, 8);
  // Order 7 ordered 2 at 3 and received none; order 9 is cancelled.
  const auto seven = qbtest::addPurchase({.id = 7, .date = dbDateTime(2024, 5, 9, 9, 0, 0), .lines = {{tea, 2, 0, 3}}});
  qbtest::addPurchase({.id = 8, .date = dbDateTime(2024, 5, 9, 8, 0, 0)});
  const auto cancelled = qbtest::addPurchase({.id = 9, .date = dbDateTime(2024, 5, 9, 7, 0, 0), .cancel = true});
  setNextNumber(10);
  session.commit();
  TPOListForm list(ctx);

  select(list, cancelled);
  ui.expectMessage("不能更改已注銷的採購記錄.");
  // Refused before any editor opens, so no modal is queued.
  list.updateActionExecute();

  select(list, seven);
  ui.expectModal<TPOForm>(qb::mrOk, [&](TPOForm& f) {
    EXPECT_EQ(f.id->text(), "7");
    // 8 belongs to another order, so the editor returns unsaved; 007 is its own 7. The row then
    // shows 2 + 1 = 3 ordered and 2 × 3 + 1 × 4 = 10.00, and since 7 is below 10 the proposal is
    // left alone.
    f.id->setText("8");
    f.saveActionExecute();
  });
  ui.expectMessage("採購編號已存在");
  ui.expectModal<TPOForm>(qb::mrOk, [&](TPOForm& f) {
    EXPECT_FALSE(f.orderSaved);
    f.id->setText("007");  // its own number
    f.addPurchaseLine(1, 0, 4, tea);
    f.saveActionExecute();
  });
  list.updateActionExecute();
  session.rollback();  // committed
  EXPECT_EQ(qbtest::fetch(seven).id, 7);
  EXPECT_EQ(qbtest::fetch(seven).purchaseItems.length(), 2u);
  EXPECT_EQ(list.grid->rowTexts(list.table.rowOf(seven.getOid())),
            QStringList({"2024/05/09", "7", "非供應商", "3", "0", "10.00", "否"}));
  EXPECT_EQ(purchasing::proposedOrderNumber(), 10);

  // A higher number moves the next one; the row is written anew where it stands.
  list.id->setText("7");
  list.searchButtonClick();
  select(list, seven);
  ui.expectModal<TPOForm>(qb::mrOk, [&](TPOForm& f) {
    f.id->setText("50");
    f.saveActionExecute();
  });
  // Return on the grid opens the change editor; the row is rewritten in place, and 50, being above
  // 10, moves the proposal to 51.
  QTest::keyClick(list.grid, Qt::Key_Return);
  EXPECT_EQ(list.grid->cell(1, 1), "50") << "stays listed though the filter says 7";
  EXPECT_EQ(purchasing::proposedOrderNumber(), 51);
}

}  // namespace
