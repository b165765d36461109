// The cash-book list and dialog under the offscreen platform, answered by the script; the drawer's
// kicks counted by a recorder.

#include <gtest/gtest.h>

#include <QTest>

#include "ledger_window_fixture.h"
#include "model/cash.h"
#include "model/vexal_cursor.h"
#include "platform/modal_result.h"
#include "report_window_helpers.h"
#include "reports/window/cash_form.h"
#include "reports/window/cash_list_form.h"
#include "reports/window/report_form.h"

namespace {

using qbtest::addCashEntry;
using qbtest::addConfig;
using qbtest::addStaff;

class CashWindows : public qbtest::LedgerWindowTest {
 protected:
  static int entryCount() {
    vexalCursor<Cash> c;
    return c.selectAll();
  }
  // Saves a new entry through the dialog.
  void insert(TCashListForm& list, const QString& amount, const QString& remark) {
    ui.expectModal<TCashForm>(qb::mrOk, [&](TCashForm& f) {
      f.amount->setText(amount);
      f.remark->setText(remark);
      f.saveActionExecute();
      EXPECT_EQ(f.modalResult(), qb::mrOk);
    });
    list.insertActionExecute();
  }
};

TEST_F(CashWindows, EntriesMoveTheCashAndKickTheDrawerEveryTime) {
  addConfig(1000);
  currentEmployee = addStaff(7, "Ann");
  ctx.commit();
  TCashListForm list(ctx);
  EXPECT_EQ(list.balance->text(), "1,000.00");

  insert(list, "500", "float");
  EXPECT_DOUBLE_EQ(cash(), 1500);
  insert(list, "-200", "bank");
  EXPECT_DOUBLE_EQ(cash(), 1300);
  EXPECT_EQ(kicks, std::vector<int>({kCashierPort, kCashierPort}));
  EXPECT_EQ(list.balance->text(), "1,300.00");
  ASSERT_EQ(list.grid->rowCount(), 3);
  EXPECT_EQ(list.grid->rowTexts(1), QStringList({"2024/05/10", "7", "Ann", "float", "500.00"}));
  EXPECT_EQ(list.grid->rowTexts(2), QStringList({"2024/05/10", "7", "Ann", "bank", "-200.00"}));

  // 500 -> 300: 200 less, a kick; saved unchanged: no move, still a kick.
  struct Step {
    const char* amount;
    double cashAfter;
  };
  for (const Step& s : {Step{"300", 1100}, Step{"300", 1100}}) {
    list.grid->selectCell(0, 1);
    ui.expectModal<TCashForm>(qb::mrOk, [&](TCashForm& f) {
      EXPECT_EQ(f.employee_name->text(), "Ann");
      f.amount->setText(s.amount);
    });
    list.updateActionExecute();
    EXPECT_DOUBLE_EQ(cash(), s.cashAfter) << s.amount;
  }
  EXPECT_EQ(kicks.size(), 4u);
  EXPECT_EQ(list.grid->cell(4, 1), "300.00");

  // Deleting the withdrawal of 200 gives it back, with a kick.
  list.grid->selectCell(0, 2);
  ui.expectYesNo("刪除 '2024/05/10' 的資料嗎?", true);
  list.deleteActionExecute();
  EXPECT_DOUBLE_EQ(cash(), 1300);
  EXPECT_EQ(kicks.size(), 5u);
  EXPECT_EQ(list.grid->rowCount(), 2);
  EXPECT_EQ(list.balance->text(), "1,300.00");

  // Everything was committed.
  ctx.rollback();
  EXPECT_DOUBLE_EQ(cash(), 1300);
  EXPECT_EQ(entryCount(), 1);
}

TEST_F(CashWindows, DialogRefusesZeroAndAmountsThatAreNoStoredNumberSayingWhy) {
  TCashForm f(ctx);
  f.show();
  EXPECT_EQ(f.employee_id->text(), "");
  const char* const range = "金額必須在 -99,999.99 至 99,999.99 之間.";
  struct Case {
    const char* amount;
    const char* message;
  };
  for (const Case& c : {Case{"0", "請輸入金額."}, Case{"", "請輸入金額."},
                        Case{"abc", "金額必須是數字."}, Case{"1,5", "金額必須是數字."}, Case{"inf", "金額必須是數字."},
                        Case{"1E99", range}, Case{"1e39", range}, Case{"99999999999999", range},
                        Case{"-100,000", range}}) {
    f.amount->setText(c.amount);
    ui.expectMessage(c.message);
    f.saveActionExecute();
    EXPECT_EQ(f.modalResult(), 0) << c.amount;
    EXPECT_TRUE(f.isVisible()) << c.amount;
    EXPECT_EQ(f.amount->text(), QString(c.amount).toUpper()) << "what was typed stays";
  }
  f.amount->setText("-1,000.5");
  f.saveActionExecute();
  EXPECT_EQ(f.modalResult(), qb::mrOk);
  reports::CashValues v;
  f.storeCash(v);
  EXPECT_FLOAT_EQ(v.amount, -1000.5f);
  EXPECT_EQ(v.employee.getOid(), 0u);

  // The keypad replaces the clicked field's text when it is confirmed.
  ui.expectKeypad(QString("250"));
  f.amountClick(f.amount);
  EXPECT_EQ(f.amount->text(), "250");
  ui.expectKeypad(std::nullopt);
  f.amountClick(f.amount);
  EXPECT_EQ(f.amount->text(), "250");
}

// A click in 金額 or 備註 opens the keypad with that field's text, and what the keypad gives back goes
// into that field alone. A touch pressed on one field and lifted on the other is a click on
// neither, although its release comes to the field it was pressed in.
TEST_F(CashWindows, TheKeypadOfAClickedFieldStartsFromItAndAnswersIntoItAlone) {
  TCashForm f(ctx);
  f.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  struct Case {
    const char* what;
    TALEdit* pressed;
    TALEdit* lifted;
    TALEdit* answered;  // the field whose keypad opens, none for nullptr
  } cases[] = {
      {"a tap on 備註", f.remark, f.remark, f.remark},
      {"a tap on 金額", f.amount, f.amount, f.amount},
      {"pressed on 金額, lifted on 備註", f.amount, f.remark, nullptr},
      {"pressed on 備註, lifted on 金額", f.remark, f.amount, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    f.amount->setText("500");
    f.remark->setText("零錢");
    const qsizetype asked = ui.transcript().size();
    if (c.answered != nullptr) ui.expectKeypad(QStringLiteral("3開舖"));
    touch(f, c.pressed, c.lifted);
    if (c.answered != nullptr) {
      ASSERT_EQ(ui.transcript().size(), asked + 1);
      EXPECT_EQ(ui.transcript().last(), "keypad: " + QString(c.answered == f.remark ? "零錢" : "500"));
    }
    EXPECT_EQ(f.amount->text(), c.answered == f.amount ? "3開舖" : "500");
    EXPECT_EQ(f.remark->text(), c.answered == f.remark ? "3開舖" : "零錢");
  }
}

TEST_F(CashWindows, ResetNeedsTheUpdateRightListsItsEntryAndDoesNotKick) {
  registerReportWindows(ctx);
  addConfig(720);
  ctx.commit();
  WorkWindowRequest req;
  req.kind = WorkWindow::CashBook;

  // Without the update right Ctrl+R is not offered: nothing is asked, nothing changes.
  req.rights.update = false;
  ui.expectModal<TCashListForm>(qb::mrCancel, [&](TCashListForm& list) {
    EXPECT_FALSE(list.resetAction->isEnabled());
    QTest::keyClick(&list, Qt::Key_R, Qt::ControlModifier);
    list.resetActionExecute();
  });
  openWorkWindow(req, nullptr);
  EXPECT_DOUBLE_EQ(cash(), 720);

  req.rights.update = true;
  ui.expectModal<TCashListForm>(qb::mrCancel, [&](TCashListForm& list) {
    EXPECT_TRUE(list.resetAction->isEnabled());
    ui.expectYesNo("把現金改為零嗎?", false);
    list.resetActionExecute();
    EXPECT_DOUBLE_EQ(cash(), 720);
    ui.expectYesNo("把現金改為零嗎?", true);
    list.resetActionExecute();
    EXPECT_EQ(list.balance->text(), "0");
    ASSERT_EQ(list.grid->rowCount(), 2);
    EXPECT_EQ(list.grid->cell(3, 1), "現金改為零");
    EXPECT_EQ(list.grid->cell(4, 1), "-720.00");
    // At 0 a second reset leaves no entry.
    ui.expectYesNo("把現金改為零嗎?", true);
    list.resetActionExecute();
    EXPECT_EQ(list.grid->rowCount(), 2);
  });
  openWorkWindow(req, nullptr);
  ctx.rollback();
  EXPECT_DOUBLE_EQ(cash(), 0);
  EXPECT_EQ(entryCount(), 1);
  EXPECT_TRUE(kicks.empty());
}

TEST_F(CashWindows, RemarkFilterContainsTheTextLiterallyAndWidthsAreStoredOnClose) {
  for (const char* remark : {"50% to bank", "float 500", "it's 50%", "5%0"}) {
    Cash c;
    c.transDate = at(2024, 5, 9);
    c.amount = 1;
    c.remark = remark;
    insertRecord(c);
  }
  addCashEntry(at(2024, 1, 1), 9);  // outside the last 30 days
  ctx.commit();
  TCashListForm list(ctx);
  EXPECT_EQ(list.grid->rowCount(), 5);
  list.remark->setText("50%");
  list.searchButtonClick();
  EXPECT_EQ(qbtest::column(*list.grid, 3), QStringList({"備註", "50% to bank", "it's 50%"}));
  list.remark->setText("it's");
  list.searchButtonClick();
  EXPECT_EQ(qbtest::column(*list.grid, 3), QStringList({"備註", "it's 50%"}));

  // Without a selected row, update and delete say so.
  list.remark->setText("nothing like this");
  list.searchButtonClick();
  ui.expectMessage("沒有選擇資料.");
  list.updateActionExecute();
  ui.expectMessage("沒有選擇資料.");
  list.deleteActionExecute();

  list.grid->setColWidth(3, 333);
  list.closeActionExecute();
  ctx.rollback();
  EXPECT_EQ(records.colWidths(TCashListForm::kGridCode), (std::vector<int>{1, 100, 80, 100, 333, 100}));
}

}  // namespace
