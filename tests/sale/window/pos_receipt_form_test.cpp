#include "sale/window/pos_receipt_form.h"

#include <QCheckBox>
#include <QBuffer>
#include <QComboBox>
#include <QLabel>
#include <QFile>
#include <QPlainTextEdit>
#include <filesystem>

#include "controls/al_edit.h"
#include "controls/xi_button.h"
#include "engine286/database.h"
#include "engine286/insert_record.h"
#include "failing_disk.h"
#include "model/pos_receipt_setup.h"
#include "model/receipt_design_values.h"
#include "model/receipt_printers.h"
#include "platform/desktop_seam.h"
#include "platform/fonts.h"
#include "receipt_fixture.h"
#include "sale/window/receipt_composer.h"
#include "sale_catalogue.h"
#include "sale/window/receipt_renderer.h"
#include "without_record_type.h"

namespace {

using qbtest::ReceiptFixture;

class POSReceiptFormTest : public ReceiptFixture {
 protected:
  // The database anew as a file stored before queue names were kept: the printers at places 0, 1
  // and 2, without names.
  void openOlderFile() {
    session.database().close();
    std::filesystem::remove(dir.file("Quillbay.vxl"));
    {
      qbtest::WithoutRecordType older(ReceiptPrinters::dbDescriptor);
      openDatabase();
      POSReceiptSetup setup;
      setReceiptDesignValues(setup, 0);
      setup.kPrinter = 1;
      setup.bPrinter = 2;
      insertRecord(setup);
      session.commit();
      session.database().close();
    }
    openDatabase();
  }
};

std::vector<unsigned char> jpeg(int w, int h, QColor c, int quality) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(c);
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPG", quality);
  return std::vector<unsigned char>(data.begin(), data.end());
}

TEST_F(POSReceiptFormTest, ClosingWithoutAChangeKeepsTheRecordAndCommits) {
  ReceiptLayout stored = ReceiptLayout::design(1);
  stored.pageWidth = 57.3;  // not a whole number
  stored.bPrinterHeight = -0.0;
  stored.image = jpeg(40, 20, Qt::red, 35);  // not as this window would compress it
  stored.foot = cp("一\r\n二\r\n三\r\n");
  storeLayout(stored);
  const ReceiptLayout before = ReceiptLayout::load();
  {
    TPOSReceiptForm form(ctx);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("零售列印機收據設定"));
    EXPECT_EQ(form.pageWidth->text(), "57.3");
    EXPECT_EQ(form.bPrinterHeight->text(), "0");  // never "-0"
    EXPECT_FALSE(form.picture().isNull());
    form.exitClick();
    EXPECT_EQ(form.result(), qb::mrOk);
  }
  session.rollback();  // only what was committed stays
  const ReceiptLayout after = ReceiptLayout::load();
  ReceiptLayout named = before;  // the stored record as it was, the queue names taken beside it
  named.printerName = named.kPrinterName = named.bPrinterName = "Kitchen";
  EXPECT_TRUE(after == named);
  EXPECT_EQ(after.image, stored.image);

  // A foot of three memo lines prints as three lines.
  TPOSReceiptForm form(ctx);
  form.refreshClick();
  const QStringList texts = form.page().texts();
  EXPECT_TRUE(texts.contains("一") && texts.contains("二") && texts.contains("三")) << texts.join("|").toStdString();
  form.exitClick();
}

