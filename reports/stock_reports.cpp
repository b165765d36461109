// The stock lists without a period (lack of stock, opening stock, ordered but not received,
// stopped-sale stock), stock at the period's end, stock by category, slow-moving goods and
// payments received.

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

using detail::Numbers;
using detail::Sheet;
using detail::Sum;
using detail::Texts;
using detail::WholeText;
using detail::ProductTexts;

// Lists products kept in stock whose stock is below their minimum. Each row has the category,
// name, number and unit, the minimum, average price, sale price, stock, and stock value at the
// average price.
Report buildLackOfStock(const ReportInput& in) {
  const detail::ProductCaptions captions = detail::productCaptions();
  Report r = detail::newReport(ReportCode::LackOfStock, txt::kLackOfStock,
                               {{txt::kProductCategory, 70},
                                {txt::kProductName, 170},
                                {captions.productID.c_str(), 80},
                                {captions.productUnit.c_str(), 50},
                                {txt::kMinimumStock, 50},
                                {txt::kPurchaseValue, 70},
                                {txt::kSales, 70},
                                {txt::kStockQuantity, 50},
                                {txt::kStockValue, 70}},
                               4);

  dbCursor<Product> products;
  // When found gets false, the report is returned without commit.
  if (!detail::found(r, products.selectByText("noStock=false and bound>totalQuantity") > 0)) return r;
  Sheet s(r, in.decimals);
  detail::writeProductRows(products, s, [&](const Product& p, const ProductTexts::Row& t) {
    s.texts(0, {t.category, t.name, t.id, t.unit});
    s.quantity(4, p.bound);
    s.amount(5, p.averagePrice);
    s.amount(6, p.salePrice);
    s.quantity(7, p.totalQuantity);
    s.amount(8, p.averagePrice * p.totalQuantity);
  });
  // Only stock quantity and stock value are totalled.
  s.totalsRow({{7, Sum::Quantity}, {8, Sum::Amount}});
  r.commit = true;
  return r;
}

// Lists every product kept in stock with its opening quantity, its current stock and that stock
// valued at the average price.
Report buildOpeningStock(const ReportInput& in) {
  const detail::ProductCaptions captions = detail::productCaptions();
  Report r = detail::newReport(ReportCode::OpeningStock, txt::kOpeningStockReport,
                               {{txt::kCategory, 100},
                                {captions.productUnit.c_str(), 70},
                                {captions.productID.c_str(), 70},
                                {txt::kProductName, 250},
                                {txt::kOpeningQuantity, 70},
                                {txt::kStockQuantity, 69},
                                {txt::kTotalAmount, 70}},
                               3);
  dbCursor<Product> products;
  if (!detail::found(r, products.selectByText("noStock=false") > 0)) return r;
  Sheet s(r, in.decimals);
  detail::writeProductRows(products, s, [&](const Product& p, const ProductTexts::Row& t) {
    s.texts(0, {t.category, t.unit, t.id, t.name});
    s.quantity(4, p.initStock);
    s.quantity(5, p.totalQuantity);
    s.amount(6, p.averagePrice * p.totalQuantity);
  });
  // The value total is written in the quantity form.
  s.totalsRow({{4, Sum::Quantity}, {5, Sum::Quantity}, {6, Sum::Quantity}});
  r.commit = true;
  return r;
}

