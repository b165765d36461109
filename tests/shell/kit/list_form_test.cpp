// The list-window frame: its actions and keys, the panel's buttons following them, the picker,
// the period filter, and print and export reading the table (never the widget), with the grid's
// widths kept in ColWidth.

#include "shell/kit/list_form.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTest>

#include "controls/al_edit.h"
#include "controls/xi_button.h"
#include "platform/modal_result.h"
#include "shell/kit/action_button.h"
#include "shell/kit/filters.h"
#include "shell/print_preview_form.h"
#include "shell/vex_excel.h"
#include "../shell_fixture.h"

namespace {

using qb::kit::ButtonLook;
using qb::kit::ListAct;

constexpr int kGridCode = 42;

// A list of two records over a table of two columns; every handler it overrides is counted.
class TestList : public qb::kit::ListForm {
 public:
  TestList(ShellContext& ctx, qb::kit::ListDesign design) : ListForm(ctx, std::move(design), table, nullptr) {
    table = qb::GridTable({{"名稱", 120}, {"數量", 60, qb::SortKind::Number}});
    table.setHiddenColumnWidth(qb::GridTable::kIdColumnWidth);
    table.addRow(101, {"Tea", "10"});
    table.addRow(102, {"Bun", "9"});
    addGrid(true);
  }
  void insertActionExecute() override {
    if (may(insertAction)) ran << "insert";
  }
  void updateActionExecute() override {
    if (may(updateAction)) ran << "update";
  }
  void deleteActionExecute() override {
    if (may(deleteAction)) ran << "delete";
  }
  using ListForm::panelButton;
  using ListForm::selectedId;

  qb::GridTable table;
  QStringList ran;
};

qb::kit::ListDesign design(ButtonLook look = ButtonLook::Plain, IdColumn id = IdColumn::None, int gridCode = kGridCode) {
  return {.objectName = "TestList",
          .title = "測試列表",
          .size = {800, 600},
          .look = look,
          .panel = {{ListAct::Insert, "加入資料"},
                    {ListAct::Update, "更改資料"},
                    {ListAct::Cancel, "注銷資料"},
                    {ListAct::Export, "輸出資料", "輸出 F4"},
                    {ListAct::Print, "列印資料"}},
          .keysOnly = {{ListAct::Help}, {ListAct::Close}},
          .gridCode = gridCode,
          .idColumn = id,
          .print = {.y = 150, .lastTextColumn = 0}};
}

class ListFormTest : public qbtest::ShellFixture {
 protected:
  ListFormTest() { upgradeDone(); }
};

TEST_F(ListFormTest, ActionsHaveTheirCaptionsKeysAndButtons) {
  TestList list(ctx, design());
  struct Case {
    QAction* action;
    const char* caption;
    QKeySequence key;
    const char* hint;  // nullptr: no button
  } cases[] = {{list.insertAction, "加入 F2", QKeySequence(Qt::Key_F2), "加入資料"},
               {list.updateAction, "更改 F3", QKeySequence(Qt::Key_F3), "更改資料"},
               {list.deleteAction, "注銷 F4", QKeySequence(Qt::Key_F4), "注銷資料"},
               {list.exportAction, "輸出 F4", QKeySequence(), "輸出資料"},  // a caption of its own: no key
               {list.printAction, "列印 F11", QKeySequence(Qt::Key_F11), "列印資料"},
               {list.helpAction, "說明 F1", QKeySequence(Qt::Key_F1), nullptr},
               {list.closeAction, "關閉 Esc", QKeySequence(Qt::Key_Escape), nullptr}};
  std::vector<QString> panel;
  for (QPushButton* b : list.actionPanel->findChildren<QPushButton*>()) panel.push_back(b->text());
  EXPECT_EQ(panel, (std::vector<QString>{"加入 F2", "更改 F3", "注銷 F4", "輸出 F4", "列印 F11"}));
  for (const Case& c : cases) {
    ASSERT_NE(c.action, nullptr) << c.caption;
    EXPECT_EQ(c.action->text(), c.caption);
    EXPECT_EQ(c.action->shortcut(), c.key) << c.caption;
    const auto buttons = list.actionPanel->findChildren<QPushButton*>();
    const auto button = std::find_if(buttons.begin(), buttons.end(), [&](QPushButton* b) { return b->text() == c.caption; });
    EXPECT_EQ(button != buttons.end(), c.hint != nullptr) << c.caption;
    if (button != buttons.end()) {
      EXPECT_EQ((*button)->toolTip(), c.hint);
    }
  }
  EXPECT_EQ(list.importAction, nullptr);

  // The keys run the handlers anywhere in the window; a button runs its action.
  list.show();
  list.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&list));
  QTest::keyClick(list.grid, Qt::Key_F2);
  QTest::keyClick(list.grid, Qt::Key_F4);
  static_cast<QPushButton*>(list.panelButton(ListAct::Update))->click();
  EXPECT_EQ(list.ran, QStringList({"insert", "delete", "update"}));
}

