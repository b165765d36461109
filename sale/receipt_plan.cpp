#include "sale/receipt_plan.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <tuple>
#include <utility>

#include "common/number_rule.h"
#include "common/trimmed.h"
#include "common/typed_number.h"
#include "model/cp950_text.h"

namespace {

using Kind = PlanText::Kind;
using Weight = PlanFont::Weight;

std::string cp(const char* utf8) { return qb::cp950FromUtf8(utf8); }

struct Labels {
  std::string queue, due, paid, change, employee, customer, discount, coupon, away, date, saleNumber, voided;
  std::array<std::string, 3> header;
};

const Labels& labels(bool zh) {
  static const Labels chinese{cp("輪侯: "),     cp("應收:"),      cp("收取:"),      cp("找贖:"),
                              cp("員工: "),     cp("客戶: "),     cp("折扣比例: "), cp("贈卷金額: "),
                              cp("外賣:"),      cp("日期: "),     cp("銷售編號: "), cp(" (已取消)"),
                              {cp("貨號"), cp("貨名"), cp("金額")}};
  static const Labels english{"WAIT: ", "AMOUNT:", "PAID:",  "CHANGE:", "EMP: ",    "CUST: ", "DISCOUNT: ",
                              "COUPON: ", "AWAY:", "DATE: ", "INVOICE: ", " (VOID)", {"ID", "NAME", "PRICE"}};
  return zh ? chinese : english;
}

PlanFont fontOf(PlanFontRole role, double points = 0, Weight weight = Weight::AsStored) {
  return PlanFont{role, points, weight};
}

// The width of the first character of `t`.
double firstCharWidth(const std::string& t, const TextWidth& width) {
  return t.empty() ? 0 : width(t.substr(0, qb::cp950CharWidth(t, 0)));
}

// Whether `piece` and `rest`, broken off `t` with nothing dropped between them, part a word of
// letters or digits.
bool insideAWord(const std::string& t, const std::string& piece, const std::string& rest) {
  const auto letter = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
  // A single-byte character at the end of the piece (the trail byte of a Chinese one may be a letter).
  return !piece.empty() && !rest.empty() && piece.size() + rest.size() == t.size() &&
         qb::cp950CharStart(piece, piece.size() - 1) == piece.size() - 1 && letter(piece.back()) && letter(rest.front());
}

// The widest single character of `t`.
double widestChar(const std::string& t, const TextWidth& width) {
  double widest = 0;
  for (std::size_t i = 0; i < t.size();) {
    const std::size_t n = qb::cp950CharWidth(t, i);
    widest = std::max(widest, width(t.substr(i, n)));
    i += n;
  }
  return widest;
}

// The set-up window's sample line.
ReceiptItem sampleItem() { return {"0001", "12345678901234567890123456789012345678901234567890", "2000", {}}; }

// The item table's header row.
ReceiptItem tableHeader(bool zh) {
  const std::array<std::string, 3>& header = labels(zh).header;
  return {header[0], header[1], header[2], {}};
}

// The least widths of the item table's columns for its header and `items`.
ReceiptTableNeeds tableNeeds(const std::vector<ReceiptItem>& items, bool zh, const TextWidth& width) {
  ReceiptTableNeeds needs;
  const auto widen = [&](const ReceiptItem& item) {
    needs.id = std::max(needs.id, width(item.id) + kReceiptGapBetweenTexts);
    needs.amount = std::max(needs.amount, width(item.amount) + kReceiptGapBetweenTexts);
    needs.name = std::max({needs.name, widestChar(item.name, width), widestChar(item.options, width)});
  };
  widen(tableHeader(zh));
  for (const ReceiptItem& item : items) widen(item);
  return needs;
}

// One page being planned.
class Page {
 public:
  Page(double width, const TextMeasure& measure) : measure_(measure) { plan.width = width; }

  double width(const PlanFont& f, const std::string& t) const { return measure_.width(f, t); }
  double height(const PlanFont& f) const { return measure_.lineHeight(f); }
  TextWidth widthIn(const PlanFont& f) const {
    return [this, f](const std::string& t) { return measure_.width(f, t); };
  }

  // A text whose box is its own extent.
  void text(Kind kind, const std::string& t, const PlanFont& f, double x, double y) {
    if (t.empty()) return;
    const PlanBox box{x, y, width(f, t), height(f)};
    plan.texts.push_back({kind, t, f, box, x, y});
  }
  // A text in a cell.
  void cell(Kind kind, const std::string& t, const PlanFont& f, const PlanBox& box, double x, double y) {
    if (t.empty()) return;
    plan.texts.push_back({kind, t, f, box, x, y});
  }

