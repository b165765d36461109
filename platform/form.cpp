#include "platform/form.h"

#include <QAction>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>

#include "platform/modal_result.h"
#include "platform/seam.h"

namespace qb {

Form::Form(QWidget* owner) : QDialog(owner), closeResult_(mrCancel) { setResult(mrNone); }

void Form::setModalResult(int r) {
  if (r == mrNone) {
    setResult(mrNone);
    return;
  }
  done(r);
}

int Form::showModal() {
  setResult(mrNone);
  return seam().runModal(*this);
}

QAction* Form::addKeyAction(const QString& caption, const QKeySequence& key, std::function<void()> handler) {
  auto* action = new QAction(caption, this);
  if (!key.isEmpty()) action->setShortcut(key);
  action->setShortcutContext(Qt::WindowShortcut);
  connect(action, &QAction::triggered, this, [handler = std::move(handler)] {
    if (handler) handler();
  });
  addAction(action);
  return action;
}

void Form::centreOnScreen() {
  QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  QRect area = screen->availableGeometry();
  move(area.center() - rect().center());
}

void Form::keyPressEvent(QKeyEvent* event) {
  // QDialog would close on Esc and click a default button on Enter; our windows bind both.
  if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    event->ignore();
    return;
  }
  QDialog::keyPressEvent(event);
}

void Form::reject() { done(closeResult_); }

void Form::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (firstFocus_ && firstFocus_->isVisibleTo(this) && firstFocus_->isEnabled()) firstFocus_->setFocus(Qt::TabFocusReason);
}

}  // namespace qb
