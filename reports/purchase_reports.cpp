// Purchase and stock-list reports: supplier purchases (3, 5), product purchases (7), purchase
// detail (18), ordered but not received (16), opening stock (15), stopped-sale stock (17).

#include <cmath>

#include "engine286/typed_cursor.h"
#include "model/date_conversion.h"
#include "model/product.h"
#include "model/product_category.h"
#include "model/supplier.h"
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

// Writes one row per supplier with the quantity and amount ordered in the period; given a product,
// only that product's lines count, and the code and caption change to the drill-down ones.
ReportGrid buildSupplierPurchases(const ReportInput& in, dbReference<Product> product) {
  const Numbers n{in.decimals};
  const bool oneProduct = !product.isNull();
  ReportGrid g;
  g.code = oneProduct ? 5 : 3;
  g.caption = oneProduct ? productPartnersCaption(product, true) : txt::kSupplierPurchasesReport;
  // The first column, 1 pixel wide, holds each row's record id.
  g.setColumns({{"ID", 1},
                {txt::kSupplierName, 200},
                {txt::kSupplierNumber, 100},
                {txt::kPurchaseQuantity, 80},
                {txt::kPurchaseAmount, 80}});
  g.lastTextColumn = 2;

  dbQuery q;
  // Ordering by supplier puts each supplier's orders next to each other, which the group walk
  // relies on to close one group before the next one starts.
  detail::periodQuery(q, in.period, "and cancel=false order by supplier");
  dbCursor<PurchaseOrder> orders;
  // When no order is selected, the grid returns with its message before commit is set.
  if (orders.selectByQuery(q) == 0) {
    detail::nothingSelected(g);
    return g;
  }
  dbCursor<PurchaseItem> lines;
  Lookup<Supplier> suppliers;
  // Running sums of the current supplier's group; the close callback writes them and then resets
  // them.
  double qty = 0, amount = 0;
  detail::forEachPartnerGroup(
      orders, &PurchaseOrder::supplier,
      [&](const PurchaseOrder& o) {
        forEachPurchaseLine(o, lines, [&](const PurchaseItem& l) {
          if (oneProduct && l.product != product) return;
          // Counts the ordered quantity, not the received one.
          qty += l.ordered;
          amount += double(l.ordered) * double(l.price);
        });
      },
      [&](const dbReference<Supplier>& supplier) {
        // A group whose ordered sum is zero, or that noQuantity treats as none, writes no row.
        if (qty > 0 && !noQuantity(qty)) {
          Row& r = g.addRow();
          if (supplier.isNull()) {
            // The orders without a supplier get record id "0" and supplier number "0".
            r = {"0", txt::kNotSupplier, "0", n.q(qty), n.a(amount)};
          } else {
            const Supplier* s = suppliers.get(supplier);
            // If the supplier record is gone, its name and number cells stay empty, but the row
            // keeps its record id.
            r = {idText(supplier.getOid()), s != nullptr ? s->name : "", s != nullptr ? s->id : "", n.q(qty),
                 n.a(amount)};
          }
        }
        // The reset runs after every group, whether or not it wrote a row.
        qty = amount = 0;
      });

  if (!g.rows.empty()) {
    g.fixedRows = 1;
    detail::addTotalsRow(g, n, {{3, Sum::Quantity}, {4, Sum::Amount}});
  }
  g.commit = true;
  return g;
}