  // The room from `left` to kReceiptRightMargin inside the paper; without paper (a width of 0 or
  // less, as the set-up window may preview) there is no edge to keep to.
  double roomFrom(double left) const {
    return plan.width > 0 ? plan.width - kReceiptRightMargin - left : std::numeric_limits<double>::infinity();
  }

  // Where a line placed by the set-up at `left` starts: where it is when it ends inside the paper,
  // else moved left to end kReceiptRightMargin inside, never past the left edge.
  double placedLeft(double left, double w) const {
    const double P = plan.width;
    left = std::max(left, 0.0);
    if (P <= 0 || left + w <= P) return left;
    return std::clamp(P - kReceiptRightMargin - w, 0.0, left);
  }

  // A line placed by the set-up: its pieces with their lefts, one a line. A line wider than the
  // paper is broken into lines that fit it, all starting where the widest of them must.
  std::vector<std::pair<double, std::string>> placedLine(const std::string& t, double left, const PlanFont& f) const {
    const TextWidth w = widthIn(f);
    const double P = plan.width;
    if (P <= 0 || w(t) <= P) return {{placedLeft(left, w(t)), t}};
    std::vector<std::pair<double, std::string>> out;
    double x = left;
    for (std::string& piece : wrapReceiptRemark(t, std::max(P - kReceiptRightMargin, 0.0), w)) {
      x = std::min(x, placedLeft(left, w(piece)));
      out.emplace_back(0, std::move(piece));
    }
    for (auto& piece : out) piece.first = std::max(x, 0.0);
    return out;
  }

  // Draws a placed line from (left, y), one piece a `step` (at least a line); gives the y below
  // its last piece (y + step per piece).
  double placeLine(Kind kind, const std::string& t, double left, double y, const PlanFont& f, double step = 0) {
    step = std::max(step, height(f));
    for (const auto& [x, piece] : placedLine(t, left, f)) {
      text(kind, piece, f, x, y);
      y += step;
    }
    return y;
  }

  // The bottom of the lowest text so far.
  double lowest() const {
    double bottom = 0;
    for (const PlanText& t : plan.texts) bottom = std::max(bottom, t.box.bottom());
    return bottom;
  }

  // Sizes the page to a whole number of millimetres at least `height`, and marks the plan cut
  // when a box lies beyond the paper's width.
  PagePlan finish(double height) {
    plan.height = std::max(std::ceil(height - 1e-9), 0.0);
    for (const PlanText& t : plan.texts)
      if (t.box.left < -1e-6 || t.box.right() > plan.width + 1e-6) plan.cut = true;
    return std::move(plan);
  }

  PagePlan plan;

 private:
  const TextMeasure& measure_;
};

// What a receipt prints, from a sale or the set-up window's sample.
struct ReceiptContent {
  bool sample = false;
  ReceiptVariant variant = ReceiptVariant::Main;
  std::string headSuffix;  // after the Chinese company name (a blank and the queue text)
  bool voided = false;
  std::vector<ReceiptItem> items;
  std::string dateLine, saleLine;
  std::array<std::string, 3> totalLabels, totalAmounts;
  struct LeftLine {
    Kind kind;
    std::string label, value;
  };
  std::vector<LeftLine> leftLines;
  std::string remark;  // the take-away text with its label; empty = none
};

// Whether two boxes overlap (touching is not overlapping).
bool meet(const PlanBox& a, const PlanBox& b) {
  constexpr double e = 1e-9;
  return a.left < b.right() - e && b.left < a.right() - e && a.top < b.bottom() - e && b.top < a.bottom() - e;
}

// The head lines, by their Top; gives how far what the set-up placed at `top` and below moves
// down for the lines that wrapped above it.
class HeadLines {
 public:
  double shiftAt(double top) const {
    double shift = 0;
    for (const auto& [at, extra] : extras_)
      if (at < top) shift += extra;
    return shift;
  }
  // A line placed on a head line already laid out goes down below it.
  void add(Page& page, const std::string& t, double left, double top, const PlanFont& f) {
    const auto pieces = page.placedLine(t, left, f);
    const double h = page.height(f);
    double y = std::max(top + shiftAt(top), 0.0);
    for (bool moved = true; moved;) {
      moved = false;
      for (std::size_t i = 0; i < pieces.size(); ++i) {
        const PlanBox box{pieces[i].first, y + h * static_cast<double>(i), page.width(f, pieces[i].second), h};
        for (const PlanText& other : page.plan.texts)
          if (other.kind == Kind::Head && meet(box, other.box)) {
            y = other.box.bottom() - h * static_cast<double>(i);
            moved = true;
          }
      }
    }
    for (std::size_t i = 0; i < pieces.size(); ++i)
      page.text(Kind::Head, pieces[i].second, f, pieces[i].first, y + h * static_cast<double>(i));
    const double extra = h * static_cast<double>(pieces.size() - 1);  // the lines it wrapped into
    if (extra > 0) extras_.emplace_back(top, extra);
  }

