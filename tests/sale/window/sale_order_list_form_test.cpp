/*
 * Tests of the sale-order list window: each test builds sales in the fixture's database, commits
 * them, opens the list on the session and drives its actions, checking grid text, stored column
 * widths, the questions and messages scripted on `ui`, and the stock, customer mark and cash the
 * actions leave. After an action that should have committed, a test rolls the session back, so
 * only committed changes survive the checks. The screen tests reach the list through its history
 * mode, and the list reaches the sale screen through update and insert.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QPlainTextEdit>

#include "controls/al_edit.h"
#include "controls/xi_button.h"
#include "engine286/query.h"
#include "model/col_width.h"
#include "platform/modal_result.h"
#include "platform/rollback_hook.h"
#include "pdf_tools.h"
#include "qt_app.h"
#include "run_python.h"
#include "sale/sale_orders.h"
#include "sale/window/sale_order_list_form.h"
#include "sale/window/sale_screen.h"
#include "sale_catalogue.h"
#include "shell/rules/database_records.h"
#include "shell/database_session.h"
#include "shell/print_preview_form.h"
#include "temp_dir.h"
#include "ui_script.h"
#include "window_test.h"
#include "window_picture.h"

namespace qbtest {
namespace {

class SaleOrderListTest : public WindowTest {
 protected:
  SaleOrderListTest() {
    shopName = "Shop";
    // The clock is fixed at noon on 10 March, so a new list's default range is 9 to 10 March.
    ui.setNow(QDateTime(QDate(2024, 3, 10), QTime(12, 0)));
    openDatabase();
    cat = standardSaleCatalogue(build);
    ctx.commit();
    // A rollback asked for through the hook rolls back this fixture's session.
    qb::setRollbackHook([this] { ctx.rollback(); });
  }

  // Unlike a counter, `number` is stored as given; `isCash` false makes a sale on account, which
  // leaves the cash on hand alone when cancelled.
  dbReference<SaleOrder> sale(int number, dbDateTime when, std::vector<SaleLineSpec> lines,
                              dbReference<Customer> customer = {}, bool cancelled = false, bool isCash = true) {
    SaleSpec s;
    s.id = number;
    s.date = when;
    s.lines = std::move(lines);
    s.customer = customer;
    s.cancel = cancelled;
    s.isCash = isCash;
    return addSale(s);
  }
  // A moment in March 2024 on day `d`, noon unless told otherwise.
  static dbDateTime at(int d, int h = 12, int mi = 0, int s = 0) { return dbDateTime(2024, 3, d, h, mi, s); }
  static QStringList column(const TSOListForm& f, int col) {
    QStringList out;
    for (int r = 1; r < f.grid->rowCount(); ++r) out << f.grid->cell(col, r);
    return out;
  }
  // Selects the row of the sale numbered `number`.
  static void select(TSOListForm& f, const QString& number) {
    // Row 0 is the heading. When no row matches, the test is marked failed but goes on, and the
    // selection stays as it was.
    for (int r = 1; r < f.grid->rowCount(); ++r)
      if (f.grid->cell(qb::sale::colNumber, r) == number) {
        f.grid->selectCell(0, r);
        return;
      }
    ADD_FAILURE() << "no sale " << number.toStdString();
  }

  SaleBuilder build;
  SaleCatalogue cat;
};

TEST_F(SaleOrderListTest, ANewListShowsYesterdayAndTodayNewestFirst) {
  sale(1, at(8, 23, 59, 59), {{cat.tea, 1, 15}});
  sale(2, at(9, 0, 0, 0), {{cat.tea, 1, 15}});
  sale(3, at(10, 23, 59, 30), {{cat.burger, 2, 25}, {cat.tea, 1, 15}}, cat.member, true);
  sale(4, at(10, 9, 0), {{cat.tea, 1, 15}});
  sale(5, at(11, 0, 0, 0), {{cat.tea, 1, 15}});
  ctx.commit();

  TSOListForm f(ctx);
  EXPECT_EQ(f.windowTitle(), "銷售貨品列表");
  EXPECT_EQ(f.fromDate->text(), "2024/03/09");
  EXPECT_EQ(f.toDate->text(), "2024/03/10");
  EXPECT_EQ(f.cancel->currentText(), "所有");
  // Sale 1 (8 March 23:59:59) and sale 5 (11 March 00:00) fall outside the range; the rest come
  // newest first, and the cancelled sale 3 is listed because the state filter shows all.
  EXPECT_EQ(column(f, qb::sale::colNumber), (QStringList{"3", "4", "2"}));
  // Sale 3 has a quantity of 2 + 1 = 3 and an amount of 2 × 25 + 15 = 65.00.
  EXPECT_EQ(f.grid->rowTexts(1), (QStringList{"2024/03/10 23:59", "3", "M001 Ann", "", "3", "65.00", "是"}));
  EXPECT_EQ(f.grid->cell(6, 0), "己注銷");
  EXPECT_EQ(f.grid->fixedRows(), 1);
  EXPECT_EQ(f.StatusBar1->text(), "顯示貨品數量: 3");
  // Opening the list writes eight widths for its grid code even though nothing was resized.
  EXPECT_EQ(records.colWidths(TSOListForm::kGridCode), (std::vector<int>{1, 130, 80, 160, 100, 70, 90, 50}));

  // The state filter searches at once.
  f.cancel->setCurrentIndex(1);
  // Index 1 keeps only the uncancelled sales, which drops sale 3.
  EXPECT_EQ(column(f, qb::sale::colNumber), (QStringList{"4", "2"}));

  // A range without sales leaves the heading alone.
  f.fromDate->setDate(QDate(2024, 2, 1));
  f.toDate->setDate(QDate(2024, 2, 2));
  f.searchButtonClick();
  EXPECT_EQ(f.grid->rowCount(), 1);
  // With only the heading row left, the grid has no fixed row, but the heading text stays.
  EXPECT_EQ(f.grid->fixedRows(), 0);
  EXPECT_EQ(f.grid->cell(0, 0), "日期");
  EXPECT_EQ(f.StatusBar1->text(), "顯示貨品數量: 0");

  // Without a row, update and cancel say so; export says there is nothing.
  ui.expectMessage("沒有選擇資料.").expectMessage("沒有選擇資料.").expectMessage("沒有資料.");
  // The three scripted messages are consumed in the order of these calls.
  f.updateActionExecute();
  f.deleteActionExecute();
  f.exportActionExecute();

  // The close action keeps the column widths; the stored widths come back.
  f.grid->setColWidth(2, 111);
  f.closeActionExecute();
  EXPECT_EQ(f.modalResult(), qb::mrCancel);
  // The stored vector is one place ahead of the grid: grid column 2 is entry 3.
  EXPECT_EQ(records.colWidths(TSOListForm::kGridCode)[3], 111);
  TSOListForm again(ctx);
  EXPECT_EQ(again.grid->colWidth(2), 111);
}

TEST_F(SaleOrderListTest, TypedFiltersAreBound) {
  const auto quote = build.customer("C'1", "Quote", cat.members);
  sale(10, at(10), {{cat.tea, 1, 15}}, quote);
  sale(11, at(10), {{cat.tea, 1, 15}}, cat.member);
  // A quote in the customer number and a percent sign in the remark would change the query if they
  // were pasted into its text.
  for (auto [number, text] : {std::pair{10, "50% off"}, std::pair{11, "500 off"}}) {
    vexalCursor<SaleOrder> c(cursorWritable);
    dbQuery q;
    // The number is bound by address, not written into the query text.
    q.appendText("id=").appendInt4(&number);
    ASSERT_EQ(c.selectByQuery(q), 1);
    c.record.remark = text;
    c.storeCurrent();
  }
  ctx.commit();
  TSOListForm f(ctx);
  auto press = [&](TALEdit* e, const QString& text) {
    e->setText(text);
    // Return in a filter edit runs the search.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QCoreApplication::sendEvent(e, &key);
  };
  // "50%" matches only "50% off": the percent sign is taken literally, so "500 off" stays out.
  press(f.remark, "50%");
  EXPECT_EQ(column(f, qb::sale::colNumber), QStringList{"10"});
  press(f.remark, "");
  // The typed number is shown upper-cased and still finds "C'1".
  press(f.customer, "c'1");
  EXPECT_EQ(f.customer->text(), "C'1");
  EXPECT_EQ(column(f, qb::sale::colNumber), QStringList{"10"});
  press(f.customer, "");
  press(f.id, "11");
  EXPECT_EQ(column(f, qb::sale::colNumber), QStringList{"11"});
  // A number that is not numeric finds nothing, leaving only the heading.
  press(f.id, "AB");
  EXPECT_EQ(f.grid->rowCount(), 1);
}

TEST_F(SaleOrderListTest, CancelAndUncancelAskAndRestoreEverything) {
  const auto poor = addCustomer("P1", "Poor", 30);
  sale(7, at(10), {{cat.burger, 2, 25, 8}}, poor);
  sale(8, at(10, 13), {{cat.tea, 1, 15, 2}}, {}, false, false);
  ctx.commit();
  const double cash0 = cashOnHand();
  TSOListForm f(ctx);
  select(f, "7");
  ui.expectYesNo("注銷銷售編號 '7' 嗎?", false);
  f.deleteActionExecute();
  // Sale 8 (13:00) is newer, so sale 7 is in row 2; answering no leaves it uncancelled.
  EXPECT_EQ(f.grid->cell(qb::sale::colCancelled, 2), "否");

  ui.expectYesNo("注銷銷售編號 '7' 嗎?", true);
  f.deleteActionExecute();
  // A rollback here would undo anything left uncommitted, so the values below prove the cancel
  // committed.
  ctx.rollback();  // the cancel was committed
  // The two burgers go back to stock (100 + 2), and the cash drops by the sale's 2 × 25 = 50.
  EXPECT_EQ(storedRecord(cat.burger).totalQuantity, 102);
  EXPECT_EQ(storedRecord(poor).mark, 0.0);
  EXPECT_DOUBLE_EQ(cashOnHand(), cash0 - 50);
  EXPECT_EQ(f.grid->cell(qb::sale::colCancelled, 2), "是");

  select(f, "7");
  ui.expectYesNo("銷售編號 '7'已注銷, 取消注銷嗎?.", true);
  f.deleteActionExecute();
  ctx.rollback();
  // Uncancelling reverses each effect: stock back to 100, mark to 50, and cash to its starting
  // value.
  EXPECT_EQ(storedRecord(cat.burger).totalQuantity, 100);
  EXPECT_EQ(storedRecord(poor).mark, 50);
  EXPECT_DOUBLE_EQ(cashOnHand(), cash0);
  EXPECT_EQ(f.grid->cell(qb::sale::colCancelled, 2), "否");

  // Sale 8 was on account: cancelling returns its tea to stock (101) but leaves the cash alone.
  select(f, "8");  // on account: the cash stays
  ui.expectYesNo("注銷銷售編號 '8' 嗎?", true);
  f.deleteActionExecute();
  EXPECT_DOUBLE_EQ(cashOnHand(), cash0);
  EXPECT_EQ(storedRecord(cat.tea).totalQuantity, 101);

  // Without the right the action does nothing.
  rights::ListRights none;
  none.remove = false;
  f.applyRights(none);
  f.deleteActionExecute();
}

TEST_F(SaleOrderListTest, AFailedCancelRollsBackAndSaysWhy) {
  const auto gone = build.product("G1", "Gone", cat.food, cat.piece);
  sale(9, at(10), {{cat.burger, 2, 25, 8}, {gone, 1, 5}});
  {
    vexalCursor<Product> p(cursorWritable);
    p.moveToExisting(gone);
    // Removing the product makes the cancel fail on the sale's second line.
    p.removeCurrent();
  }
  ctx.commit();
  TSOListForm f(ctx);
  select(f, "9");
  ui.expectYesNo("注銷銷售編號 '9' 嗎?", true);
  ui.expectMessage("銷售編號 '9' 的貨品不存在, 沒有更改.");
  f.deleteActionExecute();
  // The burger line was handled first, yet its stock is back at 100: the failed cancel is undone
  // as a whole.
  EXPECT_EQ(storedRecord(cat.burger).totalQuantity, 100);
  EXPECT_EQ(f.grid->cell(qb::sale::colCancelled, 1), "否");
}

TEST_F(SaleOrderListTest, ASaleWithALostLineIsListedReportedAndKept) {
  const auto order = sale(12, at(10), {{cat.burger, 2, 25}, {cat.tea, 1, 15}});
  {
    vexalCursor<SaleItem> items(cursorWritable);
    // Removing the sale's second item record makes one of its lines unreadable.
    items.moveToExisting(storedRecord(order).saleItems[1]);
    items.removeCurrent();
  }
  ctx.commit();
  // The message is scripted before the list is built, since the first refresh happens in the
  // constructor.
  ui.expectMessage("銷售編號 12 出了問題: 有貨品資料不能讀取, 總數量和總金額只計算其餘的貨品.");
  TSOListForm f(ctx);
  // Totals count only the readable burger line (2, 50.00), and "(!)" marks the number.
  EXPECT_EQ(f.grid->rowTexts(1).mid(1), (QStringList{"12 (!)", "", "", "2", "50.00", "否"}));
  ctx.rollback();  // nothing was committed by the refresh: the design widths are not stored
  EXPECT_TRUE(records.colWidths(TSOListForm::kGridCode).empty());
  vexalCursor<SaleOrder> orders;
  // The damaged sale is kept, not removed.
  EXPECT_EQ(orders.selectAll(), 1);
}

TEST_F(SaleOrderListTest, HistoryModeOnlyViewsAndChooses) {
  sale(20, at(10), {{cat.burger, 1, 25}}, cat.member);
  sale(21, at(10, 13), {{cat.burger, 1, 25}}, cat.member, true);
  sale(22, at(10, 14), {{cat.burger, 1, 25}});
  ctx.commit();
  registerSaleWindows(ctx);
  WorkWindowRequest screenRequest;
  screenRequest.kind = WorkWindow::SaleScreen;
  TSOForm screen(ctx, screenRequest);
  EXPECT_TRUE(screen.historyButton->isVisibleTo(&screen));
  screen.customerId->setText("M001");
  // Entering the customer sets the filter that the history list opens with.
  screen.customerIdEnter();
  bool shown = false;
  ui.expectModal<TSOListForm>(qb::mrOk, [&](TSOListForm& f) {
    shown = true;
    EXPECT_TRUE(f.historyMode());
    EXPECT_EQ(f.customer->text(), "M001");
    // History mode shows only uncancelled sales of that customer, so sale 21 (cancelled) and sale
    // 22 (no customer) are left out.
    EXPECT_EQ(f.cancel->currentText(), "未注銷");
    EXPECT_EQ(column(f, qb::sale::colNumber), QStringList{"20"});
    // In history mode, insert, delete, export and print do nothing; any screen or question would
    // fail the script.
    f.insertActionExecute();  // nothing happens: no screen, no question
    f.deleteActionExecute();
    f.exportActionExecute();
    f.printActionExecute();
    f.insertAction->trigger();
    f.grid->selectCell(0, 1);
    // Update opens the chosen sale read-only in view mode.
    ui.expectModal<TSOForm>(qb::mrCancel, [](TSOForm& view) { EXPECT_TRUE(view.viewMode()); });
    f.updateActionExecute();
    f.gridDblClick(1, 0);  // the heading: nothing
    EXPECT_EQ(f.modalResult(), qb::mrNone);
    // A double click on a sale row chooses it and closes the list with OK.
    f.gridDblClick(1, 1);
    EXPECT_EQ(f.modalResult(), qb::mrOk);
  });
  screen.historyActionExecute();
  EXPECT_TRUE(shown);
  EXPECT_TRUE(records.colWidths(TSOListForm::kGridCode).size() == 8);  // created, as every list does

  TSOListForm list(ctx);
  list.showHistory("M001");
  list.grid->selectCell(0, 1);
  // A key press on the grid chooses the selected sale in the same way.
  list.gridKeyPress();
  EXPECT_EQ(list.modalResult(), qb::mrOk);
}

TEST_F(SaleOrderListTest, ACorrectionMovesTheTotalToTheNewCustomer) {
  const auto staff = addStaff(5, "Bob");
  const auto old = addCustomer("O1", "Old", 100);
  SaleSpec s;
  s.id = 30;
  s.date = at(10);
  s.lines = {{cat.burger, 2, 25}, {cat.tea, 1, 15}};
  s.customer = old;
  s.employee = staff;
  addSale(s);
  sale(31, at(10, 8), {{cat.tea, 1, 15}}, old, true);
  ctx.commit();
  TSOListForm f(ctx);
  select(f, "30");
  ui.expectModal<TSOForm>(qb::mrOk, [&](TSOForm& view) {
    EXPECT_EQ(view.id->text(), "30");
    EXPECT_FALSE(view.menuPanel->isVisibleTo(&view));
    EXPECT_FALSE(view.historyAction->isEnabled());
    EXPECT_FALSE(view.historyButton->isVisibleTo(&view));  // not greyed: gone
    view.customerId->setText("M001");
    view.customerIdEnter();
    view.remark->setPlainText("moved");
    view.saveActionExecute();
  });
  f.updateActionExecute();
  ctx.rollback();  // committed
  // Moving sale 30 (2 × 25 + 15 = 65) takes 65 from Old (100 − 65 = 35) and gives it to Ann;
  // cancelled sale 31 plays no part.
  EXPECT_DOUBLE_EQ(storedRecord(old).mark, 35);
  EXPECT_DOUBLE_EQ(storedRecord(cat.member).mark, 65);
  EXPECT_EQ(f.grid->cell(qb::sale::colCustomer, 1), "M001 Ann");
  // The correction keeps the sale's employee, which the list shows by name.
  EXPECT_EQ(f.grid->cell(qb::sale::colEmployee, 1), "Bob");
  vexalCursor<SaleOrder> o;
  dbQuery q("id=30");
  ASSERT_EQ(o.selectByQuery(q), 1);
  EXPECT_EQ(std::string(o.record.remark), "moved");
  EXPECT_EQ(o.record.employee, staff);

  // A cancelled sale cannot be saved from the view; closing it changes nothing.
  select(f, "31");
  ui.expectModal<TSOForm>(qb::mrCancel, [&](TSOForm& view) {
    EXPECT_FALSE(view.saveAction->isEnabled());
    view.customerId->setText("M001");
    view.customerIdEnter();
    // Save is disabled for a cancelled sale, so the view stays open and is then closed with
    // Cancel.
    view.saveActionExecute();
    EXPECT_EQ(view.modalResult(), qb::mrNone);
  });
  f.updateActionExecute();
  // Ann's mark is unchanged, and row 2 still shows the old customer.
  EXPECT_DOUBLE_EQ(storedRecord(cat.member).mark, 65);
  EXPECT_EQ(f.grid->cell(qb::sale::colCustomer, 2), "O1 Old");
}

// F3 then F4 on a sale whose customer was marked removed afterwards stores the sale as it was.
TEST_F(SaleOrderListTest, ConfirmingAStoredSaleKeepsItsRemovedCustomer) {
  const auto gone = addCustomer("G1", "Gone", 100);
  {
    vexalCursor<Customer> c(cursorWritable);
    c.moveToExisting(gone);
    c.record.removed = true;
    c.storeCurrent();
  }
  sale(30, at(10), {{cat.burger, 2, 25}}, gone);
  ctx.commit();
  TSOListForm f(ctx);
  select(f, "30");
  ui.expectModal<TSOForm>(qb::mrOk, [&](TSOForm& view) {
    EXPECT_EQ(view.customerId->text(), "G1");
    EXPECT_EQ(view.customer->text(), "Gone");
    // Re-saving a sale whose customer is marked removed must neither complain nor move the mark.
    view.saveActionExecute();  // no message may come: the script expects none
  });
  f.updateActionExecute();
  ctx.rollback();  // committed
  EXPECT_DOUBLE_EQ(storedRecord(gone).mark, 100);
  EXPECT_EQ(f.grid->cell(qb::sale::colCustomer, 1), "G1 Gone");
  vexalCursor<SaleOrder> o;
  dbQuery q("id=30");
  ASSERT_EQ(o.selectByQuery(q), 1);
  EXPECT_EQ(o.record.customer, gone);
}

TEST_F(SaleOrderListTest, InsertOpensANewSaleWithTheNumberAndEmployee) {
  const auto staff = addStaff(5, "Bob");
  currentEmployee = staff;
  // The new sale's number comes from the setting's next sale number.
  build.setting([](Setting& s) { s.soID = 321; });
  ctx.commit();
  TSOListForm f(ctx);
  ui.expectModal<TSOForm>(qb::mrCancel, [&](TSOForm& screen) {
    EXPECT_FALSE(screen.viewMode());
    EXPECT_EQ(screen.id->text(), "321");
    EXPECT_EQ(screen.employee->text(), "Bob");
    EXPECT_EQ(screen.employeeId->text(), "5");
  });
  f.insertActionExecute();
  rights::ListRights none;
  none.insert = false;
  f.applyRights(none);
  // With `insert` denied, no screen opens; the script would fail on one.
  f.insertActionExecute();  // no right: no screen
}

// With the last sale number taken, "加入" says that none is left and opens no sale screen.
TEST_F(SaleOrderListTest, InsertWithNoSaleNumberLeftSaysSoAndOpensNoScreen) {
  // The largest int is both a stored sale's number and the next number, so none is left.
  sale(2147483647, at(10), {{cat.burger, 1, 25}});
  build.setting([](Setting& s) { s.soID = 2147483647; });
  ctx.commit();
  TSOListForm f(ctx);
  ui.expectMessage("銷售編號已用完, 不能再銷售. 請店主在 [系統設定] 設定下一個銷售編號.");
  f.insertActionExecute();  // the script fails on any screen
}

TEST_F(SaleOrderListTest, PrintShowsBothSumsAndExportHasNoHeading) {
  sale(40, at(10, 9), {{cat.burger, 2, 25}});
  sale(41, at(10, 10), {{cat.tea, 1.5f, 10}}, cat.member, true);
  ctx.commit();
  TSOListForm f(ctx);
  const QString pdf = QString::fromStdString(dir.file("sales.pdf"));
  ui.expectModal<TPrintPreviewForm>(qb::mrCancel, [&](TPrintPreviewForm& preview) {
    preview.printToFile(pdf);
    preview.printButtonClick();
  });
  f.printActionExecute();
  const QString text = pdfText(pdf);
  EXPECT_TRUE(text.contains("由2024/03/09至2024/03/10")) << text.toStdString();
  // The sums cover both listed sales, cancelled included: quantity 2 + 1.5 = 3.50 and amount 50 +
  // 15 = 65.00.
  EXPECT_TRUE(text.contains("總數量: 3.50"));
  EXPECT_TRUE(text.contains("總金額: 65.00"));
  EXPECT_TRUE(text.contains("銷售貨品列表"));

  // 700 pixels of shown columns and the hidden id column: wider than a portrait page takes.
  ASSERT_EQ(f.grid->totalColWidth(), 680);
  // Widening column 2 by 20 brings the total to 700, which the preview then prints landscape.
  f.grid->setColWidth(2, f.grid->colWidth(2) + 20);
  ui.expectModal<TPrintPreviewForm>(qb::mrCancel,
                                    [](TPrintPreviewForm& preview) { EXPECT_TRUE(preview.preview().landscape()); });
  f.printActionExecute();

  const QString book = QString::fromStdString(dir.file("sales.xlsx"));
  ui.expectFile(qb::FileChoice::Save, book);
  ui.expectYesNo("2資料已成功輸出到" + book + ", 開啟嗎?", false);
  f.exportActionExecute();
  const QString dump =
      "import openpyxl, sys\n"
      "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
      "for row in ws.iter_rows(min_row=1, max_row=ws.max_row, max_col=ws.max_column):\n"
      "  print('|'.join('' if c.value is None else str(c.value) for c in row))\n";
  // The export has no heading row, lists newest first, and writes quantities and amounts as
  // numbers (1.5, 15, 50).
  EXPECT_EQ(runPython(dump, {book}), "2024/03/10 10:00|41|M001 Ann||1.5|15|是\n2024/03/10 09:00|40|||2|50|否\n");
}

TEST_F(SaleOrderListTest, HelpOpensTheSalePageWhenItExists) {
  TSOListForm f(ctx);
  f.helpActionExecute();
  // Without the page, help opens nothing.
  EXPECT_TRUE(ui.shellOpens().empty());
  QDir(ctx.rootPath()).mkpath("help");
  QFile page(ctx.rootPath() + "/help/sale.htm");
  ASSERT_TRUE(page.open(QIODevice::WriteOnly));
  page.close();
  f.helpActionExecute();
  EXPECT_EQ(ui.shellOpens().size(), 1u);
}

// The picture of the list: every column of every sale inside the grid, the chosen sale in the
// highlight colour and the others on the grid's ground, amounts and the cancelled mark
// right-aligned, the other columns left-aligned, and every button whole inside the window.
TEST_F(SaleOrderListTest, ThePictureShowsEverySaleWholeAndTheChosenOneHighlighted) {
  sale(50, at(10, 9), {{cat.burger, 2, 25}}, cat.member);
  sale(51, at(10, 10), {{cat.tea, 1, 15}}, {}, true);
  sale(52, at(9, 18), {{cat.fries, 3, 12.5f}, {cat.tea, 1, 15}});
  ctx.commit();
  TSOListForm f(ctx);
  f.grid->selectCell(0, 1);
  f.showNormal();
  // The window is resized after `showNormal` so that it has room for every column.
  f.resize(1000, 500);
  f.show();
  const QImage shot = f.grab().toImage();
  ASSERT_EQ(f.grid->rowCount(), 4);
  const QColor highlight = f.grid->palette().color(QPalette::Highlight);
  const QColor ground = f.grid->palette().color(QPalette::Base);
  for (int r = 1; r < 4; ++r) {
    SCOPED_TRACE(r);
    // Row 1 was selected, so it is drawn in the highlight colour; the other rows use the grid's
    // base colour.
    const QColor back = r == 1 ? highlight : ground;
    for (int c = 0; c < f.grid->colCount(); ++c) {
      SCOPED_TRACE(c);
      const QRect cell = cellIn(*f.grid, c, r, f);
      EXPECT_TRUE(rectIn(*f.grid->viewport(), f).contains(cell));
      // The pixel is one in from the cell's corner, which keeps it off the grid lines.
      EXPECT_EQ(shot.pixelColor(cell.left() + 1, cell.top() + 1).rgb(), back.rgb());
      const InkSpan ink = inkSpan(shot, cell.adjusted(1, 1, -1, -1), back);
      // Empty cells must show no ink; amounts and the cancelled mark end within 4 pixels of the
      // right edge, and other text starts within 4 pixels of the left.
      if (f.grid->cell(c, r).isEmpty()) {
        EXPECT_FALSE(ink.any());
      } else if (c == qb::sale::colAmount || c == qb::sale::colCancelled) {
        EXPECT_GE(ink.right, cell.right() - 4);
      } else {
        ASSERT_TRUE(ink.any());
        EXPECT_LE(ink.left, cell.left() + 4);
      }
    }
  }
  for (TXiButton* b : f.findChildren<TXiButton*>()) {
    SCOPED_TRACE(b->caption().toStdString());
    EXPECT_TRUE(f.rect().contains(rectIn(*b, f)));
    EXPECT_GE(b->width(), b->fontMetrics().horizontalAdvance(b->caption()) + 4);
  }
}

}  // namespace
}  // namespace qbtest
