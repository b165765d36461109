#pragma once
// What a window shows in its picture (QWidget::grab), for window tests that check the picture:
// where a widget or a grid cell lies in it, and where text is drawn in a rectangle.
//
//   const QImage shot = form.grab().toImage();
//   const QRect cell = qbtest::cellIn(*form.grid, 5, 1, form);
//   EXPECT_GE(qbtest::inkSpan(shot, cell, Qt::white).right, cell.right() - 4);  // right-aligned

#include <QColor>
#include <QImage>
#include <QRect>
#include <QWidget>

#include "platform/string_grid.h"

namespace qbtest {

// The rectangle of `w` in the coordinates of `window`.
inline QRect rectIn(const QWidget& w, const QWidget& window) { return {w.mapTo(&window, QPoint(0, 0)), w.size()}; }

// The rectangle of a grid cell in the coordinates of `window`.
inline QRect cellIn(const qb::StringGrid& grid, int col, int row, const QWidget& window) {
  return grid.cellRect(col, row).translated(grid.viewport()->mapTo(&window, QPoint(0, 0)));
}

// The leftmost and rightmost pixel columns of `rect` holding a colour other than `back`: the ink
// of what is drawn on that background. Both -1 when there is none.
struct InkSpan {
  int left = -1, right = -1;
  bool any() const { return left >= 0; }
};
inline InkSpan inkSpan(const QImage& picture, const QRect& rect, const QColor& back) {
  InkSpan s;
  const QRect r = rect.intersected(picture.rect());
  for (int x = r.left(); x <= r.right(); ++x)
    for (int y = r.top(); y <= r.bottom(); ++y)
      if (picture.pixelColor(x, y).rgb() != back.rgb()) {
        if (s.left < 0) s.left = x;
        s.right = x;
        break;
      }
  return s;
}

}  // namespace qbtest
