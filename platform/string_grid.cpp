/*
 * Implements a scrolling grid of text cells with fixed title rows and columns, a rectangular or
 * several-row selection, column sorting and drag-resizing of columns. Texts live in cells_, which
 * only grows; colWidths_ and rowHeights_ hold -1 for the default size, and colLefts_ and rowTops_
 * are running sums that geometryChanged rebuilds after size or count changes. Painting, hit
 * testing and scrolling all read those sums, so they must be current before paintEvent or cellAt
 * runs. The count, fixed-line and selection setters call clampSelection, which keeps the selection
 * on non-fixed cells inside the counts.
 */
#include "platform/string_grid.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QScrollBar>
#include <algorithm>
#include <numeric>
#include <optional>

namespace qb {

namespace {

constexpr int kSizingSlack = 3;  // pixels either side of a column border that grab it

// A text that reads as a number once its commas are removed, or nothing.
std::optional<double> sortNumber(const QString& text) {
  QString t = text.trimmed();
  // Every comma goes, not only thousands separators: "1,234.5" reads 1234.5 and "1,2" reads 12.
  t.remove(QLatin1Char(','));
  // A blank cell is no number, so it sorts among the texts.
  if (t.isEmpty()) return std::nullopt;
  bool ok = false;
  double v = t.toDouble(&ok);
  if (!ok) return std::nullopt;
  return v;
}

}  // namespace

StringGrid::StringGrid(QWidget* parent) : QAbstractScrollArea(parent) {
  fixedColor_ = palette().color(QPalette::Button);
  setFocusPolicy(Qt::StrongFocus);
  // Tracking delivers moves without a pressed button, so mouseMoveEvent can show the sizing cursor
  // over a title border.
  viewport()->setMouseTracking(true);
  // colLefts_ and rowTops_ must exist before any paint or hit test, since colLeft and rowTop index
  // them directly.
  ensureStorage(colCount_, rowCount_);
  geometryChanged();
}

StringGrid::~StringGrid() = default;

// Only grows: lowering a count never frees texts or sizes, which is what lets a shrunk grid bring
// old rows back. New width and height slots hold -1, meaning the default.
void StringGrid::ensureStorage(int cols, int rows) {
  // Every stored row is at least storageCols_ wide.
  if (cols > storageCols_) {
    for (auto& r : cells_) r.resize(cols);
    storageCols_ = cols;
  }
  if (static_cast<int>(cells_.size()) < rows) {
    size_t old = cells_.size();
    cells_.resize(rows);
    for (size_t i = old; i < cells_.size(); ++i) cells_[i].resize(storageCols_);
  }
  if (static_cast<int>(colWidths_.size()) < cols) colWidths_.resize(cols, -1);
  if (static_cast<int>(rowHeights_.size()) < rows) rowHeights_.resize(rows, -1);
}

void StringGrid::setColCount(int n) {
  n = std::max(n, 1);
  if (n == colCount_) return;
  colCount_ = n;
  ensureStorage(colCount_, rowCount_);
  // Fixed columns are cut so at least one column scrolls: 3 columns with 3 fixed become 2 fixed.
  if (fixedCols_ >= colCount_) fixedCols_ = colCount_ - 1;
  clampSelection();
  geometryChanged();
  viewport()->update();
}

void StringGrid::setRowCount(int n) {
  n = std::max(n, 1);
  if (n == rowCount_) return;
  const int old = rowCount_;
  rowCount_ = n;
  ensureStorage(colCount_, rowCount_);
  if (fixedRows_ >= rowCount_) fixedRows_ = rowCount_ - 1;
  clampSelection();
  // New rows start unmarked; shrinking drops the flags of the removed rows.
  if (multiRowSelect_) marked_.resize(static_cast<size_t>(rowCount_), 0);
  // rowTops_ sized old + 1 means the sums still match the old count, so only the new rows are
  // summed: from 3 to 5 rows, tops[4] = tops[3] + height of row 3 and tops[5] = tops[4] + height
  // of row 4. colLefts_ needs nothing since the column count did not change.
  if (n > old && static_cast<int>(rowTops_.size()) == old + 1) {
    // Growing (a list being filled row by row): extend the running heights only.
    rowTops_.resize(n + 1);
    for (int r = old; r < n; ++r) rowTops_[r + 1] = rowTops_[r] + rowHeight(r);
    updateScrollBars();
  } else {
    geometryChanged();
  }
  viewport()->update();
}

void StringGrid::setFixedRows(int n) {
  // One data row always remains: asking for 10 fixed rows on a 4-row grid gives 3.
  fixedRows_ = std::clamp(n, 0, rowCount_ - 1);
  clampSelection();
  geometryChanged();
  viewport()->update();
}

void StringGrid::setFixedCols(int n) {
  fixedCols_ = std::clamp(n, 0, colCount_ - 1);
  clampSelection();
  geometryChanged();
  viewport()->update();
}

QString StringGrid::cell(int col, int row) const {
  // Rows and columns past the counts but still stored return their kept text; anything beyond
  // storage reads empty.
  if (row < 0 || col < 0 || row >= static_cast<int>(cells_.size())) return QString();
  const auto& r = cells_[row];
  return col < static_cast<int>(r.size()) ? r[col] : QString();
}

void StringGrid::setCell(int col, int row, const QString& text) {
  if (row < 0 || col < 0) return;
  // Storage grows to take the cell but the counts stay, so a cell outside them is kept but not
  // drawn until the counts reach it.
  ensureStorage(std::max(col + 1, colCount_), std::max(row + 1, rowCount_));
  cells_[row][col] = text;
  viewport()->update();
}

QStringList StringGrid::rowTexts(int row) const {
  QStringList out;
  for (int c = 0; c < colCount_; ++c) out << cell(c, row);
  return out;
}

int StringGrid::appendRow(const QStringList& texts) {
  int r = rowCount_;
  setRowCount(rowCount_ + 1);
  auto& cells = cells_[r];
  // The row may still hold texts from before an earlier shrink, so every stored column is emptied
  // first; texts past colCount_ are stored but not shown.
  for (auto& c : cells) c.clear();
  for (int c = 0; c < texts.size(); ++c) setCell(c, r, texts[c]);
  return r;
}

void StringGrid::setDefaultColWidth(int w) {
  // Columns with their own width keep it; only columns at -1 follow the new default.
  defaultColWidth_ = std::max(w, 0);
  geometryChanged();
  viewport()->update();
}

int StringGrid::colWidth(int col) const {
  // -1 (never set) and columns beyond the stored sizes use the default width.
  if (col < 0 || col >= static_cast<int>(colWidths_.size()) || colWidths_[col] < 0) return defaultColWidth_;
  return colWidths_[col];
}

void StringGrid::setColWidth(int col, int width) {
  if (col < 0) return;
  ensureStorage(std::max(col + 1, colCount_), rowCount_);
  // A width of 0 hides the column: spanAt never reports it and paintEvent skips it.
  colWidths_[col] = std::max(width, 0);
  geometryChanged();
  viewport()->update();
}

int StringGrid::totalColWidth() const {
  int sum = 0;
  for (int c = 0; c < colCount_; ++c) sum += colWidth(c);
  return sum;
}

void StringGrid::setDefaultRowHeight(int h) {
  defaultRowHeight_ = std::max(h, 1);
  // Unlike setDefaultColWidth, this drops every row's own height, so all rows take the new
  // default.
  std::fill(rowHeights_.begin(), rowHeights_.end(), -1);
  geometryChanged();
  viewport()->update();
}

int StringGrid::rowHeight(int row) const {
  if (row < 0 || row >= static_cast<int>(rowHeights_.size()) || rowHeights_[row] < 0) return defaultRowHeight_;
  return rowHeights_[row];
}

void StringGrid::setRowHeight(int row, int height) {
  if (row < 0) return;
  ensureStorage(colCount_, std::max(row + 1, rowCount_));
  rowHeights_[row] = std::max(height, 0);
  geometryChanged();
  viewport()->update();
}

void StringGrid::setRowSelect(bool on) {
  rowSelect_ = on;
  clampSelection();
  viewport()->update();
}

void StringGrid::setColSizing(bool on) { colSizing_ = on; }
void StringGrid::setTitleSort(bool on) {
  titleSort_ = on;
  viewport()->update();
}

void StringGrid::setFixedColor(const QColor& c) {
  fixedColor_ = c;
  viewport()->update();
}

void StringGrid::setDrawCellHook(DrawCellHook hook) {
  drawCell_ = std::move(hook);
  viewport()->update();
}

void StringGrid::setSelection(const Selection& s) {
  selection_ = s;
  // The current column starts at the rectangle's left edge; clampSelection then pulls both inside
  // the non-fixed cells.
  currentCol_ = s.left;
  clampSelection();
  // In several-row mode this discards earlier marks and marks only the rectangle's rows.
  markSelectionOnly();
  viewport()->update();
  emit selectionChanged();
}

void StringGrid::setMultiRowSelect(bool on) {
  multiRowSelect_ = on;
  markSelectionOnly();
  viewport()->update();
}

void StringGrid::markSelectionOnly() {
  marked_.assign(multiRowSelect_ ? static_cast<size_t>(rowCount_) : 0, 0);
  if (!multiRowSelect_ || selection_.top < 0) return;
  // Marks start at the first data row, so a rectangle reaching into fixed rows marks only its data
  // rows.
  for (int r = std::max(selection_.top, fixedRows_); r <= selection_.bottom && r < rowCount_; ++r) marked_[r] = 1;
}

bool StringGrid::isRowSelected(int row) const {
  // Fixed rows are never selected; several-row mode reads only the flags, otherwise the rectangle
  // decides.
  if (row < fixedRows_ || row >= rowCount_) return false;
  if (multiRowSelect_) return row < static_cast<int>(marked_.size()) && marked_[row] != 0;
  return selection_.top >= 0 && row >= selection_.top && row <= selection_.bottom;
}

void StringGrid::setRowSelected(int row, bool on) {
  if (row < fixedRows_ || row >= rowCount_) return;
  if (!multiRowSelect_) {
    // Without several-row mode, on selects the row alone at the current column (or the first
    // scrolling one), and off clears the selection only when the row lies in it.
    if (on)
      selectCell(std::max(currentCol_, fixedCols_), row);
    else if (isRowSelected(row))
      setSelection({});
    return;
  }
  marked_.resize(static_cast<size_t>(rowCount_), 0);
  marked_[row] = on ? 1 : 0;
  // The first mark with nothing selected also makes that row current at the first scrolling
  // column, so row() stops reporting -1.
  if (on && selection_.top < 0) {
    selection_.top = selection_.bottom = row;
    selection_.left = currentCol_ = fixedCols_;
    clampSelection();
  }
  viewport()->update();
  emit selectionChanged();
}

std::vector<int> StringGrid::selectedRows() const {
  std::vector<int> rows;
  for (int r = fixedRows_; r < rowCount_; ++r)
    if (isRowSelected(r)) rows.push_back(r);
  return rows;
}

void StringGrid::clampSelection() {
  Selection& s = selection_;
  if (s.top < 0) return;  // no selection (or the deliberate empty one)
  // A top outside the data rows is pulled to the nearest one and the rectangle collapses to that
  // row: with 5 rows and 1 fixed, a top of 7 becomes row 4.
  if (s.top < fixedRows_ || s.top >= rowCount_) {
    if (rowCount_ > fixedRows_) {
      s.top = s.bottom = std::clamp(s.top, fixedRows_, rowCount_ - 1);
    } else {
      // With no data rows nothing can be selected.
      s = Selection{};
      currentCol_ = -1;
      return;
    }
  }
  s.bottom = std::clamp(s.bottom, s.top, rowCount_ - 1);
  // Row selection spans every non-fixed column whatever the rectangle asked for.
  if (rowSelect_) {
    s.left = fixedCols_;
    s.right = colCount_ - 1;
  } else {
    s.left = std::clamp(s.left, fixedCols_, colCount_ - 1);
    s.right = std::clamp(s.right, s.left, colCount_ - 1);
  }
  // The current column must lie inside the rectangle; otherwise it moves to the left edge.
  if (currentCol_ < s.left || currentCol_ > s.right) currentCol_ = s.left;
}

void StringGrid::selectCell(int col, int row) {
  // Fixed rows and cells outside the counts are ignored without a signal; a fixed column moves to
  // the first scrolling one.
  if (row < fixedRows_ || row >= rowCount_ || col < 0 || col >= colCount_) return;
  col = std::max(col, fixedCols_);
  Selection s;
  s.top = s.bottom = row;
  s.left = s.right = col;
  selection_ = s;
  clampSelection();
  markSelectionOnly();
  // Set after clampSelection, so with row selection the current column stays where asked even
  // though the rectangle starts at the first scrolling column.
  currentCol_ = col;
  // Scroll the row into view.
  int top = rowTop(row) - fixedHeight();
  int bottom = top + rowHeight(row);
  int visible = viewport()->height() - fixedHeight();
  QScrollBar* v = verticalScrollBar();
  if (top < v->value()) v->setValue(top);
  else if (bottom > v->value() + visible) v->setValue(bottom - visible);
  viewport()->update();
  emit selectionChanged();
}

void StringGrid::sortByColumn(int col, bool ascending) {
  if (col < 0 || col >= colCount_) return;
  int first = fixedRows_;
  int last = rowCount_;  // one past
  // With fewer than two data rows nothing moves, but the column and direction are still kept for
  // the title marker.
  if (last - first < 2) {
    sortColumn_ = col;
    sortAscending_ = ascending;
    return;
  }
  struct Key {
    bool number;
    double value;
    QString text;
  };
  std::vector<int> order(last - first);
  std::iota(order.begin(), order.end(), first);
  // keys is indexed by absolute row so the comparator can take row numbers from order; the fixed
  // rows' entries stay unused.
  std::vector<Key> keys(rowCount_);
  for (int r = first; r < last; ++r) {
    QString t = cell(col, r);
    auto n = sortNumber(t);
    keys[r] = Key{n.has_value(), n.value_or(0.0), t};
  }
  // Numbers compare by value, other texts by exact character order with case counting: ascending,
  // "10", "abc", "9" and "" end up as 9, 10, "", "abc".
  auto less = [&](int a, int b) {
    const Key& ka = keys[a];
    const Key& kb = keys[b];
    if (ka.number != kb.number) return ka.number;  // numbers before texts
    if (ka.number) return ka.value < kb.value;
    return QString::compare(ka.text, kb.text, Qt::CaseSensitive) < 0;
  };
  // Descending reverses the comparator, so texts come first and then numbers from largest down;
  // stable_sort still keeps equal keys in their old order.
  if (ascending)
    std::stable_sort(order.begin(), order.end(), less);
  else
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return less(b, a); });
  // Rows move whole through temporary vectors, each taking its own height along; stored rows past
  // rowCount_ are not touched.
  std::vector<std::vector<QString>> moved(order.size());
  std::vector<int> heights(order.size());
  for (size_t i = 0; i < order.size(); ++i) {
    moved[i] = std::move(cells_[order[i]]);
    heights[i] = rowHeights_[order[i]];
  }
  for (size_t i = 0; i < order.size(); ++i) {
    cells_[first + i] = std::move(moved[i]);
    rowHeights_[first + i] = heights[i];
  }
  sortColumn_ = col;
  sortAscending_ = ascending;
  // Row heights moved with the rows, so the running tops are rebuilt.
  geometryChanged();
  viewport()->update();
}

