// The main window and the settings window, driven under offscreen with the scripted seam.

#include "shell/main_form.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDateTime>
#include <QTest>

#include "controls/xi_button.h"
#include "platform/modal_result.h"
#include "pdf_tools.h"
#include "shell/employee_list_form.h"
#include "shell/login_form.h"
#include "shell/number_format.h"
#include "shell/print_preview_form.h"
#include "shell/setting_form.h"
#include "engine286/insert_record.h"
#include "model/cash.h"
#include "model/expense.h"
#include "model/product.h"
#include "model/purchase_order.h"
#include "model/sale_order.h"
#include "model/stock.h"
#include "shell_fixture.h"
#include "window_keys.h"

namespace {

class MainFormTest : public qbtest::ShellFixture {
 protected:
  MainFormTest() { upgradeDone(); }
};

TEST_F(MainFormTest, WindowsNotBuiltYetSayWhileRegisteredOnesGetTheirRightsAndCommits) {
  TMainForm main(ctx);
  main.addRights = 1 << 5;       // product insert
  main.updateRights = 0;
  main.deleteRights = 1 << 10;   // cash-book delete
  ui.expectMessage("此視窗尚未提供.");
  main.purchaseActionExecute();

  std::vector<WorkWindowRequest> opened;
  auto recorder = [&](const WorkWindowRequest& r, QWidget* owner) {
    EXPECT_EQ(owner, &main);
    opened.push_back(r);
    return qb::mrCancel;
  };
  for (WorkWindow w : {WorkWindow::Products, WorkWindow::CashBook, WorkWindow::SaleScreen, WorkWindow::SaleScreen800})
    registerWorkWindow(w, recorder);
  int commits = session.commitCount();
  main.productActionExecute();
  EXPECT_EQ(session.commitCount(), commits + 1) << "committed after the product list";
  main.cashActionExecute();
  EXPECT_EQ(session.commitCount(), commits + 1) << "the cash book commits itself";
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_TRUE(opened[0].rights.insert);
  EXPECT_FALSE(opened[0].rights.update);
  EXPECT_FALSE(opened[0].rights.remove);
  EXPECT_FALSE(opened[0].rights.stockCorrection);
  EXPECT_FALSE(opened[1].rights.insert);
  EXPECT_TRUE(opened[1].rights.remove);

  // The sale screens: committed before they show, the next number, the history by saleAction.
  changeSetting([](SettingValues& v) { v.soID = 202430077; });
  main.enableByPermission(1 | 2);  // no sale records
  main.quickSaleActionExecute();
  EXPECT_EQ(session.commitCount(), commits + 2);
  ASSERT_EQ(opened.size(), 3u);
  EXPECT_EQ(opened[2].kind, WorkWindow::SaleScreen);
  EXPECT_EQ(opened[2].nextSaleNumber, 202430077);
  EXPECT_FALSE(opened[2].historyEnabled);
  main.Action1Execute();
  ASSERT_EQ(opened.size(), 4u);
  EXPECT_EQ(opened[3].kind, WorkWindow::SaleScreen800);

  // Ctrl+T follows the sale-screen right like F2.
  main.enableByPermission(1);
  EXPECT_FALSE(main.action(rights::Action1)->isEnabled());
  EXPECT_FALSE(main.action(rights::quickSaleAction)->isEnabled());
  main.Action1Execute();
  EXPECT_EQ(opened.size(), 4u);
}

TEST_F(MainFormTest, TheButtonPanelIsCentredBelowTheShopName) {
  TMainForm main(ctx);
  struct Case {
    int w, h, left, top;
  } cases[] = {
      {800, 600, 35, 94},   // (800 - 729) / 2; (600 - 37 - 449) / 2 + 37
      {1024, 768, 147, 178},
      {700, 500, -14, 44},  // narrower than the panel: truncated toward zero
  };
  main.setWindowState(Qt::WindowNoState);
  for (const Case& c : cases) {  // c.w x c.h is the outer size, frame included
    const QSize frame = main.frameGeometry().size() - main.size();
    main.resize(c.w - frame.width(), c.h - frame.height());
    ASSERT_EQ(main.frameGeometry().size(), QSize(c.w, c.h));
    main.FormResize();
    EXPECT_EQ(main.Panel1->pos(), QPoint(c.left, c.top)) << c.w << "x" << c.h;
  }
}

TEST_F(MainFormTest, TheSaleScreenGetsTheLoggedInEmployeeAsShownText) {
  std::vector<WorkWindowRequest> opened;
  registerWorkWindow(WorkWindow::SaleScreen, [&](const WorkWindowRequest& r, QWidget*) {
    opened.push_back(r);
    return qb::mrCancel;
  });
  struct Case {
    std::int32_t permission;
    bool saleRecords;
  } cases[] = {{0b011, false}, {0b111, true}};
  for (const Case& c : cases) {
    RecordId oid = addEmployee(7, "1", c.permission, false, "\xB3\xAF\xA4\x6A\xA4\xE5");  // 陳大文
    currentEmployee = dbReference<Employee>(oid);
    TMainForm main(ctx);
    main.enableByPermission(c.permission);
    main.quickSaleActionExecute();
    ASSERT_FALSE(opened.empty());
    EXPECT_EQ(opened.back().employee, oid);
    EXPECT_EQ(opened.back().employeeName, QString("陳大文"));
    EXPECT_EQ(opened.back().employeeId, 7);
    EXPECT_EQ(opened.back().saleRecordsRight, c.saleRecords);
  }
  currentEmployee = dbReference<Employee>();
  TMainForm main(ctx);
  main.quickSaleActionExecute();
  EXPECT_EQ(opened.back().employee, 0u);
  EXPECT_TRUE(opened.back().employeeName.isEmpty());
}

TEST_F(MainFormTest, F10MeansTheOptionsAndSaleRecordsNeedAProduct) {
  TMainForm main(ctx);
  EXPECT_EQ(main.action(rights::optionAction)->shortcut(), QKeySequence(Qt::Key_F10));
  EXPECT_TRUE(main.action(rights::employeeAction)->shortcut().isEmpty());
  EXPECT_EQ(main.action(rights::employeeAction)->text(), "員工管理 F10");
  EXPECT_EQ(main.action(rights::Action1)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_T));
  ui.expectMessage("請先按 [貨品] 鈕制輸入貨品.");
  main.saleActionExecute();
  insertRecord(Product{});
  ui.expectMessage("此視窗尚未提供.");
  main.saleActionExecute();
}

