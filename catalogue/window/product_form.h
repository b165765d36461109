#pragma once
// TProductForm ("貨品表格"): the editor of one product: number, name, unit, category, prices,
// stock fields, sale-screen position, ticket printer and description. It also keeps the product
// categories and the units (the kit's category buttons), lets the user rename the captions of the
// number and unit labels, and opens the product report of a stored product.
//
// A new product is stored by addProduct (the product list) or enterProduct (the purchase-order
// editor's unknown code, through productWindows() of shell/services.h); a change is stored by
// its opener. How the product list uses it:
//   TProductForm editor(ctx, this);
//   editor.productID->setText(caption); editor.productUnit->setText(caption);   // from Setting
//   // adding: optionally editor.category->setCurrentIndex(i); editor.categoryChange();
//   //         (the category's automatic number), editor.id->setText(scanned number);
//   //         then editor.addProduct(this)
//   // changing: editor.noStock->setEnabled(false); editor.editedProductRef = ref;
//   //         editor.showProduct(stored); totalQuantity and initStock disabled; the editor loop
//   //         (shell/kit/editor_loop.h) refuses a taken number, storeProduct fills a copy of the
//   //         stored product and catalogue::updateProduct stores it
//   then commit after a save and roll back otherwise: categories and units the editor added,
//   changed or removed are written at once into the open transaction.
//
// Save and storeProduct refuse (message, false, nothing copied; save keeps the window open) a
// purchase cost, sale price, minimum, opening or current stock that is not a number or beyond its
// field's limit (common/typed_number.h). A disabled stock field is not read: the record keeps
// what it holds (a change of a product with stock 2.345 keeps 2.345). Save also refuses a name,
// number or description that holds a character that cannot be stored ("「X」不能儲存.", that
// field taking the focus), so the editor loop never converts such a text; a caption typed for a
// label is asked for again after the same refusal.
//
// The category and unit buttons: a "no", a refused deletion or a cancelled dialog leave the
// chosen category (and the automatic number) as they were; only a removal moves the choice to
// the first item (shell/kit/category_buttons.h). Both lists give the record chosen, whatever its
// place; a rollback of the open transaction (the exception box) fills them again, the chosen
// category and unit kept while they exist.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <optional>

#include "controls/al_edit.h"
#include "controls/xi_button.h"
#include "engine286/reference.h"
#include "model/product.h"
#include "model/vexal_buffer.h"
#include "platform/form.h"
#include "shell/kit/name_lists.h"
#include "shell/services.h"
#include "shell/shell_context.h"

struct ProductCategory;
struct Unit;

class TProductForm : public qb::Form, public NewProductEditor {
  Q_OBJECT
 public:
  explicit TProductForm(ShellContext& ctx, QWidget* owner = nullptr);

  void showProduct(const Product& p);
  bool storeProduct(Product& p);
  // Shows the editor until a new product is stored (true) or the editor is closed (false). A
  // number another product holds is refused with "貨品編號已存在." over `messageOwner` and the
  // editor shows again; a product of a free number goes in through catalogue::insertProduct (the
  // chosen category counts it) in the open transaction, which the caller commits or rolls back.
  bool addProduct(QWidget* messageOwner);
  // The purchase-order editor's unknown code (NewProductEditor, shell/services.h): the editor
  // shown for a new product numbered and named `code` (the chosen category's automatic number
  // first, when a category is chosen), without opening stock, until a product of a free number
  // is inserted (true) or the editor is closed (false).
  bool enterProduct(const QString& code) override;
  // Writes the chosen category's automatic number (prefix + count) into `id`, and into an
  // empty `name`, while a product is being added.
  void categoryChange();

  // The chosen category / unit (null when none is chosen, or it no longer exists).
  dbReference<ProductCategory> chosenCategory();
  dbReference<Unit> chosenUnit();

  void saveActionExecute();
  void cancelActionExecute();
  void helpActionExecute();
  void addCatClick();
  void editCatClick();
  void deleteCatClick();
  void addUnitClick();
  void editUnitClick();
  void deleteUnitClick();
  void productUnitDblClick(QLabel* label);
  void reportButtonClick();
  void noStockClick();

  // Set by showProduct: a stored product is shown (no automatic numbers).
  bool editing() const { return editing_; }
  dbReference<Product> editedProductRef;  // the product being changed; null while adding
  bool categoriesChanged = false;
  bool captionsChanged = false;
  vexalBuffer textBuffer;

  QComboBox* category;
  TXiButton* addCat;
  TXiButton* editCat;
  TXiButton* deleteCat;
  QLabel* productUnit;  // caption of the unit label (Setting.productUnit)
  QComboBox* unit;
  TXiButton* addUnit;
  TXiButton* editUnit;
  TXiButton* deleteUnit;
  TALEdit* name;
  QLabel* productID;  // caption of the number label (Setting.productID)
  TALEdit* id;
  QCheckBox* canSale;
  TALEdit* salePrice;
  TALEdit* purchasePrice;
  QComboBox* isHot;
  QComboBox* printer;
  QCheckBox* noStock;
  QWidget* stockPanel;
  TALEdit* initStock;
  TALEdit* bound;
  TALEdit* totalQuantity;
  QPlainTextEdit* description;
  TXiButton* saveButton;
  TXiButton* uCancel;
  TXiButton* helpButton;
  TXiButton* reportButton;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The typed numbers of the enabled fields, or nothing after saying which is wrong and why.
  struct TypedNumbers {
    std::optional<real4> purchasePrice, salePrice, bound, initStock, totalQuantity;
  };
  std::optional<TypedNumbers> typedNumbers();
  void fillCategories();
  void fillUnits();

  ShellContext& ctx_;
  bool editing_ = false;
  qb::kit::RollbackRefill rollbackRefill_;
};
