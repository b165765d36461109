// The start-up and the login window, driven under offscreen with the scripted seam.

#include "shell/login_form.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>

#include "controls/xi_button.h"
#include "platform/modal_result.h"
#include "shell/main_form.h"
#include "model/config.h"
#include "model/pos_receipt_setup.h"
#include "model/stored_printers.h"
#include "model/vexal_cursor.h"
#include "platform/pdf_printer_system.h"
#include "platform/printers.h"
#include "shell_fixture.h"

namespace {

using qbtest::ShellFixture;

class LoginTest : public ShellFixture {};

TEST_F(LoginTest, FirstStartOfANewDatabaseUpgradesBacksUpAndOpensTheMainWindowWithEveryRight) {
  qb::PdfPrinterSystem queues(QDir::currentPath(), {"Bar", "Cashier"}, 1);
  qb::PrinterSystemScope printing(queues);
  QDir().mkpath("help");
  QFile page("help/index.htm");
  ASSERT_TRUE(page.open(QIODevice::WriteOnly));
  page.close();
  ui.expectModal<TMainForm>(qb::mrCancel, [&](TMainForm& main) {
    EXPECT_EQ(main.addRights, 32767);
    EXPECT_EQ(main.updateRights, 32767);
    EXPECT_EQ(main.deleteRights, 32767);
    for (QAction* a : main.actions) EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
    EXPECT_EQ(main.statusPanel->text(), "可按 [F1] 鍵查看說明");
    EXPECT_EQ(main.windowTitle(), "快餐管理系統");
    EXPECT_EQ(main.regName->text(), "");  // no shop name until the settings give one
    // The upgrade is committed before the main window shows.
    EXPECT_EQ(committed().dataLevel(), 13);
  });
  // Without an employee after the main window closed the program ends.
  EXPECT_THROW(TLoginForm login(ctx), qb::ProcessExit);
  EXPECT_EQ(ui.exitCode(), 0);
  EXPECT_TRUE(session.isOpened());
  EXPECT_TRUE(QFile::exists("Quillbay.vxl"));
  EXPECT_EQ(calls, QStringList{"dailyBackup"});
  DatabaseRecords& s = committed();
  EXPECT_EQ(s.dataLevel(), 13);
  EXPECT_EQ(s.shopName(), "");
  EXPECT_EQ(s.setting().soID, 202430001);  // the seam's clock says 2024
  EXPECT_EQ(s.setting().poID, 202410001);
  EXPECT_GT(vexalCursor<Config>().selectAll(), 0);
  EXPECT_GT(vexalCursor<POSReceiptSetup>().selectAll(), 0);
  // The three receipt printers start on the system's default queue, by place and name.
  const StoredPrinter cashier{1, "Cashier"};
  EXPECT_EQ(storedPrinters(), (StoredPrinters{cashier, cashier, cashier}));
  EXPECT_TRUE(currentEmployee.isNull());
  ASSERT_EQ(ui.shellOpens().size(), 1u);
  EXPECT_TRUE(ui.shellOpens()[0].toLocalFile().endsWith("help/index.htm"));
}

TEST_F(LoginTest, AnEmployeeAddedInTheFirstMainWindowKeepsTheProgramRunning) {
  ui.expectModal<TMainForm>(qb::mrCancel, [&](TMainForm&) { addEmployee(1, "1234", 32767); });
  TLoginForm login(ctx);
  EXPECT_FALSE(ui.exitCode().has_value());
  EXPECT_TRUE(login.loginAction->isEnabled());
}

TEST_F(LoginTest, AnOlderDatabaseRunsOnlyTheMissingStepsAndHashesItsClearPasswords) {
  upgradeDone();
  records.setDataLevel(9);
  // Steps 11 and 12 copy the receipt's table font into newer fields; step 12 also places them.
  vexalCursor<POSReceiptSetup> setup(cursorWritable);
  ASSERT_GT(setup.selectAll(), 0);
  setup.record.waitLeft = 0;
  setup.storeCurrent();
  EmployeeData old;
  old.id = 7;
  old.barcode = "4321";
  old.permission = 32767;
  records.insertEmployee(old);
  closeDatabase();
  TLoginForm login(ctx);
  EXPECT_EQ(committed().dataLevel(), 13);
  vexalCursor<POSReceiptSetup> upgraded;
  ASSERT_GT(upgraded.selectAll(), 0);
  EXPECT_EQ(upgraded->waitLeft, 5) << "the missing steps ran";
  const std::string stored = records.employees().at(0).barcode;
  EXPECT_TRUE(password::isHash(stored));
  EXPECT_EQ(stored.find("4321"), std::string::npos);
  // The old password still logs in.
  ui.expectModal<TMainForm>(qb::mrCancel);
  login.barcode->setText("4321");
  login.loginActionExecute();
  EXPECT_EQ(ui.shellOpens().size(), 0u) << "the first-start help page belongs to step 2 only";
}

// Opens the database in a forked process (before any Qt object exists) and gives its pid. The
// child holds a write transaction open, as a running program in a window does, and reports
// through `ready` that it holds it. It keeps it until told on `release`, or for 30 s at most
// (the watchdog): then it says 't' on `watchdog`, commits and waits to be released.
pid_t holdDatabaseInChild(int readyFd, int releaseFd, int watchdogFd, bool crash) {
  pid_t pid = fork();
  if (pid != 0) return pid;
  DatabaseSession s;
  char ok = s.open() == OpenOutcome::Opened ? 'y' : 'n';
  if (ok == 'y') s.database().lockForWriting();
  if (write(readyFd, &ok, 1) != 1) _exit(2);
  if (crash) _exit(0);  // ends without closing anything
  pollfd p{releaseFd, POLLIN, 0};
  if (poll(&p, 1, 30000) != 1) {
    if (write(watchdogFd, "t", 1) != 1) _exit(4);
    s.commit();
  }
  char c;
  if (read(releaseFd, &c, 1) != 1) _exit(3);
  _exit(0);
}

bool readable(int fd) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, 0) == 1;
}

