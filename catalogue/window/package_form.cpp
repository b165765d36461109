/*
 * Builds the package editor: a grid of item rows above a panel with the item buttons, the category
 * and field controls, and the save and cancel buttons. The grid shows table_, in which each row
 * carries a PackageItem record id. Adding, changing and deleting write the item record at once
 * through the catalogue functions, then update table_ and call showItems, which redraws the grid
 * and sums the totals from the records. Quantity and price come from the sale-line work window and
 * pass through readItem. A rollback listener, registered in the constructor and removed in the
 * destructor, sets rolledBack_ and cancels a visible window, so execute and the item buttons stop
 * using rows that may be gone.
 */
#include "catalogue/window/package_form.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

#include "catalogue/package_rules.h"
#include "catalogue/product_rules.h"
#include "catalogue/window/product_list_form.h"
#include "common/trimmed.h"
#include "model/package.h"
#include "model/package_category.h"
#include "model/package_item.h"
#include "model/product.h"
#include "model/record_position.h"
#include "model/vexal_cursor.h"
#include "platform/cp950.h"
#include "platform/dialogs.h"
#include "platform/modal_result.h"
#include "platform/rollback_hook.h"
#include "shell/kit/category_buttons.h"
#include "shell/kit/name_lists.h"
#include "shell/number_format.h"
#include "shell/services.h"
#include "shell/table_grid.h"

using qb::atPosition;
using qb::positionOf;

namespace {
// A null pointer is shown as empty text; the bytes are taken as code page 950.
QString text(const char* bytes) { return qb::fromCp950(bytes ? bytes : ""); }
std::string bytes(const QString& s) { return qb::toCp950(s); }

TXiButton* button(const QString& caption, const QString& hint, QWidget* parent, int w = 80, int h = 30) {
  auto* b = new TXiButton(caption, parent);
  b->setToolTip(hint);
  b->setMinimumSize(w, h);
  return b;
}
// The totals fields are display only: not focusable, right aligned, and "0" until showItems fills
// them.
TALEdit* readOnlyField(QWidget* parent) {
  auto* e = new TALEdit(parent);
  e->setReadOnly(true);
  e->setFocusPolicy(Qt::NoFocus);
  e->setTextAlignment(Qt::AlignRight);
  e->setText(QStringLiteral("0"));
  e->setMaximumWidth(110);
  return e;
}
}  // namespace

