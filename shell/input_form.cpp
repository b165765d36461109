/*
 * Builds the text input dialog: a prompt label, one edit, and F4 and Esc actions bound to the two
 * buttons. Every way out sets the modal result, mrOk on confirmation and mrCancel on cancel.
 */
#include "shell/input_form.h"

#include <QAction>
#include <QLabel>

#include "controls/al_edit.h"
#include "controls/xi_button.h"
#include "platform/modal_result.h"
#include "shell/dialog_style.h"

TInputForm::TInputForm(QWidget* owner) : qb::Form(owner) {
  setWindowTitle(QStringLiteral("輸入字串"));
  setFixedSize(606, 286);
  applyDialogFont(this);

  msg = new QLabel(QStringLiteral("請輸入字串:"), this);
  msg->setGeometry(27, 24, 551, 51);
  msg->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  msg->setWordWrap(true);

  inputText = new TALEdit(this);
  inputText->setGeometry(47, 100, 511, 26);
  // Enter is swallowed by clearing the key, so the edit never handles it. It confirms only a
  // non-empty trimmed text, whatever allowEmpty says; for example, "  " leaves the dialog open.
  inputText->setKeyPressHandler([this](QChar& key) {
    if (key != '\r') return;
    key = QChar();
    if (!inputText->text().trimmed().isEmpty()) setModalResult(qb::mrOk);
  });

  YesAction = addKeyAction(QStringLiteral("確定 F4"), Qt::Key_F4, [this] { YesActionExecute(); });
  NoAction = addKeyAction(QStringLiteral("取消 Esc"), Qt::Key_Escape, [this] { NoActionExecute(); });

  NoButton = new TXiButton(this);
  NoButton->setGeometry(318, 190, 125, 50);
  NoButton->setAction(NoAction);
  YesButton = new TXiButton(this);
  YesButton->setGeometry(163, 190, 125, 50);
  YesButton->setAction(YesAction);
  setTabOrder(inputText, NoButton);
  setTabOrder(NoButton, YesButton);
  setFirstFocus(inputText);
  centreOnScreen();
}

void TInputForm::YesActionExecute() {
  // allowEmpty relaxes only F4: with it true, F4 confirms a blank text.
  if (!allowEmpty && inputText->text().trimmed().isEmpty()) return;
  setModalResult(qb::mrOk);
}

void TInputForm::NoActionExecute() { setModalResult(qb::mrCancel); }
