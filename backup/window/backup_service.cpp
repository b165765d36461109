#include "backup/window/backup_service.h"

#include "backup/window/backup_form.h"
#include "backup/window/vexal_backup_database.h"
#include "shell/services.h"
#include "shell/shell_context.h"

namespace {

template <class Work>
std::function<void(QWidget*)> onBackupWindow(ShellContext& context, Work work) {
  // Held by pointer: a nested lambda's by-reference capture of a reference parameter would refer
  // to this function's parameter slot, gone once the slot is filled.
  ShellContext* ctx = &context;
  return [ctx, work](QWidget* owner) {
    if (!ctx->databaseOpen()) return;
    qb::backup::VexalBackupDatabase db(ctx->session.database(), [ctx] { ctx->commit(); });
    TBackupForm form(owner, db);
    work(form);
  };
}

}  // namespace

void registerBackupWindow(ShellContext& context) {
  backupService().dailyBackup = onBackupWindow(context, [](TBackupForm& f) { f.dailyBackup(); });
  backupService().exitBackup = onBackupWindow(context, [](TBackupForm& f) { f.exitBackup(); });
  backupService().showWindow = onBackupWindow(context, [](TBackupForm& f) { f.showModal(); });
}
