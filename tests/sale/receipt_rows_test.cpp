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
      {"a comma after n bytes does not count for names", line("1", "abcdefghij,klmn", "5"), {"abcdefghij", ",klmn"}},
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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Texts got = c.product ? wrapTicketProduct(c.text, c.width, byteWidth) : wrapTicketOptions(c.text, c.width, byteWidth);
    EXPECT_EQ(got, c.lines);
  }
}

// The take-away text keeps every character: typed line breaks start lines, a too wide line breaks
// at its last fitting blank or comma, else at a character boundary, and no wrapped line starts
// with a closing mark (one byte is one millimetre).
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
      {"after a wide comma, kept", kHan + wideComma + kHan + kHan + kHan, 7, {kHan + wideComma, kHan + kHan + kHan}},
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
       {"ab", "c " + cp("，"), "def"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(wrapReceiptRemark(c.text, c.width, byteWidth), c.lines);
  }
}

// The amounts of the three totals end on one line, 2 mm left of the table's right edge, whatever
// their widths; the labels stand by language and paper width.
TEST(ReceiptRowsTest, TotalsEndTwoMillimetresLeftOfTheTable) {
  struct Case {
    bool chinese, narrow;
    double labelX;
  } cases[] = {{true, false, 38.7}, {false, false, 32.7}, {true, true, 40.7}, {false, true, 34.7}};
  const std::array<double, 3> widths = {9.31, 11.6, 7.05};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.chinese) + " " + std::to_string(c.narrow));
    const ReceiptTotalsPlace p = placeReceiptTotals(60.7, 42.83, c.chinese, c.narrow, widths);
    EXPECT_NEAR(p.labelX, c.labelX, 1e-9);
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_NEAR(p.amountX[i] + widths[i], 58.7, 1e-9);
      EXPECT_DOUBLE_EQ(p.y[i], 47 + 5 * static_cast<double>(i));
    }
  }
}

// The item table ends at most 2 mm inside the paper: a table that fits keeps its widths; else the
// name column gives way first, down to 6 mm, then the number and amount columns in proportion.
TEST(ReceiptRowsTest, TheItemTableNarrowsToEndInsideThePaper) {
  const double px = 25.4 / 96;
  const ReceiptColumns firstStart{30 * px, 150 * px, 50 * px};  // about 60.9 mm
  struct Case {
    const char* what;
    ReceiptColumns widths;
    double left, paper;
    ReceiptColumns printed;
  } cases[] = {
      {"fits 80 mm paper", firstStart, 2, 80, firstStart},
      {"ends exactly 2 mm inside", {10, 20, 10}, 2, 44, {10, 20, 10}},
      {"no paper: as stored", firstStart, 2, 0, firstStart},
      {"58 mm: the name column narrows by the excess", firstStart, 2, 58, {30 * px, 54 - 80 * px, 50 * px}},
      {"the name column down to 6 mm", {10, 20, 10}, 2, 30, {10, 6, 10}},
      {"then the others in proportion", {10, 20, 30}, 2, 30, {5, 6, 15}},
      {"the amount column keeps 6 mm while the number column can give it", {20, 20, 8}, 0, 22, {8, 6, 6}},
      {"a name column under 6 mm keeps its width", {10, 4, 30}, 0, 26, {5, 4, 15}},
      {"no room for the others: the name takes what is left", {10, 20, 10}, 20, 25, {0, 3, 0}},
      {"a table starting beyond the paper: nothing", {10, 20, 10}, 30, 25, {0, 0, 0}},
      {"a negative width counts as none when narrowed", {-5, 20, 10}, 2, 20, {0, 6, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ReceiptColumns got = fitReceiptColumns(c.widths, c.left, c.paper);
    EXPECT_NEAR(got.id, c.printed.id, 1e-9);
    EXPECT_NEAR(got.name, c.printed.name, 1e-9);
    EXPECT_NEAR(got.amount, c.printed.amount, 1e-9);
    if (c.paper > 0) {
      EXPECT_LE(c.left + got.total(), std::max(c.paper - 2, c.left) + 1e-9);
    }
  }
}

// A head line keeps its place where it ends 2 mm inside the paper, else moves left to end there,
// never past the paper's left edge.
TEST(ReceiptRowsTest, AHeadLineMovesLeftToEndInsideThePaper) {
  struct Case {
    const char* what;
    double left, width, paper, at;
  } cases[] = {
      {"fits", 17, 30, 58, 17},
      {"ends exactly 2 mm inside", 17, 39, 58, 17},
      {"58 mm: moves left by the excess", 17, 40.5, 58, 15.5},
      {"wider than the paper: from its left edge", 17, 70, 58, 0},
      {"no paper: as laid out", 17, 70, 0, 17},
      {"a line laid out from the left edge stays", 0, 70, 58, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_NEAR(receiptHeadLeft(c.left, c.width, c.paper), c.at, 1e-9);
  }
}

// Names in a narrowed column wrap to its measured width with every character (one byte is one
// millimetre); the number and amount stay on the first row.
TEST(ReceiptRowsTest, NamesWrapToTheirColumnWithEveryCharacter) {
  struct Case {
    const char* what;
    std::string name;
    double width;
    Texts rows;
  } cases[] = {
      {"fits", "ab cd", 5, {"ab cd"}},
      {"at the last fitting blank, dropped", "ab cd ef gh", 7, {"ab cd", "ef gh"}},
      {"the blank right after what fits", "abcdefg hi", 7, {"abcdefg", "hi"}},
      {"after the last fitting comma, kept", kIce + "," + kSweet + "," + kLarge, 11, {kIce + "," + kSweet + ",", kLarge}},
      {"no blank or comma: never inside a character", "1" + kHan + kHan + kHan + kHan, 6, {"1" + kHan + kHan, kHan + kHan}},
      {"narrower than a character: one a row", kHan + kHan + "a", 1, {kHan, kHan, "a"}},
      {"a blank cut at the end leaves no empty row", "abcdef ", 6, {"abcdef"}},
      {"an empty name keeps its row", "", 3, {""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Rows rows = wrapReceiptRowNames({{"0001", c.name, "27.50"}, {"", "x", ""}}, c.width, byteWidth);
    Texts expected = c.rows;
    expected.push_back("x");
    EXPECT_EQ(names(rows), expected);
    EXPECT_EQ(rows[0].id, "0001");
    EXPECT_EQ(rows[0].amount, "27.50");
    for (std::size_t i = 1; i < rows.size(); ++i) EXPECT_TRUE(rows[i].id.empty() && rows[i].amount.empty());
  }
}

}  // namespace
