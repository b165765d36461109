/*
 * Builds the pieces that the report builders share. It sets a report's column layout, and a Sheet
 * writes cells row by row into the report's table while it keeps a running sum for each column.
 * The totals rows and closing rows then read those sums. Each sum adds the figure as the
 * shown-value helpers give it at the Sheet's decimals, not the raw value. The other helpers append
 * the period condition to a query, total a period's uncancelled sales as cash and other, and read
 * the product captions from the Setting record that the cursor first stands on.
 */
#include "reports/report_build.h"

#include <charconv>

#include "engine286/typed_cursor.h"
#include "model/setting.h"
#include "reports/report_texts.h"
#include "reports/sale_values.h"

namespace reports::detail {

WholeText::WholeText(long long v) {
  // A 64-bit long long needs at most 20 characters (sign plus 19 digits), which fits the 24-byte
  // buffer. The size is the distance from the buffer's start to the end pointer that to_chars
  // returns.
  size_ = static_cast<std::size_t>(std::to_chars(buffer_, buffer_ + sizeof buffer_, v).ptr - buffer_);
}

Report newReport(ReportCode code, std::string caption, std::vector<ColumnSpec> columns, int lastTextColumn,
                 bool idColumn) {
  Report r;
  r.code = code;
  r.caption = std::move(caption);
  std::vector<qb::GridTable::Column> out;
  out.reserve(columns.size());
  // out.size() is the index of the column being appended. With lastTextColumn 2, columns 0 to 2
  // sort as text and column 3 onward sort as numbers.
  for (const ColumnSpec& c : columns)
    out.push_back({c.title, c.width,
                   static_cast<int>(out.size()) > lastTextColumn ? qb::SortKind::Number : qb::SortKind::Text});
  r.table.setColumns(std::move(out));
  r.table.setHiddenColumnWidth(idColumn ? qb::GridTable::kIdColumnWidth : 0);
  r.lastTextColumn = lastTextColumn;
  return r;
}

// When any is true, it returns true and leaves the report untouched. When false, it empties the
// data rows, sets the message and leaves commit false, so the caller can return the report at
// once.
bool found(Report& r, bool any) {
  if (any) return true;
  r.table.clearRows();
  r.message = txt::kNoData;
  r.commit = false;
  return false;
}

// sums_ holds one total for each column that the table has when the Sheet is made, and every total
// starts at 0.
Sheet::Sheet(Report& report, int decimals)
    : table_(report.table), n_{decimals}, sums_(static_cast<std::size_t>(report.table.columnCount()), 0.0) {}

// The new row becomes the target of every cell writer until the next row() or emptyTotalsRow().
int Sheet::row(oid_t id) { return row_ = table_.addRow(id); }

void Sheet::text(int col, std::string_view text) { table_.setCell(col, row_, text); }

void Sheet::texts(int first, std::initializer_list<std::string_view> texts) {
  for (std::string_view t : texts) text(first++, t);
}

void Sheet::amount(int col, double v) {
  table_.setCell(col, row_, n_.a(v));
  // The running sum takes shownAmount at the Sheet's decimals instead of v, so a totals row adds
  // the same figures that the cells display.
  sums_.at(static_cast<std::size_t>(col)) += qb::shownAmount(v, n_.decimals);
}

void Sheet::quantity(int col, double v) {
  table_.setCell(col, row_, Numbers::q(v));
  sums_.at(static_cast<std::size_t>(col)) += qb::shownQuantity(v);
}

void Sheet::whole(int col, long long v) {
  table_.setCell(col, row_, WholeText(v));
  sums_.at(static_cast<std::size_t>(col)) += static_cast<double>(v);
}

void Sheet::emptyTotalsRow() { row_ = table_.addTotalsRow({}); }

void Sheet::closingRows(int blankRows, int labelCol, int valueCol, std::initializer_list<Figure> figures,
                        std::string_view numberLabel, std::initializer_list<std::string_view> range) {
  for (int i = 0; i < blankRows; ++i) row();
  std::size_t written = 0;
  for (const Figure& f : figures) {
    row();
    text(labelCol, f.label);
    text(valueCol, f.value);
    ++written;
    // written + 1 == figures.size() is true on the row before the last. With three figures,
    // numberLabel goes on the second row and the range texts go on the third. With a single
    // figure, only the range texts are written.
    if (written + 1 == figures.size()) text(0, numberLabel);
    if (written == figures.size()) texts(0, range);
  }
}

void Sheet::totalsRow(std::initializer_list<std::pair<int, Sum>> summed) {
  // The data rows are counted before the totals row is appended, so that count does not include
  // the totals row.
  const int dataRows = table_.dataRowCount();
  emptyTotalsRow();
  text(0, txt::kTotalCount);
  text(1, WholeText(dataRows));
  for (auto [col, how] : summed) {
    const double s = sum(col);
    if (how == Sum::Quantity)
      text(col, Numbers::q(s));
    else
      text(col, n_.a(s));
  }
}

void periodQuery(dbQuery& q, const ReportPeriod& period, const char* rest) {
  q.appendFragment(dbDateTime::rangeCondition("transDate", period.from, period.to));
  // rest is appended only when it is non-null and non-empty, and it carries its own leading "and".
  if (rest != nullptr && *rest != 0) q.appendText(rest);
}

Takings periodTakings(const ReportPeriod& period) {
  Takings t;
  dbQuery q;
  periodQuery(q, period, "and cancel=false");
  dbCursor<SaleOrder> orders;
  dbCursor<SaleItem> lines;
  // The cursor stands on the first order when the count is positive. The do-while then visits each
  // order until fetchNext returns null.
  if (orders.selectByQuery(q) > 0) {
    do {
      const double v = saleValue(*orders.current(), lines);
      // Each value goes to all and to exactly one of cash or other.
      t.all += v;
      (orders->isCash ? t.cash : t.other) += v;
    } while (orders.fetchNext() != nullptr);
  }
  return t;
}

ProductCaptions productCaptions() {
  dbCursor<Setting> s;
  if (s.selectAll() > 0) return {qb::utf8FromCp950(s->productID), qb::utf8FromCp950(s->productUnit)};
  return {txt::kNumber, txt::kUnit};
}

}  // namespace reports::detail
