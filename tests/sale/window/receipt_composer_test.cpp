#include "sale/window/receipt_composer.h"

#include <QDateTime>
#include <QFileInfo>

#include <algorithm>

#include "receipt_fixture.h"
#include "receipt_plan_checks.h"
#include "sale/window/receipt_renderer.h"

namespace {

using qbtest::findWord;
using qbtest::pdfWords;
using qbtest::pdfWordTexts;

class ReceiptComposerTest : public qbtest::ReceiptFixture {
 protected:
  ReceiptComposerTest() {
    layout = ReceiptLayout::design(0);
    layout.kPrinter = 1;
    layout.bPrinter = 2;
    layout.footLeft = 0;
  }
  void store() { storeLayout(layout); }

  ReceiptSaleLine line(const QString& id, const QString& name, const QString& amount, int printer = 0,
                       const QString& options = {}) {
    return ReceiptSaleLine{cp(id), cp(name), cp(amount), cp(options), printer};
  }
  ReceiptSale sale(std::vector<ReceiptSaleLine> lines) {
    ReceiptSale s;
    s.lines = std::move(lines);
    s.saleNumber = "202430001";
    s.queueNo = "17";
    s.transDate = QDateTime(QDate(2024, 3, 5), QTime(12, 30)).toSecsSinceEpoch();
    s.total = "36.00";
    s.received = "50.00";
    s.change = "14.00";
    s.employee = cp("阿明");
    return s;
  }
  // The printer and the first product-line word of each job.
  QStringList jobs() const {
    QStringList out;
    for (const auto& j : printers.jobs) out << j.printer + ":" + QFileInfo(j.pdfFile).fileName();
    return out;
  }

