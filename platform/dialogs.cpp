/*
 * Routes the program's message and question helpers to the installed seam. It also checks typed
 * texts for characters code page 950 cannot store, before a window stores them. storableOrSay
 * stops at the first failing text and shows its message. storableFieldsOrSay reads each widget's
 * text and puts the focus on the first field that fails.
 */
#include "platform/dialogs.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <stdexcept>
#include <string>

#include "platform/cp950.h"
#include "platform/seam.h"

void showMessageBox(const QString& text, QWidget* owner) { qb::seam().message(text, owner); }

bool askYesNo(const QString& text, QWidget* owner, bool focusYes) { return qb::seam().yesNo(text, owner, focusYes); }

bool showWarning(const QString& text, QWidget* owner, bool withConfirm) {
  return qb::seam().warning(text, owner, withConfirm);
}

int askChoice(const QString& text, std::initializer_list<QString> choices, QWidget* owner) {
  return qb::seam().choose(text, QStringList(choices), owner);
}

bool askText(const QString& prompt, QString& text, QWidget* owner, bool allowEmpty) {
  return qb::seam().inputText(prompt, text, owner, allowEmpty);
}

// Texts are checked in the given order and only the first unstorable one is reported; an empty
// list returns true.
bool storableOrSay(std::initializer_list<QString> texts, QWidget* owner) {
  for (const QString& text : texts) {
    const QString message = qb::unstorableMessage(text);
    if (message.isEmpty()) continue;
    showMessageBox(message, owner);
    return false;
  }
  return true;
}

namespace {
QString typedText(const QWidget* field) {
  if (const auto* line = qobject_cast<const QLineEdit*>(field)) return line->text();
  if (const auto* plain = qobject_cast<const QPlainTextEdit*>(field)) return plain->toPlainText();
  if (const auto* box = qobject_cast<const QComboBox*>(field)) return box->currentText();
  if (const auto* rich = qobject_cast<const QTextEdit*>(field)) return rich->toPlainText();
  // A field this cannot read would pass unchecked and throw when its text is stored.
  throw std::logic_error("storableFieldsOrSay: no typed text in a " + std::string(field->metaObject()->className()));
}
}  // namespace

bool storableFieldsOrSay(std::initializer_list<QWidget*> fields, QWidget* owner) {
  for (QWidget* field : fields) {
    // Each field is checked on its own, so the focus lands on the exact field that holds the
    // refused character. A field of a kind typedText cannot read throws before its message would
    // be shown.
    if (storableOrSay({typedText(field)}, owner)) continue;
    field->setFocus();
    return false;
  }
  return true;
}