 private:
  std::vector<std::pair<double, double>> extras_;
};

PagePlan planReceiptPage(const ReceiptContent& c, const ReceiptLayout& l, const TextMeasure& measure) {
  Page page(l.pageWidth, measure);
  const double P = l.pageWidth;
  const bool zh = l.isChinese;
  const bool main = c.variant == ReceiptVariant::Main;
  const bool narrow = P < 60;

  // Picture and head lines, in the order of their places down the paper.
  page.plan.pictures.push_back({false, static_cast<double>(l.imageLeft), static_cast<double>(l.imageTop)});
  struct Head {
    int top, left;
    std::string text;
    PlanFontRole role;
  };
  std::vector<Head> heads;
  if (l.chineseTop > 0) heads.push_back({l.chineseTop, l.chineseLeft, l.chinese + c.headSuffix, PlanFontRole::Chinese});
  if (l.englishTop > 0) heads.push_back({l.englishTop, l.englishLeft, l.english, PlanFontRole::English});
  if (l.titleTop > 0)
    heads.push_back({l.titleTop, l.titleLeft, l.title + (c.voided ? labels(zh).voided : std::string()), PlanFontRole::Title});
  std::stable_sort(heads.begin(), heads.end(), [](const Head& a, const Head& b) { return a.top < b.top; });
  HeadLines headLines;
  for (const Head& h : heads) headLines.add(page, h.text, h.left, h.top, fontOf(h.role));

  // The item table.
  const PlanFont tableFont = fontOf(PlanFontRole::Table);
  const TextWidth tableWidth = page.widthIn(tableFont);
  const ReceiptItem headerItem = tableHeader(zh);
  const ReceiptTableNeeds needs = tableNeeds(c.items, zh, tableWidth);
  const ReceiptTableFit fit = fitReceiptTable(pxToMm(l.idWidth), pxToMm(l.productWidth), pxToMm(l.unitPriceWidth),
                                              needs, l.tableLeft, P);
  const double nameRoom = fit.nameShown ? fit.name : std::numeric_limits<double>::infinity();
  // The header's rows, then the items'.
  std::vector<ReceiptTableRow> rows = receiptItemRows({headerItem}, l.charCount, nameRoom, tableWidth);
  const std::size_t headerRows = rows.size();
  for (ReceiptTableRow& row : receiptItemRows(c.items, l.charCount, nameRoom, tableWidth)) rows.push_back(std::move(row));
  const double rowHeight = std::max(pxToMm(l.tableHeight), page.height(tableFont));
  const double L = fit.left;
  // The date and sale-number lines 12 and 8 mm above the table, and the table below them; all of
  // that below every head line (and so on the paper), the sale-number line below the date line
  // however it wraps.
  const double headBottom = page.lowest();  // only head lines so far
  double tableTop = std::max(l.tableTop + headLines.shiftAt(l.tableTop), std::ceil(headBottom) + 12);
  const PlanFont dateFont = fontOf(PlanFontRole::Table, 10);
  const double dateBottom = page.placeLine(Kind::Date, c.dateLine, L, tableTop - 12, dateFont);
  const double saleBottom = page.placeLine(Kind::Date, c.saleLine, L, std::max(tableTop - 8, dateBottom), dateFont);
  tableTop = std::max(tableTop, std::ceil(saleBottom + kReceiptRuleGap - 1e-9));
  struct Column {
    bool shown;
    double left, width;
  };
  const std::array<Column, 3> columns = {Column{fit.idShown, L, fit.id}, Column{fit.nameShown, L + fit.id, fit.name},
                                         Column{fit.amountShown, L + fit.id + fit.name, fit.amount}};
  const bool anyColumn = fit.idShown || fit.nameShown || fit.amountShown;
  double y = tableTop;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const std::array<const std::string*, 3> cells = {&rows[r].id, &rows[r].name, &rows[r].amount};
    for (std::size_t k = 0; k < 3; ++k) {
      const Column& col = columns[k];
      if (!col.shown) continue;
      const PlanBox box{col.left, y, col.width, rowHeight};
      const Kind kind = r < headerRows ? Kind::Header : k == 0 ? Kind::Number : k == 1 ? Kind::Name : Kind::Amount;
      if (k == 2) {
        const double w = tableWidth(*cells[k]);
        page.cell(kind, *cells[k], tableFont, box, box.right() - w, y + (rowHeight - page.height(tableFont)) / 2);
      } else {
        page.cell(kind, *cells[k], tableFont, box, box.left, y);
      }
    }
    y += rowHeight;
  }
  const double B = anyColumn ? y : tableTop;
  if (l.printLine) {
    for (const Column& col : columns) {
      if (!col.shown) continue;
      page.plan.rules.push_back({col.left, col.left + col.width, tableTop - kReceiptRuleGap});
      page.plan.rules.push_back({col.left, col.left + col.width, B + kReceiptRuleGap});
    }
  }

