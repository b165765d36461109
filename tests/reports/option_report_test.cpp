// The option sales report over sale lines written straight into a new database file.

#include <gmock/gmock.h>

#include <map>

#include "reports/option_report.h"
#include "report_database.h"
#include "report_text.h"

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using namespace qbtest;
using Cells = std::vector<std::string>;

// 乙 in code page 950: its trail byte is the letter A.
const std::string kChineseA = "\xA4\x41";

class OptionReport : public ReportDatabase {
 protected:
  OptionReport() {
    for (const char* name : {"A", "XA", "B", "YB", "O'Neil"}) addOption(name);
    addOption(kChineseA.c_str());
  }
  // 10 March 2024, 00:00:00 to 23:59:59.
  reports::ReportPeriod day() const { return {at(2024, 3, 10, 0, 0, 0), at(2024, 3, 10, 23, 59, 59)}; }
};

TEST(OptionText, SplitsAtCommasIntoWholeTrimmedNames) {
  EXPECT_THAT(reports::splitOptionText("A,YB"), ElementsAre("A", "YB"));
  EXPECT_THAT(reports::splitOptionText(" B , A ,,"), ElementsAre("B", "A"));
  EXPECT_THAT(reports::splitOptionText("  "), ElementsAre());
  EXPECT_THAT(reports::splitOptionText(""), ElementsAre());
}

// Each case sells its own product, named after the case, so the grid's rows show which case
// counted what.
TEST_F(OptionReport, CountsWholeOptionNamesPerProductWithQuantitiesCutTowardZero) {
  struct Line {
    const char* option;
    float quantity;
    dbDateTime when;
    bool cancel = false;
  };
  struct Case {
    const char* product;
    std::vector<Line> lines;
    std::map<std::string, int> counts;  // option -> count in the grid; absent: no row
  };
  const dbDateTime noon = at(2024, 3, 10, 12);
  const std::vector<Case> cases = {
      {"XA only", {{"XA", 1, noon}}, {{"XA", 1}}},
      {"A and YB", {{"A,YB", 1, noon}}, {{"A", 1}, {"YB", 1}}},
      {"blanks around names", {{" B , A ", 1, noon}}, {{"A", 1}, {"B", 1}}},
      {"two of two options", {{"A,B", 2, noon}}, {{"A", 2}, {"B", 2}}},
      {"halves", {{"A", 0.5f, noon}, {"A", 0.5f, noon}}, {}},
      {"return", {{"B", 3, noon}, {"B", -1, noon}, {"A", 1.9f, noon}}, {{"A", 1}, {"B", 2}}},
      {"cancelled", {{"A", 1, noon, true}}, {}},
      {"outside", {{"A", 1, at(2024, 3, 9, 23, 59, 59)}, {"A", 1, at(2024, 3, 11, 0, 0, 0)}}, {}},
      {"no option", {{"", 1, noon}}, {}},
      {"quote", {{"O'Neil", 1, noon}}, {{"O'Neil", 1}}},
      {"chinese", {{kChineseA.c_str(), 1, noon}}, {{kChineseA, 1}}},
      {"named twice", {{"A,A", 1, noon}}, {{"A", 1}}},
  };
  // Products stored against their name order: the grid follows names, not storage.
  std::map<std::string, oid_t> ids;
  int saleId = 1;
  for (auto c = cases.rbegin(); c != cases.rend(); ++c) {
    const dbReference<Product> p = addProduct({.id = "P", .name = c->product});
    ids[c->product] = p.getOid();
    for (const Line& l : c->lines)
      addSale({.id = saleId++, .date = l.when, .lines = {{p, l.quantity, 1, 0, l.option}}, .cancel = l.cancel});
  }

  const std::vector<std::string> options = reports::optionNames();
  ASSERT_EQ(options.size(), 6u);
  EXPECT_THAT(std::vector<std::string>(options.begin(), options.begin() + 5),
              ElementsAre("A", "B", "O'Neil", "XA", "YB"));

  std::vector<Cells> expected;
  int total = 0;
  for (const std::string& option : options)
    for (const auto& [product, id] : ids)  // std::map: by product name
      for (const Case& c : cases)
        if (c.product == product && c.counts.count(option) != 0) {
          const int n = c.counts.at(option);
          expected.push_back({utf8(option), product, std::to_string(n)});
          total += n;
        }

  const reports::Report g = reports::buildOptionSales(day(), std::nullopt);
  EXPECT_EQ(g.caption, "選項銷售報表");
  ASSERT_EQ(g.rowCount(), int(expected.size()) + 2);
  EXPECT_THAT(rowText(g, 0), ElementsAre("項選", "貨品", "數量"));
  EXPECT_EQ(widths(g), (std::vector<int>{1, 200, 400, 80}));
  std::vector<Cells> data;
  std::vector<oid_t> dataIds;
  for (int r = 1; r + 1 < g.rowCount(); ++r) {
    data.push_back(rowText(g, r));
    dataIds.push_back(g.table.recordId(r));
  }
  EXPECT_THAT(data, ElementsAreArray(expected));
  // Each row stands for its product.
  for (size_t i = 0; i < data.size(); ++i) EXPECT_EQ(dataIds[i], ids[data[i][1]]) << data[i][1];
  EXPECT_THAT(rowText(g, g.rowCount() - 1),
              ElementsAre("總數量: ", std::to_string(expected.size()), std::to_string(total)));
  EXPECT_TRUE(endsWithTotals(g));
  EXPECT_EQ(g.lastTextColumn, 1);
  EXPECT_TRUE(g.commit);

  // One option chosen: XA counts its own lines only, never those of A; a quoted name is bound.
  const reports::Report xa = reports::buildOptionSales(day(), std::string("XA"));
  ASSERT_EQ(xa.rowCount(), 3);
  EXPECT_THAT(rowText(xa, 1), ElementsAre("XA", "XA only", "1"));
  EXPECT_EQ(xa.table.recordId(1), ids["XA only"]);
  const reports::Report quote = reports::buildOptionSales(day(), std::string("O'Neil"));
  ASSERT_EQ(quote.rowCount(), 3);
  EXPECT_THAT(rowText(quote, 1), ElementsAre("O'Neil", "quote", "1"));
  EXPECT_EQ(quote.table.recordId(1), ids["quote"]);
}

TEST_F(OptionReport, WithoutProductOrMatchingOptionOnlyTheTitlesAreWritten) {
  const reports::Report noProduct = reports::buildOptionSales(day(), std::nullopt);
  EXPECT_THAT(rowText(noProduct, 0), ElementsAre("項選", "貨品", "數量"));
  EXPECT_EQ(noProduct.table.dataRowCount(), 0);
  EXPECT_FALSE(noProduct.commit);

  const dbReference<Product> p = addProduct({.id = "P", .name = "Tea"});
  addSale({.id = 1, .date = at(2024, 3, 10), .lines = {{p, 1, 1, 0, "A"}}});
  // A chosen name that would break or widen a joined condition selects nothing.
  for (const char* name : {"gone", "A' or name='B", "A' or 1=1 or name='"}) {
    const reports::Report g = reports::buildOptionSales(day(), std::string(name));
    EXPECT_EQ(g.table.dataRowCount(), 0) << name;
    EXPECT_FALSE(g.commit) << name;
  }
}

}  // namespace
