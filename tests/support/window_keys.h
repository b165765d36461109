#pragma once
// Keys pressed the way the window system delivers them: to the focus window, which offers each
// press to the window's shortcuts first (ShortcutOverride, then the shortcut map) and then gives
// it to the focus widget or the open popup. A key held down arrives as auto-repeated presses
// only, as it does in a window that appeared while the key was already down.

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTest>
#include <QWindow>

namespace qbtest {

inline void sendWindowKey(QEvent::Type type, Qt::Key key, Qt::KeyboardModifiers modifiers, bool autoRepeat) {
  QWindow* window = QGuiApplication::focusWindow();
  ASSERT_NE(window, nullptr) << "no window has the focus";
  const char ascii = modifiers & (Qt::ControlModifier | Qt::AltModifier) ? 0 : QTest::keyToAscii(key);
  const QString text = ascii != 0 ? QString(QChar(ascii)) : QString();
  qt_handleKeyEvent(window, type, key, modifiers, text, autoRepeat);
  QCoreApplication::processEvents();
}

// A fresh press and release of `key`.
inline void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  sendWindowKey(QEvent::KeyPress, key, modifiers, false);
  if (QGuiApplication::focusWindow() != nullptr) sendWindowKey(QEvent::KeyRelease, key, modifiers, false);
}

// `repeats` auto-repeated presses of `key`, held down since before the window showed.
inline void holdKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, int repeats = 3) {
  for (int n = 0; n < repeats && QGuiApplication::focusWindow() != nullptr; ++n)
    sendWindowKey(QEvent::KeyPress, key, modifiers, true);
}

}  // namespace qbtest
