#include "reports/window/sale_report_form.h"

#include <gtest/gtest.h>

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QCoreApplication>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QImage>
#include <QRegularExpression>
#include <QStackedBarSeries>
#include <QValueAxis>
#include <numeric>
#include <string>
#include <tuple>
#include <vector>

#include "platform/modal_result.h"
#include "platform/pdf_printer_system.h"
#include "platform/printers.h"
#include "report_window_helpers.h"
#include "reports/window/report_form.h"
#include "test_database.h"
#include "trade_records.h"

namespace {

using namespace qbtest;

class SalesChartWindow : public ReportWindowFixture {
 protected:
  // The value the chart shows for bar `i` and the colour of its set.
  static std::pair<double, QColor> shownBar(const TSaleReportForm& form, int i) {
    for (QBarSet* set : form.series->barSets())
      if (set->at(i) != 0) return {set->at(i), set->color()};
    return {0, QColor()};
  }

  // One sale of each day's takings in March 2024, a return where they are below 0; the slots of
  // their bars in the day chart.
  std::vector<int> addDayTakings(const std::vector<std::pair<int, float>>& days) {
    const auto tea = addProduct({.id = "T", .name = "Tea"});
    std::vector<int> labelled;
    for (const auto& [day, amount] : days) {
      const float quantity = amount < 0 ? -1 : 1;
      addSale({.id = day, .date = at(2024, 3, day), .lines = {{tea, quantity, amount * quantity}}});
      labelled.push_back(day - 1);
    }
    ctx.commit();
    return labelled;
  }

  // Lays the window out at `size` and draws it, as on screen once the events it posts are handled:
  // until its plot area, value range and labels stay as they are through one more round of them
  // (a chart that never settles fails).
  static void show(TSaleReportForm& form, QSize size) {
    form.resize(size);
    form.grab();
    const auto* axis = qobject_cast<QValueAxis*>(form.chart->axes(Qt::Vertical).value(0));
    ASSERT_NE(axis, nullptr);
    const auto state = [&] {
      QList<QPointF> places;
      for (const QGraphicsSimpleTextItem* label : form.barLabels) places << label->scenePos();
      return std::make_tuple(form.chart->plotArea(), axis->min(), axis->max(), places);
    };
    for (int round = 0;; ++round) {
      const auto before = state();
      QCoreApplication::sendPostedEvents();
      form.grab();
      if (state() == before) return;
      ASSERT_LT(round, 20) << "the chart does not settle";
    }
  }

  static const QGraphicsRectItem* boxOf(const QGraphicsSimpleTextItem* label) {
    return qgraphicsitem_cast<const QGraphicsRectItem*>(label->parentItem());
  }

  // The rectangles the chart draws as bars (in scene coordinates): those shown in a bar set's colour
  // that have a height.
  static std::vector<QRectF> drawnBars(const TSaleReportForm& form) {
    QList<QRgb> colours;
    for (QBarSet* set : form.series->barSets()) colours << set->color().rgb();
    std::vector<QRectF> bars;
    for (const QGraphicsItem* item : form.chart->scene()->items()) {
      const auto* rect = qgraphicsitem_cast<const QGraphicsRectItem*>(item);
      if (rect != nullptr && rect->isVisible() && rect->rect().height() > 0 &&
          rect->brush().style() == Qt::SolidPattern && colours.contains(rect->brush().color().rgb()))
        bars.push_back(rect->sceneBoundingRect());
    }
    return bars;
  }

