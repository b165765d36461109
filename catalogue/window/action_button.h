#pragma once
// A button of a list window's action panel that runs one of the window's key actions: the
// action's caption (with its key) on the button, the hint as its tool tip.

#include <QAction>
#include <QString>

#include "controls/xi_button.h"

namespace catalogue {

inline TXiButton* actionButton(QAction* action, const QString& hint, QWidget* parent) {
  auto* b = new TXiButton(parent);
  b->setAction(action);
  b->setToolTip(hint);
  b->setMinimumSize(96, 40);
  return b;
}

}  // namespace catalogue