TEST_F(ListFormTest, ButtonsFollowTheirActionsAndThePickerRunsNothing) {
  for (ButtonLook look : {ButtonLook::Plain, ButtonLook::PlainFocus, ButtonLook::Xi}) {
    TestList list(ctx, design(look));
    QWidget* button = list.panelButton(ListAct::Insert);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->focusPolicy() == Qt::NoFocus, look == ButtonLook::Plain);
    if (look == ButtonLook::Xi) {
      EXPECT_GE(button->minimumWidth(), 96);
    }

    rights::ListRights r;
    r.insert = false;
    r.updateGiven = false;
    r.update = false;
    list.applyRights(r);
    EXPECT_FALSE(button->isEnabled());
    EXPECT_TRUE(list.updateAction->isEnabled()) << "an update right not given leaves the action as it is";
    list.insertActionExecute();
    EXPECT_TRUE(list.ran.isEmpty());
    r.insert = true;
    list.applyRights(r);
    EXPECT_TRUE(button->isEnabled());

    // Hidden with its action and shown again with it; a hide of the button's own stays while
    // the action changes otherwise.
    list.insertAction->setVisible(false);
    EXPECT_TRUE(button->isHidden());
    list.insertAction->setVisible(true);
    EXPECT_FALSE(button->isHidden());
    EXPECT_TRUE(button->isEnabled());
    button->hide();
    list.insertAction->setEnabled(false);
    list.insertAction->setEnabled(true);
    EXPECT_TRUE(button->isHidden());
    button->show();

    // A picker: nothing runs, Enter on a record closes with 1, nothing is printed or stored.
    list.actionPanel->hide();
    list.insertActionExecute();
    list.updateActionExecute();
    list.printActionExecute();  // no preview expected
    EXPECT_TRUE(list.ran.isEmpty());
    list.grid->selectCell(0, 2);
    list.gridKeyPress();
    EXPECT_EQ(list.result(), qb::mrOk);
    EXPECT_EQ(list.selectedId(), 102u);
  }
}

TEST_F(ListFormTest, APeriodIsWholeDaysEndingToday) {
  ui.setNow(QDateTime(QDate(2024, 5, 10), QTime(15, 30)));
  QWidget window;
  auto* row = new QHBoxLayout(&window);
  const qb::kit::DateRange period = qb::kit::addDateRange(&window, row, 30);
  EXPECT_EQ(period.from->date(), QDate(2024, 4, 10));
  EXPECT_EQ(period.to->date(), QDate(2024, 5, 10));
  EXPECT_EQ(period.from->displayFormat(), "yyyy/MM/dd");
  EXPECT_EQ(period.text(), "由2024/04/10至2024/05/10");
  period.from->setDate(QDate(2024, 5, 8));
  EXPECT_EQ(period.stamps().from, dbDateTime(2024, 5, 8, 0, 0, 0).getStamp());
  EXPECT_EQ(period.stamps().to, dbDateTime(2024, 5, 10, 23, 59, 59).getStamp());

  TALEdit field(&window);
  int searches = 0;
  qb::kit::searchOnEnter(&field, [&] { ++searches; });
  QTest::keyClicks(&field, "ab");
  QTest::keyClick(&field, Qt::Key_Return);
  EXPECT_EQ(searches, 1);
  EXPECT_EQ(field.text(), "ab");
}

// Print and export take what the table holds and the widths the user dragged, whatever the grid's
// cells say; with the id column shown, grid column c + 1 is table column c and the ids go nowhere.
TEST_F(ListFormTest, PrintAndExportReadTheTableWithTheGridsWidths) {
  for (IdColumn id : {IdColumn::None, IdColumn::Shown}) {
    const int first = id == IdColumn::Shown ? 1 : 0;
    const int code = kGridCode + first;
    TestList list(ctx, design(ButtonLook::Plain, id, code));
    ASSERT_EQ(list.grid->colCount(), 2 + first);
    if (first) {
      EXPECT_EQ(list.grid->cell(0, 0), "ID");
    }
    EXPECT_EQ(list.grid->colWidth(first), 120);
    list.grid->setCell(first, 1, "widget text");
    list.grid->setColWidth(first, 150);

    const int commits = session.commitCount();
    ui.expectModal<TPrintPreviewForm>(qb::mrCancel, [](TPrintPreviewForm& p) {
      ASSERT_NE(p.printedTable(), nullptr);
      EXPECT_EQ(p.printedTable()->columnCount(), 2);
      EXPECT_EQ(p.printedTable()->cell(0, 1), "Tea");
      EXPECT_EQ(p.printedTable()->columnWidth(0), 150);
      EXPECT_EQ(p.lastTextColumn, 0);
    });
    list.printActionExecute();
    EXPECT_EQ(session.commitCount(), commits + 1) << "what the preview stored is committed";

    const QString file = QString::fromStdString(dir.file("list.xlsx"));
    ui.expectFile(qb::FileChoice::Save, file);
    if (first) ui.expectYesNo(true);  // the file of the first round exists: replace it
    ui.expectYesNo(false);            // open it?
    list.exportActionExecute();
    TVexExcel book(file);
    EXPECT_EQ(book.cellText(1, 1), "名稱");
    EXPECT_EQ(book.cellText(1, 2), "Tea");
    EXPECT_EQ(book.cellText(2, 3), "9");
    EXPECT_EQ(book.cellText(3, 1), "");

    // A title click sorts the table; the rows still map to their records.
    list.show();
    list.grid->selectCell(first, 1);
    QTest::mouseClick(list.grid->viewport(), Qt::LeftButton, {}, list.grid->cellRect(first + 1, 0).center());
    EXPECT_EQ(list.table.cell(1, 1), "9");
    EXPECT_EQ(list.grid->cell(first + 1, 1), "9");
    EXPECT_EQ(list.selectedId(), 101u) << "the selected record stays selected";
    EXPECT_EQ(list.grid->row(), 2);

    // Closing keeps the widths: the hidden id column first, then the table's columns.
    list.grid->setColWidth(first + 1, 70);
    list.closeActionExecute();
    EXPECT_EQ(list.result(), qb::mrCancel);
    EXPECT_EQ(records.colWidths(code), (std::vector<int>{1, 150, 70}));
    TestList again(ctx, design(ButtonLook::Plain, id, code));
    EXPECT_EQ(again.grid->colWidth(first + 1), 70);
  }
}

}  // namespace
