// The sales chart over sales written straight into a new database file.

#include <gmock/gmock.h>

#include <cmath>

#include "model/customer_category.h"
#include "reports/sales_chart.h"
#include "report_database.h"
#include "common/number_rule.h"

namespace {

using ::testing::ElementsAre;
using namespace qbtest;
using reports::ChartData;
using reports::ChartGrouping;

// Each test fills a fresh test database and reads charts back; all chart calls build from the 2024
// lists, so `.year`, `.employee` and the category choices index those lists, with 0 meaning no
// filter.
class SalesChart : public ReportDatabase {
 protected:
  // The shop's price decimals are global and steer the bar texts, so every test starts at 2 places
  // and the destructor puts back -1 so no setting carries into the next test.
  SalesChart() { ::priceDecimals = 2; }
  ~SalesChart() override { ::priceDecimals = -1; }

  static dbReference<CustomerCategory> addCustomerCategory(const char* name) {
    CustomerCategory c;
    c.name = name;
    return insertRecord(c);
  }
  static dbReference<Customer> addMember(const char* name, dbReference<CustomerCategory> category) {
    Customer c;
    c.id = name;
    c.name = name;
    c.category = category;
    return insertRecord(c);
  }
  // Lists are built for 2024, the year that every sale in the chart tests falls in.
  static reports::SalesChart chart(const reports::ChartChoice& choice) {
    return reports::buildSalesChart(reports::chartLists(2024), choice);
  }
  static std::vector<std::string> labels(const reports::SalesChart& c) {
    std::vector<std::string> out;
    for (const auto& b : c.bars) out.push_back(b.label);
    return out;
  }
  static std::vector<double> values(const reports::SalesChart& c) {
    std::vector<double> out;
    for (const auto& b : c.bars) out.push_back(b.value);
    return out;
  }
};

// Removed records still appear in the lists, and only years that have a sale that is not cancelled
// are listed.
TEST_F(SalesChart, ListsHoldTheRecordsInStoredOrderAndTheYearsWithUncancelledSales) {
  addProductCategory("Drinks");
  addProductCategory("Cakes");
  addCustomerCategory("Gold");
  addStaff(1, "May");
  Employee gone;
  gone.id = 2;
  gone.name = "Joe";
  gone.removed = true;
  insertRecord(gone);
  const auto p = addProduct({.id = "P", .name = "Tea"});
  addSale({.id = 1, .date = at(2023, 5, 1), .lines = {{p, 1, 1}}});
  addSale({.id = 2, .date = at(2021, 5, 1), .lines = {{p, 1, 1}}});
  addSale({.id = 3, .date = at(2023, 1, 1), .lines = {{p, 1, 1}}});
  // This sale is cancelled, so 2022 must drop out of the years list.
  addSale({.id = 4, .date = at(2022, 1, 1), .lines = {{p, 1, 1}}, .cancel = true});

  const reports::ChartLists l = reports::chartLists(2023);
  ASSERT_EQ(l.productCategories.size(), 2u);
  EXPECT_EQ(l.productCategories[1].name, "Cakes");
  ASSERT_EQ(l.employees.size(), 2u);
  EXPECT_EQ(l.employees[1].name, "Joe");
  // The years come out ascending even though the sales were added out of date order.
  EXPECT_THAT(l.years, ElementsAre(2021, 2023));
  // `currentYear` is the 0-based position of the asked year: 2023 sits at index 1, and 2024, with
  // no sale, gives -1.
  EXPECT_EQ(l.currentYear, 1);
  EXPECT_EQ(reports::chartLists(2024).currentYear, -1);
}

// Sale 1 at 00:30 has amount 1.5*2 + 1.25*2 = 5.5 and profit 2.75; sale 2 at 17:00 has amount
// -1.5*4 = -6 and profit -4.5.
TEST_F(SalesChart, TimeGroupingsShowEveryBarWithTheirTotalAndQuantityBarsCutTowardZero) {
  const auto p = addProduct({.id = "P", .name = "Tea"});
  addSale({.id = 1, .date = at(2024, 3, 10, 0, 30), .lines = {{p, 1.5f, 2, 1}, {p, 1.25f, 2, 1}}});
  addSale({.id = 2, .date = at(2024, 3, 12, 17, 0), .lines = {{p, -1.5f, 4, 1}}});

  // Quantity per hour: hour 0 sums 2.75 and hour 17 sums -1.5, and the title total 1.25 is not cut
  // like the bars are.
  reports::ChartChoice hour{.data = ChartData::Quantity, .grouping = ChartGrouping::Hour};
  const reports::SalesChart h = chart(hour);
  ASSERT_EQ(h.bars.size(), 24u);
  EXPECT_EQ(h.bars[0].label, "0");
  EXPECT_EQ(h.bars[0].value, 2);  // 2.75 cut
  EXPECT_EQ(h.bars[17].value, -1);  // -1.5 cut toward zero
  EXPECT_EQ(h.bars[17].colour, 1);  // slot 17 mod 16
  EXPECT_THAT(h.titles, ElementsAre("每小時銷售量分析報表", "", "總數: 1.25"));
  EXPECT_TRUE(h.commit);
  EXPECT_TRUE(h.message.empty());

  // Day bars run 1..31 whatever the month, so index 9 is the 10th and its colour follows the day
  // number 10.
  const reports::SalesChart d = chart({.data = ChartData::Amount, .grouping = ChartGrouping::Day});
  ASSERT_EQ(d.bars.size(), 31u);
  EXPECT_EQ(d.bars.front().label, "1");
  EXPECT_EQ(d.bars[9].value, 5.5);
  EXPECT_EQ(d.bars[11].value, -6);
  EXPECT_EQ(d.bars[9].colour, 10);
  EXPECT_EQ(d.titles.back(), "總數: -0.50");

  // March is bar index 2 and carries the profit sum 2.75 - 4.5 = -1.75, which the title total
  // repeats.
  const reports::SalesChart m = chart({.data = ChartData::Profit, .grouping = ChartGrouping::Month, .month = 3});
  ASSERT_EQ(m.bars.size(), 12u);
  EXPECT_THAT(labels(m).back(), "12");
  EXPECT_EQ(m.bars[2].value, 2.75 - 4.5);
  EXPECT_THAT(m.titles, ElementsAre("每月利潤分析報表", " 月: 3", "總數: -1.75"));

  // Data defaults to amount; the year, month and day filters leave only the 12 March sale, so the
  // single 2024 bar is -6.
  const reports::SalesChart y = chart({.grouping = ChartGrouping::Year, .year = 1, .month = 3, .day = 12});
  EXPECT_THAT(labels(y), ElementsAre("2024"));
  EXPECT_THAT(values(y), ElementsAre(-6));
  EXPECT_THAT(y.titles, ElementsAre("每年銷售額分析報表", " 年: 2024 月: 3 日: 12"));
}

// The category and employee choices are 1-based positions in their lists, so 2 is Cakes or the
// second May, and for customer categories 1 is the walk-in bar, 2 Gold and 3 Silver.
TEST_F(SalesChart, ListGroupingsSlotByTheRecordBehindEachItem) {
  const auto drinks = addProductCategory("Drinks");
  const auto cakes = addProductCategory("Cakes");
  // A category with a repeated name gets its own bar, because lines are slotted by the record and
  // not by the name.
  addProductCategory("Drinks");  // same name, another category: stays empty
  const auto gold = addCustomerCategory("Gold");
  const auto silver = addCustomerCategory("Silver");
  const auto may = addStaff(1, "May");
  const auto may2 = addStaff(2, "May");
  const auto tea = addProduct({.id = "T", .name = "Tea", .category = drinks});
  const auto cake = addProduct({.id = "K", .name = "Cake", .category = cakes});
  const auto plain = addProduct({.id = "N", .name = "Plain"});
  const auto ann = addMember("Ann", gold);
  const auto bob = addMember("Bob", silver);
  // Sale 1 is worth 1*10 + 2*3 + 1*100 = 116 and has no customer; sale 3 has no employee;
  // cancelled sale 4 must not count anywhere.
  addSale({.id = 1, .date = at(2024, 3, 1), .lines = {{tea, 1, 10}, {cake, 2, 3}, {plain, 1, 100}}, .employee = may});
  addSale({.id = 2, .date = at(2024, 3, 2), .lines = {{cake, 1, 3}}, .customer = ann, .employee = may2});
  addSale({.id = 3, .date = at(2024, 3, 3), .lines = {{tea, 2, 10}}, .customer = bob});
  addSale({.id = 4, .date = at(2024, 3, 3), .lines = {{tea, 50, 10}}, .cancel = true, .employee = may});

  const reports::SalesChart byEmployee = chart({.grouping = ChartGrouping::Employee});
  EXPECT_THAT(labels(byEmployee), ElementsAre("May", "May"));
  // Sale 3 has no employee, so its 20 shows on no bar; the two same-named staff keep apart as 116
  // and 3.
  EXPECT_THAT(values(byEmployee), ElementsAre(116, 3));
  EXPECT_THAT(byEmployee.titles, ElementsAre("員工銷售額分析報表", ""));

  const reports::SalesChart byCustomer = chart({.grouping = ChartGrouping::CustomerCategory});
  EXPECT_THAT(labels(byCustomer), ElementsAre("非客戶", "Gold", "Silver"));
  // Walk-in sale 1 gives 116, Ann's sale gives Gold 3, and Bob's sale gives Silver 20.
  EXPECT_THAT(values(byCustomer), ElementsAre(116, 3, 20));
  // Walk-ins only: just the 非客戶 bar carries values.
  const reports::SalesChart walkIns = chart({.grouping = ChartGrouping::CustomerCategory, .customerCategory = 1});
  EXPECT_THAT(values(walkIns), ElementsAre(116, 0, 0));
  EXPECT_EQ(walkIns.titles[1], " 客戶: 非客戶");
  // One customer category, bound as a reference.
  const reports::SalesChart silverOnly = chart({.grouping = ChartGrouping::Employee, .customerCategory = 3});
  // Silver's only sale has no employee, so both employee bars stay at zero.
  EXPECT_THAT(values(silverOnly), ElementsAre(0, 0));
  EXPECT_EQ(silverOnly.titles[1], " 客戶: Silver");
  // One of the two Mays.
  const reports::SalesChart secondMay = chart({.grouping = ChartGrouping::CustomerCategory, .employee = 2});
  EXPECT_THAT(values(secondMay), ElementsAre(0, 3, 0));
  EXPECT_EQ(secondMay.titles[1], " 員工: May");

  // By product category every line counts for its own category, a chosen category or not.
  const reports::SalesChart byCategory = chart({.grouping = ChartGrouping::ProductCategory, .productCategory = 2});
  // Drinks gets tea 10 + 20 = 30 and Cakes gets 6 + 3 = 9, while the product with no category has
  // no bar.
  EXPECT_THAT(labels(byCategory), ElementsAre("Drinks", "Cakes", "Drinks"));
  EXPECT_THAT(values(byCategory), ElementsAre(30, 9, 0));
  EXPECT_EQ(byCategory.titles[1], " 貨品: Cakes");
  // Elsewhere the chosen category keeps only its products' lines; sales without one give zeros.
  const reports::SalesChart cakesByCustomer =
      chart({.data = ChartData::Quantity, .grouping = ChartGrouping::CustomerCategory, .productCategory = 2});
  // The cake quantities are 2 for the walk-in and 1 for Gold; Silver bought only tea.
  EXPECT_THAT(values(cakesByCustomer), ElementsAre(2, 1, 0));
  EXPECT_TRUE(cakesByCustomer.message.empty());
}

// A bar stands at its figure as the number rule writes it: sales that cancel out up to a real4
// remainder stand at 0 (never at -0.0000000075 or a negative zero), a returned half cut toward
// zero too; the label texts follow the shop's decimals.
TEST_F(SalesChart, BarsStandAtTheirShownFiguresAndTheirTextsFollowTheNumberRule) {
  const auto p = addProduct({.id = "P", .name = "Tea"});
  addSale({.id = 1, .date = at(2024, 3, 10, 14), .lines = {{p, 1, 1288.8f, 1000}}});
  // 3*0.1f - 1*0.3f leaves a tiny real4 remainder, which must show as a plain "0".
  addSale({.id = 2, .date = at(2024, 3, 12, 9), .lines = {{p, 3, 0.1f}, {p, -1, 0.3f}}});  // -0.0000000075
  // -0.5*7 = -3.5, so at 0 decimals both the text and the value round to -4.
  addSale({.id = 3, .date = at(2024, 3, 13, 9), .lines = {{p, -0.5f, 7}}});
  struct Case {
    ChartData data;
    int decimals;
    const char* day10;
    double value10;
    const char* day12;
    const char* day13;
    double value13;
  } cases[] = {
      {ChartData::Amount, 2, "1288.80", 1288.8, "0", "-3.50", -3.5},
      {ChartData::Amount, 1, "1288.8", 1288.8, "0", "-3.5", -3.5},
      {ChartData::Amount, 0, "1289", 1289, "0", "-4", -4},
      {ChartData::Profit, 2, "288.80", 288.8, "0", "-3.50", -3.5},
      {ChartData::Quantity, 2, "1", 1, "2", "0", 0},  // -0.5 cut toward zero
  };
  // The same sales are redrawn for each data kind and decimal setting; the value must always equal
  // the figure in the text.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.data) << " at " << c.decimals);
    ::priceDecimals = c.decimals;
    const reports::SalesChart d = chart({.data = c.data, .grouping = ChartGrouping::Day, .month = 3});
    ASSERT_EQ(d.bars.size(), 31u);
    EXPECT_EQ(d.bars[9].text, c.day10);
    EXPECT_DOUBLE_EQ(d.bars[9].value, c.value10);
    EXPECT_EQ(d.bars[11].text, c.day12);
    EXPECT_EQ(d.bars[11].value, std::stod(c.day12));
    // A negative zero would pass the equality check above, so the sign bit is checked on its own.
    EXPECT_FALSE(std::signbit(d.bars[11].value));
    EXPECT_EQ(d.bars[12].text, c.day13);
    EXPECT_EQ(d.bars[12].value, c.value13);
    // The quantity case expects 0 for -0.5 cut toward zero, and that 0 must carry no minus sign.
    EXPECT_EQ(std::signbit(d.bars[12].value), c.value13 < 0);
    // Days without any sale, such as the 1st, read "0".
    EXPECT_EQ(d.bars[0].text, "0");
  }
}

