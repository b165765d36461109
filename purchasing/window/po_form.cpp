/*
 * Edits one purchase order. The lines live in lines_ (purchasing::PurchaseLines) and are mirrored
 * into the GridTable table_ shown in itemList; every change goes to lines_ first and then through
 * showLines, which rebuilds the table with the current column widths and refreshes the totals.
 * Lines come from the quick entry (a product number and a whole quantity, with an offer to create
 * an unknown product) or from the TPIForm dialog. The supplier comes from its typed number, the
 * supplier picker or the adding sequence. showModal yields OK only after saveActionExecute passed
 * checkOrder and no outside rollback came in between; otherwise formClose rolls the context back.
 * storeOrder then copies the fields into a record.
 */
#include "purchasing/window/po_form.h"

#include <QAction>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

#include "common/typed_number.h"
#include "model/cp950_text.h"
#include "model/date_conversion.h"
#include "model/product_category.h"
#include "model/vexal_cursor.h"
#include "platform/cp950.h"
#include "platform/dialogs.h"
#include "platform/modal_result.h"
#include "platform/rollback_hook.h"
#include "platform/seam.h"
#include "purchasing/order_numbers.h"
#include "purchasing/partners.h"
#include "purchasing/stock_corrections.h"
#include "purchasing/window/editor_parts.h"
#include "shell/kit/action_button.h"
#include "shell/kit/filters.h"
#include "purchasing/window/partner_list_form.h"
#include "purchasing/window/pi_form.h"
#include "shell/number_format.h"
#include "shell/print_preview_form.h"
#include "shell/table_grid.h"

namespace {

// The quantity of the quick entry (a whole number there; any number on Enter).
constexpr qb::NumberField kQuickQuantity{qb::NumberKind::Quantity, "數量", "數量錯誤."};

// A big read-only total: white bold 32-pixel digits on `colour`, right-aligned.
TALEdit* totalField(QWidget* parent, const QColor& colour) {
  // Read-only and disabled together, so the totals take neither focus nor typing.
  auto* e = new TALEdit(parent);
  e->setReadOnly(true);
  e->setEnabled(false);
  e->setTextAlignment(Qt::AlignRight);
  e->setText("0");
  QFont f = e->font();
  f.setBold(true);
  f.setPixelSize(32);
  e->setFont(f);
  e->setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: white; }").arg(colour.name()));
  return e;
}

QDateTime toQDateTime(const dbDateTime& d) {
  // A negative stamp is taken as unset and gives the current time.
  if (d.stamp < 0) return qb::seam().now();
  return QDateTime::fromSecsSinceEpoch(d.stamp);
}

}  // namespace

