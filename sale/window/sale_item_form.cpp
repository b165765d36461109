/*
 * Builds the sale-line dialog and carries one line from a product choice to checked numbers. A
 * product reaches fillPriceHistory three ways: from the opener's picker callback, from Enter in
 * `id` (looked up by number), or from the opener calling it before showing. fillPriceHistory fills
 * the fields and rebuilds history_, which the grid shows and from which a clicked row's price is
 * copied. shown_ is set once, after the first show event the application causes. It decides
 * whether fillPriceHistory resets the quantity. runSaleLineEntry prepares the dialog from a
 * SaleLineEntry and copies the accepted product and numbers back.
 */
#include "sale/window/sale_item_form.h"

#include <QAction>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <optional>

#include "model/product.h"
#include "platform/cp950.h"
#include "platform/dialogs.h"
#include "platform/modal_result.h"
#include "sale/price_history.h"
#include "shell/number_format.h"
#include "shell/services.h"
#include "shell/table_grid.h"

namespace {

// Read-only fields show only what fillPriceHistory writes; id, quantity and price are the typed
// ones.
TALEdit* readOnlyEdit(QWidget* parent, const QString& objectName) {
  auto* e = new TALEdit(parent);
  e->setObjectName(objectName);
  e->setReadOnly(true);
  return e;
}

QLabel* label(const QString& caption, const QString& objectName, QWidget* parent) {
  auto* l = new QLabel(caption, parent);
  l->setObjectName(objectName);
  return l;
}


}  // namespace