void StringGrid::titleClicked(int col) {
  bool allow = true;
  if (canSort_) canSort_(col, allow);
  if (!allow) return;
  // A second click on the column sorted ascending turns it descending; any other click sorts
  // ascending, so repeated clicks on one column alternate.
  bool ascending = !(sortColumn_ == col && sortAscending_);
  sortByColumn(col, ascending);
  // The click-sort hook runs after the rows have moved.
  if (clickSort_) clickSort_(col);
}

// ---- geometry ----

void StringGrid::rebuildGeometry() {
  colLefts_.assign(colCount_ + 1, 0);
  for (int c = 0; c < colCount_; ++c) colLefts_[c + 1] = colLefts_[c] + colWidth(c);
  rowTops_.assign(rowCount_ + 1, 0);
  for (int r = 0; r < rowCount_; ++r) rowTops_[r + 1] = rowTops_[r] + rowHeight(r);
}

// Indexes are clamped to 0..count, so colLeft(colCount_) is the total width and rowTop(rowCount_)
// the total height.
int StringGrid::colLeft(int col) const { return colLefts_[std::clamp(col, 0, colCount_)]; }
int StringGrid::rowTop(int row) const { return rowTops_[std::clamp(row, 0, rowCount_)]; }
int StringGrid::fixedWidth() const { return colLeft(fixedCols_); }
int StringGrid::fixedHeight() const { return rowTop(fixedRows_); }

