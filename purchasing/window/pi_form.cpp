/*
 * Builds and drives the dialog for a single purchase line. The constructor lays out the fields and
 * binds F4 and Esc to the two actions. Enter in each field is routed to a handler that moves focus
 * along the chain product number → ordered → quantity → OK button. A product is chosen through
 * showProduct, which fills name, unit and purchase price from the stored record; a reference that
 * finds no record goes to clearChoice instead. YesActionExecute first re-resolves a typed but
 * unconfirmed number, then checks the three numbers in turn and sets an OK result only when every
 * check passes.
 */
#include "purchasing/window/pi_form.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "model/unit.h"
#include "model/vexal_cursor.h"
#include "platform/cp950.h"
#include "platform/dialogs.h"
#include "platform/modal_result.h"
#include "purchasing/purchase_lines.h"
#include "purchasing/stock_corrections.h"
#include "purchasing/window/editor_parts.h"
#include "shell/kit/action_button.h"
#include "shell/number_format.h"
#include "shell/services.h"

namespace {

// The key-press handlers receive Enter as a carriage return.
bool isEnter(QChar key) { return key == QChar('\r'); }

}  // namespace

TPIForm::TPIForm(ShellContext& ctx, QWidget* owner) : qb::Form(owner), ctx_(ctx) {
  setObjectName("PIForm");
  setWindowTitle("採購貨品");
  resize(642, 359);

  auto* outer = new QVBoxLayout(this);
  auto* form = new QGridLayout;
  outer->addLayout(form);

  productID = new QLabel("編號:", this);
  id = new TALEdit(this);
  id->setCharCase(TALEdit::ecUpperCase);
  selectProductButton = new QPushButton("選擇貨品", this);
  name = purchasing_ui::greyField(this);
  productUnit = new QLabel("單位:", this);
  unit = purchasing_ui::greyField(this);
  price = new TALEdit(this);
  // Tab order leaves out price, so it is reached by a click, by Up in quantity, or not at all.
  price->setFocusPolicy(Qt::ClickFocus);
  ordered = new TALEdit(this);
  // A new line starts at ordered 1 and received 0; the receiveOnEntry setting below may copy
  // ordered into received.
  ordered->setText("1");
  quantity = new TALEdit(this);
  quantity->setText("0");

  int row = 0;
  form->addWidget(productID, row, 0);
  form->addWidget(id, row, 1);
  form->addWidget(selectProductButton, row++, 2);
  form->addWidget(new QLabel("名稱:", this), row, 0);
  form->addWidget(name, row++, 1, 1, 2);
  form->addWidget(productUnit, row, 0);
  form->addWidget(unit, row++, 1);
  form->addWidget(new QLabel("單價:", this), row, 0);
  form->addWidget(price, row++, 1);
  form->addWidget(new QLabel("採購數量:", this), row, 0);
  form->addWidget(ordered, row++, 1);
  form->addWidget(new QLabel("到達存入數量:", this), row, 0);
  form->addWidget(quantity, row++, 1);
  outer->addStretch();

  YesAction = addKeyAction("確定 F4", QKeySequence(Qt::Key_F4), [this] { YesActionExecute(); });
  NoAction = addKeyAction("取消 Esc", QKeySequence(Qt::Key_Escape), [this] { NoActionExecute(); });
  BitBtn2 = qb::kit::actionPushButton(YesAction, this);
  BitBtn3 = qb::kit::actionPushButton(NoAction, this);
  BitBtn2->setFocusPolicy(Qt::StrongFocus);
  BitBtn3->setFocusPolicy(Qt::StrongFocus);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(BitBtn2);
  buttons->addWidget(BitBtn3);
  outer->addLayout(buttons);

  // The price field stays out of this chain on purpose; Enter-driven focus moves handle it
  // instead.
  setTabOrder(selectProductButton, id);
  setTabOrder(id, ordered);
  setTabOrder(ordered, quantity);
  setTabOrder(quantity, BitBtn2);
  setTabOrder(BitBtn2, BitBtn3);

  connect(selectProductButton, &QPushButton::clicked, this, [this] { selectProductButtonClick(); });
  id->setKeyPressHandler([this](QChar& key) {
    if (!isEnter(key)) return;
    // Only Enter is handled; the key passed by reference is zeroed before the handler runs.
    key = QChar(0);
    idKeyPress();
  });
  ordered->setKeyPressHandler([this](QChar& key) {
    if (!isEnter(key)) return;
    key = QChar(0);
    orderedKeyPress();
  });
  price->setKeyPressHandler([this](QChar& key) {
    if (!isEnter(key)) return;
    key = QChar(0);
    priceKeyPress(price);
  });
  quantity->setKeyPressHandler([this](QChar& key) {
    if (!isEnter(key)) return;
    key = QChar(0);
    // Enter in quantity shares priceKeyPress, which sends focus to the OK button because the field
    // is not price.
    priceKeyPress(quantity);
  });
  quantity->setKeyDownHandler([this](int& key, Qt::KeyboardModifiers) {
    if (key != Qt::Key_Up) return;
    // Up in quantity moves back to price, the only keyboard route into that field.
    key = 0;
    quantityKeyDown();
  });

  if (purchasing::receiveOnEntry()) quantity->setText(ordered->text());
  setFirstFocus(selectProductButton);
  centreOnScreen();
}

