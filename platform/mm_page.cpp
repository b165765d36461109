#include "platform/mm_page.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QPaintEngine>
#include <QPainter>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <vector>

namespace qb {

namespace {

// Drawing and measuring share one scale: a font is sized in these units per millimetre, so
// the widths a caller measures are the widths drawn on any device.
constexpr double kUnitsPerMm = 40.0;

double pointsOf(const QFont& f) { return f.pointSizeF() > 0 ? f.pointSizeF() : 9.0; }

QFont unitFont(const QFont& f) {
  QFont u = f;
  u.setPixelSize(std::max(1, static_cast<int>(std::lround(pointsOf(f) * MmPage::kMmPerPoint * kUnitsPerMm))));
  u.setHintingPreference(QFont::PreferNoHinting);
  u.setStyleStrategy(QFont::StyleStrategy(QFont::PreferOutline | QFont::NoSubpixelAntialias));
  return u;
}

// Qt draws a face of one style bold by widening its glyphs: in a PDF at every size, on other
// devices only for fonts under 64 pixels, which a page's fonts (sized in units) are not. There
// the text is struck over again, in steps of at most half a dot, up to a 24th of the font's
// size to the right, as the glyphs widen under 64 pixels. The offsets, in units, a text is
// drawn at (just 0 when the device or the face draws the bold itself).
std::vector<double> strikeOffsets(const QFont& unit, const QPainter& p, double dotsPerMm) {
  if (unit.weight() < QFont::Bold || unit.pixelSize() < 64) return {0};
  if (p.paintEngine() && p.paintEngine()->type() == QPaintEngine::Pdf) return {0};
  const QFontInfo face(unit);
  if (QFontDatabase::weight(face.family(), face.styleName()) >= QFont::DemiBold) return {0};
  const double widen = unit.pixelSize() / 24.0;
  const int steps = std::max(1, static_cast<int>(std::ceil(widen * dotsPerMm / kUnitsPerMm / 0.5)));
  std::vector<double> offsets;
  for (int i = 0; i <= steps; ++i) offsets.push_back(widen * i / steps);
  return offsets;
}

QRectF unitRect(const QRectF& mm) {
  return QRectF(mm.x() * kUnitsPerMm, mm.y() * kUnitsPerMm, mm.width() * kUnitsPerMm, mm.height() * kUnitsPerMm);
}

}  // namespace

MmPage::MmPage() { font_.setPointSizeF(9); }

void MmPage::clear() { items_.clear(); }

void MmPage::setPageSize(double widthMm, double heightMm) {
  width_ = std::max(0.0, widthMm);
  height_ = std::max(0.0, heightMm);
}

void MmPage::setFont(const QFont& font, const QColor& color) {
  font_ = font;
  if (font_.pointSizeF() <= 0) font_.setPointSizeF(9);
  color_ = color;
}

void MmPage::setFontSize(double points) {
  if (points > 0) font_.setPointSizeF(points);
}

void MmPage::setBold(bool bold) { font_.setBold(bold); }

void MmPage::textOut(double x, double y, const QString& text) {
  Item it;
  it.kind = Item::Text;
  it.rect = QRectF(x, y, textWidth(text), textHeight(text));
  it.text = text;
  it.font = font_;
  it.color = color_;
  it.align = Qt::AlignLeft | Qt::AlignTop;
  items_.push_back(std::move(it));
}

double MmPage::textWidth(const QString& text) const {
  return QFontMetricsF(unitFont(font_)).horizontalAdvance(text) / kUnitsPerMm;
}

double MmPage::textHeight(const QString&) const { return QFontMetricsF(unitFont(font_)).height() / kUnitsPerMm; }

void MmPage::textBox(const QRectF& rectMm, const QString& text, Qt::Alignment align) {
  Item it;
  it.kind = Item::TextBox;
  it.rect = rectMm;
  it.text = text;
  it.font = font_;
  it.color = color_;
  it.align = align;
  items_.push_back(std::move(it));
}

void MmPage::line(double x1, double y1, double x2, double y2, const QColor& pen) {
  Item it;
  it.kind = Item::Line;
  it.rect = QRectF(QPointF(x1, y1), QPointF(x2, y2));
  it.color = pen;
  items_.push_back(std::move(it));
}

void MmPage::picture(double x, double y, const QImage& image, double scale) {
  if (image.isNull()) return;
  Item it;
  it.kind = Item::Picture;
  const double mmPerPixel = 25.4 / 96.0;
  it.rect = QRectF(x, y, image.width() * mmPerPixel * scale, image.height() * mmPerPixel * scale);
  it.image = image;
  items_.push_back(std::move(it));
}

QStringList MmPage::texts() const {
  QStringList out;
  for (const Item& it : items_)
    if (it.kind == Item::Text || it.kind == Item::TextBox) out << it.text;
  return out;
}

void MmPage::render(QPainter& p, double dotsPerMm) const {
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setRenderHint(QPainter::TextAntialiasing, true);
  p.setRenderHint(QPainter::SmoothPixmapTransform, true);
  p.scale(dotsPerMm / kUnitsPerMm, dotsPerMm / kUnitsPerMm);
  for (const Item& it : items_) {
    switch (it.kind) {
      case Item::Text: {
        const QFont f = unitFont(it.font);
        p.setFont(f);
        p.setPen(it.color);
        const QFontMetricsF fm(f);
        for (double dx : strikeOffsets(f, p, dotsPerMm))
          p.drawText(QPointF(it.rect.x() * kUnitsPerMm + dx, it.rect.y() * kUnitsPerMm + fm.ascent()), it.text);
        break;
      }
      case Item::TextBox: {
        const QFont f = unitFont(it.font);
        p.setFont(f);
        p.setPen(it.color);
        const QRectF r = unitRect(it.rect);
        p.save();
        p.setClipRect(r);
        for (double dx : strikeOffsets(f, p, dotsPerMm))
          p.drawText(r.translated(dx, 0), static_cast<int>(it.align) | Qt::TextSingleLine, it.text);
        p.restore();
        break;
      }
      case Item::Line: {
        QPen pen(it.color);
        pen.setWidthF(0.2 * kUnitsPerMm);  // a hairline of 0.2 mm
        p.setPen(pen);
        p.drawLine(QPointF(it.rect.topLeft() * kUnitsPerMm), QPointF(it.rect.bottomRight() * kUnitsPerMm));
        break;
      }
      case Item::Picture:
        p.drawImage(unitRect(it.rect), it.image);
        break;
    }
  }
  p.restore();
}

}  // namespace qb
