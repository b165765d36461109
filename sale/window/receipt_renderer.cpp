/*
 * Turns the stored receipt fonts and colours into Qt fonts and colours and back for the font
 * question, decodes and encodes the stored pictures as JPEG, and draws a PagePlan onto an MmPage.
 * pageMeasure hands the planner width and line-height functions measured by an MmPage set in the
 * same fonts drawPlan uses, so a planned position matches the drawn text. drawPlan clears the
 * page, sizes it, then draws pictures, rules and texts in that order, each text in its own plan
 * font.
 */
#include "sale/window/receipt_renderer.h"

#include <QBuffer>
#include <QImageWriter>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>

#include "platform/cp950.h"
#include "platform/fonts.h"

namespace {

QString text(const std::string& cp950) { return qb::fromCp950(cp950); }

// An empty face and the four Ming names all map to the platform's Ming family.
bool isMingFace(const QString& face) {
  return face.isEmpty() || face == QStringLiteral("細明體") || face == QStringLiteral("新細明體") ||
         face.compare(QStringLiteral("MingLiU"), Qt::CaseInsensitive) == 0 ||
         face.compare(QStringLiteral("PMingLiU"), Qt::CaseInsensitive) == 0;
}

}  // namespace

QFont receiptFont(const LogFont& lf) {
  const QString face = text(lf.faceName);
  QFont f(isMingFace(face) ? qb::mingFamily() : face);
  // A height of 0 counts as 16 pixels and the sign is dropped; pixels become points at 96 per
  // inch, so 16 px gives 12 pt.
  const double px = lf.height == 0 ? 16 : std::abs(static_cast<double>(lf.height));
  f.setPointSizeF(px * 72.0 / 96.0);
  // A weight of 0 counts as 400, and any weight is clamped into 100..900.
  f.setWeight(static_cast<QFont::Weight>(std::clamp(lf.weight == 0 ? 400 : lf.weight, 100, 900)));
  f.setItalic(lf.italic);
  f.setUnderline(lf.underline);
  f.setStrikeOut(lf.strikeOut);
  return f;
}

QColor receiptColor(int color) {
  const auto c = static_cast<unsigned>(color);
  // A value whose top byte is 0x80 holds a system colour index in its low byte: 5 and 15 are
  // mapped, every other index draws black.
  if ((c & 0xFF000000u) == 0x80000000u) {
    switch (c & 0xFFu) {
      case 5: return Qt::white;                 // window
      case 15: return QColor(0xF0, 0xF0, 0xF0);  // button face
      default: return Qt::black;                // window text and the other text colours
    }
  }
  // Otherwise the low byte is red, the next green, the next blue: 0x0000FF is pure red.
  return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

int receiptColorValue(const QColor& chosen, int previous) {
  // An unchanged colour keeps the stored value, so a system colour such as 0x80000005 survives a
  // dialog left on white.
  if (chosen.rgb() == receiptColor(previous).rgb()) return previous;
  return chosen.red() | (chosen.green() << 8) | (chosen.blue() << 16);
}

qb::FontChoice fontChoice(const ReceiptFont& f) {
  const LogFont& lf = f.font;
  qb::FontChoice c;
  c.face = lf.faceName.empty() ? QStringLiteral("細明體") : text(lf.faceName);
  const long long height = std::llabs(static_cast<long long>(lf.height));
  // A height beyond int's range is clamped rather than overflowing the cast.
  c.pixels = height == 0 ? 16 : static_cast<int>(std::min<long long>(height, std::numeric_limits<int>::max()));
  c.bold = lf.weight >= LogFont::kBold;  // as the page draws it: a face of one style is made bold from 700
  c.italic = lf.italic;
  c.underline = lf.underline;
  c.strikeOut = lf.strikeOut;
  c.color = receiptColor(f.color);
  return c;
}

void applyFontChoice(const qb::FontChoice& opened, const qb::FontChoice& chosen, ReceiptFont& f) {
  LogFont& lf = f.font;
  // Only the fields changed in the dialog are written; the others keep their stored values.
  if (chosen.face != opened.face) {
    std::string face = qb::toCp950(chosen.face);
    // A face longer than 31 bytes is cut at the boundary cp950Boundary gives, so no two-byte
    // character is split.
    if (face.size() > 31) face.resize(qb::cp950Boundary(face, 31));
    lf.faceName = face;
  }
  // A positive height is the cell's, a negative one (and 0, the default) the character's.
  if (chosen.pixels != opened.pixels) lf.height = lf.height > 0 ? chosen.pixels : -chosen.pixels;
  if (chosen.bold != opened.bold) lf.weight = chosen.bold ? LogFont::kBold : LogFont::kRegular;
  if (chosen.italic != opened.italic) lf.italic = chosen.italic;
  if (chosen.underline != opened.underline) lf.underline = chosen.underline;
  if (chosen.strikeOut != opened.strikeOut) lf.strikeOut = chosen.strikeOut;
  if (chosen.color != opened.color) f.color = receiptColorValue(chosen.color, f.color);
}

QImage decodePicture(const std::vector<unsigned char>& bytes) {
  if (bytes.empty()) return {};
  QImage image;
  // Only JPEG is tried; data that fails to load gives a null image, as empty bytes do.
  if (!image.loadFromData(bytes.data(), static_cast<int>(bytes.size()), "JPG")) return {};
  return image;
}

std::vector<unsigned char> encodePicture(const QImage& image) {
  if (image.isNull()) return {};
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "JPG");
  writer.setQuality(90);
  writer.setOptimizedWrite(false);
  writer.setProgressiveScanWrite(false);
  // A null image or a failed write gives no bytes.
  if (!writer.write(image.convertToFormat(QImage::Format_RGB32))) return {};
  return std::vector<unsigned char>(data.begin(), data.end());
}

