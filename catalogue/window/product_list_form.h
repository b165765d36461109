#pragma once
// TProductListForm ("貨品列表"): the product list with its filters and totals, where products
// are added, changed, deleted and imported and a stock correction is made for one product; with
// its action panel hidden it is the product picker of other windows.
//
// Picker use (the package editor's sale-line dialog; the purchase lines, stock corrections and
// product report reach it through productWindows(), shell/services.h, registered by
// registerProductWindows):
//   TProductListForm picker(ctx, this);
//   picker.actionPanel->hide();
//   picker.setStockOnly(true);                 // optional: stock products only
//   if (picker.showModal() == qb::mrOk) use(picker.selectedProduct());
// Modal result 1 comes from Enter in the grid on a product row, a double click on a product row
// (not the title row), or at once when a search, filter change or sort that the
// user makes on screen leaves exactly one product. Esc gives 2. In a picker the insert, change,
// delete, stock, import, print and export actions do nothing, even by their keys, and closing
// stores no column widths. One picker may be shown again and again: filters, sort and selection
// stay.
//
// The grid shows the plain table its rules fill (category, number, name, unit, stock, stock
// value, average cost, sale price; each row knows its product); print and export read the same
// table. Every reload, change and stock correction refills it from the records.
//
// The stock button opens the window factory's WorkWindow::ProductStockCorrection for the
// selected product (the stock-correction editor, which stores and commits the correction
// itself); until that window is registered the factory says it is not available.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

#include "common/grid_table.h"
#include "controls/al_edit.h"
#include "controls/xi_button.h"
#include "engine286/reference.h"
#include "shell/kit/list_form.h"
#include "shell/services.h"

class TProductForm;
struct Product;
struct ProductCategory;

class TProductListForm : public qb::kit::ListForm, public ProductPicker {
  Q_OBJECT
 public:
  static constexpr int kGridCode = 7;

  explicit TProductListForm(ShellContext& ctx, QWidget* owner = nullptr);

  void applyRights(const rights::ListRights& r) override;
  bool isPicker() const { return pickerMode(); }
  // Ticks or clears `stockOnly` and reloads (an opener's choice: never returns at once).
  void setStockOnly(bool on);

  // The product of the selected row; null when no product row is selected.
  dbReference<Product> selectedProduct() const;
  // As a picker of other windows (ProductPicker, shell/services.h): shown modally, the selected
  // product after modal result 1, null otherwise.
  dbReference<Product> pickProduct() override;

  // Fills the grid from the filters. `onScreen`: a reload the user made; in a picker it returns
  // the product at once when exactly one is listed.
  void loadGrid(bool onScreen = false);
  // The table the grid shows, print prints and export writes.
  const qb::GridTable& table() const { return table_; }

  void insertActionExecute() override;
  void updateActionExecute() override;
  void deleteActionExecute() override;
  void stockButtonClick();
  void importActionExecute() override;
  void searchButtonClick();
  void categoryChange();
  void gridKeyPress() override;  // Enter in the grid
  void gridCanSort(int col);  // a title click on a table column

  // The sort code: 0 selection order, c > 0 ascending by grid column c of the design (1 category
  // ... 8 sale price, counting the hidden id column as 0), -c descending.
  int sortColumn = 0;

  TXiButton* insertButton;
  TXiButton* updateButton;
  TXiButton* deleteButton;
  TXiButton* stockButton;
  TXiButton* exportButton;
  TXiButton* ImportButton;
  TXiButton* printButton;
  TXiButton* closeButton;
  QComboBox* category;
  QLabel* productID;
  TALEdit* id;
  TALEdit* name;
  QCheckBox* canSale;
  QCheckBox* stockOnly;
  TXiButton* searchButton;
  TXiButton* helpButton;
  QLabel* statusPanel;

 private:
  // The category the filter shows; null for "所有".
  dbReference<ProductCategory> filterCategory() const;
  void fillCategoryFilter();
  // The product of the selected row, or null after "沒有選擇資料.".
  dbReference<Product> chosenRow();
  void applyCaptions(const QString& numberCaption, const QString& unitCaption);
  // The editor's captions from Setting; after a save, the editor's category changes into the
  // filter and its renamed captions into Setting and the titles.
  void showCaptionsIn(TProductForm& editor);
  void followCategories(TProductForm& editor);
  void storeCaptions(TProductForm& editor);
  void drawCell(QPainter& p, int col, int row, const QRect& rect, int state);

  qb::GridTable table_;
};
