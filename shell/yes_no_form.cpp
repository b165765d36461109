/*
 * Builds the shared yes/no question box, which prepareMessage turns into a one-button message box.
 * The four key actions and the two buttons all end in YesActionExecute or NoActionExecute, which
 * set the modal result that closes the form.
 */
#include "shell/yes_no_form.h"

#include <QAction>
#include <QLabel>
#include <QPlainTextEdit>

#include "controls/xi_button.h"
#include "platform/cp950.h"
#include "platform/fonts.h"
#include "platform/modal_result.h"
#include "shell/dialog_style.h"

TYesNoForm::TYesNoForm(QWidget* owner) : qb::Form(owner) {
  setWindowTitle(QStringLiteral("信息"));
  setFixedSize(559, 220);
  applyDialogFont(this);

  msg = new QLabel(this);
  msg->setGeometry(35, 24, 489, 113);
  msg->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  msg->setWordWrap(true);

  // The hidden memo only holds the single button's caption; prepareMessage shows its first line.
  Memo1 = new QPlainTextEdit(QStringLiteral("確定"), this);
  Memo1->hide();

  YesAction = addKeyAction(QStringLiteral("是 F4 (&Y)"), Qt::Key_F4, [this] { YesActionExecute(); });
  Action1 = addKeyAction(QString(), Qt::Key_Y, [this] { YesActionExecute(); });
  NoAction = addKeyAction(QStringLiteral("否 Esc (&N)"), Qt::Key_Escape, [this] { NoActionExecute(); });
  Action2 = addKeyAction(QString(), Qt::Key_N, [this] { NoActionExecute(); });

  NoButton = new TXiButton(this);
  NoButton->setGeometry(293, 160, 120, 33);
  NoButton->setAction(NoAction);
  YesButton = new TXiButton(this);
  YesButton->setGeometry(157, 160, 120, 33);
  YesButton->setAction(YesAction);
  // No comes before Yes in tab order and takes the first focus, so an unprepared question defaults
  // to No; prepareQuestion with focusYes reverses both.
  setTabOrder(NoButton, YesButton);
  setFirstFocus(NoButton);
  centreOnScreen();
}

void TYesNoForm::prepareMessage(const QString& text) {
  msg->setText(text);
  NoButton->hide();
  YesButton->setCaption(Memo1->toPlainText().section('\n', 0, 0));
  // x 220 centres the 120-wide button in the 559-wide form: (559 - 120) / 2 = 219.5, rounded to
  // 220.
  YesButton->move(220, YesButton->y());
  setFirstFocus(YesButton);
}

void TYesNoForm::prepareQuestion(const QString& text, bool focusYes) {
  msg->setText(text);
  if (qb::cp950Length(text) < 50) msg->move(msg->x(), 40);
  if (focusYes) {
    setTabOrder(YesButton, NoButton);
    setFirstFocus(YesButton);
  }
}

void TYesNoForm::YesActionExecute() { setModalResult(qb::mrOk); }

void TYesNoForm::NoActionExecute() { setModalResult(qb::mrNo); }
