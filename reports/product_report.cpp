// Product report.

#include "reports/product_report.h"

#include <algorithm>
#include <cstdlib>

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

constexpr const char kInOutReport[] = "\xB3\x66\xAB\x7E\xB6\x69\xBE\x50\xA6\x73\xB3\xF8\xAA\xED";  // 貨品進銷存報表
constexpr const char kCorrectionReport[] =
    "\xB3\x66\xAB\x7E\xA6\x73\xB3\x66\xA7\xF3\xA5\xBF\xB3\xF8\xAA\xED";  // 貨品存貨更正報表
constexpr const char kKind[] = "\xA5\xE6\xA9\xF6\xC3\xFE\xA7\x4F";  // 交易類別
constexpr const char kTransNumber[] = "\xA5\xE6\xA9\xF6\xBD\x73\xB8\xB9";  // 交易編號
constexpr const char kRemark[] = "\xB3\xC6\xB5\xF9";  // 備註
constexpr const char kBalance[] = "\xB5\xB2\xBE\x6C\xBC\xC6\xB6\x71";  // 結餘數量
constexpr const char kCustomer[] = "\xAB\xC8\xA4\xE1";  // 客戶
constexpr const char kCost[] = "\xA6\xA8\xA5\xBB";  // 成本
constexpr const char kProfit[] = "\xA7\x51\xBC\xED";  // 利潤
constexpr const char kPurchaseOrder[] = "\xB1\xC4\xC1\xCA\xB3\xE6";  // 採購單
constexpr const char kSaleOrder[] = "\xBE\x50\xB0\xE2\xB3\xE6";  // 銷售單
constexpr const char kCorrection[] = "\xA6\x73\xB3\x66\xA7\xF3\xA5\xBF";  // 存貨更正
constexpr const char kNumberOpen[] = " (\xBD\x73\xB8\xB9: ";  // " (編號: "

std::string stampText(const dbDateTime& d) { return std::to_string(d.getStamp()); }
std::string dateTimeText(const dbDateTime& d) { return formatDbDate(d) + " " + qb::timeOfDayText(d); }

std::string remarkText(const char* remark) {
  std::string s = remark != nullptr ? remark : "";
  for (size_t at = s.find("\r\n"); at != std::string::npos; at = s.find("\r\n", at + 1)) s.replace(at, 2, " ");
  return s;
}

template <class Partner>
std::string partnerText(detail::Texts<Partner>& texts, const dbReference<Partner>& ref) {
  if (ref.isNull()) return {};
  const auto& e = texts.of(ref);
  return e.name + " (" + e.id + ")";
}

// The period's orders or corrections: range on transDate, then `rest`.
void periodOf(dbQuery& q, const ReportPeriod& p, const char* rest) { detail::periodQuery(q, p, rest); }

// "總數" in column `at`, the number of movement rows after it, the listed sums.
void addTotal(ReportGrid& g, int at, const Numbers& n, std::vector<std::pair<int, detail::Sum>> summed) {
  const int last = g.rowCount() - 1;
  Row& t = g.addRow();
  t[static_cast<size_t>(at)] = txt::kTotalPlain;
  t[static_cast<size_t>(at + 1)] = Numbers::q(double(last));
  for (auto [col, how] : summed) {
    const double s = detail::columnSum(g, col, 1, last);
    t[static_cast<size_t>(col)] = how == detail::Sum::Quantity ? Numbers::q(s) : n.a(s);
  }
  g.totalsRow = true;
}

struct Movement {
  Row row;
  double quantity;  // stored, signed as the stock moved
};

