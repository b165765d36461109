#pragma once
// The text rules of receipts and tickets, on code page 950 bytes (a Chinese character is two
// bytes; a cut never falls inside one).
//
// - The marks: no line starts with a closing mark (，。、：；！？）」』 and the like, and their
//   half-width forms , . : ; ! ? ) ] }) and none ends with an opening mark (（「『【《 and the
//   like, and ( [ {); blanks (" " and "　") do not count, so blanks before a closing mark go down
//   with it. Every wrap below keeps to this one rule; only where nothing the rule allows fits does
//   a line start with a closing mark (or end with an opening one).
// - breakLine: the first line of a text that is too long for its room: at most `bytes` bytes
//   whose measured width is at most `width`, at least one character. It is cut at the last blank
//   or half-width comma within that, a blank right after it counting too: the blank is dropped,
//   the comma ends the line (in the Options style a "," joins two options and is dropped like a
//   blank). A cut the marks refuse is not taken. Without such a cut the line is filled: it ends at
//   the last character boundary within what fits that the marks allow (so a character goes down
//   with the closing mark after it, and an opening mark with the character after it). Full-width
//   commas (，、) are no cut points of their own: like any closing mark they end a line that
//   reaches them. A text that fits is its own line.
// - receiptItems: per sale line its number, name, amount and option text, merged with the
//   following equal lines (same number, unit price and options, their counts added) when `merge`
//   is set. A line (or merged group) of one unit prints its name and its unit price; any other
//   prints name + " " + unit price + "X" + count (in the quantity form: "漢堡 12.00X3", "雞翼
//   8.00X1.50") and the amount `lineAmount` gives for the unit price and the count.
// - receiptItemRows: the item rows of a receipt (header not included): per item its number, its
//   name broken into rows by breakLine (at most n bytes each, within `width`; Text style), then
//   its option text the same way (Options style). The number and amount stand on the first row.
// - ticketProductText: the product line of a ticket: "r/n-" + name, and " X" + the quantity when
//   that is not 1 ("1/3-牛肉漢堡 X2").
// - wrapTicketProduct / wrapTicketOptions: the lines of a ticket's product or option text
//   that fit the width A, measured by `width` (millimetres in the ticket's font). A product
//   text breaks at the rightmost blank whose text before it fits; an option text at the
//   rightmost comma that fits, else at the leftmost blank that fits; failing those, after
//   the longest prefix that fits and ends on a character boundary; a text of which not even
//   that fits goes out whole on one line. Each of these breaks keeps to the marks' rule, unless
//   only a prefix the rule refuses fits, and drops one blank or comma at most: a blank or comma
//   first on a line is dropped (leaving no empty line) only where the break before dropped none.
// - wrapReceiptRemark: the lines of a text (a take-away remark, a foot) within the width A,
//   measured by `measure`, so that every character prints: a line break in the text (CR LF, LF
//   or CR) starts a new line (none after a final one; an empty line between two stays), and each
//   line breaks by breakLine (no byte limit, Text style).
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

struct ReceiptItem {
  std::string id, name, amount, options;
};

using TextWidth = std::function<double(const std::string& cp950)>;

enum class BreakStyle { Text, Options };
// Gives {line, rest}; rest is empty when the text fits.
std::pair<std::string, std::string> breakLine(const std::string& text, std::size_t bytes, double width,
                                              const TextWidth& measure, BreakStyle style = BreakStyle::Text);

std::vector<ReceiptItem> receiptItems(
    const std::vector<ReceiptSaleLine>& lines, bool merge,
    const std::function<std::string(const std::string& price, double count)>& lineAmount);
std::vector<ReceiptTableRow> receiptItemRows(const std::vector<ReceiptItem>& items, int n, double width,
                                             const TextWidth& measure);

// Line `index` (0-based) of `lines` lines.
std::string ticketProductText(std::size_t index, std::size_t lines, const ReceiptSaleLine& line);

std::vector<std::string> wrapTicketProduct(const std::string& text, double width, const TextWidth& measure);
std::vector<std::string> wrapTicketOptions(const std::string& text, double width, const TextWidth& measure);

// The lines of a memo text (a receipt's foot, a take-away remark): CR LF, LF or CR between them,
// no line after a final line end, none at all for an empty text.
std::vector<std::string> memoLines(const std::string& text);

std::vector<std::string> wrapReceiptRemark(const std::string& text, double width, const TextWidth& measure);
