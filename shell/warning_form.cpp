/*
 * Builds a fixed-size warning dialog whose two key actions set the modal result, mrOk for F4 and
 * mrCancel for Esc, with a button bound to each action. The confirming button starts hidden, and
 * the opener decides whether to show it before the form is shown.
 */
#include "shell/warning_form.h"

#include <QAction>
#include <QLabel>

#include "controls/xi_button.h"
#include "platform/modal_result.h"
#include "platform/seam.h"
#include "shell/dialog_style.h"

TWarningForm::TWarningForm(QWidget* owner) : qb::Form(owner) {
  setWindowTitle(QStringLiteral("警告信息"));
  setFixedSize(653, 485);
  applyDialogFont(this, 20);

  msg = new QLabel(this);
  msg->setGeometry(22, 30, 609, 305);
  msg->setAlignment(Qt::AlignCenter);
  msg->setWordWrap(true);

  YesAction = addKeyAction(QStringLiteral("是, 確定 F4"), Qt::Key_F4, [this] { YesActionExecute(); });
  noAction = addKeyAction(QStringLiteral("不是, 取消 Esc"), Qt::Key_Escape, [this] { noActionExecute(); });

  YesButton = new TXiButton(this);
  YesButton->setGeometry(100, 390, 200, 50);
  YesButton->setAction(YesAction);
  YesButton->setCaption(QStringLiteral("是, 確認 F4"));  // the button's own wording, not the action's
  YesButton->hide();
  NoButton = new TXiButton(this);
  NoButton->setGeometry(353, 390, 200, 50);
  NoButton->setAction(noAction);
  setTabOrder(YesButton, NoButton);
  centreOnScreen();
}

void TWarningForm::showEvent(QShowEvent* event) {
  qb::seam().beep();
  // Runs on every show, after the opener has set YesButton's visibility, so the caption and first
  // focus follow that choice.
  if (YesButton->isHidden()) NoButton->setCaption(QStringLiteral("關閉 Esc"));
  setFirstFocus(YesButton->isHidden() ? NoButton : YesButton);
  qb::Form::showEvent(event);
}

void TWarningForm::YesActionExecute() { setModalResult(qb::mrOk); }

void TWarningForm::noActionExecute() { setModalResult(qb::mrCancel); }
