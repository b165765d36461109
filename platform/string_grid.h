#pragma once
// StringGrid: the grid of text cells used by every list window, the report centre and
// the print preview.
//
// Contract:
// - Cells are addressed (column, row), both 0-based. Every cell holds a text; a cell that
//   was never written reads as empty.
// - The grid keeps the texts of cells beyond its current row and column counts: lowering
//   the row count and raising it again brings the old rows back unchanged. Writing a cell
//   outside the counts stores the text without changing the counts.
// - The first `fixedRows` rows and `fixedCols` columns stay in view while the rest
//   scrolls and are drawn in the fixed colour. Row 0 normally holds the column titles;
//   lists keep the record's object id as decimal text in a 1-pixel-wide column 0.
// - Column widths and row heights are in screen pixels (96 per inch).
// - The selection is a rectangle of cells; with row selection on it always covers every
//   non-fixed column of its rows. `row()` is the top of the selection; -1 = none.
// - Several rows (multiRowSelect, with row selection): the selected rows need not touch. A
//   control-click toggles one row in or out (it becomes the current row, `row()`), a plain
//   click or a cursor key selects its row alone, setRowSelected marks rows from code. Cells of
//   a marked row are drawn with StateSelected; selectedRows() lists them in row order. Without
//   this mode selectedRows() gives the rows of the rectangle.
// - Sorting (a click on a fixed-row title when title sorting is on, or `sortByColumn`)
//   reorders the rows from `fixedRows` to `rowCount() - 1` by the texts of one column:
//   texts that read as numbers (commas ignored) sort by value before every other text,
//   the others by their characters; the sort is stable. Whole rows move, all columns.
// - Cells are painted clipped to their rectangle less its last pixel column, which holds the
//   line between two columns (drawn by the grid in the palette's Mid colour): a text longer
//   than its column is cut short of that line and never reaches the next column's text.
// - Owner drawing: when a draw hook is set it paints every cell, given that clipped rectangle;
//   `paintDefaultCell` is the grid's own drawing, available to hooks.
// - The writers (comma separated, HTML, document) are in string_grid_files.h.
#include <QAbstractScrollArea>
#include <QColor>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QPainter;

namespace qb {

class StringGrid : public QAbstractScrollArea {
  Q_OBJECT
 public:
  struct Selection {
    int left = -1, top = -1, right = -1, bottom = -1;
    bool contains(int col, int row) const {
      return col >= left && col <= right && row >= top && row <= bottom;
    }
  };
  enum CellState { StateNone = 0, StateSelected = 1, StateFocused = 2, StateFixed = 4 };

  // (painter, column, row, rectangle in viewport pixels, CellState bits)
  using DrawCellHook = std::function<void(QPainter&, int, int, const QRect&, int)>;
  // (column, allow): the hook may clear allow to refuse a title-click sort.
  using CanSortHook = std::function<void(int, bool&)>;
  using ClickSortHook = std::function<void(int)>;
  // Return true to consume the key.
  using KeyHook = std::function<bool(int key, Qt::KeyboardModifiers)>;

  explicit StringGrid(QWidget* parent = nullptr);
  ~StringGrid() override;

  int colCount() const { return colCount_; }
  void setColCount(int n);
  int rowCount() const { return rowCount_; }
  void setRowCount(int n);
  int fixedRows() const { return fixedRows_; }
  void setFixedRows(int n);
  int fixedCols() const { return fixedCols_; }
  void setFixedCols(int n);

  QString cell(int col, int row) const;
  void setCell(int col, int row, const QString& text);
  // The texts of one row, columns 0 .. colCount() - 1.
  QStringList rowTexts(int row) const;
  // Appends a row after the last one and writes `texts` into it (the other columns of
  // the row are emptied). Returns the new row's index.
  int appendRow(const QStringList& texts);

  int defaultColWidth() const { return defaultColWidth_; }
  void setDefaultColWidth(int w);
  int colWidth(int col) const;
  void setColWidth(int col, int width);
  // Sum of the widths of columns 0 .. colCount() - 1.
  int totalColWidth() const;
  int defaultRowHeight() const { return defaultRowHeight_; }
  void setDefaultRowHeight(int h);
  int rowHeight(int row) const;
  void setRowHeight(int row, int height);

