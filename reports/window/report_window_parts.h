#pragma once
// What the one-grid report windows share: the grid with its owner-drawn cells (titles on the
// fixed colour, the columns after the last text column right-aligned), the buttons bound to the
// window's actions, and the period line of their printouts.

#include <QDateTimeEdit>
#include <QString>
#include <functional>

#include "common/grid_table.h"
#include "platform/string_grid.h"

class QAction;
class QBoxLayout;
class QWidget;
class TXiButton;

namespace reports::window {

// A grid of one column and one row, row height 21, 細明體 11 pixels, user-sized columns, no fixed
// rows or columns.
qb::StringGrid* reportGrid(QWidget* parent);
// The same with its cells drawn by drawReportCell, with the last text column `lastTextColumn`
// gives at the time.
qb::StringGrid* reportGrid(QWidget* parent, std::function<int()> lastTextColumn);

// One cell: black text, the title row on the grid's fixed colour, columns after `lastTextColumn`
// right-aligned 1 pixel from the right edge, the others 1 pixel from the left, centred
// vertically.
void drawReportCell(const qb::StringGrid& grid, QPainter& p, int col, int row, const QRect& rect, int lastTextColumn);

// Shows a report just built in `grid` (shell/table_grid.h's showTable), from its first row and
// column whatever the last report was scrolled to. A row chosen in the last report gives way to
// the first data row of this one (no row chosen stays so), so that the current row is in view.
void showNewReport(qb::StringGrid& grid, const qb::GridTable& table);

// A button showing `action`, added to `line`.
TXiButton* actionButton(QWidget* parent, QBoxLayout* line, QAction* action, const char* name);

// "由" + from date + "至" + to date, dates yyyy/MM/dd.
QString periodSubtitle(const QDateTimeEdit& from, const QDateTimeEdit& to);

// Maximises the window when the screen is exactly 800 x 600.
void maximiseOnSmallScreen(QWidget& window);

}  // namespace reports::window