TPOForm::TPOForm(ShellContext& ctx, QWidget* owner) : qb::Form(owner), ctx_(ctx) {
  setObjectName("POForm");
  setWindowTitle("採購貨品表格");
  resize(795, 593);
  // Empty captions keep the default titles; these titles head the grid's columns and label the
  // line dialog.
  const purchasing::ProductCaptions captions = purchasing::productCaptions();
  numberTitle_ = captions.productID.empty() ? "編號" : qb::utf8FromCp950(captions.productID);
  unitTitle_ = captions.productUnit.empty() ? "單位" : qb::utf8FromCp950(captions.productUnit);
  const QDateTime now = qb::seam().now();
  // The date picker holds only a date, so the clock time is kept here for storeOrder to join with
  // the chosen date.
  timeOfDay_ = now.time();

  auto* outer = new QVBoxLayout(this);

  auto* upper = new QHBoxLayout;
  upper->addWidget(new QLabel("貨品採購表:", this));
  upper->addStretch();
  inAllButton = new QPushButton("全數存入", this);
  inAllButton->setFocusPolicy(Qt::NoFocus);
  upper->addWidget(inAllButton);
  outer->addLayout(upper);

  itemList = new qb::StringGrid(this);
  itemList->setRowSelect(true);
  itemList->setColSizing(true);
  QFont gridFont = itemList->font();
  gridFont.setPixelSize(13);
  itemList->setFont(gridFont);
  outer->addWidget(itemList, 1);

  auto* entry = new QHBoxLayout;
  barcode = new TALEdit(this);
  barcode->setCharCase(TALEdit::ecUpperCase);
  quantity = new TALEdit(this);
  quantity->setText("1");
  remain = purchasing_ui::greyField(this);
  insertItemButton = new QPushButton("加", this);
  insertItemButton->setToolTip("加貨品");
  updateItemButton = new QPushButton("改", this);
  deleteItemButton = new QPushButton("減", this);
  deleteItemButton->setToolTip("減貨品");
  entry->addWidget(new QLabel("貨品編號:", this));
  entry->addWidget(barcode, 2);
  entry->addWidget(new QLabel("數量:", this));
  entry->addWidget(quantity, 1);
  entry->addWidget(new QLabel("現存量:", this));
  entry->addWidget(remain, 1);
  entry->addWidget(insertItemButton);
  entry->addWidget(updateItemButton);
  entry->addWidget(deleteItemButton);
  outer->addLayout(entry);

  auto* lower = new QHBoxLayout;
  pages = new QTabWidget(this);
  auto* orderPage = new QWidget;
  auto* orderGrid = new QGridLayout(orderPage);
  id = new TALEdit(orderPage);
  id->setCharCase(TALEdit::ecUpperCase);
  transDate = qb::kit::datePicker(orderPage);
  transDate->setDate(now.date());
  orderGrid->addWidget(new QLabel("採購編號:", orderPage), 0, 0);
  orderGrid->addWidget(id, 0, 1);
  orderGrid->addWidget(new QLabel("日期:", orderPage), 1, 0);
  orderGrid->addWidget(transDate, 1, 1);
  orderGrid->setRowStretch(2, 1);
  pages->addTab(orderPage, "採購資料");

  auto* supplierPage = new QWidget;
  auto* supplierGrid = new QGridLayout(supplierPage);
  supplierId = new TALEdit(supplierPage);
  supplierId->setCharCase(TALEdit::ecUpperCase);
  selectButton = new QPushButton("選擇", supplierPage);
  addSupplierButton = new QPushButton("加入", supplierPage);
  supplier = purchasing_ui::greyField(supplierPage);
  address = new QPlainTextEdit(supplierPage);
  address->setReadOnly(true);
  address->setFocusPolicy(Qt::NoFocus);
  address->setStyleSheet("QPlainTextEdit { background: #E0E0E0; }");
  address->setFixedHeight(44);
  person = purchasing_ui::greyField(supplierPage);
  telephone = purchasing_ui::greyField(supplierPage);
  supplierGrid->addWidget(new QLabel("供應商編號:", supplierPage), 0, 0);
  auto* supplierRow = new QHBoxLayout;
  supplierRow->addWidget(supplierId);
  supplierRow->addWidget(selectButton);
  supplierRow->addWidget(addSupplierButton);
  supplierGrid->addLayout(supplierRow, 0, 1, 1, 3);
  supplierGrid->addWidget(new QLabel("供應商:", supplierPage), 1, 0);
  supplierGrid->addWidget(supplier, 1, 1, 1, 3);
  supplierGrid->addWidget(new QLabel("地址:", supplierPage), 2, 0, Qt::AlignTop);
  supplierGrid->addWidget(address, 2, 1, 1, 3);
  supplierGrid->addWidget(new QLabel("聯絡人:", supplierPage), 3, 0);
  supplierGrid->addWidget(person, 3, 1);
  supplierGrid->addWidget(new QLabel("電話:", supplierPage), 3, 2);
  supplierGrid->addWidget(telephone, 3, 3);
  pages->addTab(supplierPage, "供應商資料");

  auto* remarkPage = new QWidget;
  auto* remarkLayout = new QVBoxLayout(remarkPage);
  remark = new QPlainTextEdit(remarkPage);
  remarkLayout->addWidget(remark);
  pages->addTab(remarkPage, "備註");
  pages->setCurrentIndex(0);
  lower->addWidget(pages, 3);

  auto* totals = new QGridLayout;
  totalCount = totalField(this, QColor(0x00, 0x80, 0x00));
  totalAmount = totalField(this, QColor(0xC0, 0xA0, 0x00));
  totals->addWidget(new QLabel("數量:", this), 0, 0);
  totals->addWidget(totalCount, 0, 1);
  totals->addWidget(new QLabel("金額:", this), 1, 0);
  totals->addWidget(totalAmount, 1, 1);
  lower->addLayout(totals, 2);
  outer->addLayout(lower);

  helpAction = addKeyAction("說明 F1", QKeySequence(Qt::Key_F1), [this] { helpActionExecute(); });
  printAction = addKeyAction("列印 F11", QKeySequence(Qt::Key_F11), [this] { printActionExecute(); });
  saveAction = addKeyAction("儲存 F4", QKeySequence(Qt::Key_F4), [this] { saveActionExecute(); });
  cancelAction = addKeyAction("取消 Esc", QKeySequence(Qt::Key_Escape), [this] { cancelActionExecute(); });
  auto* bottom = new QHBoxLayout;
  helpButton = qb::kit::actionPushButton(helpAction, this);
  poPrint = qb::kit::actionPushButton(printAction, this, "列印資料");
  saveButton = qb::kit::actionPushButton(saveAction, this, "儲存資料");
  saveButton->setFocusPolicy(Qt::StrongFocus);
  cancelButton = qb::kit::actionPushButton(cancelAction, this);
  bottom->addWidget(helpButton);
  bottom->addWidget(poPrint);
  bottom->addStretch();
  bottom->addWidget(saveButton);
  bottom->addWidget(cancelButton);
  outer->addLayout(bottom);

  connect(insertItemButton, &QPushButton::clicked, this, [this] { insertItemButtonClick(); });
  connect(updateItemButton, &QPushButton::clicked, this, [this] { updateItemButtonClick(); });
  connect(deleteItemButton, &QPushButton::clicked, this, [this] { deleteItemButtonClick(); });
  connect(inAllButton, &QPushButton::clicked, this, [this] { inAllButtonClick(); });
  connect(selectButton, &QPushButton::clicked, this, [this] { selectButtonClick(); });
  connect(addSupplierButton, &QPushButton::clicked, this, [this] { addSupplierButtonClick(); });
  // A double click on any cell changes the selected line.
  connect(itemList, &qb::StringGrid::cellDoubleClicked, this, [this](int, int) { updateItemButtonClick(); });
  auto onEnter = [](TALEdit* field, std::function<void()> handler) {
    field->setKeyPressHandler([handler = std::move(handler)](QChar& key) {
      if (key != QChar('\r')) return;
      key = QChar(0);
      handler();
    });
  };
  onEnter(barcode, [this] { barcodeKeyPress(); });
  onEnter(quantity, [this] { quantityKeyPress(); });
  // Enter in the grey stock field acts like Enter in quantity.
  onEnter(remain, [this] { quantityKeyPress(); });
  onEnter(supplierId, [this] { supplierIdKeyPress(); });

  drawListCells(*itemList, {purchasing::colPrice, purchasing::colOrdered, purchasing::colReceived,
                            purchasing::colAmount});

  table_ = lines_.table(numberTitle_, unitTitle_);
  // Stored widths of grid code 2 keep the line id's column 0 before the table's columns.
  const std::vector<int> saved = ctx_.records.colWidths(kGridCode);
  // Entry c+1 of the stored widths belongs to table column c. Example: stored {1, 80, 120} gives
  // column 0 a width of 80 and column 1 a width of 120. Negative entries keep the table's own
  // width, and when nothing is stored the current widths are stored at once.
  if (saved.empty()) {
    storeWidths();
  } else {
    for (int c = 0; c < table_.columnCount(); ++c)
      if (c + 1 < static_cast<int>(saved.size()) && saved[c + 1] >= 0) table_.setColumnWidth(c, saved[c + 1]);
  }
  showTable(*itemList, table_);

  rollbackListener_ = qb::addRollbackListener([this] {
    // formClose sets ownRollback_ around its own rollback, so only rollbacks from elsewhere reach
    // the code below.
    if (ownRollback_) return;
    // The lines shown are gone with the transaction: the editor closes as cancelled.
    rolledBackUnder_ = true;
    lines_.clear();
    showLines();
    // Only a visible editor closes itself; showModal then turns any result into cancel through
    // rolledBackUnder_.
    if (isVisible()) setModalResult(qb::mrCancel);
  });

  setFirstFocus(barcode);
  // On an 800×600 primary screen the editor fills the screen; on any other size it is centred.
  if (QScreen* screen = QGuiApplication::primaryScreen(); screen && screen->size() == QSize(800, 600))
    setWindowState(Qt::WindowMaximized);
  else
    centreOnScreen();
}

