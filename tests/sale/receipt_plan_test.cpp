#include "sale/receipt_plan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "model/cp950_text.h"
#include "receipt_plan_checks.h"

namespace {

using Kind = PlanText::Kind;
using qbtest::expectPlanHolds;
using qbtest::planTexts;

std::string cp(const char* utf8) { return qb::cp950FromUtf8(utf8); }

// Text measured as a monospaced Ming face would be: a Chinese character one em wide, any other
// half an em, a line 1.05 em high; the em from the layout's font height (pixels at 96 per inch).
TextMeasure fakeMeasure(const ReceiptLayout& l) {
  const auto em = [l](const PlanFont& f) {
    const ReceiptFont* stored = nullptr;
    switch (f.role) {
      case PlanFontRole::Chinese: stored = &l.chineseFont; break;
      case PlanFontRole::English: stored = &l.englishFont; break;
      case PlanFontRole::Title: stored = &l.titleFont; break;
      case PlanFontRole::Foot: stored = &l.footFont; break;
      case PlanFontRole::Table: stored = &l.tableFont; break;
      case PlanFontRole::Totals: stored = &l.receiveFont; break;
      case PlanFontRole::Wait: stored = &l.waitFont; break;
      case PlanFontRole::Name: stored = &l.nameFont; break;
      case PlanFontRole::Option: stored = &l.optionFont; break;
      case PlanFontRole::TicketFoot: stored = &l.bFootFont; break;
      case PlanFontRole::Plain: break;
    }
    const double points = f.points > 0 ? f.points : stored ? std::abs(stored->font.height) * 72.0 / 96.0 : 9;
    return points * 25.4 / 72.0;
  };
  TextMeasure m;
  m.width = [em](const PlanFont& f, const std::string& t) {
    double w = 0;
    for (std::size_t i = 0; i < t.size(); i += qb::cp950CharWidth(t, i)) w += qb::cp950CharWidth(t, i) == 2 ? 1 : 0.5;
    return w * em(f);
  };
  m.lineHeight = [em](const PlanFont& f) { return 1.05 * em(f); };
  return m;
}

ReceiptSaleLine line(const std::string& id, const std::string& name, const std::string& price, int printer = 1,
                     const std::string& options = {}) {
  return ReceiptSaleLine{id, name, price, options, printer};
}

ReceiptPrint print(std::vector<ReceiptSaleLine> lines) {
  ReceiptPrint p;
  p.sale.lines = std::move(lines);
  p.sale.saleNumber = "202430001";
  p.sale.queueNo = "999";
  p.sale.total = "147.50";
  p.sale.received = "500.00";
  p.sale.change = "352.50";
  p.sale.employee = cp("阿明");
  p.dateText = "2024/03/05 12:30";
  return p;
}

// Columns of 7.9, 39.7 and 13.2 mm (the first start's 30, 150 and 50 pixels).
constexpr double kId = 30 * 25.4 / 96, kName = 150 * 25.4 / 96, kAmount = 50 * 25.4 / 96;

// A shown column holds its widest text; a table too wide for the paper takes the room from the
// name column down to its widest character, then from the number column down to its widest
// number, then from the amount column down to its widest amount, then moves left down to the
// margin; only then does the paper cut it.
TEST(ReceiptPlanTest, TheItemTableFitsThePaperInItsOrder) {
  struct Case {
    const char* what;
    double id, name, amount;
    ReceiptTableNeeds needs;
    double left, paper;
    ReceiptTableFit fit;
  } cases[] = {
      {"fits 80 mm as stored", kId, kName, kAmount, {5.8, 2.9, 11.6}, 2, 80,
       {2, kId, kName, kAmount, true, true, true, false}},
      {"58 mm: the name column narrows by the excess", kId, kName, kAmount, {5.8, 2.9, 11.6}, 2, 58,
       {2, kId, 54 - kId - kAmount, kAmount, true, true, true, false}},
      {"an amount wider than its column widens it", kId, kName, kAmount, {5.8, 2.9, 14.5}, 2, 80,
       {2, kId, kName, 14.5, true, true, true, false}},
      {"the name column down to its widest character, then the number column", kId, kName, kAmount, {5.8, 2.9, 11.6},
       33, 58, {33, 23 - 2.9 - kAmount, 2.9, kAmount, true, true, true, false}},
      {"then the amount column", kId, kName, 20, {5.8, 2.9, 11.6}, 35, 58, {35, 5.8, 2.9, 21 - 5.8 - 2.9, true, true, true, false}},
      {"then the table moves left", kId, kName, 20, {5.8, 2.9, 20}, 36, 58, {27.3, 5.8, 2.9, 20, true, true, true, false}},
      {"never further left than the margin; then cut", kId, kName, 40, {5.8, 2.9, 40}, 36, 40,
       {2, 5.8, 2.9, 40, true, true, true, true}},
      {"a table laid out at the edge stays there", kId, kName, 30, {5.8, 2.9, 30}, 0, 41,
       {0, 6.1, 2.9, 30, true, true, true, false}},
      {"columns under 6 mm stay left out and give their room first", 5, kName, kAmount, {5.8, 2.9, 11.6}, 2, 58,
       {2, 54 - kName - kAmount, kName, kAmount, false, true, true, false}},
      {"a negative width is a column left out", -10, kName, kAmount, {5.8, 2.9, 11.6}, 2, 80,
       {2, 0, kName, kAmount, false, true, true, false}},
      {"no paper: as stored", kId, kName, kAmount, {5.8, 2.9, 11.6}, 2, 0, {2, kId, kName, kAmount, true, true, true, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ReceiptTableFit f = fitReceiptTable(c.id, c.name, c.amount, c.needs, c.left, c.paper);
    EXPECT_NEAR(f.left, c.fit.left, 1e-9);
    EXPECT_NEAR(f.id, c.fit.id, 1e-9);
    EXPECT_NEAR(f.name, c.fit.name, 1e-9);
    EXPECT_NEAR(f.amount, c.fit.amount, 1e-9);
    EXPECT_EQ(f.idShown, c.fit.idShown);
    EXPECT_EQ(f.nameShown, c.fit.nameShown);
    EXPECT_EQ(f.amountShown, c.fit.amountShown);
    EXPECT_EQ(f.cut, c.fit.cut);
    if (c.paper > 0 && !c.fit.cut) {
      EXPECT_LE(f.right(), c.paper - kReceiptRightMargin + 1e-9);
    }
  }
}

// Every text of a receipt fits its box inside the paper and none meets another, whatever the
// names, customer and amounts, on every layout of the table, from both screens, and so do the
// set-up window's samples; every number and amount is there, and every character of the sale on
// the receipt and the tickets.
TEST(ReceiptPlanTest, EveryTextFitsItsBoxInsideThePaperAndNoneMeetsAnother) {
  const std::vector<ReceiptSaleLine> lines = {
      line("0001", cp("特級黑椒牛柳意粉配凱撒沙律及香煎三文魚扒配薯菜（少鹽，走蔥）"), "1,104.00", 1, cp("走冰,少甜,加大")),
      line("0002", "Grilled Chicken Caesar Salad Deluxe", "27.50", 2),
      line("0003", cp("特級黑椒牛柳意粉配凱撒沙律套餐，走蔥加底"), "-99,999.99", 0),
      line("1234567890", cp("漢堡"), "12.00", 1)};
  for (const double paper : {44.0, 58.0, 80.0})
    for (const qbtest::ReceiptSetup& setup : qbtest::receiptSetups())
      for (const ReceiptVariant variant : {ReceiptVariant::Main, ReceiptVariant::Screen800})
        for (const bool everything : {false, true}) {
          SCOPED_TRACE(std::string(setup.what) + " at " + std::to_string(paper) + " mm, screen " +
                       std::to_string(static_cast<int>(variant)) + (everything ? ", every line" : ""));
          if (paper < setup.narrowestPaper) continue;
          ReceiptLayout l = ReceiptLayout::design(0);
          l.pageWidth = l.kPrinterWidth = l.bPrinterWidth = paper;
          l.footLeft = 13;
          setup.change(l);
          ReceiptPrint p = print(lines);
          p.variant = variant;
          if (everything) {
            p.sale.customer = cp("香港仔海鮮酒家有限公司採購部");
            p.sale.discount = "10";
            p.sale.coupon = "99,999.99";
            p.sale.total = "12,880.00";
            p.sale.received = "99,999.99";
            p.sale.change = "87,119.99";
            p.sale.remark = cp("外賣送去旺角彌敦道一號三樓，電話：98765432（後門）");
          }
          const TextMeasure m = fakeMeasure(l);
          const PagePlan plan = planReceipt(p, l, m);
          expectPlanHolds(plan, m);
          qbtest::expectEveryItemPrinted(plan, p, l);
          const std::vector<PlannedJob> tickets = planTickets(p.sale, variant, l, m);
          for (const PlannedJob& job : tickets) expectPlanHolds(job.page, m, job.title);
          EXPECT_TRUE(qbtest::ticketsPrintTheSale(tickets, p.sale, variant, l));
          expectPlanHolds(planSampleReceipt(l, m), m, "sample receipt");
          expectPlanHolds(planSampleTicket(l, m), m, "sample ticket");
        }
}

// The checks that every character of the sale prints fail on a plan that lost one: a line of a
// wrapped text removed, or the blanks inside names (only a blank or comma at a cut may go).
TEST(ReceiptPlanTest, APlanThatLosesACharacterOfTheSaleFailsItsChecks) {
  const auto remove = [](PagePlan& page, Kind kind, std::size_t n) {  // the n-th text of the kind (0-based)
    for (auto it = page.texts.begin(); it != page.texts.end(); ++it)
      if (it->kind == kind && n-- == 0) {
        page.texts.erase(it);
        return true;
      }
    return false;
  };
  const auto removeLast = [](PagePlan& page, Kind kind) {
    for (auto it = page.texts.end(); it != page.texts.begin();)
      if ((--it)->kind == kind) {
        page.texts.erase(it);
        return true;
      }
    return false;
  };
  const auto withoutBlanks = [](PagePlan& page, Kind kind) {
    bool changed = false;
    for (PlanText& t : page.texts)
      if (t.kind == kind && std::erase(t.text, ' ') > 0) changed = true;
    return changed;
  };
  struct Case {
    const char* what;
    ReceiptVariant variant;
    double paper;
    std::function<bool(PagePlan& receipt, std::vector<PlannedJob>& tickets)> lose;
  } cases[] = {
      {"the second option line of a ticket", ReceiptVariant::Main, 58,
       [&](PagePlan&, std::vector<PlannedJob>& t) { return remove(t.at(0).page, Kind::Option, 1); }},
      {"the second product line of an 800 x 600 ticket", ReceiptVariant::Screen800, 58,
       [&](PagePlan&, std::vector<PlannedJob>& t) { return remove(t.at(0).page, Kind::Product, 1); }},
      {"the last line of a take-away remark", ReceiptVariant::Main, 58,
       [&](PagePlan& r, std::vector<PlannedJob>&) {
         return std::count_if(r.texts.begin(), r.texts.end(), [](const PlanText& t) { return t.kind == Kind::TakeAway; }) >= 2 &&
                removeLast(r, Kind::TakeAway);
       }},
      {"the blanks inside the names of a receipt", ReceiptVariant::Main, 80,
       [&](PagePlan& r, std::vector<PlannedJob>&) { return withoutBlanks(r, Kind::Name); }},
      {"the blanks inside the names of a ticket", ReceiptVariant::Main, 80,
       [&](PagePlan&, std::vector<PlannedJob>& t) { return withoutBlanks(t.at(1).page, Kind::Product); }},
      {"the last row of a customer", ReceiptVariant::Main, 58,
       [&](PagePlan& r, std::vector<PlannedJob>&) { return removeLast(r, Kind::Customer); }},
      {"a total", ReceiptVariant::Main, 80,
       [&](PagePlan& r, std::vector<PlannedJob>&) { return remove(r, Kind::TotalAmount, 2); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ReceiptLayout l = ReceiptLayout::design(0);
    l.pageWidth = l.kPrinterWidth = l.bPrinterWidth = c.paper;
    ReceiptPrint p = print({line("0001", cp("特級黑椒牛柳意粉配凱撒沙律"), "104.00", 1, cp("走冰,少甜,加大,多醬,走蔥,少冰,轉薯格")),
                            line("0002", "Grilled Chicken Caesar Salad Deluxe", "27.50", 2)});
    p.variant = c.variant;
    p.sale.customer = cp("香港仔海鮮酒家有限公司採購部");
    p.sale.remark = cp("外賣送去旺角彌敦道一號");
    const TextMeasure m = fakeMeasure(l);
    PagePlan receipt = planReceipt(p, l, m);
    std::vector<PlannedJob> tickets = planTickets(p.sale, c.variant, l, m);
    ASSERT_TRUE(qbtest::receiptPrintsTheSale(receipt, p, l));
    ASSERT_TRUE(qbtest::ticketsPrintTheSale(tickets, p.sale, c.variant, l));
    ASSERT_TRUE(c.lose(receipt, tickets));  // there was such a text to lose
    EXPECT_FALSE(qbtest::receiptPrintsTheSale(receipt, p, l) && qbtest::ticketsPrintTheSale(tickets, p.sale, c.variant, l));
  }
}

// Random sales: names of 1 to 30 bytes mixing Chinese, Latin words and full-width marks, a long
// customer, amounts up to the largest the sale screen shows, on random layouts and paper.
TEST(ReceiptPlanTest, RandomSalesPrintWholeInsideThePaper) { qbtest::expectRandomSalesHold(fakeMeasure, 200, 20261214); }

// Beside the totals the employee and customer lines wrap left of the labels and push what follows
// down; a total wider than the room before its label moves the labels left. What fits prints as
// laid out: the labels at R - 20 on 58 mm paper, each row 5 mm below the last.
TEST(ReceiptPlanTest, TheTotalsKeepTheirGapAndTheLinesBesideThemWrap) {
  ReceiptLayout l = ReceiptLayout::design(0);
  l.pageWidth = 58;
  const TextMeasure m = fakeMeasure(l);
  ReceiptPrint p = print({line("0001", cp("漢堡"), "12.00")});
  const PagePlan fits = planReceipt(p, l, m);
  const double R = fits.table.right();
  EXPECT_NEAR(R, 56, 1e-9);
  std::vector<const PlanText*> labelsOf, amountsOf;
  for (const PlanText& t : fits.texts) {
    if (t.kind == Kind::TotalLabel) labelsOf.push_back(&t);
    if (t.kind == Kind::TotalAmount) amountsOf.push_back(&t);
  }
  ASSERT_EQ(labelsOf.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(labelsOf[i]->x, R - 20, 1e-9);
    EXPECT_NEAR(amountsOf[i]->box.right(), R - 2, 1e-9);
    EXPECT_NEAR(amountsOf[i]->y - amountsOf[0]->y, 5.0 * static_cast<double>(i), 1e-9);
  }

  p.sale.total = "12,880.00";
  p.sale.customer = cp("香港仔海鮮酒家有限公司採購部");
  p.sale.discount = "10";
  const PagePlan wide = planReceipt(p, l, m);
  expectPlanHolds(wide, m);
  double labelX = 0, dueX = 0, lowestCustomer = 0, discountY = 0, customerRows = 0;
  for (const PlanText& t : wide.texts) {
    if (t.kind == Kind::TotalLabel) labelX = t.x;
    if (t.kind == Kind::TotalAmount && t.text == "12,880.00") dueX = t.x;
    if (t.kind == Kind::Customer) {
      lowestCustomer = std::max(lowestCustomer, t.y);
      ++customerRows;
      EXPECT_LE(t.box.right(), labelX - kReceiptGapBeforeLabels + 1e-9);
    }
    if (t.kind == Kind::Discount) discountY = t.y;
  }
  EXPECT_LT(labelX, R - 20);
  EXPECT_NEAR(labelX + m.width({PlanFontRole::Totals, 8}, cp("應收:")), dueX - kReceiptGapBetweenTexts, 1e-9);
  EXPECT_GE(customerRows, 2);
  EXPECT_NEAR(discountY, lowestCustomer + 5, 1e-9);
}

// A word after a label is not broken beside the totals: the label stands alone instead.
TEST(ReceiptPlanTest, AWordAfterALabelIsNotBrokenBesideTheTotals) {
  ReceiptLayout l = ReceiptLayout::design(0);
  l.pageWidth = 58;
  l.tableLeft = 20;
  l.isChinese = false;
  const TextMeasure m = fakeMeasure(l);
  ReceiptPrint p = print({line("0001", cp("漢堡"), "12.00")});
  p.sale.employee = "Peter";
  p.sale.total = "12,880.00";
  const PagePlan plan = planReceipt(p, l, m);
  expectPlanHolds(plan, m);
  EXPECT_EQ(planTexts(plan, Kind::Employee, "|"), "EMP:|Peter");
}

// A head line placed on one laid out before it goes down below it, and the table below both.
TEST(ReceiptPlanTest, AHeadLinePlacedOnAnotherGoesBelowIt) {
  ReceiptLayout l = ReceiptLayout::design(0);
  l.englishTop = l.chineseTop;
  const TextMeasure m = fakeMeasure(l);
  const PagePlan plan = planReceipt(print({line("0001", cp("漢堡"), "12.00")}), l, m);
  expectPlanHolds(plan, m);
  const PlanText* chinese = nullptr;
  const PlanText* english = nullptr;
  for (const PlanText& t : plan.texts) {
    if (t.kind == Kind::Head && t.font.role == PlanFontRole::Chinese) chinese = &t;
    if (t.kind == Kind::Head && t.font.role == PlanFontRole::English) english = &t;
  }
  ASSERT_TRUE(chinese && english);
  EXPECT_NEAR(english->y, chinese->box.bottom(), 1e-9);
  EXPECT_NEAR(english->x, l.englishLeft, 1e-9);
}

// A head line keeps its place when it ends inside the paper (also within 2 mm of its edge),
// moves left to end 2 mm inside when it would not, and breaks into lines when it is wider than
// the paper, moving what the set-up placed below it down.
TEST(ReceiptPlanTest, AHeadLineMovesOnlyWhenItWouldEndBeyondThePaper) {
  struct Case {
    const char* what;
    double paper;
    int left;
    std::string name;
    std::vector<double> xs;  // of the Chinese line's pieces
  } cases[] = {
      {"fits", 80, 17, cp("快餐店"), {17}},
      {"ends within 2 mm of the edge: stays", 80, 19, cp("快餐店快餐店快餐店快餐店"), {19}},
      {"would end beyond: moves left to end 2 mm inside", 58, 17, cp("快餐店快餐店快餐店"), {-1}},
      {"wider than the paper: two lines from one place", 58, 17, cp("香港仔海鮮酒家有限公司採購部快餐店"), {-1, -2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ReceiptLayout l = ReceiptLayout::design(0);
    l.pageWidth = c.paper;
    l.productWidth = 100;
    l.chineseLeft = c.left;
    l.chinese = c.name;
    const TextMeasure m = fakeMeasure(l);
    ReceiptPrint p = print({line("0001", cp("漢堡"), "12.00")});
    p.sale.reprint = true;  // no queue text
    const PagePlan plan = planReceipt(p, l, m);
    expectPlanHolds(plan, m);
    std::vector<const PlanText*> heads;
    double tableTop = 1e9;
    for (const PlanText& t : plan.texts) {
      if (t.kind == Kind::Head && t.font.role == PlanFontRole::Chinese) heads.push_back(&t);
      if (t.kind == Kind::Header) tableTop = std::min(tableTop, t.box.top);
    }
    ASSERT_EQ(heads.size(), c.xs.size());
    for (std::size_t i = 0; i < heads.size(); ++i) {
      if (c.xs[i] >= 0) {
        EXPECT_NEAR(heads[i]->x, c.xs[i], 1e-9);
      } else if (c.xs[i] == -2) {
        EXPECT_NEAR(heads[i]->x, heads[0]->x, 1e-9);
      } else {
        EXPECT_NEAR(heads[i]->box.right(), c.paper - 2, 1e-9);
      }
    }
    const double added = (static_cast<double>(heads.size()) - 1) * m.lineHeight({PlanFontRole::Chinese});
    EXPECT_NEAR(tableTop, l.tableTop + added, 1e-9);
  }
}

// The set-up window's note says how a receipt's table prints when not as stored: for the widest
// stored number and the widest amount a sale screen takes besides the sample's texts, naming each
// column left out for being under 6 mm. A cut is said only where the sample's page is cut: where
// the widest amount would not fit but the sample prints whole, the note tells how the sample's
// table prints. Every width it names carries its unit.
TEST(ReceiptPlanTest, TheNoteSpeaksForTheWidestTextsAndNamesAColumnLeftOut) {
  const std::string widened = "註: 欄寬容不下內容, 列印時加寬";
  const std::string cut = "紙張太窄, 列印時表格右端被裁去";
  const std::string narrowedName = "表格比紙張寬, 列印時貨名寬度收窄至";
  const std::string movedLeft = "註: 表格比紙張寬, 列印時各欄收窄, 表格左移至";
  struct Case {
    const char* what;
    double paper;
    int left, idWidth, unitPriceWidth;
    std::vector<std::string> numbers;
    std::string note;  // its start, when it ends in a width
  } cases[] = {
      {"fits", 80, 2, 30, 60, {}, ""},
      {"no paper", 0, 2, 30, 10, {}, ""},
      {"the first start's amount column is narrower than -99,999.99", 80, 2, 30, 50, {}, widened},
      {"a stored number of ten digits", 80, 2, 30, 60, {"0001", "1234567890", "12"}, widened},
      {"both on 58 mm", 58, 2, 30, 60, {"1234567890"}, widened + "; " + narrowedName},
      {"58 mm: the name column narrows", 58, 2, 30, 60, {}, "註: " + narrowedName},
      {"then the others", 58, 33, 30, 60, {}, "註: 表格比紙張寬, 列印時各欄收窄"},
      {"then the table moves left", 58, 50, 30, 60, {}, movedLeft},
      {"22 mm: -99,999.99 would not fit, the sample does", 22, 2, 30, 60, {}, "註: 表格比紙張寬, 列印時各欄收窄"},
      {"20 mm, as at first start: the sample prints whole", 20, 2, 30, 50, {}, "註: 表格比紙張寬, 列印時各欄收窄"},
      {"20 mm, the table laid out further right", 20, 9, 30, 50, {}, movedLeft},
      {"12 mm, as at first start: the sample is cut", 12, 2, 30, 50, {}, "註: " + cut},
      {"10 typed in 金額寬度", 80, 2, 30, 10, {}, "註: 金額欄少於 6mm, 不印出"},
      {"number and amount left out", 80, 2, 0, 22, {"1234567890"}, "註: 編號欄少於 6mm, 不印出; 金額欄少於 6mm, 不印出"},
      {"left out and cut", 10, 2, 30, 10, {}, "註: 金額欄少於 6mm, 不印出; " + cut},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ReceiptLayout l = ReceiptLayout::design(0);
    l.pageWidth = c.paper;
    l.tableLeft = c.left;
    l.idWidth = c.idWidth;
    l.unitPriceWidth = c.unitPriceWidth;
    const std::string note = receiptTableNote(l, fakeMeasure(l), c.numbers);
    EXPECT_EQ(note.substr(0, c.note.size()), c.note) << note;
    EXPECT_EQ(note.empty(), c.note.empty()) << note;
    // Every number of the note is a width in millimetres.
    for (std::size_t i = 0; i < note.size(); ++i) {
      if (!std::isdigit(static_cast<unsigned char>(note[i]))) continue;
      while (i < note.size() && (std::isdigit(static_cast<unsigned char>(note[i])) || note[i] == '.')) ++i;
      EXPECT_EQ(note.substr(i, 2), "mm") << note;
    }
    // The sample is cut where the note says so, and a receipt of the widest texts then too.
    const bool saysCut = note.find(cut) != std::string::npos;
    EXPECT_EQ(c.paper > 0 && planSampleReceipt(l, fakeMeasure(l)).cut, saysCut) << note;
    ReceiptPrint widest = print({line(c.numbers.empty() ? "0001" : "1234567890", cp("漢堡"), "-99,999.99")});
    const PagePlan plan = planReceipt(widest, l, fakeMeasure(l));
    EXPECT_TRUE(!saysCut || plan.table.cut) << note;
  }
}

}  // namespace
