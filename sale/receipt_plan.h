#pragma once
// The plan of a printed page: where every text of a receipt or a ticket goes, in which font, in
// millimetres from the paper's top-left corner. The windows measure text for it (TextMeasure) and
// draw what it says; every decision about places is made here.
//
// What a plan promises, for any sale and any layout the set-up window accepts, on paper at least
// wide enough for the item table's narrowest form (see below):
// - every text fits its box as measured: x >= box.left, x + width <= box.right, and its line
//   (y to y + the font's line height) lies inside the box's height;
// - every box lies inside the paper (0..width across, 0..height down);
// - no two boxes overlap (they may touch); pictures stand where the layout puts them, under or
//   over any text.
// The texts are code page 950 bytes; nothing of them is left out: a text too wide for its room
// is broken into lines (the rules of breakLine, receipt_rows.h), each line a text of the plan.
// A place left of or above the paper counts as its edge. Paper of width 0 or less has no edge to
// keep to: lines stay where they are placed and nothing wraps for it (the set-up window may
// preview such a layout; nothing prints on it).
//
// The receipt (planReceipt):
// - Head lines (the Chinese company name with a blank and the queue text, the English name, the
//   title with " (已取消)" or " (VOID)" on a cancelled sale) at their set-up places, those with a
//   Top above 0. A line that ends inside the paper stays where it is; one that would end beyond
//   it moves left to end kReceiptRightMargin inside (never past the left edge); one wider than
//   the paper is broken into lines that fit it, all starting where the widest must, and what the
//   set-up placed below it (the further head lines, the table and all that follows) moves down
//   by the lines added. A head line placed on one laid out before it (in the order of their
//   Tops) goes down below it. A reprint (ReceiptSale::reprint) prints no queue text: its head line ends
//   after the company name.
// - The date line 12 mm and the sale-number line 8 mm above the table, from its left edge as
//   placed, in the table font at 10 points, each placed as a head line is; the sale-number line
//   below the date line however that wraps. The table stands at tableTop, or lower so that its
//   date line lies below every head line and its sale-number line above the table.
// - The item table (fitReceiptTable): header row, then per sale line (or merged group) its
//   number, its name rows and its option rows. Its columns are as stored, but a shown column (one
//   stored at kReceiptMinColumn or wider; a narrower one is the owner's way to leave it out) is
//   never narrower than its widest text: the number column than its widest number and
//   kReceiptGapBetweenTexts before the name, the amount column than its widest amount and that gap after
//   the name, the name column than its widest character. When the table would end less than
//   kReceiptRightMargin inside the paper, the room comes from the name column, down to its widest
//   character, then from the number column, down to its widest number, then from the amount
//   column, down to its widest amount (columns left out give theirs first); when that is still
//   too wide, the table moves left, down to kReceiptLeftMargin (never right of where it was laid
//   out); only paper narrower than that cuts the table's right end (PagePlan::cut). A name or
//   option text breaks into rows of at most charCount bytes that fit the name column (breakLine:
//   names in the Text style, option texts in the Options style). A row is as high as stored, or
//   as the table font's line when that is higher. Numbers and names stand at the top left of
//   their cells, amounts at the right, centred in height. With printLine, a rule kReceiptRuleGap
//   over the header and one as far under the last row span each shown column.
// - The totals (amount due, received, change) 5 mm apart (or a line apart when the font is
//   higher), the first 5 mm below the table's bottom in whole millimetres. Each amount ends
//   kReceiptRightMargin left of the table's right edge R (further right, inside the paper, when
//   the widest label and amount would not fit before that); the labels stand together at R - 22
//   (R - 20 on paper narrower than 60 mm; 6 mm further left in English), or further left so that
//   every label ends kReceiptGapBetweenTexts before its amount, but not past the paper's edge. On paper
//   too narrow for a label and its amount side by side, each amount goes on the row below its
//   label. Main screen: the totals font (receiveFont), 8 points on narrow paper; 800 x 600
//   screen: the table font, bold, 10 points (8 on narrow paper).
// - From the table's left edge, starting on the first total's row: the employee line, then the
//   customer line (when there is a customer), then the discount or coupon line (the coupon when
//   both are set), one a row, in the totals font (800 x 600: not bold). Beside the totals they
//   wrap inside the room left of the labels less kReceiptGapBeforeLabels (a label keeps the first character
//   of its text on its line; where the room beside the totals cannot hold them the line starts
//   below the totals), below them inside the paper; a wrapped line pushes the following ones down.
// - Main screen, a take-away remark: "外賣:" and the remark, in the totals font at 18 points bold,
//   from the table's left edge, a row below the last of the change and the lines beside it and
//   below every text above, wrapped inside the paper (typed line breaks kept).
// - The foot lines (when footLeft is above 0) from footLeft, each placed as a head line is, 4 mm
//   apart (or a line when the foot font is higher), starting 20 mm below the table in whole
//   millimetres, or lower when the texts above reach further; the page ends 10 mm below them.
//
// The tickets (planTickets): the jobs a sale's tickets print as, in order.
// - Main screen: per printer group (cashier, kitchen, bar; paper widths pageWidth, kPrinterWidth,
//   bPrinterWidth; a group on paper of width 0 or less prints nothing) one job per ticket when the
//   group's cut flag is set, else one job of all its tickets one below the other, each starting a
//   millimetre below the last (and below every line of it). A ticket: the ticket picture at its
//   place; the queue line at (waitLeft, waitTop) (none on a reprint); the product lines
//   (wrapTicketProduct) from (nameLeft, nameTop), or below a queue line placed above them that
//   reaches that far; the option lines (wrapTicketOptions) from (optionLeft, optionTop) or below
//   the product lines; kitchen and bar tickets then their foot (bFoot in its font at tableLeft;
//   with bPrinterHeight above 0 at the ticket's height less 5 mm) or "---" when bFoot is blank.
//   Each line is placed as a head line is; wrapped lines follow each other a line apart, rounded
//   up to whole millimetres. A page ends below its last text (cashier tickets 5 mm below).
// - 800 x 600 screen: one job per sale line on the printer of its product (0 cashier, 1 kitchen,
//   any other bar): the queue in the plain Ming font at 22 points at (tableLeft, 1), the product
//   and option lines in it at 12 points bold from (tableLeft, 11) (or below the queue when that
//   wraps), 5 mm apart, within W - 8; a kitchen or bar ticket taller than its lines by
//   bPrinterHeight keeps that height with a "." at its end.
//
// The set-up window's samples are planned by the same rules: the sample receipt (planSampleReceipt)
// from fixed sample texts, its page ending 5 mm below the foot; the sample ticket
// (planSampleTicket) as the bar ticket of "產品名稱" with the option "選項", the second of three
// lines, queue number 1234, prints.
#include <functional>
#include <string>
#include <vector>

