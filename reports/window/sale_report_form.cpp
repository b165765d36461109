#include "reports/window/sale_report_form.h"

#include <QAction>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QCoreApplication>
#include <QGraphicsRectItem>
#include <QGraphicsSimpleTextItem>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QStackedBarSeries>
#include <QValueAxis>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <numeric>
#include <tuple>
#include <utility>
#include <vector>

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

// The value labels' spacing, in pixels of the chart.
constexpr double kPadX = 3, kPadY = 1;  // the text inside its box
constexpr double kBarGap = 3;           // a box and its bar's end
constexpr double kBoxGap = 2;           // neighbouring boxes
constexpr double kEdgeGap = 4;          // a box and the plot area's top or bottom
const QColor kLabelBox(128, 255, 255);  // light cyan

// A value label's box on the chart: its bar, where it lies sideways and how it stacks. "Out" runs
// away from 0: up (-y on the chart) for a label over its bar, down (y) for one under it.
struct LabelSpot {
  int bar = 0;
  double value = 0;
  double left = 0, width = 0, height = 0;
  int row = 0;                 // 0 next to the bars under it, 1 beyond the row 0 boxes it overlaps, ...
  std::vector<size_t> bars;    // the bars on its side that it spans, its own among them
  std::vector<size_t> under;   // the boxes of lower rows on its side that it overlaps sideways
  std::vector<double> reach;   // by bar: how far out beyond that bar's end its outer edge can lie, or -1
  double outer = 0;            // its outer edge as placed, measured out (-y or y)

  bool above() const { return value > 0; }
  double right() const { return left + width; }
};

// The bars' columns across the plot area: one slot a bar, the bar in the middle `barWidth` of it.
struct BarColumns {
  QRectF plot;
  const std::vector<reports::ChartBar>& bars;
  double barWidth;

  double pitch() const { return plot.width() / double(bars.size()); }
  double centre(size_t i) const { return plot.left() + pitch() * (double(i) + 0.5); }
  // Whether bar `i` stands (is not at 0) and reaches into the band from `left` to `right`.
  bool reaches(size_t i, double left, double right) const {
    const double half = pitch() * barWidth / 2;
    return bars[i].value != 0 && centre(i) + half > left && centre(i) - half < right;
  }
};

// Whether the flat boxes, centred on their bars, keep kBoxGap apart, inside the plot area and
// off every bar but their own.
bool liesFlat(const std::vector<LabelSpot>& spots, const BarColumns& columns) {
  for (size_t k = 0; k < spots.size(); ++k) {
    const LabelSpot& s = spots[k];
    if (std::abs(s.left + s.width / 2 - columns.centre(size_t(s.bar))) > 1) return false;  // pushed inside
    if (k + 1 < spots.size() && spots[k + 1].left < s.right() + kBoxGap) return false;
    for (size_t i = 0; i < columns.bars.size(); ++i)
      if (int(i) != s.bar && columns.reaches(i, s.left, s.right())) return false;
  }
  return true;
}

// Puts the boxes of each side in rows, left to right: a box takes the first row where it clears the
// last box of that row by kBoxGap. Then notes, lower rows first, the bars each box spans and the
// boxes of lower rows it overlaps, all of which it must clear, and so how far out beyond each
// bar's end its outer edge can come to lie: kBarGap and its height beyond a bar it spans, kBoxGap
// and its height beyond a box it clears, each with a pixel for rounding. Returns the boxes in
// that order (lower rows first), the order to place them in.
std::vector<size_t> stackLabels(std::vector<LabelSpot>& spots, const BarColumns& columns) {
  for (const bool above : {true, false}) {
    std::vector<double> rowEnds;  // the right edge of the last box of each row
    for (LabelSpot& s : spots) {
      if (s.above() != above) continue;
      size_t row = 0;
      while (row < rowEnds.size() && s.left < rowEnds[row] + kBoxGap) ++row;
      if (row == rowEnds.size()) rowEnds.push_back(0);
      rowEnds[row] = s.right();
      s.row = int(row);
    }
  }
  std::vector<size_t> order(spots.size());
  std::iota(order.begin(), order.end(), size_t(0));
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return spots[a].row < spots[b].row; });
  const auto& bars = columns.bars;
  for (const size_t k : order) {
    LabelSpot& s = spots[k];
    s.reach.assign(bars.size(), -1);
    for (size_t j = 0; j < bars.size(); ++j)
      if ((bars[j].value > 0) == s.above() && columns.reaches(j, s.left, s.right())) {
        s.bars.push_back(j);
        s.reach[j] = kBarGap + s.height + 1;
      }
    for (size_t m = 0; m < spots.size(); ++m) {
      const LabelSpot& o = spots[m];
      if (o.above() != s.above() || o.row >= s.row || o.left >= s.right() + kBoxGap || s.left >= o.right() + kBoxGap)
        continue;
      s.under.push_back(m);
      for (size_t j = 0; j < bars.size(); ++j)
        if (o.reach[j] >= 0) s.reach[j] = std::max(s.reach[j], o.reach[j] + kBoxGap + s.height + 1);
    }
  }
  return order;
}