// The second program on a database that another one holds in an open transaction is refused at
// once: its open does not wait for the other's lock (the holder's watchdog has not fired).
TEST(LoginSingleProcess, ASecondProcessIsRefusedAndACrashedOneNeverBlocks) {
  qbtest::TempDir dir;
  int ready[2], release[2], watchdog[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(release), 0);
  ASSERT_EQ(pipe(watchdog), 0);
  pid_t holder = holdDatabaseInChild(ready[1], release[0], watchdog[1], false);
  char ok = 0;
  ASSERT_EQ(read(ready[0], &ok, 1), 1);
  ASSERT_EQ(ok, 'y');
  {
    qbtest::qtApp();
    qbtest::UiScript ui;
    DatabaseSession session;
    DatabaseRecords records{session.database()};
    ShellContext ctx{session, records};
    QStringList calls;
    backupService().exitBackup = [&](QWidget*) { calls << "exitBackup"; };
    backupService().dailyBackup = [&](QWidget*) { calls << "dailyBackup"; };
    // The program ends once the message is acknowledged: no login window, no question, no backup.
    ui.expectMessage("資料庫不能同時開啟.");
    EXPECT_THROW(TLoginForm login(ctx), qb::ProcessExit);
    EXPECT_EQ(ui.exitCode(), 0);
    EXPECT_FALSE(readable(watchdog[0])) << "the open waited for the other program's transaction";
    EXPECT_FALSE(session.isOpened());
    EXPECT_TRUE(calls.isEmpty());
    backupService() = {};
  }
  char go = 'x';
  ASSERT_EQ(write(release[1], &go, 1), 1);
  int status = 0;
  waitpid(holder, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);

  // A process that dies with the file open leaves it to the next start.
  pid_t crashed = holdDatabaseInChild(ready[1], release[0], watchdog[1], true);
  ASSERT_EQ(read(ready[0], &ok, 1), 1);
  ASSERT_EQ(ok, 'y');
  waitpid(crashed, &status, 0);
  DatabaseSession next;
  EXPECT_EQ(next.open(), OpenOutcome::Opened);
}