  // The totals under the table's right end: each amount ends kReceiptRightMargin left of it (or
  // further right, inside the paper, when it and its label would not fit before that), its label
  // left of it; on paper too narrow for both on one row, the amount goes on the row below.
  const double small = narrow ? 8 : 0;
  const PlanFont totalsFont = main ? fontOf(PlanFontRole::Totals, small)
                                   : fontOf(PlanFontRole::Table, narrow ? 8 : 10, Weight::Bold);
  const PlanFont leftFont = main ? totalsFont : fontOf(PlanFontRole::Table, narrow ? 8 : 10, Weight::Regular);
  const double R = fit.right();
  const double totalsHeight = page.height(totalsFont);
  const double totalsStep = std::max(5.0, totalsHeight);
  const double y0 = std::floor(B) + 5;
  std::array<double, 3> labelWidth{}, amountWidth{};
  double need = 0;  // the widest label, its gap and its amount
  for (std::size_t i = 0; i < 3; ++i) {
    labelWidth[i] = page.width(totalsFont, c.totalLabels[i]);
    amountWidth[i] = page.width(totalsFont, c.totalAmounts[i]);
    need = std::max(need, labelWidth[i] + kReceiptGapBetweenTexts + amountWidth[i]);
  }
  double E = R - kReceiptRightMargin;
  if (E < need) E = std::max(E, std::min(need, page.roomFrom(0)));
  const double o = narrow ? 20 : 22;
  double labelX = zh ? R - o : R - o - 6;
  for (std::size_t i = 0; i < 3; ++i) labelX = std::min(labelX, E - amountWidth[i] - kReceiptGapBetweenTexts - labelWidth[i]);
  labelX = std::max(labelX, 0.0);
  bool stacked = false;
  for (std::size_t i = 0; i < 3; ++i)
    stacked = stacked || labelX + labelWidth[i] + kReceiptGapBetweenTexts > E - amountWidth[i] + 1e-9;
  std::array<double, 3> rowY{};
  double totalsBottom = y0;
  for (std::size_t i = 0; i < 3; ++i) {
    rowY[i] = y0 + totalsStep * static_cast<double>(stacked ? 2 * i : i);
    const double amountY = stacked ? rowY[i] + totalsStep : rowY[i];
    page.text(Kind::TotalLabel, c.totalLabels[i], totalsFont, labelX, rowY[i]);
    page.text(Kind::TotalAmount, c.totalAmounts[i], totalsFont, E - amountWidth[i], amountY);
    totalsBottom = amountY + totalsHeight;
  }

  // The employee, customer and discount lines beside the totals, then below them.
  const double leftHeight = page.height(leftFont);
  const double leftStep = std::max(5.0, leftHeight);
  const TextWidth leftWidth = page.widthIn(leftFont);
  y = y0;
  double lastLeft = y0;
  for (const auto& [kind, label, value] : c.leftLines) {
    // The label and the value's first character stay on one line.
    std::string head = label, t = value;
    while (true) {
      const bool beside = y < totalsBottom && y + leftHeight > y0;
      const double room = beside ? labelX - kReceiptGapBeforeLabels - L : page.roomFrom(L);
      const double headWidth = leftWidth(head);
      if (beside && room < headWidth + firstCharWidth(t, leftWidth)) {
        y += leftStep;  // no room beside the totals: below them
        continue;
      }
      std::string piece, rest;
      if (headWidth + firstCharWidth(t, leftWidth) <= room)
        std::tie(piece, rest) = breakLine(t, std::string::npos, room - headWidth, leftWidth);
      // A word is not broken after a label: the label stands alone, or the whole line breaks, when
      // paper is too narrow for even the label and a character.
      if (piece.empty() || (!head.empty() && insideAWord(t, piece, rest)))
        std::tie(piece, rest) = breakLine(std::exchange(head, std::string()) + t, std::string::npos, room, leftWidth);
      page.text(kind, head + piece, leftFont, L, y);
      lastLeft = y;
      y += leftStep;
      head.clear();
      if (rest.empty()) break;
      t = std::move(rest);
    }
  }

