#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QWindow>
#include <chrono>

#include "controls/al_edit.h"
#include "controls/xi_button.h"
#include "failing_disk.h"
#include "model/col_width.h"
#include "model/number_lookup.h"
#include "model/record_types.h"
#include "platform/cp950.h"
#include "platform/rollback_hook.h"
#include "platform/string_grid.h"
#include "pdf_tools.h"
#include "platform/pdf_printer_system.h"
#include "platform/printers.h"
#include "qt_app.h"
#include "sale/window/sale_item_form.h"
#include "sale/receipt_layout.h"
#include "model/stored_printers.h"
#include "sale/window/sale_screen.h"
#include "sale_catalogue.h"
#include "shell/rules/database_records.h"
#include "shell/database_session.h"
#include "temp_dir.h"
#include "ui_script.h"
#include "window_test.h"

using ::testing::ElementsAre;

namespace qbtest {
namespace {

class SaleScreenTest : public WindowTest {
 protected:
  SaleScreenTest() {
    deviceOutput().openCashDrawer = [this](int port) { devices << QString("drawer %1").arg(port); };
    deviceOutput().poleDisplay = [this](int port, const QString& t, int lamp) {
      devices << QString("display %1 %2 %3").arg(port).arg(t).arg(lamp);
    };
    openDatabase();
    cat = standardSaleCatalogue(build);
    build.setting([](Setting& s) {
      s.cashier_port = 3;
      s.display_port = 2;
    });
    ctx.commit();
    qb::setRollbackHook([this] { ctx.rollback(); });
    request.kind = WorkWindow::SaleScreen;
    request.nextSaleNumber = 120;
  }

  // The cell of an item grid that lists `name`.
  static std::pair<int, int> cellOf(qb::StringGrid* g, const QString& name) {
    for (int r = 0; r < g->rowCount(); ++r)
      for (int c = 0; c < g->colCount(); ++c)
        if (g->cell(c, r) == name) return {c, r};
    ADD_FAILURE() << "no cell " << name.toStdString();
    return {0, 0};
  }
  static void touch(TSaleScreen& f, qb::StringGrid* g, const QString& name) {
    auto [c, r] = cellOf(g, name);
    f.itemTouched(g, c, r);
  }
  // A sale screen of the kind asked for.
  std::unique_ptr<TSaleScreen> openScreen(WorkWindow kind) {
    request.kind = kind;
    if (kind == WorkWindow::SaleScreen) return std::make_unique<TSOForm>(ctx, request);
    return std::make_unique<TSO8x6Form>(ctx, request);
  }
  std::vector<int> storedWidths() {
    std::vector<int> w(7, -1);
    vexalCursor<ColWidth> c;
    if (c.selectAll() > 0)
      for (ColWidth* r = c.current(); r; r = c.fetchNext())
        if (r->type == 0 && r->col >= 0 && r->col < 7) w[static_cast<size_t>(r->col)] = r->width;
    return w;
  }

