#pragma once
// What the expense and cash-book windows share: the drawer kick and the editors' bottom buttons.

#include <QPushButton>

#include "shell/shell_context.h"

class QAction;
class QBoxLayout;

namespace reports::window {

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
