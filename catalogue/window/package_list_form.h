#pragma once
// TPackageListForm ("套餐列表"): the packages (set meals) with their item totals, where packages
// are added, changed and deleted through the package editor (TPackageForm).
//
// The list commits or rolls back around each change itself: an add or change commits after a
// save and rolls back after a cancel (which also takes back the items and categories the editor
// wrote), and only then fills the grid again, so a cancelled edit never shows what the rollback
// undid. A deletion takes the package's items with it and commits at once.
//
// The name filter (Enter) lists the packages whose name holds the text, for sale or not; without
// a filter the "可銷售" box decides. The grid shows the plain table its rules fill; each row knows
// its package. Enter on a package row closes the list (modal result 1).

#include <QCheckBox>

#include "common/grid_table.h"
#include "controls/al_edit.h"
#include "controls/xi_button.h"
#include "engine286/reference.h"
#include "shell/kit/list_form.h"

struct Package;

class TPackageListForm : public qb::kit::ListForm {
  Q_OBJECT
 public:
  explicit TPackageListForm(ShellContext& ctx, QWidget* owner = nullptr);

  void loadGrid();
  // The table the grid shows.
  const qb::GridTable& table() const { return table_; }
  // The package of the selected row; null when no package row is selected.
  dbReference<Package> selectedPackage() const;

  void insertActionExecute() override;
  void updateActionExecute() override;
  void deleteActionExecute() override;
  void insertButtonClick() { insertActionExecute(); }
  void updateButtonClick() { updateActionExecute(); }
  void deleteButtonClick() { deleteActionExecute(); }
  void gridKeyPress() override;  // Enter in the grid
  void nameKeyPress(QChar& key);
  void canSaleClick();

  TXiButton* insertButton;
  TXiButton* updateButton;
  TXiButton* deleteButton;
  TXiButton* closeButton;
  TALEdit* name;
  QCheckBox* canSale;

 private:
  // Shows the editor for a new package (`ref` null) or a stored one until the package is stored
  // or the editor cancelled; with the editor gone, commits or rolls back, then fills the grid.
  void editPackage(dbReference<Package> ref);

  qb::GridTable table_;
};