  SaleBuilder build;
  SaleCatalogue cat;
  WorkWindowRequest request;
  QStringList devices;
};

TEST_F(SaleScreenTest, RingsUpAndPaysASaleOnTheMainScreen) {
  TSOForm form(ctx, request);
  EXPECT_EQ(form.size(), QSize(1024, 740));
  EXPECT_THAT(storedWidths(), ElementsAre(1, 40, 100, 50, 50, 50, 0));
  EXPECT_EQ(devices, QStringList{"display 2 0 1"});
  EXPECT_EQ(form.PageControl1->currentIndex(), 2);
  EXPECT_EQ(form.category->cell(0, 0), "Food");
  EXPECT_EQ(form.id->text(), "120");

  touch(form, form.hotItem, "Fries");
  touch(form, form.hotItem, "Burger");
  form.categoryTouched(1, 0);
  touch(form, form.coldItem, "Tea");
  EXPECT_EQ(form.itemList->rowCount(), 4);
  EXPECT_EQ(form.itemList->cell(2, 2), "Burger");
  EXPECT_EQ(form.itemList->cell(4, 1), "12.50");
  EXPECT_EQ(form.totalAmount->text(), "52.50");
  EXPECT_EQ(form.totalCount->text(), "3");

  form.customerId->setText("M001");
  form.customerIdEnter();
  EXPECT_EQ(form.customer->text(), "Ann");
  EXPECT_EQ(form.discount->text(), "10");
  EXPECT_EQ(form.totalAmount->text(), "48.00");  // 11 + 23 + 14

  devices.clear();
  form.receive->setText("50");
  form.receiveEnter();
  EXPECT_EQ(form.change->text(), "2.00");
  EXPECT_EQ(devices, (QStringList{"drawer 3", "display 2 2.00 4"}));

  form.PageControl1->setCurrentIndex(1);
  form.show();
  form.grab();  // laid out and drawn as on screen

  form.saveActionExecute();
  vexalCursor<SaleOrder> orders;
  ASSERT_EQ(orders.selectAll(), 1);
  EXPECT_EQ(orders.record.id, 120);
  EXPECT_EQ(form.id->text(), "121");
  EXPECT_EQ(form.itemList->rowCount(), 1);
  EXPECT_EQ(form.customer->text(), "");
  EXPECT_EQ(form.PageControl1->currentIndex(), 2);
}

TEST_F(SaleScreenTest, CancelCloseAndBetweenSalesActionsAsk) {
  TSOForm form(ctx, request);
  ui.expectMessage(notAvailableMessage());
  form.reportActionExecute();

  touch(form, form.hotItem, "Burger");
  ui.expectMessage("在銷售貨品後不能使用此功能.");
  form.historyActionExecute();

  ui.expectYesNo("取消此單?", false);
  form.cancelActionExecute();
  EXPECT_EQ(form.itemList->rowCount(), 2);
  ui.expectYesNo("取消此單?", true);
  form.cancelActionExecute();
  EXPECT_EQ(form.itemList->rowCount(), 1);
  vexalCursor<SaleItem> items;
  EXPECT_EQ(items.selectAll(), 0);

  touch(form, form.hotItem, "Burger");
  form.itemList->setColWidth(5, 3);
  ui.expectYesNo("取消此單嗎?", false);
  form.closeButtonClick();
  EXPECT_EQ(form.itemList->rowCount(), 2);
  ui.expectYesNo("取消此單嗎?", true);
  form.closeButtonClick();
  EXPECT_EQ(items.selectAll(), 0);
  EXPECT_EQ(storedWidths()[5], 3);
  EXPECT_EQ(devices.last(), "display 2 0 1");

  TSOForm again(ctx, request);
  EXPECT_EQ(again.itemList->colWidth(5), 0);  // a stored width below 5 hides the column
}

TEST_F(SaleScreenTest, AFailingHandlerRollsBackAndTheScreenSaysSo) {
  TSOForm form(ctx, request);
  touch(form, form.hotItem, "Burger");
  {
    vexalCursor<SaleItem> c(cursorWritable);
    ASSERT_EQ(c.selectAll(), 1);
    c.removeCurrent();  // the line's record is gone behind the screen's back
  }
  form.itemList->selectCell(1, 1);
  ui.expectMessage(qb::sale::SaleSession::rolledBackMessage());
  ui.expectException();
  form.deleteItemButton->click();
  EXPECT_EQ(form.itemList->rowCount(), 1);
  EXPECT_EQ(form.totalAmount->text(), "0");
}

TEST_F(SaleScreenTest, ButtonHandlersAreGuardedAndAnyRollbackClearsTheScreen) {
  TSOForm form(ctx, request);
  touch(form, form.hotItem, "Burger");
  ui.expectMessage(qb::sale::SaleSession::rolledBackMessage());
  ctx.rollback();  // another window rolled the open transaction back
  EXPECT_EQ(form.itemList->rowCount(), 1);
  EXPECT_EQ(form.totalAmount->text(), "0");
}

TEST_F(SaleScreenTest, CustomerPickerAndNewCustomerOpenThroughTheWindowFactory) {
  TSOForm form(ctx, request);
  registerWorkWindow(WorkWindow::CustomerPicker, [&](const WorkWindowRequest& req, QWidget*) {
    *req.chosenRecord = cat.member.getOid();
    return 1;
  });
  form.selectCustomerActionExecute();
  EXPECT_EQ(form.customerId->text(), "M001");
  registerWorkWindow(WorkWindow::CustomerPicker, [&](const WorkWindowRequest&, QWidget*) { return 2; });
  form.selectCustomerActionExecute();
  EXPECT_EQ(form.customerId->text(), "");

  registerWorkWindow(WorkWindow::NewCustomer, [&](const WorkWindowRequest& req, QWidget*) {
    *req.chosenRecord = build.customer("N9", "Neu", cat.members).getOid();
    return 1;
  });
  form.addCustomerButtonClick();
  EXPECT_EQ(form.customer->text(), "Neu");
}

TEST_F(SaleScreenTest, ViewModeShowsAStoredSaleAndHandsBackItsCorrections) {
  auto stored = build.saleOrder(77, {{cat.burger, 2, 25}});
  ctx.commit();
  SaleViewResult result;
  request.viewSaleOrder = stored.getOid();
  request.viewResult = &result;
  TSOForm form(ctx, request);
  EXPECT_FALSE(form.menuPanel->isVisibleTo(&form));
  EXPECT_EQ(form.itemList->cell(4, 1), "50.00");
  EXPECT_FALSE(form.ninetyButton->isEnabled());
  form.customerId->setText("M001");
  form.customerIdEnter();
  form.remark->setPlainText("late");
  form.saveActionExecute();
  EXPECT_EQ(form.result(), 1);
  EXPECT_EQ(result.customer, cat.member.getOid());
  EXPECT_EQ(result.remark, "late");
}

// A button whose action the screen hides is gone, not greyed, and its key does nothing: 以往銷售記錄
// F7 on a viewed stored sale, 列印收據 F11 for an employee without the sale-records right (on
// both screens). Otherwise both are there and their keys run them.
TEST_F(SaleScreenTest, AButtonGoesWithItsHiddenActionAndItsKeyDoesNothing) {
  const RecordId stored = build.saleOrder(77, {{cat.burger, 2, 25}}).getOid();
  ctx.commit();
  int listsOpened = 0;
  registerWorkWindow(WorkWindow::SaleOrders, [&](const WorkWindowRequest&, QWidget*) {
    ++listsOpened;
    return qb::mrCancel;
  });
  struct Case {
    WorkWindow kind;
    bool viewed;
    bool saleRecords;
  } cases[] = {{WorkWindow::SaleScreen, false, true},
               {WorkWindow::SaleScreen, false, false},
               {WorkWindow::SaleScreen800, false, true},
               {WorkWindow::SaleScreen800, false, false},
               {WorkWindow::SaleScreen, true, true}};
  for (const Case& c : cases) {
    request.viewSaleOrder = c.viewed ? stored : 0;
    request.saleRecordsRight = c.saleRecords;
    const std::unique_ptr<TSaleScreen> form = openScreen(c.kind);
    SCOPED_TRACE(form->objectName().toStdString() + (c.viewed ? " viewed" : "") +
                 (c.saleRecords ? " with" : " without") + " the sale-records right");
    auto* print = form->findChild<TXiButton*>("printButton");
    ASSERT_NE(print, nullptr);
    EXPECT_EQ(print->isVisibleTo(form.get()), c.saleRecords);
    EXPECT_EQ(form->historyButton->isVisibleTo(form.get()), !c.viewed);

    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    if (c.saleRecords && c.viewed) {
      ui.expectYesNo("列印收銀收據?", false);
      ui.expectYesNo("列印厨房或水吧收據?", false);
    } else if (c.saleRecords) {
      ui.expectMessage("請先輸入銷售貨品.");  // nothing to print yet
    }
    QTest::keyClick(form.get(), Qt::Key_F11);
    listsOpened = 0;
    QTest::keyClick(form.get(), Qt::Key_F7);
    EXPECT_EQ(listsOpened, c.viewed ? 0 : 1);
    ui.reportUnused();
    form->hide();
  }
}

TEST_F(SaleScreenTest, SmallScreenHasItsOwnLayoutAndKeypad) {
  request.kind = WorkWindow::SaleScreen800;
  TSO8x6Form form(ctx, request);
  EXPECT_EQ(form.size(), QSize(800, 600));
  EXPECT_EQ(form.cashPanel, nullptr);
  EXPECT_EQ(form.eighty5Button, nullptr);
  EXPECT_EQ(form.PageControl1->tabText(3), "備註");
  for (QPushButton* k : form.keys) EXPECT_NE(k->text(), "-");
  EXPECT_FALSE(form.totalAmount->isEnabled());
  touch(form, form.hotItem, "Burger");
  form.setKeypadTarget(qb::sale::Entry::Discount);
  form.keypadClick("1");
  form.keypadClick("0");
  EXPECT_EQ(form.discount->text(), "10");
  form.keypadClick("Enter");
  EXPECT_EQ(form.itemList->cell(4, 1), "22.50");
  ui.expectModal<TSIForm>(qb::mrOk, [](TSIForm& d) {
    d.price->setText("20");
    d.quantity->setText("2");
    d.YesActionExecute();
  });
  form.updateItemButtonClick();
  EXPECT_EQ(form.totalAmount->text(), "40.00");
  form.show();
  form.grab();  // laid out and drawn as on screen
  ui.expectYesNo("取消此單嗎?", true);
  form.closeButtonClick();
}

TEST_F(SaleScreenTest, SmallScreenChangesALineThroughTheSaleLineDialog) {
  addSale({.id = 7, .date = dbDateTime(2024, 1, 1, 9, 0), .lines = {{cat.burger, 4, 21}}, .customer = cat.member});
  addSale({.id = 8, .date = dbDateTime(2024, 1, 1, 10, 0), .lines = {{cat.burger, 1, 25}}});
  {
    vexalCursor<Product> p(cursorWritable);
    p.moveToExisting(cat.fries);
    p.record.totalQuantity = 1;
    p.storeCurrent();
  }
  ctx.commit();
  auto stock = [](dbReference<Product> ref) {
    vexalCursor<Product> p;
    p.moveToExisting(ref);
    return p.record.totalQuantity;
  };
  request.kind = WorkWindow::SaleScreen800;
  TSO8x6Form form(ctx, request);
  form.customerId->setText("M001");
  form.customerIdEnter();
  touch(form, form.hotItem, "Burger");
  form.session().selectLine(0);
  ASSERT_EQ(stock(cat.burger), 99);

  // Esc changes nothing.
  ui.expectModal<TSIForm>(qb::mrCancel, [&](TSIForm& d) {
    EXPECT_EQ(d.productID->text(), form.itemList->cell(1, 0));
    EXPECT_EQ(d.productUnit->text(), form.itemList->cell(3, 0));
    EXPECT_TRUE(d.selectProductButton->isHidden());
    EXPECT_FALSE(d.id->isEnabled());
    EXPECT_EQ(d.id->text(), "F1");
    EXPECT_EQ(d.customer->text(), "Ann");
    EXPECT_EQ(d.customerRef, cat.member);
    EXPECT_EQ(d.grid->rowCount(), 2);  // Ann's one sale of burgers
    EXPECT_EQ(d.grid->cell(3, 1), "21.00");
    EXPECT_EQ(d.price->text(), "22.50");
    EXPECT_EQ(d.quantity->text(), "1");
    d.quantity->setText("9");
    d.NoActionExecute();
  });
  form.updateItemButtonClick();
  EXPECT_EQ(stock(cat.burger), 99);
  EXPECT_EQ(form.totalAmount->text(), "22.50");

  // From 1 to 3 units: the stock goes down by 2 more.
  ui.expectModal<TSIForm>(qb::mrOk, [](TSIForm& d) {
    d.quantity->setText("3");
    d.YesActionExecute();
  });
  form.updateItemButtonClick();
  EXPECT_EQ(stock(cat.burger), 97);
  EXPECT_EQ(form.totalAmount->text(), "67.50");

  // A price alone leaves the stock.
  ui.expectModal<TSIForm>(qb::mrOk, [](TSIForm& d) {
    EXPECT_EQ(d.quantity->text(), "3");
    d.gridSelectCell(0, 1);
    EXPECT_EQ(d.price->text(), "21.00");
    d.YesActionExecute();
  });
  form.updateItemButtonClick();
  EXPECT_EQ(stock(cat.burger), 97);
  EXPECT_EQ(form.totalAmount->text(), "63.00");

  // Below zero too.
  touch(form, form.hotItem, "Fries");
  form.session().selectLine(1);
  ASSERT_EQ(stock(cat.fries), 0);
  ui.expectModal<TSIForm>(qb::mrOk, [](TSIForm& d) {
    d.quantity->setText("3");
    d.YesActionExecute();
  });
  form.updateItemButtonClick();
  EXPECT_EQ(stock(cat.fries), -2);
}

// Printers that write one PDF per job (cashier, kitchen, bar), and the stored receipt layout
// that prints on them.
struct ReceiptPrinters {
  explicit ReceiptPrinters(const TempDir& dir)
      : pdf(QString::fromStdString(dir.path().string()), {"Cashier", "Kitchen", "Bar"}, 0), scope(pdf) {
    ReceiptLayout layout = ReceiptLayout::design(0);
    layout.kPrinter = 1;
    layout.bPrinter = 2;
    layout.footLeft = 0;
    layout.store();
  }
  // The queue of each job so far, in order; the jobs are forgotten.
  QStringList takeJobPrinters() {
    QStringList out;
    for (const auto& j : pdf.jobs) out << j.printer;
    pdf.jobs.clear();
    return out;
  }

