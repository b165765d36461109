/*
 * A grid of text cells kept in three flat stores: each cell is an offset and length into the one
 * text buffer text_, cells_ holds columnCount() cells per row, and each entry of rows_ points to
 * its first cell and carries a record id and a totals flag. Title rows come first and are rebuilt
 * by setColumns and clearRows. store and append add text to the buffer while keeping views into it
 * valid. removeRow and sortBy only move or drop rows_ entries, and == compares cell texts rather
 * than buffer layout.
 */
#include "common/grid_table.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <stdexcept>

#include "common/number_rule.h"

namespace qb {

GridTable::GridTable(std::vector<Column> columns) { setColumns(std::move(columns)); }

// Every row and text goes, and the column titles become the single title row.
void GridTable::setColumns(std::vector<Column> columns) {
  columns_ = std::move(columns);
  rows_.clear();
  cells_.clear();
  text_.clear();
  titleRows_ = 0;
  sortColumn_ = -1;
  sortAscending_ = true;
  std::vector<std::string> titles;
  for (const Column& c : columns_) titles.push_back(c.title);
  addTitleRow(std::move(titles));
}

// Only rejects negative values; callers check the upper bound.
std::size_t GridTable::index(int i) {
  if (i < 0) throw std::out_of_range("negative row or column");
  return static_cast<std::size_t>(i);
}

int GridTable::totalWidth() const {
  // For example, a hidden width of 1 with columns of 100 and 70 gives 171.
  return std::accumulate(columns_.begin(), columns_.end(), hiddenColumnWidth_,
                         [](int sum, const Column& c) { return sum + c.width; });
}

// Only grows capacity: a row count of zero or less reserves no rows.
void GridTable::reserve(int rows, std::size_t textBytes) {
  if (rows > 0) {
    rows_.reserve(rows_.size() + static_cast<std::size_t>(rows));
    cells_.reserve(cells_.size() + static_cast<std::size_t>(rows) * columns_.size());
  }
  text_.reserve(text_.size() + textBytes);
}

const GridTable::Cell& GridTable::cellAt(int col, int row) const {
  const std::size_t c = index(col);
  if (c >= columns_.size()) throw std::out_of_range("no such column");
  return cells_[rowAt(row).first + c];
}

bool GridTable::inBuffer(std::string_view text) const {
  // Compares addresses: an empty text never counts as in the buffer, and a text counts only when
  // it starts inside text_'s current bytes.
  const auto at = reinterpret_cast<std::uintptr_t>(text.data());
  const auto begin = reinterpret_cast<std::uintptr_t>(text_.data());
  return !text.empty() && at >= begin && at < begin + text_.size();
}

GridTable::Cell GridTable::store(std::string_view text) {
  // An empty text takes no buffer space and gets the default empty cell.
  if (text.empty()) return {};
  // A text of this table (a cell copied into another) is shared, not copied: appending could
  // move the buffer it stands in.
  if (inBuffer(text))
    return {static_cast<std::uint32_t>(text.data() - text_.data()), static_cast<std::uint32_t>(text.size())};
  // Offsets and lengths are 32-bit, so the whole buffer must stay within that range.
  if (text_.size() + text.size() > std::numeric_limits<std::uint32_t>::max())
    throw std::length_error("a table of more than 4 GB of text");
  const Cell c{static_cast<std::uint32_t>(text_.size()), static_cast<std::uint32_t>(text.size())};
  text_.append(text);
  return c;
}

template <class Texts>
int GridTable::append(RecordId id, bool totals, const Texts& cells) {
  // Fewer cells than columns is allowed: the cells after them stay empty.
  if (cells.size() > columns_.size()) throw std::out_of_range("more cells than columns");
  const std::size_t first = cells_.size();
  cells_.resize(first + columns_.size());
  // The texts of this table first, while their views hold; then the others, which may move the
  // buffer.
  std::size_t c = first;
  for (const auto& t : cells) {
    if (inBuffer(t)) cells_[c] = store(t);
    ++c;
  }
  c = first;
  for (const auto& t : cells) {
    // Cells the first pass stored are non-empty and skipped; the others, empty texts included, are
    // stored now.
    if (cells_[c].size == 0) cells_[c] = store(t);
    ++c;
  }
  rows_.push_back(Row{first, id, totals});
  return rowCount() - 1;
}

void GridTable::addTitleRow(std::vector<std::string> cells) {
  // Title rows must precede the data rows; they carry record id 0.
  if (dataRowCount() > 0) throw std::logic_error("a title row after the data rows");
  append(0, false, cells);
  ++titleRows_;
}

int GridTable::addRow(RecordId id, const std::vector<std::string>& cells) { return append(id, false, cells); }
int GridTable::addRow(RecordId id, std::initializer_list<std::string_view> cells) { return append(id, false, cells); }
int GridTable::addRow(RecordId id) { return append(id, false, std::initializer_list<std::string_view>{}); }

int GridTable::addTotalsRow(const std::vector<std::string>& cells) { return append(0, true, cells); }
int GridTable::addTotalsRow(std::initializer_list<std::string_view> cells) { return append(0, true, cells); }

void GridTable::clearRows() {
  // The title rows' texts go into a new buffer; every other text goes.
  std::vector<std::string> titles;
  // The titles are copied out first because text_.clear() drops the bytes their cells point to.
  for (int r = 0; r < titleRows_; ++r)
    for (int c = 0; c < columnCount(); ++c) titles.emplace_back(cell(c, r));
  rows_.clear();
  cells_.clear();
  text_.clear();
  const int keep = titleRows_;
  titleRows_ = 0;
  for (int r = 0; r < keep; ++r) {
    const auto from = titles.begin() + static_cast<std::ptrdiff_t>(r) * columnCount();
    addTitleRow(std::vector<std::string>(from, from + columnCount()));
  }
}

void GridTable::removeRow(int row) {
  if (row < titleRows_ || row >= rowCount()) throw std::out_of_range("not a data row");
  // Only the row entry goes: its cells and text stay in cells_ and text_ until clearRows or
  // setColumns.
  rows_.erase(rows_.begin() + row);
}

void GridTable::setCell(int col, int row, std::string_view text) {
  // Called only for its range checks.
  cellAt(col, row);  // in range
  // The old text stays in the buffer. A text taken from this table is shared rather than copied.
  const Cell c = store(text);
  cells_[rowAt(row).first + static_cast<std::size_t>(col)] = c;
}

std::vector<std::string> GridTable::rowCells(int row) const {
  std::vector<std::string> out;
  out.reserve(columns_.size());
  for (int c = 0; c < columnCount(); ++c) out.emplace_back(cell(c, row));
  return out;
}

int GridTable::rowOf(RecordId id) const {
  // Title and totals rows carry id 0, so id 0 never matches. The search is linear and returns the
  // first matching data row.
  if (id == 0) return -1;
  for (int r = titleRows_; r < rowCount(); ++r)
    if (rows_[static_cast<std::size_t>(r)].id == id) return r;
  return -1;
}

void GridTable::sortBy(int col, SortKind kind, bool ascending) {
  index(col);
  if (col >= columnCount()) throw std::out_of_range("no such column");
  sortColumn_ = col;
  sortAscending_ = ascending;
  const auto first = rows_.begin() + titleRows_;
  // Totals rows go behind the others first; the rest is sorted in front of them.
  const auto totals = std::stable_partition(first, rows_.end(), [](const Row& r) { return !r.totals; });
  const auto c = static_cast<std::size_t>(col);
  auto key = [this, c](const Row& r) { return text(cells_[r.first + c]); };
  if (kind == SortKind::Number) {
    std::vector<std::pair<double, Row>> keyed;
    keyed.reserve(static_cast<std::size_t>(totals - first));
    // Text that readNumber cannot read counts as 0. For example, "12", "abc", "3" ascending gives
    // abc, 3, 12, and the stable sort keeps ties in their previous order.
    for (auto it = first; it != totals; ++it) keyed.emplace_back(readNumber(key(*it)).value_or(0.0), *it);
    std::stable_sort(keyed.begin(), keyed.end(), [ascending](const auto& a, const auto& b) {
      return ascending ? a.first < b.first : b.first < a.first;
    });
    auto out = first;
    for (auto& k : keyed) *out++ = k.second;
  } else {
    // Text keys compare by bytes, not by any locale order.
    std::stable_sort(first, totals, [&key, ascending](const Row& a, const Row& b) {
      return ascending ? key(a) < key(b) : key(b) < key(a);
    });
  }
}

bool GridTable::operator==(const GridTable& other) const {
  // Cells are compared by text, so equal contents stored at different buffer offsets compare
  // equal.
  if (columns_ != other.columns_ || titleRows_ != other.titleRows_ || rowHeight_ != other.rowHeight_ ||
      hiddenColumnWidth_ != other.hiddenColumnWidth_ || sortColumn_ != other.sortColumn_ ||
      sortAscending_ != other.sortAscending_ || rows_.size() != other.rows_.size())
    return false;
  for (int r = 0; r < rowCount(); ++r) {
    const Row& a = rows_[static_cast<std::size_t>(r)];
    const Row& b = other.rows_[static_cast<std::size_t>(r)];
    if (a.id != b.id || a.totals != b.totals) return false;
    for (int c = 0; c < columnCount(); ++c)
      if (cell(c, r) != other.cell(c, r)) return false;
  }
  return true;
}

}  // namespace qb