QRect StringGrid::cellRect(int col, int row) const {
  int x = colLeft(col);
  int y = rowTop(row);
  // Fixed columns and rows do not move with the scroll bars.
  if (col >= fixedCols_) x -= horizontalScrollBar()->value();
  if (row >= fixedRows_) y -= verticalScrollBar()->value();
  return QRect(x, y, colWidth(col), rowHeight(row));
}

// The index i in [first, last) whose span [starts[i], starts[i + 1]) holds `pos`, or -1.
static int spanAt(const std::vector<int>& starts, int first, int last, int pos) {
  if (first >= last || pos < starts[first] || pos >= starts[last]) return -1;
  // upper_bound finds the first start past pos, and the span before it holds pos: with starts 0,
  // 1, 65, 129, pos 64 finds 65 at index 2 and returns 1. A zero-width span shares its start with
  // the next, so it is never returned.
  auto it = std::upper_bound(starts.begin() + first, starts.begin() + last + 1, pos);
  return static_cast<int>(it - starts.begin()) - 1;
}

bool StringGrid::cellAt(const QPoint& p, int* col, int* row) const {
  // Fixed columns are tested in plain viewport x, the rest after adding the scroll offset,
  // matching where each is drawn.
  int c = p.x() < fixedWidth() ? spanAt(colLefts_, 0, fixedCols_, p.x())
                               : spanAt(colLefts_, fixedCols_, colCount_, p.x() + horizontalScrollBar()->value());
  int r = p.y() < fixedHeight() ? spanAt(rowTops_, 0, fixedRows_, p.y())
                                : spanAt(rowTops_, fixedRows_, rowCount_, p.y() + verticalScrollBar()->value());
  if (c < 0 || r < 0) return false;
  *col = c;
  *row = r;
  return true;
}

