/*
 * Creates buttons bound to QActions. TXiButton ones bind themselves through setAction, while plain
 * buttons are wired in followAction to trigger their action, enable with it and show with it.
 */
#include "shell/kit/action_button.h"

#include <QAction>
#include <QPushButton>

#include "controls/action_visibility.h"
#include "controls/xi_button.h"

namespace qb::kit {

TXiButton* actionButton(QAction* action, QWidget* parent, const QString& name, const QString& hint) {
  auto* b = new TXiButton(parent);
  if (!name.isEmpty()) b->setObjectName(name);
  b->setAction(action);
  if (!hint.isEmpty()) b->setToolTip(hint);
  return b;
}

TXiButton* panelActionButton(QAction* action, QWidget* parent, const QString& hint) {
  TXiButton* b = actionButton(action, parent, QString(), hint);
  b->setMinimumSize(96, 40);
  return b;
}

void followAction(QAbstractButton* b, QAction* action) {
  // The enabled state is copied now because the changed signal fires only on later changes.
  b->setEnabled(action->isEnabled());
  qb::ActionVisibility visibility;
  visibility.follow(b, action);
  QObject::connect(b, &QAbstractButton::clicked, action, &QAction::trigger);
  // The lambda owns a mutable copy of the visibility tracker, so that state lasts across changed
  // signals for as long as the connection lives.
  QObject::connect(action, &QAction::changed, b, [action, b, visibility]() mutable {
    b->setEnabled(action->isEnabled());
    visibility.changed(b, action);
  });
}

QPushButton* actionPushButton(QAction* action, QWidget* parent, const QString& hint, bool takesFocus) {
  auto* b = new QPushButton(action->text(), parent);
  b->setToolTip(hint);
  if (!takesFocus) b->setFocusPolicy(Qt::NoFocus);
  followAction(b, action);
  return b;
}

}  // namespace qb::kit
