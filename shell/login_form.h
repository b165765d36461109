#pragma once
// TLoginForm ("快餐管理系統"): the application's main window and the program's start-up.
//
// The constructor runs the start-up: open the database (refusals: "資料庫開啟錯誤." and, when
// another process has it open, "資料庫不能同時開啟."; the program ends once the message is
// acknowledged, through the seam's exitProcess, without a question and without a backup), the
// data-upgrade steps (on a new database the receipt printers then start on the system's default
// queue, model/stored_printers.h), the automatic backup (which commits), and, while no active employee exists,
// the main window with every right (the program ends when there is still none afterwards).
//
// A login checks the typed password against the stored password hashes; the refusals are
// "找不到員工登入密碼.", a removed employee and a missing login right. A login shows the main window
// with the employee's rights and returns to this window when it closes. Closing this window asks
// "關閉系統?" and runs the backup on leaving.

#include <QPushButton>
#include <array>

#include "controls/al_edit.h"
#include "platform/form.h"
#include "shell/database_session.h"
#include "shell/shell_context.h"

class QAction;
class TMainForm;

class TLoginForm : public qb::Form {
  Q_OBJECT
 public:
  TLoginForm(ShellContext& ctx, QWidget* owner = nullptr);

  OpenOutcome openOutcome() const { return outcome_; }
  bool closed() const { return closed_; }

  void loginActionExecute();
  void completeLogin(const EmployeeData& e);
  void Button1Click(QPushButton* digit);
  void clearClick();
  void reportActionExecute();
  void helpActionExecute();
  void exitActionExecute();
  // True when the window may close (asks "關閉系統?" and runs the backup on leaving when the
  // database is open).
  bool FormClose();

  // Observers for the main window a login builds (tests); called after it is built, before it
  // shows.
  std::function<void(TMainForm&)> onMainFormBuilt;

  TALEdit* barcode;
  std::array<QPushButton*, 10> digits{};  // "0".."9"
  QPushButton* clear;
  QPushButton* YesButton;
  QPushButton* helpButton;
  QPushButton* queryButton;
  QPushButton* NoButton;
  QAction* loginAction;
  QAction* exitAction;
  QAction* reportAction;
  QAction* helpAction;

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  void startUp();
  void refuseOpen(OpenOutcome outcome);
  void runWithoutEmployees();

  ShellContext& ctx_;
  OpenOutcome outcome_ = OpenOutcome::Failed;
  bool closed_ = false;
};