#include "sale/receipt_layout.h"
#include "sale/receipt_rows.h"
#include "sale/receipt_sale.h"

// The room the totals and the item table leave at the paper's right edge, and the furthest left
// a table moves to (mm).
inline constexpr double kReceiptRightMargin = 2;
inline constexpr double kReceiptLeftMargin = 2;
// The narrowest column that prints (mm): a column stored narrower is left out of the table.
inline constexpr double kReceiptMinColumn = 6;
// The room the employee, customer and discount lines keep left of the totals' labels beside them (mm).
inline constexpr double kReceiptGapBeforeLabels = 1;
// The least room between two texts side by side (mm): a total's label and its amount, a product
// number and its name, a name and its amount.
inline constexpr double kReceiptGapBetweenTexts = 0.5;
// How far the table's rules stand outside it, clear of the texts of its first and last rows (mm).
inline constexpr double kReceiptRuleGap = 0.4;

// A font of the layout, as a text of the plan uses it.
enum class PlanFontRole { Chinese, English, Title, Foot, Table, Totals, Wait, Name, Option, TicketFoot, Plain };
struct PlanFont {
  enum class Weight { AsStored, Bold, Regular };
  PlanFontRole role = PlanFontRole::Table;
  double points = 0;  // 0: the stored font's own size (Plain: 9 points)
  Weight weight = Weight::AsStored;
  bool operator==(const PlanFont&) const = default;
};

// Measures a code page 950 text in a font (mm): its width, and the height of one line.
struct TextMeasure {
  std::function<double(const PlanFont& font, const std::string& text)> width;
  std::function<double(const PlanFont& font)> lineHeight;
};

