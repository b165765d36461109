#pragma once
// TPOListForm ("採購貨品列表"): the purchase orders of a period of whole days (00:00:00 of the
// first to 23:59:59 of the last), filtered by number, remark and state, newest first. Adds and
// changes orders through the order editor, cancels and restores them (their received goods leave
// and re-enter stock), prints and exports the list. A new order is proposed the first free number
// from the next purchase number of the settings (purchasing::newOrderNumber); when no number is
// left from there on, the list says so, with what the owner does about it, and opens no editor.
//
// The grid shows the plain table of the list's rules (purchasing/purchase_order_list.h); print
// and export read that table. The stored widths of grid code 3 count the hidden object-id column
// first: table column c is stored column c + 1.

#include <QComboBox>
#include <QPushButton>
#include <cstdint>
#include <optional>

#include "common/grid_table.h"
#include "controls/al_edit.h"
#include "engine286/reference.h"
#include "shell/kit/filters.h"
#include "shell/kit/list_form.h"

class QStatusBar;
struct PurchaseOrder;

class TPOListForm : public qb::kit::ListForm {
  Q_OBJECT
 public:
  static constexpr int kGridCode = 3;

  explicit TPOListForm(ShellContext& ctx, QWidget* owner = nullptr);

  void loadGrid();
  // The order of the top row of the grid's selection, or a null reference.
  dbReference<PurchaseOrder> selectedOrder() const;

  void insertActionExecute() override;
  void updateActionExecute() override;
  void deleteActionExecute() override;
  void searchButtonClick();

  QDateEdit* fromDate;
  QDateEdit* toDate;
  TALEdit* id;
  TALEdit* remark;
  QComboBox* cancel;  // 所有, 未注銷, 已注銷, 未存入
  QPushButton* searchButton;
  QStatusBar* StatusBar1;
  // What the grid shows; its rows map to the orders.
  qb::GridTable table;

 protected:
  QString printSubtitle() const override;

 private:
  void showGrid();
  // "採購編號已存在" when an order other than `self` has the number.
  std::optional<QString> numberRefusal(std::optional<std::int32_t> number,
                                       const dbReference<PurchaseOrder>& self) const;

  qb::kit::DateRange period_;
};