TEST_F(POSReceiptFormTest, NumbersStayInsideTheirFields) {
  ReceiptLayout stored = ReceiptLayout::design(0);
  stored.kPrinter = 7;  // names no printer
  storeLayout(stored);
  TPOSReceiptForm form(ctx);
  EXPECT_EQ(form.kPrinter->currentIndex(), -1);

  struct Case {
    QString typed;
    int stored;
  } counts[] = {{"5", 10}, {"300", 127}, {"200", 127}, {"-56", 10}, {"64", 64}};
  for (const Case& c : counts) {
    form.charCount->setText(c.typed);
    ASSERT_TRUE(form.FormClose());
    EXPECT_EQ(ReceiptLayout::load().charCount, c.stored) << c.typed.toStdString();
  }
  EXPECT_EQ(ReceiptLayout::load().kPrinter, -1);

  // A position beyond its 16-bit field is refused: nothing is written, the window stays.
  form.chineseTop->setText("40000");
  form.titleLeft->setText("9");
  ui.expectMessage();
  EXPECT_FALSE(form.FormClose());
  EXPECT_EQ(ReceiptLayout::load().chineseTop, 1);
  form.chineseTop->setText("abc");
  ui.expectMessage(QStringLiteral("請輸入數字: abc"));
  form.exitClick();
  EXPECT_EQ(form.result(), 0);  // still open
  form.chineseTop->setText("0");
  form.exitClick();
  EXPECT_EQ(form.result(), qb::mrOk);
  EXPECT_EQ(ReceiptLayout::load().titleLeft, 9);

  // A Chinese line at 0 mm leaves the preview; its text stays in the record.
  TPOSReceiptForm again(ctx);
  again.refreshClick();
  EXPECT_FALSE(again.page().texts().contains(QStringLiteral("快餐店")));
  again.chineseTop->setText("1");
  again.refreshClick();
  EXPECT_TRUE(again.page().texts().contains(QStringLiteral("快餐店")));
  EXPECT_EQ(ReceiptLayout::load().chinese, cp("快餐店"));
  again.chineseTop->setText("0");
  again.exitClick();
}

// Head, title and foot lines with a character that cannot be stored are refused by name, on
// closing and in the preview, with nothing written and the window open; so is a font whose name
// cannot be stored. Hong Kong characters are stored and previewed as typed.
TEST_F(POSReceiptFormTest, TextsThatCannotBeStoredAreRefusedAndHongKongTextsAreKept) {
  storeLayout(ReceiptLayout::design(0));
  TPOSReceiptForm form(ctx);
  const ReceiptLayout before = ReceiptLayout::load();  // as opened: the printers named
  form.title->setText("啫啫雞煲專門店😀");
  ui.expectMessage("「😀」不能儲存.");
  form.exitClick();
  EXPECT_EQ(form.result(), 0);  // still open
  EXPECT_TRUE(ReceiptLayout::load() == before);
  EXPECT_EQ(form.title->text(), "啫啫雞煲專門店😀");

  form.title->setText("啫啫雞煲專門店");
  form.foot->setPlainText("多謝\n鸡");
  ui.expectMessage("「鸡」不能儲存.");
  form.refreshClick();
  form.foot->setPlainText("多謝晒\n下次再嚟");
  ui.expectFont([](qb::FontChoice& c) { c.face = QStringLiteral("맑은 고딕"); });
  ui.expectMessage("「맑」不能儲存.");
  form.chineseFont->click();
  EXPECT_TRUE(form.page().texts().contains("下次再嚟"));
  form.exitClick();
  EXPECT_EQ(form.result(), qb::mrOk);
  const ReceiptLayout saved = ReceiptLayout::load();
  EXPECT_EQ(qb::fromCp950(saved.title), "啫啫雞煲專門店");
  EXPECT_EQ(qb::fromCp950(saved.foot), "多謝晒\r\n下次再嚟");
  EXPECT_EQ(saved.chineseFont, before.chineseFont) << "the refused font is not taken";
}

