/*
 * Implements the drawer kick, the editors' button row and the click test shared by the ledger
 * windows.
 */
#include "reports/window/ledger_parts.h"

#include <QBoxLayout>
#include <QMouseEvent>

#include "shell/kit/action_button.h"
#include "shell/services.h"

namespace reports::window {

void kickCashDrawer(ShellContext& ctx) {
  // Does nothing when no drawer opener is installed; the port is read from the settings on each
  // call.
  if (deviceOutput().openCashDrawer) deviceOutput().openCashDrawer(ctx.records.setting().cashier_port);
}

EditorButtons addEditorButtons(QBoxLayout* outer, QWidget* parent, QAction* help, QAction* save, QAction* cancel) {
  EditorButtons b{qb::kit::actionPushButton(help, parent), qb::kit::actionPushButton(save, parent, "儲存資料"),
                  qb::kit::actionPushButton(cancel, parent)};
  auto* row = new QHBoxLayout;
  row->addWidget(b.help);
  row->addStretch();
  row->addWidget(b.save);
  row->addWidget(b.cancel);
  outer->addLayout(row);
  return b;
}

bool endsClickIn(const QWidget& field, const QEvent& event) {
  if (event.type() != QEvent::MouseButtonRelease) return false;
  const auto& release = static_cast<const QMouseEvent&>(event);
  // The position is in the field's own coordinates, so a release with the pointer outside the
  // pressed field fails rect() and gives false.
  return release.button() == Qt::LeftButton && field.rect().contains(release.position().toPoint());
}

}  // namespace reports::window
