#pragma once
// What every plan of a printed page must hold (sale/receipt_plan.h), as test assertions: every
// text fits its box as measured, every box lies inside the paper, no two boxes overlap; and the
// texts of a kind, joined, give back what was to be printed.

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "common/number_rule.h"

#include "model/cp950_text.h"
#include "sale/receipt_plan.h"

namespace qbtest {

inline std::string planTextName(const PlanText& t) { return qb::utf8FromCp950(t.text); }

inline void expectPlanHolds(const PagePlan& plan, const TextMeasure& measure, const std::string& what = {}) {
  SCOPED_TRACE(what);
  constexpr double e = 1e-6;
  EXPECT_FALSE(plan.cut);
  for (const PlanText& t : plan.texts) {
    const double w = measure.width(t.font, t.text);
    const double h = measure.lineHeight(t.font);
    const std::string name = planTextName(t);
    EXPECT_GE(t.x, t.box.left - e) << name;
    EXPECT_LE(t.x + w, t.box.right() + e) << name << " is " << w << " mm wide in a box of " << t.box.width;
    EXPECT_GE(t.y, t.box.top - e) << name;
    EXPECT_LE(t.y + h, t.box.bottom() + e) << name;
    EXPECT_GE(t.box.left, -e) << name;
    EXPECT_LE(t.box.right(), plan.width + e) << name << " ends at " << t.box.right() << " on " << plan.width;
    EXPECT_GE(t.box.top, -e) << name;
    EXPECT_LE(t.box.bottom(), plan.height + e) << name << " ends at " << t.box.bottom() << " of " << plan.height;
  }
  for (std::size_t i = 0; i < plan.texts.size(); ++i)
    for (std::size_t j = i + 1; j < plan.texts.size(); ++j) {
      const PlanText& a = plan.texts[i];
      const PlanText& b = plan.texts[j];
      const bool apart = a.box.right() <= b.box.left + e || b.box.right() <= a.box.left + e ||
                         a.box.bottom() <= b.box.top + e || b.box.bottom() <= a.box.top + e;
      EXPECT_TRUE(apart) << planTextName(a) << " [" << a.box.left << "," << a.box.top << " " << a.box.width << "x"
                         << a.box.height << "] meets " << planTextName(b) << " [" << b.box.left << "," << b.box.top
                         << " " << b.box.width << "x" << b.box.height << "]";
    }
}

// The texts of `kind`, in order, joined (code page 950).
inline std::string planTexts(const PagePlan& plan, PlanText::Kind kind, const std::string& between = {}) {
  std::string out;
  bool first = true;
  for (const PlanText& t : plan.texts) {
    if (t.kind != kind) continue;
    if (!first) out += between;
    out += t.text;
    first = false;
  }
  return out;
}

// `s` without the blanks (and, with `commas`, the half-width commas) that a line break may drop.
inline std::string withoutBreaks(const std::string& s, bool commas = false) {
  std::string out;
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t n = qb::cp950CharWidth(s, i);
    const std::string ch = s.substr(i, n);
    if (ch != " " && ch != "\xA1\x40" && !(commas && ch == ",")) out += ch;
    i += n;
  }
  return out;
}

// The layouts a shop sets up, as changes of the first-start layout.
struct ReceiptSetup {
  const char* what;
  std::function<void(ReceiptLayout&)> change;
  double narrowestPaper = 0;  // the setup's table is wider than narrower paper (and cut there)
};
inline const std::vector<ReceiptSetup>& receiptSetups() {
  static const std::vector<ReceiptSetup> setups = {
      {"first start", [](ReceiptLayout&) {}},
      {"English labels", [](ReceiptLayout& l) { l.isChinese = false; }},
      {"table moved right", [](ReceiptLayout& l) { l.tableLeft = 36; }},
      {"queue and head moved right", [](ReceiptLayout& l) { l.chineseLeft = l.waitLeft = l.nameLeft = l.optionLeft = 40; }},
      {"narrow columns, ten bytes a row",
       [](ReceiptLayout& l) {
         l.productWidth = 60;
         l.charCount = 10;
       }},
      {"large fonts, rows of no height, the title low",
       [](ReceiptLayout& l) {
         l.tableFont.font.height = -16;    // 12 points
         l.receiveFont.font.height = -36;  // 27 points
         l.waitFont.font.height = -32;     // 24 points
         l.nameFont.font.height = l.optionFont.font.height = -24;
         l.titleTop = 16;
         l.tableHeight = 0;
       },
       58},
      {"no head lines, the table near the top, number and amount columns left out",
       [](ReceiptLayout& l) {
         l.chineseTop = l.englishTop = l.titleTop = 0;
         l.tableTop = 6;
         l.idWidth = l.unitPriceWidth = 0;
       }},
      {"places left of and above the paper, head lines on each other and on the table, tickets stacked",
       [](ReceiptLayout& l) {
         l.tableLeft = -10;
         l.tableTop = -20;
         l.englishTop = l.titleTop = 1;
         l.waitTop = -3;
         l.chineseTop = 33;
         l.kCut = l.bCut = l.cut = false;
       }},
  };
  return setups;
}

