#include "shell/shell_context.h"

#include "platform/shell_open.h"

RecordId currentEmployee = 0;
QString shopName;

void openHelpPage(ShellContext& ctx, const QString& page, QWidget* owner) {
  if (ctx.rootPath().isEmpty()) return;
  qb::openUnderRoot(ctx.rootPath(), page, owner);
}