int StringGrid::borderAt(const QPoint& p) const {
  // Sizing needs colSizing, at least one fixed row and the pointer inside the fixed rows' band.
  if (!colSizing_ || fixedRows_ == 0 || p.y() >= fixedHeight()) return -1;
  // Columns are tried from the left, so where two borders lie within the slack the lower column
  // wins; row 0 gives each column's scrolled x.
  for (int c = 0; c < colCount_; ++c) {
    QRect r = cellRect(c, 0);
    int right = r.left() + r.width();
    if (std::abs(p.x() - right) <= kSizingSlack) return c;
  }
  return -1;
}

void StringGrid::geometryChanged() {
  rebuildGeometry();
  updateScrollBars();
}

void StringGrid::updateScrollBars() {
  // The ranges cover the scrolling content beyond what fits beside the fixed area: 100 rows of 24
  // pixels with one fixed row give 2376 content pixels; a 300-pixel viewport shows 276, so the bar
  // runs 0 to 2100.
  int contentW = colLeft(colCount_) - fixedWidth();
  int contentH = rowTop(rowCount_) - fixedHeight();
  int viewW = std::max(viewport()->width() - fixedWidth(), 0);
  int viewH = std::max(viewport()->height() - fixedHeight(), 0);
  horizontalScrollBar()->setRange(0, std::max(contentW - viewW, 0));
  horizontalScrollBar()->setPageStep(std::max(viewW, 1));
  verticalScrollBar()->setRange(0, std::max(contentH - viewH, 0));
  verticalScrollBar()->setPageStep(std::max(viewH, 1));
  verticalScrollBar()->setSingleStep(defaultRowHeight_);
}

