#include "catalogue/window/product_list_form.h"

#include <QAction>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <limits>

#include "catalogue/product_rules.h"
#include "catalogue/record_position.h"
#include "catalogue/window/name_lists.h"
#include "catalogue/window/product_form.h"
#include "engine286/insert_record.h"
#include "model/product.h"
#include "model/product_category.h"
#include "model/unit.h"
#include "model/vexal_cursor.h"
#include "platform/cp950.h"
#include "platform/dialogs.h"
#include "platform/modal_result.h"
#include "shell/grid_export.h"
#include "shell/number_format.h"
#include "shell/print_preview_form.h"
#include "shell/services.h"

using catalogue::atPosition;
using catalogue::positionOf;

namespace {
const int kColumns = 9;
const int kDesignWidths[kColumns] = {1, 100, 70, 150, 50, 60, 60, 60, 60};

QString text(const char* bytes) { return qb::fromCp950(bytes ? bytes : ""); }
std::string bytes(const QString& s) { return qb::toCp950(s); }

TXiButton* actionButton(QAction* a, const QString& hint, QWidget* parent) {
  auto* b = new TXiButton(parent);
  b->setAction(a);
  b->setToolTip(hint);
  b->setMinimumSize(96, 40);
  return b;
}

template <class T>
QString nameOf(dbReference<T> ref) {
  vexalCursor<T> c;
  return c.moveToExisting(ref) ? text(c.record.name) : QString();
}
}  // namespace

