#pragma once
// The grid reports of the report centre, without Qt. Each builder takes the period (where the
// report has one), its limits and options, selects with bound queries and returns the grid as
// the window shows, prints and exports it (reports/report_grid.h). Amounts are written with
// `decimals` decimals (the shop's price decimals), quantities with two or none.
//
// Values used throughout: a sale line is worth quantity x price and costs quantity x the line's
// averagePrice (the order's discount and coupon never enter); a purchase line counts its ordered
// quantity at its price. Period reports count only orders that are not cancelled.
//
// Codes: 3 supplier purchases, 4 customer sales, 5 suppliers of one product, 6 customers of one
// product, 7 product purchases, 8 product sales, 12 lack of stock, 13 sales detail, 14 income and
// expense, 15 opening stock, 16 ordered but not received, 17 stopped-sale stock, 18 purchase
// detail, 21 stock, 22 stock by category, 23 slow-moving goods, 24 payments received.

#include <functional>
#include <string>
#include <vector>

#include "engine286/reference.h"
#include "reports/report_grid.h"

struct Product;

namespace reports {

struct ReportInput {
  ReportPeriod period;
  int decimals = 2;  // 0, 1 or 2
};

// 4 customer sales; with a product, 6: the customers of that product (only its lines count).
ReportGrid buildCustomerSales(const ReportInput& in, dbReference<Product> product = {});
// 8 product sales of the customers the limit lets through.
ReportGrid buildProductSales(const ReportInput& in, PartnerLimit customers = {});
// 13 sales detail, orders by date or grouped by employee (orders without an employee first).
enum class SalesDetailOrder { ByDate, ByEmployee };
ReportGrid buildSalesDetail(const ReportInput& in, SalesDetailOrder order);
// 12 lack of stock (no period).
ReportGrid buildLackOfStock(const ReportInput& in);

// 3 supplier purchases; with a product, 5: the suppliers of that product.
ReportGrid buildSupplierPurchases(const ReportInput& in, dbReference<Product> product = {});
// 7 product purchases of the suppliers the limit lets through.
ReportGrid buildProductPurchases(const ReportInput& in, PartnerLimit suppliers = {});
// 18 purchase detail, orders by date or grouped by supplier (orders without a supplier first).
enum class PurchaseDetailOrder { ByDate, BySupplier };
ReportGrid buildPurchaseDetail(const ReportInput& in, PurchaseDetailOrder order);
// 16 ordered but not received (no period, cancelled orders too).
ReportGrid buildNotReceived(const ReportInput& in);
// 15 opening stock (no period).
ReportGrid buildOpeningStock(const ReportInput& in);
// 17 stock withdrawn from sale (no period).
ReportGrid buildStoppedSaleStock(const ReportInput& in);

// 14 income and expense sheet.
ReportGrid buildIncomeAndExpense(const ReportInput& in);

// 21 stock at the end of the period. `askPositiveOnly` is asked once products were found: true
// leaves out the products whose quantity then is not above 0.
ReportGrid buildStock(const ReportInput& in, const std::function<bool()>& askPositiveOnly);
// 22 stock by product category (no period).
ReportGrid buildStockByCategory(const ReportInput& in);

// 23 slow-moving goods: the products not sold after `cutoff`.
struct SlowMovingOptions {
  dbDateTime cutoff;
  int category = 0;        // 0 every category, k >= 1 the k-th of the product categories
  bool stockOnly = true;   // only products with a quantity above 0
};
ReportGrid buildSlowMoving(const ReportInput& in, const SlowMovingOptions& options);
// The names of the product categories in selection order (the options dialog's combo after "所有").
std::vector<std::string> productCategoryNames();
// The options dialog's default date: the day one year before `today`, at 00:00:00 (29 February
// gives 1 March).
dbDateTime slowMovingDefaultDate(const dbDateTime& today);

// 24 payments received: cash and non-cash takings of the period.
ReportGrid buildPayments(const ReportInput& in);

// The caption of reports 5 and 6 for the product: "貨品 '" + name + "' 供應商報表" / "' 客戶報表".
std::string productPartnersCaption(dbReference<Product> product, bool suppliers);

}  // namespace reports