  // The take-away remark below all of that, wrapped inside the paper.
  if (main && !c.remark.empty()) {
    const PlanFont remarkFont = fontOf(PlanFontRole::Totals, 18, Weight::Bold);
    y = std::max(std::max(totalsBottom - totalsHeight, lastLeft) + 5, page.lowest());
    const double lineHeight = page.height(remarkFont);
    for (const std::string& line :
         wrapReceiptRemark(c.remark, std::max(page.roomFrom(L), 0.0), page.widthIn(remarkFont))) {
      page.text(Kind::TakeAway, line, remarkFont, L, y);
      y += lineHeight;
    }
  }

  // The foot starts 20 mm below the table, or lower when the lines above reach further.
  y = std::max(std::floor(B) + 20, std::ceil(page.lowest() + 1));
  if (l.footLeft > 0) {
    const PlanFont footFont = fontOf(PlanFontRole::Foot);
    for (const std::string& line : memoLines(l.foot)) y = page.placeLine(Kind::Foot, line, l.footLeft, y, footFont, 4);
  }
  PagePlan plan = page.finish(y + (c.sample ? 5 : 10));
  plan.cut = plan.cut || fit.cut;
  plan.table = fit;
  return plan;
}

std::string lineAmount(const std::string& price, double count) {
  const std::optional<double> each = qb::readNumber(price);
  if (!each) return price;
  return qb::formatNumberGrouped(*each * count);
}

}  // namespace

ReceiptTableFit fitReceiptTable(double storedId, double storedName, double storedAmount, const ReceiptTableNeeds& needs,
                                double left, double paper) {
  ReceiptTableFit f;
  left = std::max(left, 0.0);  // a table laid out left of the paper starts at its edge
  f.left = left;
  f.idShown = storedId >= kReceiptMinColumn;
  f.nameShown = storedName >= kReceiptMinColumn;
  f.amountShown = storedAmount >= kReceiptMinColumn;
  // A shown column holds its widest text.
  f.id = f.idShown ? std::max(storedId, needs.id) : std::max(storedId, 0.0);
  f.name = f.nameShown ? std::max(storedName, needs.name) : std::max(storedName, 0.0);
  f.amount = f.amountShown ? std::max(storedAmount, needs.amount) : std::max(storedAmount, 0.0);
  if (paper <= 0) return f;
  double excess = f.right() - (paper - kReceiptRightMargin);
  const auto give = [&excess](double& width, double floor) {
    const double taken = std::clamp(excess, 0.0, std::max(width - floor, 0.0));
    width -= taken;
    excess -= taken;
  };
  // Columns left out give their room first, then the name column down to its widest character,
  // the number column down to its widest number and the amount column down to its widest amount.
  if (!f.idShown) give(f.id, 0);
  if (!f.nameShown) give(f.name, 0);
  if (!f.amountShown) give(f.amount, 0);
  if (f.nameShown) give(f.name, needs.name);
  if (f.idShown) give(f.id, needs.id);
  if (f.amountShown) give(f.amount, needs.amount);
  // Then the table moves left, down to the margin.
  give(f.left, std::min(left, kReceiptLeftMargin));
  f.cut = excess > kReceiptRightMargin + 1e-9;
  return f;
}

PagePlan planReceipt(const ReceiptPrint& print, const ReceiptLayout& l, const TextMeasure& measure) {
  const ReceiptSale& sale = print.sale;
  const Labels& lab = labels(l.isChinese);
  ReceiptContent c;
  c.variant = print.variant;
  if (!sale.reprint) c.headSuffix = " " + lab.queue + sale.queueNo;
  c.voided = print.variant == ReceiptVariant::Main && sale.cancelled;
  c.items = receiptItems(sale.lines, l.mergeItem, lineAmount);
  c.dateLine = lab.date + print.dateText;
  c.saleLine = lab.saleNumber + sale.saleNumber;
  c.totalLabels = {lab.due, lab.paid, lab.change};
  c.totalAmounts = {sale.total, sale.received, sale.change};
  c.leftLines.push_back({Kind::Employee, lab.employee, sale.employee});
  if (!sale.customer.empty()) c.leftLines.push_back({Kind::Customer, lab.customer, sale.customer});
  if (sale.coupon != "0")
    c.leftLines.push_back({Kind::Discount, lab.coupon, sale.coupon});
  else if (sale.discount != "0")
    c.leftLines.push_back({Kind::Discount, lab.discount, sale.discount});
  if (!sale.remark.empty()) c.remark = lab.away + sale.remark;
  return planReceiptPage(c, l, measure);
}

