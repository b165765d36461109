#include "platform/popup_escape.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>

namespace qb {
namespace {

// Before a key press Qt offers it to the shortcuts, unless the focus claims it with an accepted
// ShortcutOverride. While a popup is open, Esc is claimed here, so that no window shortcut takes
// it and the key press goes to the popup, which closes itself.
class PopupEscapeFilter : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::ShortcutOverride && QApplication::activePopupWidget() != nullptr &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::Cancel)) {
      event->accept();
      return true;
    }
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace

void keepEscapeForPopups(QObject& app) { app.installEventFilter(new PopupEscapeFilter(&app)); }

}  // namespace qb