TProductListForm::TProductListForm(ShellContext& ctx, QWidget* owner) : qb::Form(owner), ctx_(ctx) {
  setObjectName("ProductListForm");
  setWindowTitle(QStringLiteral("貨品列表"));
  resize(800, 600);
  auto* outer = new QVBoxLayout(this);

  insertAction = addKeyAction(QStringLiteral("加入 F2"), Qt::Key_F2, [this] { insertActionExecute(); });
  updateAction = addKeyAction(QStringLiteral("更改 F3"), Qt::Key_F3, [this] { updateActionExecute(); });
  deleteAction = addKeyAction(QStringLiteral("刪除 F4"), Qt::Key_F4, [this] { deleteActionExecute(); });
  exportAction = addKeyAction(QStringLiteral("輸出 F5"), Qt::Key_F5, [this] { exportActionExecute(); });
  importAction = addKeyAction(QStringLiteral("輸入 F6"), Qt::Key_F6, [this] { importActionExecute(); });
  printAction = addKeyAction(QStringLiteral("列印 F11"), Qt::Key_F11, [this] { printActionExecute(); });
  closeAction = addKeyAction(QStringLiteral("關閉 Esc"), Qt::Key_Escape, [this] { closeActionExecute(); });
  helpAction = addKeyAction(QStringLiteral("說明 F1"), Qt::Key_F1, [this] { helpActionExecute(); });

  actionPanel = new QWidget(this);
  actionPanel->setObjectName("actionPanel");
  auto* ap = new QHBoxLayout(actionPanel);
  insertButton = actionButton(insertAction, QStringLiteral("加入資料"), actionPanel);
  updateButton = actionButton(updateAction, QStringLiteral("更改資料"), actionPanel);
  deleteButton = actionButton(deleteAction, QStringLiteral("刪除資料"), actionPanel);
  stockButton = new TXiButton(QStringLiteral("存貨更正"), actionPanel);
  stockButton->setMinimumSize(96, 40);
  connect(stockButton, &TXiButton::clicked, this, [this] { stockButtonClick(); });
  exportButton = actionButton(exportAction, QStringLiteral("輸出資料"), actionPanel);
  ImportButton = actionButton(importAction, QString(), actionPanel);
  printButton = actionButton(printAction, QStringLiteral("列印資料"), actionPanel);
  closeButton = actionButton(closeAction, QString(), actionPanel);
  for (QWidget* b : {insertButton, updateButton, deleteButton, stockButton, exportButton, ImportButton, printButton,
                     closeButton})
    ap->addWidget(b);
  ap->addStretch();
  outer->addWidget(actionPanel);

  auto* filters = new QHBoxLayout;
  filters->addWidget(new QLabel(QStringLiteral("類別:"), this));
  category = new QComboBox(this);
  category->setMinimumWidth(140);
  filters->addWidget(category);
  productID = new QLabel(QStringLiteral("編號:"), this);
  filters->addWidget(productID);
  id = new TALEdit(this);
  id->setCharCase(TALEdit::ecUpperCase);
  filters->addWidget(id);
  filters->addWidget(new QLabel(QStringLiteral("名稱:"), this));
  name = new TALEdit(this);
  filters->addWidget(name);
  canSale = new QCheckBox(QStringLiteral("可銷售"), this);
  canSale->setChecked(true);
  filters->addWidget(canSale);
  stockOnly = new QCheckBox(QStringLiteral("存貨類"), this);
  filters->addWidget(stockOnly);
  searchButton = new TXiButton(QStringLiteral("尋找"), this);
  searchButton->setMinimumSize(80, 30);
  filters->addWidget(searchButton);
  helpButton = new TXiButton(this);
  helpButton->setAction(helpAction);
  helpButton->setMinimumSize(80, 30);
  filters->addWidget(helpButton);
  filters->addStretch();
  outer->addLayout(filters);

  auto enterSearches = [this](QChar& key) {
    if (key != QChar('\r')) return;
    key = QChar(0);
    loadGrid(true);
  };
  id->setKeyPressHandler(enterSearches);
  name->setKeyPressHandler(enterSearches);
  connect(searchButton, &TXiButton::clicked, this, [this] { searchButtonClick(); });
  connect(canSale, &QCheckBox::clicked, this, [this] { searchButtonClick(); });
  connect(stockOnly, &QCheckBox::clicked, this, [this] { searchButtonClick(); });
  connect(category, &QComboBox::activated, this, [this] { categoryChange(); });

  grid = new qb::StringGrid(this);
  grid->setColCount(kColumns);
  grid->setRowCount(1);
  grid->setFixedRows(1);
  grid->setFixedCols(0);
  grid->setRowSelect(true);
  grid->setColSizing(true);
  grid->setTitleSort(true);
  grid->setDefaultRowHeight(21);
  outer->addWidget(grid, 1);
  const char* titles[kColumns] = {"ID", "類別", "", "名稱", "", "總存量", "總金額", "買價", "賣價"};
  for (int c = 0; c < kColumns; ++c) {
    grid->setCell(c, 0, QString::fromUtf8(titles[c]));
    grid->setColWidth(c, kDesignWidths[c]);
  }
  const SettingValues setting = ctx_.records.setting();
  applyCaptions(text(setting.productID.c_str()), text(setting.productUnit.c_str()));

  statusPanel = new QLabel(this);
  statusPanel->setObjectName("StatusBar1");
  outer->addWidget(statusPanel);

  fillCategoryFilter();
  category->setCurrentIndex(0);

  const std::vector<int> saved = ctx_.records.colWidths(kGridCode);
  if (saved.empty()) {
    ctx_.records.storeColWidths(kGridCode, std::vector<int>(kDesignWidths, kDesignWidths + kColumns));
  } else {
    for (int c = 0; c < static_cast<int>(saved.size()) && c < kColumns; ++c)
      if (saved[c] >= 0) grid->setColWidth(c, saved[c]);
  }

  connect(grid, &qb::StringGrid::cellDoubleClicked, this, [this](int c, int r) { gridDblClick(c, r); });
  grid->setKeyHook([this](int key, Qt::KeyboardModifiers) {
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
    gridKeyPress();
    return true;
  });
  grid->setCanSortHook([this](int col, bool& allow) {
    allow = false;
    gridCanSort(col);
  });
  grid->setDrawCellHook(
      [this](QPainter& p, int c, int r, const QRect& rect, int state) { drawCell(p, c, r, rect, state); });

  setWindowState(windowState() | Qt::WindowMaximized);
  sortColumn = 0;
  loadGrid();
}