// Lists each purchase order with a line ordered beyond what was received, one row per such line,
// with the ordered and outstanding quantities.
Report buildNotReceived(const ReportInput& in) {
  Report r = detail::newReport(ReportCode::NotReceived, txt::kNotReceivedReport,
                               {{txt::kPurchaseDate, 80},
                                {txt::kPurchaseNumber, 90},
                                {txt::kProductNumber, 90},
                                {txt::kProductName, 290},
                                {txt::kPurchaseQuantity, 70},
                                {txt::kNotReceivedQuantity, 70}},
                               3);

  dbCursor<PurchaseOrder> orders;
  if (!detail::found(r, orders.selectByText("exists i:(purchaseItems[i].ordered>purchaseItems[i].quantity)") > 0))
    return r;
  Sheet s(r, in.decimals);
  dbCursor<PurchaseItem> lines;
  Texts<Product> products;
  // Counts the listed lines; the count goes into column 1 after the totals.
  int lineRows = 0;
  do {
    // The order's row holds its first short line; each further one has a row of its own, of the
    // same order.
    const PurchaseOrder& o = *orders.current();
    s.row(orders.currentOid);
    s.text(0, formatDbDate(o.transDate));
    s.text(1, WholeText(o.id));
    bool first = true;
    forEachPurchaseLine(o, lines, [&](const PurchaseItem& l) {
      // Lines received in full, or beyond, are skipped.
      if (!(l.ordered > l.quantity)) return;
      if (!first) s.row(orders.currentOid);
      first = false;
      const auto& p = products.of(l.product);
      s.text(2, p.id);
      s.text(3, p.name);
      s.quantity(4, l.ordered);
      // The outstanding quantity is ordered minus received, e.g. 10 - 6 = 4.
      s.quantity(5, double(l.ordered) - double(l.quantity));
      ++lineRows;
    });
  } while (orders.fetchNext() != nullptr);
  s.totalsRow({{4, Sum::Quantity}, {5, Sum::Quantity}});
  s.text(1, WholeText(lineRows));
  r.commit = true;
  return r;
}

// Lists products kept in stock, stopped from sale and still held, with the date and number of
// their last purchase and their stock.
Report buildStoppedSaleStock(const ReportInput& in) {
  Report r = detail::newReport(ReportCode::StoppedSaleStock, txt::kStoppedSaleReport,
                               {{txt::kProductCategory, 60},
                                {txt::kProductNumber, 100},
                                {txt::kProductName, 249},
                                {txt::kPurchaseDate, 80},
                                {txt::kPurchaseNumber, 60},
                                {txt::kStoredQuantity, 60}},
                               5);
  dbCursor<Product> products;
  if (!detail::found(r, products.selectByText("noStock=false and canSale=false and totalQuantity>0") > 0)) return r;
  dbReference<Product> product;
  dbQuery last;
  // The query holds `product` by address, so setting it before each selectByQuery aims the query
  // at the current row's product.
  last.appendText("exists i:(purchaseItems[i].product=").addReference(&product).appendText(
      ") order by transDate.stamp desc");
  dbCursor<PurchaseOrder> orders;
  Sheet s(r, in.decimals);
  detail::writeProductRows(products, s, [&](const Product& p, const ProductTexts::Row& t) {
    product = products.currentReference();
    s.texts(0, {t.category, t.id, t.name});
    // The last purchase of the product, cancelled or not.
    if (orders.selectByQuery(last) > 0) {
      s.text(3, formatDbDate(orders->transDate));
      s.text(4, WholeText(orders->id));
    }
    s.quantity(5, p.totalQuantity);
  });
  // A totals row with no summed column.
  s.totalsRow({});
  r.commit = true;
  return r;
}

