#pragma once
// The program's application object. Every event is delivered inside a guard: an exception that
// escapes an event handler rolls back the open database transaction (platform/rollback_hook.h)
// and is then shown in the exception box (qb::seam().showException); the event loop goes on.
// Construction also installs the font substitutions (platform/fonts.h) and the Traditional Chinese
// locale and Qt translations (platform/language.h). The program entry makes
// the database's clock read the seam's (shell/main.cpp), so a scripted time is the time of the
// whole program.

#include <QApplication>
#include <exception>

namespace qb {

class Application : public QApplication {
 public:
  Application(int& argc, char** argv);

  bool notify(QObject* receiver, QEvent* event) override;

  // What notify() does with a caught exception; also used by the program entry for an
  // exception that escapes the start-up. A ProcessExit passes silently (its exit was recorded).
  static void handleEscapedException(std::exception_ptr error);

  // The text the exception box shows for `error`.
  static QString exceptionText(std::exception_ptr error);
};

}  // namespace qb
