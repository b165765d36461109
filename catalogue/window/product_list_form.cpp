/*
 * The product list window: the constructor builds the panel from design(), adds the
 * stock-correction button and a filter row, and takes table_ from the catalogue rules with the
 * captions from Setting as column titles. loadGrid turns the filters and sortColumn into a
 * catalogue::ProductFilter, lets catalogue::fillProductTable refill table_, shows it and writes
 * the count and totals to the status line. Insert and update open a TProductForm, store through
 * catalogue functions in the open transaction and end with qb::kit::endEdit; delete asks every
 * question before removing anything and commits itself. Captions renamed in the editor go into
 * Setting and into the title row of table_.
 */
#include "catalogue/window/product_list_form.h"

#include <QAction>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "catalogue/product_rules.h"
#include "catalogue/window/product_form.h"
#include "common/trimmed.h"
#include "model/product.h"
#include "model/product_category.h"
#include "model/record_position.h"
#include "model/unit.h"
#include "model/vexal_cursor.h"
#include "platform/cp950.h"
#include "platform/dialogs.h"
#include "platform/modal_result.h"
#include "shell/number_format.h"
#include "shell/kit/action_button.h"
#include "shell/kit/editor_loop.h"
#include "shell/kit/name_lists.h"
#include "shell/services.h"

using qb::atPosition;
using qb::positionOf;

namespace {

// The design widths of the table's columns (stored column 0 is the hidden id column, 1 pixel).
const std::vector<int> kDesignWidths = {100, 70, 150, 50, 60, 60, 60, 60};

// Turns stored CP950 bytes into text; a null pointer reads as an empty string.
QString text(const char* bytes) { return qb::fromCp950(bytes ? bytes : ""); }
// The reverse of text(): screen text into the CP950 bytes the records and table_ hold.
std::string bytes(const QString& s) { return qb::toCp950(s); }

// The panel buttons appear in the order listed here; Help gets only its key, with no panel button.
qb::kit::ListDesign design() {
  using qb::kit::ListAct;
  return {.objectName = "ProductListForm",
          .title = "貨品列表",
          .size = {800, 600},
          .look = qb::kit::ButtonLook::Xi,
          .panel = {{ListAct::Insert, "加入資料"},
                    {ListAct::Update, "更改資料"},
                    {ListAct::Delete, "刪除資料"},
                    {ListAct::Export, "輸出資料"},
                    {ListAct::Import},
                    {ListAct::Print, "列印資料"},
                    {ListAct::Close}},
          .keysOnly = {{ListAct::Help}},
          .helpPage = "\\help\\product.htm",
          .gridCode = TProductListForm::kGridCode,
          .print = {.lastTextColumn = 4}};
}

}  // namespace

