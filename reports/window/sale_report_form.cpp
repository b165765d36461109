#include "reports/window/sale_report_form.h"

#include <QAction>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QCoreApplication>
#include <QGraphicsSimpleTextItem>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QStackedBarSeries>
#include <QValueAxis>
#include <QVBoxLayout>
#include <cmath>
#include <map>

#include "controls/xi_button.h"
#include "engine286/date_time.h"
#include "platform/dialogs.h"
#include "platform/fonts.h"
#include "platform/modal_result.h"
#include "platform/printers.h"
#include "reports/window/report_window_parts.h"
#include "shell/printer_choice.h"
#include "shell/services.h"

namespace {

QComboBox* fixedList(QWidget* parent, const char* name, const QStringList& items) {
  auto* c = new QComboBox(parent);
  c->setObjectName(name);
  c->setEditable(false);
  c->addItems(items);
  return c;
}

QStringList numbers(int from, int to) {
  QStringList out;
  for (int i = from; i <= to; ++i) out << QString::number(i);
  return out;
}

QColor paletteColour(int entry) {
  const unsigned rgb = reports::chartPaletteColour(entry);
  return QColor(int(rgb >> 16), int((rgb >> 8) & 0xFF), int(rgb & 0xFF));
}

}  // namespace

TSaleReportForm::TSaleReportForm(ShellContext& ctx, QWidget* owner) : qb::Form(owner), ctx_(ctx) {
  setObjectName("SaleReportForm");
  setWindowTitle(QStringLiteral("銷售分析報表"));
  resize(800, 600);
  QFont f(qb::mingFamily());
  f.setPixelSize(16);
  setFont(f);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);

  queryAction = addKeyAction(QStringLiteral("查詢 F2"), QKeySequence(Qt::Key_F2), [this] { queryActionExecute(); });
  helpAction = addKeyAction(QStringLiteral("說明 F1"), QKeySequence(Qt::Key_F1), [this] { helpActionExecute(); });
  printAction = addKeyAction(QStringLiteral("列印 F11"), QKeySequence(Qt::Key_F11), [this] { printActionExecute(); });
  exitAction = addKeyAction(QStringLiteral("退出 Esc"), QKeySequence(Qt::Key_Escape), [this] { exitActionExecute(); });

  auto* top = new QWidget(this);
  auto* buttons = new QHBoxLayout(top);
  buttons->setContentsMargins(8, 4, 8, 4);
  using reports::window::actionButton;
  queryButton = actionButton(top, buttons, queryAction, "queryButton");
  helpButton = actionButton(top, buttons, helpAction, "helpButton");
  printButton = actionButton(top, buttons, printAction, "printButton");
  closeButton = actionButton(top, buttons, exitAction, "closeButton");
  for (TXiButton* b : {queryButton, helpButton, printButton, closeButton}) b->setFixedWidth(100);
  buttons->addStretch();
  outer->addWidget(top);

  lists_ = reports::chartLists(dbDateTime::now().year());
  auto* filters = new QWidget(this);
  auto* row = new QHBoxLayout(filters);
  row->setContentsMargins(8, 2, 8, 4);
  QStringList productCategories{QStringLiteral("所有")}, customerCategories{QStringLiteral("所有"), QStringLiteral("非客戶")},
      employees{QStringLiteral("所有")}, years{QStringLiteral("所有")};
  for (const auto& c : lists_.productCategories) productCategories << QString::fromStdString(c.name);
  for (const auto& c : lists_.customerCategories) customerCategories << QString::fromStdString(c.name);
  for (const auto& e : lists_.employees) employees << QString::fromStdString(e.name);
  for (int y : lists_.years) years << QString::number(y);
  data = fixedList(filters, "data", {QStringLiteral("銷售額"), QStringLiteral("銷售量"), QStringLiteral("利潤")});
  record = fixedList(filters, "record",
                     {QStringLiteral("貨品類別"), QStringLiteral("客戶類別"), QStringLiteral("員工"), QStringLiteral("年"),
                      QStringLiteral("月"), QStringLiteral("日"), QStringLiteral("時")});
  productCategory = fixedList(filters, "productCategory", productCategories);
  customerCategory = fixedList(filters, "customerCategory", customerCategories);
  employee = fixedList(filters, "employee", employees);
  year = fixedList(filters, "year", years);
  month = fixedList(filters, "month", QStringList{QStringLiteral("所有")} + numbers(1, 12));
  day = fixedList(filters, "day", QStringList{QStringLiteral("所有")} + numbers(1, 31));
  const std::pair<const char*, QComboBox*> labelled[] = {{"分析數據", data},     {"資料", record},
                                                         {"貨品類別", productCategory}, {"客戶類別", customerCategory},
                                                         {"員工", employee},   {"年", year},
                                                         {"月", month},        {"日", day}};
  for (const auto& [label, list] : labelled) {
    auto* column = new QVBoxLayout;
    column->addWidget(new QLabel(QString::fromUtf8(label), filters));
    column->addWidget(list);
    row->addLayout(column);
  }
  row->addStretch();
  outer->addWidget(filters);
  connect(record, &QComboBox::activated, this, [this](int) { recordChange(); });

  chart = new QChart;
  chart->legend()->hide();
  QFont titleFont(qb::mingFamily());
  titleFont.setPixelSize(19);
  titleFont.setBold(true);
  chart->setTitleFont(titleFont);
  chart->setTitleBrush(QBrush(Qt::blue));
  QLinearGradient background(0, 0, 0, 1);
  background.setCoordinateMode(QGradient::ObjectBoundingMode);
  background.setColorAt(0, Qt::white);
  background.setColorAt(1, QColor(128, 255, 128));
  chart->setBackgroundBrush(background);
  chart->setPlotAreaBackgroundBrush(QBrush(Qt::NoBrush));
  series = new QStackedBarSeries;
  series->setLabelsVisible(false);  // the bars' own labels write the rule's texts (placeBarLabels)
  chart->addSeries(series);
  xAxis_ = new QBarCategoryAxis;
  QFont axisFont(qb::mingFamily());
  axisFont.setPixelSize(11);
  xAxis_->setLabelsFont(axisFont);
  yAxis_ = new QValueAxis;
  yAxis_->setLabelFormat(QStringLiteral("%.0f"));
  // Labelled steps counted from 0 by a whole step: every label is a whole number, 0 as "0".
  yAxis_->setTickType(QValueAxis::TicksDynamic);
  yAxis_->setTickAnchor(0);
  chart->addAxis(xAxis_, Qt::AlignBottom);
  chart->addAxis(yAxis_, Qt::AlignLeft);
  series->attachAxis(xAxis_);
  series->attachAxis(yAxis_);
  connect(chart, &QChart::plotAreaChanged, this, [this] { placeBarLabels(); });
  chartView = new QChartView(chart, this);
  chartView->setObjectName("chart");
  chartView->setRenderHint(QPainter::Antialiasing);
  outer->addWidget(chartView, 1);

  record->setCurrentIndex(5);  // 日
  year->setCurrentIndex(lists_.currentYear >= 0 ? lists_.currentYear + 1 : 0);
  month->setCurrentIndex(dbDateTime::now().month());
  day->setCurrentIndex(0);
  setWindowState(windowState() | Qt::WindowMaximized);
  recordChange();
  runQuery();
}

