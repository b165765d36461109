#pragma once
// TSOListForm ("銷售貨品列表"): the stored sales of a period with their totals (sale/sale_orders.h).
//
// Management mode (the main window's F3): adds a sale in the main sale screen, views and corrects
// one (the screen's view mode: customer, employee and remark), cancels and un-cancels one with
// every effect on stock, cost, the customer's spending and the cash on hand, prints and exports
// the list, and keeps the grid's column widths (grid code 1) when closed by its close action.
// History mode (F7 of the sale screens, `showHistory`): the action panel is hidden, the list shows
// one customer's sales that are not cancelled; only viewing (F3) works, and Enter or a double
// click on a sale closes the list with modal result 1.
//
// A refresh reads only: a sale with a line that cannot be read is listed with the lines that can,
// marked, and named in one message. A cancel or un-cancel that fails part-way is rolled back and
// its reason shown.

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>

#include "controls/al_edit.h"
#include "controls/xi_button.h"
#include "platform/form.h"
#include "platform/string_grid.h"
#include "shell/rules/grid_table.h"
#include "shell/rules/rights.h"
#include "shell/shell_context.h"

class QAction;

class TSOListForm : public qb::Form {
  Q_OBJECT
 public:
  static constexpr int kGridCode = 1;

  explicit TSOListForm(ShellContext& ctx, QWidget* owner = nullptr);

  // Management mode: insert and cancel by the employee's rights.
  void applyRights(const rights::ListRights& r);
  // History mode for one customer number (as typed on the sale screen).
  void showHistory(const QString& customerNumber);
  bool historyMode() const { return actionPanel->isHidden(); }

  void loadGrid();
  void insertActionExecute();
  void updateActionExecute();
  void deleteActionExecute();  // cancel or un-cancel
  void printActionExecute();
  void exportActionExecute();
  void closeActionExecute();
  void helpActionExecute();
  void searchButtonClick();
  void gridDblClick(int col, int row);
  void gridKeyPress();  // Enter in the grid

  // The table the grid shows, print prints and export writes.
  const qb::GridTable& table() const { return table_; }

  QWidget* actionPanel;
  TXiButton* insertButton;
  TXiButton* updateButton;
  TXiButton* deleteButton;
  TXiButton* exportButton;
  TXiButton* printButton;
  TXiButton* helpButton;
  TXiButton* closeButton;
  QAction* insertAction;
  QAction* updateAction;
  QAction* deleteAction;
  QAction* exportAction;
  QAction* printAction;
  QAction* closeAction;
  QAction* helpAction;
  QDateEdit* fromDate;
  QDateEdit* toDate;
  TALEdit* id;
  TALEdit* customer;
  TALEdit* remark;
  QComboBox* cancel;
  TXiButton* searchButton;
  qb::StringGrid* grid;
  QLabel* StatusBar1;

 private:
  // The sale of the selected row; 0 after "沒有選擇資料.".
  std::uint32_t chosenOrder();
  void takeWidths();
  void drawCell(QPainter& p, int col, int row, const QRect& rect, int state);

  ShellContext& ctx_;
  qb::GridTable table_;
};