TEST_F(LoginTest, AFileThatCannotBeOpenedEndsTheProgramOnceItsMessageIsAcknowledged) {
  ASSERT_TRUE(QDir().mkdir("Quillbay.vxl"));  // the database file's name taken by a folder
  ui.expectMessage("資料庫開啟錯誤.");
  EXPECT_THROW(TLoginForm login(ctx), qb::ProcessExit);
  EXPECT_EQ(ui.exitCode(), 0);
  EXPECT_FALSE(session.isOpened());
  EXPECT_TRUE(calls.isEmpty()) << "no backup without the database";
}

TEST_F(LoginTest, RefusalsUnknownPasswordRemovedEmployeeNoLoginRightAndInjectionTexts) {
  upgradeDone();
  addEmployee(1, "1111", 1 | (1 << 10));
  addEmployee(2, "2222", 0b110);             // no login right while employee 1 holds it
  addEmployee(3, "3333", 32767, true);       // removed
  closeDatabase();
  TLoginForm login(ctx);
  struct Case {
    const char* typed;
    const char* message;
  } cases[] = {
      {"9999", "找不到員工登入密碼."},
      {"3333", "員工編號 '3' 己被刪除, 不能登入."},
      {"2222", "員工編號 '2' 沒有登入權限."},
      {"' or 1=1 or barcode='", "找不到員工登入密碼."},
      {"1111😀", "找不到員工登入密碼."},  // no stored password holds the emoji
  };
  for (const Case& c : cases) {
    ui.expectMessage(c.message);
    login.barcode->setText(c.typed);
    login.loginActionExecute();
    EXPECT_EQ(login.barcode->text(), c.typed) << "the refused password stays";
    EXPECT_EQ(login.barcode->selectedText(), c.typed) << "and is selected";
  }
  EXPECT_TRUE(currentEmployee.isNull());
  // An empty password does nothing.
  login.barcode->clear();
  login.loginActionExecute();
  // The stored passwords are hashes.
  for (const EmployeeData& e : records.employees()) EXPECT_TRUE(password::isHash(e.barcode));
}

TEST_F(LoginTest, ALoginEnablesExactlyTheMatchingActionsAndListRights) {
  upgradeDone();
  const std::int32_t permission = 1 | (1 << 3) | (1 << 10) | (1 << 12);  // login, purchases, employees, settings
  RecordId oid = addEmployee(4, "4444", permission, false, "Bob");
  closeDatabase();
  TLoginForm login(ctx);
  const int commitsBefore = session.commitCount();
  ui.expectModal<TMainForm>(qb::mrCancel, [&](TMainForm& main) {
    EXPECT_EQ(main.statusPanel->text(), "登入編號: 4 名稱: Bob");
    for (int i = 0; i < rights::mainActionCount; ++i) {
      bool expected = i == rights::helpAction || i == rights::exitAction || i == rights::purchaseAction ||
                      i == rights::employeeAction || i == rights::systemAction;
      EXPECT_EQ(main.actions[i]->isEnabled(), expected) << main.actions[i]->objectName().toStdString();
      if (i < rights::Action1 && i != rights::helpAction) {
        EXPECT_EQ(main.buttons[i]->isEnabled(), expected) << "button of " << i;
      }
    }
    // addPermission 0b101, updatePermission 0b110, deletePermission 0b011 (fixture).
    rights::ListRights po = main.rightsFor(rights::ListWindow::PurchaseOrders);  // bits 1, 0, 1
    EXPECT_FALSE(po.insert);
    EXPECT_FALSE(po.update);
    EXPECT_TRUE(po.remove);
    rights::ListRights stock = main.rightsFor(rights::ListWindow::StockCorrections);  // bits 2, -, 2
    EXPECT_TRUE(stock.insert);
    EXPECT_FALSE(stock.remove);
    EXPECT_EQ(currentEmployee.getOid(), oid);
    EXPECT_GT(session.commitCount(), commitsBefore) << "committed before the main window shows";
    EXPECT_TRUE(login.isHidden());
    main.exitActionExecute();  // the employee leaves with F12
  });
  login.barcode->setText("4444");
  login.loginActionExecute();
  EXPECT_TRUE(login.barcode->text().isEmpty());
  EXPECT_EQ(currentEmployee.getOid(), oid) << "kept after the main window closed";
  EXPECT_EQ(calls, (QStringList{"dailyBackup", "exitBackup"})) << "leaving the main window backs up";
}

