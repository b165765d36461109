#pragma once
// TSIForm ("銷售貨品"): the sale-line dialog. It chooses a product and takes a quantity and a unit
// price for one line, showing beside them the prices at which the product was sold before (to
// `customerRef` when the opener names one, newest first; sale/price_history.h). It stores
// nothing: on modal result 1 the opener reads `productRef`, the texts of `id`, `name` and `unit`,
// and `quantity` and `price` (numbers within the limits of kQuantityField and kPriceField, the
// quantity not below 0) and writes its own records. Anything else is refused with a message
// before the dialog closes.
//
// The product picker is the opener's: a callback that shows a product list modally and gives the
// chosen product, or a null reference when the list was closed without a choice. An opener that
// hides `selectProductButton` and disables `id` may leave it unset.
//
// Adding a line (runSaleLineEntry, for the package editor):
//   TSIForm dialog(this);
//   dialog.productPicker = [&](QWidget* owner) {
//     return picker.showModal() == qb::mrOk ? picker.selectedProduct() : dbReference<Product>();
//   };
//   if (dialog.showModal() == qb::mrOk) use(dialog.productRef, dialog.quantity->text(), ...);
// Showing the dialog opens the picker at once (FormShow) while the button is visible.
//
// Changing a line (800x600 sale screen; runSaleLineEntry for the package editor):
//   TSIForm dialog(this);
//   dialog.productID->setText(numberHeading);  dialog.productUnit->setText(unitHeading);
//   dialog.customerRef = ...;  dialog.customer->setText(...);   // optional
//   dialog.fillPriceHistory(line.product);
//   dialog.selectProductButton->hide();  dialog.id->setEnabled(false);
//   dialog.price->setText(formatNumber(line.price, priceDecimals));
//   dialog.quantity->setText(formatQuantity(line.quantity));
//   if (dialog.showModal() == qb::mrOk) take(dialog.price->text(), dialog.quantity->text());

#include <QLabel>
#include <functional>

#include "common/grid_table.h"
#include "common/typed_number.h"
#include "controls/al_edit.h"
#include "controls/xi_button.h"
#include "engine286/reference.h"
#include "platform/form.h"
#include "platform/string_grid.h"

class QAction;
struct SaleLineEntry;
class QFrame;
struct Customer;
struct Product;

class TSIForm : public qb::Form {
  Q_OBJECT
 public:
  using ProductPicker = std::function<dbReference<Product>(QWidget* owner)>;

  // The two numbers of the dialog, as the sale line and the package line store them (real4).
  static constexpr qb::NumberField kPriceField{qb::NumberKind::Amount, "單價", "單價錯誤", qb::Separators::Thousands};
  static constexpr qb::NumberField kQuantityField{qb::NumberKind::Quantity, "數量", "數量錯誤",
                                                    qb::Separators::Thousands};

  explicit TSIForm(QWidget* owner = nullptr);

  // Shows `product` (number, name, unit, its sale price in `price`) and fills the price history.
  // While the dialog is shown the quantity becomes "1", selected and focused; a product preloaded
  // before showing leaves the quantity as the opener set it.
  void fillPriceHistory(const dbReference<Product>& product);

  void FormShow();  // opens the picker at once while selectProductButton is visible
  void selectProductButtonClick();
  void idKeyPress(QChar& key);  // Enter looks the number up (an empty number opens the picker)
  void gridSelectCell(int col, int row);  // a history row's price into `price`
  void YesActionExecute();
  void NoActionExecute();

  // The table the history grid shows.
  const qb::GridTable& history() const { return history_; }

  dbReference<Product> productRef;    // the chosen product; null until one is chosen
  dbReference<Customer> customerRef;  // whose history; null: every sale
  ProductPicker productPicker;

  QLabel* productID;
  TALEdit* id;
  TXiButton* selectProductButton;
  QLabel* Label8;
  TALEdit* name;
  QLabel* productUnit;
  TALEdit* unit;
  QLabel* Label61;
  TALEdit* customer;
  QLabel* Label4;
  qb::StringGrid* grid;
  QLabel* Label1;
  TALEdit* quantity;
  QLabel* Label45;
  TALEdit* price;
  QFrame* Panel1;
  QLabel* image;
  QAction* YesAction;
  QAction* NoAction;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  qb::GridTable history_;
  bool shown_ = false;
};

// The dialog for another subsystem's editor (WorkWindow::SaleLine, shell/services.h): filled from
// `entry`, shown modally over `owner`; on modal result 1 the chosen product and the typed numbers
// go back into `entry`. Gives the modal result.
int runSaleLineEntry(SaleLineEntry& entry, QWidget* owner);
// Registers runSaleLineEntry as WorkWindow::SaleLine (registerSaleWindows does).
void registerSaleLineDialog();
