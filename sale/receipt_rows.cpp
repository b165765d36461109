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

std::vector<ReceiptItem> receiptItems(const std::vector<ReceiptSaleLine>& lines, bool merge,
                                      const std::function<std::string(const std::string& price, double count)>& lineAmount) {
  std::vector<ReceiptItem> items;
  for (std::size_t r = 0; r < lines.size(); ++r) {
    const ReceiptSaleLine& line = lines[r];
    ReceiptItem item{line.productId, line.name, line.price, line.options};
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
      item.name += " " + line.price + "X" + unitsText;
      item.amount = lineAmount ? lineAmount(line.price, units) : line.price;
    }
    items.push_back(std::move(item));
  }
  return items;
}

std::vector<ReceiptTableRow> receiptItemRows(const std::vector<ReceiptItem>& items, int count, double width,
                                             const TextWidth& measure) {
  const std::size_t n = static_cast<std::size_t>(count < 1 ? 1 : count);
  const auto pieces = [&](std::string text, BreakStyle style) {
    std::vector<std::string> out;
    while (true) {
      auto [piece, rest] = breakLine(text, n, width, measure, style);
      out.push_back(std::move(piece));
      if (rest.empty()) break;
      text = std::move(rest);
    }
    return out;
  };
  std::vector<ReceiptTableRow> rows;
  for (const ReceiptItem& item : items) {
    ReceiptTableRow row{item.id, std::string(), item.amount};
    for (std::string& piece : pieces(item.name, BreakStyle::Text)) {
      row.name = std::move(piece);
      rows.push_back(std::move(row));
      row = ReceiptTableRow{};  // the number and amount on the first row only
    }
    if (!item.options.empty())
      for (std::string& piece : pieces(item.options, BreakStyle::Options)) rows.push_back({{}, std::move(piece), {}});
  }
  return rows;
}

std::vector<ReceiptTableRow> receiptTableRows(
    const std::vector<ReceiptSaleLine>& lines, int count, bool merge,
    const std::function<std::string(const std::string& price, double count)>& lineAmount) {
  return receiptItemRows(receiptItems(lines, merge, lineAmount), count, 0, [](const std::string&) { return 0.0; });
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
    // No cut leaves a closing mark (or a blank and a closing mark) first on the next line, but a
    // prefix before one is still taken when no other fits.
    const auto startsWithMark = [&t](std::size_t p) {
      return closingMarkAt(t, p) || (p < t.size() && t[p] == ' ' && closingMarkAt(t, p + 1));
    };
    std::size_t cut = 0;        // 1-based position of the chosen blank or comma, 0 = none
    std::size_t prefix = 0;     // noted prefix length at a character boundary, 0 = none
    std::size_t anyPrefix = 0;  // the same before a closing mark
    for (std::size_t p = t.size(); p >= 1; --p) {
      const char c = t[p - 1];
      const bool cutFits = !startsWithMark(p) && width(t.substr(0, p - 1)) < A;
      if (kind == Breaks::Product && c == ' ' && cutFits) {
        cut = p;
        break;
      }
      if (kind == Breaks::Options && c == ',' && cutFits) {
        cut = p;
        break;
      }
      if (kind == Breaks::Options && c == ' ' && cutFits) {
        cut = p;  // a fitting blank further left replaces it
        continue;
      }
      if (cut == 0 && prefix == 0 && at[p] && (anyPrefix == 0 || !startsWithMark(p)) && width(t.substr(0, p)) < A) {
        if (anyPrefix == 0) anyPrefix = p;
        if (!startsWithMark(p)) prefix = p;
      }
    }
    if (cut == 0 && prefix == 0) prefix = anyPrefix;
    if (cut != 0) {
      if (cut > 1) out.push_back(t.substr(0, cut - 1));  // a blank first is dropped, no empty line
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

bool isBlank(std::string_view ch) { return ch == " " || ch == "\xA1\x40"; }                           // " ", "　"
bool isComma(std::string_view ch) { return ch == "," || ch == "\xA1\x41" || ch == "\xA1\x42"; }  // ",", "，", "、"

std::string_view charAt(const std::string& t, std::size_t i) {
  return std::string_view(t).substr(i, qb::cp950CharWidth(t, i));
}

}  // namespace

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
  const std::string_view ch = charAt(t, i);
  if (ch.size() == 1) return kHalf.find(ch[0]) != std::string_view::npos;
  for (std::string_view mark : kFull)
    if (ch == mark) return true;
  return false;
}

