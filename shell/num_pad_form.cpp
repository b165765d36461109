/*
 * Provides the keypad's key rule, numPadKey, as a free function, plus the window that applies it.
 * Each of the thirteen key buttons sends its caption to keyClick. keyClick runs the rule on the
 * edit's text and selection and writes the result back. No button takes focus, so the edit keeps
 * its selection between clicks. F4 or Enter confirm, F12 cancels, and F5 resets the text to "0".
 */
#include "shell/num_pad_form.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>

#include "controls/xi_button.h"
#include "platform/modal_result.h"
#include "shell/dialog_style.h"

QString numPadKey(const QString& text, bool partSelected, const QString& key) {
  // Examples: "12.5" with key "." gives "12.5" unchanged, or "0." when part of the text is
  // selected.
  if (key == "." && text.contains('.')) return partSelected ? QStringLiteral("0.") : text;
  if (key == "-") {
    // "-7" gives "7"; "7" gives "-7".
    if (text.startsWith('-')) return text.mid(1);
    return text == "0" ? text : "-" + text;
  }
  // Examples: "0" with key "5" gives "5"; "12" with key "5" gives "125".
  if (text == "0" || partSelected) return key;
  return text + key;
}

TNumPadForm::TNumPadForm(QWidget* owner) : qb::Form(owner) {
  setWindowTitle(QStringLiteral("數目輸入"));
  setFixedSize(534, 402);
  applyDialogFont(this, 24);

  num = new QLineEdit(QStringLiteral("0"), this);
  num->setGeometry(25, 12, 481, 31);
  num->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  connect(num, &QLineEdit::returnPressed, this, [this] { setModalResult(qb::mrOk); });

  const char* captions[] = {"7", "8", "9", "4", "5", "6", "1", "2", "3", "0", "00", "."};
  for (int i = 0; i < 12; ++i) {
    auto* b = new QPushButton(QString::fromLatin1(captions[i]), this);
    // Three keys per row in steps of 105 and 65 pixels. For "00" (i = 10): column 1, row 3, so x =
    // 130 and y = 250.
    b->setGeometry(25 + (i % 3) * 105, 55 + (i / 3) * 65, 100, 60);
    keys << b;
  }
  auto* minus = new QPushButton(QStringLiteral("-"), this);
  // The minus key takes a fourth column, in the top row.
  minus->setGeometry(25 + 3 * 105, 55, 100, 60);
  keys << minus;
  for (QPushButton* b : keys) {
    b->setFocusPolicy(Qt::NoFocus);  // the edit keeps the focus and its selection
    connect(b, &QPushButton::clicked, this, [this, b] { keyClick(b->text()); });
  }

  saveAction = addKeyAction(QStringLiteral("完成 F4"), Qt::Key_F4, [this] { setModalResult(qb::mrOk); });
  cancelAction = addKeyAction(QStringLiteral("取消 F12"), Qt::Key_F12, [this] { setModalResult(qb::mrCancel); });
  clearAction = addKeyAction(QStringLiteral("清除 F5"), Qt::Key_F5, [this] { num->setText(QStringLiteral("0")); });
  saveButton = new TXiButton(this);
  saveButton->setGeometry(25, 325, 140, 60);
  saveButton->setAction(saveAction);
  cancelButton = new TXiButton(this);
  cancelButton->setGeometry(195, 325, 140, 60);
  cancelButton->setAction(cancelAction);
  clearButton = new TXiButton(this);
  clearButton->setGeometry(365, 325, 140, 60);
  clearButton->setAction(clearAction);
  for (TXiButton* b : {saveButton, cancelButton, clearButton}) b->setFocusPolicy(Qt::NoFocus);
  setFirstFocus(num);
  centreOnScreen();
}

QPushButton* TNumPadForm::keyButton(const QString& caption) const {
  for (QPushButton* b : keys)
    if (b->text() == caption) return b;
  return nullptr;
}

void TNumPadForm::keyClick(const QString& key) {
  const QString next = numPadKey(num->text(), num->hasSelectedText(), key);
  // Even when the text is unchanged, it is rewritten while a selection exists, because setText
  // drops the selection. Example: with "5" selected, pressing "5" leaves "5" unselected, so the
  // next key appends.
  if (next != num->text() || num->hasSelectedText()) num->setText(next);
}

void TNumPadForm::showEvent(QShowEvent* event) {
  qb::Form::showEvent(event);
  // The text is selected again on every show, so the first key replaces the opener's starting
  // text.
  num->selectAll();
}
