/*
 * Builds a printable preview as lists of positioned items, one list per page: titles, free texts,
 * and one grid or table copied into a GridCopy. Setters store their input, and relayout rebuilds
 * pages_ in a fixed order. That order is: titles, then texts written before the grid (page 1),
 * then the grid flowing across pages, then later texts on the grid's last page, offset by the
 * grid's bottom. render paints one page's items at a given scale, with an optional footer. Sizes
 * are pixels at 96 per inch.
 */
#include "shell/preview_document.h"

#include "common/grid_table.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

#include "platform/language.h"
#include "platform/string_grid.h"

namespace {

double pointsOf(const QFont& f) {
  if (f.pointSizeF() > 0) return f.pointSizeF();
  // A 16-pixel font counts as 12 points; a font with neither a point size nor a pixel size counts
  // as 9 points.
  return f.pixelSize() > 0 ? f.pixelSize() * 72.0 / 96.0 : 9.0;
}

}  // namespace

// The paper starts as A4 in portrait, and clear leaves a single empty page.
PreviewDocument::PreviewDocument() : paper_(QPageSize::A4) { clear(); }

void PreviewDocument::clear() {
  titles_.reset();
  texts_.clear();
  grid_.reset();
  gridBottom_ = 0;
  gridLastPage_ = 1;
  // Keeping one empty page means texts always have a page 1 to go on.
  pages_.assign(1, {});
}

void PreviewDocument::setPaper(const QPageSize& size) {
  paper_ = size;
  relayout();
}

void PreviewDocument::setLandscape(bool on) {
  landscape_ = on;
  relayout();
}

double PreviewDocument::pageWidthMm() const {
  QSizeF s = paper_.size(QPageSize::Millimeter);
  // Landscape swaps the two sides, so A4 (210 x 297 mm) gives a width of 297 mm.
  return landscape_ ? s.height() : s.width();
}

double PreviewDocument::pageHeightMm() const {
  QSizeF s = paper_.size(QPageSize::Millimeter);
  return landscape_ ? s.width() : s.height();
}

double PreviewDocument::pageWidthPx() const { return mmToPx(pageWidthMm()); }
double PreviewDocument::pageHeightPx() const { return mmToPx(pageHeightMm()); }

QFont PreviewDocument::sized(const QFont& f, double points) const {
  QFont out = f;
  // Points become pixels at 96/72, rounded, with at least 1: 12 pt gives 16 px and 9 pt gives 12
  // px.
  out.setPixelSize(std::max(1, static_cast<int>(std::lround(points * 96.0 / 72.0))));
  return out;
}

double PreviewDocument::textWidth(const QString& text, double points) const {
  return QFontMetricsF(sized(canvasFont_, points)).horizontalAdvance(text);
}

void PreviewDocument::relayout() {
  // The order below matters: texts written after the grid need the gridBottom_ and gridLastPage_
  // that layoutGrid sets.
  pages_.assign(1, {});
  if (titles_) layoutTitles(*titles_);
  for (const CanvasText& t : texts_)
    if (!t.afterGrid) layoutText(t, 1);
  if (grid_) gridBottom_ = layoutGrid(*grid_);
  for (const CanvasText& t : texts_)
    if (t.afterGrid) layoutText(t, gridLastPage_);
}

void PreviewDocument::setTitles(const QString& title, const QString& caption, const QString& subtitle,
                                const QFont& font) {
  titles_ = Titles{title, caption, subtitle, font};
  relayout();
}

void PreviewDocument::layoutTitles(const Titles& t) {
  auto& page = pages_.front();
  const double width = pageWidthPx();
  auto centred = [&](const QString& text, double points, double y) {
    QFont f = sized(t.font, points);
    QFontMetricsF fm(f);
    double w = fm.horizontalAdvance(text);
    page.push_back(Item{Item::Text, QRectF((width - w) / 2, y, w + 1, fm.height()), text, f,
                        Qt::AlignLeft | Qt::AlignTop});
  };
  const bool hasCaption = !t.caption.trimmed().isEmpty();
  const bool hasSubtitle = !t.subtitle.trimmed().isEmpty();
  // Fixed tops of 50, 75 and 100 pixels, at 18, 14 and 12 points.
  centred(t.title, 18, 50);
  if (hasCaption) centred(t.caption, 14, 75);
  if (hasSubtitle) centred(t.subtitle, 12, 100);
  // The double rule lies at 80 and 85, or at 100 and 105 with a caption, or at 120 and 125 with
  // both a caption and a subtitle. It stops 50 pixels from each side of the page.
  double rule = hasCaption && hasSubtitle ? 120 : hasCaption ? 100 : 80;
  for (double y : {rule, rule + 5})
    page.push_back(Item{Item::Line, QRectF(QPointF(50, y), QPointF(width - 50, y)), QString(), QFont(), 0});
}

