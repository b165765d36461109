#pragma once
// TNoSaleForm ("滯銷報表選項"): the options of the slow-moving goods report: the date after which
// the products were not sold, a product category ("所有" or one category) and whether only
// products in stock are listed. 確定 F10 closes it with modal result 1, 取消 Esc with 2.

#include <QDateTimeEdit>

#include "platform/form.h"
#include "reports/report_builders.h"

class QAction;
class QCheckBox;
class QComboBox;
class TXiButton;

class TNoSaleForm : public qb::Form {
  Q_OBJECT
 public:
  explicit TNoSaleForm(QWidget* owner = nullptr);

  // The options as chosen.
  reports::SlowMovingOptions options() const;

  void YesActionExecute();
  void NoActionExecute();

  QDateTimeEdit* transDate;
  QComboBox* category;
  QCheckBox* showStockOnly;
  TXiButton* YesButton;
  TXiButton* NoButton;
  QAction* YesAction;
  QAction* NoAction;
};
