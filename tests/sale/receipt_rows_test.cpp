#include "sale/receipt_rows.h"

#include <gtest/gtest.h>

#include "model/cp950_text.h"
#include "sale/amount_text.h"

namespace {

const std::string kIce = "\xA8\xAB\xA6\x42";     // 走冰
const std::string kSweet = "\xA4\xD6\xB2\xA2";   // 少甜
const std::string kLarge = "\xA5\x5B\xA4\x6A";   // 加大
const std::string kBurger = "\xBA\x7E\xB3\xF9";  // 漢堡
const std::string kHan = "\xBA\x7E";             // 漢

using Rows = std::vector<ReceiptTableRow>;
using Texts = std::vector<std::string>;

Texts names(const Rows& rows) {
  Texts out;
  for (const auto& r : rows) out.push_back(r.name);
  return out;
}

ReceiptSaleLine line(std::string id, std::string name, std::string amount, std::string options = {}) {
  return ReceiptSaleLine{std::move(id), std::move(name), std::move(amount), std::move(options), 0};
}

std::string times(const std::string& price, double count) { return qb::sale::amountText(std::stod(price) * count, 2); }

// The item rows of `lines` cut by bytes alone (no column width).
Rows receiptTableRows(const std::vector<ReceiptSaleLine>& lines, int n, bool merge,
                      const std::function<std::string(const std::string& price, double count)>& lineAmount) {
  return receiptItemRows(receiptItems(lines, merge, lineAmount), n, 0, [](const std::string&) { return 0.0; });
}

ReceiptSaleLine counted(ReceiptSaleLine l, double count) {
  l.count = count;
  return l;
}

TEST(ReceiptRowsTest, NamesAndOptionsAreCutIntoRowsOfNBytes) {
  struct Case {
    const char* what;
    ReceiptSaleLine line;
    Texts rows;
  } cases[] = {
      {"25 bytes without a blank", line("1", "1234567890123456789012345", "5"), {"1234567890", "1234567890", "12345"}},
      {"the blank after n bytes is the cut", line("1", "abcdefghij klmn", "5"), {"abcdefghij", "klmn"}},
      // A comma after n bytes does not count for names, and no row starts with it: it goes down
      // with the letter before it.
      {"a comma after n bytes goes down with the letter before it", line("1", "abcdefghij,klmn", "5"),
       {"abcdefghi", "j,klmn"}},
      {"a comma within n bytes stays at its row's end", line("1", "abc,defghijkl", "5"), {"abc,", "defghijkl"}},
      {"the last blank within n bytes", line("1", "abc def ghijkl", "5"), {"abc def", "ghijkl"}},
      {"options: the comma after n bytes counts", line("1", "x", "5", "abcdefghij,klmn"), {"x", "abcdefghij", "klmn"}},
      {"options: the last comma within n bytes", line("1", "x", "5", kIce + "," + kSweet + "," + kLarge),
       {"x", kIce + "," + kSweet, kLarge}},
      // "a" and six Chinese characters: ten bytes would split the fifth character.
      {"mixed text is never cut inside a character", line("1", "a" + kHan + kHan + kHan + kHan + kHan + kHan, "5"),
       {"a" + kHan + kHan + kHan + kHan, kHan + kHan}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Rows rows = receiptTableRows({c.line}, 10, false, times);
    EXPECT_EQ(names(rows), c.rows);
    EXPECT_EQ(rows[0].id, "1");
    EXPECT_EQ(rows[0].amount, "5");
    for (std::size_t i = 1; i < rows.size(); ++i) EXPECT_TRUE(rows[i].id.empty() && rows[i].amount.empty());
  }
}

TEST(ReceiptRowsTest, ConsecutiveEqualLinesMergeWithTheirCount) {
  const auto burger = line("0001", kBurger, "12", "");
  const auto cola = line("0002", "Cola", "8", "");
  Rows merged = receiptTableRows({burger, burger, burger, cola}, 30, true, times);
  ASSERT_EQ(merged.size(), 2u);
  EXPECT_EQ(merged[0].name, kBurger + " 12X3");
  EXPECT_EQ(merged[0].amount, "36.00");
  EXPECT_EQ(merged[1].name, "Cola");

  EXPECT_EQ(receiptTableRows({burger, burger, burger}, 30, false, times).size(), 3u);
  // Separated, or with other options, equal lines stay apart.
  EXPECT_EQ(receiptTableRows({burger, cola, burger}, 30, true, times).size(), 3u);
  const auto iced = line("0001", kBurger, "12", kIce);
  EXPECT_EQ(names(receiptTableRows({burger, iced}, 30, true, times)), (Texts{kBurger, kBurger, kIce}));
}

// A line of more units than one prints its unit price, its count and the amount of them, in the
// style of merged lines; equal lines merge by adding their counts.
TEST(ReceiptRowsTest, ALineOfSeveralUnitsPrintsItsCountAndItsAmount) {
  const auto burger = line("0001", kBurger, "31.00");
  const auto cola = line("0002", "Cola", "8.00");
  struct Case {
    const char* what;
    std::vector<ReceiptSaleLine> lines;
    bool merge;
    Texts names, amounts;
  } cases[] = {
      {"two units", {counted(burger, 2), cola}, false, {kBurger + " 31.00X2", "Cola"}, {"62.00", "8.00"}},
      {"part of a unit", {counted(cola, 1.5)}, false, {"Cola 8.00X1.50"}, {"12.00"}},
      {"merged counts add up", {counted(burger, 2), burger}, true, {kBurger + " 31.00X3"}, {"93.00"}},
      {"unmerged, each its own", {counted(burger, 2), burger}, false, {kBurger + " 31.00X2", kBurger}, {"62.00", "31.00"}},
      {"a return of two", {counted(line("0001", kBurger, "-31.00"), 2)}, false, {kBurger + " -31.00X2"}, {"-62.00"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Rows rows = receiptTableRows(c.lines, 30, c.merge, times);
    EXPECT_EQ(names(rows), c.names);
    Texts amounts;
    for (const auto& r : rows) amounts.push_back(r.amount);
    EXPECT_EQ(amounts, c.amounts);
  }
}

TEST(ReceiptRowsTest, ATicketSaysTheQuantityWhenItIsNotOne) {
  struct Case {
    std::size_t index, lines;
    double quantity;
    std::string text;
  } cases[] = {
      {0, 3, 2, "1/3-" + kBurger + " X2"},
      {1, 3, 1, "2/3-" + kBurger},
      {2, 3, 0.5, "3/3-" + kBurger + " X0.50"},
      {0, 1, -1, "1/1-" + kBurger + " X-1"},  // a return line
  };
  for (const Case& c : cases) {
    ReceiptSaleLine l = line("0001", kBurger, "31.00");
    l.quantity = c.quantity;
    EXPECT_EQ(ticketProductText(c.index, c.lines, l), c.text) << c.quantity;
  }
}

// One byte is one millimetre wide.
double byteWidth(const std::string& s) { return static_cast<double>(s.size()); }

TEST(ReceiptRowsTest, TicketLinesWrapToTheirWidth) {
  const std::string options = kIce + "," + kSweet + "," + kLarge;  // 14 bytes
  struct Case {
    const char* what;
    bool product;
    std::string text;
    double width;
    Texts lines;
  } cases[] = {
      {"fits", true, "2/3-" + kBurger, 20, {"2/3-" + kBurger}},
      {"product at the rightmost fitting blank", true, "ab cd ef gh", 9, {"ab cd ef", "gh"}},
      {"Chinese product name at a character boundary", true, kHan + kHan + kHan + kHan, 7, {kHan + kHan + kHan, kHan}},
      {"mixed product name never inside a character", true, "1" + kHan + kHan + kHan, 7, {"1" + kHan + kHan, kHan}},
      {"options at the rightmost fitting comma", false, options, 11, {kIce + "," + kSweet, kLarge}},
      {"options at the leftmost fitting blank without a comma", false, "ab cd ef gh", 9, {"ab", "cd ef gh"}},
      {"too narrow for two bytes: whole", true, kHan + kHan, 1, {kHan + kHan}},
      {"a blank first leaves no empty line", true, " abc", 2.5, {"ab", "c"}},
      // A break drops one blank or comma: the blank after it stays first on the next line.
      {"one blank of two at a product's break", true, "abcd  efgh", 4.5, {"abcd", " efg", "h"}},
      {"one blank of two at an option text's break", false, "ab  cdefg", 4.5, {"ab", " cde", "fg"}},
      {"a comma first goes, the blank after it stays", false, ", abcd", 3.5, {" ab", "cd"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Texts got = c.product ? wrapTicketProduct(c.text, c.width, byteWidth) : wrapTicketOptions(c.text, c.width, byteWidth);
    EXPECT_EQ(got, c.lines);
  }
}

// The take-away text keeps every character: typed line breaks start lines, a too wide line breaks
// at its last fitting blank or half-width comma, else it is filled to a character boundary, and no
// wrapped line starts with a closing mark (one byte is one millimetre).
TEST(ReceiptRowsTest, ATakeAwayRemarkWrapsWholeInsideItsWidth) {
  const std::string wideComma = "\xA1\x41";  // ，
  const std::string wideBlank = "\xA1\x40";  // 　
  const auto cp = [](const char* utf8) { return qb::cp950FromUtf8(utf8); };
  struct Case {
    const char* what;
    std::string text;
    double width;
    Texts lines;
  } cases[] = {
      {"fits", "ab " + kHan, 8, {"ab " + kHan}},
      {"typed line breaks of every kind, none after the last", "ab\r\ncd\ref\ngh\r\n", 8, {"ab", "cd", "ef", "gh"}},
      {"an empty typed line stays", "ab\n\ncd", 8, {"ab", "", "cd"}},
      {"at the last fitting blank, dropped", "ab cd ef gh", 7, {"ab cd", "ef gh"}},
      {"after the last fitting comma, kept", "ab,cd,efgh", 7, {"ab,cd,", "efgh"}},
      {"a wide comma is no cut point: the line is filled", kHan + wideComma + kHan + kHan + kHan, 7,
       {kHan + wideComma + kHan, kHan + kHan}},
      {"before a wide blank, dropped", kHan + wideBlank + kHan + kHan + kHan, 7, {kHan, kHan + kHan + kHan}},
      {"no blank or comma: never inside a character", "1" + kHan + kHan + kHan + kHan, 6, {"1" + kHan + kHan, kHan + kHan}},
      {"a blank cut at the end leaves no empty line", "abcdef ", 6, {"abcdef"}},
      {"narrower than a character: one a line", kHan + kHan + "a", 1, {kHan, kHan, "a"}},
      {"a wide comma that does not fit goes down with the character before it", cp("外賣：走咗蔥，要啲辣"), 12,
       {cp("外賣：走咗"), cp("蔥，要啲辣")}},
      {"wide closing marks in a row go down together", cp("外賣：走咗蔥」。要辣"), 12, {cp("外賣：走咗"), cp("蔥」。要辣")}},
      {"half-width marks in a row, kept at the line's end where they fit", "abc).de", 3, {"ab", "c).", "de"}},
      {"not at a blank that a closing mark follows", "ab " + cp("：") + "cdefg", 6, {"ab " + cp("：c"), "defg"}},
      {"narrower than a character and its mark: the mark starts a line", kHan + cp("。"), 2, {kHan, cp("。")}},
      {"a blank before a closing mark goes down with them", "abc " + cp("，") + "def", 5,
       {"ab", "c " + cp("，") + "d", "ef"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(wrapReceiptRemark(c.text, c.width, byteWidth), c.lines);
  }
}

// A name breaks into rows that hold at most n bytes and fit the column's width, whichever is
// less: at the last blank (dropped) or half-width comma (kept) within that, else filled to it;
// none starts with a closing mark or ends with an opening one, and every character prints (a
// Chinese character is 3 mm, any other 1).
TEST(ReceiptRowsTest, ANameBreaksIntoFilledRowsWithinBothItsBytesAndItsWidth) {
  const auto cp = [](const char* utf8) { return qb::cp950FromUtf8(utf8); };
  const TextWidth width = [](const std::string& s) {
    double w = 0;
    for (std::size_t i = 0; i < s.size(); i += qb::cp950CharWidth(s, i)) w += qb::cp950CharWidth(s, i) == 2 ? 3 : 1;
    return w;
  };
  struct Case {
    const char* what;
    std::string name;
    int n;
    double width;
    Texts rows;
  } cases[] = {
      {"bytes bind: as by bytes alone", cp("特級黑椒牛柳意粉配凱撒沙律及香煎三文魚扒"), 30, 100,
       {cp("特級黑椒牛柳意粉配凱撒沙律及香"), cp("煎三文魚扒")}},
      {"the width binds: rows filled to it", cp("特級黑椒牛柳意粉配凱撒沙律及香煎三文魚扒配薯菜（少鹽，走蔥）"), 30, 33,
       {cp("特級黑椒牛柳意粉配凱撒"), cp("沙律及香煎三文魚扒配薯"), cp("菜（少鹽，走蔥）")}},
      {"an opening mark never ends a row", cp("特級黑椒牛柳意粉配（少鹽）"), 30, 30,
       {cp("特級黑椒牛柳意粉配"), cp("（少鹽）")}},
      {"a closing mark never starts a row", cp("特級黑椒牛柳意粉配凱撒沙律套餐，走蔥加底"), 30, 100,
       {cp("特級黑椒牛柳意粉配凱撒沙律套"), cp("餐，走蔥加底")}},
      {"a wide comma is no cut point: rows filled", cp("早餐、特級黑椒牛柳意粉配凱撒沙律及香煎三文魚扒"), 30, 39,
       {cp("早餐、特級黑椒牛柳意粉配凱"), cp("撒沙律及香煎三文魚扒")}},
      {"a blank is the cut, however early", cp("早餐 特級黑椒牛柳意粉配凱撒沙律"), 30, 39,
       {cp("早餐"), cp("特級黑椒牛柳意粉配凱撒沙律")}},
      {"a half-width comma is the cut and ends its row", "Fish,Chips,Coke Set", 30, 12, {"Fish,Chips,", "Coke Set"}},
      {"the later of a comma and a blank", "Fish,Chips Coke", 30, 12, {"Fish,Chips", "Coke"}},
      {"a comma right after what fits is no cut", "Fish Chips,Coke", 30, 10, {"Fish", "Chips,Coke"}},
      {"Latin words fill their rows", "Grilled Chicken Caesar Salad Deluxe", 30, 23, {"Grilled Chicken Caesar", "Salad Deluxe"}},
      {"a word wider than the column breaks inside it", "Supercalifragilistic", 30, 8, {"Supercal", "ifragili", "stic"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Rows rows = receiptItemRows({{"0001", c.name, "27.50", {}}}, c.n, c.width, width);
    EXPECT_EQ(names(rows), c.rows);
    for (const auto& r : rows) {
      EXPECT_LE(r.name.size(), static_cast<std::size_t>(c.n));
      EXPECT_LE(width(r.name), c.width);
    }
  }
}

// One rule of the marks for the take-away text (and names), a ticket's product line and its
// option text: no line starts with a closing mark, blanks before it not counted, and none ends
// with an opening mark, blanks after it not counted (one byte is one millimetre; a ticket's
// line is narrower than its width A).
TEST(ReceiptRowsTest, EveryWrapKeepsTheOneRuleOfTheMarks) {
  const auto cp = [](const char* utf8) { return qb::cp950FromUtf8(utf8); };
  struct Case {
    const char* what;
    std::string text;
    double width;
    Texts lines;
  } cases[] = {
      {"a closing mark after two blanks goes down with them and what they follow, not alone",
       "W  " + cp("。「") + "Chicken", 6, {"W  " + cp("。"), cp("「") + "Chic", "ken"}},
      {"an opening mark goes down with what it opens", cp("1/1-漢堡（少鹽）"), 10, {cp("1/1-漢堡"), cp("（少鹽）")}},
      {"not at a blank after an opening mark", cp("漢堡（ 少鹽"), 8, {cp("漢堡"), cp("（ 少鹽")}},
      {"not at a blank before a closing mark", cp("漢堡 」走蔥"), 8, {cp("漢堡 」"), cp("走蔥")}},
      {"wide bracket after a telephone number", cp("電話：98765432（後門）"), 16, {cp("電話：98765432"), cp("（後門）")}},
      {"half-width bracket", "abc (def)", 6, {"abc", "(def)"}},
      {"a quote mark goes down with the word it opens", cp("要「走冰」"), 4, {cp("要"), cp("「走"), cp("冰」")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(wrapReceiptRemark(c.text, c.width, byteWidth), c.lines);
    EXPECT_EQ(wrapTicketProduct(c.text, c.width + 0.5, byteWidth), c.lines);
    EXPECT_EQ(wrapTicketOptions(c.text, c.width + 0.5, byteWidth), c.lines);
  }
}

// A ticket keeps its own wrap, but never starts a line with a closing mark unless nothing else fits.
TEST(ReceiptRowsTest, ATicketLineNeverStartsWithAClosingMark) {
  const auto cp = [](const char* utf8) { return qb::cp950FromUtf8(utf8); };
  EXPECT_EQ(wrapTicketProduct(cp("1/1-特級凱撒沙律套餐，走蔥加底"), 21, byteWidth),
            (Texts{cp("1/1-特級凱撒沙律套"), cp("餐，走蔥加底")}));
  EXPECT_EQ(wrapTicketOptions(cp("走冰，少甜"), 6, byteWidth), (Texts{cp("走"), cp("冰，"), cp("少甜")}));
  EXPECT_EQ(wrapTicketProduct(kHan + cp("，"), 3, byteWidth), (Texts{kHan, cp("，")}));  // only that fits
}

}  // namespace