  qb::PdfPrinterSystem pdf;
  qb::PrinterSystemScope scope;
};

// The checkout's copies and F11 go through the receipt composer onto the set-up printers.
TEST_F(SaleScreenTest, CheckoutAndF11PrintTheReceiptAndTicketsOnTheReceiptPrinters) {
  ReceiptPrinters receipts(dir);
  auto& printers = receipts.pdf;
  build.setting([](Setting& s) {
    s.printReceipt = true;
    s.printCount = 2;
  });
  ctx.commit();
  auto jobPrinters = [&] { return receipts.takeJobPrinters(); };
  auto text = [&](int job) { return qbtest::pdfWordTexts(printers.jobs[static_cast<size_t>(job)].pdfFile).join(' '); };

  TSOForm form(ctx, request);
  touch(form, form.hotItem, "Burger");
  form.categoryTouched(1, 0);
  touch(form, form.coldItem, "Tea");
  form.receive->setText("50");
  form.receiveEnter();
  form.saveActionExecute();
  vexalCursor<SaleOrder> orders;
  ASSERT_EQ(orders.selectAll(), 1);
  // Two runs of receipt, kitchen ticket and bar ticket.
  ASSERT_EQ(printers.jobs.size(), 6u);
  const QString receipt = text(0);
  EXPECT_TRUE(receipt.contains(QStringLiteral("銷售編號: 120"))) << receipt.toStdString();
  EXPECT_TRUE(receipt.contains(QStringLiteral("輪侯: 42"))) << receipt.toStdString();
  EXPECT_TRUE(receipt.contains(QStringLiteral("應收: 40.00"))) << receipt.toStdString();
  EXPECT_TRUE(receipt.contains(QStringLiteral("找贖: 10.00"))) << receipt.toStdString();
  EXPECT_TRUE(text(1).contains(QStringLiteral("1/2-Burger"))) << text(1).toStdString();
  EXPECT_TRUE(text(2).contains(QStringLiteral("2/2-Tea"))) << text(2).toStdString();
  EXPECT_EQ(jobPrinters(), (QStringList{"Cashier", "Kitchen", "Bar", "Cashier", "Kitchen", "Bar"}));

  // F11: the receipt alone, then the tickets alone; nothing is stored.
  touch(form, form.hotItem, "Burger");
  ui.expectYesNo("列印收銀收據?", true).expectYesNo("列印厨房或水吧收據?", false);
  form.printActionExecute();
  EXPECT_EQ(jobPrinters(), QStringList{"Cashier"});
  ui.expectYesNo("列印收銀收據?", false).expectYesNo("列印厨房或水吧收據?", true);
  form.printActionExecute();
  EXPECT_EQ(jobPrinters(), QStringList{"Kitchen"});
  EXPECT_EQ(orders.selectAll(), 1);

  // A printer that fails is told once for the sale's two copies, each printer by its name, and
  // the checkout still stores the sale.
  printers.failPrinting = true;
  ui.expectMessage(QStringLiteral("無法列印: Cashier, Kitchen"));
  form.saveActionExecute();
  EXPECT_EQ(orders.selectAll(), 2);
  EXPECT_EQ(form.itemList->rowCount(), 1);
}

// Printers that note, at each page job, the time the print run has left for the server.
struct TimedPrinters : qb::PrinterSystem {
  explicit TimedPrinters(qb::PrinterSystem& inner) : inner(inner), scope(*this) {}
  qb::PrinterList listPrinters() override { return inner.listPrinters(); }
  bool printPages(const qb::PageJob& job, QString* error) override {
    qb::PrintRun run;
    leftAtJob.push_back(qb::PrintRun::current().serverTimeLeft());
    return inner.printPages(job, error);
  }
  bool writeRawJob(const QString& printer, std::string_view bytes) override { return inner.writeRawJob(printer, bytes); }

