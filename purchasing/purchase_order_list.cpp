/*
 * Builds the purchase-order list table, fills it from a query shaped by the filter, totals the
 * listed orders and cancels or restores whole orders by moving their lines' stock. Row sums come
 * from sumLines, which reads the order's PurchaseItem records at call time, so orderRow,
 * refreshOrderRow and listedTotals all show the lines as stored then. Each data row carries the
 * order's object id as its record id, and refreshOrderRow and listedTotals turn that id back into
 * the order. cancelOrder and restoreOrder share moveOrderStock, which stores products and the
 * order through writable cursors and leaves committing to the caller.
 */
#include "purchasing/purchase_order_list.h"

#include "common/trimmed.h"
#include "common/number_rule.h"
#include "engine286/date_time.h"
#include "engine286/query.h"
#include "model/cp950_text.h"
#include "model/date_conversion.h"
#include "model/product.h"
#include "model/purchase_item.h"
#include "model/purchase_order.h"
#include "model/stock_cost.h"
#include "model/supplier.h"
#include "model/vexal_cursor.h"

namespace purchasing {

namespace {

struct LineSums {
  double ordered = 0;
  double received = 0;
  double amount = 0;
};

// Items that no longer exist add nothing, and received sums the item's quantity field. Ordered is
// widened to double before it is multiplied by the price, so the amount is a double product:
// ordered 3 at price 2.5 adds 7.5.
LineSums sumLines(const PurchaseOrder& order) {
  LineSums s;
  vexalCursor<PurchaseItem> items;
  for (std::size_t i = 0; i < order.purchaseItems.length(); ++i) {
    const PurchaseItem* line = items.moveToExisting(order.purchaseItems[i]);
    if (line == nullptr) continue;
    s.ordered += line->ordered;
    s.received += line->quantity;
    s.amount += static_cast<double>(line->ordered) * line->price;
  }
  return s;
}

// Moves every line's received quantity into (`in`) or out of its product's stock at the line's
// price, the product's purchase price where the stock ends at zero, then sets the order's mark.
bool moveOrderStock(dbReference<PurchaseOrder> ref, bool cancelling) {
  vexalCursor<PurchaseOrder> orders(cursorWritable);
  PurchaseOrder* order = orders.moveToExisting(ref);
  // The cancel mark must differ from the target state, so a second cancel of the same order
  // returns false instead of taking its stock out twice, and nothing has been written at that
  // point.
  if (order == nullptr || order->cancel == cancelling) return false;
  vexalCursor<PurchaseItem> items;
  vexalCursor<Product> products(cursorWritable);
  for (std::size_t i = 0; i < order->purchaseItems.length(); ++i) {
    const PurchaseItem* line = items.moveToExisting(order->purchaseItems[i]);
    if (line == nullptr) continue;
    Product* product = products.moveToExisting(line->product);
    if (product == nullptr) continue;
    // The purchase price is read before the stock changes and serves as the zero-case price in
    // both directions.
    const double purchasePrice = product->purchasePrice;
    qb::stock::StockCost s = qb::stock::stockOf(*product);
    if (line->quantity == 0) {
      // A line of nothing moves no stock; at a stock of zero the average is the purchase price.
      if (!qb::stock::isZeroStock(s.quantity, s.quantity, 0)) continue;
      s.average = purchasePrice;
    } else if (cancelling) {
      s = qb::stock::takeOut(s, line->quantity, line->price, purchasePrice);
    } else {
      s = qb::stock::receive(s, line->quantity, line->price, purchasePrice);
    }
    qb::stock::setStock(*product, s);
    // Each product is stored as soon as its line is handled.
    products.storeCurrent();
  }
  // The mark is set and stored only after every line has been handled.
  order->cancel = cancelling;
  orders.storeCurrent();
  return true;
}

}  // namespace

qb::GridTable orderListTable() {
  using qb::SortKind;
  qb::GridTable t({{"日期", 100, SortKind::Text},
                   {"編號", 80, SortKind::Number},
                   {"供應商名稱", 180, SortKind::Text},
                   {"採購數量", 160, SortKind::Number},
                   {"存入數量", 80, SortKind::Number},
                   {"總金額", 80, SortKind::Number},
                   {"己注銷", 80, SortKind::Text}});
  t.setRowHeight(21);
  // The hidden column holds each row's record id (the order's object id) that rowOf and recordId
  // work with.
  t.setHiddenColumnWidth(qb::GridTable::kIdColumnWidth);
  return t;
}

std::vector<std::string> orderRow(const PurchaseOrder& order) {
  // The fallback text also stays when the reference is set but the supplier record no longer
  // exists.
  std::string supplier = "非供應商";
  if (!order.supplier.isNull()) {
    vexalCursor<Supplier> s;
    if (const Supplier* found = s.moveToExisting(order.supplier)) supplier = qb::utf8FromCp950(found->name);
  }
  const LineSums sums = sumLines(order);
  return {qb::utf8FromCp950(formatDbDate(order.transDate)),
          std::to_string(order.id),
          supplier,
          qb::formatQuantity(sums.ordered),
          qb::formatQuantity(sums.received),
          qb::formatNumber(sums.amount, priceDecimals),
          order.cancel ? "是" : "否"};
}

int fillOrderTable(const OrderFilter& filter, qb::GridTable& table) {
  table.clearRows();
  // The query binds these by address: they live as long as it does.
  const dbDateTime from(filter.from), to(filter.to);
  // The number lives outside the branch because appendInt4 binds its address, so it must outlive
  // q.
  std::int32_t number = 0;
  dbQuery q;
  // This state's condition is only the exists clause, with no date range, number, remark or cancel
  // condition.
  if (filter.state == OrderState::Unstored) {
    q.appendText("exists i:(purchaseItems[i].ordered>purchaseItems[i].quantity)");
  } else {
    q.appendFragment(dbDateTime::rangeCondition("transDate", from, to));
    if (!qb::trimmed(filter.number).empty()) {
      const std::optional<std::int32_t> n = parseOrderNumber(filter.number);
      if (!n) return 0;  // no order has a number that is not a whole number
      number = *n;
      q.appendText(" and id=").appendInt4(&number);
    }
    if (!qb::trimmed(filter.remark).empty())
      q.appendText(" and remark like ").bindPattern(filter.remark, dbQuery::matchContains);
    // OrderState::All adds no cancel condition, so both states are listed.
    if (filter.state == OrderState::Active) q.appendText(" and cancel=false");
    if (filter.state == OrderState::Cancelled) q.appendText(" and cancel=true");
  }
  q.appendText(" order by ").appendFragment(dbDateTime::descendingOrder("transDate"));
  vexalCursor<PurchaseOrder> c;
  // selectByQuery gives the number of matches, and each match is fetched before next() moves on.
  if (c.selectByQuery(q) > 0) {
    do {
      c.fetchCurrent();
      table.addRow(c.currentReference().getOid(), orderRow(c.record));
    } while (c.next());
  }
  // Only data rows are counted, so title rows never add to the result.
  return table.dataRowCount();
}

void refreshOrderRow(qb::GridTable& table, dbReference<PurchaseOrder> order) {
  // A row that is not listed, or whose order no longer exists, is left as it is.
  const int row = table.rowOf(order.getOid());
  if (row < 0) return;
  vexalCursor<PurchaseOrder> c;
  const PurchaseOrder* o = c.moveToExisting(order);
  if (o == nullptr) return;
  const std::vector<std::string> cells = orderRow(*o);
  // The cells go into columns 0 upward in orderRow's order, which matches orderListTable's
  // columns.
  for (int col = 0; col < static_cast<int>(cells.size()); ++col) table.setCell(col, row, cells[col]);
}

OrderTotals listedTotals(const qb::GridTable& table) {
  OrderTotals t;
  vexalCursor<PurchaseOrder> c;
  // Data rows start after the title rows. Orders deleted since the list was filled are skipped,
  // and cancelled orders still count.
  for (int r = table.titleRows(); r < table.rowCount(); ++r) {
    const PurchaseOrder* o = c.moveToExisting(dbReference<PurchaseOrder>(table.recordId(r)));
    if (o == nullptr) continue;
    const LineSums s = sumLines(*o);
    t.ordered += s.ordered;
    t.amount += s.amount;
  }
  return t;
}

std::string printSubtitle(const std::string& fromDate, const std::string& toDate, const OrderTotals& totals) {
  return "由 " + fromDate + " 至 " + toDate + "   總數量: " + qb::formatQuantity(totals.ordered) +
         "   總金額: " + qb::formatNumber(totals.amount, priceDecimals);
}

// Both directions go through moveOrderStock, which refuses an order that is already in the target
// state.
bool cancelOrder(dbReference<PurchaseOrder> order) { return moveOrderStock(order, true); }

bool restoreOrder(dbReference<PurchaseOrder> order) { return moveOrderStock(order, false); }

}  // namespace purchasing
