/*
 * Lists products for the price list under a category and up to four numeric ranges, totals the
 * listed rows, and applies a bulk change to sale prices. fillPriceListTable reads each range's two
 * texts and keeps the bounds in a local Bounds that the query refers to. It then selects the
 * products and writes one row per product, summing the totals that priceListStatus formats.
 * changeSalePrices works in two passes and works out every new price before it stores any.
 */
#include "catalogue/price_list.h"

#include <cmath>
#include <limits>

#include "common/number_rule.h"
#include "common/typed_number.h"
#include "engine286/query.h"
#include "model/cp950_text.h"
#include "model/product.h"
#include "model/product_category.h"
#include "model/unit.h"
#include "model/vexal_cursor.h"

namespace catalogue {

namespace {

// Every byte of 32 or less counts as blank, so an empty text is blank too.
bool blank(std::string_view t) {
  for (char c : t)
    if (static_cast<unsigned char>(c) > 32) return false;
  return true;
}

// The bounds of the ranges that take part, kept where the query reads them when it runs.
struct Bounds {
  // Indexed like fields and ranges in fillPriceListTable: purchase, sale, quantity, profit.
  double from[4] = {};
  double to[4] = {};
};

// The value a real4 field compares with: a typed 10.1 is the 10.1 a sale price field holds.
double asReal4(double v) {
  // Rounding through real4 makes a typed bound equal the stored float: 10.1 becomes
  // 10.1000003814697…, which is what a salePrice of 10.1 holds, so a range from 10.1 to 10.1 finds
  // it. A value beyond real4's range is kept as read, since converting it would overflow.
  return std::fabs(v) <= std::numeric_limits<real4>::max() ? static_cast<double>(static_cast<real4>(v)) : v;
}

}  // namespace

qb::GridTable priceListTable(const std::string& unitCaption) {
  std::vector<qb::GridTable::Column> columns = {{"類別", 70, qb::SortKind::Text},
                                                {"名稱", 150, qb::SortKind::Text},
                                                {qb::utf8FromCp950(unitCaption), 40, qb::SortKind::Text}};
  for (const char* title : {"採購金額", "銷售金額", "利潤", "總存量", "總採購額", "總銷售額", "總利潤"})
    columns.push_back({title, 60, qb::SortKind::Number});
  qb::GridTable table(std::move(columns));
  table.setHiddenColumnWidth(qb::GridTable::kIdColumnWidth);
  return table;
}

std::optional<PriceListTotals> fillPriceListTable(const PriceListFilter& filter, qb::GridTable& table) {
  // The fourth condition compares the profit, an expression, rather than a stored field.
  static const char* const fields[4] = {"averagePrice", "salePrice", "totalQuantity", "salePrice-averagePrice"};
  const TypedRange* ranges[4] = {&filter.purchase, &filter.sale, &filter.quantity, &filter.profit};
  Bounds b;
  dbQuery q;
  // Tells whether a condition has been written yet, so that the first one gets no leading " and "
  // and an empty filter selects every product.
  bool any = false;
  dbReference<ProductCategory> category = filter.category;
  if (category.getOid() != 0) {
    q.appendText("category=").addReference(&category);
    any = true;
  }
  for (int i = 0; i < 4; ++i) {
    // A range with either text blank takes no part; when both are filled it adds two inclusive
    // conditions.
    if (blank(ranges[i]->from) || blank(ranges[i]->to)) continue;
    const std::optional<double> from = qb::readNumber(ranges[i]->from);
    const std::optional<double> to = qb::readNumber(ranges[i]->to);
    // Returns before clearRows, so a filled range that is not a number leaves the table as it was.
    if (!from || !to) return std::nullopt;
    // Only the sale range, index 1, is rounded through asReal4; the other bounds are bound as
    // read.
    b.from[i] = i == 1 ? asReal4(*from) : *from;
    b.to[i] = i == 1 ? asReal4(*to) : *to;
    // appendReal8 takes the bound's address, so b has to stay alive until the select below has
    // run, which it does within this function.
    q.appendText(std::string(any ? " and " : "") + fields[i] + ">=").appendReal8(&b.from[i]);
    q.appendText(std::string(" and ") + fields[i] + "<=").appendReal8(&b.to[i]);
    any = true;
  }

  table.clearRows();
  PriceListTotals totals;
  vexalCursor<Product> c;
  const int found = any ? c.selectByQuery(q) : c.selectAll();
  // Finding nothing gives zero totals rather than nullopt, so the status line still shows.
  if (found == 0) return totals;
  vexalCursor<ProductCategory> categories;
  vexalCursor<Unit> units;
  do {
    c.fetchCurrent();
    const Product& p = c.record;
    const double sale = p.salePrice;
    const double cost = p.averagePrice;
    const double quantity = p.totalQuantity;
    const char* categoryName = categories.moveToExisting(p.category) ? categories.record.name : "";
    const char* unitName = units.moveToExisting(p.unit) ? units.record.name : "";
    table.addRow(c.currentReference().getOid(),
                 {qb::utf8FromCp950(categoryName), qb::utf8FromCp950(p.name), qb::utf8FromCp950(unitName),
                  qb::formatNumber(cost), qb::formatNumber(sale), qb::formatNumber(sale - cost),
                  qb::formatQuantity(quantity), qb::formatNumber(quantity * cost), qb::formatNumber(quantity * sale),
                  qb::formatNumber(quantity * (sale - cost))});
    ++totals.rows;
    totals.quantity += quantity;
    totals.cost += quantity * cost;
    totals.value += quantity * sale;
    // Summed in double from each product's values: quantity 4, cost 2.5 and price 3 add 10 to
    // cost, 12 to value and 2 to profit.
    totals.profit += quantity * (sale - cost);
  } while (c.next());
  return totals;
}

std::string priceListStatus(const PriceListTotals& t) {
  return "貨品資料: " + std::to_string(t.rows) + "   總數量: " + qb::formatQuantity(t.quantity) +
         "   總採購金額: " + qb::formatNumber(t.cost) + "   總銷售金額: " + qb::formatNumber(t.value) +
         "   總利潤: " + qb::formatNumber(t.profit);
}

PriceChange changeSalePrices(const std::vector<oid_t>& products, std::string_view amountText) {
  PriceChange out;
  const std::optional<double> amount = qb::readNumber(amountText);
  // An infinite or NaN amount counts as not a number.
  if (!amount || !std::isfinite(*amount)) {
    out.fault = PriceChangeFault::NotANumber;
    return out;
  }
  // An amount that equals zero as an amount changes nothing and gives its own fault.
  if (qb::amountsEqual(*amount, 0)) {
    out.fault = PriceChangeFault::Zero;
    return out;
  }
  // Every new price first: one product at fault changes nothing.
  std::vector<std::pair<oid_t, real4>> prices;
  // One writable cursor serves both passes.
  vexalCursor<Product> c(cursorWritable);
  for (oid_t id : products) {
    if (!c.moveToExisting(dbReference<Product>(id))) continue;
    double price = static_cast<double>(c.record.salePrice) + *amount;
    // A result that equals zero as an amount is stored as exactly 0: a stored 0.1 is
    // 0.100000001490116 as a real4, and lowering it by 0.1 leaves about 1.5e-9, which becomes 0.
    if (qb::amountsEqual(price, 0)) price = 0;
    if (price < 0 || !qb::withinNumberLimit(price, qb::NumberKind::Amount)) {
      // Returns before the second pass, so nothing is stored; the name is that of the first
      // product at fault.
      out.fault = price < 0 ? PriceChangeFault::BelowZero : PriceChangeFault::TooLarge;
      out.product = c.record.name ? c.record.name : "";
      return out;
    }
    prices.emplace_back(id, static_cast<real4>(price));
  }
  for (const auto& [id, price] : prices) {
    // Each product is moved to again, since the cursor was left on the last product read in the
    // first pass.
    if (!c.moveToExisting(dbReference<Product>(id))) continue;
    c.record.salePrice = price;
    c.storeCurrent();
    // Counts only the products actually stored; a product gone between the passes is skipped.
    ++out.changed;
  }
  return out;
}

std::string priceChangeMessage(const PriceChange& change) {
  switch (change.fault) {
    case PriceChangeFault::NotANumber: return "更改銷售金額必須是數值.";
    case PriceChangeFault::Zero: return "請輸入更改銷售金額, 正數代表加價, 負數代表減價.";
    case PriceChangeFault::BelowZero: return "更改後銷售金額不能少於零: " + qb::utf8FromCp950(change.product);
    case PriceChangeFault::TooLarge:
      return "更改後銷售金額不能超過 " + qb::numberLimitText(qb::NumberKind::Amount) + ": " +
             qb::utf8FromCp950(change.product);
    case PriceChangeFault::None: break;
  }
  return "";
}

}  // namespace catalogue