  qb::PrinterSystem& inner;
  std::vector<std::chrono::milliseconds> leftAtJob;
  qb::PrinterSystemScope scope;
};

// On both screens a sale's drawer kick at 收取 and its checkout's printing share one time for the
// print server: a server slow at the kick leaves the printing only the rest. The run ends with the
// sale (stored, cancelled, closed, its last line taken away), so the next sale's kick and the
// drawer action between sales have the whole time.
TEST_F(SaleScreenTest, TheDrawerKickAndTheCheckoutsPrintingShareTheSalesPrintRun) {
  using std::chrono::milliseconds;
  ReceiptPrinters receipts(dir);
  TimedPrinters timed(receipts.pdf);
  build.setting([](Setting& s) {
    s.printReceipt = true;
    s.printCount = 1;
  });
  ctx.commit();
  std::vector<milliseconds> leftAtKick;
  deviceOutput().openCashDrawer = [&](int) {  // as the program's: a run of its own or the open one
    qb::PrintRun run;
    leftAtKick.push_back(qb::PrintRun::current().serverTimeLeft());
    qb::PrintRun::current().spendServerTime(std::chrono::seconds(6));
  };
  const milliseconds whole = qb::PrintRun::kServerTime;
  for (const WorkWindow kind : {WorkWindow::SaleScreen, WorkWindow::SaleScreen800}) {
    SCOPED_TRACE(static_cast<int>(kind));
    leftAtKick.clear();
    timed.leftAtJob.clear();
    const std::unique_ptr<TSaleScreen> form = openScreen(kind);
    auto pay = [&] {
      touch(*form, form->hotItem, "Burger");
      form->receive->setText("50");
      form->receiveEnter();
    };
    pay();
    form->saveActionExecute();
    pay();
    ui.expectYesNo("取消此單?", true);
    form->cancelActionExecute();
    touch(*form, form->hotItem, "Burger");
    form->keypadClick("100");  // takes the payment as 收取 does
    form->saveActionExecute();
    form->drawerActionExecute();
    form->drawerActionExecute();
    pay();
    form->itemList->selectCell(1, 1);
    form->deleteItemButton->click();  // the last line gone: the sale is over, and its run with it
    ASSERT_TRUE(form->session().lines().empty());
    pay();
    ui.expectYesNo("取消此單嗎?", true);
    form->closeButtonClick();
    deviceOutput().openCashDrawer(3);
    EXPECT_EQ(leftAtKick, std::vector<milliseconds>(8, whole));
    EXPECT_GE(timed.leftAtJob.size(), 4u);  // a receipt and a ticket for each of the two sales
    for (const milliseconds left : timed.leftAtJob) EXPECT_EQ(left, whole - std::chrono::seconds(6));
    vexalCursor<SaleOrder> orders;
    EXPECT_EQ(orders.selectAll(), kind == WorkWindow::SaleScreen ? 2 : 4);
  }
}

// F4 right after typing the received amount, without Enter, prints it and its change as the sale
// stores them, on both screens.
TEST_F(SaleScreenTest, CheckoutPrintsAReceivedAmountTypedWithoutEnterWithItsChange) {
  ReceiptPrinters receipts(dir);
  build.setting([](Setting& s) { s.printReceipt = true; });
  ctx.commit();
  for (const WorkWindow kind : {WorkWindow::SaleScreen, WorkWindow::SaleScreen800}) {
    const std::unique_ptr<TSaleScreen> form = openScreen(kind);
    SCOPED_TRACE(form->objectName().toStdString());
    touch(*form, form->hotItem, "Burger");
    form->categoryTouched(1, 0);
    touch(*form, form->coldItem, "Tea");
    form->receive->selectAll();
    QTest::keyClicks(form->receive, "50");
    form->saveActionExecute();
    ASSERT_FALSE(receipts.pdf.jobs.empty());
    const QString receipt = qbtest::pdfWordTexts(receipts.pdf.jobs.front().pdfFile).join(' ');
    receipts.pdf.jobs.clear();
    EXPECT_TRUE(receipt.contains(QStringLiteral("收取: 50.00"))) << receipt.toStdString();
    EXPECT_TRUE(receipt.contains(QStringLiteral("找贖: 10.00"))) << receipt.toStdString();
    EXPECT_EQ(form->itemList->rowCount(), 1) << "stored";
  }
}

// A stored sale viewed from the sale-order list and printed again with F11 prints no queue number
// (the screen's is the next sale's): its receipt's head ends after the company name, and its
// receipt and tickets are otherwise word for word and place for place what its checkout printed.
TEST_F(SaleScreenTest, F11OnAStoredSalePrintsItsReceiptAndTicketsAgainWithoutAQueueNumber) {
  ReceiptPrinters receipts(dir);
  auto& printers = receipts.pdf;
  build.setting([](Setting& s) {
    s.printReceipt = true;
    s.printCount = 1;
  });
  ctx.commit();
  using Jobs = std::vector<std::pair<QString, std::vector<qbtest::PdfWord>>>;
  auto takeJobs = [&] {
    Jobs out;
    for (const auto& j : printers.jobs) out.emplace_back(j.printer, qbtest::pdfWords(j.pdfFile));
    printers.jobs.clear();
    return out;
  };
  Jobs atCheckout;
  {
    TSOForm form(ctx, request);
    touch(form, form.hotItem, "Burger");
    form.categoryTouched(1, 0);
    touch(form, form.coldItem, "Tea");
    form.customerId->setText("M001");
    form.customerIdEnter();
    form.remark->setPlainText("三點取");
    form.receive->setText("50");
    form.receiveEnter();
    form.saveActionExecute();
    EXPECT_EQ(form.queueNo->text(), "43");
    atCheckout = takeJobs();
  }
  vexalCursor<SaleOrder> orders;
  ASSERT_EQ(orders.selectAll(), 1);
  request.viewSaleOrder = orders.currentOid;
  TSOForm view(ctx, request);
  EXPECT_EQ(view.queueNo->text(), "43");
  ui.expectYesNo("列印收銀收據?", true).expectYesNo("列印厨房或水吧收據?", true);
  view.printActionExecute();
  const Jobs again = takeJobs();

  // At checkout: the receipt twice (a take-away), a kitchen and a bar ticket.
  auto printersOf = [](const Jobs& jobs) {
    QStringList out;
    for (const auto& j : jobs) out << j.first;
    return out;
  };
  ASSERT_EQ(printersOf(atCheckout), (QStringList{"Cashier", "Cashier", "Kitchen", "Bar"}));
  ASSERT_EQ(printersOf(again), (QStringList{"Cashier", "Kitchen", "Bar"}));
  for (const std::size_t j : {std::size_t{1}, std::size_t{2}}) {
    const std::size_t first = j + 1;  // the same job at checkout, after its second receipt
    SCOPED_TRACE(again[j].first.toStdString());
    QStringList before, after;
    for (const auto& w : atCheckout[first].second) before << w.text;
    for (const auto& w : again[j].second) after << w.text;
    EXPECT_TRUE(before.join(' ').startsWith(QStringLiteral("輪侯: 42 "))) << before.join(' ').toStdString();
    EXPECT_EQ(after, before.mid(2));
  }
  const auto& receiptBefore = atCheckout[0].second;
  const auto& receiptAgain = again[0].second;
  QStringList before, after;
  for (const auto& w : receiptBefore) before << w.text;
  for (const auto& w : receiptAgain) after << w.text;
  const QString head = QStringLiteral("快餐店 輪侯: 42");
  ASSERT_TRUE(before.join(' ').startsWith(head)) << before.join(' ').toStdString();
  ASSERT_GE(before.size(), 3);
  EXPECT_TRUE(before.join(' ').contains(QStringLiteral("客戶: Ann"))) << before.join(' ').toStdString();
  EXPECT_TRUE(before.join(' ').contains(QStringLiteral("外賣:三點取"))) << before.join(' ').toStdString();
  before.remove(1, 2);
  EXPECT_EQ(after, before);
  // Where the words stand: the same places, the queue's two words left out.
  std::vector<qbtest::PdfWord> expected = receiptBefore;
  expected.erase(expected.begin() + 1, expected.begin() + 3);
  ASSERT_EQ(receiptAgain.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_NEAR(receiptAgain[i].xMin, expected[i].xMin, 0.01) << expected[i].text.toStdString();
    EXPECT_NEAR(receiptAgain[i].yMin, expected[i].yMin, 0.01) << expected[i].text.toStdString();
  }
}

// A file stored before names were kept takes them from the listing when F11 prints a stored sale
// viewed from the sale-order list; they are committed at once, so that closing the view with Esc
// (which drops what it changed) keeps them.
TEST_F(SaleScreenTest, NamesTakenWhileF11PrintsAStoredSaleStayAfterEsc) {
  ReceiptPrinters receipts(dir);
  ReceiptLayout layout = ReceiptLayout::load();
  layout.printerName = layout.kPrinterName = layout.bPrinterName = "";
  layout.store();
  const auto stored = build.saleOrder(77, {{cat.burger, 2, 25}});
  ctx.commit();
  request.viewSaleOrder = stored.getOid();
  TSOForm view(ctx, request);
  ui.expectYesNo("列印收銀收據?", true).expectYesNo("列印厨房或水吧收據?", false);
  view.printActionExecute();
  EXPECT_EQ(receipts.takeJobPrinters(), QStringList{"Cashier"});
  view.cancelAction->trigger();
  EXPECT_EQ(view.result(), qb::mrCancel);
  ctx.rollback();
  EXPECT_EQ(storedPrinters(), (StoredPrinters{StoredPrinter{0, "Cashier"}, StoredPrinter{1, "Kitchen"},
                                              StoredPrinter{2, "Bar"}}));
}

// A remark with a character that cannot be stored stops the checkout and F11 before anything is
// printed or stored, keeps the sale and what was typed, and shows the remark; Hong Kong
// characters are stored and printed as typed.
TEST_F(SaleScreenTest, ARemarkThatCannotBeStoredStopsCheckoutAndPrintAndTheSaleStays) {
  ReceiptPrinters receipts(dir);
  build.setting([](Setting& s) { s.printReceipt = true; });
  ctx.commit();
  TSOForm form(ctx, request);
  touch(form, form.hotItem, "Burger");
  touch(form, form.hotItem, "Fries");
  form.remark->setPlainText("少辣😀");
  form.refresh();
  EXPECT_EQ(form.remark->toPlainText(), "少辣😀") << "redrawn from the sale, the typed remark stays";
  ui.expectMessage("「😀」不能儲存.");
  form.saveActionExecute();
  ui.expectMessage("「😀」不能儲存.");
  form.printActionExecute();
  vexalCursor<SaleOrder> orders;
  EXPECT_EQ(orders.selectAll(), 0);
  EXPECT_TRUE(receipts.pdf.jobs.empty());
  EXPECT_EQ(form.itemList->rowCount(), 3) << "the sale's lines stay";
  EXPECT_EQ(form.totalAmount->text(), "37.50");
  EXPECT_EQ(form.PageControl1->currentWidget(), form.remark->parentWidget());
  EXPECT_EQ(form.remark->toPlainText(), "少辣😀");

  // A customer number with such a character is an unknown number.
  form.customerId->setText("M😀");
  ui.expectMessage("客戶編號錯誤.");
  form.customerIdEnter();

  form.remark->setPlainText("啫啫 唔要餸");
  form.saveActionExecute();
  ASSERT_EQ(orders.selectAll(), 1);
  EXPECT_EQ(qb::fromCp950(orders.record.remark), "啫啫 唔要餸");
  QStringList printed;
  for (const auto& job : receipts.pdf.jobs) printed << qbtest::pdfWordTexts(job.pdfFile);
  EXPECT_TRUE(printed.contains("唔要餸")) << printed.join(' ').toStdString();
}

// The 800 x 600 screen's tickets: one job per line on its product's printer.
TEST_F(SaleScreenTest, SmallScreenF11PrintsOneTicketJobPerLine) {
  ReceiptPrinters receipts(dir);
  auto& printers = receipts.pdf;
  ctx.commit();
  request.kind = WorkWindow::SaleScreen800;
  TSO8x6Form form(ctx, request);
  touch(form, form.hotItem, "Burger");
  touch(form, form.hotItem, "Fries");
  ui.expectYesNo("列印收銀收據?", false).expectYesNo("列印厨房或水吧收據?", true);
  form.printActionExecute();
  ASSERT_EQ(printers.jobs.size(), 2u);
  EXPECT_EQ(printers.jobs[0].printer, "Kitchen");
  EXPECT_EQ(printers.jobs[1].printer, "Kitchen");
  const QString second = qbtest::pdfWordTexts(printers.jobs[1].pdfFile).join(' ');
  EXPECT_TRUE(second.contains(QStringLiteral("2/2-Fries"))) << second.toStdString();
  ui.expectYesNo("取消此單嗎?", true);
  form.closeButtonClick();
}

// A line of two units says so on the line list (the price column keeps the unit price), on the
// receipt and on its ticket: a package of two on the main screen, "改" on the 800x600 screen.
TEST_F(SaleScreenTest, ALineOfTwoShowsItsQuantityOnTheListTheReceiptAndTheTicket) {
  ReceiptPrinters receipts(dir);
  auto& printers = receipts.pdf;
  build.package("Double", cat.sets, {{cat.burger, 2, 31}});
  ctx.commit();
  for (const WorkWindow kind : {WorkWindow::SaleScreen, WorkWindow::SaleScreen800}) {
    const std::unique_ptr<TSaleScreen> form = openScreen(kind);
    SCOPED_TRACE(form->objectName().toStdString());
    if (kind == WorkWindow::SaleScreen) {
      form->modeClick(qb::sale::ItemMode::Packages);
      touch(*form, form->hotItem, "Double");
      form->modeClick(qb::sale::ItemMode::Products);
    } else {
      touch(*form, form->hotItem, "Burger");
      ui.expectModal<TSIForm>(qb::mrOk, [](TSIForm& d) {
        d.price->setText("31");
        d.quantity->setText("2");
        d.YesActionExecute();
      });
      form->updateItemButtonClick();
    }
    touch(*form, form->hotItem, "Fries");
    EXPECT_EQ(form->itemList->cell(2, 1), "2X Burger");
    EXPECT_EQ(form->itemList->cell(4, 1), "31.00");
    EXPECT_EQ(form->itemList->cell(2, 2), "Fries");
    EXPECT_EQ(form->totalAmount->text(), "74.50");

    printers.jobs.clear();
    ui.expectYesNo("列印收銀收據?", true).expectYesNo("列印厨房或水吧收據?", true);
    form->printActionExecute();
    ASSERT_GE(printers.jobs.size(), 2u);
    const QString receipt = qbtest::pdfWordTexts(printers.jobs[0].pdfFile).join(' ');
    EXPECT_TRUE(receipt.contains(QStringLiteral("F1 Burger 31.00X2 F2 Fries "))) << receipt.toStdString();
    const auto words = qbtest::pdfWords(printers.jobs[0].pdfFile);
    const auto* counted = qbtest::findWord(words, "31.00X2");
    const auto* amount = qbtest::findWord(words, "62.00");
    ASSERT_TRUE(counted && amount) << receipt.toStdString();
    EXPECT_NEAR(counted->yMin, amount->yMin, 1.0);  // the amount of the two on their row
    EXPECT_TRUE(receipt.contains(QStringLiteral("應收: 74.50"))) << receipt.toStdString();
    QString tickets;
    for (size_t j = 1; j < printers.jobs.size(); ++j) tickets += qbtest::pdfWordTexts(printers.jobs[j].pdfFile).join(' ') + " ";
    EXPECT_TRUE(tickets.contains(QStringLiteral("1/2-Burger X2"))) << tickets.toStdString();
    EXPECT_TRUE(tickets.contains(QStringLiteral("2/2-Fries"))) << tickets.toStdString();
    EXPECT_FALSE(tickets.contains(QStringLiteral("2/2-Fries X"))) << tickets.toStdString();
    ui.expectYesNo("取消此單嗎?", true);
    form->closeButtonClick();
  }
}

// After 19 lines the newest is in view below the header: the main screen selects it, the
// 800x600 screen keeps the first line selected.
TEST_F(SaleScreenTest, TheNewestLineComesIntoView) {
  for (const WorkWindow kind : {WorkWindow::SaleScreen, WorkWindow::SaleScreen800}) {
    const std::unique_ptr<TSaleScreen> form = openScreen(kind);
    SCOPED_TRACE(form->objectName().toStdString());
    form->show();
    QCoreApplication::processEvents();
    for (int i = 0; i < 19; ++i) {
      touch(*form, form->hotItem, "Burger");
      const QRect newest = form->itemList->cellRect(0, i + 1);
      EXPECT_GE(newest.top(), form->itemList->rowHeight(0)) << i;
      EXPECT_LE(newest.bottom(), form->itemList->viewport()->height()) << i;
    }
    EXPECT_GT(form->itemList->verticalScrollBar()->value(), 0);
    EXPECT_EQ(form->itemList->selection().top, kind == WorkWindow::SaleScreen ? 19 : 1);
    ui.expectYesNo("取消此單嗎?", true);
    form->closeButtonClick();
  }
}

// The sale that takes the last sale number is stored as any other; the screen then says at once
// that this sale was stored, then that no number is left and what to do, and closes. Neither
// screen opens again, only the message that no number is left shows, until the owner sets a next
// number that is still free.
TEST_F(SaleScreenTest, AfterTheSaleOfTheLastNumberNoScreenOpensUntilAFreeNumberIsSet) {
  const QString noneLeft = "銷售編號已用完, 不能再銷售. 請店主在 [系統設定] 設定下一個銷售編號.";
  build.setting([](Setting& s) { s.soID = 2147483647; });
  ctx.commit();
  registerSaleWindows(ctx);
  request.nextSaleNumber = 2147483647;
  ui.expectModal<TSOForm>(qb::mrCancel, [&](TSOForm& form) {
    EXPECT_EQ(form.id->text(), "2147483647");
    touch(form, form.hotItem, "Burger");
    ui.expectMessage("此單已儲存. " + noneLeft);
    form.saveActionExecute();
    EXPECT_EQ(form.modalResult(), qb::mrCancel);  // closed by itself
  });
  openWorkWindow(request, nullptr);
  ctx.rollback();  // nothing left open: the sale was committed
  vexalCursor<SaleOrder> orders;
  ASSERT_EQ(orders.selectAll(), 1);
  EXPECT_EQ(orders.record.id, 2147483647);
  EXPECT_EQ(orders.record.saleItems.length(), 1u);
  vexalCursor<Setting> setting;
  ASSERT_EQ(setting.selectAll(), 1);
  EXPECT_EQ(setting.record.soID, 2147483647);

  for (const WorkWindow kind : {WorkWindow::SaleScreen, WorkWindow::SaleScreen800}) {
    request.kind = kind;
    ui.expectMessage(noneLeft);
    EXPECT_EQ(openWorkWindow(request, nullptr), qb::mrCancel);  // the script fails on any screen
  }

  // A next number below 1, which checkout never takes, is told at once too.
  request.nextSaleNumber = 0;
  ui.expectMessage("銷售編號必須大於 0, 不能銷售. 請店主在 [系統設定] 設定下一個銷售編號.");
  EXPECT_EQ(openWorkWindow(request, nullptr), qb::mrCancel);

  request.nextSaleNumber = 500;
  ui.expectModal<TSO8x6Form>(qb::mrCancel, [](TSO8x6Form& form) { EXPECT_EQ(form.id->text(), "500"); });
  openWorkWindow(request, nullptr);
}

// After the sale of the last number the message over the stored sale says it printed only when
// its receipt and ticket went out whole, on both screens: a printer that fails is told first (the
// cashier and the kitchen one), and so is a receipt cut by paper too narrow for its table; a set-up
// with paper width 0 on every printer prints nothing; the sale is stored and no number is left all
// the same.
TEST_F(SaleScreenTest, AfterTheLastSaleTheMessageSaysPrintedOnlyWhenTheJobsWentOut) {
  const QString noneLeft = "銷售編號已用完, 不能再銷售. 請店主在 [系統設定] 設定下一個銷售編號.";
  ReceiptPrinters receipts(dir);
  const ReceiptLayout printing = ReceiptLayout::load();
  enum class Paper { Prints, PrinterFails, NoWidth, TooNarrow };
  const struct {
    Paper paper;
    WorkWindow screen;
    QStringList told;  // empty strings: any message
    QString stored;
  } cases[] = {
      {Paper::Prints, WorkWindow::SaleScreen, {}, "此單已儲存並已列印. " + noneLeft},
      {Paper::PrinterFails, WorkWindow::SaleScreen, {""}, "此單已儲存. " + noneLeft},
      {Paper::NoWidth, WorkWindow::SaleScreen, {}, "此單已儲存. " + noneLeft},
      {Paper::TooNarrow, WorkWindow::SaleScreen, {"紙張太窄, 列印機 Cashier 的收據印不全."}, "此單已儲存. " + noneLeft},
      {Paper::TooNarrow, WorkWindow::SaleScreen800, {"紙張太窄, 列印機 Cashier 的收據印不全."}, "此單已儲存. " + noneLeft},
      {Paper::Prints, WorkWindow::SaleScreen800, {}, "此單已儲存並已列印. " + noneLeft},
  };
  registerSaleWindows(ctx);
  for (const auto& c : cases) {
    SCOPED_TRACE(QString("paper %1, screen %2").arg(static_cast<int>(c.paper)).arg(static_cast<int>(c.screen)).toStdString());
    receipts.pdf.failPrinting = c.paper == Paper::PrinterFails;
    ReceiptLayout layout = printing;
    if (c.paper == Paper::NoWidth) layout.pageWidth = layout.kPrinterWidth = layout.bPrinterWidth = 0;
    if (c.paper == Paper::TooNarrow) layout.pageWidth = 15;  // narrower than the first start's table at its narrowest
    layout.store();
    build.setting([](Setting& s) {
      s.soID = 2147483647;
      s.printReceipt = true;
      s.printCount = 1;
    });
    ctx.commit();
    request.kind = c.screen;
    request.nextSaleNumber = 2147483647;
    ui.expectModal<TSaleScreen>(qb::mrCancel, [&](TSaleScreen& form) {
      touch(form, form.hotItem, "Burger");
      for (const QString& told : c.told) {
        if (told.isEmpty())
          ui.expectMessage();
        else
          ui.expectMessage(told);
      }
      ui.expectMessage(c.stored);
      form.saveActionExecute();
    });
    openWorkWindow(request, nullptr);
    ctx.rollback();
    vexalCursor<SaleOrder> stored(cursorWritable);  // free the number for the next case
    ASSERT_EQ(stored.selectByQuery(byIntNumber<SaleOrder>(2147483647)), 1);
    EXPECT_EQ(stored.record.saleItems.length(), 1u);
    stored.removeCurrent();
    ctx.commit();
  }
}

// On both screens each printer goes by the queue name kept beside its place: a queue added before
// the chosen ones takes none of their jobs; a removed one is told by its name, nothing of it goes
// to another queue, the sale is stored, and the message after the last sale number does not say
// printed; a print server that does not answer is told once for the sale and its two copies, the
// sale stored.
TEST_F(SaleScreenTest, BothScreensPrintOnTheQueuesOfTheirNamesAndTellAGoneOneByName) {
  const QString noneLeft = "銷售編號已用完, 不能再銷售. 請店主在 [系統設定] 設定下一個銷售編號.";
  ReceiptPrinters receipts(dir);
  auto& printers = receipts.pdf;
  ReceiptLayout named = ReceiptLayout::load();
  named.printerName = "Cashier";
  named.kPrinterName = "Kitchen";
  named.bPrinterName = "Bar";
  named.store();
  auto jobPrinters = [&] { return receipts.takeJobPrinters(); };
  auto sell = [&](int number, int copies) {
    build.setting([&](Setting& s) {
      s.printReceipt = true;
      s.printCount = copies;
      s.soID = number;
    });
    ctx.commit();
    request.nextSaleNumber = number;
  };
  vexalCursor<SaleOrder> orders(cursorWritable);
  for (const WorkWindow kind : {WorkWindow::SaleScreen, WorkWindow::SaleScreen800}) {
    SCOPED_TRACE(static_cast<int>(kind));
    printers.setPrinters({"Aaa", "Bar", "Cashier", "Kitchen"}, 0);
    printers.serverSilent = false;
    sell(120, 2);
    {
      auto form = openScreen(kind);
      touch(*form, form->hotItem, "Burger");
      form->saveActionExecute();
      EXPECT_EQ(jobPrinters(), (QStringList{"Cashier", "Kitchen", "Cashier", "Kitchen"}));
      ctx.rollback();  // the places the printing moved were committed after the sale
      EXPECT_EQ(storedPrinters()[1], (StoredPrinter{3, "Kitchen"}));  // the place follows the name

      printers.serverSilent = true;
      touch(*form, form->hotItem, "Burger");
      ui.expectMessage(QStringLiteral("列印伺服器沒有回應, 列印機 Cashier, Kitchen 沒有印出."));
      form->saveActionExecute();
      EXPECT_TRUE(printers.jobs.empty());
      EXPECT_EQ(orders.selectAll(), 2);
      form->closeButtonClick();
    }
    printers.serverSilent = false;
    printers.setPrinters({"Aaa", "Bar", "Cashier"}, 0);
    sell(2147483647, 1);
    {
      auto form = openScreen(kind);
      touch(*form, form->hotItem, "Burger");
      // F11 in the middle of the sale (its run open from the received amount) is told by itself,
      // and the checkout tells the same failure again.
      form->receive->setText("50");
      form->receiveEnter();
      ui.expectYesNo("列印收銀收據?", false).expectYesNo("列印厨房或水吧收據?", true);
      ui.expectMessage(QStringLiteral("列印機 Kitchen 已不存在, 沒有印出."));
      form->printActionExecute();
      ui.expectMessage(QStringLiteral("列印機 Kitchen 已不存在, 沒有印出."));
      ui.expectMessage("此單已儲存. " + noneLeft);
      form->saveActionExecute();
      EXPECT_EQ(jobPrinters(), QStringList{"Cashier"});
      EXPECT_EQ(form->modalResult(), qb::mrCancel);
    }
    ctx.rollback();
    ASSERT_EQ(orders.selectAll(), 3);
    while (orders.selectAll() > 0) {  // the numbers free again for the next screen
      orders.fetchFirst();
      orders.removeCurrent();
    }
    ctx.commit();
  }
}

// The owner set a next sale number that sales already have: each screen, opened as F2, Ctrl+T and
// the sale list's "加入" open it, shows the first free number from it in its number box, and the
// first F4 stores the sale keyed in under that number (the script fails on any message).
TEST_F(SaleScreenTest, OnATakenNextNumberTheScreenOpensOnTheFirstFreeOneAndF4StoresTheSale) {
  for (const int taken : {120, 121, 122, 124}) build.saleOrder(taken, {{cat.burger, 1, 25}});
  ctx.commit();
  registerSaleWindows(ctx);
  const struct {
    WorkWindow kind;
    QString shown;
  } cases[] = {{WorkWindow::SaleScreen, "123"}, {WorkWindow::SaleScreen800, "125"}};
  for (const auto& c : cases) {
    request.kind = c.kind;
    request.nextSaleNumber = 120;
    ui.expectModal<TSaleScreen>(qb::mrCancel, [&](TSaleScreen& form) {
      EXPECT_EQ(form.id->text(), c.shown);
      touch(form, form.hotItem, "Burger");
      form.saveActionExecute();
      EXPECT_TRUE(form.session().lines().empty()) << "stored";
    });
    openWorkWindow(request, nullptr);
    ctx.rollback();  // nothing left open: the sale was committed
    vexalCursor<SaleOrder> stored;
    ASSERT_EQ(stored.selectByQuery(byIntNumber<SaleOrder>(c.shown.toInt())), 1) << c.shown.toStdString();
    EXPECT_EQ(stored.record.saleItems.length(), 1u);
  }
}

// The file fault seam fails the checkout's flush: the error box rolls the sale back, and F4
// still answers (here for an empty sale).
TEST_F(SaleScreenTest, F4StillChecksOutAfterACheckoutFailedOnTheDisk) {
  TSOForm form(ctx, request);
  touch(form, form.hotItem, "Burger");
  {
    FailingDisk disk;
    ui.expectMessage(qb::sale::SaleSession::rolledBackMessage());
    ui.expectException();
    form.saveAction->trigger();
  }
  EXPECT_EQ(form.itemList->rowCount(), 1);
  EXPECT_TRUE(form.saveAction->isEnabled());
  EXPECT_TRUE(form.saveButton->isEnabled());
  ui.expectMessage("最少要輸入一個銷售貨品");
  form.saveButton->click();
}

// A failure after the checkout's commit is told with the sale said to be stored: the screen is
// cleared for the next number, nothing is rolled back or said to be, the sale counts once and all
// its jobs go out. Here the disk fails from the printing's listing on, as what the printing stores
// is committed: the places that follow their queues, or the names that a file stored before names
// were kept takes from the listing; or, failing a flush already, as the names are written (a table
// of the three; each case on a database of its own, since a failed flush takes no more changes).
enum class StoreFails { PlacesCommitted, NamesCommitted, NamesWritten };
class FailureAfterTheCommit : public SaleScreenTest, public ::testing::WithParamInterface<StoreFails> {};

TEST_P(FailureAfterTheCommit, IsToldWithTheSaleStoredNeverAsUndone) {
  const StoreFails fails = GetParam();
  const bool namesKept = fails == StoreFails::PlacesCommitted;
  struct DiskFailingFromTheListing : qb::PrinterSystem {
    DiskFailingFromTheListing(qb::PrinterSystem& inner, std::function<void()> then)
        : inner(inner), then(std::move(then)), scope(*this) {}
    qb::PrinterList listPrinters() override {
      if (!disk) {
        disk = std::make_unique<FailingDisk>();
        then();
      }
      return inner.listPrinters();
    }
    bool printPages(const qb::PageJob& job, QString* error) override { return inner.printPages(job, error); }
    bool writeRawJob(const QString& printer, std::string_view bytes) override { return inner.writeRawJob(printer, bytes); }

    qb::PrinterSystem& inner;
    std::function<void()> then;
    std::unique_ptr<FailingDisk> disk;
    qb::PrinterSystemScope scope;
  };
  ReceiptPrinters receipts(dir);
  ReceiptLayout layout = ReceiptLayout::load();
  layout.printerName = namesKept ? "Cashier" : "";
  layout.kPrinterName = namesKept ? "Kitchen" : "";
  layout.bPrinterName = namesKept ? "Bar" : "";
  layout.store();
  build.setting([](Setting& s) { s.printReceipt = true; });
  ctx.commit();
  // With names every place moves; without, the names are those of the queues at the places.
  if (namesKept) receipts.pdf.setPrinters({"Aaa", "Bar", "Cashier", "Kitchen"}, 0);
  DiskFailingFromTheListing printers(receipts.pdf, [&] {
    if (fails != StoreFails::NamesWritten) return;
    build.setting([](Setting& s) { s.printCount = 1; });  // a flush that fails: no change is taken after it
    EXPECT_ANY_THROW(ctx.commit());
  });

  TSOForm form(ctx, request);
  touch(form, form.hotItem, "Burger");
  ui.expectMessage();
  form.saveAction->trigger();
  printers.disk.reset();
  EXPECT_EQ(receipts.takeJobPrinters(), (QStringList{"Cashier", "Kitchen"}));
  ASSERT_EQ(ui.transcript().size(), 1);
  const QString told = fails == StoreFails::NamesWritten ? QStringLiteral("message: 無法儲存列印機名稱: ")
                                                          : QStringLiteral("message: 此單已儲存. 儲存後出錯: ");
  EXPECT_TRUE(ui.transcript()[0].startsWith(told)) << ui.transcript()[0].toStdString();
  EXPECT_EQ(form.itemList->rowCount(), 1);
  EXPECT_EQ(form.totalAmount->text(), "0");
  EXPECT_EQ(form.id->text(), "121");
  EXPECT_TRUE(form.saveAction->isEnabled());
  ctx.rollback();
  vexalCursor<SaleOrder> orders;
  ASSERT_EQ(orders.selectAll(), 1);
  EXPECT_EQ(orders.record.id, 120);
  // What the printing stored was not committed.
  EXPECT_EQ(storedPrinters()[1], (StoredPrinter{1, namesKept ? "Kitchen" : ""}));
}

INSTANTIATE_TEST_SUITE_P(PlacesOrNames, FailureAfterTheCommit,
                         ::testing::Values(StoreFails::PlacesCommitted, StoreFails::NamesCommitted,
                                           StoreFails::NamesWritten),
                         [](const ::testing::TestParamInfo<StoreFails>& info) {
                           switch (info.param) {
                             case StoreFails::PlacesCommitted: return std::string("PlacesThatFollowTheirQueues");
                             case StoreFails::NamesCommitted: return std::string("NamesTakenFromTheListing");
                             case StoreFails::NamesWritten: break;
                           }
                           return std::string("NamesThatCannotBeWritten");
                         });

// Taps on one item cell 0.1 s apart, sent as the platform sends them (it takes every second tap
// for the end of a double click): every tap is a line, on both screens.
TEST_F(SaleScreenTest, EveryTapOnAnItemCellIsALineHoweverFast) {
  for (const WorkWindow kind : {WorkWindow::SaleScreen, WorkWindow::SaleScreen800}) {
    const std::unique_ptr<TSaleScreen> form = openScreen(kind);
    SCOPED_TRACE(form->objectName().toStdString());
    form->show();
    QWindow* window = form->windowHandle();
    ASSERT_NE(window, nullptr);
    auto [c, r] = cellOf(form->hotItem, "Burger");
    const QPoint at = form->hotItem->viewport()->mapTo(form.get(), form->hotItem->cellRect(c, r).center());
    int time = QTest::lastMouseTimestamp + 10000;
    for (int i = 0; i < 19; ++i) {
      qt_handleMouseEvent(window, at, window->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          QEvent::MouseButtonPress, Qt::NoModifier, time);
      qt_handleMouseEvent(window, at, window->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                          QEvent::MouseButtonRelease, Qt::NoModifier, time + 40);
      time += 100;
      QCoreApplication::processEvents();
    }
    QTest::lastMouseTimestamp = time + 1000;
    EXPECT_EQ(form->session().lines().size(), 19u);
    EXPECT_EQ(form->itemList->rowCount(), 20);
    ui.expectYesNo("取消此單嗎?", true);
    form->closeButtonClick();
  }
}

// Each screen at the size it is made for (the main one also as a maximized window on a 1024 x 768
// screen), and the main screen on an 800 x 600 screen: every button inside the window, apart from
// the others, with its caption whole; at the sizes made for, the item grids show their four
// columns without scrolling sideways, and the line list shows several lines.
TEST_F(SaleScreenTest, BothScreensFitTheScreensTheyAreMadeFor) {
  for (int i = 0; i < 40; ++i)  // enough items for the item grids to scroll down
    build.product("X" + std::to_string(i), "Item" + std::to_string(i), cat.food, cat.piece, [](Product& p) {
      p.isHot = true;
      p.salePrice = 5;
    });
  ctx.commit();
  struct Case {
    WorkWindow kind;
    QSize size;
    bool madeFor;
  } cases[] = {{WorkWindow::SaleScreen800, {800, 600}, true},
               {WorkWindow::SaleScreen, {1024, 740}, true},
               {WorkWindow::SaleScreen, {1024, 710}, true},
               {WorkWindow::SaleScreen, {800, 600}, false}};
  for (const Case& c : cases) {
    const std::unique_ptr<TSaleScreen> form = openScreen(c.kind);
    SCOPED_TRACE(form->objectName().toStdString() + " " + std::to_string(c.size.width()));
    form->show();
    form->resize(c.size);  // after showing: on showing, a window fits the test's screen of 800 x 800
    QCoreApplication::processEvents();
    EXPECT_EQ(form->size(), c.size);

    struct Shown {
      QWidget* widget;
      QString caption;
    };
    std::vector<Shown> buttons;
    for (TXiButton* b : form->findChildren<TXiButton*>()) buttons.push_back({b, b->caption()});
    for (QPushButton* b : form->findChildren<QPushButton*>()) buttons.push_back({b, b->text()});
    for (QFrame* p : {form->productPanel, form->packagePanel, form->optionPanel, form->cashPanel, form->noCashPanel})
      if (p != nullptr) buttons.push_back({p, p->findChild<QLabel*>()->text()});
    EXPECT_GE(form->findChild<QWidget*>("Panel1")->findChildren<TXiButton*>().size(), 8);
    std::vector<QRect> placed;
    for (const Shown& b : buttons) {
      if (!b.widget->isVisibleTo(form.get()) || b.widget->window() != form.get()) continue;
      SCOPED_TRACE(b.caption.toStdString());
      const QRect r(b.widget->mapTo(form.get(), QPoint(0, 0)), b.widget->size());
      EXPECT_TRUE(form->rect().contains(r)) << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
      if (b.widget != form->updateItemButton) {  // "改" is 3 pixels wide by design
        EXPECT_GE(r.width(), b.widget->fontMetrics().horizontalAdvance(b.caption) + 4);
      }
      for (const QRect& other : placed) EXPECT_FALSE(r.intersects(other));
      placed.push_back(r);
    }
    if (c.madeFor) {
      for (qb::StringGrid* g : {form->category, form->hotItem, form->coldItem}) {
        SCOPED_TRACE(g->objectName().toStdString());
        EXPECT_FALSE(g->horizontalScrollBar()->isVisible());
        EXPECT_GE(g->viewport()->width(), 4 * g->colWidth(0));
      }
      EXPECT_TRUE(form->hotItem->verticalScrollBar()->isVisible());
      EXPECT_GE((form->itemList->viewport()->height() - 40) / 40, 3);  // header and lines are 40 high
    }
    form->grab();  // laid out and drawn as on screen
    form->hide();
  }
}

}  // namespace
}  // namespace qbtest