void TProductListForm::applyRights(const rights::ListRights& r) {
  insertAction->setEnabled(r.insert);
  importAction->setEnabled(r.insert);
  if (r.updateGiven) updateAction->setEnabled(r.update);
  deleteAction->setEnabled(r.remove);
  stockButton->setEnabled(r.stockCorrection);
}

void TProductListForm::applyCaptions(const QString& numberCaption, const QString& unitCaption) {
  productID->setText(numberCaption);
  grid->setCell(2, 0, numberCaption);
  grid->setCell(4, 0, unitCaption);
}

void TProductListForm::fillCategoryFilter() { catalogue::fillNames<ProductCategory>(category, {QStringLiteral("所有")}); }

dbReference<ProductCategory> TProductListForm::filterCategory() const {
  return category->currentIndex() > 0 ? atPosition<ProductCategory>(category->currentIndex() - 1)
                                      : dbReference<ProductCategory>();
}

void TProductListForm::setStockOnly(bool on) {
  stockOnly->setChecked(on);
  loadGrid();
}

void TProductListForm::loadGrid(bool onScreen) {
  catalogue::ProductFilter f;
  f.category = filterCategory();
  f.id = catalogue::trimmed(bytes(id->text()));
  f.name = catalogue::trimmed(bytes(name->text()));
  f.canSale = canSale->isChecked();
  f.stockOnly = stockOnly->isChecked();
  f.sortColumn = sortColumn;
  const catalogue::ProductSelection found = catalogue::selectProducts(f);
  const int selected = grid->row();
  grid->setRowCount(1);
  grid->setRowCount(1 + static_cast<int>(found.products.size()));
  for (size_t i = 0; i < found.products.size(); ++i) {
    const int r = static_cast<int>(i) + 1;
    grid->setCell(0, r, QString::number(found.products[i]));
    for (int c = 1; c < kColumns; ++c) grid->setCell(c, r, QString());
  }
  if (grid->rowCount() > 1) {
    grid->setFixedRows(1);
    grid->selectCell(1, std::clamp(selected, 1, grid->rowCount() - 1));
  }
  statusPanel->setText(QStringLiteral("顯示貨品數量: ") + QString::number(found.products.size()) +
                       QStringLiteral("   總存量: ") + formatQuantity(found.totalQuantity) +
                       QStringLiteral("   總金額: ") + formatNumber(found.totalValue, priceDecimals));
  grid->viewport()->update();
  if (onScreen && isPicker() && found.products.size() == 1) setModalResult(qb::mrOk);
}

QString TProductListForm::cellText(int col, int row) const {
  if (row < 1 || row >= grid->rowCount()) return grid->cell(col, row);
  vexalCursor<Product> c;
  const Product* p = c.moveToExisting(dbReference<Product>(grid->cell(0, row).toUInt()));
  if (!p) return QString();
  switch (col) {
    case 0: return grid->cell(0, row);
    case 1: return nameOf(p->category);
    case 2: return text(p->id);
    case 3: return text(p->name);
    case 4: return nameOf(p->unit);
    case 5: return formatQuantity(p->totalQuantity);
    case 6: return formatNumber(p->totalQuantity * p->averagePrice, priceDecimals);
    case 7: return formatNumber(p->averagePrice, priceDecimals);
    case 8: return formatNumber(p->salePrice, priceDecimals);
  }
  return QString();
}

void TProductListForm::refreshRows() {
  for (int r = 1; r < grid->rowCount(); ++r)
    for (int c = 1; c < kColumns; ++c) grid->setCell(c, r, cellText(c, r));
}

