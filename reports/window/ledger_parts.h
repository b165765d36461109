#pragma once
// What the expense and cash-book windows share: their grid's look, the column widths kept in
// ColWidth, a new search result shown in the user's widths, the drawer kick and the editors'
// bottom buttons. The stored widths count the hidden object-id column first (width 1), then one
// per column of the list's table.

#include <QPushButton>

#include "platform/string_grid.h"
#include "shell/rules/grid_table.h"
#include "shell/shell_context.h"

class QAction;
class QBoxLayout;

namespace reports::window {

// The table's widths from ColWidth rows of `gridCode`; without any, the design widths are stored.
void applyStoredWidths(qb::GridTable& table, ShellRecords& records, int gridCode);
// The grid's current widths into ColWidth rows of `gridCode`.
void storeGridWidths(const qb::StringGrid& grid, ShellRecords& records, int gridCode);
// Whole-row selection, draggable widths, title row in the fixed colour, the selected row in the
// highlight colour with white text; columns from `firstNumberColumn` on right-aligned with
// `rightSpare` pixels to spare, the others 1 pixel from the left.
void setUpLedgerGrid(qb::StringGrid* grid, int firstNumberColumn, int rightSpare);

// `found` becomes the shown table, with the widths the grid's columns have now.
void showFound(qb::StringGrid& grid, qb::GridTable& shown, qb::GridTable found);

// Opens the cash drawer on the settings' cashier connection.
void kickCashDrawer(ShellContext& ctx);

// The bottom row of an editor: help at the left, save and cancel at the right, each running its
// action.
struct EditorButtons {
  QPushButton* help;
  QPushButton* save;
  QPushButton* cancel;
};
EditorButtons addEditorButtons(QBoxLayout* outer, QWidget* parent, QAction* help, QAction* save, QAction* cancel);

}  // namespace reports::window