// Unregistering here stops a later rollback from reaching a destroyed form.
TPOForm::~TPOForm() { qb::removeRollbackListener(rollbackListener_); }

// Both flags are reset on every show. Any close without a save, such as closing the window,
// therefore returns cancel.
int TPOForm::showModal() {
  orderSaved = false;
  rolledBackUnder_ = false;
  int r = qb::Form::showModal();
  if (rolledBackUnder_ || !orderSaved) r = qb::mrCancel;
  formClose();
  return r;
}

// After a save the uncommitted work is left to the caller. Otherwise the context is rolled back,
// with ownRollback_ marking the rollback as the editor's own, and the lines are emptied. The
// product editor is dropped on every close.
void TPOForm::formClose() {
  productEditor.reset();
  if (orderSaved && !rolledBackUnder_) return;
  ownRollback_ = true;
  ctx_.rollback();
  ownRollback_ = false;
  lines_.clear();
  showLines();
}

void TPOForm::storeWidths() {
  // The leading 1 occupies the slot of the line-id column, matching how the constructor reads
  // stored widths.
  std::vector<int> widths{1};
  for (int c = 0; c < table_.columnCount(); ++c) widths.push_back(table_.columnWidth(c));
  ctx_.records.storeColWidths(kGridCode, widths);
}

