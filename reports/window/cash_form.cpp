/*
 * Edits one cash-book entry. The constructor builds greyed read-only employee fields, a date
 * picker set to the current time, an amount field that starts at "0" and a remark field, and binds
 * F4, Esc and F1 actions to the editor buttons. A caller fills the dialog with showCurrentEmployee
 * and, for an existing entry, showCash, then runs it modally. After an mrOk result the caller
 * reads it back with storeCash. saveActionExecute checks the amount and the remark before it
 * closes the dialog, and clicks in the amount or remark field reach the keypad through
 * eventFilter.
 */
#include "reports/window/cash_form.h"

#include <QAction>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "common/typed_number.h"
#include "platform/cp950.h"
#include "platform/dialogs.h"
#include "platform/modal_result.h"
#include "platform/seam.h"
#include "reports/window/ledger_parts.h"
#include "reports/window/period_picker.h"
#include "shell/number_format.h"

using reports::window::stampOf;
using reports::window::toQDateTime;

namespace {

// The employee fields are read-only with a grey background, so the user sees who saves the entry
// but cannot type there.
TALEdit* shownField(QWidget* parent) {
  auto* e = new TALEdit(parent);
  e->setReadOnly(true);
  e->setColor(QColor(0xE0, 0xE0, 0xE0));
  return e;
}

}  // namespace

TCashForm::TCashForm(ShellContext& ctx, QWidget* owner) : qb::Form(owner), ctx_(ctx) {
  setObjectName("CashForm");
  setWindowTitle("現金資料");
  resize(567, 305);

  saveAction = addKeyAction("儲存 F4", QKeySequence(Qt::Key_F4), [this] { saveActionExecute(); });
  cancelAction = addKeyAction("取消 Esc", QKeySequence(Qt::Key_Escape), [this] { cancelActionExecute(); });
  helpAction = addKeyAction("說明 F1", QKeySequence(Qt::Key_F1), [this] { helpActionExecute(); });

  auto* outer = new QVBoxLayout(this);
  auto* form = new QGridLayout;
  outer->addLayout(form);
  employee_id = shownField(this);
  employee_name = shownField(this);
  transDate = reports::window::datePicker(this);
  // The date starts at the current time; showCash replaces it only when the stored date is valid.
  transDate->setDateTime(qb::seam().now());
  amount = new TALEdit(this);
  amount->setCharCase(TALEdit::ecUpperCase);
  amount->setText("0");
  remark = new TALEdit(this);
  form->addWidget(new QLabel("員工編號:", this), 0, 0);
  form->addWidget(employee_id, 0, 1);
  form->addWidget(new QLabel("員工名稱:", this), 1, 0);
  form->addWidget(employee_name, 1, 1);
  form->addWidget(new QLabel("日期:", this), 2, 0);
  form->addWidget(transDate, 2, 1);
  form->addWidget(new QLabel("金額:", this), 3, 0);
  form->addWidget(amount, 3, 1);
  form->addWidget(new QLabel("(正數存入, 負數取出)", this), 3, 2);
  form->addWidget(new QLabel("備註:", this), 4, 0);
  form->addWidget(remark, 4, 1, 1, 2);
  form->setColumnStretch(1, 1);
  outer->addStretch();

  const reports::window::EditorButtons buttons =
      reports::window::addEditorButtons(outer, this, helpAction, saveAction, cancelAction);
  helpButton = buttons.help;
  uSave = buttons.save;
  uCancel = buttons.cancel;

  // Tab runs from the amount to the remark and then to the date, and the amount takes the first
  // focus; the read-only employee fields are left out of this chain.
  setTabOrder(amount, remark);
  setTabOrder(remark, transDate);
  setFirstFocus(amount);
  // The filters let eventFilter see clicks in these two fields without subclassing TALEdit.
  amount->installEventFilter(this);
  remark->installEventFilter(this);
  centreOnScreen();
}

bool TCashForm::eventFilter(QObject* watched, QEvent* event) {
  // A click in 金額 or 備註 opens the keypad for that field.
  if (watched == amount || watched == remark) {
    auto* field = static_cast<TALEdit*>(watched);
    if (reports::window::endsClickIn(*field, *event)) amountClick(field);
  }
  // The event is passed on to the base filter even after the keypad opened, so the field still
  // handles the click itself.
  return qb::Form::eventFilter(watched, event);
}

void TCashForm::showCurrentEmployee() {
  employee_id->clear();
  employee_name->clear();
  // An oid of 0 means nobody is logged in, and both fields stay empty; they also stay empty when
  // the record lookup finds no employee.
  if (currentEmployee.getOid() == 0) return;
  if (const std::optional<EmployeeData> e = ctx_.records.employee(currentEmployee.getOid())) {
    employee_id->setText(QString::number(e->id));
    employee_name->setText(qb::fromCp950(e->name));
  }
}

void TCashForm::showCash(const reports::CashValues& v) {
  if (v.transDate.isValid()) transDate->setDateTime(toQDateTime(v.transDate));
  amount->setText(formatNumber(v.amount));
  remark->setText(qb::fromCp950(v.remark));
}

namespace {
// Both storeCash and saveActionExecute parse the amount with this one description (kind Amount,
// thousands separators), so they read the same text alike.
constexpr qb::NumberField kAmountField{qb::NumberKind::Amount, "金額", "金額必須是數字.", qb::Separators::Thousands};
}  // namespace

void TCashForm::storeCash(reports::CashValues& v) const {
  v.employee = currentEmployee;
  v.transDate = stampOf(transDate->dateTime());
  const qb::CheckedNumber typed = qb::checkNumber(amount->text().toStdString(), kAmountField);
  // Text that fails the check is stored as 0. The value is narrowed to float, the type of the
  // amount field.
  v.amount = typed.ok() ? static_cast<float>(typed.value) : 0.0f;
  v.remark = qb::toCp950(remark->text());
}

void TCashForm::saveActionExecute() {
  const qb::CheckedNumber typed = qb::checkNumber(amount->text().toStdString(), kAmountField);
  QString refusal = QString::fromStdString(typed.refusal);
  // Blank text and a value that is 0 after narrowing to float both get the prompt 請輸入金額.; for
  // example "0" or "" gets the prompt, while text that is not a number gets checkNumber's own
  // refusal.
  if (typed.fault == qb::TypedNumber::Fault::Blank || (typed.ok() && static_cast<float>(typed.value) == 0))
    refusal = "請輸入金額.";
  if (!refusal.isEmpty()) {
    showMessageBox(refusal, this);
    // The amount is selected and focused so the user can retype it at once.
    amount->selectAll();
    amount->setFocus();
    return;
  }
  // The remark must be storable as well; if it is not, storableFieldsOrSay returns false and the
  // dialog stays open.
  if (!storableFieldsOrSay({remark}, this)) return;
  setModalResult(qb::mrOk);
}

void TCashForm::cancelActionExecute() { setModalResult(qb::mrCancel); }

void TCashForm::helpActionExecute() { openHelpPage(ctx_, "\\help\\cash.htm", this); }

void TCashForm::amountClick(TALEdit* field) {
  QString text = field->text();
  // The keypad edits a copy of the text, and the field changes only when the keypad returns true,
  // so a cancelled keypad leaves the field as it was.
  if (qb::seam().keypad(text, this)) field->setText(text);
}
