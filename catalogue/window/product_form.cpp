/*
 * Edits one product in a form whose widgets sit at fixed positions. The constructor places them,
 * fills the category and unit lists and registers both to be refilled after a rollback.
 * saveActionExecute checks the text, category, unit and numbers before closing with mrOk;
 * storeProduct repeats the category, unit and number checks and writes the widgets into a Product;
 * addProduct wraps showing, the number check and the insert in the editor loop. showProduct loads
 * a record and sets editing_, which stops categoryChange from overwriting the number and name with
 * an automatic number. The stock fields live on a panel that is shown only when the product keeps
 * stock.
 */
#include "catalogue/window/product_form.h"

#include <QEvent>
#include <QKeyEvent>
#include <QScreen>

#include "catalogue/product_rules.h"
#include "common/typed_number.h"
#include "model/categories.h"
#include "model/product_category.h"
#include "model/unit.h"
#include "model/vexal_cursor.h"
#include "platform/cp950.h"
#include "platform/dialogs.h"
#include "platform/modal_result.h"
#include "shell/kit/editor_loop.h"
#include "shell/number_format.h"
#include "shell/kit/category_buttons.h"
#include "shell/kit/name_lists.h"
#include "shell/services.h"

namespace {
// Labels, edits and drop-downs share one height of 26 pixels.
QLabel* label(const QString& text, QWidget* parent, int x, int y, int w = 88) {
  auto* l = new QLabel(text, parent);
  l->setGeometry(x, y, w, 26);
  return l;
}
TALEdit* edit(QWidget* parent, int x, int y, int w) {
  auto* e = new TALEdit(parent);
  e->setGeometry(x, y, w, 26);
  return e;
}
TXiButton* button(const QString& caption, QWidget* parent, int x, int y, int w = 90, int h = 28) {
  auto* b = new TXiButton(caption, parent);
  b->setGeometry(x, y, w, h);
  return b;
}
QComboBox* dropDown(QWidget* parent, int x, int y, int w) {
  auto* c = new QComboBox(parent);
  c->setGeometry(x, y, w, 26);
  return c;
}
// A null byte string shows as empty text.
QString text(const char* bytes) { return qb::fromCp950(bytes ? bytes : ""); }
std::string bytes(const QString& s) { return qb::toCp950(s); }
// Text counts as blank when every character code is 32 or less, so an empty name or one of spaces
// and tabs is refused.
bool blank(const QString& s) {
  for (QChar c : s)
    if (c.unicode() > 32) return false;
  return true;
}

}  // namespace


