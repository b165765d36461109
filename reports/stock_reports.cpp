// Stock at the period's end (21), stock by category (22), slow-moving goods (23) and payments
// received (24).

#include "engine286/typed_cursor.h"
#include "model/date_conversion.h"
#include "model/product.h"
#include "model/product_category.h"
#include "model/stock.h"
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

namespace {

// The totals row of the stock and slow-moving reports: the count, and columns 6 and 7 summed in
// the quantity form.
void addStockTotals(ReportGrid& g, const Numbers& n) {
  if (g.rowCount() > 1) g.fixedRows = 1;
  detail::addTotalsRow(g, n, {{6, Sum::Quantity}, {7, Sum::Quantity}});
}

}  // namespace

ReportGrid buildStock(const ReportInput& in, const std::function<bool()>& askPositiveOnly) {
  const Numbers n{in.decimals};
  const detail::ProductCaptions captions = detail::productCaptions();
  ReportGrid g;
  g.code = 21;
  g.caption = txt::kStockReport;
  g.setColumns({{"ID", 1},
                {txt::kCategory, 100},
                {captions.productUnit, 70},
                {captions.productID, 70},
                {txt::kProductName, 250},
                {txt::kAverageBuyPrice, 70},
                {txt::kStockQuantity, 69},
                {txt::kTotalAmount, 70}});
  g.lastTextColumn = 4;

  dbCursor<Product> products;
  if (products.selectByText("noStock=false order by category") == 0) {
    detail::nothingSelected(g);
    return g;
  }
  const bool positiveOnly = askPositiveOnly && askPositiveOnly();

  // The movements after the period's end, taken back product by product.
  const dbDateTime& to = in.period.to;
  dbReference<Product> product;
  dbQuery salesAfter, purchasesAfter, correctionsAfter;
  salesAfter.appendFragment(dbDateTime::afterCondition(to, "transDate"))
      .appendText("and exists i:(saleItems[i].product=")
      .addReference(&product)
      .appendText(")");
  purchasesAfter.appendFragment(dbDateTime::afterCondition(to, "transDate"))
      .appendText("and exists i:(purchaseItems[i].product=")
      .addReference(&product)
      .appendText(")");
  correctionsAfter.appendFragment(dbDateTime::afterCondition(to, "transDate"))
      .appendText("and product=")
      .addReference(&product);
  dbCursor<SaleOrder> sales;
  dbCursor<SaleItem> saleLines;
  dbCursor<PurchaseOrder> purchases;
  dbCursor<PurchaseItem> purchaseLines;
  dbCursor<Stock> corrections;
  Lookup<ProductCategory> categories;
  Lookup<Unit> units;

  do {
    const Product& p = *products.current();
    product = products.currentReference();
    double q = p.totalQuantity;
    double v = p.averagePrice * p.totalQuantity;
    if (sales.selectByQuery(salesAfter) > 0) {
      do {
        if (sales->cancel) continue;
        forEachSaleLine(*sales.current(), saleLines, [&](const SaleItem& l) {
          if (l.product != product) return;
          q += l.quantity;
          v += double(l.averagePrice) * double(l.quantity);
        });
      } while (sales.fetchNext() != nullptr);
    }
    if (purchases.selectByQuery(purchasesAfter) > 0) {
      do {
        if (purchases->cancel) continue;
        forEachPurchaseLine(*purchases.current(), purchaseLines, [&](const PurchaseItem& l) {
          if (l.product != product) return;
          q -= l.quantity;
          v -= double(l.price) * double(l.quantity);
        });
      } while (purchases.fetchNext() != nullptr);
    }
    if (corrections.selectByQuery(correctionsAfter) > 0) {
      do {
        q -= corrections->quantity;
        v -= double(corrections->averagePrice) * double(corrections->quantity);
      } while (corrections.fetchNext() != nullptr);
    }
    if (positiveOnly && !(q > 0 && !qb::amountsEqual(q, 0))) continue;
    g.addRow() = {idText(products.currentOid), categories.name(p.category), units.name(p.unit), p.id, p.name,
                  q == 0 ? std::string("0") : n.a(v / q), n.q(q), n.a(v)};
  } while (products.fetchNext() != nullptr);
  addStockTotals(g, n);
  g.commit = true;
  return g;
}

ReportGrid buildStockByCategory(const ReportInput& in) {
  const Numbers n{in.decimals};
  ReportGrid g;
  g.code = 22;
  g.caption = txt::kCategoryStockReport;
  g.setColumns({{"ID", 1},
                {txt::kProductCategory, 200},
                {txt::kProductCount, 100},
                {txt::kTotalStock, 100},
                {txt::kTotalAmount, 100}});
  g.lastTextColumn = 1;
  dbCursor<Product> products;
  if (products.selectByText("noStock=false order by category") == 0) {
    detail::nothingSelected(g);
    return g;
  }
  Lookup<ProductCategory> categories;
  dbReference<ProductCategory> group = products->category;
  int count = 0;
  double qty = 0, value = 0;
  auto groupRow = [&] {
    g.addRow() = {idText(group.getOid()), categories.name(group), std::to_string(count), n.q(qty), n.a(value)};
  };
  do {
    const Product& p = *products.current();
    if (p.category != group) {
      groupRow();
      count = 0;
      qty = value = 0;
      group = p.category;
    }
    ++count;
    qty += p.totalQuantity;
    value += p.averagePrice * p.totalQuantity;
  } while (products.fetchNext() != nullptr);
  groupRow();
  g.fixedRows = 1;
  detail::addTotalsRow(g, n, {{2, Sum::Quantity}, {3, Sum::Quantity}, {4, Sum::Quantity}});
  g.commit = true;
  return g;
}

