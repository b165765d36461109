// The program's entry: the application, the login window as its main window (its constructor
// runs the whole start-up), the message loop.

#include <exception>

#include "platform/application.h"
#include "platform/desktop_seam.h"
#include "platform/rollback_hook.h"
#include "shell/database_session.h"
#include "shell/login_form.h"
#include "shell/memory_records.h"

int main(int argc, char** argv) {
  qb::Application app(argc, argv);
  app.setQuitOnLastWindowClosed(true);
  static DatabaseSession session;
  static MemoryRecords records;
  static ShellContext context{session, records};
  qb::setRollbackHook([] { context.rollback(); });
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
