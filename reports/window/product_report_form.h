#pragma once
// TProductReportForm ("貨品報表"): the movements of one product over a period as one of four
// reports (reports/product_report.h): in/out with the stock balance after each movement (F2),
// purchases (F3), sales with cost and profit (F4), stock corrections (F5). The product editor's
// 貨品報表 opens it for its product (WorkWindow::ProductReport); 選擇貨品 picks another through the
// product list. The grid is a view of the report's plain table: a title click sorts it (a total
// row staying last), print and export read the same cells. It only reads and commits after each
// report.

#include "engine286/reference.h"
#include "reports/product_report.h"
#include "reports/window/period_report_form.h"

class TALEdit;
struct Product;

class TProductReportForm : public TPeriodReportForm {
  Q_OBJECT
 public:
  explicit TProductReportForm(ShellContext& ctx, QWidget* owner = nullptr);

  void setReportProduct(dbReference<Product> product);
  void selectProductButtonClick();
  void inOutActionExecute();
  void poActionExecute();
  void soActionExecute();
  void stockActionExecute();

  dbReference<Product> reportProduct;

  TALEdit* product;
  TXiButton* selectProductButton;
  TXiButton* inOutButton;
  TXiButton* poButton;
  TXiButton* soButton;
  TXiButton* stockButton;
  QAction* inOutAction;
  QAction* poAction;
  QAction* soAction;
  QAction* stockAction;

 protected:
  QString printSubtitle() const override;

 private:
  void runReport(reports::ProductReportKind kind);
};

// Registers WorkWindow::ProductReport with the window factory.
void registerProductReportWindow(ShellContext& ctx);