void TPIForm::showEvent(QShowEvent* event) {
  qb::Form::showEvent(event);
  FormShow();
}

void TPIForm::FormShow() {
  // A changed line hides the button, so this check keeps the picker shut when the dialog edits an
  // existing line.
  if (!selectProductButton->isHidden()) selectProductButtonClick();
}

void TPIForm::showProduct(const dbReference<Product>& product) {
  vexalCursor<Product> c;
  const Product* p = c.moveToExisting(product);
  // A dead reference clears the choice instead of leaving the previous product's fields on screen.
  if (p == nullptr) return clearChoice();
  chosenProduct = product;
  id->setText(qb::fromCp950(p->id));
  name->setText(qb::fromCp950(p->name));
  vexalCursor<Unit> u;
  const Unit* un = u.moveToExisting(p->unit);
  unit->setText(un ? qb::fromCp950(un->name) : QString());
  price->setText(formatNumber(p->purchasePrice, -1));
}

void TPIForm::clearChoice() {
  chosenProduct = dbReference<Product>();
  for (TALEdit* e : {name, unit, price}) e->clear();
}

void TPIForm::selectProductButtonClick() {
  if (productPicker == nullptr) return;
  const dbReference<Product> picked = productPicker->pickProduct();
  // A zero oid leaves the current choice, fields and focus untouched.
  if (picked.getOid() == 0) return;
  showProduct(picked);
  ordered->setFocus();
}

void TPIForm::idKeyPress() {
  const QString typed = id->text();
  // An empty number falls back to the picker rather than clearing the choice.
  if (typed.isEmpty()) {
    selectProductButtonClick();
    return;
  }
  const dbReference<Product> found = purchasing_ui::productWithTypedNumber(typed);
  if (found.getOid() == 0) {
    // The number shown names no product: nothing stays chosen under it.
    clearChoice();
    return;
  }
  showProduct(found);
  ordered->setFocus();
}

// True when the number field no longer names the chosen product. Example: chosen product "A1" with
// the field showing "A2" gives true; no product chosen with an empty field gives false. A disabled
// field, as when changing a line, never counts as changed.
bool TPIForm::idTextChanged() const {
  if (!id->isEnabled()) return false;
  vexalCursor<Product> c;
  const Product* p = c.moveToExisting(chosenProduct);
  return p == nullptr ? !id->text().isEmpty() : qb::fromCp950(p->id) != id->text();
}

void TPIForm::orderedKeyPress() {
  if (purchasing::receiveOnEntry()) quantity->setText(ordered->text());
  quantity->setFocus();
  quantity->selectAll();
}

void TPIForm::priceKeyPress(TALEdit* field) {
  if (field == price)
    ordered->setFocus();
  else
    BitBtn2->setFocus();
}

void TPIForm::quantityKeyDown() { price->setFocus(); }

bool TPIForm::fail(const QString& message, TALEdit* focus) {
  showMessageBox(message, this);
  focus->setFocus();
  return false;
}

void TPIForm::YesActionExecute() {
  // Pressing F4 right after typing a number resolves it here, so an unconfirmed number cannot slip
  // through with the old product; a number that finds nothing clears the choice and the next check
  // refuses.
  if (idTextChanged()) idKeyPress();
  if (chosenProduct.getOid() == 0) {
    showMessageBox("未選擇貨品", this);
    return;
  }
  // This case arises when a chosen product's number is erased and the picker that then opens is
  // cancelled: the choice stays, but the field is empty.
  if (id->text().isEmpty()) {
    showMessageBox("貨號錯誤", this);
    return;
  }
  const qb::CheckedNumber unitPrice = qb::checkNumber(price->text().toStdString(), kPriceField);
  if (!unitPrice.ok()) {
    fail(QString::fromStdString(unitPrice.refusal), price);
    return;
  }
  const qb::CheckedNumber received = qb::checkNumber(quantity->text().toStdString(), kReceivedField);
  if (!received.ok()) {
    fail(QString::fromStdString(received.refusal), quantity);
    return;
  }
  // Only negatives are refused; zero passes.
  if (received.value < 0) {
    fail("存入數量必須是正數.", quantity);
    return;
  }
  const qb::CheckedNumber orderedQty = qb::checkNumber(ordered->text().toStdString(), kOrderedField);
  if (!orderedQty.ok()) {
    fail(QString::fromStdString(orderedQty.refusal), ordered);
    return;
  }
  if (orderedQty.value < 0) {
    fail("採購數量必須是正數.", ordered);
    return;
  }
  // The comparison is done in float because a line stores real4, so two values that differ only
  // beyond float precision count as equal.
  if (static_cast<float>(received.value) > static_cast<float>(orderedQty.value)) {
    fail("存入數量不能大過採購數量.", quantity);
    return;
  }
  setModalResult(qb::mrOk);
}

void TPIForm::NoActionExecute() { setModalResult(qb::mrCancel); }
