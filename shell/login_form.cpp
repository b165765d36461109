/*
 * Builds the login window and runs the program's start-up from its constructor. startUp opens the
 * session and stops at a refusal; otherwise it runs the upgrade steps, the daily backup and a
 * commit, then runWithoutEmployees. Each login, from Enter in the password box or the login
 * action, resolves the password to an employee, checks the refusals, hides this window and runs a
 * modal TMainForm. That form sits in a block scope, so it is destroyed before this window shows
 * again. closeEvent goes through FormClose, which asks and backs up only while the database is
 * open.
 */
#include "shell/login_form.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>

#include "model/stored_printers.h"
#include "platform/cp950.h"
#include "platform/dialogs.h"
#include "platform/printers.h"
#include "platform/seam.h"
#include "shell/kit/action_button.h"
#include "shell/rules/data_upgrade.h"
#include "shell/rules/employee_rules.h"
#include "shell/main_form.h"
#include "shell/services.h"

TLoginForm::TLoginForm(ShellContext& ctx, QWidget* owner) : qb::Form(owner), ctx_(ctx) {
  setObjectName("LoginForm");
  setWindowTitle("快餐管理系統");
  resize(726, 311);
  QFont f("細明體");
  f.setPixelSize(16);
  setFont(f);

  loginAction = addKeyAction("登入 F4", QKeySequence(Qt::Key_F4), [this] { loginActionExecute(); });
  exitAction = addKeyAction("離開 F12", QKeySequence(Qt::Key_F12), [this] { exitActionExecute(); });
  // The sales report has no key; it runs only from its button.
  reportAction = addKeyAction("銷售簡報", QKeySequence(), [this] { reportActionExecute(); });
  helpAction = addKeyAction("說明 F1", QKeySequence(Qt::Key_F1), [this] { helpActionExecute(); });

  auto* label = new QLabel("登入密碼:", this);
  label->setGeometry(24, 40, 100, 30);
  barcode = new TALEdit(this);
  barcode->setEchoMode(QLineEdit::Password);
  barcode->setGeometry(24, 74, 330, 36);
  QFont big = f;
  big.setPixelSize(24);
  barcode->setFont(big);
  // Only carriage return logs in here, and zeroing the key keeps it out of the password box.
  barcode->setKeyPressHandler([this](QChar& key) {
    if (key == QChar('\r')) {
      key = QChar(0);
      loginActionExecute();
    }
  });

  // The keypad: rows 7 8 9 / 4 5 6 / 1 2 3 / 0 清除 登入.
  const int left = 390, top = 20;
  // The bottom row holds only 0; the empty slots are where 清除 and 登入 are placed below.
  const char* layout[4][3] = {{"7", "8", "9"}, {"4", "5", "6"}, {"1", "2", "3"}, {"0", nullptr, nullptr}};
  const char* names[10] = {"Button2", "Button1", "Button4", "Button5", "Button7",
                           "Button8", "Button9", "Button10", "Button11", "Button12"};
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 3; ++c) {
      if (!layout[r][c]) continue;
      // The caption's first character gives the digit, for example "7" gives 7, which indexes both
      // names and digits.
      int d = layout[r][c][0] - '0';
      auto* b = new QPushButton(layout[r][c], this);
      b->setObjectName(names[d]);
      b->setGeometry(left + c * 104, top + r * 44, 100, 40);
      // Without focus, the keypad buttons leave the focus in the password box, so a tapped digit
      // lands where a typed one would.
      b->setFocusPolicy(Qt::NoFocus);
      // Each button is captured, so one handler inserts that button's own caption.
      connect(b, &QPushButton::clicked, this, [this, b] { Button1Click(b); });
      digits[d] = b;
    }
  }
  clear = new QPushButton("清除", this);
  clear->setGeometry(left + 104, top + 3 * 44, 100, 40);
  clear->setFocusPolicy(Qt::NoFocus);
  connect(clear, &QPushButton::clicked, this, [this] { clearClick(); });
  // Button captions are taken from the actions, so a button and its action show the same text.
  YesButton = new QPushButton(loginAction->text(), this);
  YesButton->setGeometry(left + 208, top + 3 * 44, 100, 40);

  helpButton = new QPushButton(helpAction->text(), this);
  queryButton = new QPushButton(reportAction->text(), this);
  NoButton = new QPushButton(exitAction->text(), this);
  helpButton->setGeometry(24, 250, 120, 40);
  queryButton->setGeometry(160, 250, 120, 40);
  NoButton->setGeometry(586, 250, 120, 40);
  // Each shown button is paired with the action it stands for.
  for (auto [a, b] :
       {std::pair{loginAction, YesButton}, {helpAction, helpButton}, {reportAction, queryButton}, {exitAction, NoButton}})
    qb::kit::followAction(b, a);
  centreOnScreen();

  // Start-up runs last, after every widget exists, so its messages and main window can use this
  // window as parent.
  startUp();
}

void TLoginForm::refuseOpen(OpenOutcome outcome) {
  showMessageBox(DatabaseSession::refusalMessage(outcome), this);
  // Without the database there is nothing to do: the program ends once the message is
  // acknowledged, without the closing question and without a backup.
  qb::seam().exitProcess(0);
}