TEST_F(POSReceiptFormTest, FontsAndPicturesComeThroughTheSeam) {
  ReceiptLayout stored = ReceiptLayout::design(0);
  stored.bImage = {0xFF, 0xD8, 0x00, 0x01};  // not a picture
  storeLayout(stored);
  ui.expectMessage(QStringLiteral("收據圖案無法讀取, 列印時略去."));
  TPOSReceiptForm form(ctx);
  EXPECT_TRUE(form.ticketPicture().isNull());

  ui.expectFont([](qb::FontChoice& c) {
    c.pixels = 20;
    c.bold = true;
    c.color = QColor(0x11, 0x22, 0x33);
  });
  form.chineseFont->click();
  ui.expectFont(std::nullopt);  // cancelled: the preview still runs
  form.titleFont->click();
  EXPECT_FALSE(form.page().items().empty());
  ui.expectFont(std::nullopt);
  form.bFootButton->click();

  const QString file = QString::fromStdString(dir.file("logo.jpg"));
  const auto logo = jpeg(64, 32, Qt::blue, 95);
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(reinterpret_cast<const char*>(logo.data()), static_cast<qint64>(logo.size()));
  f.close();
  ui.expectFile(qb::FileChoice::Open, file);
  form.imageButton->click();
  EXPECT_EQ(qb::qtFileFilter(ui.lastFileChoice().filter), QStringLiteral("JPEG 圖片 (*.jpg);;點陣圖 (*.bmp)"));
  EXPECT_EQ(form.picture().size(), QSize(64, 32));
  form.exitClick();

  const ReceiptLayout saved = ReceiptLayout::load();
  EXPECT_EQ(saved.chineseFont.font.height, -20);
  EXPECT_EQ(saved.chineseFont.font.weight, 700);
  EXPECT_EQ(saved.chineseFont.font.faceName, cp("細明體"));
  EXPECT_EQ(saved.chineseFont.color, 0x332211);
  EXPECT_EQ(saved.titleFont, stored.titleFont);
  // The chosen file is stored as this window compresses it, and decodes.
  EXPECT_NE(saved.image, logo);
  EXPECT_EQ(decodePicture(saved.image).size(), QSize(64, 32));
  EXPECT_EQ(saved.bImage, stored.bImage);  // untouched
}

