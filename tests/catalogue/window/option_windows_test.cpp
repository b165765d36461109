// The option list and the option editor, driven under offscreen with the scripted seam, on a
// real database.

#include <gtest/gtest.h>

#include <QTest>
#include <filesystem>

#include "catalogue/window/option_form.h"
#include "catalogue/window/catalogue_windows.h"
#include "catalogue/window/option_list_form.h"
#include "catalogue_window_fixture.h"
#include "file_bytes.h"
#include "model/option.h"
#include "model/option_category.h"
#include "platform/modal_result.h"
#include "platform/rollback_hook.h"

using namespace qbtest;

namespace {

// Thin helpers over the shared option and category builders, plus readers of the list grid and of
// the stored tables.
class OptionWindowsTest : public CatalogueWindowTest {
 protected:
  static dbReference<OptionCategory> addCategory(const char* name) { return addOptionCategory(name); }
  static dbReference<Option> addOption(const char* name, dbReference<OptionCategory> category, float price = 0,
                                       bool isHot = true) {
    return qbtest::addOption(name, category, price, isHot);
  }
  // Column c of the data rows, in row order.
  static std::vector<std::string> column(const TOptionListForm& list, int c) {
    // Row 0 is the title row, so data starts at row 1. cell takes the column first, then the row.
    std::vector<std::string> out;
    for (int r = 1; r < list.table().rowCount(); ++r) out.emplace_back(list.table().cell(c, r));
    return out;
  }
  // The names of the records of T in table order.
  template <class T>
  static std::vector<std::string> names() {
    std::vector<std::string> out;
    vexalCursor<T> c;
    // selectAll returns the record count. The do/while only runs when there is at least one
    // record, because fetchCurrent needs a current record.
    if (c.selectAll() > 0) do {
        c.fetchCurrent();
        out.push_back(c.record.name);
      } while (c.next());
    return out;
  }
  static std::vector<std::string> storedNames() { return names<Option>(); }
  static std::vector<std::string> categoryNames() { return names<OptionCategory>(); }
  // The editor as the user fills it.
  static void fill(TOptionForm& f, int category, const QString& name, const QString& charge, int place = 0) {
    f.category->setCurrentIndex(category);
    f.name->setText(name);
    f.price->setText(charge);
    f.isHot->setCurrentIndex(place);
  }
};

using V = std::vector<std::string>;

TEST_F(OptionWindowsTest, TheListShowsEveryOptionInTableOrderAndEnterClosesIt) {
  {
    TOptionListForm empty(ctx);
    // With only the title row, no row is selected (-1) and none is fixed, so Enter has nothing to
    // confirm.
    EXPECT_EQ(empty.grid->row(), -1);
    EXPECT_EQ(empty.windowTitle(), "選項列表");
    EXPECT_EQ(empty.grid->rowCount(), 1);
    EXPECT_EQ(empty.grid->fixedRows(), 0) << "without data the title row is not fixed";
    empty.gridKeyPress();
    EXPECT_EQ(empty.modalResult(), 0) << "Enter without a data row does nothing";
  }
  const auto drinks = addCategory("DRINK");
  addOption("ICE", drinks, 1.1f, true);
  addOption("HOT", drinks, 0, false);
  ctx.commit();
  TOptionListForm list(ctx);
  EXPECT_EQ(list.grid->cell(0, 0), "類別");
  EXPECT_EQ(list.grid->colCount(), 4);
  EXPECT_EQ(list.grid->fixedRows(), 1);
  // The float 1.1f is shown in its shortest form, not with float noise.
  EXPECT_EQ(list.grid->cell(2, 1), "1.1") << "the shortest form, not 1.10000002384186";
  EXPECT_EQ(column(list, 1), (V{"ICE", "HOT"}));
  EXPECT_EQ(column(list, 3), (V{"上", "下"}));
  // Column 0, row 2 selects the second data row, HOT.
  list.grid->selectCell(0, 2);
  QTest::keyClick(list.grid, Qt::Key_Return);
  EXPECT_EQ(list.modalResult(), qb::mrOk);
}

TEST_F(OptionWindowsTest, AddingStoresTheOptionAndRefusesATakenNameUntilSavedOrCancelled) {
  const auto drinks = addCategory("DRINK");
  addCategory("FOOD");
  addOption("TEA", drinks);
  addOption("IT'S", drinks);
  ctx.commit();
  TOptionListForm list(ctx);

  // A quote in a taken name is found; the editor comes back with what was typed.
  ui.expectModal<TOptionForm>(qb::mrOk, [](TOptionForm& f) { fill(f, 0, "it's", "1"); });
  // The editor returns with "IT'S" although "it's" was typed, so the name is upper-cased before
  // the taken check. That is why it collides with the stored IT'S.
  ui.expectMessage("名稱已存在");
  ui.expectModal<TOptionForm>(qb::mrCancel, [](TOptionForm& f) {
    EXPECT_EQ(f.name->text(), "IT'S");
    EXPECT_EQ(f.price->text(), "1");
  });
  // One click runs the whole script: save refused, the message, the editor reopened, then
  // cancelled, so nothing new is stored.
  list.insertButtonClick();
  EXPECT_EQ(storedNames(), (V{"TEA", "IT'S"}));

  // A trailing blank makes another name.
  ui.expectModal<TOptionForm>(qb::mrOk, [](TOptionForm& f) { fill(f, 1, "tea ", "2.5", 1); });
  list.insertButtonClick();
  // Rollback drops anything uncommitted, so TEA  surviving proves the insert committed. The
  // trailing blank keeps it apart from TEA.
  session.database().rollback();  // only what was committed stays
  EXPECT_EQ(storedNames(), (V{"TEA", "IT'S", "TEA "}));
  EXPECT_EQ(column(list, 1), (V{"TEA", "IT'S", "TEA "}));
  // Row 3 is the third data row, below the title row.
  EXPECT_EQ(list.grid->row(), 3) << "the new option is selected";
  vexalCursor<Option> c;
  c.selectAll();
  c.fetchAt(2);
  // Index 1 gave category FOOD and place 下, so isHot is false.
  EXPECT_EQ(c.record.price, 2.5f);
  EXPECT_FALSE(c.record.isHot);
  vexalCursor<OptionCategory> cat;
  ASSERT_NE(cat.moveToExisting(c.record.category), nullptr);
  EXPECT_STREQ(cat.record.name, "FOOD");
}

TEST_F(OptionWindowsTest, TheEditorRefusesItsFaultsWithTheDialogOpen) {
  addCategory("DRINK");
  ctx.commit();
  TOptionForm f(ctx);
  EXPECT_EQ(f.windowTitle(), "選項設定");
  // A new editor has no category chosen, the upper place, and a charge of 0.
  EXPECT_EQ(f.category->currentIndex(), -1);
  EXPECT_EQ(f.isHot->currentText(), "上");
  EXPECT_EQ(f.price->text(), "0");
  const struct {
    int category;
    const char* name;
    const char* charge;
    const char* message;
  } cases[] = {{0, "  ", "1", "名稱錯誤"},
               {-1, "ICE", "1", "類別錯誤"},
               {0, "ICE", "abc", "額外收費錯誤."},
               {0, "ICE", "1e40", "額外收費必須在 -99,999.99 至 99,999.99 之間."},
               {0, "ICE", "100000", "額外收費必須在 -99,999.99 至 99,999.99 之間."}};
  for (const auto& c : cases) {
    fill(f, c.category, c.name, c.charge);
    ui.expectMessage(c.message);
    f.YesActionExecute();
    // Each refusal leaves the modal result at 0, so the dialog stays open for the next try.
    EXPECT_EQ(f.modalResult(), 0) << c.message;
  }
  // A leading blank and a negative charge within the limits are both accepted.
  fill(f, 0, " ICE", "-0.5");
  EXPECT_EQ(f.YesAction->shortcut(), QKeySequence(Qt::Key_F4));
  f.YesAction->trigger();
  EXPECT_EQ(f.modalResult(), qb::mrOk);
  Option o;
  // storeOption copies the form into the record without trimming the name.
  ASSERT_TRUE(f.storeOption(o));
  EXPECT_STREQ(o.name, " ICE") << "the name as typed, leading blank kept";
  EXPECT_EQ(o.price, -0.5f);
  EXPECT_TRUE(o.isHot);
}

TEST_F(OptionWindowsTest, AChargeThatIsNoNumberNeverReachesTheStoreAndRollsNothingBack) {
  const auto drinks = addCategory("DRINK");
  addOption("ICE", drinks, 1);
  ctx.commit();
  TOptionListForm list(ctx);
  list.grid->selectCell(0, 1);
  ui.expectModal<TOptionForm>(qb::mrOk, [this](TOptionForm& f) {
    EXPECT_EQ(f.price->text(), "1");
    f.price->setText("abc");
    ui.expectMessage("額外收費錯誤.");
    f.YesActionExecute();
    // The refused charge never reaches the store. The later 1.25 is saved from the same open
    // editor.
    EXPECT_EQ(f.modalResult(), 0) << "the editor stays open";
    f.price->setText("1.25");
    f.YesActionExecute();
  });
  list.updateButtonClick();
  // After rollback the stored 1.25 remains, and the grid was refreshed to show it.
  session.database().rollback();
  vexalCursor<Option> c;
  c.selectAll();
  c.fetchCurrent();
  EXPECT_EQ(c.record.price, 1.25f);
  EXPECT_EQ(list.grid->cell(2, 1), "1.25");
}

TEST_F(OptionWindowsTest, ACancelledChangeShowsWhatTheRollbackLeft) {
  const auto drinks = addCategory("DRINK");
  addOption("ICE", drinks, 1);
  addOption("HOT", drinks, 2);
  ctx.commit();
  TOptionListForm list(ctx);
  list.grid->selectCell(0, 1);
  // Renaming the category inside the editor, then cancelling.
  ui.expectModal<TOptionForm>(qb::mrCancel, [this](TOptionForm& f) {
    EXPECT_EQ(f.category->currentIndex(), 0);
    ui.expectText("請輸入類別:", QString("COLD"));
    f.editCatClick();
    EXPECT_EQ(f.category->currentText(), "COLD");
  });
  list.updateButtonClick();
  EXPECT_EQ(column(list, 0), (V{"DRINK", "DRINK"}));
  EXPECT_EQ(categoryNames(), (V{"DRINK"}));

  // Renaming an option to the name another holds, then to its own name (no check).
  ui.expectModal<TOptionForm>(qb::mrOk, [](TOptionForm& f) { f.name->setText("HOT"); });
  ui.expectMessage("名稱已存在");
  // A refused save reopens the editor with the typed HOT. Setting the option's own name back is
  // not checked against itself, and place index 1 moves ICE to 下.
  ui.expectModal<TOptionForm>(qb::mrOk, [](TOptionForm& f) { f.name->setText("ICE"); f.isHot->setCurrentIndex(1); });
  list.updateButtonClick();
  EXPECT_EQ(column(list, 3), (V{"下", "上"}));
  ui.expectMessage("沒有選擇資料.");
  // With no row selected, update only reports that nothing was chosen.
  list.grid->setSelection({});
  list.updateButtonClick();
}

TEST_F(OptionWindowsTest, CategoriesAddedRenamedAndDeletedInsideTheEditor) {
  const auto used = addCategory("IT'S");
  addCategory("FREE");
  addOption("ICE", used);
  ctx.commit();
  TOptionListForm list(ctx);

  // Added in an editor that is then cancelled: gone.
  ui.expectModal<TOptionForm>(qb::mrCancel, [this](TOptionForm& f) {
    ui.expectText("請輸入新類別:", QString("NEW"));
    // A new category is added to the list and chosen at once. A second add with a taken name is
    // refused, so the list holds IT'S, FREE and NEW.
    f.addCatClick();
    EXPECT_EQ(f.category->currentText(), "NEW");
    ui.expectText("請輸入新類別:", QString("FREE"));
    ui.expectMessage("類別已存在.");
    f.addCatClick();
    EXPECT_EQ(f.category->count(), 3);
  });
  list.insertButtonClick();
  EXPECT_EQ(categoryNames(), (V{"IT'S", "FREE"}));

  ui.expectModal<TOptionForm>(qb::mrCancel, [this](TOptionForm& f) {
    // With no category chosen (index -1), delete and rename both ask for a choice first.
    ui.expectMessage("請先選擇要刪除的類別.");
    f.deleteCatClick();
    ui.expectMessage("請先選擇要更改的類別.");
    f.editCatClick();
    // In use, quote and all: refused.
    f.category->setCurrentIndex(0);
    ui.expectYesNo("刪除這個類別?", true);
    ui.expectMessage("有選項用這個類別, 所以不能刪除.");
    f.deleteCatClick();
    EXPECT_EQ(categoryNames(), (V{"IT'S", "FREE"}));
    // Renamed onto a taken name: asked again from the refused answer; then its own name.
    f.category->setCurrentIndex(1);
    // A taken name makes the prompt ask again, starting from the refused answer. Its own name FREE
    // is accepted unchanged.
    ui.expectText("請輸入類別:", QString("IT'S"));
    ui.expectMessage("這類別已存在.");
    ui.expectText("請輸入類別:", QString("FREE"));
    f.editCatClick();
    EXPECT_EQ(f.category->currentIndex(), 1);
    ui.expectYesNo("刪除這個類別?", false);
    f.deleteCatClick();
    ui.expectYesNo("刪除這個類別?", true);
    ui.expectMessage("類別'FREE'己被刪除.");
    f.deleteCatClick();
    EXPECT_EQ(categoryNames(), (V{"IT'S"}));
    // After FREE is deleted, the choice falls back to index 0, IT'S.
    EXPECT_EQ(f.category->currentIndex(), 0);
  });
  list.insertButtonClick();
  EXPECT_EQ(categoryNames(), (V{"IT'S", "FREE"})) << "the cancel rolled the deletion back";
}

TEST_F(OptionWindowsTest, DeletingTakesOutOneRowAndKeepsTheOthersOrder) {
  const auto drinks = addCategory("DRINK");
  for (const char* n : {"A", "B", "C", "D"}) addOption(n, drinks);
  ctx.commit();
  TOptionListForm list(ctx);
  ui.expectMessage("沒有選擇資料.");
  list.grid->setSelection({});
  // With no selection, delete only reports that nothing was chosen.
  list.deleteButtonClick();
  list.grid->selectCell(0, 2);
  ui.expectYesNo("刪除選項 'B' 嗎?", false);
  list.deleteButtonClick();
  // A declined confirmation leaves all four rows.
  EXPECT_EQ(column(list, 1), (V{"A", "B", "C", "D"}));
  ui.expectYesNo("刪除選項 'B' 嗎?", true);
  list.deleteButtonClick();
  EXPECT_EQ(column(list, 1), (V{"A", "C", "D"}));
  // Rollback leaves A, C and D, so the deletion was committed, and the grid kept the others in
  // order.
  session.database().rollback();
  EXPECT_EQ(storedNames(), (V{"A", "C", "D"})) << "committed";
}

TEST_F(OptionWindowsTest, RightsGateTheButtonsAndTheDoubleClick) {
  const auto drinks = addCategory("DRINK");
  addOption("ICE", drinks);
  ctx.commit();
  TOptionListForm list(ctx);
  rights::ListRights none;
  // With every right off, insert and delete are disabled. Double-click, update and delete then
  // open nothing, and the empty transcript proves no dialog or message appeared.
  none.insert = none.update = none.remove = false;
  list.applyRights(none);
  EXPECT_FALSE(list.insertButton->isEnabled());
  EXPECT_FALSE(list.deleteButton->isEnabled());
  list.gridDblClick(1, 1);  // no editor may open: the script expects none
  list.updateButtonClick();
  list.deleteButtonClick();
  EXPECT_TRUE(ui.transcript().isEmpty());

  list.applyRights(rights::ListRights{});
  list.grid->selectCell(0, 1);
  // The script holds one editor, so the title-row double-click after it must open none.
  ui.expectModal<TOptionForm>(qb::mrCancel);
  list.gridDblClick(1, 1);
  list.gridDblClick(1, 0);  // the title row opens nothing
}

TEST_F(OptionWindowsTest, RegisteredAsTheOptionsWindowWithItsRights) {
  registerCatalogueWindows(ctx);
  WorkWindowRequest request;
  request.kind = WorkWindow::Options;
  // The request's rights reach the list: with remove denied, only the delete button is disabled.
  request.rights.remove = false;
  ui.expectModal<TOptionListForm>(qb::mrCancel, [](TOptionListForm& list) {
    EXPECT_TRUE(list.insertButton->isEnabled());
    EXPECT_FALSE(list.deleteButton->isEnabled());
  });
  // openWorkWindow returns the list's own modal result.
  EXPECT_EQ(openWorkWindow(request, nullptr), qb::mrCancel);
}

}  // namespace

