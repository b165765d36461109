#pragma once
// TWarningForm: a warning that asks for an explicit confirmation (caption "警告信息").
// F4 confirms (1), Esc cancels (2); the close box gives 2. YesButton is hidden unless the opener
// shows it; when the window shows it sounds the question beep and, without YesButton, the other
// button reads "關閉 Esc".

#include "platform/form.h"

class QAction;
class QLabel;
class TXiButton;

class TWarningForm : public qb::Form {
  Q_OBJECT
 public:
  explicit TWarningForm(QWidget* owner = nullptr);

  QLabel* msg;
  TXiButton* YesButton;
  TXiButton* NoButton;
  QAction* YesAction;
  QAction* noAction;

  void YesActionExecute();
  void noActionExecute();

 protected:
  void showEvent(QShowEvent* event) override;
};