// A table wider than the receipt paper prints narrowed: the preview shows every text inside the
// paper and every digit of the sample name, and the grey note says how a receipt's table prints as
// soon as the paper or a width is typed, before any preview: for the widest amount (the first
// start's amount column is narrower than -99,999.99) and the widest stored product number, naming
// a column under 6 mm as left out, and a cut only where the sample is cut (not on 20 mm paper, where
// the first start's sample prints whole); a table that holds them, or paper of width 0, has no note. A
// negative column or paper width is refused naming its box, nothing stored. The typed widths are
// stored as typed.
TEST_F(POSReceiptFormTest, TheNoteSaysHowAReceiptsTablePrintsAsTyped) {
  ReceiptLayout stored = ReceiptLayout::design(0);
  stored.unitPriceWidth = 60;  // holds -99,999.99
  storeLayout(stored);
  TPOSReceiptForm form(ctx);
  const ReceiptLayout opened = ReceiptLayout::load();  // the printers named
  form.refreshClick();
  EXPECT_TRUE(form.tableNote->text().isEmpty());
  const QString narrowedName = QStringLiteral("註: 表格比紙張寬, 列印時貨名寬度收窄至30.2mm");
  const QString widened = QStringLiteral("註: 欄寬容不下內容, 列印時加寬");
  struct Case {
    QString paper, productWidth, unitPriceWidth, note;
  } cases[] = {
      {"58", "150", "60", narrowedName},
      {"58", "110", "60", ""},  // fits
      {"30", "150", "60", QStringLiteral("註: 表格比紙張寬, 列印時各欄收窄")},
      {"0", "150", "60", ""},
      {"80", "150", "60", ""},
      {"80", "150", "50", widened},
      {"80", "150", "10", QStringLiteral("註: 金額欄少於 6mm, 不印出")},  // as if millimetres
      // As at first start: -99,999.99 would not fit on 20 mm, the sample does; on 12 mm it is cut.
      {"20", "150", "50", QStringLiteral("註: 表格比紙張寬, 列印時各欄收窄")},
      {"12", "150", "50", QStringLiteral("註: 紙張太窄, 列印時表格右端被裁去")},
      {"58", "150", "60", narrowedName},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.paper + " mm, 貨名寬度 " + c.productWidth + ", 金額寬度 " + c.unitPriceWidth).toStdString());
    form.pageWidth->setText(c.paper);
    form.productWidth->setText(c.productWidth);
    form.unitPriceWidth->setText(c.unitPriceWidth);
    EXPECT_EQ(form.tableNote->text(), c.note);  // as typed, before the preview
    ASSERT_TRUE(form.refreshClick());
    EXPECT_EQ(form.tableNote->text(), c.note);
    if (c.note.isEmpty() || c.note.endsWith(QStringLiteral("被裁去"))) continue;
    const double paper = c.paper.toDouble();
    QString name;
    for (const auto& it : form.page().items()) {
      if (it.kind != qb::MmPage::Item::Text) continue;
      EXPECT_GE(it.rect.left(), 0) << it.text.toStdString();
      EXPECT_LE(it.rect.right(), paper + 1e-9) << it.text.toStdString();
      bool digits = !it.text.isEmpty();
      for (const QChar ch : it.text) digits = digits && ch.isDigit();
      if (digits && it.text != "0001" && it.text != "2000" && it.text != "123456") name += it.text;
    }
    EXPECT_EQ(name, "12345678901234567890123456789012345678901234567890");
  }
  const struct {
    TALEdit* box;
    QString typed, refusal;
  } negative[] = {
      {form.idWidth, "-40", QStringLiteral("編號寬度不能小於 0: -40")},
      {form.pageWidth, "-58", QStringLiteral("收銀列印機紙張寬度不能小於 0: -58")},
      {form.kPrinterWidth, "-80", QStringLiteral("廚房列印機紙張寬度不能小於 0: -80")},
      {form.bPrinterWidth, "-0.5", QStringLiteral("水吧列印機紙張寬度不能小於 0: -0.5")},
  };
  for (const auto& n : negative) {
    SCOPED_TRACE(n.refusal.toStdString());
    const QString before = n.box->text();
    n.box->setText(n.typed);
    ui.expectMessage(n.refusal);
    EXPECT_FALSE(form.refreshClick());
    ui.expectMessage(n.refusal);
    EXPECT_FALSE(form.FormClose());
    EXPECT_TRUE(ReceiptLayout::load() == opened);  // nothing written
    n.box->setText(before);
  }
  form.kPrinterWidth->setText("0");  // no kitchen tickets
  form.exitClick();
  const ReceiptLayout saved = ReceiptLayout::load();
  EXPECT_EQ(saved.pageWidth, 58);
  EXPECT_EQ(saved.kPrinterWidth, 0);
  EXPECT_EQ(saved.productWidth, 150);

  // A stored product number of ten digits is wider than the number column.
  qbtest::SaleBuilder b;
  b.product("1234567890", "Burger", b.category("Food"), b.unit("pc"));
  session.commit();
  TPOSReceiptForm again(ctx);
  again.pageWidth->setText("80");
  EXPECT_EQ(again.tableNote->text(), widened);
  again.idWidth->setText("60");
  EXPECT_EQ(again.tableNote->text(), "");
  again.exitClick();
}

