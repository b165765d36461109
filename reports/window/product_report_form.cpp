/*
 * Builds the product report window on the period frame. The F2–F5 actions each build one kind of
 * product report for the period and the chosen product and show it in a grid sortable by title.
 * reportProduct holds the product, set from the request when the window opens or from the picker;
 * the edit only shows its name. Each report's caption becomes the window title, which is also the
 * print title.
 */
#include "reports/window/product_report_form.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>

#include "controls/al_edit.h"
#include "controls/xi_button.h"
#include "platform/cp950.h"
#include "platform/modal_result.h"
#include "reports/product_report.h"
#include "reports/window/period_picker.h"
#include "reports/window/report_window_parts.h"
#include "shell/number_format.h"
#include "shell/services.h"
#include "shell/table_grid.h"

TProductReportForm::TProductReportForm(ShellContext& ctx, QWidget* owner)
    : TPeriodReportForm(ctx, owner, "ProductReportForm", QStringLiteral("貨品報表"),
                        QStringLiteral("\\help\\productReport.htm")) {
  // The actions come first; the buttons made below take their captions and triggers from them.
  inOutAction = addKeyAction(QStringLiteral("進銷存表 F2"), QKeySequence(Qt::Key_F2), [this] { inOutActionExecute(); });
  inOutAction->setToolTip(QStringLiteral("貨品進銷報表"));
  poAction = addKeyAction(QStringLiteral("採購報表 F3"), QKeySequence(Qt::Key_F3), [this] { poActionExecute(); });
  poAction->setToolTip(QStringLiteral("貨品採購報表"));
  soAction = addKeyAction(QStringLiteral("銷售報表 F4"), QKeySequence(Qt::Key_F4), [this] { soActionExecute(); });
  soAction->setToolTip(QStringLiteral("貨品銷售報表"));
  stockAction = addKeyAction(QStringLiteral("更正報表 F5"), QKeySequence(Qt::Key_F5), [this] { stockActionExecute(); });

  product = new TALEdit(top);
  product->setObjectName("product");
  product->setFixedWidth(561);
  selectProductButton = new TXiButton(QStringLiteral("選擇貨品"), top);
  selectProductButton->setObjectName("selectProductButton");
  connect(selectProductButton, &TXiButton::clicked, this, [this] { selectProductButtonClick(); });
  secondLine->addWidget(new QLabel(QStringLiteral("貨品:"), top));
  secondLine->addWidget(product);
  secondLine->addWidget(selectProductButton);
  secondLine->addStretch();

  auto* reportPanel = new QWidget(this);
  auto* buttons = new QHBoxLayout(reportPanel);
  buttons->setContentsMargins(8, 2, 8, 2);
  using reports::window::actionButton;
  inOutButton = actionButton(reportPanel, buttons, inOutAction, "inOutButton");
  poButton = actionButton(reportPanel, buttons, poAction, "poButton");
  soButton = actionButton(reportPanel, buttons, soAction, "soButton");
  stockButton = actionButton(reportPanel, buttons, stockAction, "stockButton");
  for (TXiButton* b : {inOutButton, poButton, soButton, stockButton}) b->setFixedWidth(130);
  buttons->addStretch();
  // The report buttons sit in their own panel between the top panel and the grid.
  addPanel(reportPanel);

  grid->setTitleSort(true);
  // Title clicks sort through `table` as well as the grid.
  sortTableOnTitleClick(*grid, table);
  // Called after addPanel so the grid stays below the report buttons.
  finishLayout();

  // From 00:00:00 thirty days before today to now.
  const dbDateTime now = dbDateTime::now();
  // A `now` at 15:20 gives a start thirty days earlier at 00:00, with the end at now.
  QDateTime from = reports::window::toQDateTime(now).addDays(-30);
  from.setTime(QTime(0, 0));
  setPeriod(reports::window::stampOf(from), now);
}

void TProductReportForm::setReportProduct(dbReference<Product> p) {
  reportProduct = p;
  // A null product is stored but leaves the edit's text unchanged, so a window opened without a
  // product shows a blank field.
  if (p.isNull()) return;
  product->setText(qb::fromCp950(reports::productReportName(p)));
}

void TProductReportForm::selectProductButtonClick() {
  const dbReference<Product> chosen = pickOneProduct(this, false);
  // Cancelling the picker (a null result) keeps the current product.
  if (!chosen.isNull()) setReportProduct(chosen);
}

void TProductReportForm::runReport(reports::ProductReportKind kind) {
  // A negative priceDecimals falls back to 2 decimals.
  const reports::ReportInput in{{fromStamp(), toStamp()}, priceDecimals < 0 ? 2 : priceDecimals};
  reports::Report r = reports::buildProductReport(kind, in, reportProduct);
  // The window title changes to the report's caption, so print and export follow the last report
  // built.
  setWindowTitle(QString::fromStdString(r.caption));
  showReportTable(std::move(r.table), r.lastTextColumn);
  // The commit happens only when the built report asks for it.
  if (r.commit) ctx_.commit();
}

void TProductReportForm::inOutActionExecute() { runReport(reports::ProductReportKind::InOut); }
void TProductReportForm::poActionExecute() { runReport(reports::ProductReportKind::Purchases); }
void TProductReportForm::soActionExecute() { runReport(reports::ProductReportKind::Sales); }
void TProductReportForm::stockActionExecute() { runReport(reports::ProductReportKind::Corrections); }

QString TProductReportForm::printSubtitle() const { return product->text(); }

void registerProductReportWindow(ShellContext& ctx) {
  registerWorkWindow(WorkWindow::ProductReport, [&ctx](const WorkWindowRequest& request, QWidget* owner) {
    TProductReportForm form(ctx, owner);
    // The request's product id is used as is; a null reference opens the window without a product.
    form.setReportProduct(dbReference<Product>(request.product));
    return form.showModal();
  });
}