ReportGrid buildProductPurchases(const ReportInput& in, PartnerLimit suppliers) {
  const Numbers n{in.decimals};
  ReportGrid g;
  g.code = 7;
  g.caption = txt::kProductPurchasesReport;
  g.setColumns({{"ID", 1},
                {txt::kProductName, 400},
                {txt::kNumber, 70},
                {txt::kAverageAmount, 70},
                {txt::kQuantity, 50},
                {txt::kPurchaseAmount, 70}});
  g.lastTextColumn = 2;

  vexalCursor<Product> products;
  // findOidIndex below needs the sorted ids; a failed sort is treated like an empty selection.
  if (products.selectAll() == 0 || !products.buildSortedOids()) {
    detail::nothingSelected(g);
    return g;
  }
  struct Sums {
    double amount = 0, quantity = 0;
  };
  // One slot per product, at the same index as its id in sortedOids.
  std::vector<Sums> sums(products.sortedOids.size());
  dbQuery q;
  detail::periodQuery(q, in.period, "and cancel=false");
  dbCursor<PurchaseOrder> orders;
  dbCursor<PurchaseItem> lines;
  if (orders.selectByQuery(q) > 0) {
    do {
      const PurchaseOrder& o = *orders.current();
      // In a do-while loop, continue jumps to the loop condition, so fetchNext still advances past
      // an order whose supplier fails the limit.
      if (!suppliers.passes(o.supplier.getOid())) continue;
      forEachPurchaseLine(o, lines, [&](const PurchaseItem& l) {
        const int slot = products.findOidIndex(l.product.getOid());
        // Lines whose product is not in the selection are skipped.
        if (slot < 0) return;
        sums[static_cast<size_t>(slot)].amount += double(l.ordered) * double(l.price);
        sums[static_cast<size_t>(slot)].quantity += l.ordered;
      });
    } while (orders.fetchNext() != nullptr);
  }
  Lookup<Product> product;
  double total = 0;
  for (size_t i = 0; i < sums.size(); ++i) {
    const Sums& s = sums[i];
    // Skipping empty quantities also keeps the average below from dividing by zero.
    if (noQuantity(s.quantity)) continue;
    const oid_t id = products.sortedOids[i];
    const Product* p = product.get(dbReference<Product>(id));
    g.addRow() = {idText(id),       p != nullptr ? p->name : "", p != nullptr ? p->id : "",
                  n.a(s.amount / s.quantity), n.q(s.quantity), n.a(s.amount)};
    total += s.amount;
  }
  if (g.rows.empty()) {
    g.message = txt::kNoDataBare;
  } else {
    detail::addTotalsRow(g, n, {{4, Sum::Quantity}});
    // The totals row sums only the quantities; the amount total is written from the raw sums, not
    // from the texts shown.
    g.rows.back()[5] = n.a(total);
    g.fixedRows = 1;
  }
  g.commit = true;
  return g;
}