TProductListForm::TProductListForm(ShellContext& ctx, QWidget* owner) : ListForm(ctx, design(), table_, owner) {
  using qb::kit::ListAct;
  // The design's look is ButtonLook::Xi, so each panel button is taken as a TXiButton.
  const auto button = [this](ListAct act) { return static_cast<TXiButton*>(panelButton(act)); };
  insertButton = button(ListAct::Insert);
  updateButton = button(ListAct::Update);
  deleteButton = button(ListAct::Delete);
  exportButton = button(ListAct::Export);
  ImportButton = button(ListAct::Import);
  printButton = button(ListAct::Print);
  closeButton = button(ListAct::Close);
  stockButton = new TXiButton(QStringLiteral("存貨更正"), actionPanel);
  connect(stockButton, &TXiButton::clicked, this, [this] { stockButtonClick(); });
  // Index 3 puts the stock button right after the first three buttons of the row, which the design
  // lists as Insert, Update and Delete.
  panelRow()->insertWidget(3, stockButton);
  // Eight buttons side by side within the 800 pixels of the screen, the window's margins included.
  panelRow()->setContentsMargins(4, 4, 4, 4);
  panelRow()->setSpacing(2);
  // Covers all eight panel buttons, the stock button included: 8 × 90 + 7 × 2 spacing + 4 + 4
  // margins = 742 pixels, inside the 800-pixel window.
  for (TXiButton* b : actionPanel->findChildren<TXiButton*>()) b->setMinimumSize(90, 40);

  auto* filters = new QHBoxLayout;
  filters->addWidget(new QLabel(QStringLiteral("類別:"), this));
  category = new QComboBox(this);
  category->setMinimumWidth(140);
  filters->addWidget(category);
  productID = new QLabel(QStringLiteral("編號:"), this);
  filters->addWidget(productID);
  id = new TALEdit(this);
  // Numbers are typed in upper case, so the number filter is upper case too.
  id->setCharCase(TALEdit::ecUpperCase);
  filters->addWidget(id);
  filters->addWidget(new QLabel(QStringLiteral("名稱:"), this));
  name = new TALEdit(this);
  filters->addWidget(name);
  canSale = new QCheckBox(QStringLiteral("可銷售"), this);
  // Starts ticked; its state goes into the filter as f.canSale on every reload.
  canSale->setChecked(true);
  filters->addWidget(canSale);
  stockOnly = new QCheckBox(QStringLiteral("存貨類"), this);
  filters->addWidget(stockOnly);
  searchButton = new TXiButton(QStringLiteral("尋找"), this);
  searchButton->setMinimumSize(80, 30);
  filters->addWidget(searchButton);
  helpButton = qb::kit::actionButton(helpAction, this);
  helpButton->setMinimumSize(80, 30);
  filters->addWidget(helpButton);
  filters->addStretch();
  outer->addLayout(filters);

  // Every search the user makes reloads with onScreen true, so a picker closes with mrOk once
  // exactly one product is left: Enter in either field, the search button, both check boxes and a
  // category choice.
  qb::kit::searchOnEnter(id, [this] { loadGrid(true); });
  qb::kit::searchOnEnter(name, [this] { loadGrid(true); });
  connect(searchButton, &TXiButton::clicked, this, [this] { searchButtonClick(); });
  connect(canSale, &QCheckBox::clicked, this, [this] { searchButtonClick(); });
  connect(stockOnly, &QCheckBox::clicked, this, [this] { searchButtonClick(); });
  connect(category, &QComboBox::activated, this, [this] { categoryChange(); });

  const SettingValues setting = ctx_.records.setting();
  // The column titles come from the Setting captions; applyCaptions later rewrites the number and
  // unit titles in place.
  table_ = catalogue::productListTable(setting.productID, setting.productUnit, kDesignWidths);
  productID->setText(text(setting.productID.c_str()));
  addGrid(false);
  grid->setTitleSort(true);
  // The grid never sorts its own rows: gridCanSort turns the click into a sort code and the rows
  // are reloaded in that order.
  grid->setCanSortHook([this](int col, bool& allow) {
    allow = false;
    gridCanSort(col);
  });
  grid->setDrawCellHook(
      [this](QPainter& p, int c, int r, const QRect& rect, int state) { drawCell(p, c, r, rect, state); });

  statusPanel = new QLabel(this);
  statusPanel->setObjectName("StatusBar1");
  outer->addWidget(statusPanel);

  // Starts on "所有" and selection order. This reload is not onScreen, so a picker never closes
  // while it is being built.
  fillCategoryFilter();
  category->setCurrentIndex(0);
  sortColumn = 0;
  loadGrid();
}

// Import follows the insert right, and the stock button follows the stock-correction right.
void TProductListForm::applyRights(const rights::ListRights& r) {
  ListForm::applyRights(r);
  importAction->setEnabled(r.insert);
  stockButton->setEnabled(r.stockCorrection);
}

void TProductListForm::applyCaptions(const QString& numberCaption, const QString& unitCaption) {
  productID->setText(numberCaption);
  // Row 0 is the title row; table columns 1 and 3 hold the number and unit titles.
  table_.setCell(1, 0, numberCaption.toStdString());
  table_.setCell(3, 0, unitCaption.toStdString());
  showList();
}

// "所有" takes combo index 0, so the category at record position i sits at index i + 1.
void TProductListForm::fillCategoryFilter() { qb::kit::fillNames<ProductCategory>(category, {QStringLiteral("所有")}); }

dbReference<ProductCategory> TProductListForm::filterCategory() const {
  // For example, combo index 3 gives the category at position 2; index 0 gives null, which means
  // no category filter.
  return category->currentIndex() > 0 ? atPosition<ProductCategory>(category->currentIndex() - 1)
                                      : dbReference<ProductCategory>();
}

dbReference<Product> TProductListForm::pickProduct() {
  return showModal() == qb::mrOk ? selectedProduct() : dbReference<Product>();
}

void TProductListForm::setStockOnly(bool on) {
  // setChecked does not emit clicked, so the reload is called directly and the search handlers do
  // not run.
  stockOnly->setChecked(on);
  loadGrid();
}