// Rebuilds each product's stock and value at the period's end from today's figures, taking back
// movements dated after the end one product at a time. Each product then gets a row with average
// price, quantity and value.
Report buildStock(const ReportInput& in, const std::function<bool()>& askPositiveOnly) {
  const detail::ProductCaptions captions = detail::productCaptions();
  Report r = detail::newReport(ReportCode::Stock, txt::kStockReport,
                               {{txt::kCategory, 100},
                                {captions.productUnit.c_str(), 70},
                                {captions.productID.c_str(), 70},
                                {txt::kProductName, 250},
                                {txt::kAverageBuyPrice, 70},
                                {txt::kStockQuantity, 69},
                                {txt::kTotalAmount, 70}},
                               3);

  dbCursor<Product> products;
  if (!detail::found(r, products.selectByText("noStock=false order by category") > 0)) return r;
  // askPositiveOnly is asked only when set, once, after some product was found.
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
  Sheet s(r, in.decimals);
  ProductTexts texts;

  do {
    const Product& p = *products.current();
    // Sets the product that the three queries read.
    product = products.currentReference();
    double q = p.totalQuantity;
    double v = p.averagePrice * p.totalQuantity;
    // Sales after the end are put back: their quantity is added, valued at the line's average
    // price. E.g. stock 20, with 5 sold and 8 bought after the end: 20 + 5 - 8 = 17.
    if (sales.selectByQuery(salesAfter) > 0) {
      do {
        // Cancelled orders are passed over, for sales and purchases alike; corrections have no
        // such test.
        if (sales->cancel) continue;
        forEachSaleLine(*sales.current(), saleLines, [&](const SaleItem& l) {
          if (l.product != product) return;
          q += l.quantity;
          v += double(l.averagePrice) * double(l.quantity);
        });
      } while (sales.fetchNext() != nullptr);
    }
    // Purchases after the end are taken out at their line price.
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
    // Corrections after the end are taken out at their own average price.
    if (corrections.selectByQuery(correctionsAfter) > 0) {
      do {
        q -= corrections->quantity;
        v -= double(corrections->averagePrice) * double(corrections->quantity);
      } while (corrections.fetchNext() != nullptr);
    }
    // With positiveOnly, a product gets no row when its rebuilt quantity is not above zero or
    // equals zero by amountsEqual.
    if (positiveOnly && !(q > 0 && !qb::amountsEqual(q, 0))) continue;
    const ProductTexts::Row t = texts.of(p);
    s.row(products.currentOid);
    s.texts(0, {t.category, t.unit, t.id, t.name});
    // A zero quantity shows 0 as its average instead of dividing; otherwise average = value /
    // quantity, e.g. 340 / 17 = 20.
    if (q == 0)
      s.text(4, "0");
    else
      s.amount(4, v / q);
    s.quantity(5, q);
    s.amount(6, v);
  } while (products.fetchNext() != nullptr);
  // The value total is written in the quantity form.
  s.totalsRow({{5, Sum::Quantity}, {6, Sum::Quantity}});
  r.commit = true;
  return r;
}