bool openingMark(std::string_view ch) {
  static constexpr std::string_view kHalf = "([{";
  static constexpr std::string_view kFull[] = {
      "\xA1\x5D", "\xA1\x75", "\xA1\x79", "\xA1\x69", "\xA1\x6D",  // （「『【《
      "\xA1\x71", "\xA1\x61", "\xA1\x65", "\xA1\xA5", "\xA1\xA7",  // 〈｛〔‘“
  };
  if (ch.size() == 1) return kHalf.find(ch[0]) != std::string_view::npos;
  for (std::string_view mark : kFull)
    if (ch == mark) return true;
  return false;
}

std::pair<std::string, std::string> breakLine(const std::string& t, std::size_t bytes, double width,
                                              const TextWidth& measure, BreakStyle style) {
  const auto fits = [&](std::size_t end) { return end <= bytes && measure(t.substr(0, end)) <= width; };
  if (t.empty() || fits(t.size())) return {t, std::string()};
  // A blank right before a closing mark goes with the mark: no line starts with either.
  const auto heldToItsMark = [&t](std::size_t i, std::string_view ch) {
    return closingMarkAt(t, i) || (isBlank(ch) && closingMarkAt(t, i + ch.size()));
  };
  std::size_t fit = 0;                      // the longest prefix that fits (at least one character)
  std::size_t pieceEnd = 0, restStart = 0;  // the last blank or comma cut within it, 0 = none
  std::size_t plain = 0;                    // the last boundary within it that the marks allow, 0 = none
  bool afterOpening = false;                // the character before the boundary opens a bracket or quote
  for (std::size_t i = 0; i < t.size();) {
    const std::string_view ch = charAt(t, i);
    const std::size_t end = i + ch.size();
    if (i > 0 && !afterOpening) {
      if (!heldToItsMark(i, ch)) plain = i;
      // A blank (or an option text's comma) is dropped at its cut, even right after what fits.
      const bool dropped = isBlank(ch) || (style == BreakStyle::Options && ch == ",");
      if (dropped && !closingMarkAt(t, end)) {
        pieceEnd = i;  // t[0, i) fitted on the step before
        restStart = end;
      }
    }
    if (i > 0 && !fits(end)) break;
    fit = end;
    const bool kept = isComma(ch) && !(style == BreakStyle::Options && ch == ",");
    if (kept && !closingMarkAt(t, end)) pieceEnd = restStart = end;  // a comma stays at its line's end
    afterOpening = openingMark(ch);
    i = end;
  }
  if (fit >= t.size()) return {t, std::string()};  // the measure found the whole text to fit after all
  // Without a blank or comma, at the prefix that fits; when a closing mark follows it (or an
  // opening mark ends it), before the character the mark goes with, unless nothing would stay.
  if (pieceEnd == 0) pieceEnd = restStart = plain != 0 ? plain : fit;
  return {t.substr(0, pieceEnd), t.substr(restStart)};
}

namespace {

// The lines of one line of text (no line break in it) within the width A, measured by `measure`:
// the rule of wrapReceiptRemark for a line.
std::vector<std::string> wrapTextLine(std::string t, double A, const TextWidth& measure) {
  std::vector<std::string> out;
  while (!t.empty()) {
    auto [piece, rest] = breakLine(t, std::string::npos, A, measure, BreakStyle::Text);
    if (rest.empty()) {
      t = std::move(piece);
      break;
    }
    out.push_back(std::move(piece));
    t = std::move(rest);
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