void TPOForm::showLines() {
  // Widths dragged in the grid are taken into table_ only when the column counts match, then
  // copied onto the rebuilt table.
  if (itemList->colCount() == table_.columnCount()) takeColumnWidths(table_, *itemList);
  qb::GridTable fresh = lines_.table(numberTitle_, unitTitle_);
  for (int c = 0; c < fresh.columnCount(); ++c) fresh.setColumnWidth(c, table_.columnWidth(c));
  table_ = std::move(fresh);
  showTable(*itemList, table_);
  totalCount->setText(formatQuantity(lines_.totalOrdered()));
  totalAmount->setText(formatNumber(lines_.totalAmount(), -1));
}

// Maps the selected row's record id back to its index in lines_. Gives -1 when no row is selected
// or no line carries that id.
int TPOForm::selectedLine() const {
  const qb::GridTable::RecordId line = selectedRecord(*itemList, table_);
  if (line == 0) return -1;
  for (std::size_t i = 0; i < lines_.size(); ++i)
    if (lines_.lines()[i].ref.getOid() == line) return static_cast<int>(i);
  return -1;
}

void TPOForm::showRemain(double stock) { remain->setText(formatQuantity(stock)); }

std::optional<std::int32_t> TPOForm::orderNumber() const {
  return purchasing::parseOrderNumber(id->text().toStdString());  // digits only: any other character makes none
}

// ---- lines

void TPOForm::addPurchaseLine(double ordered, double received, double price, const dbReference<Product>& product) {
  // add reports the stock figure and the row of the line; after the rebuild that row's ref selects
  // it in the grid.
  const purchasing::PurchaseLines::Added added = lines_.add(product, ordered, received, price);
  showLines();
  showRemain(added.stock);
  selectRecord(*itemList, table_, lines_.lines()[added.row].ref.getOid());
}

