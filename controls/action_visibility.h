#pragma once
// The rule of a button on an action, for TXiButton and the plain buttons of the lists: the button
// is hidden with the action and shown again with it. A hide or show of the button's own stays
// until the action's visibility changes, and a button that is a window on its own is never shown
// by its action.

class QAction;
class QWidget;

namespace qb {

class ActionVisibility {
 public:
  // The button now goes with `action` (nullptr: with none). It is hidden when the action is; one
  // the action followed before had hidden is shown again when the new one is visible (or none).
  void follow(QWidget* button, const QAction* action);
  // The action changed: a change of its visibility hides or shows the button; any other change
  // leaves the button as it is.
  void changed(QWidget* button, const QAction* action);

 private:
  void apply(QWidget* button) const;

  bool following_ = false;
  bool visible_ = true;  // the action's visibility as last seen
};

}  // namespace qb
