#include "reports/window/sale_report_form.h"

#include <gtest/gtest.h>

#include <QBarSet>
#include <QChart>
#include <QComboBox>
#include <QGraphicsSimpleTextItem>
#include <QRegularExpression>
#include <QStackedBarSeries>
#include <QValueAxis>

#include "platform/modal_result.h"
#include "platform/pdf_printer_system.h"
#include "platform/printers.h"
#include "report_window_helpers.h"
#include "reports/window/report_form.h"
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

// Each bar not at 0 carries its figure as the number rule writes it, inside the bar's end; the sale
// and return that cancel out up to a real4 remainder leave a bar of 0 without a label. The value
// axis is labelled in whole steps counted from 0.
TEST_F(SalesChartWindow, BarLabelsWriteTheRuleTextsInsideTheBarsEnds) {
  const auto tea = addProduct({.id = "T", .name = "Tea"});
  addSale({.id = 1, .date = at(2024, 3, 10, 14), .lines = {{tea, 1, 1288.8f}}});
  addSale({.id = 2, .date = at(2024, 3, 12, 9), .lines = {{tea, 3, 0.1f}, {tea, -1, 0.3f}}});
  addSale({.id = 3, .date = at(2024, 3, 13, 9), .lines = {{tea, -1, 300}}});
  ctx.commit();

  TSaleReportForm form(ctx);
  form.resize(800, 600);
  form.grab();
  QStringList texts;
  for (const QGraphicsSimpleTextItem* label : form.barLabels) texts << label->text();
  EXPECT_EQ(texts, (QStringList{"1288.80", "-300.00"}));
  ASSERT_EQ(form.barLabels.size(), 2u);
  EXPECT_EQ(shownBar(form, 11).first, 0);

  const struct {
    int bar;
    double value;
  } bars[] = {{9, 1288.8}, {12, -300}};
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(bars[i].value);
    const QRectF label = form.barLabels[i]->mapRectToParent(form.barLabels[i]->boundingRect());
    const QPointF end = form.chart->mapToPosition(QPointF(bars[i].bar, bars[i].value), form.series);
    const QPointF base = form.chart->mapToPosition(QPointF(bars[i].bar, 0), form.series);
    EXPECT_NEAR(label.center().x(), end.x(), 1);
    EXPECT_GE(label.top(), std::min(end.y(), base.y()));
    EXPECT_LE(label.bottom(), std::max(end.y(), base.y()));
    EXPECT_LT(std::abs((bars[i].value > 0 ? label.top() : label.bottom()) - end.y()), 4);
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

}  // namespace
