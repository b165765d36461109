// The reports written once over both sides of the trade (reports/order_sides.h): the partners'
// totals (supplier purchases, customer sales, and either for one product), the products' totals
// (product purchases and sales) and the order details (purchase and sales detail).

#include <string>

#include "engine286/typed_cursor.h"
#include "model/date_conversion.h"
#include "model/employee.h"
#include "model/product.h"
#include "reports/order_sides.h"
#include "reports/report_build.h"
#include "reports/report_builders.h"
#include "reports/report_texts.h"

namespace reports {

using detail::ColumnSpec;
using detail::Numbers;
using detail::PurchaseSide;
using detail::SaleSide;
using detail::Sheet;
using detail::Sum;
using detail::Texts;
using detail::WholeText;
using detail::noQuantity;

namespace {

// What the partner and product reports of each side name.
template <class Side>
struct Names;

template <>
struct Names<SaleSide> {
  // Compile-time names that partnerTotals and productTotals read for the sales side: report codes,
  // captions, the query tail and the partner columns.
  static constexpr ReportCode partners = ReportCode::CustomerSales;
  static constexpr ReportCode partnersOfProduct = ReportCode::ProductCustomers;
  static constexpr ReportCode products = ReportCode::ProductSales;
  static constexpr const char* partnersCaption = txt::kCustomerSalesReport;
  static constexpr const char* productsCaption = txt::kProductSalesReport;
  // Sorting by partner puts each partner's orders next to each other for forEachPartnerGroup,
  // which yields one group per partner.
  static constexpr const char* byPartner = "and cancel=false order by customer";
  static constexpr const char* notPartner = txt::kNotCustomer;
  // Chooses the ending of productPartnersCaption's caption.
  static constexpr bool suppliers = false;
  // Customers have a mark (總值), shown after their number.
  static constexpr bool mark = true;
  // The five columns match the mark layout: name, number, mark, quantity, amount.
  static std::vector<ColumnSpec> partnerColumns() {
    return {{txt::kCustomerName, 200},
            {txt::kCustomerNumber, 100},
            {txt::kTotalValue, 80},
            {txt::kSaleQuantity, 80},
            {txt::kSaleAmount, 80}};
  }
};

template <>
struct Names<PurchaseSide> {
  static constexpr ReportCode partners = ReportCode::SupplierPurchases;
  static constexpr ReportCode partnersOfProduct = ReportCode::ProductSuppliers;
  static constexpr ReportCode products = ReportCode::ProductPurchases;
  static constexpr const char* partnersCaption = txt::kSupplierPurchasesReport;
  static constexpr const char* productsCaption = txt::kProductPurchasesReport;
  static constexpr const char* byPartner = "and cancel=false order by supplier";
  static constexpr const char* notPartner = txt::kNotSupplier;
  static constexpr bool suppliers = true;
  static constexpr bool mark = false;
  // Without a mark there are four columns, so quantity sits at 2 and amount at 3.
  static std::vector<ColumnSpec> partnerColumns() {
    return {{txt::kSupplierName, 200},
            {txt::kSupplierNumber, 100},
            {txt::kPurchaseQuantity, 80},
            {txt::kPurchaseAmount, 80}};
  }
};

// One row per partner with orders in the period (the orders without a partner as "非客戶" /
// "非供應商", id 0), counting only the product's lines when a product is given; rows whose
// quantity is not above 0 are left out.
template <class Side>
Report partnerTotals(const ReportInput& in, dbReference<Product> product) {
  using N = Names<Side>;
  // A null product means every product: the plain partners code and caption are used, and no line
  // is filtered.
  const bool oneProduct = !product.isNull();
  Report r = detail::newReport(oneProduct ? N::partnersOfProduct : N::partners,
                               oneProduct ? productPartnersCaption(product, N::suppliers) : N::partnersCaption,
                               N::partnerColumns(), 1);

  dbQuery q;
  detail::periodQuery(q, in.period, N::byPartner);
  dbCursor<typename Side::Order> orders;
  // With no matching order, the report returns without commit set.
  if (!detail::found(r, orders.selectByQuery(q) > 0)) return r;
  Sheet s(r, in.decimals);
  dbCursor<typename Side::Line> lines;
  Texts<typename Side::Partner> partners;
  // The mark column at 2 moves quantity to 3, and amount always follows quantity.
  constexpr int qtyColumn = N::mark ? 3 : 2;
  double qty = 0, amount = 0;
  detail::forEachPartnerGroup<Side>(
      orders,
      [&](const typename Side::Order& o) {
        Side::forEachLine(o, lines, [&](const typename Side::Line& l) {
          // Lines of another product add nothing when one product is chosen.
          if (oneProduct && l.product != product) return;
          qty += Side::counted(l);
          amount += detail::lineValue<Side>(l);
        });
      },
      [&](const dbReference<typename Side::Partner>& partner) {
        // A partner whose summed quantity is not above zero gets no row, yet its sums are still
        // reset below.
        if (qty > 0 && !noQuantity(qty)) {
          s.row(partner.getOid());
          if (partner.isNull()) {
            s.text(0, N::notPartner);
            s.text(1, "0");
          } else {
            const auto& texts = partners.of(partner);
            s.text(0, texts.name);
            s.text(1, texts.id);
          }
          if constexpr (N::mark) {
            const auto* p = partners.record(partner);
            // A partner whose record cannot be read shows mark 0.
            s.quantity(2, p != nullptr ? p->mark : 0);
          }
          s.quantity(qtyColumn, qty);
          s.amount(qtyColumn + 1, amount);
        }
        // The reset runs whatever happened above, so a dropped partner's figures never spill into
        // the next group.
        qty = amount = 0;
      });

  if (s.dataRows() > 0) {
    // The customers' quantity total is written as an amount.
    if constexpr (N::mark)
      s.totalsRow({{2, Sum::Quantity}, {3, Sum::Amount}, {4, Sum::Amount}});
    else
      s.totalsRow({{2, Sum::Quantity}, {3, Sum::Amount}});
  }
  // Commit is set even when every partner was dropped and no totals row was written.
  r.commit = true;
  return r;
}

// One row per product with a quantity in the period's orders that the partner limit lets
// through, in object id order.
template <class Side>
Report productTotals(const ReportInput& in, PartnerLimit partners) {
  using N = Names<Side>;
  // Sales show cost, price and profit columns (seven), purchases five.
  constexpr bool sales = std::is_same_v<Side, SaleSide>;
  std::vector<ColumnSpec> columns;
  if constexpr (sales)
    columns = {{txt::kProductName, 299}, {txt::kNumber, 70},  {txt::kAverageCost, 70}, {txt::kAveragePrice, 70},
               {txt::kQuantity, 50},     {txt::kSales, 70},   {txt::kSaleProfit, 70}};
  else
    columns = {{txt::kProductName, 400}, {txt::kNumber, 70}, {txt::kAverageAmount, 70}, {txt::kQuantity, 50},
               {txt::kPurchaseAmount, 70}};
  Report r = detail::newReport(N::products, N::productsCaption, std::move(columns), 1);

  vexalCursor<Product> products;
  // Both a selected product and a built sorted-oid list are needed; otherwise the report goes back
  // uncommitted.
  if (!detail::found(r, products.selectAll() > 0 && products.buildSortedOids())) return r;
  struct Sums {
    double amount = 0, cost = 0, quantity = 0;
  };
  // Slots run parallel to sortedOids. findOidIndex gives a line's slot, and a negative result, an
  // unknown product, skips the line.
  std::vector<Sums> sums(products.sortedOids.size());
  dbQuery q;
  detail::periodQuery(q, in.period, "and cancel=false");
  dbCursor<typename Side::Order> orders;
  dbCursor<typename Side::Line> lines;
  if (orders.selectByQuery(q) > 0) {
    do {
      const typename Side::Order& o = *orders.current();
      // The partner limit is applied once per order. In a do-while, continue jumps to the
      // condition, so fetchNext still advances.
      if (!partners.passes((o.*Side::partner).getOid())) continue;
      Side::forEachLine(o, lines, [&](const typename Side::Line& l) {
        const int slot = products.findOidIndex(l.product.getOid());
        if (slot < 0) return;
        Sums& s = sums[static_cast<size_t>(slot)];
        s.amount += detail::lineValue<Side>(l);
        s.cost += Side::cost(l);
        s.quantity += Side::counted(l);
      });
    } while (orders.fetchNext() != nullptr);
  }

  Sheet s(r, in.decimals);
  Texts<Product> texts;
  double total = 0;
  for (size_t i = 0; i < sums.size(); ++i) {
    const Sums& p = sums[i];
    // Products that noQuantity rejects are skipped; the averages below divide by this quantity.
    if (noQuantity(p.quantity)) continue;
    const oid_t id = products.sortedOids[i];
    const auto& t = texts.of(dbReference<Product>(id));
    s.row(id);
    s.text(0, t.name);
    s.text(1, t.id);
    if constexpr (sales) {
      // The averages are sums divided by quantity: cost 30 over quantity 4 shows 7.5.
      s.amount(2, p.cost / p.quantity);
      s.amount(3, p.amount / p.quantity);
      s.quantity(4, p.quantity);
      s.amount(5, p.amount);
      s.amount(6, p.amount - p.cost);
    } else {
      s.amount(2, p.amount / p.quantity);
      s.quantity(3, p.quantity);
      s.amount(4, p.amount);
    }
    // The raw, unrounded amount is summed for the purchase totals cell.
    total += p.amount;
  }
  if constexpr (sales) {
    // The totals row stands even without a sale.
    s.totalsRow({{4, Sum::Quantity}, {5, Sum::Amount}, {6, Sum::Amount}});
  } else if (s.dataRows() == 0) {
    // Purchases with no row get only the message and no totals row.
    r.message = txt::kNoDataBare;
  } else {
    // The amount total adds the amounts as summed, not as shown.
    s.totalsRow({{3, Sum::Quantity}});
    // The summed total goes into column 4 of the totals row just added.
    s.text(4, s.numbers().a(total));
  }
  r.commit = true;
  return r;
}

// The closing rows' sale or purchase numbers: the first and the last order's.
struct NumberRange {
  // Both start at the first selected order's number. last follows each order written, so it is the
  // last in the query's order, not necessarily the highest.
  int first = 0;
  int last = 0;
};

}  // namespace

// The product's name is put between the quoting texts, and suppliers picks the supplier or
// customer ending.
std::string productPartnersCaption(dbReference<Product> product, bool suppliers) {
  Texts<Product> products;
  return std::string(txt::kProductQuote) + products.name(product) +
         (suppliers ? txt::kQuoteSupplierReport : txt::kQuoteCustomerReport);
}

// These four builders only pick the side for the shared templates.
Report buildCustomerSales(const ReportInput& in, dbReference<Product> product) {
  return partnerTotals<SaleSide>(in, product);
}

Report buildSupplierPurchases(const ReportInput& in, dbReference<Product> product) {
  return partnerTotals<PurchaseSide>(in, product);
}

Report buildProductSales(const ReportInput& in, PartnerLimit customers) {
  return productTotals<SaleSide>(in, customers);
}

Report buildProductPurchases(const ReportInput& in, PartnerLimit suppliers) {
  return productTotals<PurchaseSide>(in, suppliers);
}

// writeOrderDetail drives three callbacks. The first writes each order's head cells and resets its
// sums, the second one row per line, and the third the order's subtotal, which also adds into the
// grand sums. Closing rows give the totals and the range of sale numbers.
Report buildSalesDetail(const ReportInput& in, SalesDetailOrder order) {
  Report r = detail::newReport(ReportCode::SalesDetail, txt::kSalesDetail,
                               {{txt::kSaleNumber, 80},
                                {txt::kDate, 70},
                                {txt::kCustomerEmployee, 70},
                                {txt::kItemNumber, 80},
                                {txt::kItemName, 189},
                                {txt::kQuantity, 70},
                                {txt::kTotalCost, 70},
                                {txt::kTotalAmount, 70}},
                               5);

  dbQuery q;
  // The orders are sorted by date, or grouped by employee and dated within each group.
  detail::periodQuery(q, in.period,
                      order == SalesDetailOrder::ByDate ? "and cancel=false order by transDate.stamp"
                                                        : "and cancel=false order by employee, transDate.stamp");
  dbCursor<SaleOrder> orders;
  if (!detail::found(r, orders.selectByQuery(q) > 0)) return r;
  Sheet s(r, in.decimals);
  const Numbers& n = s.numbers();
  Texts<Customer> customers;
  Texts<Employee> employees;
  Texts<Product> products;
  double qty = 0, cost = 0, amount = 0, allQty = 0, allCost = 0, allAmount = 0;
  NumberRange numbers{orders->id, orders->id};
  std::string who;
  detail::writeOrderDetail<SaleSide>(
      orders, s,
      [&](const SaleOrder& o) {
        numbers.last = o.id;
        s.text(0, WholeText(o.id));
        s.text(1, formatDbDate(o.transDate));
        // The cell shows the customer's name, or the not-customer text, with "/employee" added
        // when an employee is set.
        who = o.customer.isNull() ? std::string_view(txt::kNotCustomer) : std::string_view(customers.name(o.customer));
        if (!o.employee.isNull()) (who += "/") += employees.name(o.employee);
        s.text(2, who);
        qty = cost = amount = 0;
      },
      [&](const SaleItem& l) {
        const double lq = l.quantity, lc = SaleSide::cost(l), la = detail::lineValue<SaleSide>(l);
        const auto& p = products.of(l.product);
        // The line fills columns 3 to 7: item number, name, quantity, cost and amount.
        s.texts(3, {p.id, p.name, n.q(lq), n.a(lc), n.a(la)});
        qty += lq;
        cost += lc;
        amount += la;
      },
      [&](const SaleOrder&) {
        // The subtotal starts at column 4 with its label, then quantity, cost and amount.
        s.texts(4, {txt::kTotalPlain, n.q(qty), n.a(cost), n.a(amount)});
        allQty += qty;
        allCost += cost;
        allAmount += amount;
      });

  // Profit is the grand amount minus the grand cost. The sale number range joins the "from" text
  // and the first number in one cell.
  s.closingRows(2, 5, 7,
                {{txt::kTotalAmountColon, n.a(allAmount)},
                 {txt::kTotalCostColon, n.a(allCost)},
                 {txt::kTotalProfitColon, n.a(allAmount - allCost)},
                 {txt::kTotalQuantityColon, n.q(allQty)}},
                txt::kSaleNumberColon,
                {std::string(txt::kFromColon) + std::to_string(numbers.first), txt::kToColon, WholeText(numbers.last)});
  r.commit = true;
  return r;
}

// This follows the same three-callback scheme as buildSalesDetail. Here the date comes first, and
// each line shows unit price and both ordered and received quantities.
Report buildPurchaseDetail(const ReportInput& in, PurchaseDetailOrder order) {
  Report r = detail::newReport(ReportCode::PurchaseDetail, txt::kPurchaseDetail,
                               {{txt::kDate, 70},
                                {txt::kPurchaseNumber, 70},
                                {txt::kSupplier, 100},
                                {txt::kItemNumber, 70},
                                {txt::kItemName, 100},
                                {txt::kUnitPrice, 70},
                                {txt::kPurchaseQuantity, 70},
                                {txt::kReceivedQuantity, 70},
                                {txt::kTotalAmount, 70}},
                               4);

  dbQuery q;
  detail::periodQuery(q, in.period,
                      order == PurchaseDetailOrder::ByDate ? "and cancel=false order by transDate.stamp"
                                                           : "and cancel=false order by supplier, transDate.stamp");
  dbCursor<PurchaseOrder> orders;
  if (!detail::found(r, orders.selectByQuery(q) > 0)) return r;
  Sheet s(r, in.decimals);
  const Numbers& n = s.numbers();
  Texts<Supplier> suppliers;
  Texts<Product> products;
  double ordered = 0, received = 0, amount = 0, allOrdered = 0, allReceived = 0, allAmount = 0;
  NumberRange numbers{orders->id, orders->id};
  detail::writeOrderDetail<PurchaseSide>(
      orders, s,
      [&](const PurchaseOrder& o) {
        numbers.last = o.id;
        s.text(0, formatDbDate(o.transDate));
        s.text(1, WholeText(o.id));
        s.text(2, o.supplier.isNull() ? std::string_view(txt::kNotSupplier)
                                      : std::string_view(suppliers.name(o.supplier)));
        ordered = received = amount = 0;
      },
      [&](const PurchaseItem& l) {
        const auto& p = products.of(l.product);
        const double la = detail::lineValue<PurchaseSide>(l);
        // The line fills columns 3 to 8: item number, name, price, ordered, received and amount.
        s.texts(3, {p.id, p.name, n.a(l.price), n.q(l.ordered), n.q(l.quantity), n.a(la)});
        ordered += l.ordered;
        received += l.quantity;
        amount += la;
      },
      [&](const PurchaseOrder&) {
        // The subtotal's label sits in column 5, above price, followed by the three sums.
        s.texts(5, {txt::kTotalPlain, n.q(ordered), n.q(received), n.a(amount)});
        allOrdered += ordered;
        allReceived += received;
        allAmount += amount;
      });

  // Unlike the sales detail, the "from" and "to" texts and both numbers each take their own cell.
  s.closingRows(2, 7, 8,
                {{txt::kTotalAmountColon, n.a(allAmount)},
                 {txt::kTotalQuantityColon, n.a(allOrdered)},
                 {txt::kTotalReceivedColon, n.a(allReceived)}},
                txt::kPurchaseNumberColon,
                {txt::kFromBare, WholeText(numbers.first), txt::kToBare, WholeText(numbers.last)});
  r.commit = true;
  return r;
}

}  // namespace reports
