#pragma once
// Buttons that run a window's action: a button shows the action's caption, follows its enabled
// state and its visibility (hidden with the action, shown again with it) and triggers it when
// clicked (a click on a disabled action's button does nothing). The program's own button binds
// itself to the action (TXiButton::setAction); a plain push button is wired the same way here.

#include <QString>

class QAbstractButton;
class QAction;
class QPushButton;
class QWidget;
class TXiButton;

namespace qb::kit {

// A TXiButton on `action`, with `name` as its object name and `hint` as its tool tip when given.
TXiButton* actionButton(QAction* action, QWidget* parent, const QString& name = {}, const QString& hint = {});

// The same at the size of a list's action panel: at least 96 x 40 pixels.
TXiButton* panelActionButton(QAction* action, QWidget* parent, const QString& hint = {});

// Wires a plain button to `action`: its click triggers the action, and it follows the action's
// enabled state and its visibility by the rule of qb::ActionVisibility (controls/action_visibility.h):
// a hide or show of the button's own stays until the action's visibility changes.
void followAction(QAbstractButton* button, QAction* action);

// A plain push button on `action` with `hint` as its tool tip. Unless `takesFocus`, it stays out of
// the focus chain (the action panels of the lists, whose keys work anywhere in the window).
QPushButton* actionPushButton(QAction* action, QWidget* parent, const QString& hint = {}, bool takesFocus = false);

}  // namespace qb::kit