void PreviewDocument::textOut(double x, double y, const QString& text) {
  CanvasText t{x, y, text, canvasFont_, canvasPoints_, grid_.has_value()};
  // A text written after a grid is stored relative to the grid's bottom, so relayout can move it
  // with the grid. For example, with gridBottom_ at 600, y = 620 is stored as 20 and drawn at 620
  // on the grid's last page.
  if (t.afterGrid) t.y -= gridBottom_;
  texts_.push_back(t);
  layoutText(t, t.afterGrid ? gridLastPage_ : 1);
}

void PreviewDocument::layoutText(const CanvasText& t, int page) {
  QFont f = sized(t.font, t.points);
  QFontMetricsF fm(f);
  double y = t.afterGrid ? t.y + gridBottom_ : t.y;
  pages_.at(page - 1).push_back(
      Item{Item::Text, QRectF(t.x, y, fm.horizontalAdvance(t.text) + 1, fm.height()), t.text, f,
           Qt::AlignLeft | Qt::AlignTop});
}

int PreviewDocument::placeGrid(double x, double y, const qb::StringGrid& grid, int lastTextColumn,
                               const std::vector<int>& extraTextColumns) {
  GridCopy g;
  g.x = x;
  g.y = y;
  // A negative lastTextColumn makes every column text, which is drawn left-aligned.
  g.lastTextColumn = lastTextColumn < 0 ? grid.colCount() - 1 : lastTextColumn;
  g.extraTextColumns = extraTextColumns;
  for (int c = 0; c < grid.colCount(); ++c) {
    int w = grid.colWidth(c);
    // Only a narrow first column is dropped (width 0); placeTable drops any narrow column.
    g.colWidths.push_back(c == 0 && w < kNarrowColumn ? 0 : w);
  }
  for (int r = 0; r < grid.rowCount(); ++r) {
    g.rowHeights.push_back(grid.rowHeight(r));
    std::vector<QString> row;
    for (int c = 0; c < grid.colCount(); ++c) row.push_back(grid.cell(c, r));
    g.cells.push_back(std::move(row));
  }
  g.fixedRows = grid.fixedRows();
  g.font = grid.font();
  return place(std::move(g));
}

int PreviewDocument::placeTable(double x, double y, const qb::GridTable& table, int lastTextColumn,
                                const std::vector<int>& extraTextColumns, int rowHeight, const QFont& font) {
  GridCopy g;
  g.x = x;
  g.y = y;
  g.lastTextColumn = lastTextColumn < 0 ? table.columnCount() - 1 : lastTextColumn;
  g.extraTextColumns = extraTextColumns;
  for (int c = 0; c < table.columnCount(); ++c) {
    const int w = table.columnWidth(c);
    g.colWidths.push_back(w < kNarrowColumn ? 0 : w);
  }
  for (int r = 0; r < table.rowCount(); ++r) {
    // Every table row gets the same given height.
    g.rowHeights.push_back(rowHeight);
    std::vector<QString> row;
    for (const std::string& text : table.rowCells(r)) row.push_back(QString::fromStdString(text));
    g.cells.push_back(std::move(row));
  }
  g.fixedRows = table.titleRows();
  g.font = font;
  return place(std::move(g));
}

int PreviewDocument::place(GridCopy g) {
  // Placing a grid replaces any earlier one, so the document holds at most one grid.
  grid_ = std::move(g);
  // Texts written so far stay before the grid; lay the grid out on the pages as they are.
  gridBottom_ = layoutGrid(*grid_);
  return gridBottom_;
}

