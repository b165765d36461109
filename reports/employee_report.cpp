// Employee sales report.

#include "reports/employee_report.h"

#include "engine286/query.h"
#include "engine286/typed_cursor.h"
#include "model/customer.h"
#include "model/date_conversion.h"
#include "model/employee.h"
#include "model/product.h"
#include "model/vexal_cursor.h"
#include "reports/report_build.h"
#include "reports/report_texts.h"
#include "reports/sale_values.h"

namespace reports {

namespace {

constexpr const char kEmployeeSalesReport[] = "\xAD\xFB\xA4\x75\xBE\x50\xB0\xE2\xB3\xF8\xAA\xED";  // 員工銷售報表
constexpr const char kCustomer[] = "\xAB\xC8\xA4\xE1";  // 客戶
constexpr const char kTotalCommission[] = "\xC1\x60\xA6\xFE\xAA\xF7: ";  // 總佣金:
constexpr const char kEmployeeColon[] = "\xAD\xFB\xA4\x75: ";  // 員工:
constexpr const char kNumberOpen[] = " (\xBD\x73\xB8\xB9: ";  // " (編號: "

}  // namespace

ReportGrid buildEmployeeSales(const ReportInput& in, dbReference<Employee> employee) {
  const detail::Numbers n{in.decimals};
  ReportGrid g;
  g.caption = kEmployeeSalesReport;
  g.setColumns({{"ID", 1},
                {txt::kSaleNumber, 70},
                {txt::kDate, 60},
                {kCustomer, 70},
                {txt::kItemNumber, 80},
                {txt::kItemName, 120},
                {txt::kUnitPrice, 70},
                {txt::kQuantity, 70},
                {txt::kAmount, 70}});

  dbQuery q;
  detail::periodQuery(q, in.period, "and employee=");
  q.addReference(&employee);
  q.appendText("and cancel=false order by");
  q.appendFragment(dbDateTime::ascendingOrder("transDate"));
  dbCursor<SaleOrder> orders;
  if (employee.isNull() || orders.selectByQuery(q) == 0) {
    detail::nothingSelected(g);
    return g;
  }

  dbCursor<SaleItem> lines;
  detail::Texts<Customer> customers;
  detail::Texts<Product> products;
  double allAmount = 0, allQuantity = 0, allCommission = 0;
  const int firstId = orders->id;
  int lastId = firstId;
  do {
    const SaleOrder& o = *orders.current();
    lastId = o.id;
    {
      Row& r = g.addRow();
      r[0] = detail::idText(orders.currentOid);
      r[1] = std::to_string(o.id);
      r[2] = formatDbDate(o.transDate);
      r[3] = o.customer.isNull() ? std::string(txt::kNotCustomer) : customers.name(o.customer);
    }
    double quantity = 0, amount = 0, commission = 0;
    forEachSaleLine(o, lines, [&](const SaleItem& l) {
      const double lq = l.quantity, la = lq * double(l.price);
      Row& r = g.rows.back();
      const auto& p = products.of(l.product);
      r[4] = p.id;
      r[5] = p.name;
      r[6] = n.a(l.price);
      r[7] = n.q(lq);
      r[8] = n.a(la);
      quantity += lq;
      amount += la;
      g.addRow();
    });
    Row& sum = g.rows.back();
    sum[6] = txt::kTotalPlain;
    sum[7] = n.q(quantity);
    sum[8] = n.a(amount);
    allQuantity += quantity;
    allAmount += amount;
    allCommission += commission;
    g.addRow();
  } while (orders.fetchNext() != nullptr);

  g.addRow();
  Row& amountRow = g.addRow();
  amountRow[6] = txt::kTotalAmountColon;
  amountRow[8] = n.a(allAmount);
  Row& commissionRow = g.addRow();
  commissionRow[1] = txt::kSaleNumberColon;
  commissionRow[6] = kTotalCommission;
  commissionRow[8] = n.a(allCommission);
  Row& quantityRow = g.addRow();
  quantityRow[1] = txt::kFromColon + std::to_string(firstId);
  quantityRow[2] = txt::kToColon;
  quantityRow[3] = std::to_string(lastId);
  quantityRow[6] = txt::kTotalQuantityColon;
  quantityRow[8] = n.q(allQuantity);
  g.fixedRows = 1;
  g.lastTextColumn = 5;
  g.commit = true;
  return g;
}

std::string employeeReportName(dbReference<Employee> employee) {
  if (employee.isNull()) return {};
  vexalCursor<Employee> c;
  const Employee* e = c.moveToExisting(employee);
  if (e == nullptr) return {};
  return std::string(kEmployeeColon) + e->name + kNumberOpen + std::to_string(e->id) + ")";
}

}  // namespace reports