// The cases expect steps of 1, 2 or 5 times a power of ten and never less than 1: 0..5.5 steps by
// 2, 0..1520 by 500 and 0..0.0001 by 1.
TEST(SalesChartRules, TheValueAxisStepsAreWholeNumbersOfOneTwoOrFive) {
  struct Case {
    double low, high, step;
  } cases[] = {{0, 1.1, 1}, {-2, 0, 1}, {0, 5, 1}, {0, 5.5, 2}, {0, 10, 2}, {0, 1520, 500},
               {-3.5, 4523, 1000}, {0, 4523, 1000}, {-100, 300, 100}, {0, 0.0001, 1}, {0, 2e9, 5e8}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(reports::chartAxisStep(c.low, c.high), c.step) << c.low << " " << c.high;
}

// With no sale the chart keeps its titles but has no bars, a message and `commit` false, so the
// caller has nothing to draw.
TEST_F(SalesChart, NoSaleGivesTheTitlesAndTheMessageWithoutBarsOrCommit) {
  const reports::SalesChart c = chart({.grouping = ChartGrouping::Day, .month = 3});
  EXPECT_THAT(c.titles, ElementsAre("每日銷售額分析報表", " 月: 3"));
  EXPECT_TRUE(c.bars.empty());
  EXPECT_EQ(c.message, "沒有資料.");
  EXPECT_FALSE(c.commit);
}

// A grouping clears the filters it makes pointless: Year clears year, month and day, Month clears
// only the day, and Hour clears none.
TEST(SalesChartRules, GroupingsResetTheirFiltersAndThePaletteRepeatsEverySixteen) {
  const reports::ChartReset year = reports::chartResetFor(ChartGrouping::Year);
  EXPECT_TRUE(year.year && year.month && year.day);
  EXPECT_FALSE(year.employee || year.productCategory || year.customerCategory);
  const reports::ChartReset hour = reports::chartResetFor(ChartGrouping::Hour);
  EXPECT_FALSE(hour.year || hour.month || hour.day || hour.employee || hour.productCategory || hour.customerCategory);
  EXPECT_TRUE(reports::chartResetFor(ChartGrouping::Month).day);
  EXPECT_FALSE(reports::chartResetFor(ChartGrouping::Month).year);
  // Colour 17 is expected to equal the second colour, since the palette repeats after sixteen
  // entries.
  EXPECT_EQ(reports::chartPaletteColour(0), 0xFF0000u);
  EXPECT_EQ(reports::chartPaletteColour(17), 0x008000u);
  EXPECT_EQ(reports::chartPaletteColour(15), 0x000000u);
}

}  // namespace
