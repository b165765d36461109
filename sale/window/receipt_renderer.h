#pragma once
// The receipt and ticket renderer: draws on a millimetre page (platform/mm_page.h) from a
// ReceiptLayout (sale/receipt_layout.h).
//
// - receiptFont/receiptColor turn a stored font and colour into what the page draws with
//   (細明體 becomes the program's Ming family; the size is the LOGFONT height at 96 pixels per
//   inch); applyFont() puts a chosen QFont back into a LogFont keeping every byte a QFont
//   lacks (it throws qb::UnstorableText for a face name that cannot be stored: the set-up
//   window refuses such a font first).
// - decodePicture(): the stored JPEG bytes as an image; bytes that do not decode give a null
//   image (counted as no picture).
// - ReceiptRenderer::layoutReceipt() draws the top of a receipt (picture, head lines: the Chinese
//   company name followed by a blank and the queue text, the name alone without one; title with
//   its void suffix, the item table with merging and cuts, date and sale-number lines), leaves
//   the page 600 mm high and the canvas in the table font at 10 points, and records
//   tableLeftMm, tableTopMm, tableBottomMm and tableRightMm.
// - The item table prints at the column widths printedColumnsMm() gives (fitReceiptColumns,
//   sale/receipt_rows.h), so that it ends inside the paper; tableRightMm() is its right edge as
//   printed. When that narrows the name column, the names (and option texts) are cut into rows
//   by charCount bytes as always and then wrapped to the narrowed column's measured width
//   (wrapReceiptRowNames), so that every character prints left of the amount column. A table
//   that fits prints at its stored widths, its names cut by bytes alone.
// - sampleReceipt() / sampleTicket() draw the set-up window's two samples; the sample receipt's
//   table is fitted to the paper like a printed one.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>
#include <QStringList>
#include <vector>

#include "model/log_font.h"
#include "platform/mm_page.h"
#include "sale/receipt_layout.h"
#include "sale/receipt_rows.h"
#include "sale/receipt_sale.h"

QFont receiptFont(const LogFont& font);
QColor receiptColor(int color);
// The colour value of a chosen colour: `previous` when it shows the same colour (so that a
// system colour stays one).
int receiptColorValue(const QColor& chosen, int previous);
void applyFont(const QFont& chosen, LogFont& font);
QImage decodePicture(const std::vector<unsigned char>& bytes);
// JPEG at quality 90.
std::vector<unsigned char> encodePicture(const QImage& image);

// The lines of a stored memo text (memoLines, sale/receipt_rows.h) as shown.
QStringList footLines(const std::string& foot);
// The page canvas in a stored font.
void setPageFont(qb::MmPage& page, const ReceiptFont& font);

// The item table's column widths as stored (pixels at 96 per inch), in millimetres.
ReceiptColumns receiptColumnsMm(const ReceiptLayout& layout);
// The widths they print at on the receipt paper (pageWidth) from tableLeft.
ReceiptColumns printedColumnsMm(const ReceiptLayout& layout);

class ReceiptRenderer {
 public:
  ReceiptRenderer(const ReceiptLayout& layout, qb::MmPage& page, QImage picture = {}, QImage ticketPicture = {})
      : layout_(layout),
        page_(page),
        picture_(std::move(picture)),
        ticketPicture_(std::move(ticketPicture)),
        columns_(printedColumnsMm(layout)) {}

  void layoutReceipt(const std::vector<ReceiptSaleLine>& lines, const QString& dateText, const QString& saleNumber,
                     const QString& queueText, bool voided);
  void sampleReceipt();
  void sampleTicket();

  // Where the last table lies, in millimetres.
  double tableLeftMm = 0;
  double tableTopMm = 0;
  double tableBottomMm = 0;
  double tableRightMm() const;

  const ReceiptLayout& layout() const { return layout_; }
  const QImage& ticketPicture() const { return ticketPicture_; }

 private:
  void headLines(const QString& queueText, bool voided, bool withQueue);
  // One head line at its place, moved left where it would end off the paper (receiptHeadLeft).
  void headLine(double left, double top, const QString& line);
  // The header and the item rows as printed (wrapped to a narrowed name column).
  std::vector<std::vector<QString>> tableTexts(const std::vector<ReceiptTableRow>& rows);
  void table(const std::vector<std::vector<QString>>& rows);

  const ReceiptLayout& layout_;
  qb::MmPage& page_;
  QImage picture_;
  QImage ticketPicture_;
  ReceiptColumns columns_;  // as printed
};

// Pixels at 96 per inch as millimetres.
inline double pxToMm(double px) { return px * 25.4 / 96.0; }
