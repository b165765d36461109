#pragma once
// ReceiptLayout: the stored receipt layout (POSReceiptSetup) as the set-up window's controls
// hold it, used by the window, the renderer and the composers.
//
// Contract:
// - Texts are code page 950 bytes; the foot keeps its CR LF line ends.
// - Fonts are the 60 LOGFONTA bytes read into LogFont (every byte kept, also what a screen
//   font cannot show) with their colour (0x00BBGGRR, or a system colour such as 0x80000008,
//   window text). A stored font shorter than 60 bytes reads as that holder's design font.
// - Pictures are the stored JPEG bytes (empty = none).
// - charCount reads and stores within 10..127 (kMinCharCount..kMaxCharCount).
// - A printer index is kept as stored (-1 = the default printer), and beside it the name of the
//   queue it was chosen as (code page 950; empty in a file stored before names were kept): see
//   model/stored_printers.h. The names are not part of POSReceiptSetup (fromRecord and toRecord
//   leave them); load() and store() read and write them with the record.
// - fromRecord/toRecord convert without loss for every value inside its field; toRecord
//   expects a layout that checkLayout() accepted (positions and sizes within their 16-bit
//   fields).
// - load() reads the first POSReceiptSetup record of the open database (the design values when
//   there is none); store() updates it, or inserts one when there is none. Neither commits.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/log_font.h"
#include "model/stored_printers.h"

struct POSReceiptSetup;
class vexalBuffer;

struct ReceiptFont {
  LogFont font;
  int color = 0;
  bool operator==(const ReceiptFont& o) const { return color == o.color && font.toBytes() == o.font.toBytes(); }
};

struct ReceiptLayout {
  static constexpr int kMinCharCount = 10;
  static constexpr int kMaxCharCount = 127;

  std::string chinese, english, title, foot, bFoot;
  double pageWidth = 0, kPrinterWidth = 0, bPrinterWidth = 0, bPrinterHeight = 0;
  int chineseLeft = 0, chineseTop = 0;
  int englishLeft = 0, englishTop = 0;
  int titleLeft = 0, titleTop = 0;
  int footLeft = 0;
  int tableTop = 0, tableLeft = 0, tableHeight = 0;
  int idWidth = 0, productWidth = 0, unitPriceWidth = 0;
  int charCount = kMinCharCount;
  int printer = -1, kPrinter = -1, bPrinter = -1;
  std::string printerName, kPrinterName, bPrinterName;
  bool printLine = false, isChinese = true, bCut = false, kCut = false, cut = false, mergeItem = false;
  int imageTop = 0, imageLeft = 0, bImageTop = 0, bImageLeft = 0;
  int waitLeft = 0, waitTop = 0, nameLeft = 0, nameTop = 0, optionLeft = 0, optionTop = 0;
  ReceiptFont chineseFont, englishFont, titleFont, footFont, tableFont, receiveFont, waitFont, nameFont, optionFont,
      bFootFont;
  std::vector<unsigned char> image, bImage;

  static ReceiptLayout design(int printer);
  // Which members hold which printer, by PrinterRole: the one table the layout goes by.
  struct PrinterMembers {
    int ReceiptLayout::*place;
    std::string ReceiptLayout::*name;
  };
  static const std::array<PrinterMembers, 3>& printerMembers();
  // The three printers (place and name) by PrinterRole.
  StoredPrinters printers() const;
  void setPrinters(const StoredPrinters& printers);
  static ReceiptLayout fromRecord(const POSReceiptSetup& record);
  // Texts are copied into `texts`, which must outlive the record's use.
  void toRecord(POSReceiptSetup& record, vexalBuffer& texts) const;

  // charCount as stored: within kMinCharCount..kMaxCharCount.
  static int clampCharCount(long long typed);

  static ReceiptLayout load();
  void store() const;

  bool operator==(const ReceiptLayout&) const = default;
};

// The product numbers a receipt may print: every stored product's (code page 950), read from the
// open database.
std::vector<std::string> receiptProductNumbers();

// ---- the numbers of the set-up window
//
// Each number box of the set-up window, read into the layout: the paper widths and the ticket
// height are millimetres, decimal numbers within -1,000,000..1,000,000 ("1e3" and "+5" read too);
// tableLeft is a whole number of an int; charCount a whole number of any size, stored within
// kMinCharCount..kMaxCharCount; every other position and size a whole number of its 16-bit field.
// Blanks around a number are ignored (also the wide and other Unicode spaces an input method
// types); a whole number takes an optional sign and decimal digits only.
enum class ReceiptNumberKind { Millimetres, Short, Int, CharCount };
struct ReceiptNumberField {
  const char* name;  // the member's name
  ReceiptNumberKind kind;
  double ReceiptLayout::*real;  // Millimetres
  int ReceiptLayout::*whole;    // the others
  const char* size = nullptr;   // a width or height, which is never negative: its box's caption
};
// In the order the window checks them: the four paper sizes, the 22 positions and sizes of 16
// bits, tableLeft, charCount.
const std::vector<ReceiptNumberField>& receiptNumberFields();

// Reads the typed text (UTF-8) into the field of `layout`. Gives the refusal, empty when read:
// "請輸入數字: " and the text as typed for one that is no number (or a size beyond its limit),
// "數值超出範圍 (-32768 至 32767): 40000" for a whole number outside its field, "編號寬度不能小於 0:
// -40" for a negative 行高 or column width and "收銀列印機紙張寬度不能小於 0: -58" for a negative
// paper width (naming its box; the ticket height may be negative). A refused text leaves `layout`
// as it was.
std::string readReceiptNumber(const ReceiptNumberField& field, std::string_view typed, ReceiptLayout& layout);

// True when the typed charCount is a whole number (read as above) below kMinCharCount: the
// window's refresh then shows the minimum in its box.
bool charCountBelowMinimum(std::string_view typed);
