/*
 * A fixed-layout dialog for one sale item: product number, name, unit, quantity and unit price.
 * When it is shown with the select button visible, it runs the owner's productPicker; a chosen
 * product fills the number, name, unit and sale price and sets productRef. F4 accepts only when a
 * product is set, the price reads as a number and the quantity reads as a number that is not
 * negative. Esc cancels.
 */
#include "catalogue/window/package_item_standin.h"

#include "model/product.h"
#include "model/unit.h"
#include "model/vexal_cursor.h"
#include "platform/cp950.h"
#include "platform/dialogs.h"
#include "platform/modal_result.h"
#include "shell/number_format.h"

namespace {
TALEdit* edit(QWidget* parent, int x, int y, int w) {
  auto* e = new TALEdit(parent);
  // Every field is 26 pixels high at the given place.
  e->setGeometry(x, y, w, 26);
  return e;
}
QLabel* label(const QString& text, QWidget* parent, int x, int y) {
  auto* l = new QLabel(text, parent);
  l->setGeometry(x, y, 80, 26);
  return l;
}
}  // namespace

TPackageItemStandIn::TPackageItemStandIn(QWidget* owner) : qb::Form(owner) {
  setWindowTitle(QStringLiteral("銷售貨品"));
  resize(420, 260);
  productID = label(QStringLiteral("編號:"), this, 10, 10);
  id = edit(this, 90, 10, 150);
  // Product numbers are typed in upper case.
  id->setCharCase(TALEdit::ecUpperCase);
  selectProductButton = new TXiButton(QStringLiteral("選擇貨品"), this);
  selectProductButton->setGeometry(250, 10, 100, 26);
  label(QStringLiteral("名稱:"), this, 10, 45);
  name = edit(this, 90, 45, 300);
  // Name and unit are read-only; only a chosen product fills them.
  name->setReadOnly(true);
  productUnit = label(QStringLiteral("單位:"), this, 10, 80);
  unit = edit(this, 90, 80, 100);
  unit->setReadOnly(true);
  label(QStringLiteral("數量:"), this, 10, 115);
  quantity = edit(this, 90, 115, 100);
  label(QStringLiteral("單價:"), this, 10, 150);
  price = edit(this, 90, 150, 100);
  auto* yes = addKeyAction(QStringLiteral("確定 F4"), Qt::Key_F4, [this] { YesActionExecute(); });
  auto* no = addKeyAction(QStringLiteral("取消 Esc"), Qt::Key_Escape, [this] { NoActionExecute(); });
  auto* yesButton = new TXiButton(this);
  yesButton->setAction(yes);
  yesButton->setGeometry(180, 200, 110, 40);
  auto* noButton = new TXiButton(this);
  noButton->setAction(no);
  noButton->setGeometry(300, 200, 110, 40);
  connect(selectProductButton, &TXiButton::clicked, this, [this] { selectProductButtonClick(); });
}

void TPackageItemStandIn::showEvent(QShowEvent* event) {
  qb::Form::showEvent(event);
  // The picker opens on every show while the button is visible; with the button hidden, no pick is
  // made.
  if (selectProductButton->isVisible()) selectProductButtonClick();
}

void TPackageItemStandIn::fillPriceHistory(const dbReference<Product>& product) {
  vexalCursor<Product> c;
  // A product that cannot be found leaves every field and productRef as they were.
  if (!c.moveToExisting(product)) return;
  productRef = product;
  id->setText(qb::fromCp950(c.record.id ? c.record.id : ""));
  name->setText(qb::fromCp950(c.record.name ? c.record.name : ""));
  // The product's sale price is the starting price, with priceDecimals decimals.
  price->setText(formatNumber(c.record.salePrice, priceDecimals));
  vexalCursor<Unit> u;
  // When the unit cannot be found, the unit field is left empty.
  unit->setText(u.moveToExisting(c.record.unit) ? qb::fromCp950(u.record.name ? u.record.name : "") : QString());
  // The quantity resets to "1" only while the dialog is visible, so filling it before it is shown
  // keeps the quantity already there.
  if (isVisible()) quantity->setText(QStringLiteral("1"));
}

void TPackageItemStandIn::selectProductButtonClick() {
  // Without a picker function nothing happens.
  if (!productPicker) return;
  const dbReference<Product> chosen = productPicker(this);
  // A cancelled pick (oid 0) keeps the product chosen before.
  if (chosen.getOid() != 0) fillPriceHistory(chosen);
}

void TPackageItemStandIn::YesActionExecute() {
  if (productRef.getOid() == 0) {
    showMessageBox(QStringLiteral("未選擇貨品"), this);
    return;
  }
  // The price is only checked to be a number, so a negative price passes.
  if (!qb::readNumber(qb::toCp950(price->text()))) {
    showMessageBox(QStringLiteral("單價錯誤"), this);
    return;
  }
  const auto q = qb::readNumber(qb::toCp950(quantity->text()));
  if (!q) {
    showMessageBox(QStringLiteral("數量錯誤"), this);
    quantity->setFocus();
    return;
  }
  // Zero passes; "-1" is refused and the focus goes back to the quantity.
  if (*q < 0) {
    showMessageBox(QStringLiteral("數量必須是正數."), this);
    quantity->setFocus();
    return;
  }
  setModalResult(qb::mrOk);
}

void TPackageItemStandIn::NoActionExecute() { setModalResult(qb::mrCancel); }
