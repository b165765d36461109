#pragma once
// The sales chart without Qt: the takings, quantity or profit of the uncancelled sales, narrowed
// by product category, customer category, employee, year, month and day, as one bar per slot
// of a grouping (product category, customer category, employee, year, month, day of month, hour
// of day). Texts are UTF-8, ready for the chart.
//
// The window's drop-down lists are the ChartLists read once; a ChartChoice names the items chosen
// by their positions in those lists ("所有" is item 0 everywhere, "非客戶" item 1 of the customer
// categories). Every item stands for its record (or year): a sale or line counts in the bar of
// its own record, whatever names the records share.
//
// Values: a line adds quantity x price to the amount, its quantity to the quantity and
// quantity x (price - the cost stored with the line) to the profit; a return lowers all three;
// discounts and coupons never enter. A chosen product category keeps only the lines of its
// products, except in the chart by product category, where every line counts for its own
// category. The quantity bars are cut toward zero; the total line of the hour, day and month
// charts sums the uncut values. A bar stands as its figure is written (the number rule of
// common/number_rule.h at the shop's decimals, a whole quantity for the quantity bars), so a
// slot whose sales cancel out stands at 0, never at a remainder such as -0.0000001 or -0.

#include <string>
#include <vector>

#include "engine286/types.h"

namespace reports {

struct ChartItem {
  std::string name;  // UTF-8
  oid_t record = 0;
};

struct ChartLists {
  std::vector<ChartItem> productCategories;   // in select-all order
  std::vector<ChartItem> customerCategories;  // in select-all order
  std::vector<ChartItem> employees;           // in select-all order, removed ones too
  std::vector<int> years;                     // years with uncancelled sales, ascending
  int currentYear = -1;                       // index in `years` of the year asked for, or -1
};

// The lists, the years compared with `thisYear`.
ChartLists chartLists(int thisYear);

enum class ChartData { Amount, Quantity, Profit };  // 銷售額, 銷售量, 利潤
enum class ChartGrouping { ProductCategory, CustomerCategory, Employee, Year, Month, Day, Hour };

// Positions in the window's lists: 0 = 所有.
struct ChartChoice {
  ChartData data = ChartData::Amount;
  ChartGrouping grouping = ChartGrouping::Day;
  int productCategory = 0;   // i >= 1: productCategories[i - 1]
  int customerCategory = 0;  // 1: sales without customer; i >= 2: customerCategories[i - 2]
  int employee = 0;          // i >= 1: employees[i - 1]
  int year = 0;              // i >= 1: years[i - 1]
  int month = 0;             // 1 .. 12
  int day = 0;               // 1 .. 31
};

struct ChartBar {
  std::string label;
  double value = 0;  // the figure shown: a value that rounds to zero is 0
  int colour = 0;    // palette entry: slot mod 16
  std::string text;  // the figure as the bar's value label writes it; "0" for a bar of 0
};

// The distance between the labelled steps of the value axis of a chart from `low` to `high`:
// the least of 1, 2 or 5 times a power of ten, and never below 1, that needs at most five steps.
// Steps counted from 0 are whole numbers, so their labels are exact ("0" itself among them, never
// "-0").
double chartAxisStep(double low, double high);

struct SalesChart {
  std::vector<std::string> titles;  // two lines, a third "總數: " line for hour, day and month
  std::vector<ChartBar> bars;
  std::string message;  // "沒有資料." when no sale passes the filters
  bool commit = false;  // the chart was filled
};

SalesChart buildSalesChart(const ChartLists& lists, const ChartChoice& choice);

// The filter lists a grouping sets back to 所有 when the user picks it.
struct ChartReset {
  bool productCategory = false, customerCategory = false, employee = false, year = false, month = false, day = false;
};
ChartReset chartResetFor(ChartGrouping grouping);

// The sixteen colours of the bars as 0xRRGGBB: red, green, yellow, blue, white, gray, fuchsia,
// teal, navy, maroon, lime, olive, purple, silver, aqua, black.
unsigned chartPaletteColour(int entry);

}  // namespace reports
