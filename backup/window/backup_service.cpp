#include "backup/window/backup_service.h"

#include "backup/window/backup_form.h"
#include "backup/window/vexal_backup_database.h"
#include "shell/services.h"
#include "shell/shell_context.h"

namespace {

template <class Work>
std::function<void(QWidget*)> onBackupWindow(ShellContext& context, Work work) {
  return [&context, work](QWidget* owner) {
    if (!context.databaseOpen()) return;
    qb::backup::VexalBackupDatabase db(context.session.database(), [&context] { context.commit(); });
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
