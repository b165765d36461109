/*
 * Builds the back-office menu window. A table of definitions creates one keyed action per
 * rights::MainAction, and a 5 x 3 grid of buttons inside Panel1 is bound to those actions; help
 * gets a hidden button. Most handlers send a WorkWindowRequest to openWorkWindow, with list rights
 * taken from the three rights words. The employee list and the settings window are instead opened
 * modally here. Records and commit come from the shared ShellContext, and some handlers commit
 * before or after their window. The layout is recomputed on every resize, and the first close runs
 * the exit backup hook.
 */
#include "shell/main_form.h"

#include <QAction>
#include <QCloseEvent>
#include <QFont>

#include "controls/xi_button.h"
#include "platform/cp950.h"
#include "platform/dialogs.h"
#include "platform/modal_result.h"
#include "shell/employee_list_form.h"
#include "shell/number_format.h"
#include "shell/setting_form.h"

using rights::MainAction;

// ctx_.records is read during construction (for priceDecimals), so the records must already be
// usable when the window is built.
TMainForm::TMainForm(ShellContext& ctx, QWidget* owner) : qb::Form(owner), ctx_(ctx) {
  setObjectName("MainForm");
  setWindowTitle("快餐管理系統");
  resize(800, 600);
  setStyleSheet("TMainForm { background: #008080; }");
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor(0, 128, 128));
  setPalette(pal);
  QFont base("細明體");
  base.setPixelSize(16);
  setFont(base);

  Label2 = new QLabel(this);
  Label2->setGeometry(0, 0, width(), 16);
  regName = new QLabel("示範有限公司", this);
  regName->setGeometry(0, 16, width(), 37);
  regName->setAlignment(Qt::AlignCenter);
  QFont title("細明體");
  title.setPixelSize(37);
  title.setBold(true);
  regName->setFont(title);
  regName->setStyleSheet("color: yellow; background: #008080;");

  // One row per action: the action's object name, caption, shortcut and the member handler it
  // triggers.
  struct Def {
    const char* name;
    const char* caption;
    QKeySequence key;
    void (TMainForm::*handler)();
  };
  // Rows must stay in rights::MainAction order, because defs[i] becomes actions[i] and the grid
  // below indexes both arrays by MainAction value. An empty QKeySequence leaves that action
  // without a shortcut.
  const Def defs[rights::mainActionCount] = {
      {"helpAction", "說明 F1", QKeySequence(Qt::Key_F1), &TMainForm::helpActionExecute},
      {"quickSaleAction", "銷售貨品 F2", QKeySequence(Qt::Key_F2), &TMainForm::quickSaleActionExecute},
      {"saleAction", "銷售記錄 F3", QKeySequence(Qt::Key_F3), &TMainForm::saleActionExecute},
      {"purchaseAction", "採購貨品 F4", QKeySequence(Qt::Key_F4), &TMainForm::purchaseActionExecute},
      {"stockAction", "存貨更正 F5", QKeySequence(Qt::Key_F5), &TMainForm::stockActionExecute},
      {"customerAction", "客戶管理 F6", QKeySequence(Qt::Key_F6), &TMainForm::customerActionExecute},
      {"supplierAction", "供應商管理 F7", QKeySequence(Qt::Key_F7), &TMainForm::supplierActionExecute},
      {"productAction", "貨品管理 F8", QKeySequence(Qt::Key_F8), &TMainForm::productActionExecute},
      {"packageAction", "套餐管理 F9", QKeySequence(Qt::Key_F9), &TMainForm::packageActionExecute},
      {"optionAction", "選項管理 F10", QKeySequence(Qt::Key_F10), &TMainForm::optionActionExecute},
      // F10 belongs to the options (the first action carrying it); the employees open by button.
      {"employeeAction", "員工管理 F10", QKeySequence(), &TMainForm::employeeActionExecute},
      {"reportAction", "報表 F11", QKeySequence(Qt::Key_F11), &TMainForm::reportActionExecute},
      {"systemAction", "系統設定 (&S)", QKeySequence(), &TMainForm::systemActionExecute},
      {"expenseAction", "雜項支出 (&E)", QKeySequence(Qt::CTRL | Qt::Key_E), &TMainForm::expenseActionExecute},
      {"cashAction", "現金管理 (&H)", QKeySequence(Qt::CTRL | Qt::Key_H), &TMainForm::cashActionExecute},
      {"exitAction", "退出 F12", QKeySequence(Qt::Key_F12), &TMainForm::exitActionExecute},
      {"Action1", "Action1", QKeySequence(Qt::CTRL | Qt::Key_T), &TMainForm::Action1Execute},
  };
  for (int i = 0; i < rights::mainActionCount; ++i) {
    auto handler = defs[i].handler;
    // The lambda captures the member pointer by value, so each action calls its own handler on
    // this window.
    actions[i] = addKeyAction(defs[i].caption, defs[i].key, [this, handler] { (this->*handler)(); });
    actions[i]->setObjectName(defs[i].name);
  }

  Panel1 = new QWidget(this);
  Panel1->setObjectName("Panel1");
  Panel1->resize(729, 449);
  // grid[r][c] is the action shown in row r, column c. helpAction and Action1 are not in the grid,
  // so neither gets a visible button here.
  const MainAction grid[5][3] = {
      {rights::quickSaleAction, rights::saleAction, rights::purchaseAction},
      {rights::stockAction, rights::customerAction, rights::supplierAction},
      {rights::productAction, rights::packageAction, rights::optionAction},
      {rights::employeeAction, rights::expenseAction, rights::cashAction},
      {rights::reportAction, rights::systemAction, rights::exitAction},
  };
  // The buttons are 200 x 80, so column steps of 240 and row steps of 88 leave gaps of 40 and 8
  // pixels.
  const int xs[3] = {26, 266, 506};
  const int ys[5] = {8, 96, 184, 272, 360};
  QFont buttonFont("細明體");
  buttonFont.setPixelSize(24);
  buttonFont.setBold(true);
  for (int r = 0; r < 5; ++r) {
    for (int c = 0; c < 3; ++c) {
      MainAction a = grid[r][c];
      auto* b = new TXiButton(Panel1);
      // For example, "quickSaleAction" becomes the button name "quickSaleButton".
      b->setObjectName(QString(defs[a].name).replace("Action", "Button"));
      b->setLayout(blGlyphTop);
      b->setFont(buttonFont);
      b->setAction(actions[a]);
      // The exit button is 202 pixels wide, two wider than the rest.
      b->setGeometry(xs[c], ys[r], a == rights::exitAction ? 202 : 200, 80);
      // buttons holds rights::Action1 entries, which are the indexes before Action1 (the last row
      // of defs). Every grid action and helpAction fits.
      buttons[a] = b;
    }
  }
  // Help keeps an entry in buttons although its button is hidden; F1 still reaches the handler
  // through the action.
  auto* help = new TXiButton(this);
  help->setAction(actions[rights::helpAction]);
  help->hide();
  buttons[rights::helpAction] = help;

  StatusBar1 = new QStatusBar(this);
  statusPanel = new QLabel("可按 [F1] 鍵查看說明", StatusBar1);
  StatusBar1->addWidget(statusPanel, 1);
  StatusBar1->setSizeGripEnabled(false);

  // All three rights words start with every right set, so list windows open with full rights until
  // other values are assigned.
  addRights = updateRights = deleteRights = rights::kAllRights;
  // priceDecimals is read here and afterwards changes only in systemActionExecute.
  priceDecimals = ctx_.records.setting().dec_len;
  setWindowState(windowState() | Qt::WindowMaximized);
  // Called directly so the layout is in place before any resize event arrives.
  FormResize();
}