struct PlanBox {
  double left = 0, top = 0, width = 0, height = 0;
  double right() const { return left + width; }
  double bottom() const { return top + height; }
};

struct PlanText {
  enum class Kind {
    Head, Date, Header, Number, Name, Amount, TotalLabel, TotalAmount, Employee, Customer, Discount, TakeAway, Foot,
    Queue, Product, Option, TicketFoot
  };
  Kind kind = Kind::Head;
  std::string text;
  PlanFont font;
  PlanBox box;         // its room: a table cell, or the line's own extent
  double x = 0, y = 0; // where the text starts: the top-left corner of its line
};

struct PlanRule {
  double x1 = 0, x2 = 0, y = 0;  // a horizontal rule
};

struct PlanPicture {
  bool ticket = false;  // the ticket picture, else the receipt's
  double left = 0, top = 0;  // drawn at scale 0.5
};


// The item table's columns as they print.
struct ReceiptTableFit {
  double left = 0;                       // the table's left edge
  double id = 0, name = 0, amount = 0;   // column widths
  bool idShown = false, nameShown = false, amountShown = false;
  bool cut = false;                      // ends beyond the paper
  double right() const { return left + id + name + amount; }
};
// The least widths of the columns: their widest texts (header included) with the gaps between,
// and the widest single character of the name column; stored: the column widths as stored (mm).
struct ReceiptTableNeeds {
  double id = 0, name = 0, amount = 0;
};
ReceiptTableFit fitReceiptTable(double storedId, double storedName, double storedAmount, const ReceiptTableNeeds& needs,
                                double left, double paper);

struct PagePlan {
  double width = 0, height = 0;
  std::vector<PlanText> texts;
  std::vector<PlanRule> rules;
  std::vector<PlanPicture> pictures;
  bool cut = false;       // something prints beyond the paper's width (paper too narrow for it)
  ReceiptTableFit table;  // a receipt's item table as it prints
};

// A receipt to plan: the sale, its date as printed, and the screen it comes from.
struct ReceiptPrint {
  ReceiptSale sale;
  std::string dateText;  // code page 950
  ReceiptVariant variant = ReceiptVariant::Main;
};

PagePlan planReceipt(const ReceiptPrint& print, const ReceiptLayout& layout, const TextMeasure& measure);
PagePlan planSampleReceipt(const ReceiptLayout& layout, const TextMeasure& measure);
// The set-up window's note on the item table (UTF-8): how the table of a receipt prints, for the
// sample's texts, the widest of `numbers` (the product numbers a receipt may print) and the widest
// amount a sale screen takes ("-99,999.99" at two decimals). Empty when the table prints as stored
// (or the paper width is 0 or less); else "註: " and, joined by "; ", each column left out
// ("編號欄少於 6mm, 不印出", "貨名欄…", "金額欄…"), then how the shown ones print: "紙張太窄,
// 列印時表格右端被裁去" only when the sample's page is cut (PagePlan::cut, as its print decides);
// else "欄寬容不下內容, 列印時加寬" when a column widens for its texts, and "表格比紙張寬,
// 列印時貨名寬度收窄至30.2mm" when only the name column narrows, "…列印時各欄收窄" when another
// narrows too, "…列印時各欄收窄, 表格左移至0.5mm" when the table moves left. Where the widest texts
// would not fit the paper but the sample prints whole, these say how the sample's table prints.
// Every width named is in millimetres with one decimal.
std::string receiptTableNote(const ReceiptLayout& layout, const TextMeasure& measure,
                             const std::vector<std::string>& numbers = {});

struct PlannedJob {
  PrinterRole printer = PrinterRole::Cashier;  // whose stored printer it goes to
  std::string title;  // the job's name: "Receipt", "Cashier", "Kitchen", "Bar", "Ticket"
  PagePlan page;
};
std::vector<PlannedJob> planTickets(const ReceiptSale& sale, ReceiptVariant variant, const ReceiptLayout& layout,
                                    const TextMeasure& measure);
PagePlan planSampleTicket(const ReceiptLayout& layout, const TextMeasure& measure);

// Pixels at 96 per inch as millimetres.
inline double pxToMm(double px) { return px * 25.4 / 96.0; }
