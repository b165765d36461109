// Sales chart.

#include "reports/sales_chart.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "common/number_rule.h"
#include "engine286/query.h"
#include "engine286/typed_cursor.h"
#include "model/cp950_text.h"
#include "model/customer.h"
#include "model/customer_category.h"
#include "model/employee.h"
#include "model/product.h"
#include "model/product_category.h"
#include "model/vexal_cursor.h"
#include "reports/sale_values.h"

namespace reports {

namespace {

// Lists every record of T in selection order, each with its name in UTF-8 and its object id. An
// empty table gives an empty list.
template <class T>
std::vector<ChartItem> itemsOf() {
  std::vector<ChartItem> items;
  dbCursor<T> c;
  if (c.selectAll() > 0) {
    do items.push_back({qb::utf8FromCp950(c.current()->name), c.currentOid});
    while (c.fetchNext() != nullptr);
  }
  return items;
}

// The running totals of one chart slot: sales value, quantity, and value minus cost.
struct Slot {
  double amount = 0, quantity = 0, profit = 0;
};

// The slot of a record among the items (slot 1 = items[0]), or -1.
int slotOf(const std::vector<ChartItem>& items, oid_t record, int first) {
  // A zero record never matches, so a null reference finds no slot. With first 2 and the record at
  // items[1], the slot is 3.
  if (record == 0) return -1;
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].record == record) return first + static_cast<int>(i);
  return -1;
}

}  // namespace

// The years are read from the uncancelled sales in ascending date order. A year is added only when
// it differs from the last one added, so the list has no duplicates. currentYear becomes the index
// of thisYear and keeps its default when no sale falls in that year.
ChartLists chartLists(int thisYear) {
  ChartLists lists;
  lists.productCategories = itemsOf<ProductCategory>();
  lists.customerCategories = itemsOf<CustomerCategory>();
  lists.employees = itemsOf<Employee>();
  dbQuery q;
  q.appendText("cancel=false order by");
  q.appendFragment(dbDateTime::ascendingOrder("transDate"));
  dbCursor<SaleOrder> sales;
  if (sales.selectByQuery(q) > 0) {
    do {
      const int y = sales->transDate.year();
      if (lists.years.empty() || lists.years.back() != y) {
        lists.years.push_back(y);
        if (y == thisYear) lists.currentYear = static_cast<int>(lists.years.size()) - 1;
      }
    } while (sales.fetchNext() != nullptr);
  }
  return lists;
}

ChartReset chartResetFor(ChartGrouping grouping) {
  ChartReset r;
  switch (grouping) {
    case ChartGrouping::ProductCategory: r.productCategory = true; break;
    case ChartGrouping::CustomerCategory: r.customerCategory = true; break;
    case ChartGrouping::Employee: r.employee = true; break;
    case ChartGrouping::Year: r.year = r.month = r.day = true; break;
    case ChartGrouping::Month: r.month = r.day = true; break;
    case ChartGrouping::Day: r.day = true; break;
    case ChartGrouping::Hour: break;
  }
  return r;
}

// The double modulo wraps any entry into 0..15, even a negative one. For example, -1 gives ((-1 %
// 16) + 16) % 16 = 15.
unsigned chartPaletteColour(int entry) {
  static const unsigned palette[16] = {0xFF0000, 0x008000, 0xFFFF00, 0x0000FF, 0xFFFFFF, 0x808080,
                                       0xFF00FF, 0x008080, 0x000080, 0x800000, 0x00FF00, 0x808000,
                                       0x800080, 0xC0C0C0, 0x00FFFF, 0x000000};
  return palette[((entry % 16) + 16) % 16];
}

// Picks 1, 2 or 5 times a power of ten so that five steps cover the span. For low 0 and high 730,
// span/5 is 146 and the power is 100. Five steps of 100 give 500, which falls short, while five
// steps of 200 give 1000, so the step is 200.
double chartAxisStep(double low, double high) {
  const double span = high - low;
  if (!std::isfinite(span)) return std::numeric_limits<double>::max();
  if (span <= 5) return 1;
  const double power = std::pow(10.0, std::floor(std::log10(span / 5)));
  for (double m : {1.0, 2.0, 5.0})
    if (m * power * 5 >= span) return m * power;
  // Reached when all three multiples fall short. A span of 300 gives power 10, and five steps each
  // of 10, 20 and 50 cover only 50, 100 and 250, so the step is 100.
  return 10 * power;
}