TEST_F(MainFormTest, SettingsRoundTripStoresWhatTheWindowShowsWhateverTheClose) {
  changeSetting([](SettingValues& v) {
    v.dec_len = 1;
    v.productID = "\xB3\x66\xB8\xB9";  // 貨號, as the product editor renames the caption
    v.productUnit = "Unit";
  });
  TMainForm main(ctx);
  EXPECT_EQ(priceDecimals, 1);
  ui.expectModal<TSettingForm>(qb::mrCancel, [](TSettingForm& f) {
    EXPECT_EQ(f.soID->text(), "202430001");
    EXPECT_EQ(f.dec_len->currentIndex(), 1);
    EXPECT_EQ(f.priceDisplay->currentIndex(), 1);
    EXPECT_TRUE(f.inPO->isChecked());
    f.poID->setText("5");
    f.soID->setText("6");
    f.queueNo->setText("999");
    f.printCount->setText("3");
    f.cashier_port->setItemIndex(14);
    f.display_port->setItemIndex(10);
    f.printReceipt->setChecked(true);
    f.inPO->setChecked(false);
    f.allowNegative->setChecked(true);
    f.clickNegative->setChecked(true);
    f.dec_len->setCurrentIndex(2);
    f.priceDisplay->setCurrentIndex(0);
    f.NoActionExecute();  // Esc
  });
  main.systemActionExecute();
  const SettingValues v = committed().setting();
  EXPECT_EQ(v.poID, 5);
  EXPECT_EQ(v.soID, 6);
  EXPECT_EQ(v.queueNo, 999);
  EXPECT_EQ(v.printCount, 3);
  EXPECT_EQ(v.cashier_port, 14);
  EXPECT_EQ(v.display_port, 10);
  EXPECT_TRUE(v.printReceipt);
  EXPECT_FALSE(v.inPO);
  EXPECT_TRUE(v.allowNegative);
  EXPECT_TRUE(v.clickNegative);
  EXPECT_EQ(v.dec_len, 2);
  EXPECT_EQ(v.priceDisplay, 0);
  EXPECT_EQ(priceDecimals, 2);
  // The captions the window does not show stay as they were.
  EXPECT_EQ(v.productID, "\xB3\x66\xB8\xB9");
  EXPECT_EQ(v.productUnit, "Unit");

  // Out of range or no whole number: refused with the message, nothing stored.
  const QString texts[][2] = {{"0", "1"}, {"1000", "1"}, {"1", "0"}, {"1", "128"}};
  for (const auto& t : texts) {
    ui.expectModal<TSettingForm>(qb::mrCancel, [&](TSettingForm& f) {
      f.queueNo->setText(t[0]);
      f.printCount->setText(t[1]);
    });
    ui.expectMessage();
    main.systemActionExecute();
    EXPECT_EQ(records.setting().queueNo, 999);
    EXPECT_EQ(records.setting().printCount, 3);
  }
  ui.expectModal<TSettingForm>(qb::mrCancel, [](TSettingForm& f) { f.soID->setText("12a"); });
  ui.expectMessage("銷售編號錯誤.");
  main.systemActionExecute();
  EXPECT_EQ(records.setting().soID, 6);
}

