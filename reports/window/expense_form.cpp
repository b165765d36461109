#include "reports/window/expense_form.h"

#include <QAction>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "platform/cp950.h"
#include "platform/dialogs.h"
#include "platform/modal_result.h"
#include "platform/seam.h"
#include "reports/cash_drawer.h"
#include "reports/window/ledger_parts.h"
#include "reports/window/period_picker.h"
#include "shell/number_format.h"
#include "shell/rules/typed_number.h"

using reports::CategoryChange;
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

  fillCategories({});
  centreOnScreen();
}

bool TExpenseForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && watched == category) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      focusNextChild();
      return true;
    }
  }
  if (event->type() == QEvent::MouseButtonRelease && (watched == cost || watched == name)) {
    costClick(static_cast<TALEdit*>(watched));
    return false;
  }
  return qb::Form::eventFilter(watched, event);
}

void TExpenseForm::fillCategories(const dbReference<ExpenseCategory>& select) {
  categories_ = reports::expenseCategories();
  QSignalBlocker quiet(category);
  category->clear();
  for (const auto& c : categories_) category->addItem(qb::fromCp950(c.name));
  category->setCurrentIndex(-1);
  selectCategory(select);
}

dbReference<ExpenseCategory> TExpenseForm::selectedCategory() const {
  const int i = category->currentIndex();
  if (i < 0 || i >= static_cast<int>(categories_.size())) return {};
  return categories_[static_cast<std::size_t>(i)].ref;
}

void TExpenseForm::selectCategory(const dbReference<ExpenseCategory>& select) {
  for (std::size_t i = 0; i < categories_.size(); ++i)
    if (select.getOid() != 0 && categories_[i].ref.getOid() == select.getOid()) {
      category->setCurrentIndex(static_cast<int>(i));
      return;
    }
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
  v.category = chosen;
  v.id = static_cast<std::int32_t>(number.value);
  v.name = qb::toCp950(name->text());
  v.cost = static_cast<float>(amount.value);
  v.transDate = stampOf(transDate->dateTime());
  v.cash = cash->isChecked();
  return true;
}

void TExpenseForm::saveActionExecute() {
  reports::ExpenseValues checked;
  if (storeExpense(checked)) setModalResult(qb::mrOk);
}

void TExpenseForm::cancelActionExecute() { setModalResult(qb::mrCancel); }

void TExpenseForm::helpActionExecute() { openHelpPage(ctx_, "\\help\\expense.htm", this); }

void TExpenseForm::addCatClick() {
  QString text;
  if (!askText("輸入類別名稱:", text, this)) return;
  dbReference<ExpenseCategory> added;
  if (reports::addExpenseCategory(qb::toCp950(text), &added) == CategoryChange::NameTaken) {
    showMessageBox("這類別已存在.", this);
    return;
  }
  categoryChanged = true;
  fillCategories(added);
  category->setFocus();
  ctx_.commit();
}

void TExpenseForm::editCatClick() {
  const dbReference<ExpenseCategory> chosen = selectedCategory();
  if (chosen.getOid() == 0) {
    showMessageBox("請先選擇要更改的類別.", this);
    return;
  }
  QString text = category->currentText();
  if (!askText("輸入類別名稱:", text, this) || text == category->currentText()) return;
  switch (reports::renameExpenseCategory(chosen, qb::toCp950(text))) {
    case CategoryChange::NameTaken:
      showMessageBox("這類別已存在.", this);
      return;
    case CategoryChange::Done:
      categoryChanged = true;
      break;
    default:
      break;
  }
  fillCategories(chosen);
  ctx_.commit();
}

void TExpenseForm::deleteCatClick() {
  const dbReference<ExpenseCategory> chosen = selectedCategory();
  if (chosen.getOid() == 0) {
    showMessageBox("請先選擇要刪除的類別.", this);
    return;
  }
  if (askYesNo("刪除這個類別?", this)) {
    if (reports::removeExpenseCategory(chosen) == CategoryChange::InUse) {
      showMessageBox("還有雜項支出使用這類別, 不能刪除.", this);
      return;
    }
    categoryChanged = true;
  }
  fillCategories({});
  if (category->count() > 0) category->setCurrentIndex(0);
  ctx_.commit();
}

void TExpenseForm::costClick(TALEdit* field) {
  QString text = field->text();
  if (qb::seam().keypad(text, this)) field->setText(text);
}
