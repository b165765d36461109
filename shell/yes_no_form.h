#pragma once
// TYesNoForm: the yes/no question, also the one-button message box (caption "信息").
// F4 and Y answer 1 (yes), Esc and N answer 7 (no); the close box gives 2.
// showMessageBox and askYesNo (shell_seam.h) prepare it with prepareMessage / prepareQuestion.

#include "platform/form.h"

class QAction;
class QLabel;
class QPlainTextEdit;
class TXiButton;

class TYesNoForm : public qb::Form {
  Q_OBJECT
 public:
  explicit TYesNoForm(QWidget* owner = nullptr);

  // One button "確定" in the middle; every key of the window closes it.
  void prepareMessage(const QString& text);
  // The question; a text shorter than 50 code page 950 bytes sits lower (top 40). The focus
  // starts on No unless `focusYes`.
  void prepareQuestion(const QString& text, bool focusYes);

  QLabel* msg;
  TXiButton* NoButton;
  TXiButton* YesButton;
  QPlainTextEdit* Memo1;  // hidden; its first line is the caption of the single button
  QAction* YesAction;
  QAction* Action1;
  QAction* NoAction;
  QAction* Action2;

  void YesActionExecute();
  void NoActionExecute();
};
