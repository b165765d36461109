#include "reports/report_grid.h"

namespace reports {

Row& ReportGrid::addRow() {
  rows.emplace_back(titles.size());
  return rows.back();
}

const std::string& ReportGrid::cell(int col, int row) const {
  static const std::string empty;
  const Row& r = row == 0 ? titles : rows.at(static_cast<size_t>(row - 1));
  return col >= 0 && static_cast<size_t>(col) < r.size() ? r[static_cast<size_t>(col)] : empty;
}

void ReportGrid::setColumns(std::vector<std::pair<std::string, int>> columns) {
  titles.clear();
  widths.clear();
  for (auto& [title, width] : columns) {
    titles.push_back(std::move(title));
    widths.push_back(width);
  }
  rows.clear();
}

}  // namespace reports
