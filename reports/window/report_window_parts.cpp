/*
 * Builds and drives the report windows' shared grid and controls. reportGrid sets up a one-cell
 * StringGrid, and its overload adds a draw hook that calls drawReportCell for every cell.
 * showNewReport loads a freshly built table into such a grid. The remaining helpers make action
 * buttons, the period subtitle, and the small-screen maximise.
 */
#include "reports/window/report_window_parts.h"

#include <QAction>
#include <QBoxLayout>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>

#include "controls/xi_button.h"
#include "platform/fonts.h"
#include "shell/table_grid.h"

namespace reports::window {

qb::StringGrid* reportGrid(QWidget* parent) {
  auto* grid = new qb::StringGrid(parent);
  grid->setObjectName("grid");
  QFont f(qb::mingFamily());
  f.setPixelSize(11);
  grid->setFont(f);
  grid->setDefaultRowHeight(21);
  grid->setColCount(1);
  grid->setRowCount(1);
  grid->setFixedRows(0);
  grid->setFixedCols(0);
  grid->setColSizing(true);
  return grid;
}

qb::StringGrid* reportGrid(QWidget* parent, std::function<int()> lastTextColumn) {
  qb::StringGrid* grid = reportGrid(parent);
  // The callback is asked again on every cell draw, so a changed text-column count shows on the
  // next repaint without rebuilding the grid.
  grid->setDrawCellHook([grid, last = std::move(lastTextColumn)](QPainter& p, int c, int r, const QRect& rect, int) {
    drawReportCell(*grid, p, c, r, rect, last());
  });
  return grid;
}

void drawReportCell(const qb::StringGrid& grid, QPainter& p, int col, int row, const QRect& rect, int lastTextColumn) {
  // Row 0 counts as the title row here because the grid keeps no fixed rows.
  p.fillRect(rect, row == 0 ? grid.fixedColor() : grid.palette().color(QPalette::Base));
  p.setPen(Qt::black);
  const QString text = grid.cell(col, row);
  if (col > lastTextColumn)
    p.drawText(rect.adjusted(0, 0, -1, 0), Qt::AlignRight | Qt::AlignVCenter, text);
  else
    p.drawText(rect.adjusted(1, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
}

void showNewReport(qb::StringGrid& grid, const qb::GridTable& table) {
  // Read before the selection is cleared and the new table shown, so it reflects the previous
  // report.
  const bool rowChosen = grid.row() >= 0;
  grid.setSelection({});
  showTable(grid, table);
  grid.verticalScrollBar()->setValue(0);
  grid.horizontalScrollBar()->setValue(0);
  // For example, with two title rows this selects column 0 of row 2.
  if (rowChosen && table.dataRowCount() > 0) grid.selectCell(0, table.titleRows());
}

TXiButton* actionButton(QWidget* parent, QBoxLayout* line, QAction* action, const char* name) {
  auto* b = new TXiButton(parent);
  b->setObjectName(name);
  b->setAction(action);
  line->addWidget(b);
  return b;
}

QString periodSubtitle(const QDateTimeEdit& from, const QDateTimeEdit& to) {
  return QStringLiteral("由") + from.date().toString("yyyy/MM/dd") + QStringLiteral("至") +
         to.date().toString("yyyy/MM/dd");
}

void maximiseOnSmallScreen(QWidget& window) {
  if (QScreen* s = window.screen(); s && s->size() == QSize(800, 600))
    window.setWindowState(window.windowState() | Qt::WindowMaximized);
}

}  // namespace reports::window
