/*
 * Serves each dialog request by building the matching form on the stack with the caller as owner,
 * filling it, running it through runModal and reading its result back only when that returns
 * qb::mrOk. Out-parameters such as text and folder are written only on that path, so a cancelled
 * dialog leaves the caller's value untouched.
 */
#include "shell/shell_seam.h"

#include <QLabel>
#include <QLineEdit>

#include "controls/al_edit.h"
#include "controls/xi_button.h"
#include "platform/modal_result.h"
#include "shell/choice_form.h"
#include "shell/folder_select_form.h"
#include "shell/input_form.h"
#include "shell/num_pad_form.h"
#include "shell/warning_form.h"
#include "shell/yes_no_form.h"

void ShellSeam::message(const QString& text, QWidget* owner) {
  TYesNoForm form(owner);
  form.prepareMessage(text);
  runModal(form);
}

bool ShellSeam::yesNo(const QString& text, QWidget* owner, bool focusYes) {
  TYesNoForm form(owner);
  form.prepareQuestion(text, focusYes);
  return runModal(form) == qb::mrOk;
}

bool ShellSeam::warning(const QString& text, QWidget* owner, bool withConfirm) {
  TWarningForm form(owner);
  form.msg->setText(text);
  // withConfirm decides whether the confirming button is shown; TWarningForm builds it hidden.
  form.YesButton->setVisible(withConfirm);
  return runModal(form) == qb::mrOk;
}

int ShellSeam::choose(const QString& text, const QStringList& choices, QWidget* owner) {
  TChoiceForm form(owner);
  form.prepare(text, choices);
  // -1 when the dialog is not confirmed, otherwise whatever form.chosen() reports.
  return runModal(form) == qb::mrOk ? form.chosen() : -1;
}

bool ShellSeam::inputText(const QString& prompt, QString& text, QWidget* owner, bool allowEmpty) {
  TInputForm form(owner);
  form.msg->setText(prompt);
  // The literal "UpperCase" is never shown as starting text: it switches the edit to upper-case
  // entry and starts it empty, while any other text is the initial value.
  if (text == QLatin1String("UpperCase")) {
    form.inputText->setCharCase(TALEdit::ecUpperCase);
    form.inputText->setText(QString());
  } else {
    form.inputText->setText(text);
  }
  form.allowEmpty = allowEmpty;
  if (runModal(form) != qb::mrOk) return false;
  text = form.inputText->text();
  return true;
}

bool ShellSeam::keypad(QString& text, QWidget* owner) {
  TNumPadForm form(owner);
  form.num->setText(text);
  if (runModal(form) != qb::mrOk) return false;
  text = form.num->text();
  return true;
}

bool ShellSeam::chooseFolder(QString& folder, QWidget* owner) {
  TFolderSelectForm form(owner);
  form.setStartFolder(folder);
  if (runModal(form) != qb::mrOk) return false;
  folder = form.folder->text();
  return true;
}