TPackageForm::TPackageForm(ShellContext& ctx, QWidget* owner)
    : qb::Form(owner), ctx_(ctx), table_(catalogue::packageItemTable()) {
  setObjectName("PackageForm");
  setWindowTitle(QStringLiteral("套餐設定"));
  resize(800, 600);
  auto* outer = new QVBoxLayout(this);

  grid = new qb::StringGrid(this);
  // Grid rows match table_ rows one for one, with row 0 as the title, which is why the item
  // buttons refuse row 0.
  grid->setRowSelect(true);
  grid->setColSizing(true);
  grid->setDefaultRowHeight(28);
  outer->addWidget(grid, 1);

  auto* panel = new QHBoxLayout;
  auto* itemButtons = new QVBoxLayout;
  insertItemButton = button(QStringLiteral("加"), QStringLiteral("加貨品"), this, 70, 50);
  updateItemButton = button(QStringLiteral("改"), QString(), this, 70, 50);
  deleteItemButton = button(QStringLiteral("減"), QStringLiteral("減貨品"), this, 70, 50);
  for (QWidget* b : {insertItemButton, updateItemButton, deleteItemButton}) itemButtons->addWidget(b);
  panel->addLayout(itemButtons);

  auto* fields = new QGridLayout;
  fields->addWidget(new QLabel(QStringLiteral("類別:"), this), 0, 0);
  category = new QComboBox(this);
  category->setMinimumWidth(180);
  fields->addWidget(category, 0, 1);
  auto* catButtons = new QHBoxLayout;
  addCat = button(QStringLiteral("加入"), QString(), this);
  editCat = button(QStringLiteral("更改"), QStringLiteral("更改此貨品"), this);
  deleteCat = button(QStringLiteral("刪除"), QString(), this);
  for (QWidget* b : {addCat, editCat, deleteCat}) catButtons->addWidget(b);
  fields->addLayout(catButtons, 0, 2, 1, 3);
  fields->addWidget(new QLabel(QStringLiteral("套餐名稱:"), this), 1, 0);
  name = new TALEdit(this);
  // Names are typed in upper case.
  name->setCharCase(TALEdit::ecUpperCase);
  fields->addWidget(name, 1, 1, 1, 2);
  fields->addWidget(new QLabel(QStringLiteral("凍熱類:"), this), 2, 0);
  isHot = new QComboBox(this);
  // Index 0 is hot and index 1 is cold; showPackage and storePackage both depend on this order.
  isHot->addItems({QStringLiteral("熱類"), QStringLiteral("凍類")});
  fields->addWidget(isHot, 2, 1);
  canSale = new QCheckBox(QStringLiteral("可銷售"), this);
  // A new package starts as sellable.
  canSale->setChecked(true);
  fields->addWidget(canSale, 2, 2);
  fields->addWidget(new QLabel(QStringLiteral("總數量:"), this), 3, 0);
  totalCount = readOnlyField(this);
  fields->addWidget(totalCount, 3, 1);
  fields->addWidget(new QLabel(QStringLiteral("總金額:"), this), 3, 2);
  totalAmount = readOnlyField(this);
  fields->addWidget(totalAmount, 3, 3);
  panel->addLayout(fields, 1);

  YesAction = addKeyAction(QStringLiteral("儲存 F4"), Qt::Key_F4, [this] { YesActionExecute(); });
  NoAction = addKeyAction(QStringLiteral("取消 Esc"), Qt::Key_Escape, [this] { NoActionExecute(); });
  helpAction = addKeyAction(QStringLiteral("說明 F1"), Qt::Key_F1, [this] { helpActionExecute(); });
  auto* saveButtons = new QVBoxLayout;
  yesButton = button(QString(), QString(), this, 110, 44);
  yesButton->setAction(YesAction);
  noButton = button(QString(), QString(), this, 110, 44);
  noButton->setAction(NoAction);
  saveButtons->addWidget(yesButton);
  saveButtons->addWidget(noButton);
  panel->addLayout(saveButtons);
  outer->addLayout(panel);

  connect(insertItemButton, &TXiButton::clicked, this, [this] { insertItemButtonClick(); });
  connect(updateItemButton, &TXiButton::clicked, this, [this] { updateItemButtonClick(); });
  connect(deleteItemButton, &TXiButton::clicked, this, [this] { deleteItemButtonClick(); });
  connect(addCat, &TXiButton::clicked, this, [this] { addCatClick(); });
  connect(editCat, &TXiButton::clicked, this, [this] { editCatClick(); });
  connect(deleteCat, &TXiButton::clicked, this, [this] { deleteCatClick(); });
  connect(grid, &qb::StringGrid::cellDoubleClicked, this, [this](int, int row) {
    // A double click on the title row (row 0) changes nothing.
    if (row >= 1) updateItemButtonClick();
  });

  fillCategories();
  // No category is chosen at first, so a new package must pick one before YesActionExecute accepts
  // it.
  category->setCurrentIndex(-1);
  isHot->setCurrentIndex(0);
  showItems();
  setFirstFocus(name);

  rollbackListener_ = qb::addRollbackListener([this] {
    // What the rows show may be gone: never show them again.
    rolledBack_ = true;
    if (isVisible()) setModalResult(qb::mrCancel);
  });
  // On an 800x600 screen the window is maximized, since its design size already fills that screen.
  if (QScreen* s = screen(); s && s->size() == QSize(800, 600)) setWindowState(Qt::WindowMaximized);
  centreOnScreen();
}

// The listener is removed here so a later rollback never reaches a destroyed window.
TPackageForm::~TPackageForm() { qb::removeRollbackListener(rollbackListener_); }

int TPackageForm::execute() {
  // After a rollback the window is never shown again.
  if (rolledBack_) return qb::mrCancel;
  const int result = showModal();
  // A rollback while the window is open turns any result, even a save, into a cancel.
  return rolledBack_ ? qb::mrCancel : result;
}

