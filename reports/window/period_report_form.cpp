/*
 * Builds the shared frame of the period report windows. The constructor creates the actions, the
 * two-line top panel and the grid, but leaves the grid out of the layout. A subclass first fills
 * secondLine and adds panels, then calls finishLayout, which puts the grid below all of them.
 * showReportTable replaces `table` and repaints the grid. Print and export first copy the grid's
 * column widths into `table`, so what they output matches the widths on screen.
 */
#include "reports/window/period_report_form.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "controls/xi_button.h"
#include "platform/fonts.h"
#include "platform/modal_result.h"
#include "reports/window/period_picker.h"
#include "reports/window/report_window_parts.h"
#include "shell/grid_export.h"
#include "shell/print_preview_form.h"
#include "shell/services.h"
#include "shell/table_grid.h"

using namespace reports::window;

TPeriodReportForm::TPeriodReportForm(ShellContext& ctx, QWidget* owner, const char* objectName,
                                     const QString& caption, QString helpPage)
    : qb::Form(owner), ctx_(ctx), helpPage_(std::move(helpPage)) {
  setObjectName(objectName);
  setWindowTitle(caption);
  resize(800, 600);
  QFont f(qb::mingFamily());
  f.setPixelSize(16);
  setFont(f);
  outer_ = new QVBoxLayout(this);
  // The top panel and the grid sit flush against each other and the window edges.
  outer_->setContentsMargins(0, 0, 0, 0);
  outer_->setSpacing(0);

  helpAction = addKeyAction(QStringLiteral("說明 F1"), QKeySequence(Qt::Key_F1), [this] { helpActionExecute(); });
  // 輸出 and 列印 have no shortcut; they run only from their buttons.
  exportAction = addKeyAction(QStringLiteral("輸出"), QKeySequence(), [this] { exportActionExecute(); });
  exportAction->setToolTip(QStringLiteral("輸出資料"));
  printAction = addKeyAction(QStringLiteral("列印"), QKeySequence(), [this] { printActionExecute(); });
  printAction->setToolTip(QStringLiteral("列印輸出"));
  closeAction = addKeyAction(QStringLiteral("關閉 Esc"), QKeySequence(Qt::Key_Escape), [this] { closeActionExecute(); });

  top = new QWidget(this);
  top->setFixedHeight(73);
  auto* lines = new QVBoxLayout(top);
  lines->setContentsMargins(8, 4, 8, 4);
  firstLine_ = new QHBoxLayout;
  fromDate = datePicker(top);
  fromDate->setObjectName("fromDate");
  toDate = datePicker(top);
  toDate->setObjectName("toDate");
  firstLine_->addWidget(new QLabel(QStringLiteral("日期由:"), top));
  firstLine_->addWidget(fromDate);
  firstLine_->addWidget(new QLabel(QStringLiteral("至"), top));
  firstLine_->addWidget(toDate);
  // Records the slot after the date pickers, so addFirstLineButton inserts before the action
  // buttons. With four widgets before it, the first added button goes to 4, the next to 5, and
  // help moves along each time.
  actionsAt_ = firstLine_->count();
  helpButton = actionButton(top, firstLine_, helpAction, "helpButton");
  exportButton = actionButton(top, firstLine_, exportAction, "exportButton");
  printButton = actionButton(top, firstLine_, printAction, "printButton");
  closeButton = actionButton(top, firstLine_, closeAction, "closeButton");
  firstLine_->addStretch();
  secondLine = new QHBoxLayout;
  lines->addLayout(firstLine_);
  lines->addLayout(secondLine);
  outer_->addWidget(top);

  // The grid reads lastTextColumn through the lambda each time it draws, so the value set by
  // showReportTable takes effect without rebuilding the grid.
  grid = reportGrid(this, [this] { return lastTextColumn; });
  maximiseOnSmallScreen(*this);
}

TXiButton* TPeriodReportForm::addFirstLineButton(const QString& text, const char* name) {
  auto* b = new TXiButton(text, top);
  b->setObjectName(name);
  // The increment keeps added buttons in the order they were added.
  firstLine_->insertWidget(actionsAt_++, b);
  return b;
}

void TPeriodReportForm::addPanel(QWidget* panel) { outer_->addWidget(panel); }

void TPeriodReportForm::finishLayout() { outer_->addWidget(grid, 1); }

void TPeriodReportForm::showReportTable(qb::GridTable t, int lastText) {
  table = std::move(t);
  lastTextColumn = lastText;
  reports::window::showNewReport(*grid, table);
  // A repaint so the owner-drawn cells show the new table at once.
  grid->viewport()->update();
}

// Stamps keep the pickers' time of day, not only the date.
dbDateTime TPeriodReportForm::fromStamp() const { return stampOf(fromDate->dateTime()); }
dbDateTime TPeriodReportForm::toStamp() const { return stampOf(toDate->dateTime()); }

void TPeriodReportForm::setPeriod(const dbDateTime& from, const dbDateTime& to) {
  fromDate->setDateTime(toQDateTime(from));
  toDate->setDateTime(toQDateTime(to));
}

void TPeriodReportForm::setPeriod(const WorkWindowRequest& request) {
  // A negative end in the request keeps the picker's current value.
  setPeriod(request.periodFrom >= 0 ? dbDateTime(request.periodFrom) : fromStamp(),
            request.periodTo >= 0 ? dbDateTime(request.periodTo) : toStamp());
}

void TPeriodReportForm::printActionExecute() {
  // Column widths are taken from the grid so the printout follows what the user resized.
  takeColumnWidths(table, *grid);
  runPrintPreview(this, table, windowTitle(), printSubtitle(), periodSubtitle(*fromDate, *toDate), 150,
                  lastTextColumn, 700);
}

void TPeriodReportForm::exportActionExecute() {
  takeColumnWidths(table, *grid);
  exportGridToExcel(this, table);
}

void TPeriodReportForm::helpActionExecute() { openHelpPage(ctx_, helpPage_, this); }

void TPeriodReportForm::closeActionExecute() { setModalResult(qb::mrCancel); }
