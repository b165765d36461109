#pragma once
// TPackageForm ("套餐設定"): the editor of one package (set meal): its items, each a product with
// its own quantity and price chosen in the sale-line dialog (the sale subsystem's, opened through
// the window factory as WorkWindow::SaleLine; until it is registered "加" and "改" say it is not
// available), its name, category, hot or cold grid and sale flag. It also keeps the package
// categories (add, rename, delete).
//
// Items are written at once into the open transaction ("加" inserts, "改" stores, "減" removes);
// the editor never commits or rolls back. The package list opens it:
//   TPackageForm editor(ctx, this);
//   editor.showPackage(ref);                       // changing a stored package
//   while (editor.execute() == qb::mrOk) {
//     ... the name checked against the other packages ("名稱已存在": continue) ...
//     editor.storePackage(record); ... insert or store ...; break;
//   }
//   then, with the editor gone, commit after a save and roll back otherwise.
// The package's `items` are written from the editor's rows by storePackage, for a new and a
// stored package alike; a stored package keeps its items as they are until then.
//
// The totals are summed from the item records after every add, change and delete. A rollback of
// the open transaction while the editor is open (another window's, or an exception's) closes it
// as cancelled: execute() gives qb::mrCancel and the rows are never shown again.
//
// Every "加" uses the same product picker (all products, not only stock ones), made on the
// first "加" and kept until the editor goes.

#include <QCheckBox>
#include <QComboBox>
#include <vector>

#include "controls/al_edit.h"
#include "controls/xi_button.h"
#include "engine286/reference.h"
#include "model/vexal_buffer.h"
#include "platform/form.h"
#include "platform/string_grid.h"
#include "common/grid_table.h"
#include "shell/shell_context.h"

class QAction;
class TProductListForm;
struct SaleLineEntry;
struct Package;
struct PackageCategory;
struct PackageItem;

class TPackageForm : public qb::Form {
  Q_OBJECT
 public:
  explicit TPackageForm(ShellContext& ctx, QWidget* owner = nullptr);
  ~TPackageForm() override;

  // Shows the window modally; qb::mrCancel when the transaction was rolled back meanwhile.
  int execute();
  bool rolledBack() const { return rolledBack_; }

  // A stored package into the window (sets editedPackage).
  void showPackage(dbReference<Package> package);
  // The window into the record: name (kept in textBuffer), sale flag, hot flag, category and the
  // items of the rows in their order. Returns true.
  bool storePackage(Package& record);

  // The items of the rows, from the top.
  std::vector<dbReference<PackageItem>> items() const;
  // The category at the chosen position; null when none is chosen.
  dbReference<PackageCategory> chosenCategory() const;
  // The table the grid shows (one row per item; the row's record id is the item).
  const qb::GridTable& table() const { return table_; }
  TProductListForm* productPicker() const { return productPicker_; }

  void YesActionExecute();
  void NoActionExecute();
  void helpActionExecute();
  void insertItemButtonClick();
  void updateItemButtonClick();
  void deleteItemButtonClick();
  void addCatClick();
  void editCatClick();
  void deleteCatClick();

  dbReference<Package> editedPackage;  // the stored package being changed; null for a new one
  vexalBuffer textBuffer;

  qb::StringGrid* grid;
  TXiButton* insertItemButton;
  TXiButton* updateItemButton;
  TXiButton* deleteItemButton;
  QComboBox* category;
  TXiButton* addCat;
  TXiButton* editCat;
  TXiButton* deleteCat;
  TALEdit* name;
  QComboBox* isHot;
  TALEdit* totalCount;
  TALEdit* totalAmount;
  QCheckBox* canSale;
  TXiButton* yesButton;
  TXiButton* noButton;
  QAction* YesAction;
  QAction* NoAction;
  QAction* helpAction;

 private:
  void fillCategories();
  void showItems();
  // The sale-line dialog (WorkWindow::SaleLine) for one item; its modal result.
  int runItemDialog(SaleLineEntry& line);
  // The dialog's quantity and price as real4 values; a message and false when one is no number
  // a real4 holds.
  bool readItem(const SaleLineEntry& line, float& quantity, float& price);

  ShellContext& ctx_;
  qb::GridTable table_;
  TProductListForm* productPicker_ = nullptr;  // a child of the editor
  int rollbackListener_ = 0;
  bool rolledBack_ = false;
};
