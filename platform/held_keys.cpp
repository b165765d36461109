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
// ShortcutOverride. A held key's press is claimed here, so that no shortcut takes it; it then goes
// to the focus as a key, unless it is Return, Enter or Esc, which are dropped.
class HeldKeyFilter : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::KeyRelease: {
        const auto* key = static_cast<QKeyEvent*>(event);
        releasedKey_ = key->key();
        releasedAt_ = key->timestamp();
        break;
      }
      case QEvent::ShortcutOverride:
        if (held(*static_cast<QKeyEvent*>(event))) {
          event->accept();
          return true;
        }
        break;
      case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool closing = isReturn(key->key()) || key->key() == Qt::Key_Escape;
        if (closing && held(*key) && !(isReturn(key->key()) && typesLineBreaks())) {
          event->accept();
          return true;
        }
        break;
      }
      default:
        break;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  // A press of a key held down. X11 repeats a held key as a release and a press stamped with the
  // same time, and Qt marks the pair as auto-repeat only when the press has already arrived as it
  // reads the release, which it often has not: a press at the very time of the release of the
  // same key just before it is such a repeat. (No hand releases and presses a key again within
  // the same millisecond.)
  bool held(const QKeyEvent& press) const {
    return press.isAutoRepeat() ||
           (press.timestamp() != 0 && press.key() == releasedKey_ && press.timestamp() == releasedAt_);
  }

  int releasedKey_ = 0;
  quint64 releasedAt_ = 0;
};

}  // namespace

void ignoreHeldWindowKeys(QObject& app) { app.installEventFilter(new HeldKeyFilter(&app)); }

}  // namespace qb
