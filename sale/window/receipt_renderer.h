#pragma once
// The receipt and ticket renderer: draws on a millimetre page (platform/mm_page.h) from a
// ReceiptLayout (sale/receipt_layout.h).
//
// - receiptFont/receiptColor turn a stored font and colour into what the page draws with
//   (細明體 becomes the program's Ming family; the size is the LOGFONT height at 96 pixels per
//   inch); fontChoice()/applyFontChoice() take a stored font to the font dialog and back, so
//   that what the owner did not change stays as stored (applyFontChoice throws
//   qb::UnstorableText for a face name that cannot be stored: the set-up window refuses such a
//   font first).
// - decodePicture(): the stored JPEG bytes as an image; bytes that do not decode give a null
//   image (counted as no picture).
// - pageMeasure(): how a page measures the texts of a plan (sale/receipt_plan.h) in the layout's
//   fonts: the plan is built from these widths, so the page draws each text exactly in its box.
// - drawPlan(): draws a plan onto a page (cleared first, then sized as the plan): each text in
//   its font at its place, the table's rules, and the pictures (the receipt's or the ticket's, at
//   scale 0.5; a null one is left out). It decides nothing of its own.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>
#include <vector>

#include "model/log_font.h"
#include "platform/mm_page.h"
#include "platform/seam.h"
#include "sale/receipt_layout.h"
#include "sale/receipt_plan.h"
#include "sale/receipt_sale.h"

QFont receiptFont(const LogFont& font);
QColor receiptColor(int color);
// The colour value of a chosen colour: `previous` when it shows the same colour (so that a
// system colour stays one).
int receiptColorValue(const QColor& chosen, int previous);
// The font dialog's view of a stored font and colour: the face by its stored name (細明體 for
// none), the height in pixels (16 for 0), bold from a weight of 700 up (as it prints).
qb::FontChoice fontChoice(const ReceiptFont& font);
// Puts into `font` what differs between the choice the dialog opened with and the chosen one,
// attribute by attribute: a new face (cut to 31 bytes on a character), a new height with the
// stored sign, bold as 700 and regular as 400, a new colour; every other byte stays.
void applyFontChoice(const qb::FontChoice& opened, const qb::FontChoice& chosen, ReceiptFont& font);
QImage decodePicture(const std::vector<unsigned char>& bytes);
// JPEG at quality 90.
std::vector<unsigned char> encodePicture(const QImage& image);

// The font and colour a text of a plan prints in.
QFont planFont(const ReceiptLayout& layout, const PlanFont& font, QColor* color = nullptr);
TextMeasure pageMeasure(const ReceiptLayout& layout);
void drawPlan(const PagePlan& plan, const ReceiptLayout& layout, qb::MmPage& page, const QImage& picture = {},
              const QImage& ticketPicture = {});