TEST_F(MainFormTest, SettingsWindowStaysOpenWithWhatWasTypedUntilItsNameAndNumbersMayBeStored) {
  TSettingForm f(ctx);
  f.load(records.setting(), std::string());
  f.show();
  struct Case {
    TALEdit* field;
    const char* typed;
    const char* message;
  } cases[] = {
      {f.shopNameEdit, "快樂😀", "「😀」不能儲存."},
      {f.shopNameEdit, "快樂快樂快樂快樂快樂快樂快樂快樂快", "商店名稱最多 16 個中文字或 32 個英文字母."},
      {f.shopNameEdit, "Happy Garden Fast Food Restaurant", "商店名稱最多 16 個中文字或 32 個英文字母."},
      {f.soID, "12a", "銷售編號錯誤."},
      {f.poID, "2147483648", "採購編號必須在 -2,147,483,647 至 2,147,483,647 之間."},
      {f.queueNo, "1000", "輪侯編號必須在 1 至 999 之間."},
  };
  for (const Case& c : cases) {
    const QString kept = c.field->text();
    c.field->setText(c.typed);
    f.pages->setCurrentIndex(2);
    ui.expectMessage(c.message);
    f.NoActionExecute();  // Esc
    EXPECT_EQ(f.modalResult(), 0) << c.typed;
    EXPECT_TRUE(f.isVisible()) << c.typed;
    EXPECT_EQ(c.field->text(), c.typed);
    EXPECT_TRUE(f.pages->currentWidget()->isAncestorOf(c.field)) << c.typed;  // its page in front
    ui.expectMessage(c.message);
    f.close();  // the close box
    EXPECT_TRUE(f.isVisible()) << c.typed;
    c.field->setText(kept);
  }
  f.NoActionExecute();
  EXPECT_EQ(f.modalResult(), qb::mrCancel);
}

// The owner names the shop in the settings: the name bar shows it at once, and after the next
// start the name bar and the first title line of a printed list show it.
TEST_F(MainFormTest, TheShopNameSetInTheSettingsTitlesTheNameBarAndThePrintoutsAfterAReopen) {
  addEmployee(1, "1234", 32767);
  session.commit();
  {
    TMainForm main(ctx);
    ui.expectModal<TSettingForm>(qb::mrCancel, [](TSettingForm& f) {
      EXPECT_EQ(f.shopNameEdit->text(), "");  // a new database has none
      f.shopNameEdit->setText("  快樂快餐店 ");
      f.NoActionExecute();  // Esc
    });
    main.systemActionExecute();
    EXPECT_EQ(main.regName->text(), "快樂快餐店");
    EXPECT_EQ(shopName, "快樂快餐店");  // what every report prints from now on
  }
  EXPECT_EQ(committed().shopName(), "\xA7\xD6\xBC\xD6\xA7\xD6\xC0\x5C\xA9\xB1");
  closeDatabase();
  shopName.clear();

  const QString pdf = QString::fromStdString(dir.file("employees.pdf"));
  ui.expectModal<TMainForm>(qb::mrCancel, [](TMainForm& main) {
    EXPECT_EQ(main.regName->text(), "快樂快餐店");
    main.employeeActionExecute();
  });
  ui.expectModal<TEmployeeListForm>(qb::mrCancel, [](TEmployeeListForm& list) { list.printActionExecute(); });
  ui.expectModal<TPrintPreviewForm>(qb::mrCancel, [&](TPrintPreviewForm& preview) {
    preview.printToFile(pdf);
    preview.printButtonClick();
  });
  TLoginForm login(ctx);
  login.barcode->setText("1234");
  login.loginActionExecute();
  const std::vector<qbtest::PdfWord> words = qbtest::pdfWords(pdf);
  ASSERT_GE(words.size(), 2u);
  EXPECT_EQ(words[0].text, "快樂快餐店");
  EXPECT_EQ(words[1].text, "員工列表");
}