  // Every label box: light cyan without frame, the text black, centred on its bar (`bars[i]` is the
  // slot of label i), inside the plot area, over no bar and no other box.
  static void expectLabelsApartInsideThePlot(const TSaleReportForm& form, const std::vector<int>& bars) {
    ASSERT_EQ(form.barLabels.size(), bars.size());
    EXPECT_TRUE(QRectF(QPointF(), form.chart->size()).contains(form.chart->plotArea()))
        << "plot area laid out for another size";
    const QRectF plot = form.chart->mapRectToScene(form.chart->plotArea());
    const std::vector<QRectF> drawn = drawnBars(form);
    ASSERT_EQ(drawn.size(), bars.size());
    for (size_t i = 0; i < bars.size(); ++i) {
      SCOPED_TRACE(form.barLabels[i]->text().toStdString());
      const QGraphicsRectItem* box = boxOf(form.barLabels[i]);
      ASSERT_NE(box, nullptr);
      EXPECT_EQ(box->brush().color(), QColor(128, 255, 255));
      EXPECT_EQ(box->pen().style(), Qt::NoPen);
      EXPECT_EQ(form.barLabels[i]->brush().color(), QColor(Qt::black));
      const QRectF r = box->sceneBoundingRect();
      const double centre = form.chart->mapToPosition(QPointF(bars[i], 0), form.series).x();
      EXPECT_NEAR(r.center().x(), form.chart->mapToScene(QPointF(centre, 0)).x(), 1);
      EXPECT_TRUE(plot.contains(r)) << "box " << r.top() << ".." << r.bottom() << ", plot " << plot.top() << ".."
                                    << plot.bottom();
      for (const QRectF& bar : drawn) EXPECT_FALSE(r.intersects(bar)) << "bar at x " << bar.center().x();
      for (size_t j = i + 1; j < bars.size(); ++j)
        EXPECT_FALSE(r.intersects(boxOf(form.barLabels[j])->sceneBoundingRect()))
            << form.barLabels[j]->text().toStdString();
    }
  }
};

TEST_F(SalesChartWindow, OnAnEmptyDatabaseItSaysNoDataOnceAndShowsTheMonthsTitles) {
  registerReportWindows(ctx);
  TReportForm centre(ctx);
  bool shown = false;
  ui.expectMessage("沒有資料.");
  ui.expectModal<TSaleReportForm>(qb::mrCancel, [&](TSaleReportForm& form) {
    shown = true;
    EXPECT_EQ(form.windowTitle(), "銷售分析報表");
    ASSERT_EQ(form.year->count(), 1);
    EXPECT_EQ(form.year->currentText(), "所有");
    EXPECT_EQ(form.month->currentText(), "3");
    EXPECT_EQ(form.day->currentText(), "所有");
    EXPECT_EQ(form.data->currentText(), "銷售額");
    EXPECT_EQ(form.record->currentText(), "日");
    EXPECT_EQ(form.titleLines(), (QStringList{"每日銷售額分析報表", " 月: 3"}));
    EXPECT_TRUE(form.shownChart().bars.empty());
    EXPECT_TRUE(form.series->barSets().isEmpty());
  });
  centre.saleReportActionExecute();
  ASSERT_TRUE(shown);
}

// Each bar not at 0 carries its figure as the number rule writes it, just over its end (just
// under it for a bar under 0); the sale and return that cancel out up to a real4 remainder leave a
// bar of 0 without a label. The value axis is labelled in whole steps counted from 0.
TEST_F(SalesChartWindow, BarLabelsWriteTheRuleTextsOverPositiveAndUnderNegativeBars) {
  const auto tea = addProduct({.id = "T", .name = "Tea"});
  addSale({.id = 1, .date = at(2024, 3, 10, 14), .lines = {{tea, 1, 1288.8f}}});
  addSale({.id = 2, .date = at(2024, 3, 12, 9), .lines = {{tea, 3, 0.1f}, {tea, -1, 0.3f}}});
  addSale({.id = 3, .date = at(2024, 3, 13, 9), .lines = {{tea, -1, 300}}});
  ctx.commit();

  TSaleReportForm form(ctx);
  show(form, {800, 600});
  QStringList texts;
  for (const QGraphicsSimpleTextItem* label : form.barLabels) texts << label->text();
  EXPECT_EQ(texts, (QStringList{"1288.80", "-300.00"}));
  ASSERT_EQ(form.barLabels.size(), 2u);
  EXPECT_EQ(shownBar(form, 11).first, 0);
  expectLabelsApartInsideThePlot(form, {9, 12});

  const struct {
    int bar;
    double value;
  } bars[] = {{9, 1288.8}, {12, -300}};
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(bars[i].value);
    const QRectF box = form.chart->mapRectFromScene(boxOf(form.barLabels[i])->sceneBoundingRect());
    const double end = form.chart->mapToPosition(QPointF(bars[i].bar, bars[i].value), form.series).y();
    if (bars[i].value > 0) {
      EXPECT_LT(box.bottom(), end);
      EXPECT_LT(end - box.bottom(), 6);
    } else {
      EXPECT_GT(box.top(), end);
      EXPECT_LT(box.top() - end, 6);
    }
  }