void StringGrid::resizeEvent(QResizeEvent* e) {
  QAbstractScrollArea::resizeEvent(e);
  updateScrollBars();
}

// ---- drawing ----

void StringGrid::paintDefaultCell(QPainter& p, int col, int row, const QRect& r, int state) const {
  const QPalette& pal = palette();
  // Fixed is tested first, so a fixed cell never shows the highlight.
  if (state & StateFixed) {
    p.fillRect(r, fixedColor_);
    p.setPen(pal.color(QPalette::ButtonText));
  } else if (state & StateSelected) {
    p.fillRect(r, pal.color(QPalette::Highlight));
    p.setPen(Qt::white);
  } else {
    p.fillRect(r, pal.color(QPalette::Base));
    p.setPen(Qt::black);
  }
  QRect text = r.adjusted(2, 0, -2, 0);
  QString t = cell(col, row);
  // The marker goes only on row 0's title of the sorted column while title sorting is on; an up or
  // down triangle shows the direction.
  if ((state & StateFixed) && titleSort_ && row == 0 && col == sortColumn_)
    t += sortAscending_ ? QStringLiteral(" \u25B2") : QStringLiteral(" \u25BC");
  p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, t);
  p.setPen(pal.color(QPalette::Mid));
  p.drawLine(r.bottomLeft(), r.bottomRight());
}