PagePlan planSampleReceipt(const ReceiptLayout& l, const TextMeasure& measure) {
  const bool zh = l.isChinese;
  const Labels& lab = labels(zh);
  ReceiptContent c;
  c.sample = true;
  c.items = {sampleItem()};
  c.dateLine = zh ? cp("日期: 2002/12/20 13:59") : "Date: 2002/12/20 13:59";
  c.saleLine = zh ? cp("銷售編號: 123456") : "INV: 123456";
  c.totalLabels = {lab.due, lab.paid, lab.change};
  c.totalAmounts = {"4000.00", "5000.00", "1000.00"};
  c.leftLines = {{Kind::Employee, lab.employee, zh ? cp("澄暉") : "Peter"},
                 {Kind::Customer, lab.customer, zh ? cp("陳大文") : "Chan Tai Man"}};
  return planReceiptPage(c, l, measure);
}

namespace {

// The widest of `texts` in `width`, by the sum of its characters' widths: each character is
// measured once, as a catalogue holds thousands of numbers of a few characters.
std::string widestText(const std::vector<std::string>& texts, const TextWidth& width) {
  std::map<std::string, double> chars;
  const std::string* widest = nullptr;
  double most = -1;
  for (const std::string& t : texts) {
    double w = 0;
    for (std::size_t i = 0; i < t.size();) {
      const std::size_t n = qb::cp950CharWidth(t, i);
      const auto [at, added] = chars.try_emplace(t.substr(i, n), 0.0);
      if (added) at->second = width(at->first);
      w += at->second;
      i += n;
    }
    if (w > most) {
      most = w;
      widest = &t;
    }
  }
  return widest ? *widest : std::string();
}

// How the shown columns of the item table print when not as stored, each part without "註: ".
std::vector<std::string> fitNotes(const ReceiptLayout& l, const ReceiptTableFit& f) {
  if (f.cut) return {"紙張太窄, 列印時表格右端被裁去"};
  const double id = pxToMm(l.idWidth), name = pxToMm(l.productWidth), amount = pxToMm(l.unitPriceWidth);
  constexpr double e = 1e-9;
  // A column left out gives its room without a word: it prints nothing either way.
  const bool widened = (f.idShown && f.id > id + e) || (f.nameShown && f.name > name + e) ||
                       (f.amountShown && f.amount > amount + e);
  const bool idNarrowed = f.idShown && f.id < id - e, nameNarrowed = f.nameShown && f.name < name - e,
             amountNarrowed = f.amountShown && f.amount < amount - e;
  std::vector<std::string> notes;
  if (widened) notes.emplace_back("欄寬容不下內容, 列印時加寬");
  if (f.left < std::max<double>(l.tableLeft, 0) - e)
    notes.push_back("表格比紙張寬, 列印時各欄收窄, 表格左移至" + qb::formatNumber(f.left, 1) + "mm");
  else if (nameNarrowed && !idNarrowed && !amountNarrowed)
    notes.push_back("表格比紙張寬, 列印時貨名寬度收窄至" + qb::formatNumber(f.name, 1) + "mm");
  else if (idNarrowed || nameNarrowed || amountNarrowed)
    notes.emplace_back("表格比紙張寬, 列印時各欄收窄");
  return notes;
}

}  // namespace