// The lists show each stored printer by its name wherever its queue stands now; a name no queue
// has any more is shown as gone after the queues, never as another queue, and stored again as it
// was; a chosen queue is stored with its place and name. The sample of a gone printer prints
// nowhere. Without an answer from the print server the window says so and stores the printers
// as they were.
TEST_F(POSReceiptFormTest, PrintersAreShownByTheirNamesAndAGoneOneAsGone) {
  ReceiptLayout stored = ReceiptLayout::design(0);
  stored.kPrinter = 1;
  stored.bPrinter = 2;
  stored.printerName = "Cashier";
  stored.kPrinterName = "Kitchen";
  stored.bPrinterName = "Bar";
  storeLayout(stored);
  printers.setPrinters({"Aaa", "Bar", "Cashier"}, 0);
  {
    TPOSReceiptForm form(ctx);
    EXPECT_EQ(form.printer->currentText(), "Cashier");
    EXPECT_EQ(form.bPrinter->currentText(), "Bar");
    EXPECT_EQ(form.kPrinter->currentText(), QStringLiteral("Kitchen (已不存在)"));
    EXPECT_EQ(form.kPrinter->currentIndex(), 3);
    EXPECT_EQ(form.printer->count(), 3);
    form.exitClick();
  }
  EXPECT_EQ(storedPrinters(), (StoredPrinters{StoredPrinter{2, "Cashier"}, StoredPrinter{1, "Kitchen"},
                                              StoredPrinter{1, "Bar"}}));
  {
    TPOSReceiptForm form(ctx);
    form.kPrinter->setCurrentIndex(0);
    form.exitClick();
  }
  EXPECT_EQ(storedPrinters()[1], (StoredPrinter{0, "Aaa"}));

  printers.setPrinters({"Aaa", "Bar"}, 0);
  {
    TPOSReceiptForm form(ctx);
    ui.expectMessage(QStringLiteral("列印機 Cashier 已不存在, 沒有印出."));
    form.printButton->click();
    EXPECT_TRUE(printers.jobs.empty());
    form.exitClick();
  }

  printers.serverSilent = true;
  const StoredPrinters before = storedPrinters();
  {
    ui.expectMessage(QStringLiteral("列印伺服器沒有回應, 無法取得列印機清單."));
    TPOSReceiptForm form(ctx);
    EXPECT_EQ(form.printer->count(), 1);
    EXPECT_EQ(form.printer->currentText(), "Cashier");
    form.exitClick();
  }
  EXPECT_EQ(storedPrinters(), before);
}

// A file stored before names were kept shows and prints each printer by its place, and takes the
// queue names when the window stores; from then on a queue added before them changes nothing.
TEST_F(POSReceiptFormTest, AFileStoredBeforeNamesWereKeptTakesTheNamesAtTheNextStore) {
  openOlderFile();
  EXPECT_EQ(storedPrinters(), (StoredPrinters{StoredPrinter{0, ""}, StoredPrinter{1, ""}, StoredPrinter{2, ""}}));
  ReceiptSale sale;
  sale.lines.push_back({"1", cp("漢堡"), "12.00", "", 1});
  ASSERT_TRUE(composeReceipt(sale, ReceiptMode::ReceiptAndTickets, ReceiptVariant::Main, nullptr));
  ASSERT_EQ(printers.jobs.size(), 2u);
  EXPECT_EQ(printers.jobs[1].printer, "Kitchen");
  {
    TPOSReceiptForm form(ctx);
    EXPECT_EQ(form.kPrinter->currentText(), "Kitchen");
    form.exitClick();
  }
  EXPECT_EQ(storedPrinters(), (StoredPrinters{StoredPrinter{0, "Cashier"}, StoredPrinter{1, "Kitchen"},
                                              StoredPrinter{2, "Bar"}}));
  printers.jobs.clear();
  printers.setPrinters({"Aaa", "Cashier", "Kitchen", "Bar"}, 0);
  ASSERT_TRUE(composeReceipt(sale, ReceiptMode::ReceiptAndTickets, ReceiptVariant::Main, nullptr));
  ASSERT_EQ(printers.jobs.size(), 2u);
  EXPECT_EQ(printers.jobs[0].printer, "Cashier");
  EXPECT_EQ(printers.jobs[1].printer, "Kitchen");
}

// Opening the window on a file stored before names were kept stores the names of the queues at the
// printers' places at once, before anything is chosen or the window closes.
TEST_F(POSReceiptFormTest, OpeningOnAFileStoredBeforeNamesWereKeptStoresTheNamesAtOnce) {
  openOlderFile();
  TPOSReceiptForm form(ctx);
  session.rollback();  // only what was committed stays
  EXPECT_EQ(storedPrinters(), (StoredPrinters{StoredPrinter{0, "Cashier"}, StoredPrinter{1, "Kitchen"},
                                              StoredPrinter{2, "Bar"}}));
  form.exitClick();
}

