/*
 * Edits one stock correction: a stock product, chosen by typed number or from the picker, a signed
 * quantity change, a remark and a date. Save only checks the input; storeStock then fills a Stock
 * record, and runStockCorrection repeats the modal run until a record is filled and given to
 * purchasing::storeCorrection. correctProductStock fixes the product in advance, disables number
 * entry and commits after a stored correction; runStockCorrection itself does not commit.
 */
#include "purchasing/window/stock_form.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "common/typed_number.h"
#include "model/employee.h"
#include "model/unit.h"
#include "model/vexal_cursor.h"
#include "platform/cp950.h"
#include "platform/dialogs.h"
#include "platform/modal_result.h"
#include "platform/seam.h"
#include "purchasing/stock_corrections.h"
#include "purchasing/window/editor_parts.h"
#include "shell/kit/action_button.h"
#include "shell/kit/filters.h"
#include "shell/number_format.h"
#include "shell/services.h"

// Returns an empty name when the current employee has no record.
QString currentEmployeeName() {
  vexalCursor<Employee> e;
  if (const Employee* emp = e.moveToExisting(currentEmployee)) return qb::fromCp950(emp->name);
  return {};
}

TStockForm::TStockForm(ShellContext& ctx, QWidget* owner) : qb::Form(owner), ctx_(ctx) {
  setObjectName("StockForm");
  setWindowTitle("存貨更正資料表格");
  resize(567, 426);
  const QDateTime now = qb::seam().now();
  // The time of day is taken once, when the form is built, and storeStock puts it on whichever
  // date is picked, so the stored stamp keeps the time the form was opened.
  createdAt_ = now.time();

  auto* outer = new QVBoxLayout(this);
  auto* form = new QGridLayout;
  outer->addLayout(form);

  productID = new QLabel("編號:", this);
  id = new TALEdit(this);
  id->setCharCase(TALEdit::ecUpperCase);
  selectProductButton = new QPushButton("選擇貨品", this);
  transDate = qb::kit::datePicker(this);
  transDate->setDate(now.date());
  name = purchasing_ui::greyField(this);
  productUnit = new QLabel("單位:", this);
  unit = purchasing_ui::greyField(this);
  quantity = purchasing_ui::greyField(this);
  costLabel = new QLabel("平均買價:", this);
  averagePrice = purchasing_ui::greyField(this);
  change = new TALEdit(this);
  change->setCharCase(TALEdit::ecUpperCase);
  remark = new QPlainTextEdit(this);
  employee = purchasing_ui::greyField(this);

  int row = 0;
  form->addWidget(productID, row, 0);
  auto* idRow = new QHBoxLayout;
  idRow->addWidget(id);
  idRow->addWidget(selectProductButton);
  form->addLayout(idRow, row, 1);
  form->addWidget(new QLabel("日期:", this), row, 2);
  form->addWidget(transDate, row++, 3);
  form->addWidget(new QLabel("名稱:", this), row, 0);
  form->addWidget(name, row++, 1, 1, 3);
  form->addWidget(productUnit, row, 0);
  form->addWidget(unit, row, 1);
  form->addWidget(new QLabel("現存數量:", this), row, 2);
  form->addWidget(quantity, row++, 3);
  form->addWidget(costLabel, row, 0);
  form->addWidget(averagePrice, row++, 1);
  form->addWidget(new QLabel("加減數量:", this), row, 0);
  form->addWidget(change, row, 1);
  form->addWidget(new QLabel("(輸入正為加, 負為減)", this), row++, 2, 1, 2);
  form->addWidget(new QLabel("備註欄:", this), row, 0, Qt::AlignTop);
  form->addWidget(remark, row++, 1, 1, 3);
  form->addWidget(new QLabel("員工:", this), row, 0);
  form->addWidget(employee, row++, 1);

  QAction* saveAction = addKeyAction("儲存 F4", QKeySequence(Qt::Key_F4), [this] { saveActionExecute(); });
  QAction* cancelAction = addKeyAction("取消 Esc", QKeySequence(Qt::Key_Escape), [this] { cancelActionExecute(); });
  QAction* helpAction = addKeyAction("說明 F1", QKeySequence(Qt::Key_F1), [this] { helpActionExecute(); });
  auto* buttons = new QHBoxLayout;
  helpButton = qb::kit::actionPushButton(helpAction, this);
  uSave = qb::kit::actionPushButton(saveAction, this, "儲存資料");
  uCancel = qb::kit::actionPushButton(cancelAction, this);
  buttons->addWidget(helpButton);
  buttons->addStretch();
  buttons->addWidget(uSave);
  buttons->addWidget(uCancel);
  outer->addLayout(buttons);

  connect(selectProductButton, &QPushButton::clicked, this, [this] { selectProductButtonClick(); });
  // Enter is swallowed by setting the key to 0, then the typed number is looked up.
  id->setKeyPressHandler([this](QChar& key) {
    if (key != QChar('\r')) return;
    key = QChar(0);
    idKeyPress();
  });
  change->setKeyDownHandler([this](int& key, Qt::KeyboardModifiers) {
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return;
    key = 0;
    remark->setFocus();
  });
  setFirstFocus(id);
  centreOnScreen();
}

void TStockForm::showProduct(const Product& p) {
  id->setText(qb::fromCp950(p.id));
  name->setText(qb::fromCp950(p.name));
  vexalCursor<Unit> u;
  const Unit* un = u.moveToExisting(p.unit);
  unit->setText(un ? qb::fromCp950(un->name) : QString());
  quantity->setText(formatQuantity(p.totalQuantity));
  averagePrice->setText(formatNumber(p.averagePrice, -1));
}