  ReceiptLayout layout;
};

TEST_F(ReceiptComposerTest, TheReceiptMergesCutsAndLabelsItsLines) {
  layout.charCount = 10;
  store();
  const auto burger = line("0001", "漢堡", "12.00");
  ReceiptSale s = sale({burger, burger, burger, line("0002", "1234567890123456789012345", "5.00"),
                        line("0003", "奶茶", "8.00", 0, "走冰,少甜,加大"), burger});
  s.discount = "10";
  s.coupon = "5";
  ASSERT_TRUE(composeReceipt(s, ReceiptMode::ReceiptOnly, ReceiptVariant::Main, nullptr));
  ASSERT_EQ(printers.jobs.size(), 1u);
  const QString pdf = printers.jobs[0].pdfFile;
  EXPECT_NEAR(qbtest::pdfPageSizeMm(pdf).width(), 80, 0.2);
  const QStringList words = pdfWordTexts(pdf);
  const QString all = words.join(' ');
  EXPECT_TRUE(all.contains(QStringLiteral("漢堡 12.00X3"))) << all.toStdString();
  const auto boxes = pdfWords(pdf);
  const auto* merged = findWord(boxes, QStringLiteral("漢堡"));
  const auto* times3 = findWord(boxes, "36.00");  // the first 36.00 is the merged line's amount
  ASSERT_TRUE(merged && times3);
  EXPECT_NEAR(merged->yMin, times3->yMin, 1.0);
  EXPECT_TRUE(all.contains("1234567890 1234567890 12345")) << all.toStdString();
  EXPECT_TRUE(all.contains(QStringLiteral("走冰,少甜 加大"))) << all.toStdString();
  EXPECT_EQ(words.count(QStringLiteral("漢堡")), 2);  // the fourth is apart from the three
  EXPECT_TRUE(words.contains(QStringLiteral("贈卷金額:")));
  EXPECT_FALSE(words.contains(QStringLiteral("折扣比例:")));
  EXPECT_TRUE(all.contains(QStringLiteral("銷售編號: 202430001")));
  EXPECT_TRUE(all.contains(QStringLiteral("日期: 2024/03/05 12:30")));
  EXPECT_TRUE(all.contains(QStringLiteral("快餐店 輪侯: 17")));
}

// A line of two units prints its count and amount on the receipt and its quantity on the ticket,
// on the paper of both screens.
TEST_F(ReceiptComposerTest, ALineOfTwoSaysSoOnTheReceiptAndTheTicket) {
  store();
  for (const ReceiptVariant variant : {ReceiptVariant::Main, ReceiptVariant::Screen800}) {
    SCOPED_TRACE(static_cast<int>(variant));
    printers.jobs.clear();
    ReceiptSaleLine two = line("0001", "牛肉漢堡", "31.00", 1);
    two.count = two.quantity = 2;
    ReceiptSale s = sale({two, line("0002", "奶茶", "30.00", 2)});
    s.total = "92.00";
    ASSERT_TRUE(composeReceipt(s, ReceiptMode::ReceiptAndTickets, variant, nullptr));
    ASSERT_EQ(printers.jobs.size(), 3u);
    const QString receipt = pdfWordTexts(printers.jobs[0].pdfFile).join(' ');
    EXPECT_TRUE(receipt.contains(QStringLiteral("0001 牛肉漢堡 31.00X2 0002 奶茶 "))) << receipt.toStdString();
    const auto words = pdfWords(printers.jobs[0].pdfFile);
    const auto* counted = findWord(words, "31.00X2");
    const auto* amount = findWord(words, "62.00");
    ASSERT_TRUE(counted && amount) << receipt.toStdString();
    EXPECT_NEAR(counted->yMin, amount->yMin, 1.0);  // the amount of the two on their row
    const QString kitchen = pdfWordTexts(printers.jobs[1].pdfFile).join(' ');
    EXPECT_TRUE(kitchen.contains(QStringLiteral("1/2-牛肉漢堡 X2"))) << kitchen.toStdString();
    const QString bar = pdfWordTexts(printers.jobs[2].pdfFile).join(' ');
    EXPECT_TRUE(bar.contains(QStringLiteral("2/2-奶茶"))) << bar.toStdString();
    EXPECT_FALSE(bar.contains(QStringLiteral("X"))) << bar.toStdString();
  }
}

// The menu's Hong Kong characters print on the receipt and on the kitchen's ticket.
TEST_F(ReceiptComposerTest, HongKongCharactersPrintOnTheReceiptAndTheTicket) {
  store();
  ReceiptSale s = sale({line("0001", "啫啫雞煲", "68.00", 1), line("0002", "凍檸茶", "12.00", 2)});
  s.total = "80.00";
  ASSERT_TRUE(composeReceipt(s, ReceiptMode::ReceiptAndTickets, ReceiptVariant::Main, nullptr));
  ASSERT_EQ(printers.jobs.size(), 3u);
  const QString receipt = pdfWordTexts(printers.jobs[0].pdfFile).join(' ');
  EXPECT_TRUE(receipt.contains(QStringLiteral("0001 啫啫雞煲 0002 凍檸茶"))) << receipt.toStdString();
  const QString kitchen = pdfWordTexts(printers.jobs[1].pdfFile).join(' ');
  EXPECT_TRUE(kitchen.contains(QStringLiteral("1/2-啫啫雞煲"))) << kitchen.toStdString();
}

// A stored sale printed again prints no queue text: the receipt's head line ends after the company
// name, and the tickets of both screens leave the queue line out. Every other word prints as and
// where it prints with the number, on wide and narrow paper. A new sale whose queue box was
// emptied still prints the label wherever it prints it with a number.
TEST_F(ReceiptComposerTest, AReprintPrintsNoQueueTextAndEverythingElseAsWithIt) {
  struct Case {
    double paper;
    bool chinese;
    ReceiptVariant variant;
    bool cut;
  } cases[] = {{80, true, ReceiptVariant::Main, true},       {58, true, ReceiptVariant::Main, false},
               {80, false, ReceiptVariant::Main, true},      {80, true, ReceiptVariant::Screen800, true},
               {58, true, ReceiptVariant::Screen800, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(QString("%1 mm, chinese %2, screen %3, cut %4")
                     .arg(c.paper)
                     .arg(c.chinese)
                     .arg(static_cast<int>(c.variant))
                     .arg(c.cut)
                     .toStdString());
    layout.pageWidth = layout.kPrinterWidth = layout.bPrinterWidth = c.paper;
    layout.productWidth = c.paper < 60 ? 100 : 150;  // the table fits the paper
    layout.isChinese = c.chinese;
    layout.kCut = c.cut;
    store();
    const QString label = c.chinese ? QStringLiteral("輪侯:") : QStringLiteral("WAIT:");
    const auto print = [&](const std::string& queueNo, bool reprint) {
      printers.jobs.clear();
      ReceiptSale s = sale({line("1", "漢堡", "12.00", 1, "走冰"), line("2", "薯條", "8.00", 1), line("3", "奶茶", "9.00", 2),
                            line("4", "雞翼", "7.00", 0)});
      s.queueNo = queueNo;
      s.reprint = reprint;
      s.customer = cp("陳生");
      EXPECT_TRUE(composeReceipt(s, ReceiptMode::ReceiptAndTickets, c.variant, nullptr));
      std::vector<std::pair<QSizeF, std::vector<qbtest::PdfWord>>> jobs;
      for (const auto& j : printers.jobs) jobs.emplace_back(qbtest::pdfPageSizeMm(j.pdfFile), pdfWords(j.pdfFile));
      return jobs;
    };
    const auto withQueue = print("17", false);
    const auto without = print("17", true);
    const auto emptied = print("", false);
    ASSERT_EQ(without.size(), withQueue.size());
    ASSERT_EQ(emptied.size(), withQueue.size());
    ASSERT_GE(withQueue.size(), 4u);
    for (std::size_t j = 0; j < withQueue.size(); ++j) {
      SCOPED_TRACE(j);
      std::vector<qbtest::PdfWord> expected;
      int queueWords = 0, tickets = 0;
      for (const auto& w : withQueue[j].second) {
        if (w.text == label || w.text == "17")
          ++queueWords;
        else
          expected.push_back(w);
        if (w.text.contains(QStringLiteral("/4-"))) ++tickets;
      }
      const QString printed = [&] {
        QStringList t;
        for (const auto& w : without[j].second) t << w.text;
        return t.join(' ');
      }();
      EXPECT_EQ(queueWords, 2 * std::max(tickets, 1)) << printed.toStdString();  // the receipt's and each ticket's
      QStringList labelled, emptiedTexts;
      for (const auto& w : withQueue[j].second)
        if (w.text != "17") labelled << w.text;
      for (const auto& w : emptied[j].second) emptiedTexts << w.text;
      EXPECT_EQ(emptiedTexts, labelled);
      ASSERT_EQ(without[j].second.size(), expected.size()) << printed.toStdString();
      for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto& got = without[j].second[i];
        EXPECT_EQ(got.text, expected[i].text);
        EXPECT_NEAR(got.xMin, expected[i].xMin, 0.01) << got.text.toStdString();
        EXPECT_NEAR(got.yMin, expected[i].yMin, 0.01) << got.text.toStdString();
      }
      EXPECT_NEAR(without[j].first.height(), withQueue[j].first.height(), 0.01);
      if (j == 0) {  // the receipt: the company name ends its line
        const auto* name = findWord(without[j].second, QStringLiteral("快餐店"));
        ASSERT_NE(name, nullptr) << printed.toStdString();
        for (const auto& w : without[j].second)
          if (&w != name) {
            EXPECT_FALSE(w.yMin < name->yMax && w.yMax > name->yMin) << w.text.toStdString();
          }
      }
    }
  }
}

TEST_F(ReceiptComposerTest, VoidSuffixAndTotalsPlaceByPaperWidth) {
  struct Case {
    double width;
    bool chinese;
    QString suffix;
    double labelOffset;
  } cases[] = {{58, true, "(已取消)", 20}, {60, true, "(已取消)", 22}, {80, false, "(VOID)", 28}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    layout.pageWidth = c.width;
    layout.isChinese = c.chinese;
    layout.productWidth = 100;  // the table fits 58 mm paper
    layout.titleLeft = 2;
    store();
    printers.jobs.clear();
    ReceiptSale s = sale({line("0001", "漢堡", "12.00")});
    s.cancelled = true;
    ASSERT_TRUE(composeReceipt(s, ReceiptMode::ReceiptOnly, ReceiptVariant::Main, nullptr));
    const auto words = pdfWords(printers.jobs.at(0).pdfFile);
    const QString packed = pdfWordTexts(printers.jobs.at(0).pdfFile).join("");
    EXPECT_TRUE(packed.contains(QStringLiteral("收據") + c.suffix)) << packed.toStdString();
    const double R = layout.tableLeft + (30 + 100 + 50) * 25.4 / 96;
    const auto* due = findWord(words, c.chinese ? QStringLiteral("應收:") : QStringLiteral("AMOUNT:"));
    ASSERT_NE(due, nullptr);
    EXPECT_NEAR(due->xMin, R - c.labelOffset, 0.6);
    const auto* amount = findWord(words, "36.00");
    ASSERT_NE(amount, nullptr);
    EXPECT_LT(amount->xMax, R);
    if (c.width == 58) {
      EXPECT_LT(due->yMax - due->yMin, 8 * 25.4 / 72 * 1.4);  // 8 points
    }
  }
}

// The first-start columns (about 63 mm from the left) on a 58 mm roll: the name column narrows so
// that the table ends 2 mm inside the paper; every word prints inside the page, every amount
// whole, the names wrap inside their column with every character, and the totals follow the
// table's right edge. On 80 mm paper the table prints as laid out, and a name wider than its
// column wraps inside it there too.
TEST_F(ReceiptComposerTest, ANarrowRollPrintsEveryFigureInsideThePaper) {
  const QString chineseName = QStringLiteral("雙層芝士牛肉漢堡配薯條及汽水餐");  // 30 bytes
  const QString latinName = QStringLiteral("Crispy Chicken Burger Set Meal");  // 30 bytes
  struct Case {
    double paper;
    bool chinese;
    bool customerAndDiscount;
  } cases[] = {{58, true, false}, {58, true, true}, {58, false, true}, {80, true, true}};
  layout.footLeft = 13;
  for (const Case& c : cases) {
    SCOPED_TRACE(QString("%1 mm, %2, customer and discount %3")
                     .arg(c.paper)
                     .arg(c.chinese ? "Chinese" : "English")
                     .arg(c.customerAndDiscount)
                     .toStdString());
    layout.pageWidth = c.paper;
    layout.isChinese = c.chinese;
    store();
    printers.jobs.clear();
    ReceiptSale s = sale({line("0001", QStringLiteral("漢堡"), "27.50"), line("0002", chineseName, "104.00"),
                          line("0003", latinName, "16.00")});
    s.total = "147.50";
    s.received = "500.00";
    s.change = "352.50";
    s.queueNo = "999";  // the head line's figure, at its widest
    if (c.customerAndDiscount) {
      s.customer = cp("陳大文");
      s.discount = "10";
    }
    ASSERT_TRUE(composeReceipt(s, ReceiptMode::ReceiptOnly, ReceiptVariant::Main, nullptr));
    ASSERT_EQ(printers.jobs.size(), 1u);
    const QString pdf = printers.jobs[0].pdfFile;
    EXPECT_NEAR(qbtest::pdfPageSizeMm(pdf).width(), c.paper, 0.2);
    const auto words = pdfWords(pdf);
    const QString all = pdfWordTexts(pdf).join(' ');
    for (const auto& w : words) {
      EXPECT_GE(w.xMin, 0) << w.text.toStdString();
      EXPECT_LE(w.xMax, c.paper) << w.text.toStdString() << " in " << all.toStdString();
    }
    const auto* queue = findWord(words, QStringLiteral("999"));
    ASSERT_NE(queue, nullptr) << all.toStdString();
    EXPECT_LE(queue->xMax, c.paper);
    // The table ends 2 mm inside the paper, or where its columns end when that is further in.
    const double laidOut = layout.tableLeft + (30 + 150 + 50) * 25.4 / 96;
    const double R = std::min(c.paper - 2, laidOut);
    const double amountLeft = R - 50 * 25.4 / 96;
    const auto* header = findWord(words, c.chinese ? QStringLiteral("金額") : QStringLiteral("PRICE"));
    const auto* due = findWord(words, c.chinese ? QStringLiteral("應收:") : QStringLiteral("AMOUNT:"));
    ASSERT_TRUE(header && due) << all.toStdString();
    EXPECT_NEAR(header->xMax, R, 0.5);
    EXPECT_NEAR(due->xMin, R - (c.paper < 60 ? 20 : 22) - (c.chinese ? 0 : 6), 0.6);
    // Every amount whole: in its column on the item rows, ending 2 mm left of R in the totals.
    for (const QString amount : {"27.50", "104.00", "16.00"}) {
      const auto* w = findWord(words, amount);
      ASSERT_NE(w, nullptr) << amount.toStdString() << " in " << all.toStdString();
      EXPECT_GE(w->xMin, amountLeft) << amount.toStdString();
      EXPECT_NEAR(w->xMax, R, 0.5) << amount.toStdString();
    }
    for (const QString amount : {"147.50", "500.00", "352.50"}) {
      const auto* w = findWord(words, amount);
      ASSERT_NE(w, nullptr) << amount.toStdString() << " in " << all.toStdString();
      EXPECT_NEAR(w->xMax, R - 2, 0.5) << amount.toStdString();
    }
    // The names: every character, left of the amount column, the long Chinese name on two
    // rows.
    QString names;
    std::vector<double> rowsOfChineseName;
    for (const auto& w : words) {
      if (w.yMin <= header->yMax || w.yMin >= due->yMin - 1 || w.xMin < layout.tableLeft + 30 * 25.4 / 96 - 0.3 ||
          w.xMin >= amountLeft)
        continue;
      EXPECT_LE(w.xMax, amountLeft + 0.3) << w.text.toStdString();
      names += w.text;
      if (w.text != QStringLiteral("漢堡") && chineseName.contains(w.text)) rowsOfChineseName.push_back(w.yMin);
    }
    EXPECT_EQ(names, QStringLiteral("漢堡") + chineseName + QString(latinName).remove(' ')) << all.toStdString();
    ASSERT_EQ(rowsOfChineseName.size(), 2u);
    EXPECT_GT(rowsOfChineseName[1], rowsOfChineseName[0]);
    if (c.customerAndDiscount) {
      EXPECT_NE(findWord(words, QStringLiteral("陳大文")), nullptr) << all.toStdString();
      EXPECT_TRUE(all.contains(c.chinese ? QStringLiteral("折扣比例: 10") : QStringLiteral("DISCOUNT: 10")))
          << all.toStdString();
    }
  }
}

// The characters of the words of a PDF, or of the texts of a plan, sorted, blanks left out.
QString sortedCharacters(const QStringList& texts) {
  QString all = texts.join(QString()).remove(' ').remove(QChar(0x3000));
  std::sort(all.begin(), all.end());
  return all;
}

// On the layouts a shop sets up, at 58 and 80 mm, from both screens, with long names, a long
// customer and large amounts: the plan of every page holds (each text fits its box inside the
// paper, no two boxes meet) with the program's own font; the page draws each text where its plan
// says; and the PDF holds every character of the plan and no word beyond the paper.
TEST_F(ReceiptComposerTest, EveryWordPrintsWholeInsideThePaperWhereThePlanPutsIt) {
  for (const double paper : {58.0, 80.0})
    for (const qbtest::ReceiptSetup& setup : qbtest::receiptSetups())
      for (const ReceiptVariant variant : {ReceiptVariant::Main, ReceiptVariant::Screen800}) {
        SCOPED_TRACE(QString("%1 at %2 mm, screen %3").arg(setup.what).arg(paper).arg(static_cast<int>(variant)).toStdString());
        layout = ReceiptLayout::design(0);
        layout.kPrinter = 1;
        layout.bPrinter = 2;
        layout.pageWidth = layout.kPrinterWidth = layout.bPrinterWidth = paper;
        layout.footLeft = 13;
        setup.change(layout);
        store();
        printers.jobs.clear();
        ReceiptSale s = sale({line("0001", QStringLiteral("特級黑椒牛柳意粉配凱撒沙律及香煎三文魚扒配薯菜（少鹽，走蔥）"), "1,104.00", 1,
                                   QStringLiteral("走冰,少甜,加大")),
                              line("0002", "Grilled Chicken Caesar Salad Deluxe", "27.50", 2),
                              line("1234567890", QStringLiteral("特級黑椒牛柳意粉配凱撒沙律套餐，走蔥加底"), "-99,999.99", 0)});
        s.customer = cp(QStringLiteral("香港仔海鮮酒家有限公司採購部"));
        s.discount = "10";
        s.total = "12,880.00";
        s.received = "99,999.99";
        s.change = "87,119.99";
        s.remark = cp(QStringLiteral("外賣送去旺角彌敦道一號三樓，電話：98765432（後門）"));
        ASSERT_TRUE(composeReceipt(s, ReceiptMode::ReceiptAndTickets, variant, nullptr));

        const TextMeasure measure = pageMeasure(layout);
        const ReceiptPrint print{s, variant == ReceiptVariant::Main ? "2024/03/05 12:30" : "2024/03/05 12:30:00", variant};
        std::vector<PlannedJob> planned{{PrinterRole::Cashier, "Receipt", planReceipt(print, layout, measure)}};
        if (variant == ReceiptVariant::Main) planned.push_back(planned.front());  // the take-away copy
        for (PlannedJob& job : planTickets(s, variant, layout, measure)) planned.push_back(std::move(job));
        qbtest::expectEveryItemPrinted(planned.front().page, print, layout);
        EXPECT_TRUE(qbtest::ticketsPrintTheSale(
            std::vector<PlannedJob>(planned.begin() + (variant == ReceiptVariant::Main ? 2 : 1), planned.end()), s,
            variant, layout));
        ASSERT_EQ(printers.jobs.size(), planned.size());
        for (std::size_t j = 0; j < planned.size(); ++j) {
          const PagePlan& plan = planned[j].page;
          SCOPED_TRACE(planned[j].title + " " + std::to_string(j));
          qbtest::expectPlanHolds(plan, measure);

          qb::MmPage page;
          drawPlan(plan, layout, page);
          QStringList drawn;
          std::size_t k = 0;
          for (const auto& it : page.items()) {
            if (it.kind != qb::MmPage::Item::Text) continue;
            ASSERT_LT(k, plan.texts.size());
            const PlanText& t = plan.texts[k++];
            EXPECT_EQ(it.text, qb::fromCp950(t.text));
            EXPECT_DOUBLE_EQ(it.rect.left(), t.x);
            EXPECT_DOUBLE_EQ(it.rect.top(), t.y);
            EXPECT_NEAR(it.rect.width(), measure.width(t.font, t.text), 1e-9);
            drawn << it.text;
          }
          EXPECT_EQ(k, plan.texts.size());

          const QString pdf = printers.jobs[j].pdfFile;
          const QSizeF size = qbtest::pdfPageSizeMm(pdf);
          EXPECT_NEAR(size.width(), plan.width, 0.4);
          QStringList printed;
          for (const auto& w : pdfWords(pdf)) {
            EXPECT_GE(w.xMin, -0.1) << w.text.toStdString();
            EXPECT_LE(w.xMax, size.width() + 0.1) << w.text.toStdString();
            EXPECT_LE(w.yMax, size.height() + 0.1) << w.text.toStdString();
            printed << w.text;
          }
          EXPECT_EQ(sortedCharacters(printed), sortedCharacters(drawn));
        }
      }
}

// The same with random sales, planned with the program's own font.
TEST_F(ReceiptComposerTest, RandomSalesPlanWholeInsideThePaperInTheProgramsFont) {
  qbtest::expectRandomSalesHold(pageMeasure, 40, 1214);
}

TEST_F(ReceiptComposerTest, TicketsGoToTheirPrintersOneJobEachOrStacked) {
  store();
  const ReceiptSale s = sale({line("1", "漢堡", "12.00", 1, "走冰"), line("2", "薯條", "8.00", 1), line("3", "奶茶", "9.00", 2)});
  ASSERT_TRUE(composeReceipt(s, ReceiptMode::ReceiptAndTickets, ReceiptVariant::Main, nullptr));
  ASSERT_EQ(printers.jobs.size(), 4u);
  EXPECT_EQ(printers.jobs[0].printer, "Cashier");
  EXPECT_EQ(printers.jobs[1].printer, "Kitchen");
  EXPECT_TRUE(pdfWordTexts(printers.jobs[1].pdfFile).contains(QStringLiteral("1/3-漢堡")));
  EXPECT_TRUE(pdfWordTexts(printers.jobs[1].pdfFile).contains(QStringLiteral("走冰")));
  EXPECT_TRUE(pdfWordTexts(printers.jobs[2].pdfFile).contains(QStringLiteral("2/3-薯條")));
  EXPECT_EQ(printers.jobs[3].printer, "Bar");
  EXPECT_TRUE(pdfWordTexts(printers.jobs[3].pdfFile).contains(QStringLiteral("3/3-奶茶")));

  // Without the kitchen's cut flag both kitchen tickets share one page, one below the other.
  layout.kCut = false;
  store();
  printers.jobs.clear();
  ASSERT_TRUE(composeReceipt(s, ReceiptMode::TicketsOnly, ReceiptVariant::Main, nullptr));
  ASSERT_EQ(printers.jobs.size(), 2u);
  const auto kitchen = pdfWords(printers.jobs[0].pdfFile);
  const auto* first = findWord(kitchen, QStringLiteral("1/3-漢堡"));
  const auto* option = findWord(kitchen, QStringLiteral("走冰"));
  const auto* second = findWord(kitchen, QStringLiteral("2/3-薯條"));
  ASSERT_TRUE(first && option && second);
  EXPECT_GT(second->yMin, option->yMax);  // nothing overprints
  EXPECT_GT(qbtest::pdfPageSizeMm(printers.jobs[0].pdfFile).height(), second->yMax);

  // No cashier paper: no receipt and no cashier ticket; the others still print.
  layout.pageWidth = 0;
  layout.kCut = true;
  store();
  printers.jobs.clear();
  const ReceiptSale mixed = sale({line("1", "漢堡", "12.00", 0), line("2", "薯條", "8.00", 1)});
  ASSERT_TRUE(composeReceipt(mixed, ReceiptMode::ReceiptAndTickets, ReceiptVariant::Main, nullptr));
  ASSERT_EQ(printers.jobs.size(), 1u);
  EXPECT_EQ(printers.jobs[0].printer, "Kitchen");
}

TEST_F(ReceiptComposerTest, ATakeAwayRemarkPrintsASecondReceiptAndTheFootStaysBelowIt) {
  layout.footLeft = 13;
  store();
  ReceiptSale s = sale({line("1", "漢堡", "12.00", 9)});
  s.remark = cp("三點取");
  s.customer = cp("陳生");
  s.discount = "10";
  ASSERT_TRUE(composeReceipt(s, ReceiptMode::ReceiptAndTickets, ReceiptVariant::Main, nullptr));
  EXPECT_EQ(printers.jobs.size(), 2u);  // two receipts, no ticket for printer 9
  const auto words = pdfWords(printers.jobs[0].pdfFile);
  const auto* away = findWord(words, QStringLiteral("外賣:三點取"));
  const auto* foot = findWord(words, QStringLiteral("歡迎再次光臨"));
  ASSERT_TRUE(away && foot) << pdfWordTexts(printers.jobs[0].pdfFile).join(' ').toStdString();
  EXPECT_GT(foot->yMin, away->yMax);

  printers.jobs.clear();
  ASSERT_TRUE(composeReceipt(s, ReceiptMode::ReceiptOnly, ReceiptVariant::Main, nullptr));
  EXPECT_EQ(printers.jobs.size(), 1u);
  printers.jobs.clear();
  s.remark = "   ";  // blanks only: the line but no second copy
  ASSERT_TRUE(composeReceipt(s, ReceiptMode::ReceiptAndTickets, ReceiptVariant::Main, nullptr));
  EXPECT_EQ(printers.jobs.size(), 1u);
}

// The take-away lines start below the totals and the customer and discount lines, wrap inside
// the paper so that the whole remark prints, none starting with a closing mark, and push the
// foot and the page's foot down.
TEST_F(ReceiptComposerTest, TheTakeAwayRemarkPrintsWholeBelowTheTotalsAndInsideThePaper) {
  const QString shortRemark = QStringLiteral("外賣：走咗蔥，要啲辣");
  const QString longRemark = QStringLiteral("外賣送去旺角彌敦道一號三樓，唔該快啲，走咗蔥加辣");
  const QString typedBreak = QStringLiteral("三點取\n走咗蔥加辣");
  struct Case {
    double paper;
    QString remark;
    bool customerAndDiscount;
  } cases[] = {{80, shortRemark, false}, {58, shortRemark, false}, {80, longRemark, false}, {80, longRemark, true},
               {58, longRemark, false},  {58, longRemark, true},   {80, typedBreak, true}};
  layout.footLeft = 13;
  for (const Case& c : cases) {
    SCOPED_TRACE(QString("%1 mm, %2, customer and discount %3").arg(c.paper).arg(c.remark).arg(c.customerAndDiscount).toStdString());
    layout.pageWidth = c.paper;
    layout.productWidth = c.paper < 60 ? 100 : 150;  // the table fits the paper
    store();
    printers.jobs.clear();
    ReceiptSale s = sale({line("1", "啫啫雞煲", "176.00", 9)});
    s.total = "176.00";
    s.received = "200.00";
    s.change = "24.00";
    s.remark = cp(c.remark);
    if (c.customerAndDiscount) {
      s.customer = cp("陳生");
      s.discount = "10";
    }
    ASSERT_TRUE(composeReceipt(s, ReceiptMode::ReceiptAndTickets, ReceiptVariant::Main, nullptr));
    ASSERT_EQ(printers.jobs.size(), 2u);  // a take-away prints the receipt twice
    for (const auto& job : printers.jobs) {
      const auto words = pdfWords(job.pdfFile);
      const QSizeF paper = qbtest::pdfPageSizeMm(job.pdfFile);
      EXPECT_NEAR(paper.width(), c.paper, 0.5);
      // The remark's lines are the tall words below the table (the title above it is as tall).
      std::vector<qbtest::PdfWord> remark;
      for (const auto& w : words)
        if (w.yMin > layout.tableTop && w.yMax - w.yMin > 5) remark.push_back(w);
      ASSERT_FALSE(remark.empty()) << pdfWordTexts(job.pdfFile).join(' ').toStdString();
      QString joined;
      for (const auto& w : remark) {
        if (!joined.isEmpty()) {
          EXPECT_FALSE(QStringLiteral("，。、：；！？）」』,.:;!?)").contains(w.text.front())) << w.text.toStdString();
        }
        joined += w.text;
        EXPECT_GE(w.xMin, layout.tableLeft - 0.5) << w.text.toStdString();
        EXPECT_LE(w.xMax, c.paper) << w.text.toStdString();
      }
      QString typed = c.remark;
      EXPECT_EQ(joined, QStringLiteral("外賣:") + typed.remove('\n'));
      if (c.remark == typedBreak) {
        ASSERT_EQ(remark.size(), 2u);
        EXPECT_EQ(remark[1].text, QStringLiteral("走咗蔥加辣"));  // the typed line break starts a line
      }
      // Nothing of the remark covers a total, the employee, the customer or the discount.
      QStringList covered = {QStringLiteral("應收:"), QStringLiteral("收取:"), QStringLiteral("找贖:"), "176.00",
                             "200.00", "24.00", QStringLiteral("員工:")};
      if (c.customerAndDiscount) covered << QStringLiteral("客戶:") << QStringLiteral("折扣比例:");
      for (const QString& name : covered) {
        const auto* w = findWord(words, name);
        ASSERT_NE(w, nullptr) << name.toStdString() << ": " << pdfWordTexts(job.pdfFile).join(' ').toStdString();
        for (const auto& r : remark) EXPECT_GE(r.yMin, w->yMax) << name.toStdString() << " under " << r.text.toStdString();
      }
      const auto* foot = findWord(words, QStringLiteral("歡迎再次光臨"));
      ASSERT_NE(foot, nullptr);
      EXPECT_GT(foot->yMin, remark.back().yMax);
      EXPECT_GT(paper.height(), foot->yMax);
    }
  }
}

TEST_F(ReceiptComposerTest, FailuresAreToldAndNeverStopTheRest) {
  ui.expectMessage(QStringLiteral("請先輸入銷售貨品."));
  EXPECT_FALSE(composeReceipt(sale({}), ReceiptMode::ReceiptAndTickets, ReceiptVariant::Main, nullptr));

  layout.image = {0xFF, 0xD8, 0xFF, 0x00};  // does not decode
  layout.printer = 2;
  store();
  printers.failPrinting = true;
  ui.expectMessage(QStringLiteral("收據圖案無法讀取, 列印時略去."));
  ui.expectMessage(QStringLiteral("無法列印: Bar"));
  EXPECT_FALSE(composeReceipt(sale({line("1", "漢堡", "12.00", 0), line("2", "茶", "1.00", 2)}),
                              ReceiptMode::ReceiptAndTickets, ReceiptVariant::Main, nullptr));
  printers.failPrinting = false;
  EXPECT_TRUE(composeReceipt(sale({line("1", "漢堡", "12.00", 0)}), ReceiptMode::ReceiptOnly, ReceiptVariant::Main,
                             nullptr));
  EXPECT_EQ(printers.jobs.size(), 1u);
}

// Each printer goes by the queue name kept beside its place, the list asked for once a call: a
// queue added before the chosen ones takes none of their jobs and the stored places follow; a
// removed one is told by its name and nothing of it goes to another queue, the rest prints; a
// print server that does not answer is told once for the receipt and its tickets.
TEST_F(ReceiptComposerTest, EachPrinterGoesByItsNameAndAGoneOneIsToldByName) {
  layout.printerName = "Cashier";
  layout.kPrinterName = "Kitchen";
  layout.bPrinterName = "Bar";
  store();
  const ReceiptSale s = sale({line("1", "漢堡", "12.00", 1), line("2", "奶茶", "9.00", 2)});
  auto jobPrinters = [&] {
    QStringList out;
    for (const auto& j : printers.jobs) out << j.printer;
    printers.jobs.clear();
    return out;
  };
  printers.setPrinters({"Aaa", "Bar", "Cashier", "Kitchen"}, 0);
  EXPECT_TRUE(composeReceipt(s, ReceiptMode::ReceiptAndTickets, ReceiptVariant::Main, nullptr));
  EXPECT_EQ(jobPrinters(), (QStringList{"Cashier", "Kitchen", "Bar"}));
  EXPECT_EQ(printers.listings, 1);
  const ReceiptLayout followed = ReceiptLayout::load();
  EXPECT_EQ(followed.printer, 2);
  EXPECT_EQ(followed.kPrinter, 3);
  EXPECT_EQ(followed.bPrinter, 1);

  printers.setPrinters({"Aaa", "Bar", "Cashier"}, 0);
  ui.expectMessage(QStringLiteral("列印機 Kitchen 已不存在, 沒有印出."));
  EXPECT_FALSE(composeReceipt(s, ReceiptMode::ReceiptAndTickets, ReceiptVariant::Main, nullptr));
  EXPECT_EQ(jobPrinters(), (QStringList{"Cashier", "Bar"}));
  EXPECT_EQ(ReceiptLayout::load().kPrinter, 3);  // kept as it was

  printers.serverSilent = true;
  ui.expectMessage(QStringLiteral("列印伺服器沒有回應, 列印機 Cashier, Kitchen, Bar 沒有印出."));
  EXPECT_FALSE(composeReceipt(s, ReceiptMode::ReceiptAndTickets, ReceiptVariant::Main, nullptr));
  EXPECT_TRUE(printers.jobs.empty());
}

// The kitchen printer on a queue whose name code page 950 cannot hold (주방) stays on it whatever the
// listing: a file that kept it by its place alone takes its name at the first listing that answers;
// then a queue before it taken away, a listing of Cashier alone (no kitchen ticket anywhere, the
// kitchen named), every queue back, and a server that does not answer (named by its queue) move it
// nowhere, and nothing stored changes but the place that follows it.
TEST_F(ReceiptComposerTest, TheKitchenStaysOnItsQueueWhateverItsNameAndTheListing) {
  const QString kitchen = QStringLiteral("주방");
  const QStringList every = {"Bar", QStringLiteral("가게"), kitchen, "Cashier"};
  printers.setPrinters(every, 0);
  layout.printer = 3;
  layout.kPrinter = 2;
  layout.bPrinter = 0;
  layout.printerName = "Cashier";
  layout.kPrinterName = "";  // kept by its place alone
  layout.bPrinterName = "Bar";
  store();
  const ReceiptSale s = sale({line("1", "漢堡", "12.00", 1), line("2", "奶茶", "9.00", 2)});
  const struct {
    const char* what;
    QStringList queues;
    bool silent;
    QStringList printed;  // the receipt's and the two tickets' queues
    QString told;
    int place;  // the kitchen's stored place after
  } cases[] = {
      {"the first listing", every, false, {"Cashier", kitchen, "Bar"}, {}, 2},
      {"a queue before it taken away", {"Bar", kitchen, "Cashier"}, false, {"Cashier", kitchen, "Bar"}, {}, 1},
      {"a listing of Cashier alone", {"Cashier"}, false, {"Cashier"},
       QStringLiteral("列印機 주방, Bar 已不存在, 沒有印出."), 1},
      {"every queue back", every, false, {"Cashier", kitchen, "Bar"}, {}, 2},
      {"the server silent", every, true, {}, QStringLiteral("列印伺服器沒有回應, 列印機 Cashier, 주방, Bar 沒有印出."), 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    printers.setPrinters(c.queues, 0);
    printers.serverSilent = c.silent;
    printers.jobs.clear();
    if (!c.told.isEmpty()) ui.expectMessage(c.told);
    EXPECT_EQ(composeReceipt(s, ReceiptMode::ReceiptAndTickets, ReceiptVariant::Main, nullptr), c.told.isEmpty());
    QStringList printed;
    for (const auto& job : printers.jobs) printed << job.printer;
    EXPECT_EQ(printed, c.printed);
    session.commit();
    EXPECT_EQ(storedPrinters()[1], (StoredPrinter{c.place, storedQueueName(kitchen.toStdString())}));
  }
  printers.serverSilent = false;
}

// A file stored before the queue names were kept goes by its places until the first listing that
// answers; then it takes the names of the queues at its places and stores them at once, so that a
// queue added later in the list moves none of its jobs.
TEST_F(ReceiptComposerTest, AFileStoredBeforeNamesWereKeptTakesThemAtTheFirstListingThatAnswers) {
  layout.printer = 0;
  layout.kPrinter = 1;
  layout.bPrinter = 2;
  layout.printerName = layout.kPrinterName = layout.bPrinterName = "";
  store();
  const ReceiptSale s = sale({line("1", "漢堡", "12.00", 1), line("2", "奶茶", "9.00", 2)});
  printers.serverSilent = true;
  ui.expectMessage(QStringLiteral("列印伺服器沒有回應, 列印機 收銀列印機, 廚房列印機, 水吧列印機 沒有印出."));
  EXPECT_FALSE(composeReceipt(s, ReceiptMode::ReceiptAndTickets, ReceiptVariant::Main, nullptr));
  EXPECT_EQ(storedPrinters()[0].name, "");  // nothing to take from a list that did not answer

  printers.serverSilent = false;
  EXPECT_TRUE(composeReceipt(s, ReceiptMode::ReceiptAndTickets, ReceiptVariant::Main, nullptr));
  EXPECT_FALSE(session.database().isModified());  // stored at once
  session.rollback();
  EXPECT_EQ(storedPrinters(), (StoredPrinters{StoredPrinter{0, "Cashier"}, StoredPrinter{1, "Kitchen"},
                                              StoredPrinter{2, "Bar"}}));

  printers.jobs.clear();
  printers.setPrinters({"Aaa", "Bar", "Cashier", "Kitchen"}, 0);
  EXPECT_TRUE(composeReceipt(s, ReceiptMode::ReceiptAndTickets, ReceiptVariant::Main, nullptr));
  QStringList to;
  for (const auto& j : printers.jobs) to << j.printer;
  EXPECT_EQ(to, (QStringList{"Cashier", "Kitchen", "Bar"}));
}

// Every job of a sale goes out before the cashier is told anything, and what is told names every
// printer that printed nothing or printed cut, one message a kind, also across the copies of one
// sale (one run).
TEST_F(ReceiptComposerTest, EveryJobGoesOutBeforeTheCashierIsToldNamingEveryPrinterLeftOut) {
  // The messages asked so far, at each job.
  struct Counting : qb::PdfPrinterSystem {
    using qb::PdfPrinterSystem::PdfPrinterSystem;
    bool printPages(const qb::PageJob& job, QString* error) override {
      asked << static_cast<int>(seam->transcript().size());
      return qb::PdfPrinterSystem::printPages(job, error);
    }
    const qbtest::UiScript* seam = nullptr;
    QList<int> asked;
  } counting(QString::fromStdString(dir.path().string()), {"Cashier", "Kitchen", "Bar"}, 0);
  counting.seam = &ui;
  qb::PrinterSystemScope installed(counting);
  layout.printerName = "Cashier";
  layout.kPrinterName = "Kitchen";
  layout.bPrinterName = "Bar";
  layout.pageWidth = 12;  // the receipt prints cut
  store();
  const ReceiptSale s = sale({line("1", "漢堡", "12.00", 0), line("2", "薯條", "8.00", 1), line("3", "奶茶", "9.00", 2)});
  counting.setPrinters({"Bar", "Cashier"}, 0);  // the kitchen's queue is gone
  {
    qb::PrintRun sale;  // two copies of one sale
    EXPECT_FALSE(composeReceipt(s, ReceiptMode::ReceiptAndTickets, ReceiptVariant::Main, nullptr));
    EXPECT_FALSE(composeReceipt(s, ReceiptMode::ReceiptAndTickets, ReceiptVariant::Main, nullptr));
    EXPECT_EQ(counting.asked, QList<int>(counting.asked.size(), 0));  // nothing told while printing
    EXPECT_EQ(counting.jobs.size(), 6u);  // receipt, its ticket and the bar's, twice
    ui.expectMessage(QStringLiteral("紙張太窄, 列印機 Cashier 的收據印不全."));
    ui.expectMessage(QStringLiteral("列印機 Kitchen 已不存在, 沒有印出."));
    tellPrintFailures(nullptr);
  }

  counting.serverSilent = true;
  counting.asked.clear();
  ui.expectMessage(QStringLiteral("列印伺服器沒有回應, 列印機 Cashier, Kitchen, Bar 沒有印出."));
  EXPECT_FALSE(composeReceipt(s, ReceiptMode::ReceiptAndTickets, ReceiptVariant::Main, nullptr));
}

// A page too narrow for its plan prints what fits, and the cashier is told, naming the printer,
// once a print run; the call then does not say printed. Paper that holds the table, or
// another printer's narrow paper, says nothing of it.
TEST_F(ReceiptComposerTest, APageCutByNarrowPaperPrintsWhatFitsAndIsToldAsNotPrinted) {
  const QString cashierCut = QStringLiteral("紙張太窄, 列印機 Cashier 的收據印不全.");
  const QString kitchenCut = QStringLiteral("紙張太窄, 列印機 Kitchen 的收據印不全.");
  struct Case {
    const char* what;
    double paper, kitchenPaper;
    int tableFontHeight;
    ReceiptMode mode;
    ReceiptVariant variant;
    QStringList told;
    int jobs;
  } cases[] = {
      {"the first start's table on 30 mm", 30, 80, -11, ReceiptMode::ReceiptOnly, ReceiptVariant::Main, {cashierCut}, 1},
      {"the same from the small screen", 30, 80, -11, ReceiptMode::ReceiptOnly, ReceiptVariant::Screen800, {cashierCut}, 1},
      {"18 points on 58 mm", 58, 80, -24, ReceiptMode::ReceiptOnly, ReceiptVariant::Main, {cashierCut}, 1},
      {"the first start on 58 mm holds it", 58, 80, -11, ReceiptMode::ReceiptOnly, ReceiptVariant::Main, {}, 1},
      // The receipt, its take-away copy and the cashier's ticket, all cut on one printer: told once.
      {"receipt, copy and ticket on 30 mm", 30, 80, -11, ReceiptMode::ReceiptAndTickets, ReceiptVariant::Main,
       {cashierCut}, 5},
      {"a kitchen ticket on 3 mm", 80, 3, -11, ReceiptMode::ReceiptAndTickets, ReceiptVariant::Main, {kitchenCut}, 5},
      {"a kitchen ticket on 3 mm from the small screen", 80, 3, -11, ReceiptMode::TicketsOnly, ReceiptVariant::Screen800,
       {kitchenCut}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    layout = ReceiptLayout::design(0);
    layout.kPrinter = 1;
    layout.bPrinter = 2;
    layout.pageWidth = c.paper;
    layout.kPrinterWidth = c.kitchenPaper;
    layout.tableFont.font.height = c.tableFontHeight;
    store();
    printers.jobs.clear();
    ReceiptSale s = sale({line("1234567890", "漢堡", "-99,999.99", 1), line("0002", "薯條", "8.00", 0),
                          line("0003", "奶茶", "9.00", 2)});
    s.total = "-99,982.99";
    if (c.mode == ReceiptMode::ReceiptAndTickets && c.variant == ReceiptVariant::Main) s.remark = cp("三點取");
    for (const QString& message : c.told) ui.expectMessage(message);
    EXPECT_EQ(composeReceipt(s, c.mode, c.variant, nullptr), c.told.isEmpty());
    ASSERT_EQ(printers.jobs.size(), static_cast<std::size_t>(c.jobs)) << jobs().join(' ').toStdString();
    // What fits the paper printed.
    const QString first = pdfWordTexts(printers.jobs[0].pdfFile).join(' ');
    EXPECT_FALSE(first.isEmpty());
  }
}

TEST_F(ReceiptComposerTest, TheSmallScreenPrintsOneJobPerLineWithoutRemarkCopies) {
  layout.kCut = false;
  store();
  ReceiptSale s = sale({line("1", "漢堡", "12.00", 1), line("2", "薯條", "8.00", 1), line("3", "奶茶", "9.00", 5)});
  s.remark = cp("外賣");
  s.cancelled = true;
  s.transDate = QDateTime(QDate(2024, 3, 5), QTime(0, 0)).toSecsSinceEpoch();
  ASSERT_TRUE(composeReceipt(s, ReceiptMode::ReceiptAndTickets, ReceiptVariant::Screen800, nullptr));
  ASSERT_EQ(printers.jobs.size(), 4u);
  const QString receipt = pdfWordTexts(printers.jobs[0].pdfFile).join(' ');
  EXPECT_FALSE(receipt.contains(QStringLiteral("(已取消)")));
  EXPECT_FALSE(receipt.contains(QStringLiteral("外賣:")));
  EXPECT_TRUE(receipt.contains(QStringLiteral("日期: 2024/03/05 銷售編號"))) << receipt.toStdString();
  EXPECT_EQ(printers.jobs[1].printer, "Kitchen");
  EXPECT_EQ(printers.jobs[2].printer, "Kitchen");
  EXPECT_EQ(printers.jobs[3].printer, "Bar");  // any other printer value
}

}  // namespace