  const auto* axis = qobject_cast<QValueAxis*>(form.chart->axes(Qt::Vertical).value(0));
  ASSERT_NE(axis, nullptr);
  EXPECT_EQ(axis->tickType(), QValueAxis::TicksDynamic);
  EXPECT_EQ(axis->tickAnchor(), 0);
  EXPECT_EQ(axis->tickInterval(), 500);

  // The labels are the chart's own: they go to paper with it.
  qb::PdfPrinterSystem printers(QString::fromStdString(dir.path().string()));
  qb::PrinterSystemScope scope(printers);
  form.printActionExecute();
  ASSERT_EQ(printers.pdfFiles().size(), 1);
  const QString printed = run("pdftotext", {printers.pdfFiles().first(), "-"});
  EXPECT_TRUE(printed.contains("1288.80")) << printed.toStdString();
  EXPECT_TRUE(printed.contains("-300.00")) << printed.toStdString();
}

// On the palette's dark colours the figure is read on its own light cyan: the picture shows
// nothing of the bar's colour inside the box, only cyan and the text's black over it.
TEST_F(SalesChartWindow, LabelBoxesStandClearOfTheDarkBars) {
  // Days whose slot colours are dark: blue, teal, navy, maroon, olive, purple (under 0) and black.
  const std::vector<int> labelled =
      addDayTakings({{3, 420.5f}, {7, 610}, {8, 880.25f}, {9, 333}, {11, 150}, {12, -80}, {15, 63.5f}});
  const QColor colours[] = {QColor(0, 0, 255),   QColor(0, 128, 128), QColor(0, 0, 128), QColor(128, 0, 0),
                            QColor(128, 128, 0), QColor(128, 0, 128), QColor(0, 0, 0)};

  TSaleReportForm form(ctx);
  show(form, {800, 600});
  expectLabelsApartInsideThePlot(form, labelled);
  const QImage shot = form.chartView->viewport()->grab().toImage();
  for (size_t i = 0; i < labelled.size(); ++i) {
    SCOPED_TRACE(labelled[i]);
    ASSERT_EQ(shownBar(form, labelled[i]).second, colours[i]);
    const QRect box = form.chartView->mapFromScene(boxOf(form.barLabels[i])->sceneBoundingRect())
                          .boundingRect()
                          .adjusted(2, 2, -2, -2);
    int cyan = 0, ink = 0, other = 0;
    for (int x = box.left(); x <= box.right(); ++x)
      for (int y = box.top(); y <= box.bottom(); ++y) {
        const QColor p = shot.pixelColor(x, y);
        if (p == QColor(128, 255, 255))
          ++cyan;
        else if (std::abs(2 * p.red() - p.green()) <= 12 && std::abs(p.green() - p.blue()) <= 12)
          ++ink;  // black, or black blended into the cyan at a glyph's edge
        else
          ++other;
      }
    EXPECT_GT(cyan, box.width() * box.height() / 2);
    EXPECT_GT(ink, 0);
    EXPECT_EQ(other, 0);
  }
}

// A month drawn by day with five-digit takings every day: at either window size, laid out again
// as it changes, every figure is whole, apart from the others and from every bar, inside the plot
// area and centred on its bar.
TEST_F(SalesChartWindow, AMonthOfFiveDigitTakingsKeepsEveryLabelWholeAndApart) {
  std::vector<std::pair<int, float>> takings;
  for (int d = 1; d <= 31; ++d) takings.push_back({d, 12345.6f + float(d * 17 % 31) * 2711});
  const std::vector<int> labelled = addDayTakings(takings);

  TSaleReportForm form(ctx);
  for (const QSize size : {QSize(1024, 740), QSize(800, 600), QSize(1024, 740)}) {
    SCOPED_TRACE(size.width());
    show(form, size);
    for (const QGraphicsSimpleTextItem* label : form.barLabels)
      EXPECT_TRUE(QRegularExpression(R"(^\d{5}\.\d\d$)").match(label->text()).hasMatch())
          << label->text().toStdString();
    expectLabelsApartInsideThePlot(form, labelled);
  }
}

