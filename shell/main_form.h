#pragma once
// TMainForm: the back-office menu. Fifteen large buttons bound to actions with function keys open
// the work windows; the login enables actions 1..14 by the employee's permission bits (the hidden
// 800 x 600 sale screen, Ctrl+T, by bit 1 like the sale screen) and hands over the three rights
// words, from which every list window opened here gets its insert, update and delete rights.
// The window commits after the product, package, option and settings windows close and before a
// sale screen shows. The settings window also names the shop: the name bar and every report and
// printout after it show the new name. Closing it runs the backup on leaving.
//
// Windows of other subsystems open through openWorkWindow (shell/services.h).

#include <QLabel>
#include <QStatusBar>
#include <array>

#include "platform/form.h"
#include "shell/rules/rights.h"
#include "shell/services.h"
#include "shell/shell_context.h"

class QAction;
class TXiButton;
class TSettingForm;

class TMainForm : public qb::Form {
  Q_OBJECT
 public:
  TMainForm(ShellContext& ctx, QWidget* owner = nullptr);

  std::int32_t addRights = 0;
  std::int32_t updateRights = 0;
  std::int32_t deleteRights = 0;

  QLabel* regName;
  QLabel* Label2;
  QStatusBar* StatusBar1;
  QLabel* statusPanel;  // the status bar's one panel
  QWidget* Panel1;
  // Actions in list order (rights::MainAction); buttons for positions 0..15 (0 hidden).
  std::array<QAction*, rights::mainActionCount> actions{};
  std::array<TXiButton*, rights::Action1> buttons{};

  QAction* action(rights::MainAction a) const { return actions[a]; }
  // The login's step: actions 1..14 by their bits, Ctrl+T by bit 1.
  void enableByPermission(std::int32_t permission);
  rights::ListRights rightsFor(rights::ListWindow w) const;

  void helpActionExecute();
  void quickSaleActionExecute();
  void saleActionExecute();
  void purchaseActionExecute();
  void stockActionExecute();
  void customerActionExecute();
  void supplierActionExecute();
  void productActionExecute();
  void packageActionExecute();
  void optionActionExecute();
  void employeeActionExecute();
  void reportActionExecute();
  void systemActionExecute();
  void expenseActionExecute();
  void cashActionExecute();
  void exitActionExecute();
  void Action1Execute();
  void FormResize();
  void FormClose();

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void openSaleScreen(WorkWindow kind);
  void openList(WorkWindow kind, rights::ListWindow w, bool commitAfter);

  ShellContext& ctx_;
  bool closing_ = false;
};