TProductForm::TProductForm(ShellContext& ctx, QWidget* owner) : qb::Form(owner), ctx_(ctx) {
  setObjectName("ProductForm");
  setWindowTitle(QStringLiteral("貨品表格"));
  resize(800, 600);

  label(QStringLiteral("類別:"), this, 20, 20);
  category = dropDown(this, 110, 20, 220);
  addCat = button(QStringLiteral("加入類別"), this, 345, 19);
  editCat = button(QStringLiteral("更改類別"), this, 440, 19);
  editCat->setToolTip(QStringLiteral("更改此貨品"));
  deleteCat = button(QStringLiteral("刪除類別"), this, 535, 19);

  productUnit = label(QStringLiteral("單位:"), this, 20, 60);
  unit = dropDown(this, 110, 60, 220);
  addUnit = button(QStringLiteral("加入單位"), this, 345, 59);
  editUnit = button(QStringLiteral("更改單位"), this, 440, 59);
  editUnit->setToolTip(QStringLiteral("更改此貨品"));
  deleteUnit = button(QStringLiteral("刪除單位"), this, 535, 59);

  label(QStringLiteral("名稱:"), this, 20, 100);
  name = edit(this, 110, 100, 320);
  productID = label(QStringLiteral("編號:"), this, 20, 140);
  id = edit(this, 110, 140, 220);
  // Product numbers are typed in upper case.
  id->setCharCase(TALEdit::ecUpperCase);
  canSale = new QCheckBox(QStringLiteral("可銷售"), this);
  canSale->setGeometry(345, 140, 100, 26);
  canSale->setChecked(true);

  label(QStringLiteral("銷售價格:"), this, 20, 180);
  salePrice = edit(this, 110, 180, 120);
  salePrice->setText("0");
  label(QStringLiteral("採購成本:"), this, 345, 180);
  purchasePrice = edit(this, 440, 180, 120);
  purchasePrice->setText("0");

  label(QStringLiteral("位置:"), this, 20, 220);
  isHot = dropDown(this, 110, 220, 80);
  // Index 0 (上) stands for isHot true, as showProduct and storeProduct read it.
  isHot->addItems({QStringLiteral("上"), QStringLiteral("下")});
  isHot->setCurrentIndex(0);
  label(QStringLiteral("列印機:"), this, 345, 220);
  printer = dropDown(this, 440, 220, 120);
  printer->addItems({QStringLiteral("收銀"), QStringLiteral("廚房"), QStringLiteral("水吧")});
  // Printer index 2 is the default here and the fallback in showProduct and storeProduct.
  printer->setCurrentIndex(2);

  noStock = new QCheckBox(QStringLiteral("非存貨類"), this);
  noStock->setGeometry(110, 258, 150, 26);
  // The box starts checked and the stock panel hidden to match; noStockClick keeps the two in
  // step.
  noStock->setChecked(true);

  stockPanel = new QWidget(this);
  stockPanel->setGeometry(0, 290, 800, 76);
  label(QStringLiteral("期初存量:"), stockPanel, 20, 4);
  initStock = edit(stockPanel, 110, 4, 120);
  initStock->setText("0");
  label(QStringLiteral("最低存量:"), stockPanel, 345, 4);
  bound = edit(stockPanel, 440, 4, 120);
  bound->setText("0");
  label(QStringLiteral("現存量:"), stockPanel, 20, 42);
  totalQuantity = edit(stockPanel, 110, 42, 120);
  totalQuantity->setText("0");
  // Read-only is not disabled: typedNumbers still parses this shown value and storeProduct writes
  // it back.
  totalQuantity->setReadOnly(true);
  totalQuantity->setFocusPolicy(Qt::NoFocus);
  totalQuantity->setColor(QColor(Qt::lightGray));
  stockPanel->hide();

  label(QStringLiteral("形容:"), this, 20, 376);
  description = new QPlainTextEdit(this);
  description->setGeometry(110, 376, 560, 130);
  // Tab leaves the description instead of inserting a tab character.
  description->setTabChangesFocus(true);

  auto* saveAction = addKeyAction(QStringLiteral("儲存 F4"), Qt::Key_F4, [this] { saveActionExecute(); });
  saveAction->setToolTip(QStringLiteral("儲存資料"));
  auto* cancelAction = addKeyAction(QStringLiteral("取消 Esc"), Qt::Key_Escape, [this] { cancelActionExecute(); });
  auto* helpAction = addKeyAction(QStringLiteral("說明 F1"), Qt::Key_F1, [this] { helpActionExecute(); });
  reportButton = button(QStringLiteral("貨品報表"), this, 20, 530, 120, 44);
  helpButton = button(QString(), this, 425, 530, 115, 44);
  helpButton->setAction(helpAction);
  saveButton = button(QString(), this, 550, 530, 115, 44);
  saveButton->setAction(saveAction);
  saveButton->setToolTip(QStringLiteral("儲存資料"));
  uCancel = button(QString(), this, 675, 530, 115, 44);
  uCancel->setAction(cancelAction);

  connect(addCat, &TXiButton::clicked, this, [this] { addCatClick(); });
  connect(editCat, &TXiButton::clicked, this, [this] { editCatClick(); });
  connect(deleteCat, &TXiButton::clicked, this, [this] { deleteCatClick(); });
  connect(addUnit, &TXiButton::clicked, this, [this] { addUnitClick(); });
  connect(editUnit, &TXiButton::clicked, this, [this] { editUnitClick(); });
  connect(deleteUnit, &TXiButton::clicked, this, [this] { deleteUnitClick(); });
  connect(reportButton, &TXiButton::clicked, this, [this] { reportButtonClick(); });
  connect(noStock, &QCheckBox::clicked, this, [this] { noStockClick(); });
  for (QComboBox* box : {category, isHot, printer})
    connect(box, &QComboBox::activated, this, [this] { categoryChange(); });
  // The drop-downs are watched for Enter and the two labels for double-clicks, both in
  // eventFilter.
  for (QWidget* w : {static_cast<QWidget*>(category), static_cast<QWidget*>(unit), static_cast<QWidget*>(isHot),
                     static_cast<QWidget*>(printer)})
    w->installEventFilter(this);
  productID->installEventFilter(this);
  productUnit->installEventFilter(this);

  fillCategories();
  // No category starts chosen, so a save is refused until one is picked; the unit defaults to the
  // first in the list when there is one.
  category->setCurrentIndex(-1);
  fillUnits();
  unit->setCurrentIndex(unit->count() > 0 ? 0 : -1);
  // Categories and units change inside the open transaction: a rollback may take some away or
  // bring some back.
  rollbackRefill_.add<ProductCategory>(category);
  rollbackRefill_.add<Unit>(unit);
  setFirstFocus(category);
  // The form fills the screen only when the screen is exactly 800×600; otherwise it keeps its size
  // and is centred.
  if (QScreen* s = screen(); s && s->size() == QSize(800, 600)) setWindowState(Qt::WindowMaximized);
  centreOnScreen();
}

