#include "sale/receipt_rows.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string_view>

#include "model/cp950_text.h"
#include "sale/amount_text.h"

namespace {

bool isBlank(std::string_view ch) { return ch == " " || ch == "\xA1\x40"; }  // " ", "　"

// Whether `ch` (one character) is one of the one-byte marks `half` or of the marks `full`.
template <std::size_t N>
bool markOf(std::string_view ch, std::string_view half, const std::string_view (&full)[N]) {
  if (ch.size() == 1) return half.find(ch[0]) != std::string_view::npos;
  return std::find(std::begin(full), std::end(full), ch) != std::end(full);
}

bool closingMark(std::string_view ch) {
  static constexpr std::string_view kFull[] = {
      "\xA1\x41", "\xA1\x42", "\xA1\x43", "\xA1\x44", "\xA1\x46", "\xA1\x47",  // ，、。．；：
      "\xA1\x48", "\xA1\x49", "\xA1\x5E", "\xA1\x76", "\xA1\x7A", "\xA1\x6A",  // ？！）」』】
      "\xA1\x6E", "\xA1\x72", "\xA1\x62", "\xA1\x66", "\xA1\xA6", "\xA1\xA8",  // 》〉｝〕’”
      "\xA1\x4D", "\xA1\x4E", "\xA1\x4F", "\xA1\x51", "\xA1\x52", "\xA1\x53",  // ﹐﹑﹒﹔﹕﹖
      "\xA1\x54",                                                                // ﹗
  };
  return markOf(ch, ",.:;!?)]}", kFull);
}

bool openingMark(std::string_view ch) {
  static constexpr std::string_view kFull[] = {
      "\xA1\x5D", "\xA1\x75", "\xA1\x79", "\xA1\x69", "\xA1\x6D",  // （「『【《
      "\xA1\x71", "\xA1\x61", "\xA1\x65", "\xA1\xA5", "\xA1\xA7",  // 〈｛〔‘“
  };
  return markOf(ch, "([{", kFull);
}

// The characters of a text, and the one rule of where its lines may break.
class TextChars {
 public:
  explicit TextChars(const std::string& t) : t_(t), index_(t.size() + 1, kNone) {
    for (std::size_t i = 0; i < t.size(); i += qb::cp950CharWidth(t, i)) {
      index_[i] = starts_.size();
      starts_.push_back(i);
    }
    index_[t.size()] = starts_.size();
    starts_.push_back(t.size());
  }
  std::size_t count() const { return starts_.size() - 1; }
  // Where character k starts (k = count(): the text's end).
  std::size_t start(std::size_t k) const { return starts_[k]; }
  std::string_view at(std::size_t k) const { return std::string_view(t_).substr(starts_[k], starts_[k + 1] - starts_[k]); }
  bool boundary(std::size_t p) const { return p < index_.size() && index_[p] != kNone; }

  // Whether a line may end at byte `end` and the next start at byte `next` (both on character
  // boundaries; what lies between them is dropped): no line ends with an opening mark and none
  // starts with a closing mark, blanks not counted, so that blanks before a closing mark go down
  // with it and blanks after an opening mark stay with it.
  bool mayBreak(std::size_t end, std::size_t next) const {
    std::size_t k = index_[end];
    while (k > 0 && isBlank(at(k - 1))) --k;
    if (k > 0 && openingMark(at(k - 1))) return false;
    k = index_[next];
    while (k < count() && isBlank(at(k))) ++k;
    return k >= count() || !closingMark(at(k));
  }

 private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  const std::string& t_;
  std::vector<std::size_t> starts_;  // per character its first byte, then the text's size
  std::vector<std::size_t> index_;   // per byte offset the character starting there, kNone inside one
};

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

std::string ticketProductText(std::size_t index, std::size_t lines, const ReceiptSaleLine& line) {
  return qb::sale::withQuantity(std::to_string(index + 1) + "/" + std::to_string(lines) + "-" + line.name,
                                line.quantity);
}

namespace {

enum class Breaks { Product, Options };

std::vector<std::string> wrapTicket(std::string t, double A, const TextWidth& width, Breaks kind) {
  std::vector<std::string> out;
  bool dropped = false;  // the break before `t` dropped a blank or comma
  while (!t.empty()) {
    if (A > width(t)) {
      out.push_back(t);
      break;
    }
    const TextChars chars(t);
    std::size_t cut = 0;        // 1-based position of the chosen blank or comma, 0 = none
    std::size_t prefix = 0;     // noted prefix length at a character boundary, 0 = none
    std::size_t anyPrefix = 0;  // the same where the marks do not allow a break
    for (std::size_t p = t.size(); p >= 1; --p) {
      const char c = t[p - 1];  // a blank or comma byte is never the trail byte of a character
      // A break drops one blank or comma at most: one first in `t` is a cut only when the break
      // before it dropped none.
      const bool cutFits = (c == ' ' || c == ',') && (p > 1 || !dropped) && chars.mayBreak(p - 1, p) &&
                           width(t.substr(0, p - 1)) < A;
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
      if (cut == 0 && prefix == 0 && chars.boundary(p) && (anyPrefix == 0 || chars.mayBreak(p, p)) &&
          width(t.substr(0, p)) < A) {
        if (anyPrefix == 0) anyPrefix = p;
        if (chars.mayBreak(p, p)) prefix = p;
      }
    }
    if (cut == 0 && prefix == 0) prefix = anyPrefix;  // only a prefix the marks refuse fits
    dropped = cut != 0;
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

std::pair<std::string, std::string> breakLine(const std::string& t, std::size_t bytes, double width,
                                              const TextWidth& measure, BreakStyle style) {
  const auto fits = [&](std::size_t end) { return end <= bytes && measure(t.substr(0, end)) <= width; };
  if (t.empty() || fits(t.size())) return {t, std::string()};
  const TextChars chars(t);
  // The first k characters fit (at least one, however narrow the room).
  std::size_t k = 1;
  while (k < chars.count() && fits(chars.start(k + 1))) ++k;
  if (k >= chars.count()) return {t, std::string()};  // the measure found the whole text to fit after all
  // At the last blank or comma the marks allow a break at: a blank (or an option text's ",") is
  // dropped, also the one right after what fits; a name's "," ends its line.
  std::size_t pieceEnd = 0, restStart = 0;
  for (std::size_t j = 1; j <= k; ++j) {
    const std::size_t i = chars.start(j);
    const std::string_view ch = chars.at(j);
    const bool dropped = isBlank(ch) || (style == BreakStyle::Options && ch == ",");
    if (dropped && chars.mayBreak(i, i + ch.size())) {
      pieceEnd = i;
      restStart = i + ch.size();
    } else if (!dropped && ch == "," && j < k && chars.mayBreak(i + 1, i + 1)) {
      pieceEnd = restStart = i + 1;
    }
  }
  // Else the line is filled: at the last character boundary within what fits that the marks
  // allow, or, when none does, after what fits.
  for (std::size_t j = k; pieceEnd == 0 && j >= 1; --j)
    if (chars.mayBreak(chars.start(j), chars.start(j))) pieceEnd = restStart = chars.start(j);
  if (pieceEnd == 0) pieceEnd = restStart = chars.start(k);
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
