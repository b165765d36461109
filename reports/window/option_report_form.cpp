#include "reports/window/option_report_form.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "controls/xi_button.h"
#include "platform/cp950.h"
#include "platform/fonts.h"
#include "platform/modal_result.h"
#include "reports/option_report.h"
#include "reports/window/period_picker.h"
#include "shell/grid_export.h"
#include "shell/print_preview_form.h"
#include "shell/services.h"
#include "shell/table_grid.h"

using reports::window::datePicker;
using reports::window::stampOf;
using reports::window::toQDateTime;

TOptionReportForm::TOptionReportForm(ShellContext& ctx, QWidget* owner) : qb::Form(owner), ctx_(ctx) {
  setObjectName("OptionReportForm");
  setWindowTitle(QStringLiteral("選項銷售報表"));
  resize(800, 600);
  QFont f(qb::mingFamily());
  f.setPointSize(12);
  setFont(f);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);

  helpAction = addKeyAction(QStringLiteral("說明 F1"), QKeySequence(Qt::Key_F1), [this] { helpActionExecute(); });
  exportAction = addKeyAction(QStringLiteral("輸出"), QKeySequence(), [this] { exportActionExecute(); });
  printAction = addKeyAction(QStringLiteral("列印"), QKeySequence(), [this] { printActionExecute(); });
  closeAction = addKeyAction(QStringLiteral("關閉 Esc"), QKeySequence(Qt::Key_Escape), [this] { closeActionExecute(); });

  auto* top = new QWidget(this);
  top->setFixedHeight(73);
  auto* lines = new QVBoxLayout(top);
  lines->setContentsMargins(8, 4, 8, 4);
  auto* first = new QHBoxLayout;
  fromDate = datePicker(top);
  fromDate->setObjectName("fromDate");
  toDate = datePicker(top);
  toDate->setObjectName("toDate");
  first->addWidget(new QLabel(QStringLiteral("日期由:"), top));
  first->addWidget(fromDate);
  first->addWidget(new QLabel(QStringLiteral("至"), top));
  first->addWidget(toDate);
  auto actionButton = [top, first](QAction* a, const char* name) {
    auto* b = new TXiButton(top);
    b->setObjectName(name);
    b->setAction(a);
    first->addWidget(b);
    return b;
  };
  helpButton = actionButton(helpAction, "helpButton");
  exportButton = actionButton(exportAction, "exportButton");
  printButton = actionButton(printAction, "printButton");
  closeButton = actionButton(closeAction, "closeButton");
  first->addStretch();
  auto* second = new QHBoxLayout;
  option = new QComboBox(top);
  option->setObjectName("option");
  option->setEditable(false);
  option->setMinimumWidth(160);
  queryButton = new TXiButton(QStringLiteral("查詢"), top);
  queryButton->setObjectName("queryButton");
  connect(queryButton, &TXiButton::clicked, this, [this] { queryButtonClick(); });
  second->addWidget(new QLabel(QStringLiteral("選項:"), top));
  second->addWidget(option);
  second->addWidget(queryButton);
  second->addStretch();
  lines->addLayout(first);
  lines->addLayout(second);
  outer->addWidget(top);

  grid = new qb::StringGrid(this);
  grid->setObjectName("grid");
  QFont gf(qb::mingFamily());
  gf.setPixelSize(11);
  grid->setFont(gf);
  grid->setDefaultRowHeight(21);
  grid->setColCount(1);
  grid->setRowCount(1);
  grid->setFixedRows(0);
  grid->setFixedCols(0);
  grid->setColSizing(true);
  grid->setDrawCellHook([this](QPainter& p, int c, int r, const QRect& rect, int) { drawCell(p, c, r, rect); });
  outer->addWidget(grid, 1);

  // Today from 00:00:00 to now.
  setPeriod(dbDateTime::startOfToday(), dbDateTime::now());
  option->addItem(QStringLiteral("所有"));
  for (const std::string& name : reports::optionNames()) option->addItem(qb::fromCp950(name));
  option->setCurrentIndex(0);
}

dbDateTime TOptionReportForm::fromStamp() const { return stampOf(fromDate->dateTime()); }
dbDateTime TOptionReportForm::toStamp() const { return stampOf(toDate->dateTime()); }

void TOptionReportForm::setPeriod(const dbDateTime& from, const dbDateTime& to) {
  fromDate->setDateTime(toQDateTime(from));
  toDate->setDateTime(toQDateTime(to));
}

void TOptionReportForm::queryButtonClick() {
  std::optional<std::string> chosen;
  if (option->currentIndex() > 0) chosen = qb::toCp950(option->currentText());
  const reports::ReportGrid g = reports::buildOptionSales({fromStamp(), toStamp()}, chosen);
  // Without a product or an option only the titles are written; earlier rows stay.
  if (g.commit || table.dataRowCount() == 0) {
    table = reports::reportTable(g);
    lastTextColumn = reports::tableLastTextColumn(g);
    showTable(*grid, table);
    grid->viewport()->update();
  }
  if (g.commit) ctx_.commit();
}

void TOptionReportForm::drawCell(QPainter& p, int col, int row, const QRect& rect) {
  p.fillRect(rect, row == 0 ? grid->fixedColor() : grid->palette().color(QPalette::Base));
  p.setPen(Qt::black);
  p.setClipRect(rect);
  const QString text = grid->cell(col, row);
  if (col > lastTextColumn)
    p.drawText(rect.adjusted(0, 0, -1, 0), Qt::AlignRight | Qt::AlignVCenter, text);
  else
    p.drawText(rect.adjusted(1, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
  p.setClipping(false);
}

void TOptionReportForm::printActionExecute() {
  const QString period = QStringLiteral("由") + fromDate->date().toString("yyyy/MM/dd") + QStringLiteral("至") +
                         toDate->date().toString("yyyy/MM/dd");
  runPrintPreview(this, table, windowTitle(), option->currentText(), period, 150, lastTextColumn, 700);
}

void TOptionReportForm::exportActionExecute() { exportGridToExcel(this, table); }

void TOptionReportForm::helpActionExecute() { openHelpPage(ctx_, QStringLiteral("\\help\\employeeReport.htm"), this); }

void TOptionReportForm::closeActionExecute() { setModalResult(qb::mrCancel); }

void registerOptionReportWindow(ShellContext& ctx) {
  registerWorkWindow(WorkWindow::OptionReport, [&ctx](const WorkWindowRequest& request, QWidget* owner) {
    TOptionReportForm form(ctx, owner);
    dbDateTime from = form.fromStamp(), to = form.toStamp();
    if (request.periodFrom >= 0) from = dbDateTime(request.periodFrom);
    if (request.periodTo >= 0) to = dbDateTime(request.periodTo);
    form.setPeriod(from, to);
    return form.showModal();
  });
}