void TSaleReportForm::recordChange() {
  const reports::ChartReset r = reports::chartResetFor(static_cast<reports::ChartGrouping>(record->currentIndex()));
  if (r.productCategory) productCategory->setCurrentIndex(0);
  if (r.customerCategory) customerCategory->setCurrentIndex(0);
  if (r.employee) employee->setCurrentIndex(0);
  if (r.year) year->setCurrentIndex(0);
  if (r.month) month->setCurrentIndex(0);
  if (r.day) day->setCurrentIndex(0);
}

void TSaleReportForm::queryActionExecute() { runQuery(); }

void TSaleReportForm::runQuery() {
  reports::ChartChoice choice;
  choice.data = static_cast<reports::ChartData>(data->currentIndex());
  choice.grouping = static_cast<reports::ChartGrouping>(record->currentIndex());
  choice.productCategory = productCategory->currentIndex();
  choice.customerCategory = customerCategory->currentIndex();
  choice.employee = employee->currentIndex();
  choice.year = year->currentIndex();
  choice.month = month->currentIndex();
  choice.day = day->currentIndex();
  shown_ = reports::buildSalesChart(lists_, choice);
  drawChart();
  if (!shown_.message.empty()) showMessageBox(QString::fromStdString(shown_.message), this);
  if (shown_.commit) ctx_.commit();
}

QStringList TSaleReportForm::titleLines() const {
  QStringList lines;
  for (const std::string& t : shown_.titles) lines << QString::fromStdString(t);
  return lines;
}

