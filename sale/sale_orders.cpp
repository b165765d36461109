/*
 * Lists stored sales in the sale-order grid and applies cancel, un-cancel and correction to one
 * stored sale. fillSaleOrders builds one dbQuery from the filter, walks the matching SaleOrder
 * records newest first, sums each order's readable SaleItem lines into one row, and returns the
 * numbers of the orders whose lines could not all be read. saleOrderFacts reads an order's state
 * and total without writing anything, and correctSaleOrder uses that total to move spending
 * between customers. setSaleOrderCancelled writes stock, then the customer, the order and Config,
 * and throws SaleOrderFailure at the first record it cannot reach, leaving commit or rollback to
 * the caller.
 */
#include "sale/sale_orders.h"

#include <charconv>
#include <optional>

#include "common/number_rule.h"
#include "engine286/query.h"
#include "model/config.h"
#include "model/cp950_text.h"
#include "model/customer.h"
#include "model/date_conversion.h"
#include "model/employee.h"
#include "model/product.h"
#include "model/sale_item.h"
#include "model/sale_order.h"
#include "model/stock_cost.h"
#include "model/vexal_cursor.h"

namespace qb::sale {

namespace {

// A null field pointer becomes an empty string, so a text field that was never set reads as "".
std::string text(const char* s) { return s != nullptr ? std::string(s) : std::string(); }

// The text without the blanks around it.
std::string withoutBlanks(const std::string& typed) {
  // Only spaces and tabs count as blanks; an all-blank text gives "", which fillSaleOrders takes
  // as no number filter.
  const size_t first = typed.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return typed.substr(first, typed.find_last_not_of(" \t") - first + 1);
}

// A sale number as typed (blanks around it trimmed): an optional sign and digits that fit the
// stored number; nothing else.
std::optional<std::int32_t> wholeNumber(const std::string& trimmed) {
  // std::from_chars accepts a leading '-' but not '+', so one '+' is skipped here. A sign alone,
  // trailing characters or a value outside int32 give nullopt: "+12" gives 12, "12a" and "+" give
  // nothing.
  std::int32_t value = 0;
  const char* first = trimmed.data();
  const char* last = first + trimmed.size();
  if (first != last && *first == '+') ++first;
  if (first == last) return std::nullopt;
  const auto [end, ec] = std::from_chars(first, last, value);
  if (ec != std::errc() || end != last) return std::nullopt;
  return value;
}

// Copies the order's line references into a vector so the callers can walk them with a range-for.
std::vector<dbReference<SaleItem>> linesOf(const SaleOrder& o) {
  std::vector<dbReference<SaleItem>> lines;
  for (size_t i = 0; i < o.saleItems.length(); ++i) lines.push_back(o.saleItems[i]);
  return lines;
}

std::string numberText(std::int32_t n) { return std::to_string(n); }

}  // namespace

// Columns follow SaleOrderColumn order, and only the quantity and amount columns sort as numbers.
// `widths` replaces the design widths only when it has exactly as many entries as there are
// columns (7); any other size keeps them.
qb::GridTable saleOrderTable(const std::vector<int>& widths) {
  std::vector<qb::GridTable::Column> columns = {
      {"日期", 130}, {"編號", 80}, {"客戶", 160}, {"員工", 100},
      {"總數量", 70, qb::SortKind::Number}, {"總金額", 90, qb::SortKind::Number}, {"己注銷", 50}};
  if (widths.size() == columns.size())
    for (size_t c = 0; c < columns.size(); ++c) columns[c].width = widths[c];
  qb::GridTable table(std::move(columns));
  table.setRowHeight(21);
  table.setHiddenColumnWidth(qb::GridTable::kIdColumnWidth);
  return table;
}

// An oid of 0 means the sale has no customer; a reference whose record is no longer there also
// gives an empty cell. The cell joins number and name with a blank and converts them to UTF-8.
std::string customerCell(const dbReference<Customer>& customer) {
  vexalCursor<Customer> c;
  if (customer.getOid() == 0 || c.moveToExisting(customer) == nullptr) return {};
  return qb::utf8FromCp950(text(c.record.id) + " " + text(c.record.name));
}

std::string employeeCell(const dbReference<Employee>& employee) {
  vexalCursor<Employee> e;
  if (employee.getOid() == 0 || e.moveToExisting(employee) == nullptr) return {};
  return qb::utf8FromCp950(text(e.record.name));
}

std::vector<std::int32_t> fillSaleOrders(const SaleOrderFilter& f, qb::GridTable& table) {
  // Rows are cleared first, so the early returns below leave an empty table.
  table.clearRows();
  std::vector<std::int32_t> damaged;
  const dbDateTime from = f.from, to = f.to;
  // appendInt4 is handed the address of `number`, so it is declared at function scope and stays
  // valid through selectByQuery below.
  std::int32_t number = 0;
  dbQuery q;
  q.appendFragment(dbDateTime::rangeCondition("transDate", from, to));
  const std::string typedNumber = withoutBlanks(f.number);
  if (!typedNumber.empty()) {
    const std::optional<std::int32_t> n = wholeNumber(typedNumber);
    // Typed text that is not a whole number returns an empty list with the table already emptied.
    if (!n) return damaged;  // not a sale number: nothing matches
    number = *n;
    q.appendText(" and id=").appendInt4(&number);
  }
  // The customer!=null test keeps sales without a customer out of any customer match.
  if (!f.customer.empty()) q.appendText(" and customer!=null and customer.id=").bindText(f.customer);
  if (!f.remark.empty()) q.appendText(" and remark like ").bindPattern(f.remark, dbQuery::matchContains);
  if (f.state == SaleOrderState::NotCancelled) q.appendText(" and cancel=false");
  if (f.state == SaleOrderState::Cancelled) q.appendText(" and cancel=true");
  q.appendText(" order by").appendFragment(dbDateTime::descendingOrder("transDate"));

  vexalCursor<SaleOrder> orders;
  vexalCursor<SaleItem> lines;
  // No match leaves the table empty and the damaged list empty.
  if (orders.selectByQuery(q) == 0) return damaged;
  // selectByQuery leaves the cursor on the first match, so the loop body runs before next() is
  // called, and fetchCurrent loads each record.
  do {
    orders.fetchCurrent();
    const SaleOrder& o = orders.record;
    double quantity = 0, amount = 0;
    bool whole = true;
    for (const dbReference<SaleItem>& item : linesOf(o)) {
      // An unreadable line is left out of both sums and marks the whole order as damaged; the loop
      // still adds up the remaining lines.
      if (lines.moveToExisting(item) == nullptr) {
        whole = false;
        continue;
      }
      quantity += lines.record.quantity;
      amount += static_cast<double>(lines.record.quantity) * lines.record.price;
    }
    if (!whole) damaged.push_back(o.id);
    // The row's hidden id is the order's oid, which later calls take as their
    // dbReference<SaleOrder>.
    table.addRow(orders.currentReference().getOid(),
                 {qb::utf8FromCp950(formatDbDate(o.transDate)) + " " + qb::timeOfDayText(o.transDate),
                  numberText(o.id) + (whole ? "" : kDamagedMark), customerCell(o.customer), employeeCell(o.employee),
                  qb::formatQuantity(quantity), qb::formatNumber(amount, priceDecimals), o.cancel ? "是" : "否"});
  } while (orders.next());
  return damaged;
}

// Numbers are joined with ", ", so {12, 15} gives "銷售編號 12, 15 出了問題...".
std::string damagedMessage(const std::vector<std::int32_t>& numbers) {
  std::string list;
  for (std::int32_t n : numbers) list += (list.empty() ? "" : ", ") + numberText(n);
  return "銷售編號 " + list + " 出了問題: 有貨品資料不能讀取, 總數量和總金額只計算其餘的貨品.";
}

SaleOrderFacts saleOrderFacts(const dbReference<SaleOrder>& order) {
  SaleOrderFacts f;
  vexalCursor<SaleOrder> o;
  // With a zero or vanished reference the default facts come back with found false and total 0.
  if (order.getOid() == 0 || o.moveToExisting(order) == nullptr) return f;
  f.found = true;
  f.number = o.record.id;
  f.cancelled = o.record.cancel;
  f.isCash = o.record.isCash;
  f.customer = o.record.customer;
  f.employee = o.record.employee;
  vexalCursor<SaleItem> lines;
  for (const dbReference<SaleItem>& item : linesOf(o.record))
    if (lines.moveToExisting(item) != nullptr) f.total += static_cast<double>(lines.record.quantity) * lines.record.price;
  return f;
}

bool setSaleOrderCancelled(const dbReference<SaleOrder>& order, bool cancel) {
  vexalCursor<SaleOrder> o(cursorWritable);
  // Returns false before any write when the order is gone or already in the requested state.
  if (order.getOid() == 0 || o.moveToExisting(order) == nullptr || o.record.cancel == cancel) return false;
  const std::string number = numberText(o.record.id);
  const bool isCash = o.record.isCash;
  const dbReference<Customer> customer = o.record.customer;

  double total = 0;
  vexalCursor<SaleItem> lines;
  vexalCursor<Product> products(cursorWritable);
  for (const dbReference<SaleItem>& item : linesOf(o.record)) {
    // Products stored for the lines before this one stay written in the open transaction; the
    // caller's rollback removes them.
    if (lines.moveToExisting(item) == nullptr)
      throw SaleOrderFailure("銷售編號 '" + number + "' 有貨品資料不能讀取, 沒有更改.");
    const double q = lines.record.quantity, cost = lines.record.averagePrice;
    total += q * lines.record.price;
    const dbReference<Product> product = lines.record.product;
    // A line without a product still adds to `total`, so the customer and cash sums below include
    // it.
    if (product.getOid() == 0) continue;  // a line without a product moves no stock
    Product* p = products.moveToExisting(product);
    if (p == nullptr) throw SaleOrderFailure("銷售編號 '" + number + "' 的貨品不存在, 沒有更改.");
    const stock::StockCost now = stock::stockOf(*p);
    // Cancelling receives the line's quantity back at its stored averagePrice; un-cancelling takes
    // the same quantity out at the same cost.
    stock::setStock(*p, cancel ? stock::receive(now, q, cost, p->purchasePrice) : stock::takeOut(now, q, cost, p->purchasePrice));
    products.storeCurrent();
  }

  if (customer.getOid() != 0) {
    vexalCursor<Customer> c(cursorWritable);
    if (c.moveToExisting(customer) != nullptr) {
      // Only a cancel is clamped: mark 30 with total 50 becomes 0, and un-cancelling then raises
      // it to 50, not back to 30.
      double mark = c.record.mark + (cancel ? -total : total);
      if (cancel && mark < 0) mark = 0;
      c.record.mark = mark;
      c.storeCurrent();
    }
  }
  o.record.cancel = cancel;
  o.storeCurrent();

  // Config is written last, so a missing Config record throws after the stock, the customer and
  // the order are already changed in the transaction.
  if (isCash) {
    vexalCursor<Config> config(cursorWritable);
    if (config.selectAll() == 0) throw SaleOrderFailure("沒有現金結餘資料, 銷售編號 '" + number + "' 沒有更改.");
    config.record.cash += cancel ? -total : total;
    config.storeCurrent();
  }
  return true;
}

bool correctSaleOrder(const dbReference<SaleOrder>& order, const dbReference<Customer>& customer,
                      const dbReference<Employee>& employee, const std::string& remark) {
  // saleOrderFacts both confirms that the order exists and gives the total that moves between the
  // two customers.
  const SaleOrderFacts facts = saleOrderFacts(order);
  if (!facts.found) return false;
  // With the customer unchanged, no mark is touched. Otherwise one writable cursor serves both
  // customers in turn, and the old customer's mark is lowered with no floor at 0, unlike a cancel.
  if (facts.customer != customer) {
    vexalCursor<Customer> c(cursorWritable);
    if (facts.customer.getOid() != 0 && c.moveToExisting(facts.customer) != nullptr) {
      c.record.mark -= facts.total;
      c.storeCurrent();
    }
    if (customer.getOid() != 0 && c.moveToExisting(customer) != nullptr) {
      c.record.mark += facts.total;
      c.storeCurrent();
    }
  }
  // The employee and remark are written even when the customer stays the same.
  vexalCursor<SaleOrder> o(cursorWritable);
  o.moveToExisting(order);
  o.record.customer = customer;
  o.record.employee = employee;
  o.record.remark = remark.c_str();
  o.storeCurrent();
  return true;
}

}  // namespace qb::sale