// A name that cannot be stored leaves everything as it was: no "?" in the name, no setting.
TEST_F(MainFormTest, ARefusedShopNameStoresNothing) {
  TMainForm main(ctx);
  const QString shown = main.regName->text();
  ui.expectModal<TSettingForm>(qb::mrCancel, [](TSettingForm& f) {
    f.shopNameEdit->setText("快樂😀");
    f.soID->setText("6");
  });
  ui.expectMessage("「😀」不能儲存.");
  main.systemActionExecute();
  DatabaseRecords& stored = committed();
  EXPECT_EQ(stored.shopName(), "");
  EXPECT_EQ(stored.setting().soID, 202430001);
  EXPECT_EQ(main.regName->text(), shown);
  EXPECT_EQ(shopName, "");
}

// A name stored before the window could set it, longer than the window takes or holding bytes of no
// character, never keeps the window from closing while it is left as it was; it stays as stored.
TEST_F(MainFormTest, AStoredNameLeftAsItWasLetsTheSettingsCloseAndStaysAsStored) {
  const std::string names[] = {std::string(40, 'A') + "\xA7\xD6", "\xA7\xD6\xFA\x7F\xA7\xD6"};
  for (const std::string& stored : names) {
    records.storeShopName(stored);
    session.commit();
    TMainForm main(ctx);
    ui.expectModal<TSettingForm>(qb::mrCancel, [](TSettingForm& f) {
      f.show();
      f.soID->setText("7");
      f.NoActionExecute();  // Esc
      EXPECT_FALSE(f.isVisible());
    });
    main.systemActionExecute();  // the script fails on any message
    EXPECT_EQ(committed().shopName(), stored);
    EXPECT_EQ(records.setting().soID, 7);
  }
}

// After the sale or purchase order numbered 2147483647 that number stays the next one: the window
// takes them back.
TEST_F(MainFormTest, SettingsCloseWithoutAWordOnTheLargestNextNumbersAndKeepThem) {
  changeSetting([](SettingValues& v) {
    v.soID = 2147483647;
    v.poID = 2147483647;
  });
  session.commit();
  TMainForm main(ctx);
  for (const bool closeBox : {false, true}) {
    ui.expectModal<TSettingForm>(qb::mrCancel, [&](TSettingForm& f) {
      EXPECT_EQ(f.soID->text(), "2147483647");
      EXPECT_EQ(f.poID->text(), "2147483647");
      f.show();
      if (closeBox)
        f.close();
      else
        f.NoActionExecute();  // Esc
      EXPECT_FALSE(f.isVisible());
      EXPECT_EQ(f.modalResult(), qb::mrCancel);
    });
    main.systemActionExecute();  // the script fails on any message
    const SettingValues v = committed().setting();
    EXPECT_EQ(v.soID, 2147483647);
    EXPECT_EQ(v.poID, 2147483647);
  }
}

TEST_F(MainFormTest, DeviceTestButtonsGoThroughTheDeviceOutput) {
  TSettingForm f(ctx);
  ui.expectMessage("收銀機功能尚未提供.");
  f.openButtonClick();
  std::vector<QString> sent;
  deviceOutput().openCashDrawer = [&](int port) { sent.push_back(QString("drawer %1").arg(port)); };
  deviceOutput().poleDisplay = [&](int port, const QString& text, int lamp) {
    sent.push_back(QString("display %1 %2 %3").arg(port).arg(text).arg(lamp));
  };
  f.cashier_port->setItemIndex(13);
  f.display_port->setItemIndex(2);
  f.openButtonClick();
  f.displayButtonClick();
  EXPECT_EQ(sent, (std::vector<QString>{"drawer 13", "display 2 12345.67 1"}));
}