ReportGrid buildPurchaseDetail(const ReportInput& in, PurchaseDetailOrder order) {
  const Numbers n{in.decimals};
  ReportGrid g;
  g.code = 18;
  g.caption = txt::kPurchaseDetail;
  g.setColumns({{"ID", 1},
                {txt::kDate, 70},
                {txt::kPurchaseNumber, 70},
                {txt::kSupplier, 100},
                {txt::kItemNumber, 70},
                {txt::kItemName, 100},
                {txt::kUnitPrice, 70},
                {txt::kPurchaseQuantity, 70},
                {txt::kReceivedQuantity, 70},
                {txt::kTotalAmount, 70}});
  g.lastTextColumn = 5;

  dbQuery q;
  // Orders go by date alone, or grouped by supplier and then by date.
  detail::periodQuery(q, in.period,
                      order == PurchaseDetailOrder::ByDate ? "and cancel=false order by transDate.stamp"
                                                           : "and cancel=false order by supplier, transDate.stamp");
  dbCursor<PurchaseOrder> orders;
  if (orders.selectByQuery(q) == 0) {
    detail::nothingSelected(g);
    return g;
  }
  dbCursor<PurchaseItem> lines;
  detail::Texts<Supplier> suppliers;
  detail::Texts<Product> products;
  double allOrdered = 0, allReceived = 0, allAmount = 0;
  // The first and last ids follow selection order, so when grouped by supplier they need not be
  // the lowest and highest numbers.
  const int firstId = orders->id;
  int lastId = firstId;
  do {
    const PurchaseOrder& o = *orders.current();
    lastId = o.id;
    {
      Row& r = g.addRow();
      r[0] = idText(orders.currentOid);
      r[1] = formatDbDate(o.transDate);
      r[2] = std::to_string(o.id);
      r[3] = o.supplier.isNull() ? std::string(txt::kNotSupplier) : suppliers.name(o.supplier);
    }
    double ordered = 0, received = 0, amount = 0;
    forEachPurchaseLine(o, lines, [&](const PurchaseItem& l) {
      // The back row is the order's own row for the first line, and for each later line it is the
      // blank row added after the previous one.
      Row& r = g.rows.back();
      const auto& p = products.of(l.product);
      const double la = double(l.price) * double(l.ordered);
      r[4] = p.id;
      r[5] = p.name;
      r[6] = n.a(l.price);
      r[7] = n.q(l.ordered);
      r[8] = n.q(l.quantity);
      r[9] = n.a(la);
      ordered += l.ordered;
      received += l.quantity;
      amount += la;
      // A new row after each line means the subtotal lands on the row after the last line, or on
      // the order's own row if the order has no lines.
      g.addRow();
    });
    Row& sub = g.rows.back();
    sub[6] = txt::kTotalPlain;
    sub[7] = n.q(ordered);
    sub[8] = n.q(received);
    sub[9] = n.a(amount);
    // An empty row separates this order's subtotal from the next order.
    g.addRow();
    allOrdered += ordered;
    allReceived += received;
    allAmount += amount;
  } while (orders.fetchNext() != nullptr);

  // Two blank rows come before the three closing rows of totals and the order-number range.
  g.addRow();
  g.addRow();
  {
    Row& r = g.addRow();
    r[8] = txt::kTotalAmountColon;
    r[9] = n.a(allAmount);
  }
  {
    Row& r = g.addRow();
    r[8] = txt::kTotalQuantityColon;
    r[9] = n.a(allOrdered);
    r[1] = txt::kPurchaseNumberColon;
  }
  {
    Row& r = g.addRow();
    r[8] = txt::kTotalReceivedColon;
    r[9] = n.a(allReceived);
    r[1] = txt::kFromBare;
    r[2] = std::to_string(firstId);
    r[3] = txt::kToBare;
    r[4] = std::to_string(lastId);
  }
  g.fixedRows = 1;
  g.commit = true;
  return g;
}

ReportGrid buildNotReceived(const ReportInput& in) {
  const Numbers n{in.decimals};
  ReportGrid g;
  g.code = 16;
  g.caption = txt::kNotReceivedReport;
  g.setColumns({{"ID", 1},
                {txt::kPurchaseDate, 80},
                {txt::kPurchaseNumber, 90},
                {txt::kProductNumber, 90},
                {txt::kProductName, 290},
                {txt::kPurchaseQuantity, 70},
                {txt::kNotReceivedQuantity, 70}});
  g.lastTextColumn = 4;

  dbCursor<PurchaseOrder> orders;
  // Selects only orders with at least one line whose ordered quantity exceeds the received
  // quantity.
  if (orders.selectByText("exists i:(purchaseItems[i].ordered>purchaseItems[i].quantity)") == 0) {
    detail::nothingSelected(g);
    return g;
  }
  dbCursor<PurchaseItem> lines;
  detail::Texts<Product> products;
  int lineRows = 0;
  do {
    const PurchaseOrder& o = *orders.current();
    const std::string id = idText(orders.currentOid);
    {
      Row& r = g.addRow();
      r[0] = id;
      r[1] = formatDbDate(o.transDate);
      r[2] = std::to_string(o.id);
    }
    // The first outstanding line fills the order's own row; each later one gets a new row with the
    // same record id.
    bool first = true;
    forEachPurchaseLine(o, lines, [&](const PurchaseItem& l) {
      // The negated comparison skips lines that are fully received or received beyond the amount
      // ordered.
      if (!(l.ordered > l.quantity)) return;
      if (!first) g.addRow()[0] = id;
      first = false;
      Row& r = g.rows.back();
      const auto& p = products.of(l.product);
      r[3] = p.id;
      r[4] = p.name;
      r[5] = n.q(l.ordered);
      // The outstanding quantity, e.g. 10 ordered and 4 received gives 6.
      r[6] = n.q(double(l.ordered) - double(l.quantity));
      ++lineRows;
    });
  } while (orders.fetchNext() != nullptr);
  g.fixedRows = 1;
  detail::addTotalsRow(g, n, {{5, Sum::Quantity}, {6, Sum::Quantity}});
  // Overwrites the totals row's column 2 with the number of line rows, not the number of orders.
  g.rows.back()[2] = std::to_string(lineRows);
  g.commit = true;
  return g;
}

