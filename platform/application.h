#pragma once
// The program's application object. Every event is delivered inside a guard: an exception that
// escapes an event handler rolls back the open database transaction (platform/rollback_hook.h)
// and is then shown in the exception box (qb::seam().showException); the event loop goes on.
// Construction also installs the font substitutions and the Ming default font (platform/fonts.h),
// the Traditional Chinese locale and Qt translations (platform/language.h), keeps Esc for an open
// popup (platform/popup_escape.h), the mouse wheel for the list, number box or date box that has
// the focus (platform/wheel_focus.h), and keeps held keys from shortcuts, buttons and dialogs
// (platform/held_keys.h).
// The program entry makes
// the database's clock read the seam's (app/main.cpp), so a scripted time is the time of the
// whole program.

#include <QApplication>
#include <exception>
#include <functional>

namespace qb {

class Application : public QApplication {
 public:
  Application(int& argc, char** argv);

  bool notify(QObject* receiver, QEvent* event) override;

  // What notify() does with a caught exception; also used by the program entry for an
  // exception that escapes the start-up. A ProcessExit passes silently (its exit was recorded).
  static void handleEscapedException(std::exception_ptr error);

  // The text the exception box shows for `error`: the lead line that describes it in the
  // program's language (when one is installed and has one for it), then its own text.
  static QString exceptionText(std::exception_ptr error);

  // Installs the describer of exceptions whose own text is not in the program's language (the
  // database's errors); it gives the lead line, or an empty text for none. An empty function
  // removes it.
  using ExceptionLead = std::function<QString(const std::exception&)>;
  static void setExceptionLead(ExceptionLead lead);
};

}  // namespace qb
