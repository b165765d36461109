/*
 * Builds the end-of-shift sales summary window and prints its sheet. The constructor lays out the
 * grid, the two date pickers with their HH:MM texts, and the employee and printer choosers. It
 * then proposes the remembered shift and computes the summary at once. computeSummary turns the
 * fields into a SummaryRequest and replaces `table`, which the grid shows and
 * drawSalesSummarySheet prints. Print therefore prints the last computed table, not what the
 * fields say now. Only NoActionExecute stores the two times of day and commits.
 */
#include "reports/window/profit_form.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "controls/xi_button.h"
#include "platform/dialogs.h"
#include "platform/fonts.h"
#include "platform/mm_page.h"
#include "platform/modal_result.h"
#include "platform/printers.h"
#include "platform/seam.h"
#include "reports/window/period_picker.h"
#include "shell/printer_choice.h"
#include "shell/services.h"
#include "shell/table_grid.h"

using reports::window::datePicker;
using reports::window::stampOf;
using reports::window::toQDateTime;

namespace {

// The sheet's width when no receipt printer is set up.
constexpr double kDesignPaperWidthMm = 80;

}  // namespace

TProfitForm::TProfitForm(ShellContext& ctx, QWidget* owner) : qb::Form(owner), ctx_(ctx) {
  setObjectName("ProfitForm");
  setWindowTitle(QStringLiteral("銷售簡報"));
  resize(378, 529);
  QFont f(qb::mingFamily());
  f.setPixelSize(16);
  setFont(f);

  printAction = addKeyAction(QStringLiteral("列印 F11"), QKeySequence(Qt::Key_F11), [this] { printActionExecute(); });
  YesAction = addKeyAction(QStringLiteral("查詢 F4"), QKeySequence(Qt::Key_F4), [this] { YesActionExecute(); });
  NoAction = addKeyAction(QStringLiteral("關閉 Esc"), QKeySequence(Qt::Key_Escape), [this] { NoActionExecute(); });

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(6, 6, 6, 6);
  outer->setSpacing(6);

  grid = new qb::StringGrid(this);
  grid->setObjectName("grid");
  grid->setDefaultRowHeight(20);
  grid->setFixedCols(0);
  outer->addWidget(grid, 1);

  auto* fields = new QGridLayout;
  fields->setHorizontalSpacing(6);
  auto label = [this](const char* text) { return new QLabel(QString::fromUtf8(text), this); };
  auto timeEdit = [this](const char* name, const char* text) {
    auto* e = new QLineEdit(QString::fromUtf8(text), this);
    e->setObjectName(name);
    // Five characters hold an HH:MM text such as "24:00"; reading it into a period is left to
    // reports::summaryPeriod.
    e->setMaxLength(5);
    e->setFixedWidth(70);
    return e;
  };
  fromDate = datePicker(this);
  fromDate->setObjectName("fromDate");
  fromTime = timeEdit("fromTime", "00:00");
  toDate = datePicker(this);
  toDate->setObjectName("toDate");
  toTime = timeEdit("toTime", "24:00");
  fields->addWidget(label("日期:"), 0, 0);
  fields->addWidget(fromDate, 0, 1);
  fields->addWidget(label("時間:"), 0, 2);
  fields->addWidget(fromTime, 0, 3);
  fields->addWidget(label("至"), 1, 0);
  fields->addWidget(toDate, 1, 1);
  fields->addWidget(label("時間:"), 1, 2);
  fields->addWidget(toTime, 1, 3);
  employee = new QComboBox(this);
  employee->setObjectName("employee");
  employee->setEditable(false);
  fields->addWidget(label("員工:"), 2, 0);
  fields->addWidget(employee, 2, 1, 1, 3);
  printer = new QComboBox(this);
  printer->setObjectName("printer");
  printer->setEditable(false);
  // The chosen index goes unchanged to reports::summaryPrinter and is cast to PrinterRole when
  // printing, so the order of these three items is the index each stands for.
  printer->addItems({QStringLiteral("收銀"), QStringLiteral("廚房"), QStringLiteral("水吧")});
  fields->addWidget(label("列印機:"), 3, 0);
  fields->addWidget(printer, 3, 1, 1, 3);
  outer->addLayout(fields);

  auto* buttons = new QHBoxLayout;
  auto actionButton = [this, buttons](QAction* a, const char* name) {
    auto* b = new TXiButton(this);
    b->setObjectName(name);
    b->setAction(a);
    b->setMinimumSize(100, 36);
    buttons->addWidget(b);
    return b;
  };
  printButton = actionButton(printAction, "printButton");
  buttons->addStretch();
  queryButton = actionButton(YesAction, "queryButton");
  closeButton = actionButton(NoAction, "closeButton");
  outer->addLayout(buttons);

  // Every field is overwritten by the proposed shift here, including the time texts given "00:00"
  // and "24:00" above.
  const reports::SummaryShift shift = reports::proposeSummaryShift(dbDateTime::now());
  fromDate->setDateTime(toQDateTime(shift.fromDate));
  toDate->setDateTime(toQDateTime(shift.toDate));
  fromTime->setText(QString::fromStdString(shift.fromTime));
  toTime->setText(QString::fromStdString(shift.toTime));

  employees_ = reports::summaryEmployees();
  // Item 0 means every employee, which shifts each real employee one place: item k is employees_[k
  // - 1].
  employee->addItem(QStringLiteral("所有"));
  for (const reports::SummaryEmployee& e : employees_) employee->addItem(QString::fromStdString(e.name));
  employee->setCurrentIndex(0);

  // The summary is computed before the window shows; computeSummary does not read the printer
  // chooser.
  computeSummary();
  printer->setCurrentIndex(0);
  centreOnScreen();
}

