// Sales reports: customer sales (4, 6), product sales (8), sales detail (13), lack of stock (12).

#include <algorithm>
#include <cmath>

#include "engine286/typed_cursor.h"
#include "model/customer.h"
#include "model/date_conversion.h"
#include "model/employee.h"
#include "model/product.h"
#include "model/product_category.h"
#include "model/unit.h"
#include "reports/report_build.h"
#include "reports/report_builders.h"
#include "reports/report_texts.h"
#include "reports/sale_values.h"

namespace reports {

using detail::Lookup;
using detail::Numbers;
using detail::Sum;
using detail::idText;
using detail::noQuantity;

// Joins kProductQuote, the product's name as the Lookup finds it, and the supplier or customer
// report ending, as `suppliers` picks.
std::string productPartnersCaption(dbReference<Product> product, bool suppliers) {
  Lookup<Product> products;
  return std::string(txt::kProductQuote) + products.name(product) +
         (suppliers ? txt::kQuoteSupplierReport : txt::kQuoteCustomerReport);
}

// Sums the quantity and quantity x price of the uncancelled sale lines of the period, customer by
// customer, for every product or only `product`. Each customer with a positive quantity gets one
// row, and a totals row follows.
ReportGrid buildCustomerSales(const ReportInput& in, dbReference<Product> product) {
  const Numbers n{in.decimals};
  // A null product means every product and report 4; any other product gives report 6 with that
  // product's caption.
  const bool oneProduct = !product.isNull();
  ReportGrid g;
  g.code = oneProduct ? 6 : 4;
  g.caption = oneProduct ? productPartnersCaption(product, false) : txt::kCustomerSalesReport;
  g.setColumns({{"ID", 1},
                {txt::kCustomerName, 200},
                {txt::kCustomerNumber, 100},
                {txt::kTotalValue, 80},
                {txt::kSaleQuantity, 80},
                {txt::kSaleAmount, 80}});
  g.lastTextColumn = 2;

  dbQuery q;
  // Ordering by customer puts each customer's orders next to each other for the grouping below.
  detail::periodQuery(q, in.period, "and cancel=false order by customer");
  dbCursor<SaleOrder> orders;
  // With no order in the period, the grid is marked empty and returned without commit.
  if (orders.selectByQuery(q) == 0) {
    detail::nothingSelected(g);
    return g;
  }
  dbCursor<SaleItem> lines;
  Lookup<Customer> customers;
  double qty = 0, amount = 0;
  detail::forEachPartnerGroup(
      orders, &SaleOrder::customer,
      [&](const SaleOrder& o) {
        forEachSaleLine(o, lines, [&](const SaleItem& l) {
          // With one product chosen, lines of other products add nothing; the return skips only
          // this line.
          if (oneProduct && l.product != product) return;
          qty += l.quantity;
          // The amount is quantity x price, e.g. 3 x 12.5 = 37.5. No other field of the line or
          // the order enters.
          amount += double(l.quantity) * double(l.price);
        });
      },
      [&](const dbReference<Customer>& customer) {
        // A customer whose lines sum to no quantity, or to less than zero when returns outweigh
        // sales, gets no row.
        if (qty > 0 && !noQuantity(qty)) {
          Row& r = g.addRow();
          // Sales without a customer arrive as a null group: their row has ID 0, the not-customer
          // text, number 0 and a zero mark.
          if (customer.isNull()) {
            r = {"0", txt::kNotCustomer, "0", "0", n.q(qty), n.a(amount)};
          } else {
            // If the lookup cannot find the customer record, name and number stay empty and the
            // mark is 0. Column 3 shows the mark in quantity form.
            const Customer* c = customers.get(customer);
            r = {idText(customer.getOid()), c != nullptr ? c->name : "", c != nullptr ? c->id : "",
                 n.q(c != nullptr ? c->mark : 0), n.q(qty), n.a(amount)};
          }
        }
        // The sums are cleared after every group, whether or not it got a row, so the next
        // customer starts from zero.
        qty = amount = 0;
      });

  // Totals are added only when some customer got a row; the mark column is summed as a quantity.
  if (!g.rows.empty()) {
    g.fixedRows = 1;
    detail::addTotalsRow(g, n, {{3, Sum::Quantity}, {4, Sum::Amount}, {5, Sum::Amount}});
  }
  g.commit = true;
  return g;
}

// Spreads the period's uncancelled sale lines over all products by their position in sortedOids.
// Each product that moved then gets average cost, average price, quantity, takings and profit.
ReportGrid buildProductSales(const ReportInput& in, PartnerLimit customers) {
  const Numbers n{in.decimals};
  ReportGrid g;
  g.code = 8;
  g.caption = txt::kProductSalesReport;
  g.setColumns({{"ID", 1},
                {txt::kProductName, 299},
                {txt::kNumber, 70},
                {txt::kAverageCost, 70},
                {txt::kAveragePrice, 70},
                {txt::kQuantity, 50},
                {txt::kSales, 70},
                {txt::kSaleProfit, 70}});
  g.lastTextColumn = 2;

  vexalCursor<Product> products;
  // findOidIndex finds products through the sorted oids, so a failed build ends the report as
  // empty.
  if (products.selectAll() == 0 || !products.buildSortedOids()) {
    detail::nothingSelected(g);
    return g;
  }
  struct Sums {
    double amount = 0, cost = 0, quantity = 0;
  };
  // sums[i] belongs to products.sortedOids[i].
  std::vector<Sums> sums(products.sortedOids.size());

  dbQuery q;
  detail::periodQuery(q, in.period, "and cancel=false");
  dbCursor<SaleOrder> orders;
  dbCursor<SaleItem> lines;
  if (orders.selectByQuery(q) > 0) {
    do {
      const SaleOrder& o = *orders.current();
      // A whole order is skipped when its customer fails the limit; `continue` still reaches
      // fetchNext in the loop condition.
      if (!customers.passes(o.customer.getOid())) continue;
      forEachSaleLine(o, lines, [&](const SaleItem& l) {
        const int slot = products.findOidIndex(l.product.getOid());
        if (slot < 0) return;
        Sums& s = sums[static_cast<size_t>(slot)];
        s.amount += double(l.quantity) * double(l.price);
        // The cost uses the average price stored on the line, so profit is quantity x (price -
        // that cost).
        s.cost += double(l.quantity) * double(l.averagePrice);
        s.quantity += l.quantity;
      });
    } while (orders.fetchNext() != nullptr);
  }

  Lookup<Product> product;
  for (size_t i = 0; i < sums.size(); ++i) {
    const Sums& s = sums[i];
    // A product whose summed quantity noQuantity rejects gets no row; the averages below divide by
    // that quantity. E.g. 2 at 10 and 3 at 12, both costing 6: amount 56, cost 30, quantity 5,
    // averages 11.2 and 6, profit 26.
    if (noQuantity(s.quantity)) continue;
    const oid_t id = products.sortedOids[i];
    const Product* p = product.get(dbReference<Product>(id));
    Row& r = g.addRow();
    r = {idText(id),
         p != nullptr ? p->name : "",
         p != nullptr ? p->id : "",
         n.a(s.cost / s.quantity),
         n.a(s.amount / s.quantity),
         n.q(s.quantity),
         n.a(s.amount),
         n.a(s.amount - s.cost)};
  }
  // The totals row is added even when no product got a row.
  detail::addTotalsRow(g, n, {{5, Sum::Quantity}, {6, Sum::Amount}, {7, Sum::Amount}});
  g.fixedRows = 1;
  g.commit = true;
  return g;
}

// Lists each uncancelled sale of the period with its lines and a subtotal, ordered by date or by
// employee then date. A footer follows with the grand totals and the first and last sale numbers.
ReportGrid buildSalesDetail(const ReportInput& in, SalesDetailOrder order) {
  const Numbers n{in.decimals};
  ReportGrid g;
  g.code = 13;
  g.caption = txt::kSalesDetail;
  g.setColumns({{"ID", 1},
                {txt::kSaleNumber, 80},
                {txt::kDate, 70},
                {txt::kCustomerEmployee, 70},
                {txt::kItemNumber, 80},
                {txt::kItemName, 189},
                {txt::kQuantity, 70},
                {txt::kTotalCost, 70},
                {txt::kTotalAmount, 70}});
  g.lastTextColumn = 6;

  dbQuery q;
  detail::periodQuery(q, in.period,
                      order == SalesDetailOrder::ByDate ? "and cancel=false order by transDate.stamp"
                                                        : "and cancel=false order by employee, transDate.stamp");
  dbCursor<SaleOrder> orders;
  if (orders.selectByQuery(q) == 0) {
    detail::nothingSelected(g);
    return g;
  }
  dbCursor<SaleItem> lines;
  detail::Texts<Customer> customers;
  detail::Texts<Employee> employees;
  detail::Texts<Product> products;
  double allQty = 0, allCost = 0, allAmount = 0;
  // First and last follow the chosen order, so when ordered by employee they are the numbers of
  // the first and last listed sales, not the lowest and highest.
  const int firstId = orders->id;
  int lastId = firstId;
  do {
    const SaleOrder& o = *orders.current();
    lastId = o.id;
    {
      Row& r = g.addRow();
      r[0] = idText(orders.currentOid);
      r[1] = std::to_string(o.id);
      r[2] = formatDbDate(o.transDate);
      // The who column holds the customer's name or the not-customer text, then /employee name
      // when the sale has an employee.
      std::string who = o.customer.isNull() ? std::string(txt::kNotCustomer) : customers.name(o.customer);
      if (!o.employee.isNull()) who += "/" + employees.name(o.employee);
      r[3] = std::move(who);
    }
    double qty = 0, cost = 0, amount = 0;
    // The first line is written into the sale's own row. Each line then adds an empty row for the
    // next line or the subtotal to fill, so a two-line sale takes four rows: sale with line one,
    // line two, subtotal, blank.
    forEachSaleLine(o, lines, [&](const SaleItem& l) {
      const double lq = l.quantity, lc = lq * double(l.averagePrice), la = lq * double(l.price);
      Row& r = g.rows.back();
      const auto& p = products.of(l.product);
      r[4] = p.id;
      r[5] = p.name;
      r[6] = n.q(lq);
      r[7] = n.a(lc);
      r[8] = n.a(la);
      qty += lq;
      cost += lc;
      amount += la;
      g.addRow();
    });
    // A sale without lines gets its subtotal on its own row.
    Row& sub = g.rows.back();
    sub[5] = txt::kTotalPlain;
    sub[6] = n.q(qty);
    sub[7] = n.a(cost);
    sub[8] = n.a(amount);
    g.addRow();
    allQty += qty;
    allCost += cost;
    allAmount += amount;
  } while (orders.fetchNext() != nullptr);

  // Blank rows come before the footer, whose labels sit in column 6 and figures in column 8.
  g.addRow();
  g.addRow();
  g.addRow()[6] = txt::kTotalAmountColon;
  g.rows.back()[8] = n.a(allAmount);
  g.addRow()[6] = txt::kTotalCostColon;
  g.rows.back()[8] = n.a(allCost);
  {
    Row& r = g.addRow();
    r[6] = txt::kTotalProfitColon;
    // Profit is takings less cost, e.g. 500 - 320 = 180.
    r[8] = n.a(allAmount - allCost);
    r[1] = txt::kSaleNumberColon;
  }
  {
    Row& r = g.addRow();
    r[6] = txt::kTotalQuantityColon;
    r[8] = n.q(allQty);
    // Columns 1 to 3 of the last footer row give the range of sale numbers.
    r[1] = std::string(txt::kFromColon) + std::to_string(firstId);
    r[2] = txt::kToColon;
    r[3] = std::to_string(lastId);
  }
  g.fixedRows = 1;
  g.commit = true;
  return g;
}

// Lists the products kept in stock whose stock is below their minimum, valued at average price x
// stock quantity, and totals the last two columns.
ReportGrid buildLackOfStock(const ReportInput& in) {
  const Numbers n{in.decimals};
  const detail::ProductCaptions captions = detail::productCaptions();
  ReportGrid g;
  g.code = 12;
  g.caption = txt::kLackOfStock;
  g.setColumns({{"ID", 1},
                {txt::kProductCategory, 70},
                {txt::kProductName, 170},
                {captions.productID, 80},
                {captions.productUnit, 50},
                {txt::kMinimumStock, 50},
                {txt::kPurchaseValue, 70},
                {txt::kSales, 70},
                {txt::kStockQuantity, 50},
                {txt::kStockValue, 70}});
  g.lastTextColumn = 5;

  dbCursor<Product> products;
  // E.g. a minimum of 10 with 4 in stock is listed; a minimum of 4 with 4 in stock is not.
  if (products.selectByText("noStock=false and bound>totalQuantity") == 0) {
    detail::nothingSelected(g);
    return g;
  }
  Lookup<ProductCategory> categories;
  Lookup<Unit> units;
  do {
    const Product& p = *products.current();
    g.addRow() = {idText(products.currentOid),
                  categories.name(p.category),
                  p.name,
                  p.id,
                  units.name(p.unit),
                  n.q(p.bound),
                  n.a(p.averagePrice),
                  n.a(p.salePrice),
                  n.q(p.totalQuantity),
                  n.a(p.averagePrice * p.totalQuantity)};
  } while (products.fetchNext() != nullptr);
  g.fixedRows = 1;
  detail::addTotalsRow(g, n, {{8, Sum::Quantity}, {9, Sum::Amount}});
  g.commit = true;
  return g;
}

}  // namespace reports