void TProductListForm::loadGrid(bool onScreen) {
  catalogue::ProductFilter f;
  f.category = filterCategory();
  f.canSale = canSale->isChecked();
  f.stockOnly = stockOnly->isChecked();
  f.sortColumn = sortColumn;
  takeWidths();
  catalogue::ProductSelection found;
  // Only when searchBytes gives both typed texts is the table refilled; otherwise `found` keeps
  // its default and the status line counts zero products.
  if (const auto typed = searchBytes(id->text(), name->text())) {
    const auto& [typedId, typedName] = *typed;
    f.id = qb::trimmed(typedId);
    f.name = qb::trimmed(typedName);
    found = catalogue::fillProductTable(f, table_);
  }
  showList();
  // Row 0 is the title row: when data rows exist but the selection is on the title, the first
  // product row is selected.
  if (grid->rowCount() > 1 && grid->row() < 1) grid->selectCell(0, 1);
  statusPanel->setText(QStringLiteral("顯示貨品數量: ") + QString::number(found.products.size()) +
                       QStringLiteral("   總存量: ") + formatQuantity(found.totalQuantity) +
                       QStringLiteral("   總金額: ") + formatNumber(found.totalValue, priceDecimals));
  if (onScreen && isPicker() && found.products.size() == 1) setModalResult(qb::mrOk);
}

