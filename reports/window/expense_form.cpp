/*
 * Edits one miscellaneous expense. The fields are a category chosen from a fixed combo with
 * buttons to add, rename and delete categories, a cost, a number, a date, a cash-paid flag and a
 * remark. showExpense fills the fields. storeExpense checks category, number, cost and remark and
 * writes the values only when all of them pass, so saveActionExecute uses it as its check before
 * closing with mrOk. The category buttons commit at once and set categoryChanged, except when a
 * delete is declined. eventFilter moves on from the combo on Enter and opens the keypad on clicks
 * in cost and remark.
 */
#include "reports/window/expense_form.h"

#include <QAction>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "common/typed_number.h"
#include "model/record_position.h"
#include "platform/cp950.h"
#include "platform/dialogs.h"
#include "platform/modal_result.h"
#include "platform/seam.h"
#include "reports/cash_drawer.h"
#include "reports/window/ledger_parts.h"
#include "reports/window/period_picker.h"
#include "shell/kit/category_buttons.h"
#include "shell/kit/name_lists.h"
#include "shell/number_format.h"

using reports::window::stampOf;
using reports::window::toQDateTime;

TExpenseForm::TExpenseForm(ShellContext& ctx, QWidget* owner) : qb::Form(owner), ctx_(ctx) {
  setObjectName("ExpenseForm");
  setWindowTitle("雜項支出表格");
  resize(567, 266);

  saveAction = addKeyAction("儲存 F4", QKeySequence(Qt::Key_F4), [this] { saveActionExecute(); });
  cancelAction = addKeyAction("取消 Esc", QKeySequence(Qt::Key_Escape), [this] { cancelActionExecute(); });
  helpAction = addKeyAction("說明 F1", QKeySequence(Qt::Key_F1), [this] { helpActionExecute(); });

  auto* outer = new QVBoxLayout(this);
  auto* form = new QGridLayout;
  outer->addLayout(form);

  category = new QComboBox(this);
  // The combo cannot be typed in; only listed categories can be chosen.
  category->setEditable(false);
  category->setMinimumWidth(180);
  addCat = new QPushButton("加入類別", this);
  editCat = new QPushButton("更改類別", this);
  deleteCat = new QPushButton("刪除類別", this);
  cost = new TALEdit(this);
  cost->setText("0");
  id = new TALEdit(this);
  id->setCharCase(TALEdit::ecUpperCase);
  transDate = reports::window::datePicker(this);
  transDate->setDateTime(qb::seam().now());
  name = new TALEdit(this);
  cash = new QCheckBox("現金支付", this);
  // New expenses default to paid in cash.
  cash->setChecked(true);

  form->addWidget(new QLabel("類別:", this), 0, 0);
  auto* catRow = new QHBoxLayout;
  catRow->addWidget(category, 1);
  catRow->addWidget(addCat);
  catRow->addWidget(editCat);
  catRow->addWidget(deleteCat);
  form->addLayout(catRow, 0, 1, 1, 3);
  form->addWidget(new QLabel("支出:", this), 1, 0);
  form->addWidget(cost, 1, 1);
  form->addWidget(new QLabel("編號:", this), 1, 2);
  form->addWidget(id, 1, 3);
  form->addWidget(new QLabel("日期:", this), 2, 0);
  form->addWidget(transDate, 2, 1);
  form->addWidget(cash, 2, 3);
  form->addWidget(new QLabel("備註:", this), 3, 0);
  form->addWidget(name, 3, 1, 1, 3);
  outer->addStretch();

  const reports::window::EditorButtons buttons =
      reports::window::addEditorButtons(outer, this, helpAction, saveAction, cancelAction);
  helpButton = buttons.help;
  uSave = buttons.save;
  uCancel = buttons.cancel;

  // Tab order: category, amount, remark, then the category buttons, number, date, drawer flag.
  for (QWidget* w : {static_cast<QWidget*>(category), static_cast<QWidget*>(cost), static_cast<QWidget*>(name),
                     static_cast<QWidget*>(addCat), static_cast<QWidget*>(editCat), static_cast<QWidget*>(deleteCat),
                     static_cast<QWidget*>(id), static_cast<QWidget*>(transDate), static_cast<QWidget*>(cash)})
    w->setFocusPolicy(Qt::StrongFocus);
  setTabOrder(category, cost);
  setTabOrder(cost, name);
  setTabOrder(name, addCat);
  setTabOrder(addCat, editCat);
  setTabOrder(editCat, deleteCat);
  setTabOrder(deleteCat, id);
  setTabOrder(id, transDate);
  setTabOrder(transDate, cash);
  setFirstFocus(category);

  category->installEventFilter(this);
  cost->installEventFilter(this);
  name->installEventFilter(this);
  connect(addCat, &QPushButton::clicked, this, [this] { addCatClick(); });
  connect(editCat, &QPushButton::clicked, this, [this] { editCatClick(); });
  connect(deleteCat, &QPushButton::clicked, this, [this] { deleteCatClick(); });

  // The combo is filled here so it holds the categories before showExpense selects one.
  fillCategories({});
  centreOnScreen();
}

