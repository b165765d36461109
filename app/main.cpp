// The program's entry: the application, every subsystem's windows registered with the shell's
// window factory, the login window as its main window (its constructor runs the whole start-up),
// the message loop. Only this file knows every subsystem; they reach each other's windows through
// the factory.

#include <exception>

#include "backup/window/backup_service.h"
#include "catalogue/window/catalogue_windows.h"
#include "engine286/date_time.h"
#include "platform/application.h"
#include "platform/rollback_hook.h"
#include "purchasing/window/purchasing_windows.h"
#include "reports/window/report_form.h"
#include "sale/window/device_output.h"
#include "sale/window/pos_receipt_form.h"
#include "sale/window/sale_screen.h"
#include "shell/rules/database_paper_settings.h"
#include "shell/database_session.h"
#include "shell/engine_error_text.h"
#include "shell/login_form.h"
#include "shell/rules/database_records.h"
#include "shell/rules/password_hash.h"
#include "shell/shell_seam.h"

int main(int argc, char** argv) {
  qb::Application app(argc, argv);
  app.setQuitOnLastWindowClosed(true);
  static ShellSeam seam;
  qb::installSeam(&seam);
  installEngineErrorLead();  // the database's errors in the exception box
  password::setTagKeyFile(password::defaultTagKeyFile());
  // The database's clock (dbDateTime::now, startOfToday) is the seam's.
  dbDateTime::setClock([] { return static_cast<std::time_t>(qb::seam().nowStamp()); });
  static DatabaseSession session(mainDatabase);
  static DatabaseRecords records(session.database());
  static ShellContext context{session, records};
  static DatabasePaperSettings paper(session.database());  // the print preview's paper
  setPaperSettingsStore(&paper);
  qb::setRollbackHook([] { context.rollback(); });
  registerBackupWindow(context);
  registerReportWindows(context);
  registerCatalogueWindows(context);
  registerDeviceOutput(context);
  registerReceiptLayoutWindow(context);
  registerPurchasingWindows(context);
  registerSaleWindows(context);
  try {
    TLoginForm login(context);
    if (login.closed()) return 0;
    login.show();
    app.exec();
  } catch (...) {
    qb::Application::handleEscapedException(std::current_exception());
  }
  return 0;
}
