#pragma once
// TPriceListForm ("貨品價格列表"): products with their average cost, sale price, profit and stock
// values under a category and four ranges (average cost, sale price, stock, profit per unit),
// where the sale prices of the chosen rows change by one signed amount (更改 F3). The settings
// window opens it with 更改貨品價格.
//
// The window commits on its own after every fill and every price change, and never closes with
// modal result 1 (Esc and the close box give 2), so its opener's rollback undoes none of its work.
// Rows are chosen several at a time: a control-click toggles one, 全選 Ctrl-A takes them all. A
// change that would take any chosen price below zero or beyond a real4 changes nothing and names
// the first such product. A range with a text that is not a number is refused ("範圍必須是數值.").
//
// The grid shows the plain table its rules fill (catalogue/price_list.h); print (the status text
// as third title) and export (10 columns, titles in row 1) read that table.

#include <QComboBox>
#include <QLabel>

#include "catalogue/price_list.h"
#include "common/grid_table.h"
#include "controls/al_edit.h"
#include "controls/xi_button.h"
#include "platform/form.h"
#include "platform/string_grid.h"

struct ShellContext;
class QAction;

class TPriceListForm : public qb::Form {
  Q_OBJECT
 public:
  explicit TPriceListForm(ShellContext& ctx, QWidget* owner = nullptr);

  // Fills the grid from the filters and commits; false (grid as it was) after a refused range.
  bool loadGrid();
  const qb::GridTable& table() const { return table_; }
  QString statusText() const { return statusPanel->text(); }

  void searchButtonClick();
  void categoryChange();
  void updateActionExecute();
  void selectAllActionExecute();
  void printActionExecute();
  void exportActionExecute();
  void helpActionExecute();
  void closeActionExecute();

  QAction* updateAction;
  QAction* exportAction;
  QAction* printAction;
  QAction* helpAction;
  QAction* closeAction;
  QAction* selectAllAction;
  TALEdit* updatePrice;
  TXiButton* updateButton;
  QComboBox* category;
  TXiButton* insertButton;  // 全選
  TALEdit* purchaseFrom;
  TALEdit* purchaseTo;
  TALEdit* saleFrom;
  TALEdit* saleTo;
  TALEdit* quantityFrom;
  TALEdit* quantityTo;
  TALEdit* profitFrom;
  TALEdit* profitTo;
  TXiButton* searchButton;
  qb::StringGrid* grid;
  QLabel* statusPanel;

 private:
  catalogue::PriceListFilter filter() const;
  std::vector<oid_t> selectedProducts() const;
  void gridDrawCell(QPainter& p, int col, int row, const QRect& rect, int state);
  void refuseAmount(const QString& message);

  ShellContext& ctx_;
  qb::GridTable table_;
};
