/*
 * Defines the process-wide database, logged-in employee and shop name, and opens help pages below
 * the session's root path.
 */
#include "shell/shell_context.h"

#include "platform/shell_open.h"

vexalDatabase mainDatabase(dbDatabase::dbAllAccess, 1024 * 1024, 4 * 1024 * 1024, 65536, 1);
dbReference<Employee> currentEmployee;
QString shopName;

void openHelpPage(ShellContext& ctx, const QString& page, QWidget* owner) {
  if (ctx.rootPath().isEmpty()) return;
  qb::openUnderRoot(ctx.rootPath(), page, owner);
}