namespace {

// A new database's receipt printers start on the system's default queue (none without a default,
// or when the print server cannot be asked).
void chooseDefaultReceiptPrinters() {
  const qb::PrinterList queues = qb::listPrinters();
  std::vector<std::string> names;
  // The queue names go over as std::string, together with the index of the default queue.
  for (const QString& name : queues.names) names.push_back(name.toStdString());
  chooseDefaultPrinters(names, queues.defaultIndex);
}

}  // namespace

void TLoginForm::startUp() {
  outcome_ = ctx_.session.open();
  if (outcome_ != OpenOutcome::Opened) {
    refuseOpen(outcome_);
    return;
  }
  shopName = qb::fromCp950(ctx_.records.shopName());
  // The current year goes to the upgrade, and it returns the steps it ran; a first start shows up
  // as the first-start step at the front.
  std::vector<int> steps = upgrade::run(ctx_.records, qb::seam().now().date().year());
  if (!steps.empty() && steps.front() == upgrade::kFirstStartStep) {
    chooseDefaultReceiptPrinters();
    openHelpPage(ctx_, "\\help\\index.htm", this);
  }
  // The daily backup hook may be unset and is called only when present.
  if (backupService().dailyBackup) backupService().dailyBackup(this);
  ctx_.commit();  // the upgrade steps are committed here at the latest
  runWithoutEmployees();
}

namespace {
bool anyActiveEmployee(ShellRecords& records) { return !records.activeEmployees().empty(); }
}  // namespace

void TLoginForm::runWithoutEmployees() {
  // Any active employee skips this step, and the login window is used as usual.
  if (anyActiveEmployee(ctx_.records)) return;
  {
    // The block ends the main window's life before the check below.
    TMainForm main(ctx_, this);
    main.setWindowTitle(windowTitle());
    // With no employee to log in, this main window gets every add, update and delete right.
    main.addRights = main.updateRights = main.deleteRights = rights::kAllRights;
    main.regName->setText(shopName);
    if (onMainFormBuilt) onMainFormBuilt(main);
    main.showModal();
  }
  // If employees are still missing after the main window closes, there is nothing to log in with,
  // so the program ends.
  if (!anyActiveEmployee(ctx_.records)) qb::seam().exitProcess(0);
}

void TLoginForm::loginActionExecute() {
  // Checked here because Enter in the password box calls this directly, not through the action.
  if (!loginAction->isEnabled()) return;
  // An empty password gives no message; only the focus returns to the box.
  if (barcode->text().isEmpty()) {
    barcode->setFocus();
    return;
  }
  // A password with a character no stored password can hold is a wrong password.
  const std::optional<std::string> typed = qb::searchCp950(barcode->text());
  // A password that cannot be encoded never reaches the lookup and gets the same not-found
  // message.
  std::optional<EmployeeData> found = typed ? employees::findLogin(ctx_.records, *typed) : std::nullopt;
  if (!found) {
    showMessageBox(QString::fromStdString(employees::notFoundMessage()), this);
  } else {
    completeLogin(*found);
  }
  // The password box takes the focus back from the 登入 button, its text selected, so that the
  // next key, typed or tapped, replaces a refused password.
  barcode->setFocus();
  barcode->selectAll();
}

void TLoginForm::completeLogin(const EmployeeData& e) {
  // The refusal check also receives the list of active employees.
  if (auto refusal = employees::loginRefusal(e, ctx_.records.activeEmployees())) {
    showMessageBox(QString::fromStdString(*refusal), this);
    return;
  }
  // This window stays hidden while the employee's main window runs.
  hide();
  {
    TMainForm main(ctx_, this);
    main.setWindowTitle(windowTitle());
    main.addRights = e.addPermission;
    main.updateRights = e.updatePermission;
    main.deleteRights = e.deletePermission;
    main.regName->setText(shopName);
    main.statusPanel->setText(QString("登入編號: %1 名稱: %2").arg(e.id).arg(qb::fromCp950(e.name)));
    currentEmployee = dbReference<Employee>(e.oid);
    main.enableByPermission(e.permission);
    if (onMainFormBuilt) onMainFormBuilt(main);
    // The commit happens before the modal main window shows.
    ctx_.commit();
    main.showModal();
  }
  // The password is cleared once the main window closes, so the next login starts empty.
  barcode->clear();
  show();
}

// A keypad digit goes in as the typed digit would: over the selection (the refused password is
// left selected) or at the cursor.
void TLoginForm::Button1Click(QPushButton* digit) { barcode->insert(digit->text()); }

void TLoginForm::clearClick() { barcode->setText(QString()); }

void TLoginForm::reportActionExecute() {
  // Checked here so that a call while the action is disabled does nothing.
  if (!reportAction->isEnabled()) return;
  WorkWindowRequest req;
  req.kind = WorkWindow::SalesSummary;
  openWorkWindow(req, this);
}

void TLoginForm::helpActionExecute() { openHelpPage(ctx_, "\\help\\login.htm", this); }

void TLoginForm::exitActionExecute() { close(); }

bool TLoginForm::FormClose() {
  // With no open database the window closes without the question or a backup.
  if (!ctx_.databaseOpen()) return true;
  if (!askYesNo("關閉系統?", this)) return false;
  if (backupService().exitBackup) backupService().exitBackup(this);
  return true;
}

void TLoginForm::closeEvent(QCloseEvent* e) {
  if (!FormClose()) {
    e->ignore();
    return;
  }
  // closed_ is set only when the close is accepted.
  closed_ = true;
  e->accept();
}