// The least value range that holds the bars from `low` to `high` and leaves each bar in `rooms`
// (its value and the pixels its labels need beyond its end, up to the plot area's edge) that room
// on a plot `plotHeight` pixels high. A bar above 0 of value v with room e needs
// top - v >= e / plotHeight * (top - bottom), one below 0 likewise v - bottom; so the range is at
// least (v - w) / (1 - e / plotHeight - f / plotHeight) for every pair of a bar above (or `high`
// with no room) and a bar below (or `low`) of value w and room f.
std::pair<double, double> labelledRange(double low, double high, const std::vector<std::pair<double, double>>& rooms,
                                        double plotHeight) {
  std::vector<std::pair<double, double>> tops{{high, 0}}, bottoms{{low, 0}};  // value, share of the plot
  for (const auto& [v, e] : rooms) (v > 0 ? tops : bottoms).push_back({v, e / plotHeight});
  double span = high - low;
  for (const auto& [v, a] : tops)
    for (const auto& [w, b] : bottoms)
      span = std::max(span, (v - w) / std::max(1 - a - b, 0.05));  // labels taller than the plot: some room
  double top = high, bottom = low;
  for (const auto& [v, a] : tops) top = std::max(top, v + a * span);
  for (const auto& [w, b] : bottoms) bottom = std::min(bottom, w - b * span);
  return {bottom, top};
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
  connect(chart, &QChart::plotAreaChanged, this, [this] { placeBarLabels(false); });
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
  // The category axis takes no empty and no repeated category: such a label gets zero-width
  // spaces after it, so that two employees (or categories) of one name keep a slot each.
  QStringList labels;
  for (const auto& b : bars) {
    QString label = QString::fromStdString(b.label);
    while (label.isEmpty() || labels.contains(label)) label += QChar(0x200B);
    labels << label;
  }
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
  for (size_t i = 0; i < bars.size(); ++i) colourSets.at(bars[i].colour)->replace(static_cast<int>(i), bars[i].value);
  for (const auto& [entry, set] : colourSets) series->append(set);

  xAxis_->clear();
  // Without bars the axis keeps one blank slot: an axis left with no category at all is not laid
  // out again and goes on showing the labels and grid of the chart before.
  xAxis_->append(labels.isEmpty() ? QStringList{QStringLiteral(" ")} : labels);

  for (QGraphicsSimpleTextItem* label : barLabels) delete label->parentItem();
  barLabels.clear();
  QFont labelFont(qb::mingFamily());
  labelFont.setPixelSize(13);
  labelFont.setBold(true);
  for (const auto& b : bars) {
    if (b.value == 0) continue;  // as the chart leaves a bar of 0 unlabelled
    auto* box = new QGraphicsRectItem(chart);
    box->setBrush(kLabelBox);
    box->setPen(Qt::NoPen);
    box->setZValue(10);
    auto* label = new QGraphicsSimpleTextItem(QString::fromStdString(b.text), box);
    label->setFont(labelFont);
    label->setBrush(Qt::black);
    label->setData(0, static_cast<int>(&b - bars.data()));
    label->setPos(kPadX, kPadY);
    const QRectF text = label->boundingRect();
    box->setRect(0, 0, std::ceil(text.width()) + 2 * kPadX, std::ceil(text.height()) + 2 * kPadY);
    barLabels.push_back(label);
  }
  rangeSize_ = QSizeF();
  placeBarLabels(true);
}

