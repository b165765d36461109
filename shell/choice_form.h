#pragma once
// TChoiceForm: a question answered by one of its choices (caption "信息"), shown by askChoice
// (platform/dialogs.h) through the shell's seam. The choices' buttons stand in a row in their
// order, and "取消 Esc" after them. A choice's button, or the letter its caption marks with "&"
// (alone or with Alt), answers 1 (qb::mrOk) with chosen() its index; 取消 and Esc answer 2, as the
// close box does. The focus starts on 取消, so that Enter or Space on a question never read
// chooses nothing.

#include <QStringList>
#include <vector>

#include "platform/form.h"

class QLabel;
class TXiButton;

class TChoiceForm : public qb::Form {
  Q_OBJECT
 public:
  explicit TChoiceForm(QWidget* owner = nullptr);

  // The question and its choices, one to three (any other number is a mistake of the caller's,
  // std::logic_error). A text shorter than 50 code page 950 bytes sits lower (top 40), as a
  // yes/no question's does.
  void prepare(const QString& text, const QStringList& choices);

  // The index of the choice made; -1 while none is.
  int chosen() const { return chosen_; }

  QLabel* msg;
  std::vector<TXiButton*> choiceButtons;
  TXiButton* CancelButton;

 private:
  int chosen_ = -1;
};
