#pragma once
// The grid reports of the report centre, without Qt. Each builder takes the period (where the
// report has one), its limits and options, selects with bound queries and returns the report's
// table as the window shows, prints and exports it (reports/report.h). Amounts are written with
// `decimals` decimals (the shop's price decimals), quantities with two or none.
//
// Values used throughout: a sale line is worth quantity x price and costs quantity x the line's
// averagePrice (the order's discount and coupon never enter); a purchase line counts its ordered
// quantity at its price. Period reports count only orders that are not cancelled.

#include <functional>
#include <string>
#include <vector>

#include "engine286/reference.h"
#include "reports/report.h"

struct Product;

namespace reports {

struct ReportInput {
  ReportPeriod period;
  int decimals = 2;  // 0, 1 or 2
};

// Customer sales; with a product, the customers of that product (only its lines count).
Report buildCustomerSales(const ReportInput& in, dbReference<Product> product = {});
// Product sales of the customers the limit lets through.
Report buildProductSales(const ReportInput& in, PartnerLimit customers = {});
// Sales detail, orders by date or grouped by employee (orders without an employee first).
enum class SalesDetailOrder { ByDate, ByEmployee };
Report buildSalesDetail(const ReportInput& in, SalesDetailOrder order);
// Lack of stock (no period).
Report buildLackOfStock(const ReportInput& in);

// Supplier purchases; with a product, the suppliers of that product.
Report buildSupplierPurchases(const ReportInput& in, dbReference<Product> product = {});
// Product purchases of the suppliers the limit lets through.
Report buildProductPurchases(const ReportInput& in, PartnerLimit suppliers = {});
// Purchase detail, orders by date or grouped by supplier (orders without a supplier first).
enum class PurchaseDetailOrder { ByDate, BySupplier };
Report buildPurchaseDetail(const ReportInput& in, PurchaseDetailOrder order);
// Ordered but not received (no period, cancelled orders too).
Report buildNotReceived(const ReportInput& in);
// Opening stock (no period).
Report buildOpeningStock(const ReportInput& in);
// Stock withdrawn from sale (no period).
Report buildStoppedSaleStock(const ReportInput& in);

// Income and expense sheet.
Report buildIncomeAndExpense(const ReportInput& in);

// Stock at the end of the period. `askPositiveOnly` is asked once products were found: true
// leaves out the products whose quantity then is not above 0.
Report buildStock(const ReportInput& in, const std::function<bool()>& askPositiveOnly);
// Stock by product category (no period).
Report buildStockByCategory(const ReportInput& in);

// Slow-moving goods: the products not sold after `cutoff`.
struct SlowMovingOptions {
  dbDateTime cutoff;
  int category = 0;        // 0 every category, k >= 1 the k-th of the product categories
  bool stockOnly = true;   // only products with a quantity above 0
};
Report buildSlowMoving(const ReportInput& in, const SlowMovingOptions& options);
// The names of the product categories in selection order (the options dialog's combo after "所有").
std::vector<std::string> productCategoryNames();
// The options dialog's default date: the day one year before `today`, at 00:00:00 (29 February
// gives 1 March).
dbDateTime slowMovingDefaultDate(const dbDateTime& today);

// Payments received: cash and non-cash takings of the period.
Report buildPayments(const ReportInput& in);

// The caption of the product's suppliers or customers, in UTF-8: "貨品 '" + name + "' 供應商報表" /
// "' 客戶報表".
std::string productPartnersCaption(dbReference<Product> product, bool suppliers);

}  // namespace reports
