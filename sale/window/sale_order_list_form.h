#pragma once
// TSOListForm ("銷售貨品列表"): the stored sales of a period with their totals (sale/sale_orders.h).
//
// Management mode (the main window's F3): adds a sale in the main sale screen, views and corrects
// one (the screen's view mode: customer, employee and remark), cancels and un-cancels one with
// every effect on stock, cost, the customer's spending and the cash on hand, prints and exports
// the list, and keeps the grid's column widths (grid code 1) when closed by its close action.
// Insert and cancel follow the employee's rights.
// History mode (F7 of the sale screens, `showHistory`): the action panel is hidden, the list shows
// one customer's sales that are not cancelled; only viewing (F3) works, and Enter or a double
// click on a sale closes the list with modal result 1.
//
// A refresh reads only: a sale with a line that cannot be read is listed with the lines that can,
// marked, and named in one message. A cancel or un-cancel that fails part-way is rolled back and
// its reason shown.

#include <QComboBox>
#include <QLabel>

#include "common/grid_table.h"
#include "controls/al_edit.h"
#include "controls/xi_button.h"
#include "shell/kit/list_form.h"


class TSOListForm : public qb::kit::ListForm {
  Q_OBJECT
 public:
  static constexpr int kGridCode = 1;

  explicit TSOListForm(ShellContext& ctx, QWidget* owner = nullptr);

  // History mode for one customer number (as typed on the sale screen).
  void showHistory(const QString& customerNumber);
  bool historyMode() const { return pickerMode(); }

  void loadGrid();
  void insertActionExecute() override;
  void updateActionExecute() override;
  void deleteActionExecute() override;  // cancel or un-cancel
  void searchButtonClick();

  // The table the grid shows, print prints and export writes.
  const qb::GridTable& table() const { return table_; }

  TXiButton* insertButton;
  TXiButton* updateButton;
  TXiButton* deleteButton;
  TXiButton* exportButton;
  TXiButton* printButton;
  TXiButton* helpButton;
  TXiButton* closeButton;
  QDateEdit* fromDate;
  QDateEdit* toDate;
  TALEdit* id;
  TALEdit* customer;
  TALEdit* remark;
  QComboBox* cancel;
  TXiButton* searchButton;
  QLabel* StatusBar1;

 protected:
  // The period and the totals of the listed sales.
  QString printSubtitle() const override;
  // Without the title row.
  GridExportVariant exportVariant() const override;

 private:
  void drawCell(QPainter& p, int col, int row, const QRect& rect, int state);

  qb::kit::DateRange period_;
  qb::GridTable table_;
};
