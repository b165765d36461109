#pragma once
// TStockForm ("存貨更正資料表格"): the editor of one stock correction: the product (by its number,
// or chosen in the product list showing stock products only), the date, the signed change and a
// remark. Save (F4) gives modal result 1 once a product is chosen, the change is a number and the
// remark can be stored ("「X」不能儲存." naming the character otherwise, the editor staying open);
// cancel (Esc) gives 2. The opener stores the correction (correctStock below).
//
// The product shown is always the product corrected: a number typed into `id` that names no stock
// product clears the choice and its fields, and saving with a number typed but not entered looks
// it up first.

#include <QDateEdit>
#include <QDateTime>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <string>

#include "controls/al_edit.h"
#include "engine286/reference.h"
#include "model/product.h"
#include "model/stock.h"
#include "platform/form.h"
#include "shell/shell_context.h"

class TStockForm : public qb::Form {
  Q_OBJECT
 public:
  explicit TStockForm(ShellContext& ctx, QWidget* owner = nullptr);

  void showProduct(const Product& p);
  // Fills the correction from the window: product, date (the chosen day at the time of day the
  // editor was built), change, remark (kept alive by the editor) and the logged-in employee.
  bool storeStock(Stock& s);

  void saveActionExecute();
  void cancelActionExecute();
  void helpActionExecute();
  void selectProductButtonClick();
  void idKeyPress();  // Enter in `id`

  dbReference<Product> chosenProduct;

  QLabel* productID;
  QLabel* productUnit;
  QLabel* costLabel;
  TALEdit* id;
  QPushButton* selectProductButton;
  QDateEdit* transDate;
  TALEdit* name;
  TALEdit* unit;
  TALEdit* quantity;
  TALEdit* averagePrice;
  TALEdit* change;
  QPlainTextEdit* remark;
  TALEdit* employee;
  QPushButton* uSave;
  QPushButton* uCancel;
  QPushButton* helpButton;

 private:
  void choose(const dbReference<Product>& ref);
  void clearChoice();
  // The text typed into `id` differs from the chosen product's number.
  bool idTextChanged() const;

  ShellContext& ctx_;
  QTime createdAt_;
  std::string textBuffer_;
};

// The product list's stock button: the editor for that product (its number fixed, a non-stock
// product accepted, the design captions kept); a saved correction is stored and committed. True
// when one was stored.
bool correctProductStock(ShellContext& ctx, const dbReference<Product>& product, QWidget* owner);

// Shows the editor until it is saved or cancelled and stores a saved correction (not committed).
bool runStockCorrection(ShellContext& ctx, TStockForm& editor);

// The logged-in employee's name for the editor's employee field (empty while nobody is logged in).
QString currentEmployeeName();
