#pragma once
// The parts the purchasing lists share: their action buttons, their grid with titles, design
// widths and the widths kept in ColWidth, their cell drawing, and the date pickers.

#include <QDateEdit>
#include <QPushButton>
#include <QString>
#include <functional>
#include <initializer_list>
#include <set>
#include <vector>

#include "controls/al_edit.h"
#include "platform/string_grid.h"
#include "shell/shell_context.h"

class QAction;

namespace purchasing_ui {

// A button that runs the action and follows its enabled state.
QPushButton* actionButton(QAction* action, const QString& hint, QWidget* parent);

// The action panel of a list: one button per action with its hint, left to right.
struct PanelButton {
  QAction* action;
  QString hint;
};
// `made` (when given) receives the buttons in the same order.
QWidget* actionPanel(QWidget* parent, std::initializer_list<PanelButton> buttons,
                     std::vector<QPushButton*>* made = nullptr);

struct Column {
  QString title;
  int width;
};

// Titles and design widths; the widths of `gridCode` applied, or stored from the design when none
// exist; row selection, title sorting and the drawing of the lists (columns in `rightAligned`
// end one pixel from the right edge).
void setUpGrid(qb::StringGrid* grid, std::initializer_list<Column> columns, ShellContext& ctx, int gridCode,
               std::set<int> rightAligned = {});

// A read-only grey field outside the tab order.
TALEdit* greyField(QWidget* parent);

// Stores the grid's current column widths under `gridCode`.
void storeWidths(qb::StringGrid* grid, ShellContext& ctx, int gridCode);

// The object id in column 0 of the top row of the selection, or 0 without a data row.
std::uint32_t selectedId(const qb::StringGrid* grid);

// Enter in a filter field runs the search (the key goes no further).
void searchOnEnter(TALEdit* field, std::function<void()> search);

// A date picker with a drop-down calendar in the short date format.
QDateEdit* datePicker(QWidget* parent);

}  // namespace purchasing_ui