// A cashier who logs in by touch alone: after a refusal the password box has the focus back from
// the 登入 button, its text selected (a line edit without the focus does not keep a selection on
// an X11 desktop), and the next keypad digit replaces it as a typed key would; with nothing
// selected a digit goes in at the cursor.
TEST_F(LoginTest, AfterARefusalTheKeypadDigitsReplaceTheSelectedPassword) {
  upgradeDone();
  const RecordId oid = addEmployee(1, "1234", 32767);
  closeDatabase();
  TLoginForm login(ctx);
  login.show();
  login.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&login));
  const auto tap = [&](const char* digits) {
    for (const char* d = digits; *d != 0; ++d) QTest::mouseClick(login.digits[*d - '0'], Qt::LeftButton);
  };
  tap("9999");
  ui.expectMessage("找不到員工登入密碼.");
  QTest::mouseClick(login.YesButton, Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_TRUE(login.barcode->hasFocus());
  ASSERT_EQ(login.barcode->selectedText(), "9999");
  tap("1234");
  EXPECT_EQ(login.barcode->text(), "1234");
  ui.expectModal<TMainForm>(qb::mrCancel);
  QTest::mouseClick(login.YesButton, Qt::LeftButton);
  EXPECT_EQ(currentEmployee.getOid(), oid);

  login.barcode->setText("124");
  login.barcode->setCursorPosition(2);
  tap("3");
  EXPECT_EQ(login.barcode->text(), "1234");
  EXPECT_EQ(login.barcode->cursorPosition(), 3);
  QTest::mouseClick(login.clear, Qt::LeftButton);
  EXPECT_EQ(login.barcode->text(), "");
}

TEST_F(LoginTest, KeypadSummaryHelpAndTheClosingQuestion) {
  upgradeDone();
  addEmployee(1, "1111", 32767);
  closeDatabase();
  TLoginForm login(ctx);
  login.Button1Click(login.digits[1]);
  login.Button1Click(login.digits[0]);
  login.Button1Click(login.digits[9]);
  EXPECT_EQ(login.barcode->text(), "109");
  login.clearClick();
  EXPECT_EQ(login.barcode->text(), "");

  ui.expectMessage(notAvailableMessage());
  login.reportActionExecute();
  int summaries = 0;
  registerWorkWindow(WorkWindow::SalesSummary, [&](const WorkWindowRequest&, QWidget* owner) {
    EXPECT_EQ(owner, &login);
    ++summaries;
    return qb::mrCancel;
  });
  login.reportActionExecute();
  EXPECT_EQ(summaries, 1);

  login.helpActionExecute();  // no page: nothing opens
  EXPECT_TRUE(ui.shellOpens().empty());

  ui.expectYesNo("關閉系統?", false);
  login.exitActionExecute();
  EXPECT_FALSE(login.closed());
  ui.expectYesNo("關閉系統?", true);
  login.exitActionExecute();
  EXPECT_TRUE(login.closed());
  EXPECT_EQ(calls, (QStringList{"dailyBackup", "exitBackup"}));
}

}  // namespace
