#pragma once
// TExpenseForm ("雜項支出表格"): the editor of one sundry expense: category, amount, number,
// date, remark and whether it was paid from the drawer. Save (F4) gives modal result 1, cancel
// (Esc) 2; the list that opened it stores the expense. The category buttons add, rename and delete
// expense categories at once, each with its own commit.
//
// The date picker shows the date; the time of day the editor was given (now for a new expense,
// the stored time for a changed one) is kept with the chosen date.

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QPushButton>
#include <vector>

#include "controls/al_edit.h"
#include "platform/form.h"
#include "reports/expenses.h"
#include "shell/shell_context.h"

class QAction;

class TExpenseForm : public qb::Form {
  Q_OBJECT
 public:
  explicit TExpenseForm(ShellContext& ctx, QWidget* owner = nullptr);

  void showExpense(const reports::ExpenseValues& v);
  // Checks the fields and fills `v` (category, number, remark, amount, date, drawer flag); shows
  // the first fault ("類別錯誤", "編號錯誤", "支出錯誤", or a number beyond its limit of
  // common/typed_number.h; "「X」不能儲存." for a remark with a character that cannot be stored)
  // and gives false. A blank amount is 0.
  bool storeExpense(reports::ExpenseValues& v);

  // The chosen category (null when none), and choosing one by its record (none when it is not
  // in the list).
  dbReference<ExpenseCategory> selectedCategory() const;
  void selectCategory(const dbReference<ExpenseCategory>& category);

  // Modal result 1 once storeExpense's checks pass; otherwise the window stays open.
  void saveActionExecute();
  void cancelActionExecute();
  void helpActionExecute();
  void addCatClick();
  void editCatClick();
  void deleteCatClick();
  // The keypad for the amount or the remark field.
  void costClick(TALEdit* field);

  // A category was added, renamed or deleted in this editor.
  bool categoryChanged = false;

  QComboBox* category;
  QPushButton* addCat;
  QPushButton* editCat;
  QPushButton* deleteCat;
  TALEdit* cost;
  TALEdit* id;
  QDateTimeEdit* transDate;
  TALEdit* name;
  QCheckBox* cash;
  QPushButton* helpButton;
  QPushButton* uSave;
  QPushButton* uCancel;
  QAction* saveAction;
  QAction* cancelAction;
  QAction* helpAction;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Fills the category list again (selection order) and selects `select` (none when null or gone).
  void fillCategories(const dbReference<ExpenseCategory>& select);

  ShellContext& ctx_;
};
