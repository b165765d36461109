// The expense list and editor under the offscreen platform, answered by the script; the drawer's
// kicks counted by a recorder.

#include <gtest/gtest.h>

#include <QComboBox>

#include "ledger_window_fixture.h"
#include "model/expense.h"
#include "model/vexal_cursor.h"
#include "platform/modal_result.h"
#include "reports/window/expense_form.h"
#include "reports/window/expense_list_form.h"
#include "reports/window/report_form.h"
#include "report_window_helpers.h"

namespace {

using qbtest::addConfig;
using qbtest::addExpense;
using qbtest::addExpenseCategory;

class ExpenseWindows : public qbtest::LedgerWindowTest {
 protected:
  static int expenseCount() {
    vexalCursor<Expense> e;
    return e.selectAll();
  }
  static QStringList items(const QComboBox* box) {
    QStringList out;
    for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
    return out;
  }
  // Selects the list row of the expense with this number.
  static void selectNumber(TExpenseListForm& list, const QString& number) {
    for (int r = 1; r < list.grid->rowCount(); ++r)
      if (list.grid->cell(2, r) == number) {
        list.grid->selectCell(0, r);
        return;
      }
    ADD_FAILURE() << "no row numbered " << number.toStdString();
  }
};

TEST_F(ExpenseWindows, EditorProposesTheNextNumberAndDrawerExpensesMoveTheCashWithOneKickEach) {
  addConfig(1000);
  const auto food = addExpenseCategory("Food");
  ctx.commit();
  TExpenseListForm list(ctx);

  // No expense yet: number 1, no category chosen under "所有", the drawer flag ticked.
  ui.expectModal<TExpenseForm>(qb::mrOk, [&](TExpenseForm& f) {
    EXPECT_EQ(f.id->text(), "1");
    EXPECT_EQ(f.selectedCategory().getOid(), 0u);
    EXPECT_TRUE(f.cash->isChecked());
    f.selectCategory(food);
    f.cost->setText("100");
    f.name->setText("rent");
  });
  list.insertActionExecute();
  EXPECT_DOUBLE_EQ(cash(), 900);
  EXPECT_EQ(kicks, std::vector<int>{kCashierPort});
  ASSERT_EQ(list.grid->rowCount(), 2);
  EXPECT_EQ(list.grid->rowTexts(1), QStringList({"2024/05/10 10:15", "Food", "1", "rent", "100.00"}));
  EXPECT_EQ(list.totalAmount->text(), "總金額: 100.00");

  // Changes of the drawer expense of 100, one after the other.
  struct Step {
    const char* what;
    const char* cost;
    bool drawer;
    const char* remark;
    double cashAfter;
    int kicksAfter;
  };
  const Step steps[] = {
      {"100 -> 80 gives 20 back and kicks", "80", true, "rent", 920, 2},
      {"only the remark: no move, no kick", "80", true, "rent May", 920, 2},
      {"back to 100", "100", true, "rent May", 900, 3},
      {"unticked: the whole 100 back", "100", false, "rent May", 1000, 4},
      {"a bank expense changed: no move, no kick", "70", false, "rent May", 1000, 4},
  };
  for (const Step& s : steps) {
    selectNumber(list, "1");
    ui.expectModal<TExpenseForm>(qb::mrOk, [&](TExpenseForm& f) {
      f.cost->setText(s.cost);
      f.cash->setChecked(s.drawer);
      f.name->setText(s.remark);
    });
    list.updateActionExecute();
    EXPECT_DOUBLE_EQ(cash(), s.cashAfter) << s.what;
    EXPECT_EQ(static_cast<int>(kicks.size()), s.kicksAfter) << s.what;
  }

  // Numbers 3 and 8 stored: the next proposal is 9. A bank expense neither moves nor kicks.
  addExpense(at(2024, 5, 9), 50, true, food, 3);
  addExpense(at(2024, 5, 9), 5, false, food, 8);
  ctx.commit();
  list.loadGrid();
  ui.expectModal<TExpenseForm>(qb::mrOk, [&](TExpenseForm& f) {
    EXPECT_EQ(f.id->text(), "9");
    f.selectCategory(food);
    f.cost->setText("12");
    f.cash->setChecked(false);
  });
  list.insertActionExecute();
  EXPECT_DOUBLE_EQ(cash(), 1000);
  EXPECT_EQ(kicks.size(), 4u);

  // Deleting the drawer expense of 50 asks with its number, gives 50 back and kicks.
  selectNumber(list, "3");
  ui.expectYesNo("刪除雜項支出編號 '3' 嗎?", false);
  list.deleteActionExecute();
  EXPECT_EQ(expenseCount(), 4);
  ui.expectYesNo("刪除雜項支出編號 '3' 嗎?", true);
  list.deleteActionExecute();
  EXPECT_DOUBLE_EQ(cash(), 1050);
  EXPECT_EQ(kicks.size(), 5u);
  EXPECT_EQ(expenseCount(), 3);

  // Everything was committed: a rollback takes nothing away.
  ctx.rollback();
  EXPECT_DOUBLE_EQ(cash(), 1050);
  EXPECT_EQ(expenseCount(), 3);
}

// As in the cash-book editor: the keypad opens for the field clicked and answers into it alone; a
// touch pressed on 支出 and lifted on 備註 opens none.
TEST_F(ExpenseWindows, TheKeypadOfAClickedFieldAnswersIntoItAlone) {
  TExpenseForm f(ctx);
  f.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  f.cost->setText("500");
  touch(f, f.cost, f.name);
  EXPECT_EQ(f.cost->text(), "500");
  EXPECT_EQ(f.name->text(), "");
  ui.expectKeypad(QStringLiteral("開舖零錢"));
  touch(f, f.name, f.name);
  EXPECT_EQ(ui.transcript().last(), "keypad: ");
  EXPECT_EQ(f.name->text(), "開舖零錢");
  EXPECT_EQ(f.cost->text(), "500");
}

TEST_F(ExpenseWindows, RefusedValuesShowTheirMessageAndTheEditorAgainStoringNothing) {
  addConfig(100);
  const auto food = addExpenseCategory("Food");
  addExpense(at(2024, 5, 9), 5, false, food, 4);
  ctx.commit();
  TExpenseListForm list(ctx);

  struct Case {
    const char* id;
    const char* cost;
    bool chooseCategory;
    const char* message;
  };
  const Case cases[] = {
      {"abc", "10", true, "編號錯誤"},
      {"", "10", true, "編號錯誤"},
      {"2147483648", "10", true, "編號必須在 -2,147,483,647 至 2,147,483,647 之間."},
      {"5", "abc", true, "支出錯誤"},
      {"5", "1e39", true, "支出必須在 -99,999.99 至 99,999.99 之間."},
      {"5", "100000", true, "支出必須在 -99,999.99 至 99,999.99 之間."},
      {"5", "10", false, "類別錯誤"},
      {"4", "10", true, "編號已存在"},
  };
  for (const Case& c : cases) {
    ui.expectModal<TExpenseForm>(qb::mrOk, [&](TExpenseForm& f) {
      if (c.chooseCategory) f.selectCategory(food);
      f.id->setText(c.id);
      f.cost->setText(c.cost);
    });
    ui.expectMessage(c.message);
    // The editor shows again with what was typed; a cancel ends the insert.
    ui.expectModal<TExpenseForm>(qb::mrCancel, [&](TExpenseForm& f) {
      EXPECT_EQ(f.id->text(), QString(c.id).toUpper());  // the number field writes capitals
      EXPECT_EQ(f.cost->text(), c.cost);
    });
    list.insertActionExecute();
    EXPECT_EQ(expenseCount(), 1) << c.id << " " << c.cost;
  }
  EXPECT_DOUBLE_EQ(cash(), 100);
  EXPECT_TRUE(kicks.empty());

  // The editor's own save refuses them before it closes, keeping what was typed. The number
  // takes the whole int4 range.
  TExpenseForm editor(ctx);
  editor.selectCategory(food);
  editor.id->setText("2147483647");
  editor.cost->setText("1E99");
  ui.expectMessage("支出必須在 -99,999.99 至 99,999.99 之間.");
  editor.saveActionExecute();
  EXPECT_EQ(editor.modalResult(), qb::mrNone);
  EXPECT_EQ(editor.cost->text(), "1E99");
  editor.cost->setText("99999.99");
  editor.saveActionExecute();
  EXPECT_EQ(editor.modalResult(), qb::mrOk);

  // Changing an expense to its own number in another spelling is no clash.
  list.grid->selectCell(0, 1);
  ui.expectModal<TExpenseForm>(qb::mrOk, [](TExpenseForm& f) { f.id->setText("004"); });
  list.updateActionExecute();
  EXPECT_EQ(list.grid->cell(2, 1), "4");

  // Without a selected row.
  ui.expectMessage("沒有選擇資料.");
  TExpenseListForm empty(ctx);
  empty.fromDate->setDate(QDate(2020, 1, 1));
  empty.toDate->setDate(QDate(2020, 1, 1));
  empty.loadGrid();
  empty.updateActionExecute();
}

TEST_F(ExpenseWindows, CategoryActionsCommitAtOnceAndTheListFollowsThemByRecord) {
  const auto a = addExpenseCategory("A");
  const auto b = addExpenseCategory("B");
  const auto c = addExpenseCategory("C");
  addExpense(at(2024, 5, 9), 5, false, a, 1);
  ctx.commit();
  TExpenseListForm list(ctx);
  EXPECT_EQ(items(list.category), QStringList({"所有", "A", "B", "C"}));

  // In a cancelled editor: B deleted, O'Neil added (twice: the second is refused), A refused.
  ui.expectModal<TExpenseForm>(qb::mrCancel, [&](TExpenseForm& f) {
    f.selectCategory(b);
    ui.expectYesNo("刪除這個類別?", true);
    f.deleteCatClick();
    EXPECT_EQ(items(f.category), QStringList({"A", "C"}));
    EXPECT_EQ(f.category->currentIndex(), 0);

    ui.expectText("輸入類別名稱:", QString("O'Neil"));
    f.addCatClick();
    EXPECT_EQ(f.category->currentText(), "O'Neil");
    ui.expectText("輸入類別名稱:", QString("O'Neil"));
    ui.expectMessage("這類別已存在.");
    f.addCatClick();

    f.selectCategory(a);
    ui.expectYesNo("刪除這個類別?", true);
    ui.expectMessage("還有雜項支出使用這類別, 不能刪除.");
    f.deleteCatClick();
    EXPECT_EQ(f.category->currentText(), "A");
  });
  list.insertActionExecute();
  ctx.rollback();  // the category changes were committed by the editor itself
  EXPECT_EQ(items(list.category), QStringList({"所有", "A", "C", "O'Neil"}));
  EXPECT_EQ(reports::expenseCategories().size(), 3u);

  // Filtering on C (now item 2) preselects C in the editor, not whatever stands at that position.
  list.selectFilterCategory(c);
  ui.expectModal<TExpenseForm>(qb::mrCancel, [&](TExpenseForm& f) {
    EXPECT_EQ(f.selectedCategory().getOid(), c.getOid());
    EXPECT_EQ(f.category->currentText(), "C");
  });
  list.insertActionExecute();

  // Renaming needs a choice; renamed, the list's filter keeps its record under the new name.
  ui.expectModal<TExpenseForm>(qb::mrOk, [&](TExpenseForm& f) {
    f.category->setCurrentIndex(-1);
    ui.expectMessage("請先選擇要更改的類別.");
    f.editCatClick();
    ui.expectMessage("請先選擇要刪除的類別.");
    f.deleteCatClick();
    f.selectCategory(c);
    ui.expectText("輸入類別名稱:", QString("C's"));
    f.editCatClick();
    f.cost->setText("7");
    f.name->setText("it's 50%");
  });
  list.insertActionExecute();
  EXPECT_EQ(items(list.category), QStringList({"所有", "A", "C's", "O'Neil"}));
  EXPECT_EQ(list.category->currentText(), "C's");
  ASSERT_EQ(list.grid->rowCount(), 2);
  EXPECT_EQ(list.grid->cell(1, 1), "C's");

  // A quote in the category or the remark searches right; the remark must match as a whole.
  struct Case {
    QString category;
    QString remark;
    int rows;
  };
  for (const Case& k : {Case{"所有", "it's 50%", 1}, Case{"C's", "", 1}, Case{"C's", "it's", 0},
                        Case{"O'Neil", "", 0}, Case{"所有", "", 2}, Case{"A", "it's 50%", 0}}) {
    list.name->setText(k.remark);
    list.category->setCurrentText(k.category);  // a change of the filter searches at once
    list.searchButtonClick();
    EXPECT_EQ(list.grid->rowCount() - 1, k.rows) << k.category.toStdString() << " / " << k.remark.toStdString();
  }
}

TEST_F(ExpenseWindows, OpensByTheFactoryWithTheRightsGivenAndStoresWidthsOnClose) {
  registerReportWindows(ctx);
  addExpense(at(2024, 5, 9), 5, false, addExpenseCategory("Food"), 1);
  ctx.commit();
  WorkWindowRequest req;
  req.kind = WorkWindow::Expenses;
  req.rights.insert = false;
  req.rights.remove = false;
  ui.expectModal<TExpenseListForm>(qb::mrCancel, [&](TExpenseListForm& list) {
    EXPECT_EQ(list.windowTitle(), "雜項支出列表");
    EXPECT_FALSE(list.insertAction->isEnabled());
    EXPECT_TRUE(list.updateAction->isEnabled());
    EXPECT_FALSE(list.deleteAction->isEnabled());
    list.insertActionExecute();  // nothing happens without the right
    list.grid->setColWidth(3, 222);
    list.closeActionExecute();
  });
  openWorkWindow(req, nullptr);
  ctx.rollback();
  const std::vector<int> widths = records.colWidths(TExpenseListForm::kGridCode);
  EXPECT_EQ(widths, (std::vector<int>{1, 150, 80, 80, 222, 100}));
}

}  // namespace