// Sets the enabled state of the actions from quickSaleAction to cashAction (indexes 1..14 in defs)
// and of Action1, using the table from mainActionsFor. helpAction and exitAction keep their state.
void TMainForm::enableByPermission(std::int32_t permission) {
  auto on = rights::mainActionsFor(permission);
  for (int i = rights::quickSaleAction; i <= rights::cashAction; ++i) actions[i]->setEnabled(on[i]);
  actions[rights::Action1]->setEnabled(on[rights::Action1]);
}

rights::ListRights TMainForm::rightsFor(rights::ListWindow w) const {
  return rights::listRightsFor(w, addRights, updateRights, deleteRights);
}

void TMainForm::resizeEvent(QResizeEvent* e) {
  qb::Form::resizeEvent(e);
  FormResize();
}

void TMainForm::FormResize() {
  Label2->setGeometry(0, 0, width(), 16);
  regName->setGeometry(0, 16, width(), 37);
  // Centred by the outer size of the window (frame included), divisions truncated toward zero.
  const QRect outer = frameGeometry();
  // With an outer width of 1024, left = (1024 - 729) / 2 = 147.
  int left = (outer.width() - Panel1->width()) / 2;
  // The panel is centred in the space below the name bar. With an outer height of 768: (768 - 37 -
  // 449) / 2 + 37 = 141 + 37 = 178.
  int top = (outer.height() - regName->height() - Panel1->height()) / 2 + regName->height();
  Panel1->move(left, top);
  StatusBar1->setGeometry(0, height() - 22, width(), 22);
}

void TMainForm::helpActionExecute() { openHelpPage(ctx_, "\\help\\index.htm", this); }

