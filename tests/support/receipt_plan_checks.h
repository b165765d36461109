#pragma once
// What every plan of a printed page must hold (sale/receipt_plan.h), as test assertions: every
// text fits its box as measured, every box lies inside the paper, no two boxes overlap; and every
// character of the sale is in the plan, in order, but the blank or comma dropped where a text is
// cut into lines.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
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

// A text of the plan, or one to be printed, with its kind.
using KindText = std::pair<PlanText::Kind, std::string>;

// The texts of `plan` of the given kinds, in order.
inline std::vector<KindText> planKindTexts(const PagePlan& plan, const std::vector<PlanText::Kind>& kinds) {
  std::vector<KindText> out;
  for (const PlanText& t : plan.texts)
    if (std::find(kinds.begin(), kinds.end(), t.kind) != kinds.end()) out.emplace_back(t.kind, t.text);
  return out;
}

// Whether `pieces` are `texts` cut into lines: in order, each text is given by one or more
// consecutive pieces of its kind, joined, where a cut (between two pieces, before the first or
// after the last) may drop one blank (" " or "　") or one half-width comma and nothing else
// goes missing; a piece ends on a character boundary. Empty texts and pieces do not count.
inline ::testing::AssertionResult printedWhole(std::vector<KindText> texts, std::vector<KindText> pieces) {
  const auto empty = [](const KindText& t) { return t.second.empty(); };
  std::erase_if(texts, empty);
  std::erase_if(pieces, empty);
  const auto boundary = [](const std::string& s, std::size_t p) { return qb::cp950CharStart(s, p) == p; };
  // From character j of text i and piece k on; `dropped`: a character was dropped at this cut.
  std::set<std::tuple<std::size_t, std::size_t, std::size_t, bool>> tried;
  std::size_t furthest = 0;  // pieces matched at most
  std::function<bool(std::size_t, std::size_t, std::size_t, bool)> from = [&](std::size_t i, std::size_t j,
                                                                               std::size_t k, bool dropped) {
    if (!tried.insert({i, j, k, dropped}).second) return false;
    furthest = std::max(furthest, k);
    if (i == texts.size()) return k == pieces.size();
    const std::string& s = texts[i].second;
    if (j == s.size()) return from(i + 1, 0, k, false);
    const std::size_t n = qb::cp950CharWidth(s, j);
    const std::string_view ch(s.data() + j, n);
    if (!dropped && (ch == " " || ch == "\xA1\x40" || ch == ",") && from(i, j + n, k, true)) return true;
    if (k < pieces.size() && pieces[k].first == texts[i].first) {
      const std::string& piece = pieces[k].second;
      if (s.compare(j, piece.size(), piece) == 0 && boundary(s, j + piece.size()) && from(i, j + piece.size(), k + 1, false))
        return true;
    }
    return false;
  };
  if (from(0, 0, 0, false)) return ::testing::AssertionSuccess();
  const auto list = [](const std::vector<KindText>& v) {
    std::string out;
    for (const auto& [kind, text] : v) out += "\n  [" + std::to_string(static_cast<int>(kind)) + "] " + qb::utf8FromCp950(text);
    return out;
  };
  return ::testing::AssertionFailure() << "the texts" << list(texts) << "\nare not whole in the pieces" << list(pieces)
                                       << "\n(the first " << furthest << " pieces match)";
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

// Every character of the sale of `print` is on its receipt's plan, in order, but a blank or comma
// dropped at a cut (printedWhole): every item name (as receiptItems gives it, merged as `l` says)
// and option text on the name rows (none when the name column is left out), the employee and
// customer lines with their labels, the take-away remark with its label line by line (main
// screen), and the three totals, each whole.
inline ::testing::AssertionResult receiptPrintsTheSale(const PagePlan& plan, const ReceiptPrint& print,
                                                       const ReceiptLayout& l) {
  using Kind = PlanText::Kind;
  const ReceiptSale& sale = print.sale;
  const auto cp = [](const char* utf8) { return qb::cp950FromUtf8(utf8); };
  const bool zh = l.isChinese;
  std::vector<KindText> texts;
  if (plan.table.nameShown)
    for (const ReceiptItem& item : receiptItems(sale.lines, l.mergeItem, nullptr)) {
      texts.emplace_back(Kind::Name, item.name);
      texts.emplace_back(Kind::Name, item.options);
    }
  texts.emplace_back(Kind::Employee, (zh ? cp("員工: ") : "EMP: ") + sale.employee);
  if (!sale.customer.empty()) texts.emplace_back(Kind::Customer, (zh ? cp("客戶: ") : "CUST: ") + sale.customer);
  if (print.variant == ReceiptVariant::Main && !sale.remark.empty()) {
    // Typed line breaks (CR LF, LF or CR) start new lines and print as none.
    const std::string remark = (zh ? cp("外賣:") : "AWAY:") + sale.remark;
    std::string line;
    for (std::size_t i = 0; i <= remark.size(); ++i) {
      if (i < remark.size() && remark[i] != '\r' && remark[i] != '\n') {
        line += remark[i];
        continue;
      }
      texts.emplace_back(Kind::TakeAway, std::exchange(line, std::string()));
      if (i + 1 < remark.size() && remark[i] == '\r' && remark[i + 1] == '\n') ++i;
    }
  }
  ::testing::AssertionResult whole =
      printedWhole(texts, planKindTexts(plan, {Kind::Name, Kind::Employee, Kind::Customer, Kind::TakeAway}));
  if (!whole) return whole;
  const std::vector<KindText> totals = {
      {Kind::TotalAmount, sale.total}, {Kind::TotalAmount, sale.received}, {Kind::TotalAmount, sale.change}};
  if (planKindTexts(plan, {Kind::TotalAmount}) != totals)
    return ::testing::AssertionFailure() << "the totals are not " << sale.total << ", " << sale.received << ", "
                                         << sale.change << " each whole: " << planTexts(plan, Kind::TotalAmount, "|");
  return ::testing::AssertionSuccess();
}

// Every character of the product line and option text of every ticket the sale prints is on the
// tickets' plans (`jobs`, as planTickets gives them), ticket after ticket in the order of the
// jobs, but a blank or comma dropped at a cut (printedWhole). The main screen prints a ticket for
// each line of printer 0, 1 or 2 in the order of those groups, the 800 x 600 screen one for each
// line (printers other than 0 and 1 on the bar's paper); a group on paper of width 0 or less
// prints none.
inline ::testing::AssertionResult ticketsPrintTheSale(const std::vector<PlannedJob>& jobs, const ReceiptSale& sale,
                                                      ReceiptVariant variant, const ReceiptLayout& l) {
  using Kind = PlanText::Kind;
  const std::array<double, 3> paper = {l.pageWidth, l.kPrinterWidth, l.bPrinterWidth};
  std::vector<KindText> texts;
  const auto ticket = [&](std::size_t r) {
    texts.emplace_back(Kind::Product, ticketProductText(r, sale.lines.size(), sale.lines[r]));
    texts.emplace_back(Kind::Option, sale.lines[r].options);
  };
  if (variant == ReceiptVariant::Main) {
    for (int g = 0; g < 3; ++g)
      for (std::size_t r = 0; r < sale.lines.size(); ++r)
        if (sale.lines[r].printer == g && paper[static_cast<std::size_t>(g)] > 0) ticket(r);
  } else {
    for (std::size_t r = 0; r < sale.lines.size(); ++r) {
      const int p = sale.lines[r].printer;
      if (paper[p == 0 ? 0 : p == 1 ? 1 : 2] > 0) ticket(r);
    }
  }
  std::vector<KindText> pieces;
  for (const PlannedJob& job : jobs)
    for (KindText& piece : planKindTexts(job.page, {Kind::Product, Kind::Option})) pieces.push_back(std::move(piece));
  return printedWhole(texts, pieces);
}

// Every number and amount of the lines of `print` in their columns (without merging), where the
// layout shows the column, and every character of the sale on the receipt (receiptPrintsTheSale).
inline void expectEveryItemPrinted(const PagePlan& plan, const ReceiptPrint& print, const ReceiptLayout& l) {
  std::string numbers, amounts;
  for (const auto& line : print.sale.lines) {
    numbers += line.productId;
    amounts += line.price;
  }
  // A column the layout leaves out prints nothing.
  EXPECT_EQ(planTexts(plan, PlanText::Kind::Number), plan.table.idShown ? numbers : std::string());
  EXPECT_EQ(planTexts(plan, PlanText::Kind::Amount), plan.table.amountShown ? amounts : std::string());
  EXPECT_TRUE(receiptPrintsTheSale(plan, print, l));
}

// Plans `rounds` random sales (randomReceiptPrint) on the layouts of receiptSetups() at 58 and
// 80 mm, measured by `measureOf`: every receipt and ticket plan holds and prints the whole sale.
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
    expectEveryItemPrinted(plan, p, l);
    const std::vector<PlannedJob> tickets = planTickets(p.sale, p.variant, l, m);
    for (const PlannedJob& job : tickets) expectPlanHolds(job.page, m, job.title);
    EXPECT_TRUE(ticketsPrintTheSale(tickets, p.sale, p.variant, l));
  }
}

}  // namespace qbtest