namespace {

TEST_F(OptionWindowsTest, TheGridHasTheDesignWidthsAndKeepsTheUsersAcrossFills) {
  TOptionListForm list(ctx);
  // Column 1 starts at its design width of 300. A width the user set, such as 250, survives a
  // refill by loadGrid.
  EXPECT_EQ(list.grid->colWidth(1), 300);
  list.grid->setColWidth(1, 250);
  list.loadGrid();
  EXPECT_EQ(list.grid->colWidth(1), 250);
  EXPECT_EQ(list.grid->defaultRowHeight(), 28);
}

}  // namespace

namespace {

TEST_F(OptionWindowsTest, F1OpensTheOptionHelpPageWhenItExists) {
  TOptionListForm list(ctx);
  TOptionForm editor(ctx);
  list.helpActionExecute();
  // The help page is opened only when help/option.htm exists under the test directory.
  EXPECT_TRUE(ui.shellOpens().empty()) << "no page, nothing opens";
  std::filesystem::create_directories(dir.path() / "help");
  ASSERT_TRUE(writeFileBytes(QString::fromStdString(dir.file("help/option.htm")), "<html/>"));
  list.helpActionExecute();
  editor.helpAction->trigger();
  // Both the list's help and the editor's help action open the same page, one open each.
  ASSERT_EQ(ui.shellOpens().size(), 2u);
  EXPECT_TRUE(ui.shellOpens()[1].toLocalFile().endsWith("help/option.htm"));
}


// The exception box rolls the open transaction back under the editor: a category removed in it is
// back, and the one chosen since is still what a save stores, not the one now at its place.
TEST_F(OptionWindowsTest, ARollbackUnderTheEditorKeepsTheChosenCategory) {
  for (const char* name : {"A", "B", "C"}) addCategory(name);
  ctx.commit();
  // The hook makes rollbackOpenTransaction roll back this context, as the exception box would.
  qb::setRollbackHook([this] { ctx.rollback(); });
  TOptionForm editor(ctx);
  editor.category->setCurrentIndex(0);
  ui.expectYesNo("刪除這個類別?", true);
  ui.expectMessage("類別'A'己被刪除.");
  editor.deleteCatClick();
  fill(editor, editor.category->findText("C"), "Ice", "0");
  // Before rollback the list is B, C with C at index 1. Rollback brings A back at the front, so
  // index 1 now holds B. The editor must therefore keep C chosen by its record, not by its
  // position.
  ASSERT_TRUE(qb::rollbackOpenTransaction());
  EXPECT_EQ(editor.category->count(), 3) << "A is back in the list";
  EXPECT_EQ(editor.category->currentText(), "C");
  Option stored;
  ASSERT_TRUE(editor.storeOption(stored));
  EXPECT_STREQ(fetch(stored.category).name, "C");
}

}  // namespace