// A random sale: 1 to 6 lines whose names of 1 to 30 bytes mix Chinese, Latin words and marks,
// random printers, amounts up to the largest the sale screen shows, a customer of 80 bytes and
// more, a discount, every fourth a take-away remark.
inline ReceiptPrint randomReceiptPrint(std::mt19937& random, int round) {
  const auto cp = [](const char* utf8) { return qb::cp950FromUtf8(utf8); };
  const std::vector<std::string> pieces = {cp("漢堡"), cp("特級"), cp("凍檸茶"), cp("（"),  cp("）"), cp("，"),
                                           cp("「"),   cp("」"),   "Chicken",     " ",       "Set",   ",",
                                           "(",        ")",        cp("走蔥"),    cp("。"),  "XL",    cp("、")};
  const auto pick = [&random](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
  const auto amount = [&] {
    return qb::formatNumberGrouped(std::uniform_real_distribution<double>(-99999.99, 99999.99)(random), 2);
  };
  ReceiptPrint p;
  const std::size_t count = 1 + pick(6);
  for (std::size_t i = 0; i < count; ++i) {
    std::string name;
    const std::size_t bytes = 1 + pick(30);
    while (name.size() < bytes) {
      const std::string& piece = pieces[pick(pieces.size())];
      if (name.size() + piece.size() > 30) break;
      name += piece;
    }
    if (name.empty()) name = "A";
    std::string options = pick(3) == 0 ? cp("走冰,少甜,加大") : std::string();
    p.sale.lines.push_back({std::to_string(pick(100000)), name, amount(), options, static_cast<int>(pick(3))});
  }
  p.sale.saleNumber = std::to_string(pick(2147483647));
  p.sale.queueNo = std::to_string(pick(1000));
  p.sale.total = amount();
  p.sale.received = amount();
  p.sale.change = amount();
  p.sale.employee = cp("阿明");
  while (p.sale.customer.size() < 80) p.sale.customer += pieces[pick(pieces.size())];
  p.sale.discount = std::to_string(pick(100));
  if (round % 4 == 0) p.sale.remark = p.sale.customer;
  p.dateText = "2024/03/05 12:30";
  p.variant = round % 3 ? ReceiptVariant::Main : ReceiptVariant::Screen800;
  return p;
}

// Every character of every item name and option text of `print` is on the plan's name rows, and
// every number and amount of its lines in their columns (without merging), where the layout shows
// the column.
inline void expectEveryItemPrinted(const PagePlan& plan, const ReceiptPrint& print) {
  std::string names, numbers, amounts;
  for (const auto& line : print.sale.lines) {
    names += line.name + line.options;
    numbers += line.productId;
    amounts += line.price;
  }
  // A column the layout leaves out prints nothing.
  EXPECT_EQ(withoutBreaks(planTexts(plan, PlanText::Kind::Name), true),
            plan.table.nameShown ? withoutBreaks(names, true) : std::string());
  EXPECT_EQ(planTexts(plan, PlanText::Kind::Number), plan.table.idShown ? numbers : std::string());
  EXPECT_EQ(planTexts(plan, PlanText::Kind::Amount), plan.table.amountShown ? amounts : std::string());
}

// Plans `rounds` random sales (randomReceiptPrint) on the layouts of receiptSetups() at 58 and
// 80 mm, measured by `measureOf`: every receipt and ticket plan holds, every item printed.
inline void expectRandomSalesHold(const std::function<TextMeasure(const ReceiptLayout&)>& measureOf, int rounds,
                                  unsigned seed) {
  std::mt19937 random(seed);
  const auto& setups = receiptSetups();
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE(round);
    ReceiptLayout l = ReceiptLayout::design(0);
    l.pageWidth = l.kPrinterWidth = l.bPrinterWidth = round % 2 ? 58 : 80;
    l.footLeft = 13;
    l.mergeItem = false;
    setups[static_cast<std::size_t>(round) % setups.size()].change(l);
    const ReceiptPrint p = randomReceiptPrint(random, round);
    const TextMeasure m = measureOf(l);
    const PagePlan plan = planReceipt(p, l, m);
    expectPlanHolds(plan, m);
    expectEveryItemPrinted(plan, p);
    for (const PlannedJob& job : planTickets(p.sale, p.variant, l, m)) expectPlanHolds(job.page, m, job.title);
  }
}

}  // namespace qbtest