// Shrinking the window gives the labels less room, so the value axis reaches further and its own
// labels (down to -1000 now) grow wider: the chart still ends laid out for its new size.
TEST_F(SalesChartWindow, AfterTheWindowShrinksTheChartIsLaidOutForItsNewSize) {
  const std::vector<int> labelled = addDayTakings(
      {{3, 420.5f}, {7, 610}, {8, 880.25f}, {9, 333}, {11, 150}, {12, -480}, {13, -95.5f}, {15, 63.5f}, {20, 1999.99f}});

  TSaleReportForm form(ctx);
  show(form, {1024, 740});
  show(form, {800, 600});
  expectLabelsApartInsideThePlot(form, labelled);
}

// More bars than upright labels fit beside each other (a chart by product category of 48
// categories): the labels stack in rows, still apart, inside the plot area, off the bars and
// centred on their own.
TEST_F(SalesChartWindow, LabelsTooManyToStandSideBySideStackInRows) {
  constexpr int kCategories = 48;
  for (int c = 0; c < kCategories; ++c) {
    const std::string name = "C" + std::to_string(c), id = "P" + std::to_string(c);
    const auto category = addProductCategory(name.c_str());
    const auto product = addProduct({.id = id.c_str(), .name = name.c_str(), .category = category});
    const float takings = 10000.5f + float(c * 37 % kCategories) * 1500;
    addSale({.id = c + 1, .date = at(2024, 3, 1 + c % 28), .lines = {{product, 1, takings}}});
  }
  ctx.commit();

  TSaleReportForm form(ctx);
  form.record->setCurrentIndex(0);
  emit form.record->activated(0);
  form.queryActionExecute();
  ASSERT_EQ(form.shownChart().bars.size(), size_t(kCategories));
  show(form, {800, 600});
  std::vector<int> labelled(kCategories);
  std::iota(labelled.begin(), labelled.end(), 0);
  expectLabelsApartInsideThePlot(form, labelled);
}