bool TExpenseForm::eventFilter(QObject* watched, QEvent* event) {
  // Enter in the combo moves focus to the next widget and is consumed, so the form never receives
  // it.
  if (event->type() == QEvent::KeyPress && watched == category) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      focusNextChild();
      return true;
    }
  }
  // A click in 支出 or 備註 opens the keypad for that field.
  if (watched == cost || watched == name) {
    auto* field = static_cast<TALEdit*>(watched);
    if (reports::window::endsClickIn(*field, *event)) {
      costClick(field);
      // After the keypad, false is returned without calling the base filter, so the event still
      // reaches the field but the form's own filtering is skipped.
      return false;
    }
  }
  return qb::Form::eventFilter(watched, event);
}

void TExpenseForm::fillCategories(const dbReference<ExpenseCategory>& select) {
  // Signals are blocked while the combo is refilled and reselected, and they resume when quiet
  // goes out of scope.
  QSignalBlocker quiet(category);
  qb::kit::fillNames<ExpenseCategory>(category);
  // The choice is cleared first, so if the reference is not found no category stays selected and
  // storeExpense refuses with 類別錯誤.
  category->setCurrentIndex(-1);
  selectCategory(select);
}

dbReference<ExpenseCategory> TExpenseForm::selectedCategory() const {
  // The combo index and the record are converted both ways through atPosition and positionOf, so
  // the combo must keep the order in which fillNames filled it.
  return qb::atPosition<ExpenseCategory>(category->currentIndex());
}

void TExpenseForm::selectCategory(const dbReference<ExpenseCategory>& select) {
  const int i = qb::positionOf(select);
  // A negative position leaves the current choice unchanged.
  if (i >= 0) category->setCurrentIndex(i);
}

void TExpenseForm::showExpense(const reports::ExpenseValues& v) {
  selectCategory(v.category);
  id->setText(QString::number(v.id));
  name->setText(qb::fromCp950(v.name));
  cost->setText(formatNumber(v.cost));
  if (v.transDate.isValid()) transDate->setDateTime(toQDateTime(v.transDate));
  cash->setChecked(v.cash);
}

bool TExpenseForm::storeExpense(reports::ExpenseValues& v) {
  const dbReference<ExpenseCategory> chosen = selectedCategory();
  // An oid of 0 means no category was picked.
  if (chosen.getOid() == 0) {
    showMessageBox("類別錯誤", this);
    return false;
  }
  const qb::CheckedNumber number =
      qb::checkNumber(id->text().toStdString(), {qb::NumberKind::Whole, "編號", "編號錯誤"});
  if (!number.ok()) {
    showMessageBox(QString::fromStdString(number.refusal), this);
    id->setFocus();
    return false;
  }
  // A blank cost is 0.
  const qb::CheckedNumber amount = qb::checkNumber(cost->text().toStdString(), {qb::NumberKind::Amount, "支出", "支出錯誤", qb::Separators::Thousands});
  if (!amount.ok() && amount.fault != qb::TypedNumber::Fault::Blank) {
    showMessageBox(QString::fromStdString(amount.refusal), this);
    cost->setFocus();
    return false;
  }
  // v is written only after every check passes, so a refused save leaves it untouched.
  if (!storableFieldsOrSay({name}, this)) return false;
  v.category = chosen;
  // Both numbers are narrowed: the number to a 32-bit int and the cost to float.
  v.id = static_cast<std::int32_t>(number.value);
  v.name = qb::toCp950(name->text());
  v.cost = static_cast<float>(amount.value);
  v.transDate = stampOf(transDate->dateTime());
  v.cash = cash->isChecked();
  return true;
}

void TExpenseForm::saveActionExecute() {
  reports::ExpenseValues checked;
  // The checked values are thrown away; here storeExpense serves only as the check.
  if (storeExpense(checked)) setModalResult(qb::mrOk);
}

void TExpenseForm::cancelActionExecute() { setModalResult(qb::mrCancel); }

void TExpenseForm::helpActionExecute() { openHelpPage(ctx_, "\\help\\expense.htm", this); }

void TExpenseForm::addCatClick() {
  // Each click builds fresh CategoryButtons over the combo; when add returns false nothing was
  // added and nothing is committed.
  if (!qb::kit::CategoryButtons<ExpenseCategory>(category, this).add()) return;
  categoryChanged = true;
  ctx_.commit();
}

void TExpenseForm::editCatClick() {
  if (!qb::kit::CategoryButtons<ExpenseCategory>(category, this).rename()) return;
  categoryChanged = true;
  ctx_.commit();
}

void TExpenseForm::deleteCatClick() {
  switch (qb::kit::CategoryButtons<ExpenseCategory>(category, this).remove()) {
    case qb::kit::CategoryRemoval::None: return;
    case qb::kit::CategoryRemoval::Declined:  // the list is read again all the same
      // After a declined delete the list is reread and the first category, if any, is selected;
      // categoryChanged stays as it was.
      fillCategories({});
      if (category->count() > 0) category->setCurrentIndex(0);
      break;
    case qb::kit::CategoryRemoval::Removed: categoryChanged = true; break;
  }
  // Both Declined and Removed reach this commit; None returns before it.
  ctx_.commit();
}

void TExpenseForm::costClick(TALEdit* field) {
  QString text = field->text();
  // The keypad works on a copy, so a cancelled keypad leaves the field unchanged.
  if (qb::seam().keypad(text, this)) field->setText(text);
}
