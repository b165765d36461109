#pragma once
// What the report builders share: the columns of a report's table, rows written cell by cell
// with the sums a totals row adds, the number texts at the shop's decimals, record texts read
// once per record in UTF-8, the period query and the product captions of the settings.

#include <concepts>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/number_rule.h"
#include "engine286/query.h"
#include "engine286/typed_cursor.h"
#include "model/cp950_text.h"
#include "model/product.h"
#include "model/product_category.h"
#include "model/unit.h"
#include "model/vexal_cursor.h"
#include "reports/report.h"

namespace reports::detail {

// Amount texts at `decimals` (0, 1 or 2), quantity texts.
struct Numbers {
  int decimals = 2;
  qb::NumberText a(double v) const { return qb::amountText(v, decimals); }
  static qb::NumberText q(double v) { return qb::quantityText(v); }
};

// A whole number's text, without allocation.
class WholeText {
 public:
  explicit WholeText(long long v);
  operator std::string_view() const { return {buffer_, size_}; }

 private:
  char buffer_[24];
  std::size_t size_ = 0;
};

struct ColumnSpec {
  const char* title;  // UTF-8
  int width;          // design pixels
};

// A report of `code` under `caption` with its columns: the titles and widths, the columns after
// `lastTextColumn` sorting as numbers. `idColumn` keeps the width of the grid's hidden first
// column (1 pixel; the record ids stand beside the rows).
Report newReport(ReportCode code, std::string caption, std::vector<ColumnSpec> columns, int lastTextColumn,
                 bool idColumn = true);

// Whether the report's selection found anything; when not, the report is left with its title
// row, "沒有資料." and no commit.
bool found(Report& r, bool any);

// How a totals row writes a summed column.
enum class Sum { Quantity, Amount };

// Writes the rows of a report's table, one row at a time, and adds up the figures its number
// cells show (a totals row writes those sums).
class Sheet {
 public:
  Sheet(Report& report, int decimals);

  // Makes room for `rows` more rows of `textBytes` in all.
  void reserve(std::size_t rows, std::size_t textBytes) { table_.reserve(static_cast<int>(rows), textBytes); }
  // Starts a new data row for the record `id` (0: none) and gives its number.
  int row(oid_t id = 0);
  // Cells of the current row.
  void text(int col, std::string_view text);
  // Texts into the columns from `first` on.
  void texts(int first, std::initializer_list<std::string_view> texts);
  void amount(int col, double v);    // at the decimals
  void quantity(int col, double v);  // the quantity form
  void whole(int col, long long v);  // a count or a number
  // A cell of an earlier row.
  void text(int col, int row, std::string_view text) { table_.setCell(col, row, text); }
  // The sum of the figures written into column `col` so far.
  double sum(int col) const { return sums_[static_cast<std::size_t>(col)]; }
  const Numbers& numbers() const { return n_; }
  int dataRows() const { return table_.dataRowCount(); }
  // Appends the totals row of a tabular report: "總數:" in column 0, the number of data rows in
  // column 1 and in each listed column its sum written as the listed form.
  void totalsRow(std::initializer_list<std::pair<int, Sum>> summed);
  // Appends a totals row of empty cells, to fill with text().
  void emptyTotalsRow();
  // A figure of a detail report's closing rows: its label and its value's text.
  struct Figure {
    std::string_view label;
    std::string_view value;
  };
  // The closing rows of a detail report: `blankRows` more empty rows, then a row per figure with
  // its label in column `labelCol` and its value in `valueCol`. The row before the last begins
  // with `numberLabel` (the caption of the orders' numbers), the last with the `range` texts (from
  // which number to which) from column 0 on.
  void closingRows(int blankRows, int labelCol, int valueCol, std::initializer_list<Figure> figures,
                   std::string_view numberLabel, std::initializer_list<std::string_view> range);

 private:
  qb::GridTable& table_;
  Numbers n_;
  std::vector<double> sums_;
  int row_ = 0;
};

// Reads the records that references name. A null reference, or one to a record that no longer
// exists, gives null: the report goes on and shows an empty text there.
template <class T>
class Lookup {
 public:
  const T* get(const dbReference<T>& ref) {
    if (ref.isNull()) return nullptr;
    if (ref.getOid() == last_ && found_) return &cursor_.record;
    last_ = ref.getOid();
    found_ = cursor_.moveToExisting(ref) != nullptr;
    return found_ ? &cursor_.record : nullptr;
  }

 private:
  vexalCursor<T> cursor_;
  oid_t last_ = 0;
  bool found_ = false;
};

// The number (a text) and name of records with both (products, customers, suppliers), or the
// name alone, in UTF-8, read and converted once per record: reports name the same few records on
// many rows. A missing record has empty texts.
template <class T>
class Texts {
 public:
  struct Entry {
    std::string id;
    std::string name;
  };
  const Entry& of(const dbReference<T>& ref) {
    auto [it, added] = cache_.try_emplace(ref.getOid());
    if (added) {
      if (const T* r = lookup_.get(ref)) {
        if constexpr (requires { { r->id } -> std::convertible_to<const char*>; })
          it->second.id = qb::utf8FromCp950(r->id);
        it->second.name = qb::utf8FromCp950(r->name);
      }
    }
    return it->second;
  }
  const std::string& name(const dbReference<T>& ref) { return of(ref).name; }
  const T* record(const dbReference<T>& ref) { return lookup_.get(ref); }

 private:
  Lookup<T> lookup_;
  std::unordered_map<oid_t, Entry> cache_;
};

// The texts of a row of a product list in UTF-8: the product's number and name, the names of its
// category and unit (read once per category and unit).
class ProductTexts {
 public:
  struct Row {
    std::string id;
    std::string name;
    const std::string& category;
    const std::string& unit;
  };
  Row of(const Product& p) {
    return {qb::utf8FromCp950(p.id), qb::utf8FromCp950(p.name), categories_.name(p.category), units_.name(p.unit)};
  }

 private:
  Texts<ProductCategory> categories_;
  Texts<Unit> units_;
};

// A row for each selected product (the cursor stands on the first), its record the product's:
// `cells(product, texts)` fills it.
template <class Cells>
void writeProductRows(dbCursor<Product>& products, Sheet& s, Cells&& cells) {
  ProductTexts texts;
  do {
    const Product& p = *products.current();
    s.row(products.currentOid);
    cells(p, texts.of(p));
  } while (products.fetchNext() != nullptr);
}

// Quantities summed from stored four-byte reals leave residues: a sum that reads as "0" in the
// quantity form counts as no quantity.
inline bool noQuantity(double q) { return q > -0.0001 && q < 0.0001; }

// The period condition on transDate (both ends included) followed by `rest`.
void periodQuery(dbQuery& q, const ReportPeriod& period, const char* rest);

// The values of the period's uncancelled sales: all of them, the cash sales and the others, each
// added up in the order of the sales.
struct Takings {
  double all = 0, cash = 0, other = 0;
};
Takings periodTakings(const ReportPeriod& period);

// Setting.productID and Setting.productUnit in UTF-8, or "編號" and "單位" without a Setting record.
struct ProductCaptions {
  std::string productID;
  std::string productUnit;
};
ProductCaptions productCaptions();


}  // namespace reports::detail