ReportGrid inOut(const ReportInput& in, dbReference<Product> product) {
  const Numbers n{in.decimals};
  ReportGrid g;
  g.caption = kInOutReport;
  g.setColumns({{"D", 1},
                {txt::kDate, 100},
                {kKind, 69},
                {kTransNumber, 60},
                {kRemark, 300},
                {txt::kQuantity, 50},
                {txt::kAmount, 70},
                {kBalance, 50}});
  g.lastTextColumn = 4;
  g.commit = true;
  if (product.isNull()) return g;

  std::vector<Movement> moves;
  dbCursor<PurchaseItem> purchaseLines;
  dbCursor<SaleItem> saleLines;
  {
    dbQuery q;
    periodOf(q, in.period, "and cancel=false");
    dbCursor<PurchaseOrder> orders;
    if (orders.selectByQuery(q) > 0) {
      do {
        const PurchaseOrder& o = *orders.current();
        forEachPurchaseLine(o, purchaseLines, [&](const PurchaseItem& l) {
          if (l.product != product) return;
          moves.push_back({{stampText(o.transDate), dateTimeText(o.transDate), kPurchaseOrder, std::to_string(o.id),
                            remarkText(o.remark), n.q(l.quantity), n.a(l.price), "0"},
                           double(l.quantity)});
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
          moves.push_back({{stampText(o.transDate), dateTimeText(o.transDate), kSaleOrder, std::to_string(o.id),
                            remarkText(o.remark), n.q(-double(l.quantity)), n.a(l.averagePrice), "0"},
                           -double(l.quantity)});
        });
      } while (orders.fetchNext() != nullptr);
    }
  }
  {
    dbQuery q;
    periodOf(q, in.period, "and product=");
    q.addReference(&product);
    dbCursor<Stock> corrections;
    if (corrections.selectByQuery(q) > 0) {
      do {
        const Stock& s = *corrections.current();
        moves.push_back({{stampText(s.transDate), dateTimeText(s.transDate), kCorrection, "", remarkText(s.remark),
                          n.q(s.quantity), n.a(s.averagePrice), "0"},
                         double(s.quantity)});
      } while (corrections.fetchNext() != nullptr);
    }
  }
  if (moves.empty()) return g;

  std::stable_sort(moves.begin(), moves.end(), [](const Movement& a, const Movement& b) {
    return std::strtoll(a.row[0].c_str(), nullptr, 10) < std::strtoll(b.row[0].c_str(), nullptr, 10);
  });

  // The stock at the end of the period: now, less what moved after it.
  double balance = 0;
  {
    vexalCursor<Product> p;
    if (const Product* r = p.moveToExisting(product)) balance = r->totalQuantity;
  }
  {
    dbQuery q;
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
      do balance -= double(corrections->quantity);
      while (corrections.fetchNext() != nullptr);
    }
  }
  for (auto m = moves.rbegin(); m != moves.rend(); ++m) {
    m->row[7] = Numbers::q(balance);
    balance -= m->quantity;
  }
  for (Movement& m : moves) g.rows.push_back(std::move(m.row));
  g.fixedRows = 1;
  return g;
}

ReportGrid purchases(const ReportInput& in, dbReference<Product> product) {
  const Numbers n{in.decimals};
  ReportGrid g;
  g.caption = txt::kProductPurchasesReport;
  g.setColumns({{"D", 1},
                {txt::kDate, 80},
                {txt::kPurchaseNumber, 60},
                {txt::kSaleNumber, 60},
                {txt::kSupplier, 290},
                {txt::kUnitPrice, 70},
                {txt::kQuantity, 50},
                {txt::kAmount, 70}});
  g.lastTextColumn = 4;
  g.commit = true;
  if (product.isNull()) return g;

  dbQuery q;
  periodOf(q, in.period, "and cancel=false order by");
  q.appendFragment(dbDateTime::ascendingOrder("transDate"));
  dbCursor<PurchaseOrder> orders;
  dbCursor<PurchaseItem> lines;
  detail::Texts<Supplier> suppliers;
  if (orders.selectByQuery(q) > 0) {
    do {
      const PurchaseOrder& o = *orders.current();
      forEachPurchaseLine(o, lines, [&](const PurchaseItem& l) {
        if (l.product != product) return;
        g.addRow() = {stampText(o.transDate), formatDbDate(o.transDate), std::to_string(o.id), "",
                      partnerText(suppliers, o.supplier), n.a(l.price), n.q(l.quantity),
                      n.a(double(l.quantity) * double(l.price))};
      });
    } while (orders.fetchNext() != nullptr);
  }
  if (g.rows.empty()) return g;
  g.fixedRows = 1;
  addTotal(g, 4, n, {{6, detail::Sum::Quantity}, {7, detail::Sum::Amount}});
  return g;
}