void TPOForm::barcodeKeyPress() {
  const QString code = barcode->text();
  // An empty number means the entry is done: focus moves to the supplier page.
  if (code.trimmed().isEmpty()) {
    pages->setCurrentIndex(1);
    supplierId->selectAll();
    supplierId->setFocus();
    return;
  }
  // When the number finds no product, the product editor is offered. If it enters one, the lookup
  // runs again; if not, the error message below is shown.
  for (;;) {
    const dbReference<Product> found = purchasing_ui::productWithTypedNumber(code);
    vexalCursor<Product> c;
    if (const Product* p = c.moveToExisting(found)) {
      if (p->noStock) {
        showMessageBox("此貨品為非存貨類, 不能更改數量.", this);
        return;
      }
      // A quantity that is not a whole number within the quantities' limit adds nothing.
      const qb::CheckedNumber typed = qb::checkNumber(quantity->text().toStdString(), kQuickQuantity);
      // Both checks must pass. Example: "2.5" is within limits but not whole, so it shows "數量錯誤.";
      // a number over the limit shows the field's own refusal.
      const std::optional<std::int32_t> n = purchasing::parseWholeQuantity(quantity->text().toStdString());
      if (!typed.ok() || !n) {
        showMessageBox(typed.fault == qb::TypedNumber::Fault::TooLarge ? QString::fromStdString(typed.refusal)
                                                                       : QStringLiteral("數量錯誤."),
                       this);
        quantity->selectAll();
        quantity->setFocus();
        return;
      }
      const double price = p->purchasePrice;
      // Received equals ordered when the receiveOnEntry setting is on, and 0 otherwise.
      addPurchaseLine(*n, purchasing::receiveOnEntry() ? *n : 0, price, found);
      // Resets the quantity and clears the number, ready for the next scan.
      quantity->setText("1");
      barcode->clear();
      return;
    }
    if (!createProduct(code)) break;
  }
  showMessageBox("找不到貨品條碼錯誤.", this);
  barcode->selectAll();
  barcode->setFocus();
}

bool TPOForm::createProduct(const QString& code) {
  // The editor is built on first use and kept until formClose; if it cannot be built, no product
  // is created.
  if (productEditor == nullptr) {
    productEditor =
        makeNewProductEditor(this, QString::fromStdString(numberTitle_), QString::fromStdString(unitTitle_));
    if (productEditor == nullptr) return false;
  }
  return productEditor->enterProduct(code);
}

void TPOForm::quantityKeyPress() {
  // Enter here checks only the limits, so fractions pass; whether the quantity is whole is checked
  // when the number is entered.
  const qb::CheckedNumber typed = qb::checkNumber(quantity->text().toStdString(), kQuickQuantity);
  if (!typed.ok()) {
    showMessageBox(QString::fromStdString(typed.refusal), this);
    quantity->selectAll();
    quantity->setFocus();
    return;
  }
  barcode->selectAll();
  barcode->setFocus();
}

void TPOForm::insertItemButtonClick() {
  TPIForm dialog(ctx_, this);
  dialog.productID->setText(QString::fromStdString(numberTitle_));
  dialog.productUnit->setText(QString::fromStdString(unitTitle_));
  // The picker is built once and reused by later dialogs, including the change dialog.
  if (productPicker == nullptr) productPicker = makeProductPicker(this, true);
  dialog.productPicker = productPicker.get();
  if (dialog.showModal() != qb::mrOk) return;
  vexalCursor<Product> c;
  const Product* p = c.moveToExisting(dialog.chosenProduct);
  if (p == nullptr) return;
  // Non-stock products are refused here as well as in the quick entry.
  if (p->noStock) {
    showMessageBox("此貨品為非存貨類, 不能更改數量.", this);
    return;
  }
  // The dialog let only these through; read by the same rule.
  const qb::CheckedNumber ordered = qb::checkNumber(dialog.ordered->text().toStdString(), TPIForm::kOrderedField);
  const qb::CheckedNumber received = qb::checkNumber(dialog.quantity->text().toStdString(), TPIForm::kReceivedField);
  const qb::CheckedNumber price = qb::checkNumber(dialog.price->text().toStdString(), TPIForm::kPriceField);
  if (!ordered.ok() || !received.ok() || !price.ok()) return;
  // The numbers are cast to real4, the type a purchase line stores.
  addPurchaseLine(static_cast<real4>(ordered.value), static_cast<real4>(received.value), static_cast<real4>(price.value),
                  dialog.chosenProduct);
}

