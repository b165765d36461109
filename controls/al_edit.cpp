/*
 * Implements the line edit's behaviour: text normalisation on every change, paste cleaning, key
 * dispatch to the window's handlers, the focus colour swap and legible disabled text.
 * normaliseText runs from textChanged and guards its own setText with normalising_. Focus-in saves
 * the background in savedColor_ and focus-out restores it, with focused_ marking the span between;
 * color() and setColor() read that flag to choose between the palette and the saved colour.
 */
#include "controls/al_edit.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QTimer>

QString withoutLineBreaks(QString text) {
  text.remove('\r');
  text.remove('\n');
  return text;
}

namespace {
// Only ASCII letters change, so other characters pass through as they are: "aé1" upper-cased gives
// "Aé1".
QString asciiCase(QString t, TALEdit::CharCase c) {
  for (QChar& ch : t) {
    const char16_t u = ch.unicode();
    if (c == TALEdit::ecUpperCase && u >= 'a' && u <= 'z') ch = QChar(u - 'a' + 'A');
    if (c == TALEdit::ecLowerCase && u >= 'A' && u <= 'Z') ch = QChar(u - 'A' + 'a');
  }
  return t;
}
}  // namespace

TALEdit::TALEdit(QWidget* parent) : QLineEdit(parent) {
  setFrame(true);
  setLayoutDirection(Qt::LeftToRight);
  setTextMargins(1, 0, 0, 0);
  setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // Connecting textChanged sends every change, whether typed or set in code, through
  // normaliseText.
  connect(this, &QLineEdit::textChanged, this, &TALEdit::normaliseText);
  keepDisabledTextLegible();
}

void TALEdit::setTextAlignment(Qt::Alignment horizontal) { setAlignment((horizontal & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter); }

QColor TALEdit::color() const { return focused_ ? savedColor_ : palette().color(QPalette::Base); }

void TALEdit::setColor(const QColor& c) {
  if (focused_) {
    savedColor_ = c;
    return;
  }
  QPalette p = palette();
  p.setColor(QPalette::Base, c);
  setPalette(p);
}

void TALEdit::setCharCase(CharCase c) {
  charCase_ = c;
  normaliseText();
}

void TALEdit::normaliseText() {
  // The setText below emits textChanged again, and this flag stops that re-entry.
  if (normalising_) return;
  QString clean = withoutLineBreaks(text());
  if (charCase_ != ecNormal) clean = asciiCase(clean, charCase_);
  if (clean == text()) return;
  normalising_ = true;
  // The cursor is clamped because the cleaned text can be shorter: with the cursor at 6 in
  // "ab\ncd\n", the cleaned "abcd" leaves it at 4.
  const int cursor = std::min<int>(cursorPosition(), clean.size());
  setText(clean);
  setCursorPosition(cursor);
  normalising_ = false;
}

void TALEdit::pasteWithoutLineBreaks() {
  if (isReadOnly()) return;
  QClipboard* clipboard = QApplication::clipboard();
  const QMimeData* mime = clipboard->mimeData();
  if (!mime || !mime->hasText()) return;
  const QString clean = withoutLineBreaks(mime->text());
  if (clean != mime->text()) clipboard->setText(clean);
  insert(clean);
}

void TALEdit::keyPressEvent(QKeyEvent* event) {
  // Paste is caught before any handler sees the key, so the keyboard shortcut cannot bring in a
  // line break either.
  if (event == QKeySequence::Paste) {
    pasteWithoutLineBreaks();
    event->accept();
    return;
  }
  if (keyDown_) {
    int key = event->key();
    // The handler may rewrite key; a 0 means it consumed the key and nothing else sees it.
    keyDown_(key, event->modifiers());
    if (key == 0) {
      event->accept();
      return;
    }
  }
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  // Enter is handed over as '\r'; keys that carry no text, such as arrows, give a null character
  // and skip the key-press handler.
  QChar ch = enter ? QChar('\r') : (event->text().isEmpty() ? QChar() : event->text().at(0));
  if (keyPress_ && !ch.isNull()) {
    const QChar before = ch;
    keyPress_(ch);
    if (ch.isNull() || enter) {  // swallowed, or Enter (which a line edit does not type)
      event->accept();
      return;
    }
    if (ch != before) {
      // A substituted character is typed through a synthetic event that carries the new character
      // as its text and no key code.
      QKeyEvent replaced(event->type(), 0, event->modifiers(), QString(ch));
      QLineEdit::keyPressEvent(&replaced);
      return;
    }
  } else if (enter) {
    event->accept();
    // The focus moves on only when no key-down handler is set. It is deferred so the key finishes
    // first, and if the field has lost the focus by then, nothing moves.
    if (!keyDown_) {
      QWidget* w = window();
      QTimer::singleShot(0, this, [this, w] {
        if (w && hasFocus()) focusNextChild();
      });
    }
    return;
  }
  QLineEdit::keyPressEvent(event);
}

void TALEdit::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  // A window that sets the focus as it shows gets a second focus-in when it is activated, with no
  // focus-out between: the field is entered already, and its focus colour is no colour to go back to.
  if (isReadOnly() || focused_) return;
  focused_ = true;
  if (textAlignment() != Qt::AlignLeft) update();
  emit entered();
  selectAll();
  if (event->reason() == Qt::MouseFocusReason)  // the click that follows would place the caret
    QTimer::singleShot(0, this, [this] {
      if (hasFocus()) selectAll();
    });
  // The background at entry is saved so focus-out can restore it; a setColor while focused changes
  // only this saved value.
  savedColor_ = palette().color(QPalette::Base);
  QPalette p = palette();
  p.setColor(QPalette::Base, colorOnFocus_);
  setPalette(p);
  emit painted();
}

void TALEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  // This matches the guard on focus-in: a read-only field, or one never entered, gets no exited()
  // and no colour restore.
  if (isReadOnly() || !focused_) return;
  emit exited();
  QPalette p = palette();
  p.setColor(QPalette::Base, savedColor_);
  setPalette(p);
  focused_ = false;
  if (textAlignment() != Qt::AlignLeft) update();
  emit painted();
}

void TALEdit::resizeEvent(QResizeEvent* event) {
  QLineEdit::resizeEvent(event);
  emit painted();
}

void TALEdit::mouseDoubleClickEvent(QMouseEvent* event) {
  // A read-only, right-aligned field ignores double-clicks, so no word gets selected there.
  if (isReadOnly() && textAlignment() == Qt::AlignRight) return;
  QLineEdit::mouseDoubleClickEvent(event);
}

void TALEdit::contextMenuEvent(QContextMenuEvent* event) {
  QMenu* menu = createStandardContextMenu();
  for (QAction* a : menu->actions()) {
    if (a->objectName() == QLatin1String("edit-paste")) {
      // The standard paste action is cut loose and rewired, so the menu also pastes without line
      // breaks.
      disconnect(a, &QAction::triggered, nullptr, nullptr);
      connect(a, &QAction::triggered, this, &TALEdit::pasteWithoutLineBreaks);
    }
  }
  // popup() does not block, and the menu deletes itself once closed.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(event->globalPos());
}

void TALEdit::changeEvent(QEvent* event) {
  QLineEdit::changeEvent(event);
  // A new palette can bring back the pale disabled colour, so the rule is reapplied; the early
  // return in keepDisabledTextLegible stops its own setPalette from looping back here.
  if (event->type() == QEvent::PaletteChange) keepDisabledTextLegible();
}

void TALEdit::keepDisabledTextLegible() {
  QPalette p = palette();
  const QColor text = p.color(QPalette::Active, QPalette::Text);
  // Copies the active text colour into the disabled group, and returns when they already match.
  if (p.color(QPalette::Disabled, QPalette::Text) == text) return;
  p.setColor(QPalette::Disabled, QPalette::Text, text);
  setPalette(p);
}