// Sale history is offered only while the sale-records action is enabled. The employee's name, id
// and sale-records right are filled only when currentEmployee is set and found in the records;
// otherwise they keep their defaults. The commit comes first, so the sale screen starts from
// committed records.
void TMainForm::openSaleScreen(WorkWindow kind) {
  WorkWindowRequest req;
  req.kind = kind;
  req.historyEnabled = actions[rights::saleAction]->isEnabled();
  req.nextSaleNumber = ctx_.records.setting().soID;
  req.employee = currentEmployee.getOid();
  if (!currentEmployee.isNull()) {
    if (auto e = ctx_.records.employee(currentEmployee.getOid())) {
      req.employeeName = qb::fromCp950(e->name);
      req.employeeId = e->id;
      req.saleRecordsRight = rights::has(e->permission, rights::kSaleRecordsBit);
    }
  }
  ctx_.commit();
  openWorkWindow(req, this);
}

void TMainForm::quickSaleActionExecute() { openSaleScreen(WorkWindow::SaleScreen); }
void TMainForm::Action1Execute() {
  // The handler checks the enabled state itself, so a direct call while the action is disabled
  // does nothing.
  if (!actions[rights::Action1]->isEnabled()) return;
  openSaleScreen(WorkWindow::SaleScreen800);
}

// When commitAfter is set, the commit runs only after openWorkWindow returns. The product, package
// and option lists pass true.
void TMainForm::openList(WorkWindow kind, rights::ListWindow w, bool commitAfter) {
  WorkWindowRequest req;
  req.kind = kind;
  req.rights = rightsFor(w);
  openWorkWindow(req, this);
  if (commitAfter) ctx_.commit();
}

void TMainForm::saleActionExecute() {
  // Sale records do not open while no product exists; a message box is shown instead.
  if (!ctx_.records.anyProduct()) {
    showMessageBox("請先按 [貨品] 鈕制輸入貨品.", this);
    return;
  }
  openList(WorkWindow::SaleOrders, rights::ListWindow::SaleOrders, false);
}
void TMainForm::purchaseActionExecute() { openList(WorkWindow::PurchaseOrders, rights::ListWindow::PurchaseOrders, false); }
void TMainForm::stockActionExecute() { openList(WorkWindow::StockCorrections, rights::ListWindow::StockCorrections, false); }
void TMainForm::customerActionExecute() { openList(WorkWindow::Customers, rights::ListWindow::Customers, false); }
void TMainForm::supplierActionExecute() { openList(WorkWindow::Suppliers, rights::ListWindow::Suppliers, false); }
void TMainForm::productActionExecute() { openList(WorkWindow::Products, rights::ListWindow::Products, true); }
void TMainForm::packageActionExecute() { openList(WorkWindow::Packages, rights::ListWindow::Packages, true); }
void TMainForm::optionActionExecute() { openList(WorkWindow::Options, rights::ListWindow::Options, true); }
void TMainForm::expenseActionExecute() { openList(WorkWindow::Expenses, rights::ListWindow::Expenses, false); }
void TMainForm::cashActionExecute() { openList(WorkWindow::CashBook, rights::ListWindow::CashBook, false); }

// The reports request carries only its kind; no list rights are set.
void TMainForm::reportActionExecute() {
  WorkWindowRequest req;
  req.kind = WorkWindow::Reports;
  openWorkWindow(req, this);
}

// The employee list opens modally with the rights for ListWindow::Employees, and no commit
// follows.
void TMainForm::employeeActionExecute() {
  TEmployeeListForm list(ctx_, this);
  list.applyRights(rightsFor(rights::ListWindow::Employees));
  list.showModal();
}

void TMainForm::systemActionExecute() {
  TSettingForm form(ctx_, this);
  // The stored name is kept, so the shop name is rewritten only when the window's bytes differ
  // from it.
  const std::string storedName = ctx_.records.shopName();
  form.load(ctx_.records.setting(), storedName);
  form.showModal();
  // Stored whatever way the window was closed; it closes only once its values may be stored
  // (asked again here: nothing is stored otherwise).
  if (!form.mayStore()) return;
  const SettingValues v = form.values();
  const std::string name = form.shopNameBytes();
  ctx_.records.storeSetting(v);
  if (name != storedName) ctx_.records.storeShopName(name);
  priceDecimals = v.dec_len;
  // The settings and the name are committed together, and only after both are stored.
  ctx_.commit();
  // The name is held as CP950 bytes and converted only for display.
  shopName = qb::fromCp950(name);
  regName->setText(shopName);
}

void TMainForm::exitActionExecute() { close(); }

void TMainForm::FormClose() {
  // The backup runs only when the backup service supplies an exitBackup callback.
  if (backupService().exitBackup) backupService().exitBackup(this);
}

void TMainForm::closeEvent(QCloseEvent* e) {
  // closing_ makes FormClose run at most once, however many close events arrive.
  if (!closing_) {
    closing_ = true;
    FormClose();
  }
  qb::Form::closeEvent(e);
}