bool TProductForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonDblClick && (watched == productID || watched == productUnit)) {
    productUnitDblClick(static_cast<QLabel*>(watched));
    return true;
  }
  if (event->type() == QEvent::KeyPress && qobject_cast<QComboBox*>(watched)) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Enter in a drop-down moves to the next field and is consumed, so it never reaches the form's
    // own keys.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      focusNextChild();
      return true;
    }
  }
  return qb::Form::eventFilter(watched, event);
}

void TProductForm::fillCategories() { qb::kit::fillNames<ProductCategory>(category); }
void TProductForm::fillUnits() { qb::kit::fillNames<Unit>(unit); }

dbReference<ProductCategory> TProductForm::chosenCategory() { return qb::kit::chosenRecord<ProductCategory>(category); }
dbReference<Unit> TProductForm::chosenUnit() { return qb::kit::chosenRecord<Unit>(unit); }

// The loop shows the form, refuses a number already in use and stores; a storeProduct refusal
// gives Store::Again, which shows the form again.
bool TProductForm::addProduct(QWidget* messageOwner) {
  return qb::kit::editUntilStored(
      {.show = [this] { return showModal(); },
       .taken =
           [this] {
             return qb::kit::refuseIf(catalogue::productNumberTaken(qb::toCp950(id->text())),
                                      QStringLiteral("貨品編號已存在."));
           },
       .store =
           [this] {
             Product p;
             if (!storeProduct(p)) return qb::kit::Store::Again;
             catalogue::insertProduct(p, chosenCategory());
             return qb::kit::Store::Stored;
           },
       .messageOwner = messageOwner});
}

bool TProductForm::enterProduct(const QString& code) {
  // With a category already chosen, the automatic number is filled and focus starts on save so
  // Enter can store at once; the code set next still replaces number and name.
  if (category->currentIndex() >= 0) {
    categoryChange();
    setFirstFocus(saveButton);
  }
  name->setText(code);
  id->setText(code);
  // Disabled, the opening stock is skipped by typedNumbers and the new record keeps its default.
  initStock->setEnabled(false);
  return addProduct(parentWidget());
}