class CleanUpTest : public qbtest::ShellFixture {
 protected:
  CleanUpTest() {
    upgradeDone();
    ui.setNow(QDateTime(QDate(2024, 2, 29), QTime(10, 0)));
  }
  static std::int64_t at(int y, int m, int d, int h = 12, int mi = 0, int s = 0) {
    return QDateTime(QDate(y, m, d), QTime(h, mi, s)).toSecsSinceEpoch();
  }
  // A record of kind `k` dated `stamp`.
  RecordId add(HistoryKind k, std::int64_t stamp) {
    switch (k) {
      case HistoryKind::StockCorrections: return dated<Stock>(stamp);
      case HistoryKind::SaleOrders: return dated<SaleOrder>(stamp);
      case HistoryKind::CashEntries: return dated<Cash>(stamp);
      case HistoryKind::PurchaseOrders: return dated<PurchaseOrder>(stamp);
      case HistoryKind::Expenses: return dated<Expense>(stamp);
    }
    return 0;
  }
  template <class T>
  RecordId dated(std::int64_t stamp) {
    T record;
    record.transDate = dbDateTime(static_cast<int4>(stamp));
    return insertRecord(record).getOid();
  }
  // The records of kind `k`, whatever their dates.
  std::vector<RecordId> all(HistoryKind k, DatabaseRecords& from) { return from.historyInRange(k, INT32_MIN, INT32_MAX); }
  QStringList row(TSettingForm& f, int r) { return {f.grid->cell(0, r), f.grid->cell(1, r), f.grid->cell(2, r)}; }
};

TEST_F(CleanUpTest, OpensOnTheLeapDayRangeCountsAndRemovesWholeDays) {
  add(HistoryKind::StockCorrections, at(2022, 2, 27, 23, 59, 59));  // before
  RecordId first = add(HistoryKind::StockCorrections, at(2022, 2, 28, 0, 0, 0));
  RecordId last = add(HistoryKind::StockCorrections, at(2023, 2, 28, 23, 59, 30));
  add(HistoryKind::StockCorrections, at(2023, 3, 1, 0, 0, 0));  // after
  add(HistoryKind::CashEntries, at(2022, 6, 1));
  session.commit();
  TSettingForm f(ctx);
  EXPECT_EQ(f.fromDate->date(), QDate(2022, 2, 28));
  EXPECT_EQ(f.toDate->date(), QDate(2023, 2, 28));
  EXPECT_EQ(row(f, 1), (QStringList{"採購記錄", "0", "0"}));
  EXPECT_EQ(row(f, 3), (QStringList{"存貨更正記錄", "2", "2"}));
  EXPECT_EQ(row(f, 5), (QStringList{"現金管理記錄", "0", "1"}));

  f.grid->selectCell(0, 0);  // the header: nothing happens
  f.removeHistoryButtonClick();
  f.grid->selectCell(0, 1);  // nothing in range
  ui.expectMessage("沒有任何清除記錄, 請更改日期再試.");
  f.removeHistoryButtonClick();
  f.grid->selectCell(0, 3);
  ui.expectYesNo("清除2個存貨更正記錄嗎?", false);
  f.removeHistoryButtonClick();
  EXPECT_EQ(all(HistoryKind::StockCorrections, records).size(), 4u);
  ui.expectYesNo("清除2個存貨更正記錄嗎?", true);
  f.removeHistoryButtonClick();
  const std::vector<RecordId> kept = all(HistoryKind::StockCorrections, committed());
  for (RecordId oid : kept) {
    EXPECT_NE(oid, first);
    EXPECT_NE(oid, last);
  }
  EXPECT_EQ(kept.size(), 2u);
  EXPECT_EQ(row(f, 3), (QStringList{"存貨更正記錄", "2", "0"}));
}

