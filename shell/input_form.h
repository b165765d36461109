#pragma once
// TInputForm: the text input box (caption "輸入字串").
// F4 confirms (1) unless the input, trimmed, is empty and allowEmpty is false; Enter in the input
// confirms only a non-empty input (also with allowEmpty); Esc and the close box give 2.

#include "platform/form.h"

class QAction;
class QLabel;
class TALEdit;
class TXiButton;

class TInputForm : public qb::Form {
  Q_OBJECT
 public:
  explicit TInputForm(QWidget* owner = nullptr);

  bool allowEmpty = false;

  QLabel* msg;
  TALEdit* inputText;
  TXiButton* NoButton;
  TXiButton* YesButton;
  QAction* YesAction;
  QAction* NoAction;

  void YesActionExecute();
  void NoActionExecute();
};