SalesChart buildSalesChart(const ChartLists& lists, const ChartChoice& choice) {
  SalesChart chart;
  // The condition and the filter line; every bound value lives until the selection is read.
  dbQuery q;
  q.appendText("cancel=false");
  std::string filter;
  oid_t chosenProductCategory = 0;
  // The product category adds no query condition and is checked line by line below. A choice k ≥ 1
  // picks productCategories[k-1], and 0 or an out-of-range value means every category.
  if (choice.productCategory >= 1 && choice.productCategory <= int(lists.productCategories.size())) {
    const ChartItem& c = lists.productCategories[size_t(choice.productCategory - 1)];
    chosenProductCategory = c.record;
    filter += " 貨品: " + c.name;
  }
  dbReference<CustomerCategory> customerCategory;
  // Customer choice 1 selects sales without a customer. A choice k ≥ 2 picks
  // customerCategories[k-2] and also requires a customer.
  if (choice.customerCategory == 1) {
    q.appendText("and customer=null");
    filter += " 客戶: 非客戶";
  } else if (choice.customerCategory >= 2 && choice.customerCategory - 2 < int(lists.customerCategories.size())) {
    const ChartItem& c = lists.customerCategories[size_t(choice.customerCategory - 2)];
    customerCategory = dbReference<CustomerCategory>(c.record);
    q.appendText("and customer!=null and customer.category=");
    q.addReference(&customerCategory);
    filter += " 客戶: " + c.name;
  }
  dbReference<Employee> employee;
  if (choice.employee >= 1 && choice.employee <= int(lists.employees.size())) {
    const ChartItem& e = lists.employees[size_t(choice.employee - 1)];
    employee = dbReference<Employee>(e.record);
    q.appendText("and employee=");
    q.addReference(&employee);
    filter += " 員工: " + e.name;
  }
  // year is an index into lists.years. month and day come straight from the choice and add
  // conditions only within 1..12 and 1..31.
  std::int32_t year = 0, month = choice.month, day = choice.day;
  if (choice.year >= 1 && choice.year <= int(lists.years.size())) {
    year = lists.years[size_t(choice.year - 1)];
    q.appendText("and transDate.year=");
    q.addInt4(&year);
    filter += " 年: " + std::to_string(year);
  }
  if (month >= 1 && month <= 12) {
    q.appendText("and transDate.month=");
    q.addInt4(&month);
    filter += " 月: " + std::to_string(month);
  }
  if (day >= 1 && day <= 31) {
    q.appendText("and transDate.day=");
    q.addInt4(&day);
    filter += " 日: " + std::to_string(day);
  }

  static const char* const prefixes[] = {"貨品類別", "客戶類別", "員工", "每年", "每月", "每日", "每小時"};
  static const char* const dataTexts[] = {"銷售額", "銷售量", "利潤"};
  // The title indexes prefixes by the grouping's integer value and dataTexts by the data's integer
  // value.
  chart.titles.push_back(std::string(prefixes[int(choice.grouping)]) + dataTexts[int(choice.data)] + "分析報表");
  chart.titles.push_back(filter);

  dbCursor<SaleOrder> sales;
  // When nothing matches, the chart keeps its two titles, gets the message, has no bars and leaves
  // commit false.
  if (sales.selectByQuery(q) == 0) {
    chart.message = "沒有資料.";
    return chart;
  }

  // Slots and their labels, slot 0 of the list groupings and of day and month left empty.
  std::vector<std::string> labels;
  // Every grouping except Hour skips slot 0, because for Hour the value 0 is a real hour.
  int firstShown = 1;
  switch (choice.grouping) {
    case ChartGrouping::ProductCategory:
      labels.push_back("");
      for (const ChartItem& c : lists.productCategories) labels.push_back(c.name);
      break;
    case ChartGrouping::CustomerCategory:
      // Slot 1 holds the sales without a customer, so the categories start at slot 2, which
      // matches the first value passed to slotOf below.
      labels = {"", "非客戶"};
      for (const ChartItem& c : lists.customerCategories) labels.push_back(c.name);
      break;
    case ChartGrouping::Employee:
      labels.push_back("");
      for (const ChartItem& e : lists.employees) labels.push_back(e.name);
      break;
    case ChartGrouping::Year:
      labels.push_back("");
      for (int y : lists.years) labels.push_back(std::to_string(y));
      break;
    case ChartGrouping::Month:
      for (int i = 0; i <= 12; ++i) labels.push_back(std::to_string(i));
      break;
    case ChartGrouping::Day:
      for (int i = 0; i <= 31; ++i) labels.push_back(std::to_string(i));
      break;
    case ChartGrouping::Hour:
      for (int i = 0; i <= 23; ++i) labels.push_back(std::to_string(i));
      firstShown = 0;
      break;
  }
  std::vector<Slot> slots(labels.size());

  dbCursor<SaleItem> lines;
  vexalCursor<Product> products;
  vexalCursor<Customer> customers;
  // A line whose product no longer exists gives category 0, which matches no slot and no chosen
  // category.
  auto categoryOf = [&](const SaleItem& l) -> oid_t {
    const Product* p = products.moveToExisting(l.product);
    return p != nullptr ? p->category.getOid() : 0;
  };
  do {
    const SaleOrder& o = *sales.current();
    int slot = -1;
    switch (choice.grouping) {
      // The slot is picked per line, because the lines of one order can belong to different
      // categories.
      case ChartGrouping::ProductCategory: break;  // per line
      case ChartGrouping::CustomerCategory:
        if (o.customer.isNull()) {
          slot = 1;
        } else if (const Customer* c = customers.moveToExisting(o.customer)) {
          slot = slotOf(lists.customerCategories, c->category.getOid(), 2);
        }
        break;
      case ChartGrouping::Employee: slot = slotOf(lists.employees, o.employee.getOid(), 1); break;
      case ChartGrouping::Year:
        // The slot is 1 plus the index of the order's year. A year missing from the list leaves
        // the slot at -1.
        for (size_t i = 0; i < lists.years.size(); ++i)
          if (lists.years[i] == o.transDate.year()) slot = 1 + static_cast<int>(i);
        break;
      // Month, day and hour values are their own slot numbers, so month 3 lands in slot 3 of the
      // labels 0..12.
      case ChartGrouping::Month: slot = o.transDate.month(); break;
      case ChartGrouping::Day: slot = o.transDate.day(); break;
      case ChartGrouping::Hour: slot = o.transDate.hour(); break;
    }
    forEachSaleLine(o, lines, [&](const SaleItem& l) {
      int s = slot;
      if (choice.grouping == ChartGrouping::ProductCategory) {
        s = slotOf(lists.productCategories, categoryOf(l), 1);
      } else if (chosenProductCategory != 0 && categoryOf(l) != chosenProductCategory) {
        return;
      }
      // Lines of an order with no slot (-1), or with a value outside the labels, add nothing.
      if (s < 0 || s >= int(slots.size())) return;
      // Profit uses the line's stored averagePrice as its cost: qty 2 at price 50 and cost 30 adds
      // 40.
      const double qty = l.quantity, price = l.price, cost = l.averagePrice;
      slots[size_t(s)].amount += qty * price;
      slots[size_t(s)].quantity += qty;
      slots[size_t(s)].profit += qty * (price - cost);
    });
  } while (sales.fetchNext() != nullptr);

  double total = 0;
  // A bar is made for every slot from firstShown on, empty slots included, and takes colour entry
  // s % 16.
  for (int s = firstShown; s < int(slots.size()); ++s) {
    const Slot& v = slots[size_t(s)];
    double value = 0, uncut = 0;
    std::string text;
    switch (choice.data) {
      case ChartData::Amount:
      case ChartData::Profit:
        uncut = choice.data == ChartData::Amount ? v.amount : v.profit;
        // The bar height goes through shownAmount with -1 decimals, while the total adds the
        // unrounded value.
        value = qb::shownAmount(uncut, -1);
        text = qb::formatNumber(uncut, -1);
        break;
      case ChartData::Quantity:
        uncut = v.quantity;
        // The quantity is truncated toward zero before it is shown, but the total still adds the
        // untruncated quantity.
        value = qb::shownQuantity(std::trunc(v.quantity));
        text = qb::formatQuantity(value);
        break;
    }
    total += uncut;
    chart.bars.push_back({labels[size_t(s)], value, s % 16, std::move(text)});
  }
  // Only the hour, day and month groupings get a third title that carries the total of the shown
  // slots.
  if (choice.grouping == ChartGrouping::Hour || choice.grouping == ChartGrouping::Day ||
      choice.grouping == ChartGrouping::Month)
    chart.titles.push_back("總數: " + qb::formatNumber(total, -1));
  // commit is set only on this path, after at least one sale was read.
  chart.commit = true;
  return chart;
}

}  // namespace reports
