#pragma once
// TPIForm ("採購貨品"): the dialog of one purchase line: the product (from the product picker or
// by its number), the unit price, the ordered quantity and the quantity received into stock. It
// writes nothing: F4 checks the fields and gives modal result 1, Esc gives 2; the purchase-order
// editor reads chosenProduct and the three number fields (by kPriceField, kReceivedField and
// kOrderedField).
//
// Opener's contract: set the captions of productID and productUnit and hand over productPicker
// (the dialog shows it, never builds or deletes it). To change a line: showProduct(), hide
// selectProductButton, disable id and ordered, fill price, ordered and quantity.
//
// The product chosen is always the one the number field names: a number entered (or typed and
// confirmed by F4) that finds no product clears the choice and its fields. Numbers lie within
// the limits of their fields (common/typed_number.h); an empty text or one with a thousands
// separator is no number.

#include <QLabel>
#include <QPushButton>

#include "common/typed_number.h"
#include "controls/al_edit.h"
#include "engine286/reference.h"
#include "model/product.h"
#include "platform/form.h"
#include "shell/shell_context.h"

class QAction;
class ProductPicker;

class TPIForm : public qb::Form {
  Q_OBJECT
 public:
  // The three numbers, as a purchase line stores them (real4).
  static constexpr qb::NumberField kPriceField{qb::NumberKind::Amount, "單價", "單價必須是數值."};
  static constexpr qb::NumberField kReceivedField{qb::NumberKind::Quantity, "存入數量", "數量必須是數值."};
  static constexpr qb::NumberField kOrderedField{qb::NumberKind::Quantity, "採購數量", "數量必須是數值."};

  explicit TPIForm(ShellContext& ctx, QWidget* owner = nullptr);

  void showProduct(const dbReference<Product>& product);

  void FormShow();  // a new line: the picker opens at once
  void selectProductButtonClick();
  void idKeyPress();       // Enter in `id`
  void orderedKeyPress();  // Enter in `ordered`
  void priceKeyPress(TALEdit* field);  // Enter in `price` or `quantity`
  void quantityKeyDown();  // Up in `quantity`
  void YesActionExecute();
  void NoActionExecute();

  ProductPicker* productPicker = nullptr;
  dbReference<Product> chosenProduct;

  QPushButton* selectProductButton;
  QLabel* productID;
  TALEdit* id;
  TALEdit* name;
  QLabel* productUnit;
  TALEdit* unit;
  TALEdit* price;
  TALEdit* ordered;
  TALEdit* quantity;
  QAction* YesAction;
  QAction* NoAction;
  QPushButton* BitBtn2;
  QPushButton* BitBtn3;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void clearChoice();
  bool idTextChanged() const;
  // A number check: message, focus on `focus` and false when it fails.
  bool fail(const QString& message, TALEdit* focus);

  ShellContext& ctx_;
};
