#include "platform/held_keys.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace qb {
namespace {

bool isReturn(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

// The focus is in a box where Return types a line break.
bool typesLineBreaks() {
  QWidget* focus = QApplication::focusWidget();
  if (auto* plain = qobject_cast<QPlainTextEdit*>(focus)) return !plain->isReadOnly();
  if (auto* rich = qobject_cast<QTextEdit*>(focus)) return !rich->isReadOnly();
  return false;
}

// Before a key press Qt offers it to the shortcuts, unless the focus claims it with an accepted
// ShortcutOverride; a held key is claimed here, so that no shortcut takes it, and its press is
// then dropped before it reaches the window or its focus.
class HeldKeyFilter : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
      const auto* key = static_cast<QKeyEvent*>(event);
      if (key->isAutoRepeat() && (isReturn(key->key()) || key->key() == Qt::Key_Escape) &&
          !(isReturn(key->key()) && typesLineBreaks())) {
        event->accept();
        return true;
      }
    }
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace

void ignoreHeldWindowKeys(QObject& app) { app.installEventFilter(new HeldKeyFilter(&app)); }

}  // namespace qb
