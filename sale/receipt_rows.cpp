#include "sale/receipt_rows.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string_view>

#include "model/cp950_text.h"
#include "sale/amount_text.h"

namespace {

// Lengths of the prefixes that end on a character boundary, as flags per length 0..size.
std::vector<bool> boundaries(const std::string& t) {
  std::vector<bool> at(t.size() + 1, false);
  std::size_t i = 0;
  at[0] = true;
  while (i < t.size()) {
    i += qb::cp950CharWidth(t, i);
    at[i] = true;
  }
  return at;
}

}  // namespace

std::pair<std::string, std::string> cutReceiptText(const std::string& text, std::size_t n, const std::string& cutAfter) {
  if (text.size() <= n) return {text, std::string()};
  if (cutAfter.find(text[n]) != std::string::npos) return {text.substr(0, n), text.substr(n + 1)};
  const std::size_t p = text.find_last_of(" ,", n - 1);
  if (p != std::string::npos) return {text.substr(0, p), text.substr(p + 1)};
  std::size_t len = qb::cp950Boundary(text, n);
  if (len == 0) len = std::min(text.size(), std::size_t{2});  // a single character wider than n
  return {text.substr(0, len), text.substr(len)};
}

std::vector<ReceiptTableRow> receiptTableRows(
    const std::vector<ReceiptSaleLine>& lines, int count, bool merge,
    const std::function<std::string(const std::string& price, double count)>& lineAmount) {
  const std::size_t n = static_cast<std::size_t>(count < 1 ? 1 : count);
  std::vector<ReceiptTableRow> rows;
  for (std::size_t r = 0; r < lines.size(); ++r) {
    const ReceiptSaleLine& line = lines[r];
    ReceiptTableRow row{line.productId, std::string(), line.price};
    std::string name = line.name;
    double units = line.count;
    int merged = 1;
    if (merge) {
      while (r + 1 < lines.size() && lines[r + 1].productId == line.productId && lines[r + 1].price == line.price &&
             lines[r + 1].options == line.options) {
        ++r;
        ++merged;
        units += lines[r].count;
      }
    }
    const std::string unitsText = qb::sale::quantityText(units);
    if (merged > 1 || unitsText != "1") {
      name += " " + line.price + "X" + unitsText;
      row.amount = lineAmount ? lineAmount(line.price, units) : line.price;
    }
    while (name.size() > n) {
      auto [piece, rest] = cutReceiptText(name, n, " ");
      row.name = piece;
      rows.push_back(row);
      row = ReceiptTableRow{};
      name = rest;
    }
    row.name = name;
    rows.push_back(row);
    std::string options = line.options;
    while (!options.empty()) {
      if (options.size() <= n) {
        rows.push_back({std::string(), options, std::string()});
        break;
      }
      auto [piece, rest] = cutReceiptText(options, n, " ,");
      rows.push_back({std::string(), piece, std::string()});
      options = rest;
    }
  }
  return rows;
}

std::string ticketProductText(std::size_t index, std::size_t lines, const ReceiptSaleLine& line) {
  return qb::sale::withQuantity(std::to_string(index + 1) + "/" + std::to_string(lines) + "-" + line.name,
                                line.quantity);
}

namespace {

enum class Breaks { Product, Options };

std::vector<std::string> wrapTicket(std::string t, double A, const TextWidth& width, Breaks kind) {
  std::vector<std::string> out;
  while (!t.empty()) {
    if (A > width(t)) {
      out.push_back(t);
      break;
    }
    const std::vector<bool> at = boundaries(t);
    std::size_t cut = 0;        // 1-based position of the chosen blank or comma, 0 = none
    std::size_t prefix = 0;     // noted prefix length at a character boundary, 0 = none
    for (std::size_t p = t.size(); p >= 1; --p) {
      const char c = t[p - 1];
      if (kind == Breaks::Product && c == ' ' && width(t.substr(0, p - 1)) < A) {
        cut = p;
        break;
      }
      if (kind == Breaks::Options && c == ',' && width(t.substr(0, p - 1)) < A) {
        cut = p;
        break;
      }
      if (kind == Breaks::Options && c == ' ' && width(t.substr(0, p - 1)) < A) {
        cut = p;  // a fitting blank further left replaces it
        continue;
      }
      if (cut == 0 && prefix == 0 && at[p] && width(t.substr(0, p)) < A) prefix = p;
    }
    if (cut != 0) {
      out.push_back(t.substr(0, cut - 1));
      t = t.substr(cut);
    } else if (prefix != 0) {
      out.push_back(t.substr(0, prefix));
      t = t.substr(prefix);
    } else {
      out.push_back(t);
      break;
    }
  }
  return out;
}

}  // namespace

