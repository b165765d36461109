#pragma once
// The text rules of receipts and tickets, on code page 950 bytes (a Chinese character is two
// bytes; a cut never falls inside one).
//
// - cutReceiptText: one piece of a name or option text for a table row of n bytes. When the
//   byte right after the first n is one of `cutAfter` (a blank for names; a blank or a comma
//   for options), the piece is the first n bytes and that byte is dropped. Otherwise the last
//   blank or comma within the first n bytes is the cut (dropped); without one the piece is
//   the first n bytes, one less when the n-th byte would split a character.
// - receiptTableRows: the item rows of a receipt (header not included): per sale line its
//   number, name and amount, merged with the following equal lines (same number, unit price
//   and options, their counts added) when `merge` is set, the name cut into rows of n bytes,
//   then one row per piece of the option text. A line (or merged group) of one unit prints its
//   name and its unit price; any other prints name + " " + unit price + "X" + count (in the
//   quantity form: "漢堡 12.00X3", "雞翼 8.00X1.50") and the amount `lineAmount` gives for the
//   unit price and the count.
// - ticketProductText: the product line of a ticket: "r/n-" + name, and " X" + the quantity when
//   that is not 1 ("1/3-牛肉漢堡 X2").
// - wrapTicketProduct / wrapTicketOptions: the lines of a ticket's product or option text
//   that fit the width A, measured by `width` (millimetres in the ticket's font). A product
//   text breaks at the rightmost blank whose text before it fits; an option text at the
//   rightmost comma that fits, else at the leftmost blank that fits; failing those, after
//   the longest prefix that fits and ends on a character boundary; a text of which not even
//   that fits goes out whole on one line.
// - placeReceiptTotals: where the three total lines under the item table go (amount due,
//   received, change), in millimetres: from the table bottom B with its fraction dropped + 5,
//   5 mm apart; the labels at R - o (Chinese) or R - o - 6 (English) from the table's right edge
//   R, with o = 22, or 20 on paper narrower than 60 mm; each amount ends kReceiptRightMargin
//   (2 mm) left of R, at R - (its width + 2), so the three amounts line up on their right edges.
// - wrapReceiptRemark: the lines of a receipt's take-away text (its label followed by the whole
//   remark) within the width A, measured by `measure`, so that every character of the remark
//   prints. A line break in the remark (CR LF, LF or CR) starts a new line (none after a final
//   one; an empty line between two stays). A line wider than A breaks at the last blank or comma
//   within the longest prefix that fits: before a blank ("　" too), which is dropped, or after a
//   comma (",", "，" or "、"), which stays at the line's end. Without one it breaks after that
//   prefix, on a character boundary. A wrapped line never starts with a closing mark (，。、：；！？
//   ）」』 and the like, and their half-width forms , . : ; ! ? ) ] }): a cut that would leave one
//   first is not taken, and the break moves before the character the mark follows, which goes
//   to the next line with it (a blank right before the mark too). A line holds at least one
//   character, however narrow A is (so a width for less than a character and its mark still
//   starts a line with the mark).
// - fitReceiptColumns: the widths (mm) at which the item table's three columns print when the
//   table starts `left` mm from the paper's left edge on paper `paper` mm wide. They are the
//   widths given when the table ends at most kReceiptRightMargin from the paper's right edge (and
//   on paper of width 0 or less, on which nothing prints). Otherwise the name column narrows by
//   the excess, but not below kReceiptMinColumn (a name column already narrower keeps its width);
//   what is still too wide is taken from the number and amount columns in proportion to their
//   widths, except that the amount column keeps kReceiptMinColumn (or its own width when that is
//   less) as long as the number column can give it; when even they have no room, the name column
//   takes what room is left (none when the table starts beyond it). A narrowed table counts a
//   column given a negative width as 0.
// - wrapReceiptRowNames: the rows with each name cell wider than `width` (measured by `measure`)
//   broken into lines that fit, so that every character prints, by the rule of wrapReceiptRemark
//   for one line. The first line keeps its row's number and amount; the further lines are rows of
//   their own with an empty number and amount. Name cells that fit stay as they are.
#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "sale/receipt_sale.h"

struct ReceiptTableRow {
  std::string id;
  std::string name;
  std::string amount;
};

// Gives {piece, rest}.
std::pair<std::string, std::string> cutReceiptText(const std::string& text, std::size_t n, const std::string& cutAfter);

std::vector<ReceiptTableRow> receiptTableRows(
    const std::vector<ReceiptSaleLine>& lines, int n, bool merge,
    const std::function<std::string(const std::string& price, double count)>& lineAmount);

// Line `index` (0-based) of `lines` lines.
std::string ticketProductText(std::size_t index, std::size_t lines, const ReceiptSaleLine& line);

using TextWidth = std::function<double(const std::string& cp950)>;
std::vector<std::string> wrapTicketProduct(const std::string& text, double width, const TextWidth& measure);
std::vector<std::string> wrapTicketOptions(const std::string& text, double width, const TextWidth& measure);

// The lines of a memo text (a receipt's foot, a take-away remark): CR LF, LF or CR between them,
// no line after a final line end, none at all for an empty text.
std::vector<std::string> memoLines(const std::string& text);

std::vector<std::string> wrapReceiptRemark(const std::string& text, double width, const TextWidth& measure);

// The room the totals leave between their amounts and the right edge they keep to (mm).
inline constexpr double kReceiptRightMargin = 2;

// The narrowest column that prints (mm): a narrower one is left out of the table.
inline constexpr double kReceiptMinColumn = 6;

struct ReceiptColumns {
  double id = 0;
  double name = 0;
  double amount = 0;
  double total() const { return id + name + amount; }
  bool operator==(const ReceiptColumns&) const = default;
};
ReceiptColumns fitReceiptColumns(const ReceiptColumns& widths, double left, double paper);

// Where a head line of the receipt (the company name with the queue number, the English name, the
// title) starts: at `left` as laid out when it ends at most kReceiptRightMargin from the right edge
// of paper `paper` mm wide (or on paper of width 0 or less, or from a `left` of 0 or less);
// otherwise moved left until it ends there, but never left of the paper's edge. So a queue number
// that a set-up for wider paper would push off a narrow roll still prints.
double receiptHeadLeft(double left, double width, double paper);

std::vector<ReceiptTableRow> wrapReceiptRowNames(const std::vector<ReceiptTableRow>& rows, double width,
                                                 const TextWidth& measure);

struct ReceiptTotalsPlace {
  double labelX = 0;
  std::array<double, 3> amountX{};
  std::array<double, 3> y{};
};
ReceiptTotalsPlace placeReceiptTotals(double tableRight, double tableBottom, bool chinese, bool narrowPaper,
                                      const std::array<double, 3>& amountWidths);