// The boxes lie flat when, centred on their bars, they keep apart and off the other bars inside the
// plot area; otherwise they all stand upright (turned a quarter to the left, read upwards). Each
// sits centred on its bar, kBarGap beyond the ends of the bars it spans; a box that would overlap
// a neighbour sideways goes a row further out, kBoxGap beyond the boxes it overlaps.
void TSaleReportForm::placeBarLabels(bool rescale) {
  const auto& bars = shown_.bars;
  for (const QGraphicsSimpleTextItem* label : barLabels)
    if (const int i = label->data(0).toInt(); i < 0 || i >= int(bars.size())) return;  // not these bars' labels
  double low = 0, high = 0;
  for (const auto& b : bars) {
    low = std::min(low, b.value);
    high = std::max(high, b.value);
  }
  if (high == low) high = low + 1;
  const QRectF plot = chart->plotArea();
  std::vector<LabelSpot> spots;  // as barLabels
  std::vector<size_t> order;     // of spots, lower rows first
  if (!bars.empty() && plot.width() > 0 && plot.height() > 0) {
    const BarColumns columns{plot, bars, series->barWidth()};
    std::vector<QSizeF> sizes;  // of the boxes lying flat
    for (const QGraphicsSimpleTextItem* label : barLabels)
      sizes.push_back(static_cast<const QGraphicsRectItem*>(label->parentItem())->rect().size());
    const auto spotsFor = [&](bool upright) {
      std::vector<LabelSpot> out;
      for (size_t i = 0; i < barLabels.size(); ++i) {
        LabelSpot s;
        s.bar = barLabels[i]->data(0).toInt();
        s.value = bars[size_t(s.bar)].value;
        s.width = upright ? sizes[i].height() : sizes[i].width();
        s.height = upright ? sizes[i].width() : sizes[i].height();
        s.left = std::clamp(std::round(columns.centre(size_t(s.bar)) - s.width / 2), plot.left(),
                            std::max(plot.left(), plot.right() - s.width));
        out.push_back(s);
      }
      return out;
    };
    spots = spotsFor(false);
    const bool upright = !liesFlat(spots, columns);
    if (upright) spots = spotsFor(true);
    order = stackLabels(spots, columns);
    std::vector<std::pair<double, double>> rooms;
    for (size_t j = 0; j < bars.size(); ++j) {
      double room = -1;
      for (const LabelSpot& s : spots) room = std::max(room, s.reach[j]);
      if (room >= 0) rooms.push_back({bars[j].value, room + kEdgeGap});
    }
    std::tie(low, high) = labelledRange(low, high, rooms, plot.height());
    for (QGraphicsSimpleTextItem* label : barLabels) label->parentItem()->setRotation(upright ? -90 : 0);
  }

  if (rangeSize_ == chart->size()) {
    low = std::min(low, rangeLow_);
    high = std::max(high, rangeHigh_);
  }
  rangeSize_ = chart->size();
  rangeLow_ = low;
  rangeHigh_ = high;
  if (yAxis_->min() != low || yAxis_->max() != high) {
    if (rescale) {
      yAxis_->setTickInterval(reports::chartAxisStep(low, high));
      yAxis_->setRange(low, high);  // may lay the chart out again, with other columns
      placeBarLabels(false);
      return;
    }
    if (!rescalePosted_) {
      rescalePosted_ = true;
      QMetaObject::invokeMethod(
          this,
          [this] {
            rescalePosted_ = false;
            placeBarLabels(true);
          },
          Qt::QueuedConnection);
    }
  }

  for (const size_t k : order) {
    LabelSpot& s = spots[k];
    const double outwards = s.above() ? -1 : 1;  // out from 0 in the chart's y
    double inner = -std::numeric_limits<double>::infinity();
    for (const size_t j : s.bars)
      inner = std::max(inner, outwards * chart->mapToPosition(QPointF(double(j), bars[j].value), series).y() + kBarGap);
    for (const size_t m : s.under) inner = std::max(inner, spots[m].outer + kBoxGap);
    inner = std::ceil(inner);
    s.outer = inner + s.height;
    const double top = s.above() ? -s.outer : inner;
    QGraphicsItem* box = barLabels[k]->parentItem();
    box->setPos(s.left, box->rotation() != 0 ? top + s.height : top);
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