// Sums the count, stock and stock value of the products kept in stock, per product category. The
// products come ordered by category, so each category is one run, closed by a row.
Report buildStockByCategory(const ReportInput& in) {
  Report r = detail::newReport(ReportCode::StockByCategory, txt::kCategoryStockReport,
                               {{txt::kProductCategory, 200},
                                {txt::kProductCount, 100},
                                {txt::kTotalStock, 100},
                                {txt::kTotalAmount, 100}},
                               0);
  dbCursor<Product> products;
  if (!detail::found(r, products.selectByText("noStock=false order by category") > 0)) return r;
  Sheet s(r, in.decimals);
  Texts<ProductCategory> categories;
  // The first product's category starts the first run, so no empty row comes before it.
  dbReference<ProductCategory> group = products->category;
  int count = 0;
  double qty = 0, value = 0;
  auto groupRow = [&] {
    s.row(group.getOid());
    s.text(0, categories.name(group));
    s.whole(1, count);
    s.quantity(2, qty);
    s.amount(3, value);
  };
  do {
    const Product& p = *products.current();
    // A new category closes the run before it: its row is written and the sums are cleared. E.g.
    // categories A, A, B give A's row of 2 when B arrives, and B's row after the loop.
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
  // The last run has no following category to close it.
  groupRow();
  // The product count adds the groups' counts; the value total is in the quantity form.
  s.totalsRow({{1, Sum::Quantity}, {2, Sum::Quantity}, {3, Sum::Quantity}});
  r.commit = true;
  return r;
}

// Gives the category names in selectAll order. buildSlowMoving reads options.category as 1 + a
// position in that same selection, with 0 meaning all.
std::vector<std::string> productCategoryNames() {
  std::vector<std::string> names;
  dbCursor<ProductCategory> c;
  if (c.selectAll() > 0) {
    do names.emplace_back(c->name);
    while (c.fetchNext() != nullptr);
  }
  return names;
}

// Midnight of the same month and day, one year before `today`.
dbDateTime slowMovingDefaultDate(const dbDateTime& today) {
  return dbDateTime(today.year() - 1, today.month(), today.day(), 0, 0, 0);
}

Report buildSlowMoving(const ReportInput& in, const SlowMovingOptions& options) {
  Report r = detail::newReport(ReportCode::SlowMoving, txt::kSlowMovingReport,
                               {{txt::kCategory, 100},
                                {txt::kLastSale, 80},
                                {txt::kNumber, 70},
                                {txt::kProductName, 250},
                                {txt::kAverageBuyPrice, 70},
                                {txt::kStockQuantity, 59},
                                {txt::kTotalAmount, 70}},
                               3);

  vexalCursor<Product> products;
  dbReference<ProductCategory> category;
  int selected = 0;
  // A category of 0 or below selects every product, or only those with stock when stockOnly is
  // set.
  if (options.category <= 0) {
    selected = options.stockOnly ? products.selectByText("totalQuantity>0") : products.selectAll();
  } else {
    vexalCursor<ProductCategory> categories;
    categories.selectAll();
    // A position past the last category selects nothing, and the report ends as empty.
    if (categories.fetchAt(options.category - 1) != nullptr) {
      category = categories.currentReference();
      dbQuery q;
      q.appendText(options.stockOnly ? "totalQuantity>0 and category=" : "category=").addReference(&category);
      selected = products.selectByQuery(q);
    }
  }
  // The sorted oids let findOidIndex place each sale line and each product.
  if (!detail::found(r, selected > 0 && products.buildSortedOids())) return r;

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
          // Keeps the latest transDate; an unset date takes the first one found.
          if (!d.isValid() || d < o.transDate) d = o.transDate;
        });
      } while (orders.fetchNext() != nullptr);
    }
  }

  Sheet s(r, in.decimals);
  ProductTexts texts;
  // The walk goes by position: first, then fetchCurrent into products.record, then next.
  products.first();
  do {
    products.fetchCurrent();
    const Product& p = products.record;
    const int slot = products.findOidIndex(products.currentOid);
    if (slot < 0) continue;
    const dbDateTime& d = lastSale[static_cast<size_t>(slot)];
    // Products sold after the cutoff are left out; those never sold, or last sold on or before it,
    // stay.
    if (d.isValid() && d > options.cutoff) continue;
    const ProductTexts::Row t = texts.of(p);
    s.row(products.currentOid);
    // A product never sold leaves the last-sale column empty.
    s.texts(0, {t.category, d.isValid() ? formatDbDate(d) : std::string(), t.id, t.name});
    s.amount(4, p.averagePrice);
    s.quantity(5, p.totalQuantity);
    s.amount(6, p.averagePrice * p.totalQuantity);
  } while (products.next());
  // The value total is written in the quantity form.
  s.totalsRow({{5, Sum::Quantity}, {6, Sum::Quantity}});
  r.commit = true;
  return r;
}

// Shows the period's cash and non-cash takings with their sum as the grand total, e.g. 1200 + 300
// = 1500.
Report buildPayments(const ReportInput& in) {
  Report r = detail::newReport(ReportCode::Payments, txt::kPaymentsReport, {{txt::kMethod, 200}, {txt::kAmount, 100}}, 0,
                               false);
  const detail::Takings t = detail::periodTakings(in.period);
  const Numbers n{in.decimals};
  r.table.addRow(0, {txt::kCash, n.a(t.cash)});
  r.table.addRow(0, {txt::kNonCash, n.a(t.other)});
  r.table.addTotalsRow({txt::kGrandTotal, n.a(t.cash + t.other)});
  r.commit = true;
  return r;
}

}  // namespace reports
