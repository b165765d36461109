#pragma once
// Report: what a report builder hands its window, without Qt.
//
// - `table` is the report as the window shows, sorts, prints and exports it
//   (common/grid_table.h): UTF-8 cells, one title row of the column titles. A report whose
//   rows stand for records (a customer, a product, an order) gives each such row the record's
//   object id as its record id and keeps the hidden id column's width (1 pixel) in the table;
//   a row that stands for no record has id 0, so does the row of the orders without a partner.
//   The columns after `lastTextColumn` sort as numbers, the others as texts.
// - Numbers are written by the number rule without thousands separators. A totals row adds the
//   figures of its column as the rows show them.
// - The tabular reports end with their totals row (the table's totals row: sorting keeps it
//   last); the detail reports with their closing rows.
//
// A report that finds nothing keeps its code, caption and title row, and carries "沒有資料." in
// `message` for the window to show; `commit` tells whether the report ran to its end (a report
// commits after reading).

#include <string>

#include "common/grid_table.h"
#include "engine286/date_time.h"
#include "engine286/types.h"

namespace reports {

// The reports of the report centre, which re-runs, prints and sorts by them.
enum class ReportCode {
  None,               // no report yet; the report windows of their own
  SupplierPurchases,  // 供應商採購
  CustomerSales,      // 客戶銷售
  ProductSuppliers,   // the suppliers of one product (drill-down from product purchases)
  ProductCustomers,   // the customers of one product (drill-down from product sales)
  ProductPurchases,   // 貨品採購
  ProductSales,       // 貨品銷售
  LackOfStock,        // 缺貨報表
  SalesDetail,        // 銷售詳表
  IncomeAndExpense,   // 收支報表
  OpeningStock,       // 期初存貨
  NotReceived,        // 採購未存
  StoppedSaleStock,   // 停銷存貨
  PurchaseDetail,     // 採購詳表
  Stock,              // 存貨報表
  StockByCategory,    // 類別存貨
  SlowMoving,         // 滯銷報表
  Payments,           // 收款報表
};

struct Report {
  ReportCode code = ReportCode::None;
  std::string caption;     // UTF-8: window caption, first subtitle of the printout
  qb::GridTable table;
  int lastTextColumn = 0;  // in the table's columns; the columns after it are right-aligned
  std::string message;     // UTF-8, to show after the build; empty for none
  bool commit = false;     // the report read to its end and commits

  int rowCount() const { return table.rowCount(); }  // the title row included
};

// The period of the report centre: both ends included.
struct ReportPeriod {
  dbDateTime from;
  dbDateTime to;
};

// Which partner's orders a report counts: every order, the orders of one partner, or the orders
// without a partner (the "非客戶" / "非供應商" group).
struct PartnerLimit {
  enum class Kind { All, One, Without };
  Kind kind = Kind::All;
  oid_t partner = 0;

  static PartnerLimit all() { return {}; }
  static PartnerLimit one(oid_t id) { return {Kind::One, id}; }
  static PartnerLimit without() { return {Kind::Without, 0}; }
  // The limit of a drill-down from a row whose record id is `id` (0: the row of the orders
  // without a partner).
  static PartnerLimit ofRow(oid_t id) { return id == 0 ? without() : one(id); }

  bool passes(oid_t orderPartner) const {
    switch (kind) {
      case Kind::All: return true;
      case Kind::One: return orderPartner == partner;
      case Kind::Without: return orderPartner == 0;
    }
    return true;
  }
};

}  // namespace reports
