#pragma once
// A stand-in for the sale-line dialog (TSIForm) while it is not yet in the program: it chooses a
// product through the opener's picker and takes a quantity and a unit price, with the members the
// package editor uses. It stores nothing.

#include <QLabel>
#include <functional>

#include "controls/al_edit.h"
#include "controls/xi_button.h"
#include "engine286/reference.h"
#include "platform/form.h"

struct Product;

class TPackageItemStandIn : public qb::Form {
  Q_OBJECT
 public:
  using ProductPicker = std::function<dbReference<Product>(QWidget* owner)>;

  explicit TPackageItemStandIn(QWidget* owner = nullptr);

  // Shows the product's number, name, unit and sale price.
  void fillPriceHistory(const dbReference<Product>& product);
  void selectProductButtonClick();
  void YesActionExecute();
  void NoActionExecute();

  dbReference<Product> productRef;
  ProductPicker productPicker;

  QLabel* productID;
  TALEdit* id;
  TXiButton* selectProductButton;
  TALEdit* name;
  QLabel* productUnit;
  TALEdit* unit;
  TALEdit* quantity;
  TALEdit* price;

 protected:
  void showEvent(QShowEvent* event) override;
};