ReportGrid buildOpeningStock(const ReportInput& in) {
  const Numbers n{in.decimals};
  const detail::ProductCaptions captions = detail::productCaptions();
  ReportGrid g;
  g.code = 15;
  g.caption = txt::kOpeningStockReport;
  g.setColumns({{"ID", 1},
                {txt::kCategory, 100},
                {captions.productUnit, 70},
                {captions.productID, 70},
                {txt::kProductName, 250},
                {txt::kOpeningQuantity, 70},
                {txt::kStockQuantity, 69},
                {txt::kTotalAmount, 70}});
  g.lastTextColumn = 4;
  dbCursor<Product> products;
  // Only products that keep stock are listed.
  if (products.selectByText("noStock=false") == 0) {
    detail::nothingSelected(g);
    return g;
  }
  Lookup<ProductCategory> categories;
  Lookup<Unit> units;
  do {
    const Product& p = *products.current();
    g.addRow() = {idText(products.currentOid), categories.name(p.category), units.name(p.unit), p.id, p.name,
                  n.q(p.initStock), n.q(p.totalQuantity), n.a(p.averagePrice * p.totalQuantity)};
  } while (products.fetchNext() != nullptr);
  g.fixedRows = 1;
  detail::addTotalsRow(g, n, {{5, Sum::Quantity}, {6, Sum::Quantity}, {7, Sum::Quantity}});
  g.commit = true;
  return g;
}

ReportGrid buildStoppedSaleStock(const ReportInput& in) {
  const Numbers n{in.decimals};
  ReportGrid g;
  g.code = 17;
  g.caption = txt::kStoppedSaleReport;
  g.setColumns({{"ID", 1},
                {txt::kProductCategory, 60},
                {txt::kProductNumber, 100},
                {txt::kProductName, 249},
                {txt::kPurchaseDate, 80},
                {txt::kPurchaseNumber, 60},
                {txt::kStoredQuantity, 60}});
  g.lastTextColumn = 6;
  dbCursor<Product> products;
  if (products.selectByText("noStock=false and canSale=false and totalQuantity>0") == 0) {
    detail::nothingSelected(g);
    return g;
  }
  // The query holds a reference to product, so assigning it before each run reuses one query for
  // every product.
  dbReference<Product> product;
  dbQuery last;
  last.appendText("exists i:(purchaseItems[i].product=").addReference(&product).appendText(
      ") order by transDate.stamp desc");
  dbCursor<PurchaseOrder> orders;
  Lookup<ProductCategory> categories;
  do {
    const Product& p = *products.current();
    product = products.currentReference();
    std::string date, number;
    // The descending order puts the latest purchase first; a product that was never purchased
    // leaves its date and number empty.
    if (orders.selectByQuery(last) > 0) {
      date = formatDbDate(orders->transDate);
      number = std::to_string(orders->id);
    }
    g.addRow() = {idText(products.currentOid), categories.name(p.category), p.id, p.name, date, number,
                  n.q(p.totalQuantity)};
  } while (products.fetchNext() != nullptr);
  g.fixedRows = 1;
  // The totals row is added with no summed columns.
  detail::addTotalsRow(g, n, {});
  g.commit = true;
  return g;
}

}  // namespace reports