void TPackageForm::fillCategories() { qb::kit::fillNames<PackageCategory>(category); }

dbReference<PackageCategory> TPackageForm::chosenCategory() const {
  // The combo's index is taken as the category's position, so the combo must list categories in
  // the order atPosition counts them, as fillNames fills it.
  return atPosition<PackageCategory>(category->currentIndex());
}

std::vector<dbReference<PackageItem>> TPackageForm::items() const {
  std::vector<dbReference<PackageItem>> out;
  // Counting starts after the title rows, so only data rows give items, in grid order.
  for (int r = table_.titleRows(); r < table_.rowCount(); ++r)
    out.push_back(dbReference<PackageItem>(table_.recordId(r)));
  return out;
}

void TPackageForm::showItems() {
  showTable(*grid, table_);
  // The totals come from the item records, not from the text shown in the grid.
  const catalogue::ItemTotals t = catalogue::itemTotals(items());
  totalCount->setText(QString::fromStdString(catalogue::totalQuantityText(t)));
  totalAmount->setText(QString::fromStdString(catalogue::totalAmountText(t)));
}

void TPackageForm::showPackage(dbReference<Package> package) {
  vexalCursor<Package> c;
  // A package that cannot be found leaves the window unchanged and editedPackage unset.
  if (!c.moveToExisting(package)) return;
  name->setText(text(c.record.name));
  canSale->setChecked(c.record.canSale);
  isHot->setCurrentIndex(c.record.isHot ? 0 : 1);
  // The category is chosen only after the item rows are filled and shown.
  const dbReference<PackageCategory> packageCategory = c.record.category;
  editedPackage = package;
  catalogue::fillItemTable(catalogue::itemsOf(package), table_);
  showItems();
  category->setCurrentIndex(positionOf(packageCategory));
}

bool TPackageForm::storePackage(Package& record) {
  // The name bytes are put into textBuffer because the string that bytes() returns is gone after
  // this statement.
  record.name = textBuffer.put(bytes(name->text()).c_str());
  record.canSale = canSale->isChecked();
  record.isHot = isHot->currentIndex() == 0;
  record.category = chosenCategory();
  // The items are written in grid order, replacing the package's stored list.
  dbArray<dbReference<PackageItem>> rows;
  for (const dbReference<PackageItem>& item : items()) rows.append(item);
  record.items = std::move(rows);
  return true;
}

bool TPackageForm::readItem(const SaleLineEntry& line, float& quantity, float& price) {
  // The dialog let only these through; read by the same rule.
  const qb::CheckedNumber& q = line.typedQuantity;
  // A quantity that reads but is negative gets "數量錯誤": "-2" is refused this way, while text that
  // is no number shows the number's own refusal.
  if (!q.ok() || q.value < 0) {
    showMessageBox(q.ok() ? QStringLiteral("數量錯誤") : QString::fromStdString(q.refusal), this);
    return false;
  }
  const qb::CheckedNumber& p = line.typedPrice;
  if (!p.ok()) {
    showMessageBox(QString::fromStdString(p.refusal), this);
    return false;
  }
  // The values are narrowed to float, so 0.1 is stored as about 0.100000001.
  quantity = static_cast<float>(q.value);
  price = static_cast<float>(p.value);
  return true;
}

int TPackageForm::runItemDialog(SaleLineEntry& line) {
  WorkWindowRequest request;
  request.kind = WorkWindow::SaleLine;
  request.saleLine = &line;
  return openWorkWindow(request, this);
}

void TPackageForm::insertItemButtonClick() {
  SaleLineEntry line;
  // The picker is made on the first "加"; its action panel is hidden so it only picks, and it lists
  // all products, not only stock ones.
  if (!productPicker_) {
    productPicker_ = new TProductListForm(ctx_, this);
    productPicker_->actionPanel->hide();
    productPicker_->setStockOnly(false);
  }
  line.pickProduct = [this](QWidget*) {
    // The dialog calls this to pick; a cancelled picker gives a null product.
    return productPicker_->showModal() == qb::mrOk ? productPicker_->selectedProduct() : dbReference<Product>();
  };
  // Nothing is added when the dialog is cancelled, when a rollback happened while it was open, or
  // when no product was chosen.
  if (runItemDialog(line) != qb::mrOk || rolledBack_ || line.chosenProduct.getOid() == 0) return;
  float quantity = 0, price = 0;
  if (!readItem(line, quantity, price)) return;
  // The item record is written first, and the new row carries its id.
  const dbReference<PackageItem> item = catalogue::addPackageItem(line.chosenProduct, quantity, price);
  table_.addRow(item.getOid(), catalogue::itemCells(item));
  showItems();
  // The new item is the last row, and it becomes the selection.
  grid->selectCell(0, grid->rowCount() - 1);
}

