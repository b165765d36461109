// Product report.

#include "reports/product_report.h"

#include <algorithm>
#include <optional>

#include "engine286/query.h"
#include "engine286/typed_cursor.h"
#include "model/cp950_text.h"
#include "model/customer.h"
#include "model/date_conversion.h"
#include "model/product.h"
#include "model/stock.h"
#include "model/vexal_cursor.h"
#include "model/supplier.h"
#include "reports/report_build.h"
#include "reports/report_texts.h"
#include "reports/sale_values.h"

namespace reports {

namespace {

using detail::Numbers;

constexpr const char kInOutReport[] = "貨品進銷存報表";
constexpr const char kCorrectionReport[] = "貨品存貨更正報表";
constexpr const char kKind[] = "交易類別";
constexpr const char kTransNumber[] = "交易編號";
constexpr const char kRemark[] = "備註";
constexpr const char kBalance[] = "結餘數量";
constexpr const char kCustomer[] = "客戶";
constexpr const char kCost[] = "成本";
constexpr const char kProfit[] = "利潤";
constexpr const char kPurchaseOrder[] = "採購單";
constexpr const char kSaleOrder[] = "銷售單";
constexpr const char kCorrection[] = "存貨更正";
constexpr const char kNumberOpen[] = " (\xBD\x73\xB8\xB9: ";  // " (編號: " in code page 950

// Joins the stored day's text and its time of day with one space, because the in/out and
// correction rows are ordered by moment, not only by day.
std::string dateTimeText(const dbDateTime& d) { return formatDbDate(d) + " " + qb::timeOfDayText(d); }

// The remark on one line, in UTF-8.
std::string remarkText(const char* remark) {
  // A null remark gives an empty string, so a record without a remark still fills its remark cell.
  std::string s = remark != nullptr ? remark : "";
  // Each CRLF pair becomes one space so the remark stays on one grid line; the search resumes one
  // past the replaced spot, so "a\r\n\r\nb" becomes "a \r\nb" and then "a  b".
  for (size_t at = s.find("\r\n"); at != std::string::npos; at = s.find("\r\n", at + 1)) s.replace(at, 2, " ");
  // The conversion to UTF-8 runs after the replacement, on the stored code page 950 bytes.
  return qb::utf8FromCp950(s);
}

template <class Partner>
std::string partnerText(detail::Texts<Partner>& texts, const dbReference<Partner>& ref) {
  // A null partner reference gives an empty cell and does no lookup.
  if (ref.isNull()) return {};
  const auto& e = texts.of(ref);
  // The partner shows as its name with its id in parentheses, e.g. a supplier "Lee" with id "S01"
  // gives "Lee (S01)".
  return e.name + " (" + e.id + ")";
}

// The period's orders or corrections: range on transDate, then `rest`.
void periodOf(dbQuery& q, const ReportPeriod& p, const char* rest) { detail::periodQuery(q, p, rest); }

// "總數" in column `at`, the number of movement rows after it (in the quantity form), the listed
// columns' sums.
void addTotal(detail::Sheet& s, int at, std::initializer_list<std::pair<int, detail::Sum>> summed) {
  // The rows are counted before the totals row is added, so the count covers only the movement
  // rows.
  const int rows = s.dataRows();
  s.emptyTotalsRow();
  s.text(at, txt::kTotalPlain);
  s.text(at + 1, Numbers::q(double(rows)));
  // Each listed column gets its sum, in the quantity form or the amount form as its Sum kind says;
  // unlisted columns stay empty in the totals row.
  for (auto [col, how] : summed)
    s.text(col, how == detail::Sum::Quantity ? Numbers::q(s.sum(col)) : s.numbers().a(s.sum(col)));
}

// One stock movement of the in/out report; the three sources are gathered into one vector and then
// sorted by moment.
struct Movement {
  dbDateTime when;
  const char* kind;
  std::optional<int> number;  // the order's number; none for a correction
  std::string remark;         // UTF-8, on one line
  double quantity;            // stored, signed as the stock moved
  double price;               // the unit cost shown
};

Report inOut(const ReportInput& in, dbReference<Product> product) {
  const Numbers n{in.decimals};
  Report r = detail::newReport(ReportCode::None, kInOutReport,
                               {{txt::kDate, 100},
                                {kKind, 69},
                                {kTransNumber, 60},
                                {kRemark, 300},
                                {txt::kQuantity, 50},
                                {txt::kAmount, 70},
                                {kBalance, 50}},
                               3);
  // Set before the null-product check, so even a report that holds only its titles commits.
  r.commit = true;
  if (product.isNull()) return r;

  std::vector<Movement> moves;
  // The line cursors live outside the blocks so that both the period pass and the after-period
  // pass reuse them.
  dbCursor<PurchaseItem> purchaseLines;
  dbCursor<SaleItem> saleLines;
  {
    dbQuery q;
    // Cancelled orders drop out in the query; the product is checked per line below.
    periodOf(q, in.period, "and cancel=false");
    dbCursor<PurchaseOrder> orders;
    if (orders.selectByQuery(q) > 0) {
      do {
        const PurchaseOrder& o = *orders.current();
        forEachPurchaseLine(o, purchaseLines, [&](const PurchaseItem& l) {
          // Lines of other products are skipped; an order with two lines of the product gives two
          // movements.
          if (l.product != product) return;
          // A purchase moves the received quantity into stock, shown at the line's price.
          moves.push_back({o.transDate, kPurchaseOrder, o.id, remarkText(o.remark), double(l.quantity), l.price});
        });
      } while (orders.fetchNext() != nullptr);
    }
  }
  {
    dbQuery q;
    periodOf(q, in.period, "and cancel=false");
    dbCursor<SaleOrder> orders;
    if (orders.selectByQuery(q) > 0) {
      do {
        const SaleOrder& o = *orders.current();
        forEachSaleLine(o, saleLines, [&](const SaleItem& l) {
          if (l.product != product) return;
          // A sale's quantity is negated so that it lowers the balance, and the unit cost shown is
          // the line's averagePrice, not its sale price.
          moves.push_back({o.transDate, kSaleOrder, o.id, remarkText(o.remark), -double(l.quantity), l.averagePrice});
        });
      } while (orders.fetchNext() != nullptr);
    }
  }
  {
    dbQuery q;
    // Corrections are limited to the product in the query itself: the reference is bound right
    // after the text that ends in "product=".
    periodOf(q, in.period, "and product=");
    q.addReference(&product);
    dbCursor<Stock> corrections;
    if (corrections.selectByQuery(q) > 0) {
      do {
        const Stock& s = *corrections.current();
        moves.push_back(
            {s.transDate, kCorrection, std::nullopt, remarkText(s.remark), double(s.quantity), s.averagePrice});
      } while (corrections.fetchNext() != nullptr);
    }
  }
  // With no movement in the period, the balance lookups below are skipped and only the titles
  // remain.
  if (moves.empty()) return r;

  // The sort is stable, so movements with equal stamps keep the order of gathering: purchases
  // first, then sales, then corrections, each in selection order.
  std::stable_sort(moves.begin(), moves.end(),
                   [](const Movement& a, const Movement& b) { return a.when.getStamp() < b.when.getStamp(); });

  // The stock at the end of the period: now, less what moved after it.
  double balance = 0;
  {
    vexalCursor<Product> p;
    // If the product record no longer exists, the balance starts from 0.
    if (const Product* rec = p.moveToExisting(product)) balance = rec->totalQuantity;
  }
  {
    dbQuery q;
    // Only movements after the period's end are undone here; each received purchase quantity after
    // it is taken off the current stock.
    q.appendFragment(dbDateTime::afterCondition(in.period.to, "transDate")).appendText("and cancel=false");
    dbCursor<PurchaseOrder> orders;
    if (orders.selectByQuery(q) > 0) {
      do forEachPurchaseLine(*orders.current(), purchaseLines, [&](const PurchaseItem& l) {
          if (l.product == product) balance -= double(l.quantity);
        });
      while (orders.fetchNext() != nullptr);
    }
  }
  {
    dbQuery q;
    q.appendFragment(dbDateTime::afterCondition(in.period.to, "transDate")).appendText("and cancel=false");
    dbCursor<SaleOrder> orders;
    if (orders.selectByQuery(q) > 0) {
      do forEachSaleLine(*orders.current(), saleLines, [&](const SaleItem& l) {
          // Sales after the period are added back, since they lowered the stock after the last
          // row.
          if (l.product == product) balance += double(l.quantity);
        });
      while (orders.fetchNext() != nullptr);
    }
  }
  {
    dbQuery q;
    q.appendFragment(dbDateTime::afterCondition(in.period.to, "transDate")).appendText("and product=");
    q.addReference(&product);
    dbCursor<Stock> corrections;
    if (corrections.selectByQuery(q) > 0) {
      // Corrections after the period are taken off by their signed quantity.
      do balance -= double(corrections->quantity);
      while (corrections.fetchNext() != nullptr);
    }
  }
  // Each row's balance is the stock just after it: worked back from the last.
  std::vector<double> balances(moves.size());
  // Runs from the last index down to 0; the test i-- > 0 stops after index 0 without wrapping the
  // unsigned index. With an end balance of 10 and a last movement of -3, the last row shows 10 and
  // the row before it shows 13.
  for (size_t i = moves.size(); i-- > 0;) {
    balances[i] = balance;
    balance -= moves[i].quantity;
  }
  for (size_t i = 0; i < moves.size(); ++i) {
    const Movement& m = moves[i];
    // Corrections carry no number, so their number cell is empty; quantity and price use the
    // report's decimals.
    r.table.addRow(0, {dateTimeText(m.when), m.kind, m.number ? std::string_view(detail::WholeText(*m.number)) : "",
                       m.remark, n.q(m.quantity), n.a(m.price), Numbers::q(balances[i])});
  }
  return r;
}

Report purchases(const ReportInput& in, dbReference<Product> product) {
  Report r = detail::newReport(ReportCode::None, txt::kProductPurchasesReport,
                               {{txt::kDate, 80},
                                {txt::kPurchaseNumber, 60},
                                {txt::kSaleNumber, 60},
                                {txt::kSupplier, 290},
                                {txt::kUnitPrice, 70},
                                {txt::kQuantity, 50},
                                {txt::kAmount, 70}},
                               3);
  r.commit = true;
  if (product.isNull()) return r;

  dbQuery q;
  // The query ends in "order by" so that the ascending transDate fragment appended next completes
  // it.
  periodOf(q, in.period, "and cancel=false order by");
  q.appendFragment(dbDateTime::ascendingOrder("transDate"));
  dbCursor<PurchaseOrder> orders;
  dbCursor<PurchaseItem> lines;
  detail::Texts<Supplier> suppliers;
  detail::Sheet s(r, in.decimals);
  if (orders.selectByQuery(q) > 0) {
    do {
      const PurchaseOrder& o = *orders.current();
      forEachPurchaseLine(o, lines, [&](const PurchaseItem& l) {
        if (l.product != product) return;
        // One row per matching line; column 2 (the sale number) is left empty.
        s.row();
        s.text(0, formatDbDate(o.transDate));
        s.text(1, detail::WholeText(o.id));
        s.text(3, partnerText(suppliers, o.supplier));
        s.amount(4, l.price);
        s.quantity(5, l.quantity);
        // The amount is the received quantity times the price, e.g. 4 at 2.5 gives 10.
        s.amount(6, double(l.quantity) * double(l.price));
      });
    } while (orders.fetchNext() != nullptr);
  }
  // Without a matching line, no totals row is written.
  if (s.dataRows() == 0) return r;
  // The label goes in column 3, the row count in column 4, and the sums of columns 5 and 6 after
  // them.
  addTotal(s, 3, {{5, detail::Sum::Quantity}, {6, detail::Sum::Amount}});
  return r;
}

Report sales(const ReportInput& in, dbReference<Product> product) {
  Report r = detail::newReport(ReportCode::None, txt::kProductSalesReport,
                               {{txt::kDate, 80},
                                {txt::kSaleNumber, 60},
                                {kCustomer, 229},
                                {kCost, 70},
                                {txt::kUnitPrice, 70},
                                {txt::kQuantity, 50},
                                {txt::kAmount, 70},
                                {kProfit, 70}},
                               2);
  r.commit = true;
  if (product.isNull()) return r;

  dbQuery q;
  periodOf(q, in.period, "and cancel=false order by");
  q.appendFragment(dbDateTime::ascendingOrder("transDate"));
  dbCursor<SaleOrder> orders;
  dbCursor<SaleItem> lines;
  detail::Texts<Customer> customers;
  detail::Sheet s(r, in.decimals);
  if (orders.selectByQuery(q) > 0) {
    do {
      const SaleOrder& o = *orders.current();
      forEachSaleLine(o, lines, [&](const SaleItem& l) {
        if (l.product != product) return;
        // The cost is the averagePrice stored with the sale line, so 3 sold at 10 with a cost of 7
        // gives an amount of 30 and a profit of 9.
        const double qty = l.quantity, price = l.price, cost = l.averagePrice;
        s.row();
        s.texts(0, {formatDbDate(o.transDate), detail::WholeText(o.id), partnerText(customers, o.customer)});
        s.amount(3, cost);
        s.amount(4, price);
        s.quantity(5, qty);
        s.amount(6, qty * price);
        s.amount(7, qty * (price - cost));
      });
    } while (orders.fetchNext() != nullptr);
  }
  if (s.dataRows() == 0) return r;
  // The amount sum is written as a quantity, the profit sum as an amount.
  addTotal(s, 3, {{5, detail::Sum::Quantity}, {6, detail::Sum::Quantity}, {7, detail::Sum::Amount}});
  return r;
}

Report corrections(const ReportInput& in, dbReference<Product> product) {
  Report r = detail::newReport(
      ReportCode::None, kCorrectionReport,
      {{txt::kDate, 100}, {kRemark, 390}, {txt::kUnitPrice, 70}, {txt::kQuantity, 60}, {txt::kAmount, 70}}, 1);
  r.commit = true;
  if (product.isNull()) return r;

  dbQuery q;
  periodOf(q, in.period, "and product=");
  q.addReference(&product);
  // The product reference is bound first; the ordering text then follows it in the query.
  q.appendText("order by");
  q.appendFragment(dbDateTime::ascendingOrder("transDate"));
  dbCursor<Stock> c;
  detail::Sheet s(r, in.decimals);
  if (c.selectByQuery(q) > 0) {
    do {
      const Stock& st = *c.current();
      s.row();
      s.text(0, dateTimeText(st.transDate));
      s.text(1, remarkText(st.remark));
      s.amount(2, st.averagePrice);
      s.quantity(3, st.quantity);
      // The amount is the signed quantity times the cost, so a correction that lowered the stock
      // shows a negative amount.
      s.amount(4, double(st.quantity) * double(st.averagePrice));
    } while (c.fetchNext() != nullptr);
  }
  if (s.dataRows() == 0) return r;
  // The label goes in column 1 and the row count in column 2.
  addTotal(s, 1, {{3, detail::Sum::Quantity}, {4, detail::Sum::Quantity}});
  return r;
}

}  // namespace

Report buildProductReport(ProductReportKind kind, const ReportInput& in, dbReference<Product> product) {
  switch (kind) {
    case ProductReportKind::InOut: return inOut(in, product);
    case ProductReportKind::Purchases: return purchases(in, product);
    case ProductReportKind::Sales: return sales(in, product);
    case ProductReportKind::Corrections: return corrections(in, product);
  }
  // Reached only for a value outside the four kinds, and gives a default Report.
  return {};
}

std::string productReportName(dbReference<Product> product) {
  if (product.isNull()) return {};
  vexalCursor<Product> p;
  const Product* r = p.moveToExisting(product);
  // A reference to a product that is no longer stored also gives an empty name.
  if (r == nullptr) return {};
  // Joins the name, the code page 950 opening text, the id and a closing parenthesis; no
  // conversion to UTF-8 happens here.
  return std::string(r->name) + kNumberOpen + r->id + ")";
}

}  // namespace reports