void TStockForm::choose(const dbReference<Product>& ref) {
  vexalCursor<Product> c;
  const Product* p = c.moveToExisting(ref);
  // An unknown reference clears the fields. A non-stock product, by contrast, is refused and the
  // earlier choice is kept.
  if (p == nullptr) return clearChoice();
  if (p->noStock) {
    showMessageBox("此貨品為非存貨類, 不能更改數量.", this);
    return;
  }
  chosenProduct = ref;
  showProduct(*p);
  change->setFocus();
}

void TStockForm::clearChoice() {
  chosenProduct = dbReference<Product>();
  for (TALEdit* e : {name, unit, quantity, averagePrice}) e->clear();
}

// Reports whether the number shown no longer matches the chosen product: any non-empty text when
// nothing is chosen, or text differing from the product's number. With the field disabled, the
// product is fixed by the caller and this is always false.
bool TStockForm::idTextChanged() const {
  if (!id->isEnabled()) return false;
  vexalCursor<Product> c;
  const Product* p = c.moveToExisting(chosenProduct);
  return p == nullptr ? !id->text().isEmpty() : qb::fromCp950(p->id) != id->text();
}

void TStockForm::idKeyPress() {
  const QString typed = id->text();
  // An empty number opens the picker instead of a lookup.
  if (typed.isEmpty()) {
    selectProductButtonClick();
    return;
  }
  const dbReference<Product> found = purchasing_ui::productWithTypedNumber(typed);
  vexalCursor<Product> c;
  const Product* p = c.moveToExisting(found);
  if (p == nullptr) {
    clearChoice();
    return;
  }
  if (p->noStock) {
    // The number shown names no stock product: nothing stays chosen under it.
    clearChoice();
    showMessageBox("此貨品為非存貨類, 不能更改數量.", this);
    return;
  }
  choose(found);
}

void TStockForm::selectProductButtonClick() {
  const dbReference<Product> picked = pickOneProduct(this, true);
  if (picked.getOid() != 0) choose(picked);
}

namespace {
// The signed change of the stock, as a correction stores it (real4).
constexpr qb::NumberField kChangeField{qb::NumberKind::Quantity, "加減數量", "加減數量錯誤.", qb::Separators::Thousands};
}  // namespace

void TStockForm::saveActionExecute() {
  // Before saving, a number typed without Enter is looked up, so the chosen product matches the
  // number on screen.
  if (idTextChanged()) idKeyPress();
  if (chosenProduct.getOid() == 0) {
    showMessageBox("請選擇貨品.", this);
    selectProductButton->setFocus();
    return;
  }
  // The change is checked here so the editor only closes with mrOk on valid input; storeStock
  // checks it again because it builds the record from the text.
  const qb::CheckedNumber typed = qb::checkNumber(change->text().toStdString(), kChangeField);
  if (!typed.ok()) {
    showMessageBox(QString::fromStdString(typed.refusal), this);
    change->selectAll();
    change->setFocus();
    return;
  }
  if (!storableFieldsOrSay({remark}, this)) return;
  setModalResult(qb::mrOk);
}

void TStockForm::cancelActionExecute() { setModalResult(qb::mrCancel); }

void TStockForm::helpActionExecute() { openHelpPage(ctx_, "\\help\\stock.htm", this); }

bool TStockForm::storeStock(Stock& s) {
  s.product = chosenProduct;
  // The picked date joined with createdAt_ is turned into epoch seconds and narrowed to int4 for
  // dbDateTime.
  s.transDate = dbDateTime(static_cast<int4>(QDateTime(transDate->date(), createdAt_).toSecsSinceEpoch()));
  const qb::CheckedNumber typed = qb::checkNumber(change->text().toStdString(), kChangeField);
  if (!typed.ok()) {
    showMessageBox(QString::fromStdString(typed.refusal), this);
    return false;
  }
  s.quantity = static_cast<real4>(typed.value);
  s.employee = currentEmployee;
  // s.remark points into textBuffer_, so the buffer must stay unchanged until the record has been
  // stored.
  textBuffer_ = qb::toCp950(remark->toPlainText());
  s.remark = textBuffer_.c_str();
  return true;
}

bool runStockCorrection(ShellContext&, TStockForm& editor) {
  while (editor.showModal() == qb::mrOk) {
    Stock s;
    // A refused quantity shows the editor again instead of ending the run.
    if (!editor.storeStock(s)) continue;
    purchasing::storeCorrection(s);
    return true;
  }
  return false;
}

bool correctProductStock(ShellContext& ctx, const dbReference<Product>& product, QWidget* owner) {
  vexalCursor<Product> c;
  const Product* p = c.moveToExisting(product);
  if (p == nullptr) return false;
  TStockForm editor(ctx, owner);
  // With the number disabled and the picker hidden, idTextChanged stays false and the chosen
  // product cannot change; the employee name is filled only on this path.
  editor.id->setEnabled(false);
  editor.selectProductButton->hide();
  editor.chosenProduct = product;
  editor.showProduct(*p);
  editor.employee->setText(currentEmployeeName());
  editor.setFirstFocus(editor.change);
  if (!runStockCorrection(ctx, editor)) return false;
  ctx.commit();
  return true;
}
