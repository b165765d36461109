// Employee sales report.

#include "reports/employee_report.h"

#include "engine286/query.h"
#include "engine286/typed_cursor.h"
#include "model/customer.h"
#include "model/date_conversion.h"
#include "model/employee.h"
#include "model/product.h"
#include "model/vexal_cursor.h"
#include "reports/order_sides.h"
#include "reports/report_build.h"
#include "reports/report_texts.h"
#include "reports/sale_values.h"

namespace reports {

namespace {

constexpr const char kEmployeeSalesReport[] = "員工銷售報表";
constexpr const char kCustomer[] = "客戶";
constexpr const char kTotalCommission[] = "總佣金: ";
constexpr const char kEmployeeColon[] = "\xAD\xFB\xA4\x75: ";  // 員工:
constexpr const char kNumberOpen[] = " (\xBD\x73\xB8\xB9: ";  // " (編號: "

}  // namespace

Report buildEmployeeSales(const ReportInput& in, dbReference<Employee> employee) {
  Report r = detail::newReport(ReportCode::None, kEmployeeSalesReport,
                               {{txt::kSaleNumber, 70},
                                {txt::kDate, 60},
                                {kCustomer, 70},
                                {txt::kItemNumber, 80},
                                {txt::kItemName, 120},
                                {txt::kUnitPrice, 70},
                                {txt::kQuantity, 70},
                                {txt::kAmount, 70}},
                               4);

  dbQuery q;
  // periodQuery ends with the employee condition text, and the reference is bound right after it,
  // so these two calls must stay in this order.
  detail::periodQuery(q, in.period, "and employee=");
  q.addReference(&employee);
  q.appendText("and cancel=false order by");
  q.appendFragment(dbDateTime::ascendingOrder("transDate"));
  dbCursor<SaleOrder> orders;
  // A null employee goes straight to the no-data report; the && keeps the query from running at
  // all.
  if (!detail::found(r, !employee.isNull() && orders.selectByQuery(q) > 0)) return r;

  detail::Sheet s(r, in.decimals);
  const detail::Numbers& n = s.numbers();
  detail::Texts<Customer> customers;
  detail::Texts<Product> products;
  double quantity = 0, amount = 0, allAmount = 0, allQuantity = 0;
  // The first order fixes both ends of the sale-number range. lastId then follows each order as it
  // is written, so 至 shows the last order in date order, not necessarily the highest number.
  const int firstId = orders->id;
  int lastId = firstId;
  detail::writeOrderDetail<detail::SaleSide>(
      orders, s,
      [&](const SaleOrder& o) {
        lastId = o.id;
        s.text(0, detail::WholeText(o.id));
        s.text(1, formatDbDate(o.transDate));
        s.text(2, o.customer.isNull() ? std::string_view(txt::kNotCustomer)
                                      : std::string_view(customers.name(o.customer)));
        // The per-sale totals restart at each order's header, before its lines are added up.
        quantity = amount = 0;
      },
      [&](const SaleItem& l) {
        const double lq = l.quantity, la = detail::lineValue<detail::SaleSide>(l);
        const auto& p = products.of(l.product);
        // Line cells start at column 3 (貨號), so the sale's own columns stay blank on its further
        // lines.
        s.texts(3, {p.id, p.name, n.a(l.price), n.q(lq), n.a(la)});
        quantity += lq;
        amount += la;
      },
      [&](const SaleOrder&) {
        // The sale's total row starts at column 5: the label sits under 單價, followed by the
        // quantity and the amount.
        s.texts(5, {txt::kTotalPlain, n.q(quantity), n.a(amount)});
        allQuantity += quantity;
        allAmount += amount;
      });

  // No commission rule exists: the commission total is 0.
  s.closingRows(1, 5, 7,
                {{txt::kTotalAmountColon, n.a(allAmount)},
                 {kTotalCommission, n.a(0)},
                 {txt::kTotalQuantityColon, n.q(allQuantity)}},
                txt::kSaleNumberColon,
                {std::string(txt::kFromColon) + std::to_string(firstId), txt::kToColon, detail::WholeText(lastId)});
  // The report is marked for commit only when at least one sale was found.
  r.commit = true;
  return r;
}

std::string employeeReportName(dbReference<Employee> employee) {
  // A null or vanished employee gives an empty string.
  if (employee.isNull()) return {};
  vexalCursor<Employee> c;
  const Employee* e = c.moveToExisting(employee);
  if (e == nullptr) return {};
  // The employee's name is joined as stored, with no conversion.
  return std::string(kEmployeeColon) + e->name + kNumberOpen + std::to_string(e->id) + ")";
}

}  // namespace reports
