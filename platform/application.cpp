#include "platform/application.h"

#include <QStringDecoder>
#include <csignal>
#include <stdexcept>

#include "platform/cp950.h"
#include "platform/fonts.h"
#include "platform/held_keys.h"
#include "platform/language.h"
#include "platform/popup_escape.h"
#include "platform/rollback_hook.h"
#include "platform/seam.h"
#include "platform/wheel_focus.h"

namespace qb {
namespace {
Application::ExceptionLead& exceptionLead() {
  static Application::ExceptionLead lead;
  return lead;
}
}  // namespace

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
  // A print server or a device that goes away while it is written to is a failed write, told
  // where it happens, never the end of the program.
  std::signal(SIGPIPE, SIG_IGN);
  installFontSubstitutions();
  useMingAsDefaultFont();
  installTraditionalChinese(*this);
  keepEscapeForPopups(*this);
  keepWheelForFocusedControls(*this);
  ignoreHeldWindowKeys(*this);
}

bool Application::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    handleEscapedException(std::current_exception());
    return false;
  }
}

QString Application::exceptionText(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    // Our own messages are UTF-8; the database's may be code page 950 bytes.
    const QByteArray bytes(e.what());
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    if (utf8.hasError()) text = fromCp950(std::string_view(bytes.constData(), bytes.size()));
    const QString lead = exceptionLead() ? exceptionLead()(e) : QString();
    if (lead.isEmpty()) return text.isEmpty() ? QStringLiteral("發生錯誤.") : text;
    return text.isEmpty() ? lead : lead + QLatin1Char('\n') + text;
  } catch (...) {
    return QStringLiteral("不明的錯誤.");
  }
}

void Application::setExceptionLead(ExceptionLead lead) { exceptionLead() = std::move(lead); }

void Application::handleEscapedException(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const ProcessExit&) {
    return;
  } catch (...) {
  }
  rollbackOpenTransaction();
  const QString text = exceptionText(error);
  try {
    seam().showException(text);
  } catch (...) {
  }
}

}  // namespace qb
