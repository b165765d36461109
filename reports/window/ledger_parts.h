#pragma once
// What the expense and cash-book windows share: the drawer kick, the editors' bottom buttons and
// the click that opens a field's keypad.

#include <QPushButton>

#include "shell/shell_context.h"

class QAction;
class QBoxLayout;
class QEvent;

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

// True for the event that ends a click in `field`: the left button let go inside it. The release
// of a press always comes to the field pressed, also when the finger is lifted elsewhere (on the
// field below, say); that is a click on neither.
bool endsClickIn(const QWidget& field, const QEvent& event);

}  // namespace reports::window