std::vector<std::string> wrapTicketProduct(const std::string& text, double width, const TextWidth& measure) {
  return wrapTicket(text, width, measure, Breaks::Product);
}

std::vector<std::string> wrapTicketOptions(const std::string& text, double width, const TextWidth& measure) {
  return wrapTicket(text, width, measure, Breaks::Options);
}

std::vector<std::string> memoLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    lines.push_back(text.substr(start, i - start));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

namespace {

bool isRemarkBlank(std::string_view ch) { return ch == " " || ch == "\xA1\x40"; }                         // " ", "　"
bool isRemarkComma(std::string_view ch) { return ch == "," || ch == "\xA1\x41" || ch == "\xA1\x42"; }  // ",", "，", "、"

// Whether the character at byte `i` of `t` is a closing mark, which no line starts with.
bool closingMarkAt(const std::string& t, std::size_t i) {
  if (i >= t.size()) return false;
  static constexpr std::string_view kHalf = ",.:;!?)]}";
  static constexpr std::string_view kFull[] = {
      "\xA1\x41", "\xA1\x42", "\xA1\x43", "\xA1\x44", "\xA1\x46", "\xA1\x47",  // ，、。．；：
      "\xA1\x48", "\xA1\x49", "\xA1\x5E", "\xA1\x76", "\xA1\x7A", "\xA1\x6A",  // ？！）」』】
      "\xA1\x6E", "\xA1\x72", "\xA1\x62", "\xA1\x66", "\xA1\xA6", "\xA1\xA8",  // 》〉｝〕’”
      "\xA1\x4D", "\xA1\x4E", "\xA1\x4F", "\xA1\x51", "\xA1\x52", "\xA1\x53",  // ﹐﹑﹒﹔﹕﹖
      "\xA1\x54",                                                                // ﹗
  };
  const std::string_view ch = std::string_view(t).substr(i, qb::cp950CharWidth(t, i));
  if (ch.size() == 1) return kHalf.find(ch[0]) != std::string_view::npos;
  for (std::string_view mark : kFull)
    if (ch == mark) return true;
  return false;
}

}  // namespace

namespace {

// The lines of one line of text (no line break in it) within the width A, measured by `measure`:
// the rule of wrapReceiptRemark for a line.
std::vector<std::string> wrapTextLine(std::string t, double A, const TextWidth& measure) {
  std::vector<std::string> out;
  // A blank right before a closing mark goes with the mark: no line starts with either.
  const auto heldToItsMark = [&t](std::size_t i, std::string_view ch) {
    return closingMarkAt(t, i) || (isRemarkBlank(ch) && closingMarkAt(t, i + ch.size()));
  };
  while (!t.empty() && measure(t) > A) {
    // No cut leaves a closing mark first on the next line (but a last resort at `fit`).
    std::size_t fit = 0;                       // the longest prefix that fits (at least one character)
    std::size_t pieceEnd = 0, restStart = 0;   // the last blank or comma cut within it, 0 = none
    std::size_t plain = 0;                     // the last boundary within it before no closing mark, 0 = none
    for (std::size_t i = 0; i < t.size();) {
      const std::size_t end = i + qb::cp950CharWidth(t, i);
      const std::string_view ch = std::string_view(t).substr(i, end - i);
      if (i > 0 && !heldToItsMark(i, ch)) plain = i;
      if (i > 0 && isRemarkBlank(ch) && !closingMarkAt(t, end)) {
        pieceEnd = i;  // t[0, i) fitted on the step before
        restStart = end;
      }
      if (i > 0 && measure(t.substr(0, end)) > A) break;
      fit = end;
      if (isRemarkComma(ch) && !closingMarkAt(t, end)) pieceEnd = restStart = end;
      i = end;
    }
    if (fit >= t.size()) break;  // the measure found the whole text to fit after all
    // Without a blank or comma, at the prefix that fits; when a closing mark follows it, before
    // the character the mark follows (the marks go with it), unless nothing would stay.
    if (pieceEnd == 0) pieceEnd = restStart = plain != 0 ? plain : fit;
    out.push_back(t.substr(0, pieceEnd));
    t.erase(0, restStart);
  }
  if (!t.empty() || out.empty()) out.push_back(t);  // no empty line after a blank cut at the end
  return out;
}

}  // namespace