TEST_F(SalesChartWindow, DrawsTheChosenGroupingPrintsInLandscapeAndResetsFiltersOnAGroupingPick) {
  const auto drinks = addProductCategory("Drinks");
  const auto tea = addProduct({.id = "T", .name = "Tea", .category = drinks});
  const auto ann = addCustomer("C1", "Ann");
  addStaff(1, "May");
  addSale({.id = 1, .date = at(2024, 3, 10, 0, 30), .lines = {{tea, 1.5f, 20, 8}, {tea, 1.25f, 20, 8}}});
  addSale({.id = 2, .date = at(2024, 3, 2, 14, 0), .lines = {{tea, 4, 20, 8}}, .customer = ann});
  addSale({.id = 3, .date = at(2023, 7, 2, 14, 0), .lines = {{tea, 1, 20, 8}}});
  ctx.commit();

  TSaleReportForm form(ctx);
  ASSERT_EQ(form.year->count(), 3);
  EXPECT_EQ(form.year->currentText(), "2024");
  EXPECT_EQ(form.titleLines(), (QStringList{"每日銷售額分析報表", " 年: 2024 月: 3", "總數: 135.00"}));
  ASSERT_EQ(form.shownChart().bars.size(), 31u);
  EXPECT_EQ(shownBar(form, 9).first, 55);
  EXPECT_EQ(shownBar(form, 1).first, 80);
  EXPECT_EQ(shownBar(form, 9).second, QColor(0x00, 0xFF, 0x00));  // slot 10: lime
  form.resize(800, 600);
  form.grab();  // laid out and drawn as on screen before it is printed

  // Quantity by hour: the 00:30 sale in bar "0", 1.5 + 1.25 cut to 2, the total uncut.
  form.data->setCurrentIndex(1);
  form.record->setCurrentIndex(6);
  form.day->setCurrentIndex(10);
  form.queryActionExecute();
  ASSERT_EQ(form.shownChart().bars.size(), 24u);
  EXPECT_EQ(form.shownChart().bars[0].label, "0");
  EXPECT_EQ(shownBar(form, 0), std::make_pair(2.0, QColor(Qt::red)));
  EXPECT_EQ(form.titleLines(), (QStringList{"每小時銷售量分析報表", " 年: 2024 月: 3 日: 10", "總數: 2.75"}));

  // Walk-ins by customer category: only 非客戶 has a value.
  form.data->setCurrentIndex(0);
  form.record->setCurrentIndex(1);
  form.day->setCurrentIndex(0);
  form.customerCategory->setCurrentIndex(1);
  form.queryActionExecute();
  EXPECT_EQ(form.shownChart().bars.size(), 1u);
  EXPECT_EQ(shownBar(form, 0).first, 55);
  EXPECT_EQ(form.titleLines().at(1), " 客戶: 非客戶 年: 2024 月: 3");

  // Picking 年 sets year, month and day back to 所有 and draws nothing.
  form.day->setCurrentIndex(4);
  const QStringList titles = form.titleLines();
  form.record->setCurrentIndex(3);
  emit form.record->activated(3);
  EXPECT_EQ(form.year->currentIndex(), 0);
  EXPECT_EQ(form.month->currentIndex(), 0);
  EXPECT_EQ(form.day->currentIndex(), 0);
  EXPECT_EQ(form.customerCategory->currentIndex(), 1);
  EXPECT_EQ(form.titleLines(), titles);
  form.customerCategory->setCurrentIndex(0);
  form.queryActionExecute();
  EXPECT_EQ(form.titleLines(), (QStringList{"每年銷售額分析報表", ""}));
  EXPECT_EQ(form.shownChart().bars.size(), 2u);
  // Two bars leave room for the labels to lie flat.
  show(form, {800, 600});
  expectLabelsApartInsideThePlot(form, {0, 1});
  for (const QGraphicsSimpleTextItem* label : form.barLabels) {
    const QRectF box = boxOf(label)->sceneBoundingRect();
    EXPECT_GT(box.width(), box.height()) << label->text().toStdString();
  }

  qb::PdfPrinterSystem printers(QString::fromStdString(dir.path().string()));
  qb::PrinterSystemScope scope(printers);
  form.printActionExecute();
  ASSERT_EQ(printers.pdfFiles().size(), 1);
  const QString info = run("pdfinfo", {printers.pdfFiles().first()});
  const QRegularExpressionMatch size = QRegularExpression(R"(Page size:\s+([\d.]+) x ([\d.]+))").match(info);
  ASSERT_TRUE(size.hasMatch()) << info.toStdString();
  EXPECT_NEAR(size.captured(1).toDouble(), 842, 1);
  EXPECT_NEAR(size.captured(2).toDouble(), 595, 1);
  EXPECT_TRUE(run("pdftotext", {printers.pdfFiles().first(), "-"}).contains("每年銷售額分析報表"));
}

