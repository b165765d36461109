#include "platform/held_keys.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace qb {
namespace {

bool isReturn(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }
// The keys that press a button or tick a check box, which clicks as the key comes up.
bool isButtonPress(int key) { return key == Qt::Key_Space || key == Qt::Key_Select; }

// The widget a key goes to: the open popup's focus (or the popup), else the focus widget.
QWidget* keyReceiver() {
  if (QWidget* popup = QApplication::activePopupWidget()) return popup->focusWidget() ? popup->focusWidget() : popup;
  return QApplication::focusWidget();
}

// A multi-line box where Return types a line break.
bool typesLineBreaks(const QWidget* w) {
  if (auto* plain = qobject_cast<const QPlainTextEdit*>(w)) return !plain->isReadOnly();
  if (auto* rich = qobject_cast<const QTextEdit*>(w)) return !rich->isReadOnly();
  return false;
}

// A box that types text: a text box, an editable combo box or a number or date box.
bool typesText(const QWidget* w) {
  if (auto* line = qobject_cast<const QLineEdit*>(w)) return !line->isReadOnly();
  if (auto* combo = qobject_cast<const QComboBox*>(w))
    return combo->isEditable() && combo->lineEdit() != nullptr && !combo->lineEdit()->isReadOnly();
  if (auto* spin = qobject_cast<const QAbstractSpinBox*>(w)) return !spin->isReadOnly();
  return typesLineBreaks(w);
}

// Whether a held key's press is dropped: Return, Enter and Esc everywhere but where they type a
// line break; Space and Select everywhere but where they type, so that a button or check box is
// not pressed again and its next release (the held key's next repeat) clicks nothing.
bool dropsHeld(int key) {
  if (isReturn(key)) return !typesLineBreaks(keyReceiver());
  if (key == Qt::Key_Escape) return true;
  if (isButtonPress(key)) return !typesText(keyReceiver());
  return false;
}

// Before a key press Qt offers it to the focus as a ShortcutOverride, which the focus accepts for
// a key it types (a letter in a text box); otherwise the shortcut map looks for a shortcut of the
// key, and when it finds one sends it a Shortcut event and the press goes no further. A held key's
// Shortcut event is dropped here, so no shortcut runs on it and its press is dropped whole: it
// neither clicks nor types (Alt+S held over a text box carries the letter "s" under X11). A held
// press that no shortcut takes goes on to the focus as a key, unless dropsHeld drops it.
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
        heldOffer_ = false;
        break;
      }
      case QEvent::ShortcutOverride:
        heldOffer_ = held(*static_cast<QKeyEvent*>(event));
        break;
      case QEvent::Shortcut:
        if (heldOffer_) {  // the shortcut of a held key: the press is over with this
          event->accept();
          return true;
        }
        break;
      case QEvent::KeyPress: {
        heldOffer_ = false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (held(*key) && dropsHeld(key->key())) {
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
  // the same millisecond; input made by a program may, see held_keys.h.)
  bool held(const QKeyEvent& press) const {
    return press.isAutoRepeat() ||
           (press.timestamp() != 0 && press.key() == releasedKey_ && press.timestamp() == releasedAt_);
  }

  int releasedKey_ = 0;
  quint64 releasedAt_ = 0;
  bool heldOffer_ = false;  // the key offered to the shortcuts now is held
};

}  // namespace

void ignoreHeldWindowKeys(QObject& app) { app.installEventFilter(new HeldKeyFilter(&app)); }

}  // namespace qb