void StringGrid::paintEvent(QPaintEvent*) {
  QPainter p(viewport());
  p.fillRect(viewport()->rect(), palette().color(QPalette::Window));
  const int fw = fixedWidth();
  const int fh = fixedHeight();
  const QRect view = viewport()->rect();
  const QColor lineColor = palette().color(QPalette::Mid);
  // Four areas: scrolling cells, fixed rows, fixed columns, the corner.
  auto paintArea = [&](int c0, int c1, int r0, int r1, const QRect& clip) {
    if (clip.isEmpty()) return;
    // Only the rows and columns that reach into the clip.
    const int dy = r0 >= fixedRows_ ? verticalScrollBar()->value() : 0;
    const int dx = c0 >= fixedCols_ ? horizontalScrollBar()->value() : 0;
    int firstRow = spanAt(rowTops_, r0, r1, clip.top() + dy);
    int firstCol = spanAt(colLefts_, c0, c1, clip.left() + dx);
    // spanAt gives -1 when the clip starts before this area's first line (start there) or past its
    // last (start at the end, drawing nothing).
    if (firstRow < 0) firstRow = clip.top() + dy < rowTops_[r0] ? r0 : r1;
    if (firstCol < 0) firstCol = clip.left() + dx < colLefts_[c0] ? c0 : c1;
    p.save();
    p.setClipRect(clip);
    for (int r = firstRow; r < r1 && rowTops_[r] - dy <= clip.bottom(); ++r) {
      for (int c = firstCol; c < c1 && colLefts_[c] - dx <= clip.right(); ++c) {
        QRect rect = cellRect(c, r);
        // Zero-sized rows and columns are hidden.
        if (rect.width() == 0 || rect.height() == 0) continue;
        int state = StateNone;
        bool fixed = r < fixedRows_ || c < fixedCols_;
        if (fixed) state |= StateFixed;
        else if (multiRowSelect_ ? isRowSelected(r) : selection_.contains(c, r)) state |= StateSelected;
        // Focus is drawn only on the current column of the top selected row, and only while the
        // widget has focus.
        if (!fixed && r == selection_.top && c == currentCol_ && hasFocus()) state |= StateFocused;
        // The cell paints inside its rectangle less the last pixel column, the line between it and
        // the next column: a text longer than its column is cut before that line.
        const QRect inside = rect.adjusted(0, 0, -1, 0);
        p.save();
        p.setClipRect(inside.intersected(clip));
        if (drawCell_)
          drawCell_(p, c, r, inside, state);
        else
          paintDefaultCell(p, c, r, inside, state);
        p.restore();
        // The column line is drawn after the cell's clip is restored, so a draw hook cannot paint
        // over it.
        p.fillRect(QRect(rect.right(), rect.top(), 1, rect.height()), lineColor);
      }
    }
    p.restore();
  };
  // The scrolling cells first, then the fixed rows, the fixed columns and their corner, each under
  // its own clip.
  paintArea(fixedCols_, colCount_, fixedRows_, rowCount_, QRect(fw, fh, view.width() - fw, view.height() - fh));
  paintArea(fixedCols_, colCount_, 0, fixedRows_, QRect(fw, 0, view.width() - fw, fh));
  paintArea(0, fixedCols_, fixedRows_, rowCount_, QRect(0, fh, fw, view.height() - fh));
  paintArea(0, fixedCols_, 0, fixedRows_, QRect(0, 0, fw, fh));
}

