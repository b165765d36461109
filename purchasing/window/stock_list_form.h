#pragma once
// TStockListForm ("存貨更正列表"): the stock corrections of a period of whole days (00:00:00 of
// the first day to 23:59:59 of the last), filtered by product number or name (a name replaces the
// number), newest first; adds and deletes corrections, prints and exports the list.
//
// The grid shows the plain table of the list's rules (purchasing/stock_corrections.h) after the
// hidden record-id column it has always had; its rows map to the corrections, and print and export
// read the table.

#include <QPushButton>

#include "controls/al_edit.h"
#include "shell/kit/list_form.h"

class QLabel;

class TStockListForm : public qb::kit::ListForm {
  Q_OBJECT
 public:
  static constexpr int kGridCode = 4;

  explicit TStockListForm(ShellContext& ctx, QWidget* owner = nullptr);

  void loadGrid();

  void insertActionExecute() override;
  void deleteActionExecute() override;
  void searchButtonClick();

  QDateEdit* fromDate;
  QDateEdit* toDate;
  QLabel* productID;
  TALEdit* id;
  TALEdit* name;
  QPushButton* searchButton;
  // What the grid shows; its rows map to the corrections.
  qb::GridTable table;

 private:
  qb::kit::DateRange period_;
};