int PreviewDocument::layoutGrid(const GridCopy& g) {
  const double bottomLimit = pageHeightPx() - mmToPx(kMarginMm);
  const double continueAt = mmToPx(kContinuationTopMm);
  const QFont font = sized(g.font, pointsOf(g.font));
  const int cols = static_cast<int>(g.colWidths.size());
  const int rows = static_cast<int>(g.rowHeights.size());
  // The grid starts on the current last page, at g.y.
  int page = static_cast<int>(pages_.size()) - 1;
  double cy = g.y;
  double lastBottom = g.y;
  bool rowsOnPage = false;

  auto isText = [&](int c) {
    return c <= g.lastTextColumn ||
           std::find(g.extraTextColumns.begin(), g.extraTextColumns.end(), c) != g.extraTextColumns.end();
  };
  auto placeRow = [&](int r) {
    const double h = g.rowHeights[r];
    double cx = g.x;
    for (int c = 0; c < cols; ++c) {
      const double w = g.colWidths[c];
      if (w > 0 && h > 0 && !g.cells[r][c].isEmpty()) {
        QRectF rect(cx, cy, w, h);
        // Text columns are drawn top-left, inset by one pixel at the top; the other columns are
        // right-aligned and vertically centred.
        if (isText(c))
          pages_[page].push_back(Item{Item::Text, rect.adjusted(1, 1, -1, 0), g.cells[r][c], font,
                                      Qt::AlignLeft | Qt::AlignTop});
        else
          pages_[page].push_back(Item{Item::Text, rect.adjusted(1, 0, -1, 0), g.cells[r][c], font,
                                      Qt::AlignRight | Qt::AlignVCenter});
      }
      cx += w;
    }
    cy += h;
    lastBottom = cy;
  };

  for (int r = 0; r < rows; ++r) {
    // A page break happens only after at least one row is on the page, so a row taller than the
    // page is still placed. Each new page starts at continueAt and repeats the fixed title rows
    // before the row that did not fit.
    if (rowsOnPage && cy + g.rowHeights[r] > bottomLimit) {
      pages_.emplace_back();
      ++page;
      cy = continueAt;
      for (int f = 0; f < g.fixedRows && f < rows; ++f) placeRow(f);
    }
    placeRow(r);
    rowsOnPage = true;
  }
  gridLastPage_ = page + 1;
  // The value is the bottom edge on the grid's last page, truncated to int.
  return static_cast<int>(lastBottom);
}

void PreviewDocument::render(QPainter& p, int page, double scale, const QDateTime& printTime) const {
  // A page number outside 1..pageCount draws nothing.
  if (page < 1 || page > pageCount()) return;
  p.save();
  p.scale(scale, scale);
  p.setPen(QPen(Qt::black, 1));
  for (const Item& it : pages_[page - 1]) {
    if (it.kind == Item::Line) {
      p.drawLine(it.rect.topLeft(), it.rect.bottomRight());
      continue;
    }
    p.save();
    // Each text is clipped to its rectangle, so a cell's text cannot spill into its neighbours.
    p.setClipRect(it.rect);
    p.setFont(it.font);
    p.drawText(it.rect, it.align, it.text);
    p.restore();
  }
  if (footerEnabled_) {
    QString text = footerText_;
    text.replace(QLatin1String("{NUMPAGES}"), QString::number(pageCount()));
    text.replace(QLatin1String("{PAGE}"), QString::number(page));
    text.replace(QLatin1String("{DATE}"), printTime.date().toString(qb::shortDateFormat()));
    text.replace(QLatin1String("{TIME}"), printTime.time().toString(QStringLiteral("HH:mm")));
    QFont f = sized(canvasFont_, 9);
    p.setFont(f);
    // The footer box spans the page width and sits just above the bottom margin. It is one line
    // high, in the canvas font at 9 points.
    QRectF box(0, pageHeightPx() - mmToPx(kMarginMm) - QFontMetricsF(f).height(), pageWidthPx(),
               QFontMetricsF(f).height());
    p.drawText(box, Qt::AlignHCenter | Qt::AlignVCenter, text);
  }
  p.restore();
}
