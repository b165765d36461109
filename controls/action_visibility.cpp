/*
 * Ties a button's visibility to an action: follow() records the new action and sets the button at
 * once, and changed() acts only when the visibility flips.
 */
#include "controls/action_visibility.h"

#include <QAction>
#include <QWidget>

namespace qb {

void ActionVisibility::follow(QWidget* button, const QAction* action) {
  // Read before the fields change: whether the action followed until now had hidden the button.
  const bool hiddenByAction = following_ && !visible_;
  following_ = action != nullptr;
  visible_ = !action || action->isVisible();
  if (!visible_ || hiddenByAction) apply(button);
}

void ActionVisibility::changed(QWidget* button, const QAction* action) {
  if (!action || action->isVisible() == visible_) return;
  visible_ = action->isVisible();
  apply(button);
}

void ActionVisibility::apply(QWidget* button) const {
  if (!visible_)
    button->hide();
  else if (!button->isWindow())
    button->show();
}

}  // namespace qb
