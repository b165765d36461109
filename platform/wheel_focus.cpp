#include "platform/wheel_focus.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QWidget>

namespace qb {
namespace {

bool takesWheelWithFocusOnly(const QWidget* w) {
  return qobject_cast<const QComboBox*>(w) != nullptr || qobject_cast<const QAbstractSpinBox*>(w) != nullptr;
}

// The list, number box or date box that `w` is or is part of (a spin box's edit, an editable
// list's edit), within w's own window; none when w belongs to no such control.
QWidget* controlOf(QWidget* w) {
  for (; w != nullptr; w = w->parentWidget()) {
    if (takesWheelWithFocusOnly(w)) return w;
    if (w->isWindow()) break;  // an open list or calendar is a window of its own and scrolls
  }
  return nullptr;
}

bool hasFocusWithin(const QWidget* control) {
  const QWidget* focus = QApplication::focusWidget();
  return focus != nullptr && (control->hasFocus() || control->isAncestorOf(focus));
}

class WheelFocusFilter : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::Polish:
        // Qt gives the focus to the control under the wheel (Qt::WheelFocus) before any filter
        // sees the wheel; without that focus the wheel below is the control's to refuse.
        if (auto* w = qobject_cast<QWidget*>(watched);
            w != nullptr && takesWheelWithFocusOnly(w) && (w->focusPolicy() & Qt::WheelFocus) == Qt::WheelFocus)
          w->setFocusPolicy(Qt::StrongFocus);
        break;
      case QEvent::Wheel:
        if (auto* w = qobject_cast<QWidget*>(watched)) {
          if (QWidget* control = controlOf(w); control != nullptr && !hasFocusWithin(control)) {
            // Ignored and kept from the control: Qt offers the wheel to its parents in turn.
            event->ignore();
            return true;
          }
        }
        break;
      default:
        break;
    }
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace

void keepWheelForFocusedControls(QObject& app) { app.installEventFilter(new WheelFocusFilter(&app)); }

}  // namespace qb