std::string receiptTableNote(const ReceiptLayout& l, const TextMeasure& measure, const std::vector<std::string>& numbers) {
  if (l.pageWidth <= 0) return {};
  // The sample's texts, the widest of the numbers and the widest amount a sale screen takes.
  const TextWidth width = [&measure](const std::string& t) { return measure.width(fontOf(PlanFontRole::Table), t); };
  const ReceiptItem widest{widestText(numbers, width), {}, "-" + qb::numberLimitText(qb::NumberKind::Amount), {}};
  const ReceiptTableNeeds needs = tableNeeds({sampleItem(), widest}, l.isChinese, width);
  ReceiptTableFit f =
      fitReceiptTable(pxToMm(l.idWidth), pxToMm(l.productWidth), pxToMm(l.unitPriceWidth), needs, l.tableLeft, l.pageWidth);
  // A cut is said only as the print decides it: by the sample's page. Where the widest texts would
  // not fit but the sample prints whole, the note tells how the sample's table prints.
  if (f.cut) {
    const PagePlan sample = planSampleReceipt(l, measure);
    f = sample.table;
    f.cut = sample.cut;
  }
  std::vector<std::string> parts;
  if (!f.idShown) parts.push_back("編號欄少於 6mm, 不印出");
  if (!f.nameShown) parts.push_back("貨名欄少於 6mm, 不印出");
  if (!f.amountShown) parts.push_back("金額欄少於 6mm, 不印出");
  for (std::string& part : fitNotes(l, f)) parts.push_back(std::move(part));
  std::string note;
  for (const std::string& part : parts) note += (note.empty() ? "註: " : "; ") + part;
  return note;
}

namespace {

struct Group {
  PrinterRole printer;
  double width;
  bool cut;
  const char* title;
};

Group groupOf(const ReceiptLayout& l, int g) {
  if (g == 0) return {PrinterRole::Cashier, l.pageWidth, l.cut, "Cashier"};
  if (g == 1) return {PrinterRole::Kitchen, l.kPrinterWidth, l.kCut, "Kitchen"};
  return {PrinterRole::Bar, l.bPrinterWidth, l.bCut, "Bar"};
}

// Lines wrapped by a ticket rule, each placed as a set-up line is, from (left, y), each a step
// lower than the last in whole millimetres: rounded up between two lines, so that none lies on
// the one above, and with its fraction dropped after the last; gives that y.
double ticketLines(Page& page, Kind kind, const std::vector<std::string>& lines, double left, double y,
                   const PlanFont& f, double step) {
  std::vector<std::pair<double, std::string>> placed;
  for (const std::string& line : lines)
    for (auto& piece : page.placedLine(line, left, f)) placed.push_back(std::move(piece));
  for (std::size_t i = 0; i < placed.size(); ++i) {
    page.text(kind, placed[i].second, f, placed[i].first, y);
    y = i + 1 < placed.size() ? std::ceil(y + step) : std::floor(y + step);
  }
  return y;
}

// One ticket of the main screen from `top` down; gives the y below it.
double planTicket(Page& page, const ReceiptLayout& l, const ReceiptSale& sale, std::size_t r, int g, double top) {
  const Labels& lab = labels(l.isChinese);
  const double W = page.plan.width;
  // A place above the ticket's top is its top: a ticket never reaches into the one above it.
  const int waitTop = std::max(l.waitTop, 0), nameTop = std::max(l.nameTop, 0), optionTop = std::max(l.optionTop, 0);
  page.plan.pictures.push_back({true, static_cast<double>(l.bImageLeft), l.bImageTop + top});
  double queueBottom = 0;
  if (!sale.reprint) {
    const PlanFont wait = fontOf(PlanFontRole::Wait);
    queueBottom = page.placeLine(Kind::Queue, lab.queue + sale.queueNo, l.waitLeft, waitTop + top, wait);
  }
  const PlanFont name = fontOf(PlanFontRole::Name);
  const std::string product = ticketProductText(r, sale.lines.size(), sale.lines[r]);
  // The product lines start at their place, or below a queue line placed above them that reaches it.
  double y = nameTop + top;
  if (waitTop <= nameTop) y = std::max(y, std::ceil(queueBottom));
  y = ticketLines(page, Kind::Product, wrapTicketProduct(product, W - l.nameLeft - 3, page.widthIn(name)), l.nameLeft,
                  y, name, page.height(name));
  // Option lines start at their own place, or below the product lines when those reach it.
  const PlanFont option = fontOf(PlanFontRole::Option);
  y = std::max(optionTop + top, std::max(y, std::ceil(page.lowest())));
  if (!sale.lines[r].options.empty())
    y = ticketLines(page, Kind::Option, wrapTicketOptions(sale.lines[r].options, W - l.optionLeft - 3, page.widthIn(option)),
                    l.optionLeft, y, option, page.height(option));
  if (g == 0) return y;
  y = std::max(y, std::ceil(page.lowest()));  // the foot never touches the lines above
  if (!qb::trimmed(l.bFoot).empty()) {
    const PlanFont foot = fontOf(PlanFontRole::TicketFoot);
    const double h = page.height(foot);
    if (l.bPrinterHeight > 0) {
      const double footY = std::max(top + l.bPrinterHeight - 5, y);
      const double below = ticketLines(page, Kind::TicketFoot, {l.bFoot}, l.tableLeft, footY, foot, h);
      y = std::floor(std::max(top + l.bPrinterHeight, below));
    } else {
      y = ticketLines(page, Kind::TicketFoot, {l.bFoot}, l.tableLeft, y, foot, h);
    }
  } else {
    page.placeLine(Kind::TicketFoot, "---", l.tableLeft, y, option);
    y += 3;
  }
  return y;
}

// The tickets of the 800 x 600 screen: one a line, in the page's plain Ming face.
std::vector<PlannedJob> planTickets800(const ReceiptSale& sale, const ReceiptLayout& l, const TextMeasure& measure) {
  const Labels& lab = labels(l.isChinese);
  std::vector<PlannedJob> jobs;
  const PlanFont queue = fontOf(PlanFontRole::Plain, 22, Weight::Regular);
  const PlanFont lines = fontOf(PlanFontRole::Plain, 12, Weight::Bold);
  for (std::size_t r = 0; r < sale.lines.size(); ++r) {
    const int p = sale.lines[r].printer;
    const int g = p == 0 ? 0 : p == 1 ? 1 : 2;
    const Group group = groupOf(l, g);
    if (group.width <= 0) continue;
    Page page(group.width, measure);
    if (!sale.reprint) page.placeLine(Kind::Queue, lab.queue + sale.queueNo, l.tableLeft, 1, queue);
    const TextWidth width = page.widthIn(lines);
    const double step = std::max(5.0, page.height(lines));
    double y = std::max(11.0, std::ceil(page.lowest())), last = y;  // below the queue however it wraps
    const auto put = [&](Kind kind, const std::vector<std::string>& pieces) {
      for (const std::string& piece : pieces)
        for (const auto& [x, text] : page.placedLine(piece, l.tableLeft, lines)) {
          page.text(kind, text, lines, x, y);
          last = y;
          y += step;
        }
    };
    put(Kind::Product, wrapTicketProduct(ticketProductText(r, sale.lines.size(), sale.lines[r]), group.width - 8, width));
    if (!sale.lines[r].options.empty()) put(Kind::Option, wrapTicketOptions(sale.lines[r].options, group.width - 8, width));
    double height = last + 5;
    if (g != 0 && l.bPrinterHeight > last) {
      // The ticket keeps its set height, marked by a dot at its end.
      const double dotY = std::max(l.bPrinterHeight - page.height(lines), last + step);
      page.placeLine(Kind::TicketFoot, ".", l.tableLeft, dotY, lines);
      height = std::max(l.bPrinterHeight, dotY + page.height(lines));
    }
    jobs.push_back({group.printer, "Ticket", page.finish(std::max(height, page.lowest()))});
  }
  return jobs;
}

}  // namespace

