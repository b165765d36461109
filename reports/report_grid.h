#pragma once
// ReportGrid: what a report builder of the report centre hands its window, without Qt.
//
// The shape every grid report leaves (the window shows it, sorts it, drills down from it, prints
// and exports it as it stands):
// - `titles` is row 0; `rows` are rows 1 .. n. Column 0 is titled "ID", is 1 pixel wide and holds
//   in every data row the object id of the record the row shows, in decimal ("0" for a row that
//   stands for no record). The income and expense sheet and the payment report have no such column.
// - Every row holds a text in every column (empty where nothing goes). Numbers are written by the
//   number rule without thousands separators, so a totals row adds a column's cell texts.
// - The tabular reports end with their totals row; the detail reports with their closing rows.
// - `fixedRows` is 0 while the grid holds only its title row, 1 once data rows are written.
// - Texts are code page 950 bytes, as stored.
//
// A report that finds nothing keeps its code, caption and title row, and carries "沒有資料." in
// `message` for the window to show; `commit` tells whether the report ran to its end (a report
// commits after reading).

#include <cstdint>
#include <string>
#include <vector>

#include "engine286/date_time.h"
#include "engine286/reference.h"
#include "engine286/types.h"
#include "shell/rules/grid_table.h"

namespace reports {

using Row = std::vector<std::string>;

struct ReportGrid {
  int code = 2;                  // the report the grid holds; 2 = none yet
  std::string caption;           // window caption, first subtitle of the printout
  Row titles;                    // row 0
  std::vector<int> widths;       // design widths in pixels, one per column
  std::vector<Row> rows;         // rows 1 .. n
  int fixedRows = 0;
  int lastTextColumn = 0;        // columns after it are right-aligned
  bool totalsRow = false;        // the last row is a totals row: sorting keeps it last
  std::string message;           // to show after the build; empty for none
  bool commit = false;           // the report read to its end and commits

  int columnCount() const { return static_cast<int>(titles.size()); }
  int rowCount() const { return 1 + static_cast<int>(rows.size()); }  // title row included
  // Appends a row with every column empty and returns it.
  Row& addRow();
  // Grid-style access: row 0 is the title row.
  const std::string& cell(int col, int row) const;
  // Sets the columns: titles and widths.
  void setColumns(std::vector<std::pair<std::string, int>> columns);
  // Removes every row after the title row.
  void clearRows() { rows.clear(); }
};

// The report as the plain table its window shows, prints and exports (shell/rules/grid_table.h):
// UTF-8 cells; a leading "ID" column becomes the rows' record ids and is not a column of the
// table; the totals row is kept last by sorting; the columns after the last text column sort as
// numbers, the others as texts.
qb::GridTable reportTable(const ReportGrid& g);
// The report's last text column counted in the table's columns.
int tableLastTextColumn(const ReportGrid& g);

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
  // The limit of a drill-down from a row whose object id is `id` (0: the row of the orders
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
