#pragma once
// PreviewDocument: the pages of the print preview.
//
// Contract:
// - Positions are in 1/96 inch from the paper's top-left corner ("pixels"); the paper is
//   given in millimetres. Text sizes are in points; a point size p is drawn p * 96 / 72
//   pixels high on every device, so that pages look alike on screen and on paper.
// - The document records what is put on it: the title block, text written before the
//   grid, the grid, and text written after it (its y relative to the grid's bottom).
//   Changing the paper lays everything out again on the new pages: texts after the grid
//   move with the grid's new bottom and stay on the grid's last page.
// - placeGrid lays a string grid out from (x, y): column 0 narrower than 5 pixels is
//   left out (width 0); the fixed rows are repeated at the top of every further page;
//   a row that would cross the bottom margin (5 mm) starts a new page whose grid begins
//   15 mm below the top; every page holds at least one row. Columns 0 .. lastTextColumn
//   and the columns in extraTextColumns are text (left, top); the others amounts (right
//   aligned, vertically centred). No cell borders are drawn. Returns the bottom of the
//   last row in pixels (truncated); a grid of no rows gives y.
// - Pages are numbered from 1; there is always at least one page.
// - render draws one page at `scale` device pixels per pixel of the page, with the
//   footer (when on) filled in: "{NUMPAGES}", "{PAGE}", "{DATE}", "{TIME}".
#include <QDateTime>
#include <QFont>
#include <QPageSize>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class QPainter;
namespace qb {
class StringGrid;
class GridTable;
}

class PreviewDocument {
 public:
  static constexpr double kMarginMm = 5.0;          // every side
  static constexpr double kContinuationTopMm = 15.0;  // where the grid goes on, on a new page
  static constexpr int kNarrowColumn = 5;           // pixels: narrower column 0 is hidden

  PreviewDocument();

  // Paper as seen on the page (orientation applied).
  void setPaper(const QPageSize& size);
  const QPageSize& paper() const { return paper_; }
  void setLandscape(bool on);
  bool landscape() const { return landscape_; }
  double pageWidthMm() const;
  double pageHeightMm() const;
  double pageWidthPx() const;
  double pageHeightPx() const;
  static double mmToPx(double mm) { return mm * 96.0 / 25.4; }

  // Removes everything recorded.
  void clear();
  int pageCount() const { return static_cast<int>(pages_.size()); }

  // The title block of page 1 (see the print preview window for the layout).
  void setTitles(const QString& title, const QString& caption, const QString& subtitle, const QFont& font);
  // Text left-aligned at (x, y) on the page the next text goes to: page 1 before the
  // grid, the grid's last page after it. The size is the current canvas size.
  void setCanvasFontSize(double points) { canvasPoints_ = points; }
  void setCanvasFont(const QFont& f) { canvasFont_ = f; }
  void textOut(double x, double y, const QString& text);
  double textWidth(const QString& text, double points) const;

  int placeGrid(double x, double y, const qb::StringGrid& grid, int lastTextColumn, const std::vector<int>& extraTextColumns);
  // placeGrid for a plain table: its title rows are the fixed rows, every row is `rowHeight`
  // pixels high in `font`, and every column narrower than kNarrowColumn is left out.
  int placeTable(double x, double y, const qb::GridTable& table, int lastTextColumn,
                 const std::vector<int>& extraTextColumns, int rowHeight, const QFont& font);
  bool hasGrid() const { return grid_.has_value(); }
  int gridBottom() const { return gridBottom_; }

  void setFooterEnabled(bool on) { footerEnabled_ = on; }
  bool footerEnabled() const { return footerEnabled_; }
  void setFooterText(const QString& text) { footerText_ = text; }
  const QString& footerText() const { return footerText_; }

  void render(QPainter& p, int page, double scale, const QDateTime& printTime = QDateTime()) const;

  // What a page holds, for the tests and the window.
  struct Item {
    enum Kind { Text, Line } kind = Text;
    QRectF rect;   // text: its box; line: from topLeft to bottomRight
    QString text;
    QFont font;    // pixel size set
    int align = 0;  // Qt alignment flags
  };
  const std::vector<Item>& items(int page) const { return pages_.at(page - 1); }

 private:
  struct Titles {
    QString title, caption, subtitle;
    QFont font;
  };
  struct CanvasText {
    double x, y;  // y relative to the grid's bottom when afterGrid
    QString text;
    QFont font;
    double points;
    bool afterGrid;
  };
  struct GridCopy {
    double x, y;
    int lastTextColumn;
    std::vector<int> extraTextColumns;
    std::vector<int> colWidths;
    std::vector<int> rowHeights;
    std::vector<std::vector<QString>> cells;
    int fixedRows;
    QFont font;
  };

  int place(GridCopy g);
  void relayout();
  void layoutTitles(const Titles& t);
  void layoutText(const CanvasText& t, int page);
  int layoutGrid(const GridCopy& g);
  QFont sized(const QFont& f, double points) const;
  std::vector<Item>& lastPage() { return pages_.back(); }

  QPageSize paper_;
  bool landscape_ = false;
  std::vector<std::vector<Item>> pages_;
  std::optional<Titles> titles_;
  std::vector<CanvasText> texts_;
  std::optional<GridCopy> grid_;
  int gridBottom_ = 0;
  int gridLastPage_ = 1;
  QFont canvasFont_;
  double canvasPoints_ = 9;
  bool footerEnabled_ = false;
  QString footerText_;
};
