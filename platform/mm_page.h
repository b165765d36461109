#pragma once
// MmPage: one page drawn in millimetres, recorded and replayed onto a preview or a printer.
//
// Contract:
// - Every position and size is in millimetres from the paper's top-left corner (x across,
//   y down). Callers that work in hundredths of a millimetre divide by 100 themselves.
// - The page records what is drawn on it (texts, text boxes, lines, pictures) in the order
//   drawn; clear() removes all of it and keeps the page size. The page size may change at any
//   time: it is typically fixed at the end, once the height of what was drawn is known.
// - The canvas font is a QFont whose point size is the printed size (a point is 25.4 / 72 mm
//   on every device) plus a colour; setFont() takes both, setFontSize() and setBold() change
//   only that aspect. Texts take the canvas font as it is when they are drawn.
// - textWidth() and textHeight() measure in the current canvas font, in millimetres, without
//   any device: the same page measures alike in a test, on screen and on paper.
// - A text's (x, y) is the top-left corner of its line box (the line's height is the font's
//   ascent plus descent).
// - A picture is drawn at its natural size (pixels at 96 per inch) times the scale.
// - render() draws the whole page onto a painter whose device has `dotsPerMm` dots per
//   millimetre and whose origin is the paper's top-left corner.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QString>
#include <vector>

class QPainter;

namespace qb {

class MmPage {
 public:
  MmPage();

  void clear();
  void setPageSize(double widthMm, double heightMm);
  double pageWidth() const { return width_; }
  double pageHeight() const { return height_; }

  // The canvas font.
  void setFont(const QFont& font, const QColor& color = Qt::black);
  void setFontSize(double points);
  void setBold(bool bold);
  const QFont& font() const { return font_; }
  const QColor& fontColor() const { return color_; }

  void textOut(double x, double y, const QString& text);
  double textWidth(const QString& text) const;
  double textHeight(const QString& text) const;
  // A text inside the rectangle, aligned by `align` (Qt::AlignLeft/Right/HCenter with
  // Qt::AlignTop/VCenter/Bottom); nothing outside the rectangle is drawn.
  void textBox(const QRectF& rectMm, const QString& text, Qt::Alignment align);
  void line(double x1, double y1, double x2, double y2, const QColor& pen = Qt::black);
  void picture(double x, double y, const QImage& image, double scale);

  void render(QPainter& painter, double dotsPerMm) const;

  // What the page holds, for previews and tests.
  struct Item {
    enum Kind { Text, TextBox, Line, Picture } kind = Text;
    QRectF rect;  // text: its line box; text box: the box; line: p1 to p2; picture: its place
    QString text;
    QFont font;   // point size = printed size
    QColor color;
    Qt::Alignment align;
    QImage image;
  };
  const std::vector<Item>& items() const { return items_; }
  // The texts of all text and text-box items, in the order drawn (tests).
  QStringList texts() const;

  // Millimetres per point.
  static constexpr double kMmPerPoint = 25.4 / 72.0;

 private:
  std::vector<Item> items_;
  double width_ = 210;
  double height_ = 297;
  QFont font_;
  QColor color_ = Qt::black;
};

}  // namespace qb
