// The employee list and editor, driven under offscreen with the scripted seam.

#include "shell/employee_list_form.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QListWidget>

#include "platform/modal_result.h"
#include "shell/employee_form.h"
#include "shell/print_preview_form.h"
#include "engine286/insert_record.h"
#include "model/cash.h"
#include "model/sale_order.h"
#include "model/stock.h"
#include "shell_fixture.h"

namespace {

class EmployeeFormsTest : public qbtest::ShellFixture {
 protected:
  EmployeeFormsTest() { upgradeDone(); }

  // The editor filled as a user types.
  static std::function<void(TEmployeeForm&)> typing(const QString& id, const QString& password, const QString& name) {
    // Captures the strings by value, so the script can run the lambda after typing returns. A null
    // QString leaves the id or name as the editor filled them, while the password is always set,
    // even to an empty string.
    return [=](TEmployeeForm& f) {
      if (!id.isNull()) f.id->setText(id);
      f.barcode->setText(password);
      if (!name.isNull()) f.name->setText(name);
    };
  }
  // A record of T that names the employee `oid`.
  template <class T>
  static void namedBy(RecordId oid) {
    // Any T with an employee reference will do. The tests use it to give an employee a stock, sale
    // or cash record that blocks deletion.
    T record;
    record.employee = dbReference<Employee>(oid);
    insertRecord(record);
  }
  // Row 0 holds the titles, so the scan starts at 1 and compares column 0 with the number. It
  // returns -1 when the employee is not listed.
  static int rowOf(TEmployeeListForm& list, int id) {
    for (int r = 1; r < list.grid->rowCount(); ++r)
      if (list.grid->cell(0, r) == QString::number(id)) return r;
    return -1;
  }
};

TEST_F(EmployeeFormsTest, InsertNumbersTicksEveryRightHashesThePasswordAndRefusesDuplicates) {
  TEmployeeListForm list(ctx);
  // A new editor proposes number 1 when no employee exists and ticks every right: 32767 is 15 set
  // bits, 2047 is 11 and 511 is 9.
  ui.expectModal<TEmployeeForm>(qb::mrOk, [](TEmployeeForm& f) {
    EXPECT_EQ(f.id->text(), "1");
    EXPECT_EQ(TEmployeeForm::bitsOf(f.permission), 32767);
    EXPECT_EQ(TEmployeeForm::bitsOf(f.addPermission), 2047);
    EXPECT_EQ(TEmployeeForm::bitsOf(f.updatePermission), 511);
    EXPECT_EQ(TEmployeeForm::bitsOf(f.deletePermission), 2047);
    f.barcode->setText("1357");
    f.name->setText("陳大文");
  });
  list.insertActionExecute();
  ASSERT_EQ(committed().employees().size(), 1u);
  const EmployeeData first = records.employees()[0];
  EXPECT_EQ(first.id, 1);
  EXPECT_EQ(first.permission, 32767);
  // The stored barcode verifies against the typed password without containing it.
  EXPECT_TRUE(password::verify(first.barcode, "1357"));
  EXPECT_EQ(first.barcode.find("1357"), std::string::npos) << "never stored in the clear";
  EXPECT_EQ(list.grid->cell(1, 1), "陳大文");
  // Grid row 1 maps back to the new record's object id.
  EXPECT_EQ(list.table.recordId(1), first.oid);

  // The next number is the highest + 1 even with gaps; a taken number, then a taken password, are
  // refused and the editor shows again with the typed values.
  EmployeeData renumbered = first;
  // Renumbering to 7 leaves a gap below it, so the next proposal is 7 + 1 = 8.
  renumbered.id = 7;
  records.updateEmployee(renumbered);
  // First try: the taken number 7 is refused with a message, and the editor returns holding 7 and
  // 2468.
  ui.expectModal<TEmployeeForm>(qb::mrOk, typing("7", "2468", "B"));
  ui.expectMessage("編號已存在");
  ui.expectModal<TEmployeeForm>(qb::mrOk, [](TEmployeeForm& f) {
    EXPECT_EQ(f.id->text(), "7");
    EXPECT_EQ(f.barcode->text(), "2468");
    // Second try: a free number, but with the password 1357 already used by employee 7. It is
    // refused even though only hashes are stored.
    f.id->setText("8");
    f.barcode->setText("1357");
  });
  ui.expectMessage("條碼已存在");
  // The third showing is cancelled, so nothing is inserted.
  ui.expectModal<TEmployeeForm>(qb::mrCancel);
  list.insertActionExecute();
  EXPECT_EQ(records.employees().size(), 1u);
  ui.expectModal<TEmployeeForm>(qb::mrOk, [](TEmployeeForm& f) {
    // The proposal is 8, the highest number plus one.
    EXPECT_EQ(f.id->text(), "8");
    f.barcode->setText("2468");
  });
  list.insertActionExecute();
  EXPECT_EQ(committed().employees().size(), 2u);
}

TEST_F(EmployeeFormsTest, AWrongNumberIsRefusedWithTheEditorOpenKeepingWhatWasTyped) {
  TEmployeeListForm list(ctx);
  ui.expectModal<TEmployeeForm>(qb::mrCancel, [&](TEmployeeForm& f) {
    f.barcode->setText("1357");
    f.name->setText("陳大文");
    // Letters, a decimal and 2147483648, one more than the largest 32-bit int, are each refused
    // with their own message.
    struct Case {
      const char* id;
      const char* message;
    } cases[] = {{"abc", "員工編號必須是整數."},
                 {"1.5", "員工編號必須是整數."},
                 {"2147483648", "員工編號必須在 -2,147,483,647 至 2,147,483,647 之間."}};
    for (const Case& c : cases) {
      f.id->setText(c.id);
      ui.expectMessage(c.message);
      f.saveActionExecute();  // F4
      // Save leaves the editor open with no modal result and the typed fields untouched.
      EXPECT_EQ(f.modalResult(), qb::mrNone) << c.id;
      EXPECT_EQ(f.id->text(), c.id);
      EXPECT_EQ(f.name->text(), "陳大文");
      EXPECT_EQ(f.barcode->text(), "1357");
    }
    // The store refuses it too, copying nothing.
    EmployeeData e;
    e.name = "kept";
    ui.expectMessage("員工編號必須是整數.");
    f.id->setText("x1");
    // storeEmployee fails on a bad number before copying any field into e.
    EXPECT_FALSE(f.storeEmployee(e));
    EXPECT_EQ(e.name, "kept");
  });
  list.insertActionExecute();
  // The editor was cancelled, so no employee was added.
  EXPECT_TRUE(committed().employees().empty());
}

TEST_F(EmployeeFormsTest, TheEditorNeverShowsAStoredPasswordAndAnEmptyFieldKeepsIt) {
  RecordId oid = addEmployee(1, "1111", 32767);
  addEmployee(2, "2222", 1);
  session.commit();
  TEmployeeListForm list(ctx);
  // Selects employee 2's row wherever the grid placed it.
  list.grid->selectCell(1, rowOf(list, 2));
  ui.expectModal<TEmployeeForm>(qb::mrOk, [](TEmployeeForm& f) {
    // The stored hash is never loaded into the masked password field.
    EXPECT_TRUE(f.barcode->text().isEmpty());
    EXPECT_EQ(f.barcode->echoMode(), QLineEdit::Password);
    EXPECT_EQ(TEmployeeForm::bitsOf(f.permission), 1);
    EXPECT_EQ(TEmployeeForm::bitsOf(f.addPermission), 0b101);
    f.name->setText("Zed");
  });
  // Read before the update, to show that an empty password field keeps the stored hash.
  const std::string before = records.employeeById(2)->barcode;
  list.updateActionExecute();
  EXPECT_EQ(committed().employees().at(1).name, "Zed");
  EXPECT_EQ(records.employees().at(1).barcode, before);

  // Another employee's password is refused; the own one (typed again) is accepted.
  ui.expectModal<TEmployeeForm>(qb::mrOk, typing(QString(), "1111", QString()));
  ui.expectMessage("條碼已存在");
  ui.expectModal<TEmployeeForm>(qb::mrOk, typing(QString(), "2222", QString()));
  list.updateActionExecute();
  EXPECT_TRUE(password::verify(committed().employees().at(1).barcode, "2222"));

  // Save checks of the editor itself.
  TEmployeeForm editor(ctx);
  // A blank id, then a missing password, each stop save with a message. Once editedEmployee names
  // a stored record, the empty password is allowed and the result is mrOk.
  editor.id->setText("  ");
  ui.expectMessage("登入ID錯誤");
  editor.saveActionExecute();
  editor.id->setText("3");
  ui.expectMessage("必須輸入登入密碼");
  editor.saveActionExecute();
  editor.editedEmployee = oid;  // changing: the stored password stays
  editor.saveActionExecute();
  EXPECT_EQ(editor.result(), qb::mrOk);
  ui.expectMessage("加入員工時無法使用這功能, 請儲存, 然後 [更改] 貨品, 才可以使用這功能.");
  // The product button of an editor with no stored employee shows a message.
  TEmployeeForm adding(ctx);
  adding.productButtonClick();
}

TEST_F(EmployeeFormsTest, TheEditorShowsEveryRightOfItsFourListsAt800By600) {
  openDatabase();
  TEmployeeForm editor(ctx);
  editor.resize(800, 600);
  editor.show();
  QApplication::processEvents();
  // Each list has at least nine rights, and its last item's rectangle must lie inside the viewport
  // at 800 by 600, so no right needs scrolling.
  for (QListWidget* list : {editor.permission, editor.addPermission, editor.updatePermission, editor.deletePermission}) {
    ASSERT_GE(list->count(), 9);
    const QRect last = list->visualItemRect(list->item(list->count() - 1));
    EXPECT_TRUE(list->viewport()->rect().contains(last)) << list->count() << " rights; the last at " << last.bottom()
                                                         << " of " << list->viewport()->height() << " pixels";
  }
}

TEST_F(EmployeeFormsTest, DeleteRefusalsIncludingCashBookAndTheLastKeyHolder) {
  // Bits 0 and 10, value 1025. Employee 1 is the only one holding both, so it is the last key
  // holder.
  const std::int32_t admin = 1 | (1 << 10);
  RecordId boss = addEmployee(1, "1", admin);
  RecordId stock = addEmployee(2, "2", 1);
  RecordId sale = addEmployee(3, "3", 1);
  RecordId cash = addEmployee(4, "4", 1);
  RecordId free = addEmployee(5, "5", 1);
  namedBy<Stock>(stock);
  namedBy<SaleOrder>(sale);
  namedBy<Cash>(cash);
  session.commit();
  // The logged-in employee is 5, the one with no records, so deleting it must clear
  // currentEmployee.
  currentEmployee = dbReference<Employee>(free);
  TEmployeeListForm list(ctx);
  struct Case {
    int id;
    const char* refusal;
  } cases[] = {{2, "員工有存貨更正記錄, 不能刪除."},
               {3, "員工有銷售記錄, 不能刪除."},
               {4, "員工有現金管理記錄, 不能刪除."},
               {1, "這是最後一位有登入和員工權限的員工, 不能刪除或取消這些權限."}};
  // Each delete is confirmed with Yes before its refusal. A stock, sale or cash record blocks
  // employees 2, 3 and 4, and employee 1 holds the last key rights.
  for (const Case& c : cases) {
    list.grid->selectCell(1, rowOf(list, c.id));
    ui.expectYesNo(QString("刪除員工編號 '%1' 嗎?").arg(c.id), true).expectMessage(c.refusal);
    list.deleteActionExecute();
  }
  EXPECT_EQ(records.employees().size(), 5u);
  list.grid->selectCell(1, rowOf(list, 5));
  // No keeps the employee; Yes deletes it and commits.
  ui.expectYesNo(false);
  list.deleteActionExecute();
  EXPECT_EQ(records.employees().size(), 5u);
  ui.expectYesNo(true);
  list.deleteActionExecute();
  EXPECT_EQ(committed().employees().size(), 4u);
  EXPECT_TRUE(currentEmployee.isNull()) << "the logged-in employee was deleted";
  EXPECT_EQ(rowOf(list, 5), -1);

  // The last key holder cannot lose the login or employee right, nor be marked removed.
  list.grid->selectCell(1, rowOf(list, 1));
  // Unchecking item 10 of the rights list would drop bit 10 of 1025. The change is refused and the
  // editor returns.
  ui.expectModal<TEmployeeForm>(qb::mrOk, [](TEmployeeForm& f) { f.permission->item(10)->setCheckState(Qt::Unchecked); });
  ui.expectMessage("這是最後一位有登入和員工權限的員工, 不能刪除或取消這些權限.");
  // Bit 10 is back, but the employee is marked removed; this is refused as well, and the editor is
  // then cancelled.
  ui.expectModal<TEmployeeForm>(qb::mrOk, [](TEmployeeForm& f) {
    f.permission->item(10)->setCheckState(Qt::Checked);
    f.removed->setChecked(true);
  });
  ui.expectMessage("這是最後一位有登入和員工權限的員工, 不能刪除或取消這些權限.");
  ui.expectModal<TEmployeeForm>(qb::mrCancel);
  list.updateActionExecute();
  // Both refusals left the stored rights and the removed flag unchanged.
  EXPECT_EQ(records.employee(boss)->permission, admin);
  EXPECT_FALSE(records.employee(boss)->removed);
  ui.expectMessage("沒有選擇資料.");
  // Only the title row remains, so nothing is selected.
  list.grid->setRowCount(1);
  list.deleteActionExecute();
}

TEST_F(EmployeeFormsTest, SearchRightsPickerAndColumnWidths) {
  addEmployee(1, "1", 32767, false, "Ann Lee");
  addEmployee(2, "2", 1, false, "Bob Lee");
  addEmployee(3, "3", 1, true, "Cat");
  session.commit();
  TEmployeeListForm list(ctx);
  // Three employees plus the title row.
  EXPECT_EQ(list.grid->rowCount(), 4) << "removed ones are listed too";
  // The grid code's default widths before anything is stored.
  EXPECT_EQ(records.colWidths(TEmployeeListForm::kGridCode), (std::vector<int>{1, 60, 300, 200}));
  {
    records.storeColWidths(TEmployeeListForm::kGridCode, {-1, 80, -1});  // no widths for columns 0 and 2
    TEmployeeListForm stored(ctx);
    std::vector<int> widths;
    for (int c = 0; c < stored.grid->colCount(); ++c) widths.push_back(stored.grid->colWidth(c));
    // The grid shows the table's three columns; stored column 0 is the hidden object-id column.
    EXPECT_EQ(widths, (std::vector<int>{80, 300, 200})) << "a column without a stored width keeps its own";
    // Restores the defaults so the later width checks start from them.
    records.storeColWidths(TEmployeeListForm::kGridCode, {1, 60, 300, 200});
  }
  // Number and name must both match, so id 2 with Ann finds no one. An id that is not a plain
  // number, the quoted text and a bare % each find nothing, so % is not a wildcard.
  struct Case {
    const char* id;
    const char* name;
    int rows;
  } cases[] = {{"", "Lee", 2}, {"2", "", 1}, {"2", "Ann", 0}, {"1", "Ann", 1},
               {"1 or 1=1", "", 0}, {"", "' or name like '%", 0}, {"", "%", 0}};
  for (const Case& c : cases) {
    list.id->setText(c.id);
    list.name->setText(c.name);
    list.searchButtonClick();
    // rowCount includes the title row.
    EXPECT_EQ(list.grid->rowCount() - 1, c.rows) << c.id << " / " << c.name;
  }

  // With these rights only update stays enabled.
  list.applyRights(rights::listRightsFor(rights::ListWindow::Employees, 0, 1 << 6, 0));
  EXPECT_FALSE(list.insertAction->isEnabled());
  EXPECT_TRUE(list.updateAction->isEnabled());
  EXPECT_FALSE(list.deleteAction->isEnabled());
  list.insertActionExecute();  // disabled: nothing asked

  // Picker: the keys do nothing, Enter on a row closes with 1, widths are not stored.
  list.id->clear();
  list.name->clear();
  list.searchButtonClick();
  // Every right is granted again, so only the hidden panel keeps these actions from running.
  list.actionPanel->hide();
  list.applyRights(rights::listRightsFor(rights::ListWindow::Employees, rights::kAllRights, rights::kAllRights,
                                          rights::kAllRights));
  list.insertActionExecute();
  list.updateActionExecute();
  list.deleteActionExecute();
  list.printActionExecute();
  list.exportActionExecute();
  list.grid->setColWidth(1, 123);
  list.grid->selectCell(1, 2);
  // Row 2 is employee 2, as the lookup below checks, and the key closes the picker with mrOk.
  list.gridKeyPress();
  EXPECT_EQ(list.result(), qb::mrOk);
  EXPECT_EQ(list.selectedEmployee(), records.employeeById(2)->oid);
  list.closeActionExecute();
  // Closing as a picker left the stored width at 300.
  EXPECT_EQ(records.colWidths(TEmployeeListForm::kGridCode)[2], 300);
  list.actionPanel->show();
  list.closeActionExecute();
  // With the panel shown, closing stores the 123 set while picking.
  EXPECT_EQ(records.colWidths(TEmployeeListForm::kGridCode)[2], 123);
}

}  // namespace

namespace {

TEST_F(EmployeeFormsTest, PrintAndExportTheList) {
  addEmployee(1, "1", 32767, false, "\xB3\xAF\xA4\x6A\xA4\xE5");
  session.commit();
  shopName = "Shop";
  TEmployeeListForm list(ctx);
  // Printing must commit exactly once, counted from here.
  const int commits = session.commitCount();
  ui.expectModal<TPrintPreviewForm>(qb::mrCancel, [](TPrintPreviewForm& p) {
    ASSERT_NE(p.printedTable(), nullptr);
    EXPECT_EQ(p.printedTable()->cell(1, 1), "陳大文");
  });
  list.printActionExecute();
  EXPECT_EQ(session.commitCount(), commits + 1);

  const QString file = QString::fromStdString(dir.file("employees.xlsx"));
  ui.expectFile(qb::FileChoice::Save, file);
  ui.expectYesNo(false);  // "... 資料已成功輸出到 ..., 開啟嗎?"
  list.exportActionExecute();
  EXPECT_TRUE(QFile::exists(file));
}

}  // namespace
