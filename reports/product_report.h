#pragma once
// The product report without Qt: the movements of one product over a period, as one of four
// reports. Their grids keep a hidden first column of 1 pixel that holds no cell; no row stands
// for a record.
//
// - In/out (進銷存): the period's purchase lines (received quantity, unit cost), sale lines
//   (quantity with its sign turned, the cost stored with the line) and stock corrections of the
//   product, in the order of their moments (stored order where equal), each with the stock
//   quantity just after it. The balances are worked back from the product's totalQuantity now:
//   the movements after the period's end are taken back (uncancelled purchases and sales, the
//   product's corrections), then each row's stored quantity.
// - Purchases, sales and corrections: one row per movement, oldest first, then a "總數" row whose
//   sums add the column's figures as shown.
// Cancelled orders never count. Order discounts and coupons never enter. Without a product, or
// without a movement, the table holds its titles alone. Every report commits after reading.

#include "common/grid_table.h"
#include "engine286/reference.h"
#include "reports/report.h"
#include "reports/report_builders.h"

struct Product;

namespace reports {

enum class ProductReportKind { InOut, Purchases, Sales, Corrections };

Report buildProductReport(ProductReportKind kind, const ReportInput& in, dbReference<Product> product);

// "<name> (編號: <id>)" of the product as stored, or empty for a null reference.
std::string productReportName(dbReference<Product> product);

}  // namespace reports