// On a file stored before names were kept, a disk that fails as the names taken on opening are
// stored is said, and the window opens all the same with nothing left pending; the names are taken
// at a later opening.
TEST_F(POSReceiptFormTest, OnAnOlderFileNamesThatCannotBeStoredAreSaidAndTheWindowOpens) {
  openOlderFile();
  {
    qbtest::FailingDisk disk;
    ui.expectMessage();
    TPOSReceiptForm form(ctx);
    ASSERT_EQ(ui.transcript().size(), 1);
    EXPECT_TRUE(ui.transcript()[0].startsWith(QStringLiteral("message: 無法儲存列印機名稱: ")))
        << ui.transcript()[0].toStdString();
    EXPECT_EQ(form.bPrinter->currentText(), "Bar");
    EXPECT_FALSE(session.database().isModified());
    EXPECT_FALSE(session.database().transactionFailed());
  }
  session.database().close();
  openDatabase();
  {
    TPOSReceiptForm form(ctx);
    form.exitClick();
  }
  EXPECT_EQ(storedPrinters()[2], (StoredPrinter{2, "Bar"}));
}

// A queue whose name code page 950 cannot hold is kept by its name as any other: chosen for the
// cashier and the kitchen among Bar, 가게, 주방 and Cashier, the window shows it and the sample prints
// on it after 가게 is taken away; a listing of Cashier alone shows it gone and prints the sample
// nowhere, naming it, also when the server stops answering; with every queue back it is 주방 again.
// No listing changes what is stored: only a choice in the window does.
TEST_F(POSReceiptFormTest, AQueueOfAnyNameStaysChosenWhateverTheListing) {
  storeLayout(ReceiptLayout::design(0));
  const QString kitchen = QStringLiteral("주방");
  const QStringList every = {"Bar", QStringLiteral("가게"), kitchen, "Cashier"};
  printers.setPrinters(every, 0);
  {
    TPOSReceiptForm form(ctx);  // the script fails on any message
    form.printer->setCurrentIndex(2);
    form.kPrinter->setCurrentIndex(2);
    form.exitClick();
  }
  const StoredPrinter chosen{2, storedQueueName(kitchen.toStdString())};
  const StoredPrinters stored{chosen, chosen, StoredPrinter{0, "Bar"}};
  EXPECT_EQ(storedPrinters(), stored);

  const struct {
    const char* what;
    QStringList queues;
    bool silent;
    QString shown;  // in the cashier and kitchen lists
    QString told;   // of the sample; empty: printed on 주방
  } cases[] = {
      {"a queue before it taken away", {"Bar", kitchen, "Cashier"}, false, kitchen, {}},
      {"a listing of Cashier alone", {"Cashier"}, false, kitchen + QStringLiteral(" (已不存在)"),
       QStringLiteral("列印機 주방 已不存在, 沒有印出.")},
      {"every queue back", every, false, kitchen, {}},
      {"the server silent", every, true, kitchen, QStringLiteral("列印伺服器沒有回應, 列印機 주방 沒有印出.")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    printers.setPrinters(c.queues, 0);
    printers.jobs.clear();
    TPOSReceiptForm form(ctx);
    EXPECT_EQ(form.printer->currentText(), c.shown);
    EXPECT_EQ(form.kPrinter->currentText(), c.shown);
    printers.serverSilent = c.silent;
    if (!c.told.isEmpty()) ui.expectMessage(c.told);
    form.printButton->click();
    printers.serverSilent = false;
    if (c.told.isEmpty()) {
      ASSERT_EQ(printers.jobs.size(), 1u);
      EXPECT_EQ(printers.jobs[0].printer, kitchen);
    } else {
      EXPECT_TRUE(printers.jobs.empty());
    }
    form.exitClick();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(storedPrinters()[1].name, chosen.name);
    EXPECT_EQ(storedPrinters()[0].name, chosen.name);
  }
}

// A sample wider than its paper prints what fits and says so, as a sale's receipt does; one that
// fits says nothing.
TEST_F(POSReceiptFormTest, ASampleCutByNarrowPaperPrintsWhatFitsAndSaysSo) {
  storeLayout(ReceiptLayout::design(0));
  TPOSReceiptForm form(ctx);
  const struct {
    QString paper;
    bool cut;
  } cases[] = {{"20", false}, {"12", true}, {"80", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.paper.toStdString());
    printers.jobs.clear();
    form.pageWidth->setText(c.paper);
    if (c.cut) ui.expectMessage(QStringLiteral("紙張太窄, 列印機 Cashier 的收據印不全."));
    form.printButton->click();
    ASSERT_EQ(printers.jobs.size(), 1u);
    EXPECT_EQ(printers.jobs[0].printer, "Cashier");
    EXPECT_NEAR(qbtest::pdfPageSizeMm(printers.jobs[0].pdfFile).width(), c.paper.toDouble(), 0.2);
    const QStringList words = qbtest::pdfWordTexts(printers.jobs[0].pdfFile);
    EXPECT_EQ(words.contains("2000"), !c.cut) << words.join(' ').toStdString();
  }
}

TEST_F(POSReceiptFormTest, SamplesPrintOnTheirPrintersAndTheOtherKeys) {
  ReceiptLayout stored = ReceiptLayout::design(0);
  stored.bPrinter = 2;
  stored.bPrinterWidth = 58;
  storeLayout(stored);
  TPOSReceiptForm form(ctx);
  form.printButton->click();
  form.bPrintButton->click();
  ASSERT_EQ(printers.jobs.size(), 2u);
  EXPECT_EQ(printers.jobs[0].printer, "Cashier");
  EXPECT_NEAR(qbtest::pdfPageSizeMm(printers.jobs[0].pdfFile).width(), 80, 0.2);
  const QString receipt = qbtest::pdfWordTexts(printers.jobs[0].pdfFile).join(' ');
  // The sample name's rows fit its 150-pixel column: 27 digits of the table font a row.
  EXPECT_TRUE(receipt.contains("0001 123456789012345678901234567 89012345678901234567890")) << receipt.toStdString();
  EXPECT_TRUE(receipt.contains(QStringLiteral("應收:"))) << receipt.toStdString();
  EXPECT_EQ(printers.jobs[1].printer, "Bar");
  EXPECT_NEAR(qbtest::pdfPageSizeMm(printers.jobs[1].pdfFile).width(), 58, 0.2);
  EXPECT_TRUE(qbtest::pdfWordTexts(printers.jobs[1].pdfFile).contains(QStringLiteral("2/3-產品名稱")));

  // Controls that are refused print nothing: not the last sample drawn either.
  form.title->setText("😀");
  ui.expectMessage("「😀」不能儲存.");
  form.printButton->click();
  ui.expectMessage("「😀」不能儲存.");
  form.bPrintButton->click();
  EXPECT_EQ(printers.jobs.size(), 2u);
  form.title->setText("");

  EXPECT_EQ(form.zoom(), 80);
  form.zoomIn->click();
  EXPECT_EQ(form.zoom(), 90);
  form.zoomOut->click();
  form.zoomOut->click();
  EXPECT_EQ(form.zoom(), 70);

  form.helpButton->click();  // no help page: nothing opens
  EXPECT_TRUE(ui.shellOpens().empty());
  std::filesystem::create_directory(dir.path() / "help");
  QFile page(QString::fromStdString(dir.file("help/pos.htm")));
  ASSERT_TRUE(page.open(QIODevice::WriteOnly));
  page.close();
  form.helpButton->click();
  EXPECT_EQ(ui.shellOpens().size(), 1u);
  form.exitClick();
}

}  // namespace
