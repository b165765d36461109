#pragma once
// TCashListForm ("現金管理列表"): the cash book of a period of whole days, oldest first, filtered
// by a remark it contains, with the cash in the drawer now (現金結餘); adds, changes and deletes
// entries through TCashForm, each moving the cash and kicking the drawer before its commit;
// prints the list. Ctrl+R sets the cash to zero (with the update right only), leaving an entry of
// minus the cash it held and without a kick. F5 does nothing: the cash book has no export.

#include <QLabel>
#include <QPushButton>

#include "common/grid_table.h"
#include "controls/al_edit.h"
#include "reports/cash_book.h"
#include "shell/kit/list_form.h"


class TCashListForm : public qb::kit::ListForm {
  Q_OBJECT
 public:
  static constexpr int kGridCode = 11;

  explicit TCashListForm(ShellContext& ctx, QWidget* owner = nullptr);

  void applyRights(const rights::ListRights& r) override;
  // The search; shows the rows and the cash in the drawer, then commits.
  void loadGrid();
  // The entry of the selected data row, or null.
  dbReference<Cash> selectedEntry() const;

  void insertActionExecute() override;
  void updateActionExecute() override;
  void deleteActionExecute() override;
  void exportActionExecute() override {}  // the cash book has no export
  void resetActionExecute();
  void searchButtonClick();
  void gridDblClick(int col, int row) override;
  void gridKeyPress() override {}

  QAction* resetAction;  // Ctrl+R, no button
  QDateEdit* fromDate;
  QDateEdit* toDate;
  TALEdit* remark;
  QPushButton* searchButton;
  QLabel* balance;
  // What the grid shows and prints.
  qb::GridTable table;

 private:
  void showBalance();

  qb::kit::DateRange period_;
};

// Registers WorkWindow::CashBook.
void registerCashBookWindow(ShellContext& ctx);
