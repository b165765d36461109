#include "platform/application.h"

#include <QStringDecoder>
#include <stdexcept>

#include "platform/cp950.h"
#include "platform/fonts.h"
#include "platform/language.h"
#include "platform/rollback_hook.h"
#include "platform/seam.h"

namespace qb {
Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
  installFontSubstitutions();
  installTraditionalChinese(*this);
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
    return text.isEmpty() ? QStringLiteral("發生錯誤.") : text;
  } catch (...) {
    return QStringLiteral("不明的錯誤.");
  }
}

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
