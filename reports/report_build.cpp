#include "reports/report_build.h"

#include "engine286/typed_cursor.h"
#include "model/setting.h"
#include "reports/report_texts.h"

namespace reports::detail {

void periodQuery(dbQuery& q, const ReportPeriod& period, const char* rest) {
  q.appendFragment(dbDateTime::rangeCondition("transDate", period.from, period.to));
  if (rest != nullptr && *rest != 0) q.appendText(rest);
}

double columnSum(const ReportGrid& g, int col, int first, int last) {
  double sum = 0;
  for (int r = first; r <= last; ++r) sum += qb::readNumber(g.cell(col, r)).value_or(0);
  return sum;
}

void addTotalsRow(ReportGrid& g, const Numbers& n, std::vector<std::pair<int, Sum>> summed) {
  const int last = g.rowCount() - 1;
  const int dataRows = g.rowCount() - 1;
  Row& t = g.addRow();
  g.totalsRow = true;
  t[1] = txt::kTotalCount;
  t[2] = std::to_string(dataRows);
  for (auto [col, how] : summed) {
    const double s = columnSum(g, col, 1, last);
    t[static_cast<size_t>(col)] = how == Sum::Quantity ? n.q(s) : n.a(s);
  }
}

ProductCaptions productCaptions() {
  dbCursor<Setting> s;
  if (s.selectAll() > 0) return {s->productID, s->productUnit};
  return {txt::kNumber, txt::kUnit};
}

void nothingSelected(ReportGrid& g) {
  g.rows.clear();
  g.fixedRows = 0;
  g.message = txt::kNoData;
  g.commit = false;
}

}  // namespace reports::detail