// A chart without bars after one with them keeps its new title and shows nothing of the one before
// it, on screen and printed: no earlier label under its axis and nothing drawn inside its plot area
// (the background runs top to bottom, so each row of the plot area is of one colour).
TEST_F(SalesChartWindow, AnEmptyChartShowsNothingOfTheChartBeforeIt) {
  std::vector<dbReference<ProductCategory>> categories;
  for (const char* name : {"宴會", "飯類", "飲品", "小食"}) categories.push_back(addProductCategory(cp950(name).c_str()));
  const auto rice = addProduct({.id = "R", .name = "Rice", .category = categories[1]});
  addSale({.id = 1, .date = at(2024, 3, 2, 12, 0), .lines = {{rice, 1, 38}}});
  ctx.commit();
  const struct {
    const char* name;
    int before;  // the grouping of the chart before: 貨品類別, or -1 for the month by day it opens on
    int after;   // the grouping of the empty chart
    int month;   // and its month
    bool noSales;  // it selects no sale ("沒有資料."), or only has no slot
    QStringList earlier;  // labels of the chart before
    QString title;
  } cases[] = {
      {"a month without sales after the categories", 0, 5, 4, true, {"宴會", "飯類", "飲品", "小食"},
       "每日銷售額分析報表\n年: 2024 月: 4"},
      {"employees before there is one after the days", -1, 2, 3, false, {"2", "15", "31"}, "員工銷售額分析報表\n年: 2024 月: 3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TSaleReportForm form(ctx);
    if (c.before >= 0) {
      form.record->setCurrentIndex(c.before);
      form.queryActionExecute();
    }
    show(form, {800, 600});
    // The visible texts of the chart, in no particular order.
    const auto texts = [&] {
      QStringList out;
      for (const QGraphicsItem* item : form.chart->scene()->items()) {
        if (!item->isVisible()) continue;
        QString text;
        if (const auto* t = dynamic_cast<const QGraphicsTextItem*>(item)) text = t->toPlainText();
        if (const auto* t = dynamic_cast<const QGraphicsSimpleTextItem*>(item)) text = t->text();
        if (!text.trimmed().isEmpty()) out << text;
      }
      out.sort();
      return out;
    };
    for (const QString& label : c.earlier) ASSERT_TRUE(texts().contains(label)) << label.toStdString();

    form.record->setCurrentIndex(c.after);
    form.month->setCurrentIndex(c.month);
    if (c.noSales) ui.expectMessage("沒有資料.");
    form.queryActionExecute();
    show(form, {800, 600});
    EXPECT_TRUE(form.series->barSets().isEmpty());
    EXPECT_TRUE(form.barLabels.empty());
    EXPECT_EQ(texts(), (QStringList{"0", "1", c.title}));
    const QImage shown = form.chartView->grab().toImage();
    const QRect plot = form.chartView->mapFromScene(form.chart->mapRectToScene(form.chart->plotArea()))
                           .boundingRect()
                           .adjusted(2, 2, -2, -2);
    int unevenRows = 0;
    for (int y = plot.top(); y <= plot.bottom(); ++y)
      for (int x = plot.left(); x <= plot.right(); ++x)
        if (shown.pixel(x, y) != shown.pixel(plot.left(), y)) {
          ++unevenRows;
          break;
        }
    EXPECT_EQ(unevenRows, 0) << "of " << plot.height() << " rows of the plot area";

    qb::PdfPrinterSystem printers(QString::fromStdString(dir.path().string()));
    qb::PrinterSystemScope scope(printers);
    form.printActionExecute();
    ASSERT_FALSE(printers.pdfFiles().isEmpty());
    QStringList printed = run("pdftotext", {printers.pdfFiles().last(), "-"}).split(QRegularExpression("\\s+"));
    printed.removeAll(QString());
    printed.sort();
    QStringList expected = QStringList{"0", "1"} + c.title.split(QRegularExpression("\\s+"));
    expected.sort();
    EXPECT_EQ(printed, expected);
  }
}

// Two categories of one name (and one without a name) keep a slot each, the bars after them in
// their own slots under their own labels.
TEST_F(SalesChartWindow, CategoriesOfOneNameKeepASlotEach) {
  const auto rice = addProductCategory(cp950("飯類").c_str());
  addProductCategory(cp950("飯類").c_str());
  addProductCategory("");
  const auto snacks = addProductCategory(cp950("小食").c_str());
  const auto bowl = addProduct({.id = "R", .name = "Rice", .category = rice});
  const auto fries = addProduct({.id = "F", .name = "Fries", .category = snacks});
  addSale({.id = 1, .date = at(2024, 3, 2, 12, 0), .lines = {{bowl, 1, 38}, {fries, 1, 20}}});
  ctx.commit();

  TSaleReportForm form(ctx);
  form.record->setCurrentIndex(0);  // 貨品類別
  form.queryActionExecute();
  ASSERT_EQ(form.shownChart().bars.size(), 4u);
  show(form, {800, 600});
  expectLabelsApartInsideThePlot(form, {0, 3});
  const auto* axis = qobject_cast<QBarCategoryAxis*>(form.chart->axes(Qt::Horizontal).value(0));
  ASSERT_NE(axis, nullptr);
  ASSERT_EQ(axis->count(), 4);
  EXPECT_EQ(axis->at(0), "飯類");
  EXPECT_EQ(QString(axis->at(1)).remove(QChar(0x200B)), "飯類");
  EXPECT_EQ(QString(axis->at(2)).remove(QChar(0x200B)), "");
  EXPECT_EQ(axis->at(3), "小食");
}

}  // namespace
