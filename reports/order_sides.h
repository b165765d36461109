#pragma once
// The two sides of the shop's trade as the report builders walk them: sales (sale orders, their
// lines, customers) and purchases (purchase orders, their lines, suppliers). A report written
// once over a side serves both; what differs stands here.

#include "engine286/typed_cursor.h"
#include "model/customer.h"
#include "model/supplier.h"
#include "reports/report_build.h"
#include "reports/sale_values.h"

namespace reports::detail {

struct SaleSide {
  using Order = SaleOrder;
  using Line = SaleItem;
  using Partner = Customer;
  static constexpr dbReference<Customer> SaleOrder::*partner = &SaleOrder::customer;
  // The quantity a report counts of a line, and its cost.
  static double counted(const SaleItem& l) { return l.quantity; }
  static double cost(const SaleItem& l) { return double(l.quantity) * double(l.averagePrice); }
  static std::size_t lineCount(const SaleOrder& o) { return o.saleItems.length(); }
  template <class F>
  static void forEachLine(const SaleOrder& o, dbCursor<SaleItem>& lines, F&& f) {
    forEachSaleLine(o, lines, f);
  }
};

struct PurchaseSide {
  using Order = PurchaseOrder;
  using Line = PurchaseItem;
  using Partner = Supplier;
  static constexpr dbReference<Supplier> PurchaseOrder::*partner = &PurchaseOrder::supplier;
  // A purchase counts what was ordered.
  static double counted(const PurchaseItem& l) { return l.ordered; }
  static double cost(const PurchaseItem&) { return 0; }
  static std::size_t lineCount(const PurchaseOrder& o) { return o.purchaseItems.length(); }
  template <class F>
  static void forEachLine(const PurchaseOrder& o, dbCursor<PurchaseItem>& lines, F&& f) {
    forEachPurchaseLine(o, lines, f);
  }
};

// A line's value: the counted quantity at the line's price.
template <class Side>
double lineValue(const typename Side::Line& l) {
  return Side::counted(l) * double(l.price);
}

// Walks the selected orders grouped by their partner (the selection is ordered by it): for each
// order `add(order)`, and `close(partner)` after the last order of each partner's group.
template <class Side, class Add, class Close>
void forEachPartnerGroup(dbCursor<typename Side::Order>& orders, Add&& add, Close&& close) {
  dbReference<typename Side::Partner> current = orders.current()->*Side::partner;
  do {
    const typename Side::Order& o = *orders.current();
    if (o.*Side::partner != current) {
      close(current);
      current = o.*Side::partner;
    }
    add(o);
  } while (orders.fetchNext() != nullptr);
  close(current);
}

// The text of a detail report's row, about: a product's number and name, three numbers.
constexpr std::size_t kDetailRowBytes = 32;

// The rows of a detail report over the selected orders (the cursor stands on the first): per
// order, `head(order)` on a new row whose record is the order, each line `line(l)` on the current
// row followed by a new row, then `subtotal(order)` on the current row and an empty row after it.
// So the first line shares the order's row and an order without lines has its subtotal there.
// The table is sized first (a pass over the orders counts their lines), so that a report of a
// million lines fills its table without moving it.
template <class Side, class Head, class LineCells, class Subtotal>
void writeOrderDetail(dbCursor<typename Side::Order>& orders, Sheet& s, Head&& head, LineCells&& line,
                      Subtotal&& subtotal) {
  std::size_t rows = 0;
  do rows += Side::lineCount(*orders.current()) + 2;
  while (orders.fetchNext() != nullptr);
  s.reserve(rows + 8, rows * kDetailRowBytes);
  orders.fetchFirst();
  dbCursor<typename Side::Line> lines;
  do {
    const typename Side::Order& o = *orders.current();
    s.row(orders.currentOid);
    head(o);
    Side::forEachLine(o, lines, [&](const typename Side::Line& l) {
      line(l);
      s.row();
    });
    subtotal(o);
    s.row();
  } while (orders.fetchNext() != nullptr);
}

}  // namespace reports::detail