void TPOForm::updateItemButtonClick() {
  const int row = selectedLine();
  if (row < 0) return;
  // The line is copied because lines_ changes below and line.ref is still needed to reselect the
  // row.
  const purchasing::PurchaseLines::Line line = lines_.lines()[static_cast<std::size_t>(row)];
  TPIForm dialog(ctx_, this);
  dialog.productID->setText(QString::fromStdString(numberTitle_));
  dialog.productUnit->setText(QString::fromStdString(unitTitle_));
  dialog.productPicker = productPicker.get();
  dialog.showProduct(line.product);
  // Changing a line follows the dialog's contract: the product and ordered quantity are fixed, and
  // only price and received can change.
  dialog.selectProductButton->hide();
  dialog.id->setEnabled(false);
  dialog.ordered->setEnabled(false);
  dialog.price->setText(formatNumber(line.price, -1));
  dialog.ordered->setText(formatQuantity(line.ordered));
  dialog.quantity->setText(formatQuantity(line.received));
  dialog.setFirstFocus(dialog.quantity);
  if (dialog.showModal() != qb::mrOk) return;
  const qb::CheckedNumber received = qb::checkNumber(dialog.quantity->text().toStdString(), TPIForm::kReceivedField);
  const qb::CheckedNumber price = qb::checkNumber(dialog.price->text().toStdString(), TPIForm::kPriceField);
  if (!received.ok() || !price.ok()) return;
  // change reports the product's stock, shown in the grey field.
  showRemain(lines_.change(static_cast<std::size_t>(row), static_cast<real4>(price.value),
                           static_cast<real4>(received.value)));
  showLines();
  selectRecord(*itemList, table_, line.ref.getOid());
}

void TPOForm::deleteItemButtonClick() {
  const int row = selectedLine();
  if (row < 0) return;
  // The reference is read only before remove changes lines_.
  const purchasing::PurchaseLines::Line& line = lines_.lines()[static_cast<std::size_t>(row)];
  if (!askYesNo("刪除貨品 '" + qb::fromCp950(line.productName) + "' 嗎?", this)) return;
  showRemain(lines_.remove(static_cast<std::size_t>(row)));
  showLines();
}

void TPOForm::inAllButtonClick() {
  if (!askYesNo("是否全數採購數量存入嗎?", this)) return;
  lines_.receiveAll();
  const QString count = totalCount->text();
  // showLines would rewrite the count, so the text taken beforehand is put back.
  showLines();
  totalCount->setText(count);  // the totals do not change
}

// ---- supplier

void TPOForm::supplierIdKeyPress() {
  const QString typed = supplierId->text();
  // An empty supplier number sends focus to the save button.
  if (typed.trimmed().isEmpty()) {
    saveButton->setFocus();
    return;
  }
  const dbReference<Supplier> found = purchasing_ui::partnerWithTypedNumber<Supplier>(typed);
  // An unknown number keeps the supplier already shown.
  if (found.getOid() == 0) {
    showMessageBox("採購編號錯誤.", this);
    supplierId->selectAll();
    return;
  }
  showSupplier(found);
}

namespace {

void fillSupplier(TPOForm& form, const Supplier& s) {
  form.supplierId->setText(qb::fromCp950(s.id));
  form.supplier->setText(qb::fromCp950(s.name));
  form.person->setText(qb::fromCp950(s.person));
  form.telephone->setText(qb::fromCp950(s.telephone));
  // The four address lines become two: 1 and 2 on the first, 3 and 4 on the second.
  form.address->setPlainText(qb::fromCp950(s.address1) + " " + qb::fromCp950(s.address2) + "\n" +
                             qb::fromCp950(s.address3) + " " + qb::fromCp950(s.address4));
  form.address->moveCursor(QTextCursor::Start);
}

}  // namespace

void TPOForm::showSupplier(const dbReference<Supplier>& ref) {
  vexalCursor<Supplier> c;
  const Supplier* s = c.moveToExisting(ref);
  if (s == nullptr) return;
  // A removed supplier is refused, and orderSupplier keeps its previous value.
  if (s->removed) {
    showMessageBox("供應商編號 '" + qb::fromCp950(s->id) + "' 己被刪除, 不能採購.", this);
    return;
  }
  orderSupplier = ref;
  fillSupplier(*this, *s);
}

void TPOForm::selectButtonClick() {
  const dbReference<Supplier> picked = pickSupplier(ctx_, this);
  if (picked.getOid() != 0) showSupplier(picked);
}