std::vector<std::string> productCategoryNames() {
  std::vector<std::string> names;
  dbCursor<ProductCategory> c;
  if (c.selectAll() > 0) {
    do names.emplace_back(c->name);
    while (c.fetchNext() != nullptr);
  }
  return names;
}

dbDateTime slowMovingDefaultDate(const dbDateTime& today) {
  return dbDateTime(today.year() - 1, today.month(), today.day(), 0, 0, 0);
}

ReportGrid buildSlowMoving(const ReportInput& in, const SlowMovingOptions& options) {
  const Numbers n{in.decimals};
  ReportGrid g;
  g.code = 23;
  g.caption = txt::kSlowMovingReport;
  g.setColumns({{"ID", 1},
                {txt::kCategory, 100},
                {txt::kLastSale, 80},
                {txt::kNumber, 70},
                {txt::kProductName, 250},
                {txt::kAverageBuyPrice, 70},
                {txt::kStockQuantity, 59},
                {txt::kTotalAmount, 70}});
  g.lastTextColumn = 4;

  vexalCursor<Product> products;
  dbReference<ProductCategory> category;
  int selected = 0;
  if (options.category <= 0) {
    selected = options.stockOnly ? products.selectByText("totalQuantity>0") : products.selectAll();
  } else {
    vexalCursor<ProductCategory> categories;
    categories.selectAll();
    if (categories.fetchAt(options.category - 1) != nullptr) {
      category = categories.currentReference();
      dbQuery q;
      q.appendText(options.stockOnly ? "totalQuantity>0 and category=" : "category=").addReference(&category);
      selected = products.selectByQuery(q);
    }
  }
  if (selected == 0 || !products.buildSortedOids()) {
    detail::nothingSelected(g);
    return g;
  }

  // One pass over the sales: the latest uncancelled sale of each selected product. A product
  // never sold keeps an unset date.
  std::vector<dbDateTime> lastSale(products.sortedOids.size());
  {
    dbCursor<SaleOrder> orders;
    dbCursor<SaleItem> lines;
    if (orders.selectByText("cancel=false") > 0) {
      do {
        const SaleOrder& o = *orders.current();
        forEachSaleLine(o, lines, [&](const SaleItem& l) {
          const int slot = products.findOidIndex(l.product.getOid());
          if (slot < 0) return;
          dbDateTime& d = lastSale[static_cast<size_t>(slot)];
          if (!d.isValid() || d < o.transDate) d = o.transDate;
        });
      } while (orders.fetchNext() != nullptr);
    }
  }

  Lookup<ProductCategory> categories;
  products.first();
  do {
    products.fetchCurrent();
    const Product& p = products.record;
    const int slot = products.findOidIndex(products.currentOid);
    if (slot < 0) continue;
    const dbDateTime& d = lastSale[static_cast<size_t>(slot)];
    if (d.isValid() && d > options.cutoff) continue;
    g.addRow() = {idText(products.currentOid), categories.name(p.category), d.isValid() ? formatDbDate(d) : "",
                  p.id, p.name, n.a(p.averagePrice), n.q(p.totalQuantity), n.a(p.averagePrice * p.totalQuantity)};
  } while (products.next());
  addStockTotals(g, n);
  g.commit = true;
  return g;
}

ReportGrid buildPayments(const ReportInput& in) {
  const Numbers n{in.decimals};
  ReportGrid g;
  g.code = 24;
  g.caption = txt::kPaymentsReport;
  g.setColumns({{txt::kMethod, 200}, {txt::kAmount, 100}});
  g.lastTextColumn = 0;
  double cash = 0, other = 0;
  dbQuery q;
  detail::periodQuery(q, in.period, "and cancel=false");
  dbCursor<SaleOrder> orders;
  dbCursor<SaleItem> lines;
  if (orders.selectByQuery(q) > 0) {
    do {
      const double v = saleValue(*orders.current(), lines);
      (orders->isCash ? cash : other) += v;
    } while (orders.fetchNext() != nullptr);
  }
  g.addRow() = {txt::kCash, n.a(cash)};
  g.addRow() = {txt::kNonCash, n.a(other)};
  g.addRow() = {txt::kGrandTotal, n.a(cash + other)};
  g.totalsRow = true;
  g.fixedRows = 1;
  g.commit = true;
  return g;
}

}  // namespace reports