TEST_F(CleanUpTest, SalesGoOldestFirstAndKeepTheirNumbers) {
  // Ten sales in the range in scrambled stored order, one after it.
  const int days[] = {5, 1, 9, 3, 7, 2, 10, 4, 8, 6};
  std::map<RecordId, int> dayOf;
  for (int d : days) dayOf[add(HistoryKind::SaleOrders, at(2022, 6, d))] = d;
  RecordId later = add(HistoryKind::SaleOrders, at(2023, 6, 1));
  session.commit();
  TSettingForm f(ctx);
  f.load(records.setting(), std::string());
  EXPECT_EQ(row(f, 2), (QStringList{"銷售記錄", "1", "10"}));
  f.grid->selectCell(0, 2);

  // Too many, a cancel and a text that is no number remove nothing and commit nothing.
  const int commits = session.commitCount();
  ui.expectYesNo("清除10個銷售記錄嗎?", true).expectText("請輸入要清除數量: ", QString("11"));
  ui.expectMessage("輸入數量太大.");
  f.removeHistoryButtonClick();
  ui.expectYesNo(true).expectText(std::nullopt);
  f.removeHistoryButtonClick();
  ui.expectYesNo(true).expectText(QString("x"));
  f.removeHistoryButtonClick();
  EXPECT_EQ(all(HistoryKind::SaleOrders, records).size(), 11u);
  EXPECT_EQ(session.commitCount(), commits);

  // Three: the three earliest go; no random choice, no renumbering question.
  EXPECT_EQ(f.modalResult(), 0);
  ui.expectYesNo(true).expectText(QString("3")).expectMessage("3銷售記錄己被刪除.");
  f.removeHistoryButtonClick();
  EXPECT_EQ(f.modalResult(), qb::mrOk) << "a partial clean-up closes the window";
  f.setModalResult(0);
  const std::vector<RecordId> left = all(HistoryKind::SaleOrders, committed());
  ASSERT_EQ(left.size(), 8u);
  for (RecordId oid : left)
    if (oid != later) {
      EXPECT_GT(dayOf[oid], 3);
    }
  EXPECT_EQ(row(f, 2), (QStringList{"銷售記錄", "1", "7"}));

  // Seven left in the range: removed without asking for a number.
  ui.expectYesNo("清除7個銷售記錄嗎?", true);
  f.removeHistoryButtonClick();
  EXPECT_EQ(f.modalResult(), 0) << "removing the whole range keeps the window open";
  EXPECT_EQ(all(HistoryKind::SaleOrders, committed()), std::vector<RecordId>{later});
}

}  // namespace

namespace {

TEST_F(MainFormTest, KeysReachTheFirstActionCarryingThemEvenWhenDisabled) {
  TMainForm main(ctx);
  main.enableByPermission(1 | (1 << 10));  // employees on, options off
  int options = 0, reports = 0;
  registerWorkWindow(WorkWindow::Options, [&](const WorkWindowRequest&, QWidget*) { return ++options, qb::mrCancel; });
  registerWorkWindow(WorkWindow::Reports, [&](const WorkWindowRequest&, QWidget*) { return ++reports, qb::mrCancel; });
  main.show();
  main.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
  QTest::keyClick(&main, Qt::Key_F10);  // the options' key: disabled, so nothing opens
  QTest::keyClick(&main, Qt::Key_F11);  // reports: disabled
  EXPECT_EQ(options, 0);
  EXPECT_EQ(reports, 0);
  main.enableByPermission(1 | (1 << 9) | (1 << 11));
  QTest::keyClick(&main, Qt::Key_F10);
  QTest::keyClick(&main, Qt::Key_F11);
  EXPECT_EQ(options, 1);
  EXPECT_EQ(reports, 1);
  main.hide();
}

// Return or Space held on the sale button, or F2 held, opens the sale screen once, when pressed,
// not again and again while the key stays down (nor on coming back to the main window with it
// down, nor as it is let go there).
TEST_F(MainFormTest, AHeldKeyOpensNoWindow) {
  TMainForm main(ctx);
  int sales = 0;
  registerWorkWindow(WorkWindow::SaleScreen, [&](const WorkWindowRequest&, QWidget*) { return ++sales, qb::mrCancel; });
  main.show();
  main.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
  main.buttons[rights::quickSaleAction]->setFocus();
  for (qbtest::HeldAs how : qbtest::kHeldAs) {
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Space, Qt::Key_F2}) {
      SCOPED_TRACE(QKeySequence(key).toString().toStdString() + " held as " + qbtest::heldAsName(how));
      sales = 0;
      qbtest::holdKey(key, {}, how);
      qbtest::letGo(key);
      EXPECT_EQ(sales, 0);
      qbtest::pressKey(key);
      qbtest::holdKey(key, {}, how);
      qbtest::letGo(key);
      EXPECT_EQ(sales, 1);
    }
  }
  main.hide();
}

}  // namespace