void TPOForm::addSupplierButtonClick() {
  const dbReference<Supplier> added = addSupplierForOrder(ctx_, this);
  if (added.getOid() != 0) showSupplier(added);
}

// ---- the order

void TPOForm::showOrder(const dbReference<PurchaseOrder>& order) {
  vexalCursor<PurchaseOrder> c;
  const PurchaseOrder* o = c.moveToExisting(order);
  if (o == nullptr) return;
  // Fills the editor from a stored order and marks it as the order being edited.
  id->setText(QString::number(o->id));
  orderSupplier = o->supplier;
  vexalCursor<Supplier> sc;
  if (const Supplier* s = sc.moveToExisting(o->supplier)) fillSupplier(*this, *s);
  const QDateTime when = toQDateTime(o->transDate);
  transDate->setDate(when.date());
  // The order's own clock time is kept so that saving does not move it to the time the editor was
  // opened.
  timeOfDay_ = when.time();
  remark->setPlainText(qb::fromCp950(o->remark));
  lines_.load(*o);
  editedOrder = order;
  showLines();
  // This overrides the count showLines wrote, using the number format instead of the quantity
  // format.
  totalCount->setText(formatNumber(lines_.totalOrdered(), -1));
}

// The order number must be digits, at least one line is needed, and the remark must be storable.
// No supplier is required.
bool TPOForm::checkOrder() {
  if (!orderNumber()) {
    showMessageBox("編號錯誤", this);
    return false;
  }
  if (lines_.empty()) {
    showMessageBox("最少要輸入一個採購貨品", this);
    return false;
  }
  return storableFieldsOrSay({remark}, this);
}

void TPOForm::saveActionExecute() {
  if (!checkOrder()) return;
  orderSaved = true;
  // Column widths are stored only on save, never on cancel.
  if (itemList->colCount() == table_.columnCount()) takeColumnWidths(table_, *itemList);
  storeWidths();
  setModalResult(qb::mrOk);
}

// Runs checkOrder again before writing, so a record is filled only from a valid editor.
bool TPOForm::storeOrder(PurchaseOrder& record) {
  if (!checkOrder()) return false;
  record.id = *orderNumber();
  record.supplier = orderSupplier;
  record.transDate = dbDateTime(static_cast<int4>(QDateTime(transDate->date(), timeOfDay_).toSecsSinceEpoch()));
  QString text = remark->toPlainText();
  // Line breaks become CRLF: "a\r\nb\nc" turns into "a\nb\nc" and then into "a\r\nb\r\nc".
  text.replace("\r\n", "\n").replace("\n", "\r\n");
  textBuffer_ = qb::toCp950(text);
  // The record's remark points into textBuffer_, so it stays valid only while this form lives and
  // until the next storeOrder.
  record.remark = textBuffer_.c_str();
  lines_.storeInto(record);
  return true;
}

void TPOForm::cancelActionExecute() { setModalResult(qb::mrCancel); }

void TPOForm::helpActionExecute() { openHelpPage(ctx_, "\\help\\purchase.htm", this); }

// Prints two header lines at y 130 and 150 and the table from y 180. Any remark starts 50 below
// the table's bottom, one line every 20.
void TPOForm::printActionExecute() {
  TPrintPreviewForm preview(this);
  preview.setTitles(shopName, windowTitle(), QString());
  PreviewDocument& page = preview.preview();
  page.setCanvasFontSize(14);
  page.textOut(50, 130, "日期: " + transDate->date().toString("yyyy/MM/dd") + "      採購編號: " + id->text());
  page.textOut(50, 150, "供應商: " + supplier->text() + "      總數量: " + totalCount->text() + "      總金額: " +
                            totalAmount->text());
  if (itemList->colCount() == table_.columnCount()) takeColumnWidths(table_, *itemList);
  preview.printTable(50, 180, table_, purchasing::colUnit);
  if (!remark->toPlainText().trimmed().isEmpty()) {
    int y = preview.gridBottom + 50;
    page.textOut(50, y, "備註:");
    y += 25;
    for (const QString& line : remark->toPlainText().split('\n')) {
      page.textOut(50, y, line);
      y += 20;
    }
  }
  preview.showModal();
}