// Starts with the history for null product and customer references, so the grid has a table to
// show before any product is chosen.
TSIForm::TSIForm(QWidget* owner) : qb::Form(owner), history_(qb::sale::priceHistory({}, {})) {
  setObjectName("SIForm");
  setWindowTitle("銷售貨品");
  resize(640, 420);

  // The F4 and Esc actions drive both the keys and the two buttons built from them below.
  YesAction = addKeyAction("確定 F4", QKeySequence(Qt::Key_F4), [this] { YesActionExecute(); });
  NoAction = addKeyAction("取消 Esc", QKeySequence(Qt::Key_Escape), [this] { NoActionExecute(); });

  productID = label("編號:", "productID", this);
  id = new TALEdit(this);
  id->setObjectName("id");
  id->setCharCase(TALEdit::ecUpperCase);
  // The handler gets the key by reference, so idKeyPress can swallow Enter by clearing it.
  id->setKeyPressHandler([this](QChar& k) { idKeyPress(k); });
  selectProductButton = new TXiButton("選擇貨品", this);
  selectProductButton->setObjectName("selectProductButton");
  connect(selectProductButton, &TXiButton::clicked, this, [this] { selectProductButtonClick(); });
  Label8 = label("名稱:", "Label8", this);
  name = readOnlyEdit(this, "name");
  productUnit = label("單位:", "productUnit", this);
  unit = readOnlyEdit(this, "unit");
  Label61 = label("客戶名稱:", "Label61", this);
  customer = readOnlyEdit(this, "customer");
  Label4 = label("以往售價:", "Label4", this);
  grid = new qb::StringGrid(this);
  grid->setObjectName("grid");
  grid->setRowSelect(true);
  {
    QFont f("細明體");
    f.setPixelSize(11);
    grid->setFont(f);
  }
  connect(grid, &qb::StringGrid::cellClicked, this, [this](int c, int r) { gridSelectCell(c, r); });
  showTable(*grid, history_);
  Label1 = label("數量:", "Label1", this);
  quantity = new TALEdit(this);
  quantity->setObjectName("quantity");
  Label45 = label("單價:", "Label45", this);
  price = new TALEdit(this);
  price->setObjectName("price");
  Panel1 = new QFrame(this);
  Panel1->setObjectName("Panel1");
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  Panel1->setFixedSize(200, 200);
  image = new QLabel(Panel1);
  image->setObjectName("image");
  image->setScaledContents(true);
  image->setGeometry(2, 2, 196, 196);

  auto* outer = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  outer->addLayout(top);
  auto* fields = new QGridLayout;
  top->addLayout(fields, 1);
  fields->addWidget(productID, 0, 0);
  fields->addWidget(id, 0, 1);
  fields->addWidget(selectProductButton, 0, 2);
  fields->addWidget(Label8, 1, 0);
  fields->addWidget(name, 1, 1, 1, 2);
  fields->addWidget(productUnit, 2, 0);
  fields->addWidget(unit, 2, 1, 1, 2);
  fields->addWidget(Label61, 3, 0);
  fields->addWidget(customer, 3, 1, 1, 2);
  fields->addWidget(Label1, 4, 0);
  fields->addWidget(quantity, 4, 1, 1, 2);
  fields->addWidget(Label45, 5, 0);
  fields->addWidget(price, 5, 1, 1, 2);
  fields->setRowStretch(6, 1);
  top->addWidget(Panel1, 0, Qt::AlignTop);
  outer->addWidget(Label4);
  outer->addWidget(grid, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  // NoFocus keeps keyboard focus in the fields when a button is clicked.
  for (QAction* a : {YesAction, NoAction}) {
    auto* b = new TXiButton(a->text(), this);
    b->setObjectName(a == YesAction ? "YesButton" : "NoButton");
    b->setAction(a);
    b->setFocusPolicy(Qt::NoFocus);
    buttons->addWidget(b);
  }
  outer->addLayout(buttons);

  // Tab runs quantity, price, id, and the quantity has focus first.
  setTabOrder(quantity, price);
  setTabOrder(price, id);
  setFirstFocus(quantity);
  if (QScreen* s = screen(); s && s->size() == QSize(800, 600)) setWindowState(Qt::WindowMaximized);
}

// productRef changes even when productFacts gives nothing; the number, name, unit and price fields
// then keep their earlier text.
void TSIForm::fillPriceHistory(const dbReference<Product>& product) {
  productRef = product;
  if (const auto facts = qb::sale::productFacts(product)) {
    id->setText(qb::fromCp950(facts->id));
    name->setText(qb::fromCp950(facts->name));
    unit->setText(qb::fromCp950(facts->unit));
    price->setText(formatNumber(facts->salePrice, priceDecimals));
  }
  // Before the first show shown_ is false, so a product preloaded by the opener leaves its
  // quantity alone.
  if (shown_) {
    quantity->setText("1");
    quantity->selectAll();
    quantity->setFocus();
  }
  // Uses customerRef as it is now, so an opener narrowing to a customer must set it before this
  // call.
  history_ = qb::sale::priceHistory(productRef, customerRef);
  showTable(*grid, history_);
  // One fixed title row only when there is at least one data row.
  grid->setFixedRows(history_.dataRowCount() > 0 ? 1 : 0);
}

void TSIForm::showEvent(QShowEvent* event) {
  qb::Form::showEvent(event);
  // Spontaneous show events come from the window system; only the application's own show runs
  // FormShow, queued by a zero-delay timer so that it runs after this event returns.
  if (!event->spontaneous()) QTimer::singleShot(0, this, [this] { FormShow(); });
}

void TSIForm::FormShow() {
  // Guarded so the picker opens at most once per dialog.
  if (shown_) return;
  shown_ = true;
  if (!selectProductButton->isHidden()) selectProductButtonClick();
}

void TSIForm::selectProductButtonClick() {
  // Without a picker (the changing path leaves it unset) clicking does nothing.
  if (!productPicker) return;
  const dbReference<Product> chosen = productPicker(this);
  // Oid 0 means the list closed without a choice; the current product stays.
  if (chosen.getOid() != 0) fillPriceHistory(chosen);
}

void TSIForm::idKeyPress(QChar& key) {
  // Keys other than Enter pass through unchanged.
  if (key != QChar('\r') && key != QChar('\n')) return;
  key = QChar();
  const QString number = id->text();
  if (number.isEmpty()) {
    selectProductButtonClick();
    return;
  }
  // A number with a character no stored number holds is an unknown number.
  if (const std::optional<std::string> typed = qb::searchCp950(number)) {
    const dbReference<Product> found = qb::sale::productWithNumber(*typed);
    // An unknown number leaves everything as it was, with no message.
    if (found.getOid() != 0) fillPriceHistory(found);
  }
}

void TSIForm::gridSelectCell(int, int row) {
  // Title rows and rows past the table are ignored; column 3 of the chosen row goes into `price`
  // as text.
  if (row < history_.titleRows() || row >= history_.rowCount()) return;
  price->setText(QString::fromUtf8(history_.cell(3, row)));
}

void TSIForm::YesActionExecute() {
  // Checks run product, price, quantity, then the quantity's sign; the first refusal stops the
  // rest.
  if (productRef.getOid() == 0) {
    showMessageBox("未選擇貨品", this);
    return;
  }
  const qb::CheckedNumber p = qb::checkNumber(price->text().toStdString(), kPriceField);
  if (!p.ok()) {
    showMessageBox(QString::fromStdString(p.refusal), this);
    // A price refusal moves focus to `price` only when the number was too large.
    if (p.fault == qb::TypedNumber::Fault::TooLarge) price->setFocus();
    return;
  }
  const qb::CheckedNumber q = qb::checkNumber(quantity->text().toStdString(), kQuantityField);
  if (!q.ok()) {
    showMessageBox(QString::fromStdString(q.refusal), this);
    quantity->setFocus();
    return;
  }
  // Zero passes; only a negative quantity is refused.
  if (q.value < 0) {
    showMessageBox("數量必須是正數.", this);
    quantity->setFocus();
    return;
  }
  setModalResult(qb::mrOk);
}

void TSIForm::NoActionExecute() { setModalResult(qb::mrCancel); }

// Empty headings keep the built-in captions. When changing, the product is loaded before showing,
// so the quantity is not reset and FormShow does not open the picker. The entry's price then
// overwrites the product's sale price.
int runSaleLineEntry(SaleLineEntry& entry, QWidget* owner) {
  TSIForm dialog(owner);
  if (!entry.numberHeading.isEmpty()) dialog.productID->setText(entry.numberHeading);
  if (!entry.unitHeading.isEmpty()) dialog.productUnit->setText(entry.unitHeading);
  if (entry.changing) {
    dialog.fillPriceHistory(entry.product);
    dialog.selectProductButton->hide();
    dialog.id->setEnabled(false);
    dialog.price->setText(formatNumber(entry.price, priceDecimals));
    dialog.quantity->setText(formatQuantity(entry.quantity));
  } else {
    dialog.productPicker = entry.pickProduct;
  }
  const int result = dialog.showModal();
  if (result == qb::mrOk) {
    entry.chosenProduct = dialog.productRef;
    // Re-read from the texts with the same fields YesActionExecute checked them against.
    entry.typedQuantity = qb::checkNumber(dialog.quantity->text().toStdString(), TSIForm::kQuantityField);
    entry.typedPrice = qb::checkNumber(dialog.price->text().toStdString(), TSIForm::kPriceField);
  }
  return result;
}

void registerSaleLineDialog() {
  registerWorkWindow(WorkWindow::SaleLine, [](const WorkWindowRequest& req, QWidget* owner) {
    // A request without a sale line is answered with mrCancel and no dialog.
    if (req.saleLine == nullptr) return qb::mrCancel;
    return runSaleLineEntry(*req.saleLine, owner);
  });
}