void TProductForm::showProduct(const Product& p) {
  // Set first, so no later category choice renumbers a stored product.
  editing_ = true;
  id->setText(text(p.id));
  name->setText(text(p.name));
  // Lines are stored ending in "\r\n", so removing '\r' shows "a\r\nb\r\n" as "a\nb\n".
  description->setPlainText(text(p.description).remove('\r'));
  purchasePrice->setText(formatNumber(p.purchasePrice, priceDecimals));
  salePrice->setText(formatNumber(p.salePrice, priceDecimals));
  totalQuantity->setText(formatQuantity(p.totalQuantity));
  initStock->setText(formatQuantity(p.initStock));
  bound->setText(formatQuantity(p.bound));
  qb::kit::chooseRecord(category, p.category);
  qb::kit::chooseRecord(unit, p.unit);
  noStock->setChecked(p.noStock);
  stockPanel->setVisible(!p.noStock);
  canSale->setChecked(p.canSale);
  isHot->setCurrentIndex(p.isHot ? 0 : 1);
  // A stored printer outside 0 to 2 shows as 2.
  printer->setCurrentIndex(p.printer >= 0 && p.printer <= 2 ? p.printer : 2);
}

std::optional<TProductForm::TypedNumbers> TProductForm::typedNumbers() {
  TypedNumbers out;
  // Each row ties an edit to its number kind, messages and the TypedNumbers field it fills, so one
  // loop checks all five.
  const struct {
    TALEdit* edit;
    qb::NumberField field;
    std::optional<real4> TypedNumbers::*value;
  } fields[] = {{purchasePrice, {qb::NumberKind::Amount, "採購成本", "採購成本錯誤."}, &TypedNumbers::purchasePrice},
                {salePrice, {qb::NumberKind::Amount, "銷售價格", "銷售價格錯誤."}, &TypedNumbers::salePrice},
                {bound, {qb::NumberKind::Quantity, "最低存量", "最低存量錯誤."}, &TypedNumbers::bound},
                {initStock, {qb::NumberKind::Quantity, "期初存量", "期初存量錯誤."}, &TypedNumbers::initStock},
                {totalQuantity, {qb::NumberKind::Quantity, "現存量", "現存量錯誤."}, &TypedNumbers::totalQuantity}};
  for (const auto& f : fields) {
    // A disabled field stays unset, and storeProduct then leaves that field of the record alone.
    if (!f.edit->isEnabled()) continue;  // shown, not typed: the record keeps its value
    const qb::CheckedNumber n = qb::checkNumber(f.edit->text().toStdString(), f.field);
    if (!n.ok()) {
      showMessageBox(QString::fromStdString(n.refusal), this);
      // Stock fields may sit on the hidden panel; the message is still shown, but focus goes only
      // to a visible edit.
      if (f.edit->isVisible()) {
        f.edit->selectAll();
        f.edit->setFocus();
      }
      return std::nullopt;
    }
    out.*f.value = static_cast<real4>(n.value);
  }
  return out;
}

bool TProductForm::storeProduct(Product& p) {
  // These checks repeat those of saveActionExecute because the store step calls storeProduct on
  // its own.
  if (chosenCategory().getOid() == 0) {
    showMessageBox(QStringLiteral("類別錯誤"), this);
    return false;
  }
  if (chosenUnit().getOid() == 0) {
    showMessageBox(QStringLiteral("單位錯誤."), this);
    return false;
  }
  const std::optional<TypedNumbers> fields = typedNumbers();
  if (!fields) return false;
  p.category = chosenCategory();
  p.id = textBuffer.put(bytes(id->text()).c_str());
  p.name = textBuffer.put(bytes(name->text()).c_str());
  p.noStock = noStock->isChecked();
  p.unit = chosenUnit();
  QString memo;
  // Each line gets "\r\n": "a\nb" becomes "a\r\nb\r\n", and "a\n" becomes "a\r\n\r\n"; an empty
  // description stays empty.
  if (!description->toPlainText().isEmpty())
    for (const QString& line : description->toPlainText().split('\n')) memo += line + "\r\n";
  p.description = textBuffer.put(bytes(memo).c_str());
  p.purchasePrice = *fields->purchasePrice;
  // A product without stock takes its purchase cost as its average price.
  if (p.noStock) p.averagePrice = p.purchasePrice;
  p.salePrice = *fields->salePrice;
  if (fields->bound) p.bound = *fields->bound;
  if (fields->totalQuantity) p.totalQuantity = *fields->totalQuantity;
  if (fields->initStock) p.initStock = *fields->initStock;
  p.canSale = canSale->isChecked();
  p.isHot = isHot->currentIndex() == 0;
  // No printer chosen (index -1) is stored as 2.
  p.printer = static_cast<int1>(printer->currentIndex() < 0 ? 2 : printer->currentIndex());
  return true;
}

