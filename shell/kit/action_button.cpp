#include "shell/kit/action_button.h"

#include <QAction>
#include <QPushButton>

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

QPushButton* actionPushButton(QAction* action, QWidget* parent, const QString& hint, bool takesFocus) {
  auto* b = new QPushButton(action->text(), parent);
  b->setToolTip(hint);
  b->setEnabled(action->isEnabled());
  if (!takesFocus) b->setFocusPolicy(Qt::NoFocus);
  QObject::connect(b, &QPushButton::clicked, action, &QAction::trigger);
  QObject::connect(action, &QAction::changed, b, [action, b] { b->setEnabled(action->isEnabled()); });
  return b;
}

}  // namespace qb::kit