// ---- input ----

void StringGrid::mousePressEvent(QMouseEvent* e) {
  QPoint pos = e->position().toPoint();
  if (e->button() != Qt::LeftButton) return;
  int border = borderAt(pos);
  // A press on a title border starts a column resize and is not a click: no selection, sort or
  // cellClicked.
  if (border >= 0) {
    sizingCol_ = border;
    sizingStartX_ = pos.x();
    sizingStartWidth_ = colWidth(border);
    return;
  }
  int c, r;
  if (!cellAt(pos, &c, &r)) return;
  if (r < fixedRows_) {
    // c is never negative after cellAt, so a press on any title sorts while title sorting is on.
    if (titleSort_ && c >= 0) titleClicked(c);
  } else if (multiRowSelect_ && (e->modifiers() & Qt::ControlModifier)) {
    // Control-click toggles the row's mark; a row turned on also becomes the current row while the
    // other marks stay.
    const bool on = !isRowSelected(r);
    setRowSelected(r, on);
    if (on) {
      selection_.top = selection_.bottom = r;
      clampSelection();
    }
  } else if (c >= fixedCols_ || rowSelect_) {
    selectCell(c, r);
  }
  // Emitted for every cell hit, including titles, toggled rows and fixed columns.
  emit cellClicked(c, r);
}

void StringGrid::mouseMoveEvent(QMouseEvent* e) {
  QPoint pos = e->position().toPoint();
  if (sizingCol_ >= 0) {
    // The width follows the drag from the press: a 64-pixel column grabbed at x 200 and dragged to
    // 230 becomes 94, never below 0.
    setColWidth(sizingCol_, std::max(sizingStartWidth_ + pos.x() - sizingStartX_, 0));
    return;
  }
  viewport()->setCursor(borderAt(pos) >= 0 ? Qt::SplitHCursor : Qt::ArrowCursor);
}

void StringGrid::mouseReleaseEvent(QMouseEvent*) { sizingCol_ = -1; }

void StringGrid::mouseDoubleClickEvent(QMouseEvent* e) {
  int c, r;
  if (e->button() == Qt::LeftButton && cellAt(e->position().toPoint(), &c, &r)) emit cellDoubleClicked(c, r);
}

void StringGrid::keyPressEvent(QKeyEvent* e) {
  // The key hook sees every key first and can take it over completely.
  if (keyHook_ && keyHook_(e->key(), e->modifiers())) {
    e->accept();
    return;
  }
  int r = selection_.top;
  int c = currentCol_ < 0 ? fixedCols_ : currentCol_;
  // Rows per page from the default height less the fixed rows, at least 1: a 300-pixel viewport
  // with 24-pixel rows and one fixed row gives 12 - 1 = 11.
  int pageRows = std::max(viewport()->height() / std::max(defaultRowHeight_, 1) - fixedRows_, 1);
  switch (e->key()) {
    case Qt::Key_Up: r = std::max(r - 1, fixedRows_); break;
    // With no selection (r = -1), Down, Up and PageUp land on the first data row; Left and Right
    // do too through the check below.
    case Qt::Key_Down: r = r < 0 ? fixedRows_ : std::min(r + 1, rowCount_ - 1); break;
    case Qt::Key_PageUp: r = std::max(r - pageRows, fixedRows_); break;
    case Qt::Key_PageDown: r = std::min(std::max(r, fixedRows_) + pageRows, rowCount_ - 1); break;
    case Qt::Key_Home: r = fixedRows_; break;
    case Qt::Key_End: r = rowCount_ - 1; break;
    case Qt::Key_Left: c = std::max(c - 1, fixedCols_); break;
    case Qt::Key_Right: c = std::min(c + 1, colCount_ - 1); break;
    // Other keys go to the base class and select nothing.
    default: QAbstractScrollArea::keyPressEvent(e); return;
  }
  if (r < fixedRows_) r = fixedRows_;
  // In several-row mode selectCell drops the other marks, so cursor keys select one row alone.
  selectCell(c, r);
}

}  // namespace qb