void TPackageForm::updateItemButtonClick() {
  const int row = grid->row();
  // The title row and rows beyond the table are ignored.
  if (row < 1 || row >= table_.rowCount()) return;
  const dbReference<PackageItem> item(table_.recordId(row));
  vexalCursor<PackageItem> c;
  if (!c.moveToExisting(item)) return;
  const dbReference<Product> product = c.record.product;
  const double storedPrice = c.record.price;
  const double storedQuantity = c.record.quantity;
  SaleLineEntry line;
  // The dialog's headings are taken from the title row, columns 0 and 2.
  line.numberHeading = QString::fromUtf8(table_.cell(0, 0));
  line.unitHeading = QString::fromUtf8(table_.cell(2, 0));
  line.changing = true;
  line.product = product;
  line.price = storedPrice;
  line.quantity = storedQuantity;
  if (runItemDialog(line) != qb::mrOk || rolledBack_) return;
  float quantity = 0, price = 0;
  if (!readItem(line, quantity, price)) return;
  // When the change fails, the row keeps its old cells.
  if (!catalogue::changePackageItem(item, quantity, price)) return;
  const std::vector<std::string> cells = catalogue::itemCells(item);
  // The cells are copied column by column, so itemCells must give at least columnCount cells.
  for (int col = 0; col < table_.columnCount(); ++col) table_.setCell(col, row, cells[static_cast<size_t>(col)]);
  showItems();
}

void TPackageForm::deleteItemButtonClick() {
  const int row = grid->row();
  if (row < 1 || row >= table_.rowCount()) return;
  const dbReference<PackageItem> item(table_.recordId(row));
  // Column 1 of the row gives the product name for the question.
  const QString productName = QString::fromUtf8(table_.cell(1, row));
  if (!askYesNo(QStringLiteral("刪除貨品 '") + productName + QStringLiteral("' 嗎?"), this)) return;
  // The record leaves the open transaction before its row leaves the table.
  catalogue::removePackageItem(item);
  table_.removeRow(row);
  showItems();
}

void TPackageForm::YesActionExecute() {
  // A package needs at least one item.
  if (table_.dataRowCount() == 0) {
    showMessageBox(QStringLiteral("未選擇貨品"), this);
    return;
  }
  // Characters that cannot be stored are reported first; then a name that is blank after trimming,
  // such as "   ", gets "名稱錯誤".
  if (!storableFieldsOrSay({name}, this)) return;
  if (qb::trimmed(bytes(name->text())).empty()) {
    showMessageBox(QStringLiteral("名稱錯誤"), this);
    return;
  }
  // Both no choice (index -1) and a position without a record count as a category error.
  if (category->currentIndex() < 0 || chosenCategory().getOid() == 0) {
    showMessageBox(QStringLiteral("類別錯誤"), this);
    return;
  }
  // Saving only closes with mrOk; storePackage does the writing.
  setModalResult(qb::mrOk);
}

void TPackageForm::NoActionExecute() { setModalResult(qb::mrCancel); }

void TPackageForm::helpActionExecute() { openHelpPage(ctx_, QStringLiteral("\\help\\package.htm"), this); }

// Each click makes a CategoryButtons for the combo and runs its one action.
void TPackageForm::addCatClick() { qb::kit::CategoryButtons<PackageCategory>(category, this).add(); }
void TPackageForm::editCatClick() { qb::kit::CategoryButtons<PackageCategory>(category, this).rename(); }
void TPackageForm::deleteCatClick() { qb::kit::CategoryButtons<PackageCategory>(category, this).remove(); }