void TProductListForm::drawCell(QPainter& p, int c, int r, const QRect& rect, int state) {
  QColor back = grid->palette().color(QPalette::Base);
  QColor ink = Qt::black;
  const bool title = r < grid->fixedRows();
  if (title) {
    back = grid->fixedColor();
  } else if (state & qb::StringGrid::StateSelected) {
    back = grid->palette().color(QPalette::Highlight);
    ink = Qt::white;
  }
  p.fillRect(rect, back);
  p.setPen(ink);
  const QString t = title ? grid->cell(c, r) : cellText(c, r);
  if (!title && c >= 6)
    p.drawText(rect.adjusted(0, 0, -1, 0), Qt::AlignRight | Qt::AlignVCenter, t);
  else
    p.drawText(rect.adjusted(1, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, t);
}

dbReference<Product> TProductListForm::selectedProduct() const {
  const int r = grid->row();
  if (r < 1 || r >= grid->rowCount()) return {};
  return dbReference<Product>(grid->cell(0, r).toUInt());
}

void TProductListForm::insertActionExecute() {
  if (isPicker() || !insertAction->isEnabled()) return;
  TProductForm editor(ctx_, this);
  if (category->currentIndex() > 0) {
    editor.category->setCurrentIndex(category->currentIndex() - 1);
    editor.categoryChange();
  }
  const SettingValues setting = ctx_.records.setting();
  editor.productUnit->setText(text(setting.productUnit.c_str()));
  editor.productID->setText(text(setting.productID.c_str()));
  bool saved = false;
  while (editor.showModal() == qb::mrOk) {
    if (catalogue::productById(bytes(editor.id->text())).getOid() != 0) {
      showMessageBox(QStringLiteral("貨品編號已存在."), this);
      continue;
    }
    Product p;
    if (!editor.storeProduct(p)) continue;
    p.totalQuantity = p.initStock;
    p.averagePrice = p.purchasePrice;
    insertRecord(p);
    vexalCursor<ProductCategory> c(cursorWritable);
    if (c.moveToExisting(editor.chosenCategory()) && c.record.count < std::numeric_limits<int4>::max()) {
      c.record.count += 1;
      c.storeCurrent();
    }
    if (editor.categoriesChanged) {
      fillCategoryFilter();
      category->setCurrentIndex(editor.category->currentIndex() + 1);
    }
    loadGrid();
    if (grid->rowCount() > 1) grid->selectCell(1, grid->rowCount() - 1);
    if (editor.captionsChanged) {
      SettingValues s = ctx_.records.setting();
      s.productUnit = bytes(editor.productUnit->text());
      s.productID = bytes(editor.productID->text());
      ctx_.records.storeSetting(s);
      applyCaptions(editor.productID->text(), editor.productUnit->text());
    }
    saved = true;
    break;
  }
  if (saved)
    ctx_.commit();
  else
    ctx_.rollback();
}

void TProductListForm::updateActionExecute() {
  if (isPicker() || !updateAction->isEnabled()) return;
  const dbReference<Product> ref = selectedProduct();
  vexalCursor<Product> stored;
  if (ref.getOid() == 0 || !stored.moveToExisting(ref)) {
    showMessageBox(QStringLiteral("沒有選擇資料."), this);
    return;
  }
  TProductForm editor(ctx_, this);
  editor.noStock->setEnabled(false);
  editor.editedProductRef = ref;
  editor.showProduct(stored.record);
  editor.totalQuantity->setEnabled(false);
  editor.initStock->setEnabled(false);
  const SettingValues setting = ctx_.records.setting();
  editor.productUnit->setText(text(setting.productUnit.c_str()));
  editor.productID->setText(text(setting.productID.c_str()));
  bool saved = false;
  while (editor.showModal() == qb::mrOk) {
    vexalCursor<Product> c(cursorWritable);
    if (!c.moveToExisting(ref)) break;
    const std::string typed = bytes(editor.id->text());
    if (typed != c.record.id && catalogue::productById(typed).getOid() != 0) {
      showMessageBox(QStringLiteral("貨品編號已存在."), this);
      continue;
    }
    if (!editor.storeProduct(c.record)) continue;
    if (c.record.totalQuantity == 0 || !catalogue::hasStockHistory(ref)) c.record.averagePrice = c.record.purchasePrice;
    c.storeCurrent();
    if (editor.categoriesChanged) {
      fillCategoryFilter();
      category->setCurrentIndex(editor.category->currentIndex() + 1);
    }
    if (editor.captionsChanged) {
      SettingValues s = ctx_.records.setting();
      s.productUnit = bytes(editor.productUnit->text());
      s.productID = bytes(editor.productID->text());
      ctx_.records.storeSetting(s);
      applyCaptions(editor.productID->text(), editor.productUnit->text());
    }
    grid->viewport()->update();
    saved = true;
    break;
  }
  if (saved)
    ctx_.commit();
  else
    ctx_.rollback();
}

void TProductListForm::deleteActionExecute() {
  if (isPicker() || !deleteAction->isEnabled()) return;
  const dbReference<Product> ref = selectedProduct();
  vexalCursor<Product> c;
  if (ref.getOid() == 0 || !c.moveToExisting(ref)) {
    showMessageBox(QStringLiteral("沒有選擇資料."), this);
    return;
  }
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
  catalogue::removePackages(use.packages);
  catalogue::removeCorrections(use.corrections);
  catalogue::removePurchaseOrders(use.purchaseOrders);
  catalogue::removeSaleOrders(use.saleOrders);
  catalogue::removeProduct(ref);
  loadGrid();
  ctx_.commit();
}

void TProductListForm::stockButtonClick() {
  if (isPicker() || !stockButton->isEnabled()) return;
  const dbReference<Product> ref = selectedProduct();
  vexalCursor<Product> c;
  if (ref.getOid() == 0 || !c.moveToExisting(ref)) {
    showMessageBox(QStringLiteral("沒有選擇資料."), this);
    return;
  }
  WorkWindowRequest request;
  request.kind = WorkWindow::ProductStockCorrection;
  request.product = ref.getOid();
  request.employee = currentEmployee.getOid();
  openWorkWindow(request, this);
  grid->viewport()->update();
}

void TProductListForm::exportActionExecute() {
  if (isPicker()) return;
  GridExportVariant variant;
  variant.lastColumn = 8;
  variant.beforeWrite = [this] { refreshRows(); };
  exportGridToExcel(this, *grid, actionPanel, variant);
}

void TProductListForm::printActionExecute() {
  if (isPicker()) return;
  refreshRows();
  runPrintPreview(this, *grid, shopName, windowTitle(), QString(), 130, 5);
}

void TProductListForm::closeActionExecute() {
  if (!isPicker()) {
    std::vector<int> widths;
    for (int c = 0; c < grid->colCount(); ++c) widths.push_back(grid->colWidth(c));
    ctx_.records.storeColWidths(kGridCode, widths);
    ctx_.commit();
  }
  setModalResult(qb::mrCancel);
}

void TProductListForm::helpActionExecute() { openHelpPage(ctx_, QStringLiteral("\\help\\product.htm"), this); }

void TProductListForm::searchButtonClick() { loadGrid(true); }

void TProductListForm::categoryChange() { loadGrid(true); }

void TProductListForm::gridDblClick(int col, int row) {
  if (col < 1 || row < 1 || row >= grid->rowCount()) return;
  gridKeyPress();
}

void TProductListForm::gridKeyPress() {
  if (selectedProduct().getOid() == 0) return;
  if (isPicker())
    setModalResult(qb::mrOk);
  else
    updateActionExecute();
}

void TProductListForm::gridCanSort(int col) {
  if (col < 1 || col >= kColumns) return;
  sortColumn = sortColumn == col ? -col : col;
  loadGrid(true);
}