reports::ReportPeriod TProfitForm::period() const {
  return reports::summaryPeriod(stampOf(fromDate->dateTime()), fromTime->text().toStdString(),
                                stampOf(toDate->dateTime()), toTime->text().toStdString());
}

void TProfitForm::computeSummary() {
  reports::SummaryRequest request;
  request.period = period();
  // The report date is the start date alone; the end date only enters through period().
  request.reportDate = stampOf(fromDate->dateTime());
  const int k = employee->currentIndex();
  // Index 0 ("所有") or any index past the list leaves request.employee at its default.
  if (k > 0 && k <= static_cast<int>(employees_.size())) request.employee = employees_[k - 1].employee;
  request.employeeText = employee->currentText().toStdString();
  reports::SalesSummary summary = reports::buildSalesSummary(request);
  // The table is replaced even when nothing was found, so the grid never keeps an older summary.
  table = std::move(summary.table);
  showTable(*grid, table);
  grid->viewport()->update();
  if (!summary.found) showMessageBox(QStringLiteral("沒有資料."), this);
}

void TProfitForm::YesActionExecute() { computeSummary(); }

void TProfitForm::NoActionExecute() {
  // Only the two time texts are stored, not the dates; the commit follows the store so the stored
  // shift is kept.
  reports::storeSummaryShift(fromTime->text().toStdString(), toTime->text().toStdString());
  ctx_.commit();
  setModalResult(qb::mrCancel);
}

void drawSalesSummarySheet(qb::MmPage& page, const qb::GridTable& table, const QString& shop, const QFont& font,
                           const QString& printedAt, double widthMm) {
  // The page is cleared first because its size is set last, from the row count.
  page.clear();
  page.setFont(font);
  auto centred = [&](double points, const QString& text, double y) {
    page.setFontSize(points);
    // Centres in the page's width, e.g. 80 wide and text 30 wide gives x = 25.
    page.textOut((widthMm - page.textWidth(text)) * 0.5, y, text);
  };
  auto cell = [&](int col, int row) { return QString::fromUtf8(table.cell(col, row)); };
  centred(12, shop, 5);
  centred(10, QStringLiteral("銷售簡報"), 10);
  page.textOut(2, 15, cell(0, 0));
  page.textOut(38, 15, cell(1, 0));
  // Rule under the titles at y 19; data row i sits at 4i + 17, so row 1 is at 21, just below it.
  page.line(1, 19, 52, 19);
  for (int i = 1; i < table.rowCount(); ++i) {
    const double y = 4 * i + 17;
    page.textOut(2, y, cell(0, i));
    // Values are right-aligned on x 45 by starting at 45 minus their width.
    page.textOut(45 - page.textWidth(cell(1, i)), y, cell(1, i));
  }
  // With 5 table rows: the labels sit at 45 and 53 with lines at 49 and 57, the print time at 61,
  // and the page is 76 high.
  double y = 4 * table.rowCount() + 25;
  for (const char* who : {"負責人:", "核準人:"}) {
    page.textOut(2, y, QString::fromUtf8(who));
    page.line(16, y + 4, 50, y + 4);
    y += 8;
  }
  page.setFontSize(8);
  page.textOut(6, y, QStringLiteral("列印時間: ") + printedAt);
  page.setPageSize(widthMm, y + 15);
}

void TProfitForm::printActionExecute() {
  StoredPrinter to;
  QString called;  // how a message names it when it is kept by its place alone
  double width = kDesignPaperWidthMm;
  // With no configured printer the target stays empty, the name unset and the width 80 mm; a
  // printer's width counts only when positive.
  if (const std::optional<reports::SummaryPrinter> p = reports::summaryPrinter(printer->currentIndex())) {
    to = {p->index, p->name};
    called = qb::printerRoleName(static_cast<PrinterRole>(printer->currentIndex()));
    if (p->widthMm > 0) width = p->widthMm;
  }
  qb::MmPage page;
  QFont font(printButton->font().family());
  // Prints the table from the last computeSummary, with the shop name and the clock's current
  // time.
  drawSalesSummarySheet(page, table, shopName, font,
                        qb::seam().now().toString(QStringLiteral("yyyy/MM/dd hh:mm:ss")), width);
  QString error;
  if (!qb::printPageOn(page, to, called, windowTitle(), &error)) showMessageBox(error, this);
}

void registerProfitWindow(ShellContext& ctx) {
  // The form lives on the stack for one modal run; its modal result is what the factory returns.
  registerWorkWindow(WorkWindow::SalesSummary, [&ctx](const WorkWindowRequest&, QWidget* owner) {
    TProfitForm form(ctx, owner);
    return form.showModal();
  });
}