// One stacked series with a set per palette colour: each bar is the one non-zero value of its
// slot's set, so every bar keeps its own colour and label.
void TSaleReportForm::drawChart() {
  series->clear();
  QStringList titles;
  for (const QString& line : titleLines()) titles << line.toHtmlEscaped();
  chart->setTitle(titles.join("<br>"));

  const auto& bars = shown_.bars;
  QStringList labels;
  for (const auto& b : bars) labels << QString::fromStdString(b.label);
  std::map<int, QBarSet*> colourSets;  // palette entry -> its set
  for (const auto& b : bars) {
    if (colourSets.count(b.colour) != 0) continue;
    auto* set = new QBarSet(QString());
    set->setColor(paletteColour(b.colour));
    set->setBorderColor(Qt::black);
    set->setLabelColor(Qt::black);
    for (size_t i = 0; i < bars.size(); ++i) set->append(0);
    colourSets.emplace(b.colour, set);
  }
  double low = 0, high = 0;
  for (size_t i = 0; i < bars.size(); ++i) {
    colourSets.at(bars[i].colour)->replace(static_cast<int>(i), bars[i].value);
    low = std::min(low, bars[i].value);
    high = std::max(high, bars[i].value);
  }
  for (const auto& [entry, set] : colourSets) series->append(set);

  xAxis_->clear();
  xAxis_->append(labels.isEmpty() ? QStringList{QString()} : labels);
  const double top = high > low ? high * 1.1 : low + 1;
  yAxis_->setTickInterval(reports::chartAxisStep(low, top));
  yAxis_->setRange(low, top);

  for (QGraphicsSimpleTextItem* label : barLabels) delete label;
  barLabels.clear();
  const QFont labelFont = colourSets.empty() ? chart->font() : colourSets.begin()->second->labelFont();
  for (const auto& b : bars) {
    if (b.value == 0) continue;  // as the chart leaves a bar of 0 unlabelled
    auto* label = new QGraphicsSimpleTextItem(QString::fromStdString(b.text), chart);
    label->setFont(labelFont);
    label->setBrush(Qt::black);
    label->setData(0, static_cast<int>(&b - bars.data()));
    label->setZValue(10);
    barLabels.push_back(label);
  }
  placeBarLabels();
}

// Each label inside its bar's end, centred on the bar, as the chart places its own labels.
void TSaleReportForm::placeBarLabels() {
  constexpr double kInset = 2;
  for (QGraphicsSimpleTextItem* label : barLabels) {
    const int i = label->data(0).toInt();
    if (i < 0 || i >= int(shown_.bars.size())) continue;
    const double value = shown_.bars[size_t(i)].value;
    const QPointF end = chart->mapToPosition(QPointF(i, value), series);
    const QSizeF size = label->boundingRect().size();
    const double y = value > 0 ? end.y() + kInset : end.y() - kInset - size.height();
    label->setPos(end.x() - size.width() / 2, y);
  }
}

void TSaleReportForm::printActionExecute() {
  // A4 in landscape on the default printer, the chart filling the page inside 10 mm margins.
  qb::PrintRun run;  // the default queue and the job: one run
  const qb::PrinterChoice to = qb::choosePrinter({});
  if (to.queue.isEmpty()) {
    showMessageBox(to.error, this);
    return;
  }
  qb::PageJob job;
  job.printer = to.queue;
  job.title = windowTitle();
  job.paperMm = QSizeF(297, 210);
  job.pageCount = 1;
  // The chart lays itself out on posted events: bring it up to date before it is drawn.
  QCoreApplication::sendPostedEvents();
  job.drawPage = [this](QPainter& p, int, double dotsPerMm) {
    const QRectF target(10 * dotsPerMm, 10 * dotsPerMm, 277 * dotsPerMm, 190 * dotsPerMm);
    chartView->render(&p, target, chartView->viewport()->rect(), Qt::KeepAspectRatio);
  };
  QString error;
  if (!qb::printers().printPages(job, &error)) showMessageBox(error, this);
}

void TSaleReportForm::helpActionExecute() { openHelpPage(ctx_, QStringLiteral("\\help\\anaylse.htm"), this); }

void TSaleReportForm::exitActionExecute() { setModalResult(qb::mrCancel); }

void registerSalesChartWindow(ShellContext& ctx) {
  registerWorkWindow(WorkWindow::SalesChart, [&ctx](const WorkWindowRequest&, QWidget* owner) {
    TSaleReportForm form(ctx, owner);
    return form.showModal();
  });
}