  bool rowSelect() const { return rowSelect_; }
  void setRowSelect(bool on);
  bool colSizing() const { return colSizing_; }
  void setColSizing(bool on);
  bool titleSort() const { return titleSort_; }
  void setTitleSort(bool on);

  Selection selection() const { return selection_; }
  void setSelection(const Selection& s);
  int row() const { return selection_.top; }
  int col() const { return currentCol_; }
  // Selects one cell (the whole row with row selection) and scrolls it into view.
  void selectCell(int col, int row);

  bool multiRowSelect() const { return multiRowSelect_; }
  void setMultiRowSelect(bool on);
  bool isRowSelected(int row) const;
  // Marks a data row selected or not (several-row mode; otherwise it selects that row alone or
  // clears the selection).
  void setRowSelected(int row, bool on);
  // The selected data rows, ascending.
  std::vector<int> selectedRows() const;

  // Sorts the data rows by one column (see the contract). Remembers the column and the
  // direction for the title's indicator.
  void sortByColumn(int col, bool ascending);
  int sortColumn() const { return sortColumn_; }
  bool sortAscending() const { return sortAscending_; }

  QColor fixedColor() const { return fixedColor_; }
  void setFixedColor(const QColor& c);

  void setDrawCellHook(DrawCellHook hook);
  void setCanSortHook(CanSortHook hook) { canSort_ = std::move(hook); }
  void setClickSortHook(ClickSortHook hook) { clickSort_ = std::move(hook); }
  void setKeyHook(KeyHook hook) { keyHook_ = std::move(hook); }

  // The rectangle of a cell in viewport pixels (may lie outside the viewport).
  QRect cellRect(int col, int row) const;
  // The cell under a viewport point; false when the point is on no cell.
  bool cellAt(const QPoint& p, int* col, int* row) const;
  void paintDefaultCell(QPainter& p, int col, int row, const QRect& r, int state) const;

 signals:
  void cellClicked(int col, int row);
  void cellDoubleClicked(int col, int row);
  void selectionChanged();

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  void ensureStorage(int cols, int rows);
  void rebuildGeometry();  // column lefts and row tops from the widths and heights
  int colLeft(int col) const;  // content x of a column, before scrolling
  int rowTop(int row) const;
  int fixedWidth() const;
  int fixedHeight() const;
  void updateScrollBars();
  void geometryChanged();  // rebuildGeometry, then the scroll bars
  void clampSelection();
  // Several-row mode: only the rectangle's rows marked.
  void markSelectionOnly();
  int borderAt(const QPoint& p) const;  // column whose right border is under p, or -1
  void titleClicked(int col);

  std::vector<std::vector<QString>> cells_;  // [row][col], may exceed the counts
  std::vector<int> colWidths_;
  std::vector<int> rowHeights_;
  std::vector<int> colLefts_;  // colCount_ + 1 running sums of the widths
  std::vector<int> rowTops_;   // rowCount_ + 1 running sums of the heights
  int storageCols_ = 0;
  int colCount_ = 5;
  int rowCount_ = 5;
  int fixedRows_ = 1;
  int fixedCols_ = 1;
  int defaultColWidth_ = 64;
  int defaultRowHeight_ = 24;
  bool rowSelect_ = false;
  bool colSizing_ = false;
  bool titleSort_ = false;
  Selection selection_;
  bool multiRowSelect_ = false;
  std::vector<char> marked_;  // several-row mode: one flag per row
  int currentCol_ = -1;
  int sortColumn_ = -1;
  bool sortAscending_ = true;
  QColor fixedColor_;
  int sizingCol_ = -1;
  int sizingStartX_ = 0;
  int sizingStartWidth_ = 0;
  DrawCellHook drawCell_;
  CanSortHook canSort_;
  ClickSortHook clickSort_;
  KeyHook keyHook_;
};

}  // namespace qb