void TProductForm::categoryChange() {
  // A stored product keeps its number when the category changes.
  if (editing_) return;
  vexalCursor<ProductCategory> c;
  if (c.moveToExisting(chosenCategory()) == nullptr) return;
  // The number comes from the category's initString and count; the name takes it only when still
  // empty.
  const QString number = text(qb::categories::automaticNumber(c.record.initString, c.record.count).c_str());
  id->setText(number);
  if (name->text().isEmpty()) name->setText(number);
}

void TProductForm::saveActionExecute() {
  // Checks run in order and the first failure is shown with the form left open.
  if (blank(name->text())) {
    showMessageBox(QStringLiteral("名稱錯誤"), this);
    return;
  }
  if (blank(id->text())) {
    showMessageBox(QStringLiteral("編號錯誤"), this);
    return;
  }
  if (!storableFieldsOrSay({name, id, description}, this)) return;
  if (chosenCategory().getOid() == 0) {
    showMessageBox(QStringLiteral("類別錯誤"), this);
    return;
  }
  if (chosenUnit().getOid() == 0) {
    showMessageBox(QStringLiteral("單位錯誤."), this);
    return;
  }
  // typedNumbers shows its own message; its values are dropped here and parsed again by
  // storeProduct.
  if (!typedNumbers()) return;
  setModalResult(qb::mrOk);
}

void TProductForm::cancelActionExecute() { setModalResult(qb::mrCancel); }

void TProductForm::helpActionExecute() { openHelpPage(ctx_, QStringLiteral("\\help\\product.htm"), this); }

void TProductForm::addCatClick() {
  // A new category gets an automatic number at once, and the flag records that categories changed.
  if (!qb::kit::CategoryButtons<ProductCategory>(category, this).add()) return;
  categoryChange();
  categoriesChanged = true;
}

void TProductForm::editCatClick() {
  if (!qb::kit::CategoryButtons<ProductCategory>(category, this).rename()) return;
  categoriesChanged = true;
  categoryChange();
}

void TProductForm::deleteCatClick() {
  // Only an actual removal counts; any other outcome leaves the flag and number as they were.
  if (qb::kit::CategoryButtons<ProductCategory>(category, this).remove() != qb::kit::CategoryRemoval::Removed) return;
  categoriesChanged = true;
  categoryChange();
}

// Unit changes do not set categoriesChanged.
void TProductForm::addUnitClick() { qb::kit::CategoryButtons<Unit>(unit, this).add(); }
void TProductForm::editUnitClick() { qb::kit::CategoryButtons<Unit>(unit, this).rename(); }
void TProductForm::deleteUnitClick() { qb::kit::CategoryButtons<Unit>(unit, this).remove(); }

void TProductForm::productUnitDblClick(QLabel* label) {
  QString typed = label->text();
  // Cancelling or keeping the same text ends without change; otherwise the question repeats until
  // storableOrSay accepts the text.
  do {
    if (!askText(QStringLiteral("請輸入新字串: "), typed, this) || typed == label->text()) return;
  } while (!storableOrSay({typed}, this));
  label->setText(typed);
  captionsChanged = true;
}

void TProductForm::reportButtonClick() {
  // A product being added has no stored reference yet (oid 0), so there is nothing to report on.
  if (editedProductRef.getOid() == 0) {
    showMessageBox(QStringLiteral("加入貨品時無法使用這功能, 請儲存, 然後 [更改] 貨品, 才可以使用這功能."), this);
    return;
  }
  WorkWindowRequest request;
  request.kind = WorkWindow::ProductReport;
  request.product = editedProductRef.getOid();
  openWorkWindow(request, this);
}

// The stock panel shows only for products that keep stock.
void TProductForm::noStockClick() { stockPanel->setVisible(!noStock->isChecked()); }