ReportGrid sales(const ReportInput& in, dbReference<Product> product) {
  const Numbers n{in.decimals};
  ReportGrid g;
  g.caption = txt::kProductSalesReport;
  g.setColumns({{"D", 1},
                {txt::kDate, 80},
                {txt::kSaleNumber, 60},
                {kCustomer, 229},
                {kCost, 70},
                {txt::kUnitPrice, 70},
                {txt::kQuantity, 50},
                {txt::kAmount, 70},
                {kProfit, 70}});
  g.lastTextColumn = 3;
  g.commit = true;
  if (product.isNull()) return g;

  dbQuery q;
  periodOf(q, in.period, "and cancel=false order by");
  q.appendFragment(dbDateTime::ascendingOrder("transDate"));
  dbCursor<SaleOrder> orders;
  dbCursor<SaleItem> lines;
  detail::Texts<Customer> customers;
  if (orders.selectByQuery(q) > 0) {
    do {
      const SaleOrder& o = *orders.current();
      forEachSaleLine(o, lines, [&](const SaleItem& l) {
        if (l.product != product) return;
        const double qty = l.quantity, price = l.price, cost = l.averagePrice;
        g.addRow() = {stampText(o.transDate), formatDbDate(o.transDate), std::to_string(o.id),
                      partnerText(customers, o.customer), n.a(cost), n.a(price), n.q(qty), n.a(qty * price),
                      n.a(qty * (price - cost))};
      });
    } while (orders.fetchNext() != nullptr);
  }
  if (g.rows.empty()) return g;
  g.fixedRows = 1;
  // The amount sum is written as a quantity, the profit sum as an amount.
  addTotal(g, 4, n, {{6, detail::Sum::Quantity}, {7, detail::Sum::Quantity}, {8, detail::Sum::Amount}});
  return g;
}

ReportGrid corrections(const ReportInput& in, dbReference<Product> product) {
  const Numbers n{in.decimals};
  ReportGrid g;
  g.caption = kCorrectionReport;
  g.setColumns({{"D", 1}, {txt::kDate, 100}, {kRemark, 390}, {txt::kUnitPrice, 70}, {txt::kQuantity, 60},
                {txt::kAmount, 70}});
  g.lastTextColumn = 2;
  g.commit = true;
  if (product.isNull()) return g;

  dbQuery q;
  periodOf(q, in.period, "and product=");
  q.addReference(&product);
  q.appendText("order by");
  q.appendFragment(dbDateTime::ascendingOrder("transDate"));
  dbCursor<Stock> c;
  if (c.selectByQuery(q) > 0) {
    do {
      const Stock& s = *c.current();
      g.addRow() = {stampText(s.transDate), dateTimeText(s.transDate), remarkText(s.remark), n.a(s.averagePrice),
                    n.q(s.quantity), n.a(double(s.quantity) * double(s.averagePrice))};
    } while (c.fetchNext() != nullptr);
  }
  if (g.rows.empty()) return g;
  g.fixedRows = 1;
  addTotal(g, 2, n, {{4, detail::Sum::Quantity}, {5, detail::Sum::Quantity}});
  return g;
}

}  // namespace

ReportGrid buildProductReport(ProductReportKind kind, const ReportInput& in, dbReference<Product> product) {
  switch (kind) {
    case ProductReportKind::InOut: return inOut(in, product);
    case ProductReportKind::Purchases: return purchases(in, product);
    case ProductReportKind::Sales: return sales(in, product);
    case ProductReportKind::Corrections: return corrections(in, product);
  }
  return {};
}

void sortGridByColumn(ReportGrid& g, int col) {
  const auto end = g.totalsRow && !g.rows.empty() ? g.rows.end() - 1 : g.rows.end();
  const auto c = static_cast<size_t>(col);
  std::stable_sort(g.rows.begin(), end, [c](const Row& a, const Row& b) {
    return std::strtoll(a[c].c_str(), nullptr, 10) < std::strtoll(b[c].c_str(), nullptr, 10);
  });
}

qb::GridTable productReportTable(const ReportGrid& g) {
  std::vector<qb::GridTable::Column> columns;
  for (size_t c = 1; c < g.titles.size(); ++c)
    columns.push_back({qb::utf8FromCp950(g.titles[c]), g.widths[c],
                       static_cast<int>(c) > g.lastTextColumn ? qb::SortKind::Number : qb::SortKind::Text});
  qb::GridTable table(std::move(columns));
  if (!g.widths.empty()) table.setHiddenColumnWidth(g.widths[0]);  // the date column "D"
  for (size_t r = 0; r < g.rows.size(); ++r) {
    std::vector<std::string> cells;
    for (size_t c = 1; c < g.rows[r].size(); ++c) cells.push_back(qb::utf8FromCp950(g.rows[r][c]));
    if (g.totalsRow && r + 1 == g.rows.size())
      table.addTotalsRow(std::move(cells));
    else
      table.addRow(0, std::move(cells));
  }
  return table;
}

std::string productReportName(dbReference<Product> product) {
  if (product.isNull()) return {};
  vexalCursor<Product> p;
  const Product* r = p.moveToExisting(product);
  if (r == nullptr) return {};
  return std::string(r->name) + kNumberOpen + r->id + ")";
}

}  // namespace reports
