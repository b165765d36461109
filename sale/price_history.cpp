/*
 * Reads a product's stored facts, finds a product by its number, and builds the price-history grid
 * from stored sales. priceHistory runs one query over uncancelled sales, newest first. It adds a
 * row for each line of the product and caches customer names, so each customer is read at most
 * once. The same three cursors serve every lookup in the walk.
 */
#include "sale/price_history.h"

#include <map>

#include "common/number_rule.h"
#include "engine286/query.h"
#include "model/cp950_text.h"
#include "model/customer.h"
#include "model/date_conversion.h"
#include "model/number_lookup.h"
#include "model/product.h"
#include "model/sale_item.h"
#include "model/sale_order.h"
#include "model/unit.h"
#include "model/vexal_cursor.h"

namespace qb::sale {

namespace {
std::string text(const char* s) { return s != nullptr ? std::string(s) : std::string(); }
}  // namespace

std::optional<ProductFacts> productFacts(const dbReference<Product>& product) {
  vexalCursor<Product> p;
  // A null reference and a product that can no longer be read both give nullopt; a null or
  // unreadable unit leaves unit empty.
  if (product.getOid() == 0 || p.moveToExisting(product) == nullptr) return std::nullopt;
  ProductFacts f;
  f.id = text(p.record.id);
  f.name = text(p.record.name);
  f.salePrice = p.record.salePrice;
  vexalCursor<Unit> u;
  if (p.record.unit.getOid() != 0 && u.moveToExisting(p.record.unit) != nullptr) f.unit = text(u.record.name);
  return f;
}

dbReference<Product> productWithNumber(std::string_view number) {
  vexalCursor<Product> p;
  if (p.selectByQuery(byTextNumber<Product>(number)) > 0) return p.currentReference();
  return {};
}

qb::GridTable priceHistory(const dbReference<Product>& product, const dbReference<Customer>& customer) {
  qb::GridTable table({{"客戶", 200}, {"銷售日期", 70}, {"數量", 40, qb::SortKind::Number}, {"單價", 60, qb::SortKind::Number}});
  table.setRowHeight(18);
  if (product.getOid() == 0) return table;

  dbQuery q;
  q.appendText("cancel=false and ");
  if (customer.getOid() != 0) q.appendText("customer=").addReference(&customer).appendText(" and ");
  // Both references are added as bound values; the condition keeps sales holding at least one line
  // of the product.
  q.appendText("exists i:(saleItems[i].product=").addReference(&product).appendText(") order by");
  q.appendFragment(dbDateTime::descendingOrder("transDate"));

  vexalCursor<SaleOrder> orders;
  vexalCursor<SaleItem> lines;
  vexalCursor<Customer> customers;
  std::map<oid_t, std::string> names;  // customer -> name (UTF-8)
  auto customerName = [&](const dbReference<Customer>& c) {
    auto it = names.find(c.getOid());
    if (it != names.end()) return it->second;
    // Null or unreadable customers get "非客戶", cached under their oid like any name.
    std::string name = "非客戶";
    if (c.getOid() != 0 && customers.moveToExisting(c) != nullptr) name = qb::utf8FromCp950(text(customers.record.name));
    names.emplace(c.getOid(), name);
    return name;
  };

  if (orders.selectByQuery(q) == 0) return table;
  // The row limit is checked only after a whole sale: 19 rows followed by a sale with 3 lines of
  // the product give 22 rows.
  do {
    orders.fetchCurrent();
    const std::string who = customerName(orders.record.customer);
    const std::string date = qb::utf8FromCp950(formatDbDate(orders.record.transDate));
    std::vector<dbReference<SaleItem>> items;
    for (size_t i = 0; i < orders.record.saleItems.length(); ++i) items.push_back(orders.record.saleItems[i]);
    for (const dbReference<SaleItem>& item : items) {
      // A line that cannot be read, or that holds another product of the same sale, adds no row.
      if (lines.moveToExisting(item) == nullptr || lines.record.product != product) continue;
      table.addRow(item.getOid(), {who, date, qb::formatQuantity(lines.record.quantity),
                                   qb::formatNumber(lines.record.price, priceDecimals)});
    }
  } while (table.dataRowCount() < kPriceHistoryLines && orders.next());
  return table;
}

}  // namespace qb::sale
