#include "platform/form.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QScreen>
#include <QScrollArea>
#include <QWindow>

#include "platform/modal_result.h"
#include "platform/seam.h"

namespace qb {

namespace {

bool fits(const QSize& size, const QSize& room) { return size.width() <= room.width() && size.height() <= room.height(); }

// The frame the window manager drew around a shown window (none when it draws none, or not yet).
QMargins frameOf(const QWidget* w) {
  if (w == nullptr || !w->isVisible() || w->windowHandle() == nullptr) return {};
  return w->windowHandle()->frameMargins();
}

// The least size the window can take: its layout's, or the size it fixes for itself.
QSize leastSize(const QWidget& w) {
  QSize least = w.minimumSize();
  if (QLayout* l = w.layout()) least = least.expandedTo(l->totalMinimumSize());
  return least;
}

// How many items at the end of a window's column stay below its scroll area: the last item that is
// not a spacer and is low (a row of buttons, a status line), with the spacers after it; none when
// the column holds nothing else.
int footOf(const QBoxLayout& column, int roomHeight) {
  if (column.direction() != QBoxLayout::TopToBottom) return 0;
  int last = column.count() - 1;
  while (last >= 0 && column.itemAt(last)->spacerItem() != nullptr) --last;
  if (last <= 0 || column.itemAt(last)->minimumSize().height() > roomHeight / 4) return 0;
  return column.count() - last;
}

}  // namespace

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
  action->setAutoRepeat(false);  // a key held down runs the action once, when it goes down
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

QMargins Form::knownFrame() const {
  if (const QMargins own = frameOf(this); !own.isNull()) return own;
  if (parentWidget() != nullptr)
    if (const QMargins owner = frameOf(parentWidget()->window()); !owner.isNull()) return owner;
  return frameOf(QApplication::activeWindow());
}

void Form::fitToScreen() {
  if (QScreen* s = screen()) fitInto(s->availableGeometry() - knownFrame());
}

void Form::fitInto(const QRect& room) {
  if (room.isEmpty()) return;
  if (!scrolls_ && !fits(leastSize(*this), room.size())) {
    scrollContent(room.size());
    if (layout() != nullptr) layout()->activate();  // the least size the window has now
  }
  // A size the window fixed for itself gives way to the room.
  if (!fits(minimumSize(), room.size())) {
    const bool fixed = maximumSize() == minimumSize();
    setMinimumSize(minimumSize().boundedTo(room.size()));
    if (fixed) setMaximumSize(minimumSize());
  }
  if (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) return;
  if (room.contains(geometry())) return;
  QRect g(QPoint(), size().boundedTo(room.size()));
  g.moveCenter(geometry().center());
  g.moveRight(std::min(g.right(), room.right()));
  g.moveBottom(std::min(g.bottom(), room.bottom()));
  g.moveLeft(std::max(g.left(), room.left()));
  g.moveTop(std::max(g.top(), room.top()));
  setGeometry(g);
}

void Form::scrollContent(const QSize& room) {
  auto* box = qobject_cast<QBoxLayout*>(layout());
  if (layout() != nullptr && box == nullptr) return;  // every window of ours with a layout has a column or a row
  scrolls_ = true;
  QWidget* focused = focusWidget();  // a control moved to another parent loses the focus
  auto* scroll = new QScrollArea(this);
  scroll->setObjectName("formScroll");
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setFocusPolicy(Qt::NoFocus);  // tabbing through the controls scrolls them into view
  // The body is in the window before the controls move into it, so that they keep their tab order.
  auto* body = new QWidget(scroll);
  body->setObjectName("formBody");
  scroll->setWidget(body);
  if (box != nullptr) {
    // The column's items but its foot move into the body, in their order and with their stretch.
    auto* moved = new QBoxLayout(box->direction(), body);
    moved->setContentsMargins(0, 0, 0, 0);
    moved->setSpacing(box->spacing());
    for (int n = box->count() - footOf(*box, room.height()); n > 0; --n) {
      const int stretch = box->stretch(0);
      QLayoutItem* item = box->takeAt(0);
      if (QWidget* w = item->widget()) {
        const Qt::Alignment alignment = item->alignment();
        delete item;
        w->setParent(body);
        moved->addWidget(w, stretch, alignment);
      } else if (QLayout* l = item->layout()) {
        l->setParent(nullptr);
        moved->addLayout(l, stretch);
      } else {
        moved->addItem(item);
        moved->setStretch(moved->count() - 1, stretch);
      }
    }
    box->insertWidget(0, scroll, 1);
  } else {
    // Controls placed by hand keep their places in a body of the window's size.
    body->setMinimumSize(size());
    const QObjectList placed = children();
    for (QObject* child : placed)
      if (auto* w = qobject_cast<QWidget*>(child); w && w != scroll && !w->isWindow()) w->setParent(body);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(scroll);
  }
  scroll->show();  // and with it every moved control that the window did not hide
  if (focused != nullptr && isAncestorOf(focused)) focused->setFocus();
}

bool Form::event(QEvent* event) {
  const bool handled = QDialog::event(event);
  switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::WindowActivate:
    case QEvent::Paint:
      // The window manager tells the frame once it has framed the window: a window that does not
      // fit with the frame it is told fits again.
      if (refits_ > 0) {
        if (const QMargins frame = frameOf(this); frame != fittedFrame_) {
          fittedFrame_ = frame;
          --refits_;
          if (!frame.isNull() && screen() != nullptr && !screen()->availableGeometry().contains(frameGeometry()))
            QMetaObject::invokeMethod(this, [this] { fitToScreen(); }, Qt::QueuedConnection);
        }
      }
      break;
    default:
      break;
  }
  return handled;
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
  if (!event->spontaneous()) {
    fitToScreen();
    fittedFrame_ = frameOf(this);
    refits_ = 3;
  }
  if (firstFocus_ && firstFocus_->isVisibleTo(this) && firstFocus_->isEnabled()) firstFocus_->setFocus(Qt::TabFocusReason);
}

}  // namespace qb
