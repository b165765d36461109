#pragma once
// The product report without Qt: the movements of one product over a period, as one of four
// reports. Column 0 of each is titled "D" and holds the movement's transDate stamp in decimal,
// the order of the in/out report; the table the window shows, prints and exports leaves it out
// (productReportTable).
//
// - In/out (進銷存): the period's purchase lines (received quantity, unit cost), sale lines
//   (quantity with its sign turned, the cost stored with the line) and stock corrections of the
//   product, in stamp order, each with the stock quantity just after it. The balances are worked
//   back from the product's totalQuantity now: the movements after the period's end are taken
//   back (uncancelled purchases and sales, the product's corrections), then each row's stored
//   quantity.
// - Purchases, sales and corrections: one row per movement, oldest first, then a "總數" row whose
//   sums add the column's cell texts.
// Cancelled orders never count. Order discounts and coupons never enter. Without a product, or
// without a movement, the grid holds its titles alone. Every report commits after reading.

#include "engine286/reference.h"
#include "reports/report_builders.h"
#include "reports/report_grid.h"
#include "shell/rules/grid_table.h"

struct Product;

namespace reports {

enum class ProductReportKind { InOut, Purchases, Sales, Corrections };

ReportGrid buildProductReport(ProductReportKind kind, const ReportInput& in, dbReference<Product> product);

// Orders the rows below the title row by the whole number in column `col` (a stamp), keeping
// rows of equal values in their order. A totals row stays last.
void sortGridByColumn(ReportGrid& g, int col);

// The grid as the window's plain table, without its "D" column: UTF-8 cells, the totals row kept
// last by sorting, the columns after the last text column sorting as numbers.
qb::GridTable productReportTable(const ReportGrid& g);

// "<name> (編號: <id>)" of the product as stored, or empty for a null reference.
std::string productReportName(dbReference<Product> product);

}  // namespace reports
