/*
 * Fills a POSReceiptSetup record with the design layout: the fixed texts, positions, column widths
 * and cut flags, and one serialised LogFont for each text area. setFont is the only path that sets
 * a font here, and it sets that area's colour at the same time. As a result, every font shares the
 * 細明體 face, the Big5 character set and the window-text colour, differing only in height and
 * weight.
 */
#include "model/receipt_design_values.h"

#include "model/log_font.h"
#include "model/pos_receipt_setup.h"

namespace {

// Starts from LogFont defaults and changes only height and weight. A negative height such as -19
// asks the Windows font mapper to match the character height rather than the cell height.
void setFont(dbArray<int1>& font, int4& color, int4 height, int4 weight) {
  LogFont f;
  f.height = height;
  f.weight = weight;
  f.charSet = LogFont::kBig5CharSet;
  f.faceName = kMingLiUFace;
  auto bytes = f.toBytes();
  font.assign(bytes.data(), bytes.size(), true);
  color = kWindowTextColor;
}

}  // namespace

void setReceiptDesignValues(POSReceiptSetup& s, int4 defaultPrinter) {
  s.chinese = "\xA7\xD6\xC0\x5C\xA9\xB1";  // 快餐店
  s.english = "Fast Food Shop";
  s.title = "\xA6\xAC\xBE\xDA";  // 收據
  // "       歡迎再次光臨" and "** THANK YOU - COME AGAIN **", each ended by CR LF.
  s.foot = "       \xC5\x77\xAA\xEF\xA6\x41\xA6\xB8\xA5\xFA\xC1\x7B\r\n** THANK YOU - COME AGAIN **\r\n";
  s.pageWidth = 80;
  s.chineseLeft = 17;
  s.chineseTop = 1;
  // Heights run from -24 for the title down to -11 for the foot and table text; only the shop
  // names, title and receive line are bold.
  setFont(s.chineseFont, s.chineseColor, -19, LogFont::kBold);
  s.englishLeft = 7;
  s.englishTop = 7;
  setFont(s.englishFont, s.englishColor, -16, LogFont::kBold);
  s.titleLeft = 27;
  s.titleTop = 13;
  setFont(s.titleFont, s.titleColor, -24, LogFont::kBold);
  setFont(s.footFont, s.footColor, -11, LogFont::kRegular);
  s.footLeft = 13;
  setFont(s.tableFont, s.tableColor, -11, LogFont::kRegular);
  s.tableTop = 33;
  s.tableLeft = 2;
  s.tableHeight = 15;
  s.idWidth = 30;
  s.productWidth = 150;
  s.unitPriceWidth = 50;
  s.charCount = 30;
  s.printer = defaultPrinter;
  s.kPrinter = defaultPrinter;
  s.bPrinter = defaultPrinter;
  s.printLine = true;
  s.imageTop = 5;
  s.imageLeft = 10;
  // Cleared rather than left alone, so both pictures end up empty whatever the record held before.
  s.image.clear();
  s.isChinese = true;
  s.kPrinterWidth = 80;
  s.bPrinterWidth = 80;
  s.bPrinterHeight = 0;
  s.bFoot = "\xBD\xD0\xB5\xA5\xA5\x73\xB8\xB9";  // 請等叫號
  setFont(s.bFootFont, s.bFootColor, -16, LogFont::kRegular);
  s.bCut = true;
  s.kCut = true;
  s.cut = true;
  s.bImageTop = 5;
  s.bImageLeft = 10;
  s.bImage.clear();
  s.mergeItem = true;
  setFont(s.receiveFont, s.receiveColor, -13, LogFont::kBold);
  s.waitLeft = 7;
  s.waitTop = 1;
  setFont(s.waitFont, s.waitColor, -16, LogFont::kRegular);
  s.nameLeft = 7;
  s.nameTop = 7;
  setFont(s.nameFont, s.nameColor, -16, LogFont::kRegular);
  s.optionLeft = 7;
  s.optionTop = 13;
  setFont(s.optionFont, s.optionColor, -16, LogFont::kRegular);
}
