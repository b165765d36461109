#pragma once
// The lines of one purchase order while its editor is open, and the stock they move.
//
// A line is one product with an ordered quantity, a received quantity (the part put into stock)
// and a unit price. Every change is written at once into the open transaction: the PurchaseItem
// record is inserted, stored or removed and the product's stock and moving average cost move by
// model/stock_cost.h (the zero-case price is the line's own). Nothing here commits and nothing
// writes the PurchaseOrder record: storeInto() hands the lines to whoever stores the order.
//
// - add(): merges into the first line of the same product whose price equals the new one as an
//   amount (qb::amountsEqual, the line's price first): ordered and received grow; otherwise a new
//   line is appended. Only a received quantity that is not 0 moves stock.
// - change() and remove() take the old received quantity out at the old price and (change) put
//   the new one in at the new price, also when the quantity is 0: a stock of 0 then takes the
//   line's (new) price as its average cost.
// - receiveAll() receives, line by line, what was ordered and not yet received (taking an excess
//   out), at the line's price, and sets received to ordered.
// - The totals are summed from the lines every time they are asked for.
//
// A line or product that vanished under the editor (a rollback) is skipped, never dereferenced.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/grid_table.h"
#include "engine286/reference.h"
#include "model/product.h"
#include "model/purchase_item.h"
#include "model/purchase_order.h"

namespace purchasing {

// A whole quantity as the quick entry reads it: blanks around ignored, an optional sign, decimal
// digits only, within int4. "1.5" is not one.
std::optional<std::int32_t> parseWholeQuantity(std::string_view text);

// The settings say that quick entry and the line dialog receive what is ordered at once
// (Setting.inPO); false without a setting record.
bool receiveOnEntry();

// q enters (receive) or leaves (takeOut) the product's stock at unit price `price` by the stock
// cost rule; the product is stored at once. A stock that ends at 0 takes `zeroCasePrice` as its
// average cost; a quantity of 0 changes nothing. Gives the stock after (0 when the product no
// longer exists).
double receiveIntoStock(const dbReference<Product>& product, double q, double price, double zeroCasePrice);
double takeOutOfStock(const dbReference<Product>& product, double q, double price, double zeroCasePrice);

// The columns of the editor's line table, in order. The line's object id is the row's record id;
// the stored column widths of grid code 2 keep a column 0 for it before these.
enum LineColumn { colNumber, colName, colUnit, colPrice, colOrdered, colReceived, colAmount, lineColumnCount };

class PurchaseLines {
 public:
  struct Line {
    dbReference<PurchaseItem> ref;
    dbReference<Product> product;
    std::string productId;    // code page 950
    std::string productName;  // code page 950
    std::string unitName;     // code page 950
    double ordered = 0;       // as stored (real4)
    double received = 0;
    double price = 0;
    double amount() const { return ordered * price; }
  };

  // Replaces the lines by the order's, in array order (lines that no longer exist are left out).
  void load(const PurchaseOrder& order);
  void clear() { lines_.clear(); }

  struct Added {
    std::size_t row = 0;  // index of the line added or merged into
    bool merged = false;
    double stock = 0;     // the product's stock afterwards
  };
  // Adds or merges a line (see above). The product must exist.
  Added add(const dbReference<Product>& product, double ordered, double received, double price);
  // New price and received quantity of line `row`; gives the product's stock afterwards.
  double change(std::size_t row, double price, double received);
  // Removes line `row` and its received quantity from stock; gives the product's stock afterwards.
  double remove(std::size_t row);
  void receiveAll();

  const std::vector<Line>& lines() const { return lines_; }
  std::size_t size() const { return lines_.size(); }
  bool empty() const { return lines_.empty(); }
  double totalOrdered() const;
  double totalAmount() const;

  // The order's purchaseItems: every line in order.
  void storeInto(PurchaseOrder& order) const;

  // The grid's table: column titles (UTF-8) and design widths, 20-pixel rows, one row per line
  // (record id: the line's object id), cells as the editor shows them (prices with priceDecimals decimals,
  // quantities with formatQuantity).
  qb::GridTable table(const std::string& numberTitle, const std::string& unitTitle) const;
  // The cells of one line (UTF-8), column colNumber first.
  std::vector<std::string> cells(std::size_t row) const;

 private:
  Line& line(std::size_t row);
  void storeLine(const Line& l);

  std::vector<Line> lines_;
};

}  // namespace purchasing