namespace {

const ReceiptFont* storedFont(const ReceiptLayout& l, PlanFontRole role) {
  switch (role) {
    case PlanFontRole::Chinese: return &l.chineseFont;
    case PlanFontRole::English: return &l.englishFont;
    case PlanFontRole::Title: return &l.titleFont;
    case PlanFontRole::Foot: return &l.footFont;
    case PlanFontRole::Table: return &l.tableFont;
    case PlanFontRole::Totals: return &l.receiveFont;
    case PlanFontRole::Wait: return &l.waitFont;
    case PlanFontRole::Name: return &l.nameFont;
    case PlanFontRole::Option: return &l.optionFont;
    case PlanFontRole::TicketFoot: return &l.bFootFont;
    // Plain has no stored font; planFont then uses the Ming family at 9 pt in black.
    case PlanFontRole::Plain: return nullptr;
  }
  return nullptr;
}

void usePlanFont(qb::MmPage& page, const ReceiptLayout& l, const PlanFont& f) {
  QColor color;
  const QFont font = planFont(l, f, &color);
  page.setFont(font, color);
}

}  // namespace

QFont planFont(const ReceiptLayout& l, const PlanFont& f, QColor* color) {
  const ReceiptFont* stored = storedFont(l, f.role);
  QFont font = stored ? receiptFont(stored->font) : QFont(qb::mingFamily());
  if (!stored) font.setPointSizeF(9);
  if (color) *color = stored ? receiptColor(stored->color) : QColor(Qt::black);
  // The plan's point size and weight override the stored ones; a weight that is neither Bold nor
  // Regular leaves the stored weight.
  if (f.points > 0) font.setPointSizeF(f.points);
  if (f.weight == PlanFont::Weight::Bold) font.setBold(true);
  if (f.weight == PlanFont::Weight::Regular) font.setBold(false);
  return font;
}

TextMeasure pageMeasure(const ReceiptLayout& layout) {
  // Measured as the page draws: by a page in the same font.
  auto page = std::make_shared<qb::MmPage>();
  // The layout is copied, so the measure does not depend on the caller's layout living on.
  auto fonts = std::make_shared<const ReceiptLayout>(layout);
  TextMeasure m;
  m.width = [page, fonts](const PlanFont& f, const std::string& t) {
    usePlanFont(*page, *fonts, f);
    return page->textWidth(text(t));
  };
  m.lineHeight = [page, fonts](const PlanFont& f) {
    usePlanFont(*page, *fonts, f);
    // A line's height is the height of "X" in that font.
    return page->textHeight(QStringLiteral("X"));
  };
  return m;
}

void drawPlan(const PagePlan& plan, const ReceiptLayout& l, qb::MmPage& page, const QImage& picture,
              const QImage& ticketPicture) {
  page.clear();
  page.setPageSize(plan.width, plan.height);
  for (const PlanPicture& p : plan.pictures) {
    const QImage& image = p.ticket ? ticketPicture : picture;
    // A picture whose image is null is skipped and leaves its place empty.
    if (!image.isNull()) page.picture(p.left, p.top, image, 0.5);
  }
  for (const PlanRule& r : plan.rules) page.line(r.x1, r.y, r.x2, r.y);
  for (const PlanText& t : plan.texts) {
    // The font is set again before every text, since neighbouring texts may use different fonts.
    usePlanFont(page, l, t.font);
    page.textOut(t.x, t.y, text(t.text));
  }
}