std::vector<PlannedJob> planTickets(const ReceiptSale& sale, ReceiptVariant variant, const ReceiptLayout& l,
                                    const TextMeasure& measure) {
  if (variant == ReceiptVariant::Screen800) return planTickets800(sale, l, measure);
  std::vector<PlannedJob> jobs;
  for (int g = 0; g <= 2; ++g) {
    const Group group = groupOf(l, g);
    if (group.width <= 0) continue;  // no paper on that printer: no ticket
    std::optional<Page> page;
    double y = 0;  // where the next ticket on the page starts
    const auto finish = [&](double bottom) {
      const double height = g == 0 ? bottom + 5 : bottom;
      jobs.push_back({group.printer, group.title, page->finish(std::max(height, page->lowest()))});
      page.reset();
    };
    for (std::size_t r = 0; r < sale.lines.size(); ++r) {
      if (sale.lines[r].printer != g) continue;
      if (!page) {
        page.emplace(group.width, measure);
        y = 0;
      }
      const double bottom = planTicket(*page, l, sale, r, g, y);
      if (group.cut)
        finish(bottom);
      else
        y = std::max(bottom + 1, page->lowest());  // the next one below every line of this one
    }
    if (page) finish(y - 1);
  }
  return jobs;
}

PagePlan planSampleTicket(const ReceiptLayout& l, const TextMeasure& measure) {
  // The second of three lines, a bar ticket, as it prints.
  ReceiptSale sample;
  sample.queueNo = "1234";
  sample.lines.resize(3);
  sample.lines[1] = {{}, cp("產品名稱"), {}, cp("選項"), 2};
  Page page(l.bPrinterWidth, measure);
  const double bottom = planTicket(page, l, sample, 1, 2, 0);
  return page.finish(std::max(bottom, page.lowest()));
}
