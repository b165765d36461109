#pragma once
// Keys pressed the way the window system delivers them: each press is offered to the window's
// shortcuts first (ShortcutOverride to the focus, then the shortcut map) and then goes to the
// focus widget or the open popup. A key held down arrives as repeated presses only, as it does in
// a window that appeared while the key was already down.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace qbtest {

// How the window system passes on a key held down.
enum class HeldAs {
  AutoRepeat,  // presses marked as auto-repeat
  X11Pairs,    // X11: a release and a press at the same time, often not marked as auto-repeat
};
inline const char* heldAsName(HeldAs how) { return how == HeldAs::AutoRepeat ? "auto-repeat" : "X11 pairs"; }
constexpr HeldAs kHeldAs[] = {HeldAs::AutoRepeat, HeldAs::X11Pairs};

// The text a key carries, as X11 gives it: a letter's with Alt held too (Alt+S carries "s"), none
// with Ctrl.
inline QString keyText(Qt::Key key, Qt::KeyboardModifiers modifiers) {
  const char ascii = modifiers & Qt::ControlModifier ? 0 : QTest::keyToAscii(key);
  return ascii != 0 ? QString(QChar(ascii)) : QString();
}

// Through the focus window, as the window system passes a key event to Qt.
inline void sendWindowKey(QEvent::Type type, Qt::Key key, Qt::KeyboardModifiers modifiers, bool autoRepeat) {
  QWindow* window = QGuiApplication::focusWindow();
  ASSERT_NE(window, nullptr) << "no window has the focus";
  qt_handleKeyEvent(window, type, key, modifiers, keyText(key, modifiers), autoRepeat);
  QCoreApplication::processEvents();
}

// Where a key goes: the open popup's focus (or the popup), else the focus widget.
inline QWidget* keyTarget() {
  if (QWidget* popup = QApplication::activePopupWidget()) return popup->focusWidget() ? popup->focusWidget() : popup;
  return QApplication::focusWidget();
}

// One repeat of a held key as X11 sends it, delivered as QTest delivers a key to a widget: a
// release, then a press of the same time (not marked as auto-repeat) offered to the shortcuts
// before it goes to the focus.
inline void sendX11Repeat(Qt::Key key, Qt::KeyboardModifiers modifiers) {
  static quint64 time = 5'000'000;
  time += 33;
  const QString text = keyText(key, modifiers);
  QWidget* target = keyTarget();
  ASSERT_NE(target, nullptr) << "no widget has the focus";
  QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
  release.setTimestamp(time);
  QSpontaneKeyEvent::setSpontaneous(&release);
  qApp->notify(target, &release);
  if ((target = keyTarget()) == nullptr) return;
  if (!qt_sendShortcutOverrideEvent(target, time, key, modifiers, text, false)) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    press.setTimestamp(time);
    QSpontaneKeyEvent::setSpontaneous(&press);
    qApp->notify(target, &press);
  }
  QCoreApplication::processEvents();
}

// A fresh press of `key`, which stays down until letGo (holdKey repeats it meanwhile).
inline void pressDown(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QTest::qWait(1);  // a fresh press is never at the time of the last release
  sendWindowKey(QEvent::KeyPress, key, modifiers, false);
}

// The release of a key that is down: not marked as auto-repeat, and no press comes with it.
inline void letGo(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  if (QGuiApplication::focusWindow() != nullptr) sendWindowKey(QEvent::KeyRelease, key, modifiers, false);
}

// A fresh press and release of `key`.
inline void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  pressDown(key, modifiers);
  letGo(key, modifiers);
}

// `repeats` repeated presses of `key`, held down since before the window showed (or since
// pressDown).
inline void holdKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, HeldAs how = HeldAs::AutoRepeat,
                    int repeats = 3) {
  for (int n = 0; n < repeats && QGuiApplication::focusWindow() != nullptr; ++n) {
    if (how == HeldAs::AutoRepeat)
      sendWindowKey(QEvent::KeyPress, key, modifiers, true);
    else
      sendX11Repeat(key, modifiers);
  }
}

}  // namespace qbtest