void TProductListForm::drawCell(QPainter& p, int c, int r, const QRect& rect, int state) {
  QColor back = grid->palette().color(QPalette::Base);
  QColor ink = Qt::black;
  const bool title = r < grid->fixedRows();
  // Title rows take the grid's fixed colour and selected data rows the highlight colour with white
  // ink.
  if (title) {
    back = grid->fixedColor();
  } else if (state & qb::StringGrid::StateSelected) {
    back = grid->palette().color(QPalette::Highlight);
    ink = Qt::white;
  }
  p.fillRect(rect, back);
  p.setPen(ink);
  // Data cells from column 5 on are right-aligned with a 1-pixel inset: stock through sale price,
  // counting the hidden id column as 0. Every other cell, and every title, is left-aligned.
  if (!title && c >= 5)
    p.drawText(rect.adjusted(0, 0, -1, 0), Qt::AlignRight | Qt::AlignVCenter, grid->cell(c, r));
  else
    p.drawText(rect.adjusted(1, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, grid->cell(c, r));
}

dbReference<Product> TProductListForm::selectedProduct() const { return dbReference<Product>(selectedId()); }

void TProductListForm::showCaptionsIn(TProductForm& editor) {
  const SettingValues setting = ctx_.records.setting();
  editor.productUnit->setText(text(setting.productUnit.c_str()));
  editor.productID->setText(text(setting.productID.c_str()));
}

void TProductListForm::followCategories(TProductForm& editor) {
  // The filter is refilled only when the editor added, changed or removed a category.
  if (!editor.categoriesChanged) return;
  fillCategoryFilter();
  // The editor's combo has no "所有", so its index i becomes filter index i + 1 (for example, 2
  // becomes 3). Because insert and update call this before loadGrid, the reload lists the edited
  // product's category.
  category->setCurrentIndex(editor.category->currentIndex() + 1);
}

void TProductListForm::storeCaptions(TProductForm& editor) {
  if (!editor.captionsChanged) return;
  SettingValues s = ctx_.records.setting();
  s.productUnit = bytes(editor.productUnit->text());  // the editor refused a caption it cannot store
  s.productID = bytes(editor.productID->text());
  ctx_.records.storeSetting(s);
  // applyCaptions only rewrites the titles and redraws; no reload is needed.
  applyCaptions(editor.productID->text(), editor.productUnit->text());
}

dbReference<Product> TProductListForm::chosenRow() {
  const dbReference<Product> ref = selectedProduct();
  vexalCursor<Product> c;
  // A selected id whose record no longer exists is treated like no selection at all.
  if (ref.getOid() != 0 && c.moveToExisting(ref)) return ref;
  showMessageBox(QStringLiteral("沒有選擇資料."), this);
  return {};
}

void TProductListForm::insertActionExecute() {
  if (!may(insertAction)) return;
  TProductForm editor(ctx_, this);
  // The filter's category, shifted back by the "所有" entry, is preselected in the editor;
  // categoryChange then writes that category's automatic number.
  if (category->currentIndex() > 0) {
    editor.category->setCurrentIndex(category->currentIndex() - 1);
    editor.categoryChange();
  }
  showCaptionsIn(editor);
  const bool stored = editor.addProduct(this);
  if (stored) {
    followCategories(editor);
    loadGrid();
    // Selects the last row, not a row found by the new product's id.
    if (grid->rowCount() > 1) grid->selectCell(0, grid->rowCount() - 1);
    storeCaptions(editor);
  }
  // endEdit receives whether a product was stored; category and unit changes the editor made are
  // in the same open transaction and share that outcome.
  qb::kit::endEdit(ctx_, stored);
}

void TProductListForm::updateActionExecute() {
  if (!may(updateAction)) return;
  using qb::kit::Store;
  const dbReference<Product> ref = chosenRow();
  vexalCursor<Product> stored;
  if (!stored.moveToExisting(ref)) return;
  TProductForm editor(ctx_, this);
  // The stock fields stay disabled, so storeProduct keeps the stored stock values of the record.
  editor.noStock->setEnabled(false);
  editor.editedProductRef = ref;
  editor.showProduct(stored.record);
  editor.totalQuantity->setEnabled(false);
  editor.initStock->setEnabled(false);
  showCaptionsIn(editor);
  const bool changed = qb::kit::editUntilStored(
      {.show = [&] { return editor.showModal(); },
       .taken =
           [&]() -> std::optional<QString> {
             vexalCursor<Product> c;
             if (!c.moveToExisting(ref)) return std::nullopt;  // gone: store says so
             // The record is read again on each pass, so the check compares the typed number
             // against the product's own current number and does not refuse it for keeping that
             // number.
             return qb::kit::refuseIf(catalogue::productNumberTaken(bytes(editor.id->text()), c.record.id),
                                      QStringLiteral("貨品編號已存在."));
           },
       .store =
           [&] {
             vexalCursor<Product> c;
             if (!c.moveToExisting(ref)) return Store::Gone;
             // A fresh copy on every pass: a refused store (Store::Again) leaves the stored record
             // untouched and shows the editor again.
             Product values = c.record;
             if (!editor.storeProduct(values)) return Store::Again;
             return catalogue::updateProduct(ref, values) ? Store::Stored : Store::Gone;
           },
       .messageOwner = this});
  if (changed) {
    followCategories(editor);
    storeCaptions(editor);
    loadGrid();
  }
  qb::kit::endEdit(ctx_, changed);
}

void TProductListForm::deleteActionExecute() {
  if (!may(deleteAction)) return;
  const dbReference<Product> ref = chosenRow();
  vexalCursor<Product> c;
  if (!c.moveToExisting(ref)) return;
  if (!askYesNo(QStringLiteral("刪除貨品編號 '") + text(c.record.id) + QStringLiteral("' 嗎?"), this)) return;
  // Every question first: a "no" anywhere leaves everything as it was.
  const catalogue::ProductUse use = catalogue::productUse(ref);
  if (!use.packages.empty() &&
      !askYesNo(QStringLiteral("這貨品有套餐記錄, 刪除這貨品會刪除這貨品的所有套餐, 刪除嗎?"), this))
    return;
  if (!use.corrections.empty() &&
      !askYesNo(QStringLiteral("這貨品有存貨更改記錄, 刪除這貨品會刪除這貨品的所有存貨更改記錄, 刪除嗎?"), this))
    return;
  if (!use.purchaseOrders.empty() &&
      !askYesNo(QStringLiteral("這貨品有%1張採購單, 刪除這貨品會連同這些採購單(包括其他貨品)一併刪除, 刪除嗎?")
                    .arg(use.purchaseOrders.size()),
                this))
    return;
  if (!use.saleOrders.empty() &&
      !askYesNo(QStringLiteral("這貨品有%1張銷售單, 刪除這貨品會連同這些銷售單(包括其他貨品)一併刪除, 刪除嗎?")
                    .arg(use.saleOrders.size()),
                this))
    return;
  // Dependents go first and the product last. Purchase and sale orders are removed whole, along
  // with their lines for other products.
  catalogue::removePackages(use.packages);
  catalogue::removeCorrections(use.corrections);
  catalogue::removePurchaseOrders(use.purchaseOrders);
  catalogue::removeSaleOrders(use.saleOrders);
  catalogue::removeProduct(ref);
  loadGrid();
  // The deletion is committed here; no rollback is needed on a "no", because nothing was removed
  // before every answer was given.
  ctx_.commit();
}

void TProductListForm::stockButtonClick() {
  if (isPicker() || !stockButton->isEnabled()) return;
  const dbReference<Product> ref = chosenRow();
  // chosenRow has already shown its message when it returns null.
  if (ref.getOid() == 0) return;
  WorkWindowRequest request;
  request.kind = WorkWindow::ProductStockCorrection;
  request.product = ref.getOid();
  request.employee = currentEmployee.getOid();
  openWorkWindow(request, this);
  // Reloads after the correction window closes, since a correction can change stock quantities and
  // values.
  loadGrid();
}

void TProductListForm::searchButtonClick() { loadGrid(true); }

void TProductListForm::categoryChange() { loadGrid(true); }

void TProductListForm::gridKeyPress() {
  // Enter on the title row, or in a grid with no product rows, does nothing.
  if (selectedProduct().getOid() != 0) ListForm::gridKeyPress();
}

void TProductListForm::gridCanSort(int col) {
  if (col < 0 || col >= table_.columnCount()) return;
  // For example, table column 2 gives code 3: the first click sorts by it ascending (3), the next
  // descending (-3), then ascending again. A click on another column starts that column ascending.
  const int code = col + 1;  // the sort codes count the hidden object-id column
  sortColumn = sortColumn == code ? -code : code;
  loadGrid(true);
}
