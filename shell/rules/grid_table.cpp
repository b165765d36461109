/*
 * Keeps a table whose first titleRows_ rows are titles and whose other rows are data rows, each
 * with a record id and a totals flag. Every row passes through append, which uses sized to pad or
 * refuse its cells so that each row holds exactly one cell per column. setColumns resets the rows,
 * the title count and the sort state, then adds the title row of column titles, so it must run
 * before any addRow. sortBy reorders only the rows after the titles, moving totals rows behind the
 * others before it sorts.
 */
#include "shell/rules/grid_table.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>

#include "shell/rules/number_rule.h"

namespace qb {

// Delegates to setColumns, so a constructed table already holds its one title row.
GridTable::GridTable(std::vector<Column> columns) { setColumns(std::move(columns)); }

void GridTable::setColumns(std::vector<Column> columns) {
  columns_ = std::move(columns);
  // Rows and the title count are emptied first: addTitleRow below refuses once dataRowCount() > 0,
  // and it counts titleRows_ up from 0.
  rows_.clear();
  titleRows_ = 0;
  sortColumn_ = -1;
  sortAscending_ = true;
  std::vector<std::string> titles;
  for (const Column& c : columns_) titles.push_back(c.title);
  addTitleRow(std::move(titles));
}

// Only negative values are refused here; upper bounds are left to the at() calls and the callers'
// own checks.
std::size_t GridTable::index(int i) {
  if (i < 0) throw std::out_of_range("negative row or column");
  return static_cast<std::size_t>(i);
}

int GridTable::totalWidth() const {
  // The sum starts from the hidden column's width, e.g. hidden 1 plus columns 60, 300 and 200
  // gives 561.
  return std::accumulate(columns_.begin(), columns_.end(), hiddenColumnWidth_,
                         [](int sum, const Column& c) { return sum + c.width; });
}

// A short row is padded with empty strings, e.g. 2 texts for 3 columns become those 2 and one
// empty cell.
std::vector<std::string> GridTable::sized(std::vector<std::string> cells) const {
  if (cells.size() > columns_.size()) throw std::out_of_range("more cells than columns");
  cells.resize(columns_.size());
  return cells;
}

int GridTable::append(Row row) {
  row.cells = sized(std::move(row.cells));
  rows_.push_back(std::move(row));
  // The new row is always last, so its number is the row count minus one.
  return rowCount() - 1;
}

void GridTable::addTitleRow(std::vector<std::string> cells) {
  if (dataRowCount() > 0) throw std::logic_error("a title row after the data rows");
  append(Row{std::move(cells), 0, false});
  ++titleRows_;
}

int GridTable::addRow(RecordId id, std::vector<std::string> cells) { return append(Row{std::move(cells), id, false}); }

int GridTable::addTotalsRow(std::vector<std::string> cells) { return append(Row{std::move(cells), 0, true}); }

// Title rows are always first, so cutting the rows back to titleRows_ keeps exactly them.
void GridTable::clearRows() { rows_.resize(static_cast<std::size_t>(titleRows_)); }

void GridTable::removeRow(int row) {
  if (row < titleRows_ || row >= rowCount()) throw std::out_of_range("not a data row");
  rows_.erase(rows_.begin() + row);
}

void GridTable::setCell(int col, int row, std::string text) { rows_.at(index(row)).cells.at(index(col)) = std::move(text); }

int GridTable::rowOf(RecordId id) const {
  // Title and totals rows carry id 0, so 0 is answered -1 before the scan, which starts after the
  // title rows.
  if (id == 0) return -1;
  for (int r = titleRows_; r < rowCount(); ++r)
    if (rows_[static_cast<std::size_t>(r)].id == id) return r;
  return -1;
}

void GridTable::sortBy(int col, SortKind kind, bool ascending) {
  // Called only for its throw on a negative column; the upper bound is checked next.
  index(col);
  if (col >= columnCount()) throw std::out_of_range("no such column");
  sortColumn_ = col;
  sortAscending_ = ascending;
  const auto first = rows_.begin() + titleRows_;
  // Totals rows go behind the others first; the rest is sorted in front of them.
  const auto totals = std::stable_partition(first, rows_.end(), [](const Row& r) { return !r.totals; });
  const auto c = static_cast<std::size_t>(col);
  if (kind == SortKind::Number) {
    // Each cell is read once into a double paired with its row, so the comparator never reparses;
    // unreadable texts key as 0.
    std::vector<std::pair<double, Row>> keyed;
    for (auto it = first; it != totals; ++it) keyed.emplace_back(readNumber(it->cells[c]).value_or(0.0), std::move(*it));
    std::stable_sort(keyed.begin(), keyed.end(), [ascending](const auto& a, const auto& b) {
      // Descending swaps the operands rather than negating the result, so equal keys keep their
      // order in both directions.
      return ascending ? a.first < b.first : b.first < a.first;
    });
    auto out = first;
    // The rows are moved back in key order into the same span between the titles and the totals
    // rows.
    for (auto& k : keyed) *out++ = std::move(k.second);
  } else {
    std::stable_sort(first, totals, [c, ascending](const Row& a, const Row& b) {
      return ascending ? a.cells[c] < b.cells[c] : b.cells[c] < a.cells[c];
    });
  }
}

}  // namespace qb