std::vector<std::string> wrapReceiptRemark(const std::string& text, double A, const TextWidth& measure) {
  std::vector<std::string> out;
  for (const std::string& line : memoLines(text)) {
    std::vector<std::string> lines = wrapTextLine(line, A, measure);
    out.insert(out.end(), std::make_move_iterator(lines.begin()), std::make_move_iterator(lines.end()));
  }
  return out;
}

ReceiptColumns fitReceiptColumns(const ReceiptColumns& widths, double left, double paper) {
  const double room = paper - kReceiptRightMargin - left;
  if (paper <= 0 || widths.total() <= room) return widths;
  ReceiptColumns c{std::max(widths.id, 0.0), std::max(widths.name, 0.0), std::max(widths.amount, 0.0)};
  double excess = c.total() - room;
  const double nameFloor = std::min(c.name, kReceiptMinColumn);
  const double fromName = std::min(excess, c.name - nameFloor);
  c.name -= fromName;
  excess -= fromName;
  if (excess <= 0) return c;
  const double others = c.id + c.amount;
  if (excess < others) {
    const double keep = (others - excess) / others;
    c.id *= keep;
    c.amount *= keep;
    // The amounts are what the receipt is for: their column keeps the width that prints, as far as
    // the number column can give it.
    const double amountFloor = std::min({kReceiptMinColumn, std::max(widths.amount, 0.0), c.id + c.amount});
    if (c.amount < amountFloor) {
      c.id -= amountFloor - c.amount;
      c.amount = amountFloor;
    }
    return c;
  }
  c.id = c.amount = 0;
  c.name = std::max(room, 0.0);
  return c;
}

double receiptHeadLeft(double left, double width, double paper) {
  const double end = paper - kReceiptRightMargin;
  if (paper <= 0 || left <= 0 || left + width <= end) return left;
  return std::clamp(end - width, 0.0, left);
}

std::vector<ReceiptTableRow> wrapReceiptRowNames(const std::vector<ReceiptTableRow>& rows, double width,
                                                 const TextWidth& measure) {
  std::vector<ReceiptTableRow> out;
  for (ReceiptTableRow row : rows) {
    for (std::string& line : wrapTextLine(row.name, width, measure)) {
      row.name = std::move(line);
      out.push_back(row);
      row = ReceiptTableRow{};  // the number and amount on the first line only
    }
  }
  return out;
}

ReceiptTotalsPlace placeReceiptTotals(double tableRight, double tableBottom, bool chinese, bool narrowPaper,
                                      const std::array<double, 3>& amountWidths) {
  const double o = narrowPaper ? 20 : 22;
  ReceiptTotalsPlace p;
  p.labelX = chinese ? tableRight - o : tableRight - o - 6;
  for (std::size_t i = 0; i < 3; ++i) {
    p.y[i] = std::floor(tableBottom) + 5 + 5 * static_cast<double>(i);
    p.amountX[i] = tableRight - (amountWidths[i] + kReceiptRightMargin);
  }
  return p;
}
