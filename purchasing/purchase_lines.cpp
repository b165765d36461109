/*
 * Keeps the lines of one purchase order in memory, mirroring its PurchaseItem records, and keeps
 * product stock in step with them. load() reads the order's items and describe() adds product and
 * unit names. add(), change(), remove() and receiveAll() write the item records and move the
 * product's stock by the received quantity, and storeInto() writes the line order back into the
 * order. Quantities and prices are rounded to real4 before use, so the line, the stored item and
 * the stock movement hold the same value.
 */
#include "purchasing/purchase_lines.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

#include "engine286/insert_record.h"
#include "model/cp950_text.h"
#include "model/stock_cost.h"
#include "model/setting.h"
#include "model/unit.h"
#include "model/vexal_cursor.h"
#include "common/number_rule.h"

namespace purchasing {

namespace {

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

// All characters are checked to be digits before any are summed, and the sum is capped just above
// 2^32 so it cannot overflow. For example, "  -12 " gives -12.
std::optional<std::int64_t> parseWhole(std::string_view text) {
  text = trimmed(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  for (char c : text)
    if (c < '0' || c > '9') return std::nullopt;
  std::int64_t value = 0;
  for (char c : text) {
    value = value * 10 + (c - '0');
    if (value > std::int64_t{1} << 32) return std::nullopt;
  }
  return negative ? -value : value;
}

}  // namespace

std::optional<std::int32_t> parseWholeQuantity(std::string_view text) {
  // Values outside int4 are refused here, not in parseWhole.
  const std::optional<std::int64_t> v = parseWhole(text);
  if (!v || *v > std::numeric_limits<std::int32_t>::max() || *v < std::numeric_limits<std::int32_t>::min())
    return std::nullopt;
  return static_cast<std::int32_t>(*v);
}

bool receiveOnEntry() {
  vexalCursor<Setting> c;
  // Without a settings record, goods are not received on entry.
  if (c.selectAll() == 0) return false;
  c.fetchCurrent();
  return c.record.inPO;
}

namespace {

enum class Move { In, Out };

// Moves the product's stock; `evenZero`: a quantity of 0 still sets the average of a stock of 0
// to the price (the editor's change and delete).
double moveStock(const dbReference<Product>& product, Move move, double q, double price, double zeroCasePrice,
                 bool evenZero) {
  vexalCursor<Product> c(cursorWritable);
  Product* p = c.moveToExisting(product);
  // A product that no longer exists moves no stock and reports 0.
  if (p == nullptr) return 0;
  qb::stock::StockCost s = qb::stock::stockOf(*p);
  // A zero quantity moves nothing. Only for the editor's change and delete, on a stock that counts
  // as zero, does it reset the average to a finite price; otherwise the product is not written and
  // its quantity is returned.
  if (q == 0) {
    if (!evenZero || !qb::stock::isZeroStock(s.quantity, s.quantity, 0) || !std::isfinite(price)) return s.quantity;
    s.quantity = 0;
    s.average = price;
  } else {
    s = move == Move::In ? qb::stock::receive(s, q, price, zeroCasePrice)
                         : qb::stock::takeOut(s, q, price, zeroCasePrice);
  }
  qb::stock::setStock(*p, s);
  c.storeCurrent();
  return s.quantity;
}

double stockOf(const dbReference<Product>& product) {
  vexalCursor<Product> c;
  const Product* p = c.moveToExisting(product);
  return p ? p->totalQuantity : 0;
}

// The value as a real4 holds it, so that what is stored and what moved the stock agree.
double asStored(double v) { return static_cast<double>(static_cast<real4>(v)); }

}  // namespace

double receiveIntoStock(const dbReference<Product>& product, double q, double price, double zeroCasePrice) {
  return moveStock(product, Move::In, q, price, zeroCasePrice, false);
}

double takeOutOfStock(const dbReference<Product>& product, double q, double price, double zeroCasePrice) {
  return moveStock(product, Move::Out, q, price, zeroCasePrice, false);
}

namespace {

PurchaseLines::Line describe(const dbReference<PurchaseItem>& ref, const PurchaseItem& item) {
  PurchaseLines::Line l;
  l.ref = ref;
  l.product = item.product;
  l.ordered = item.ordered;
  l.received = item.quantity;
  l.price = item.price;
  vexalCursor<Product> pc;
  // Product id, name and unit stay empty when the product or its unit no longer exists.
  if (const Product* p = pc.moveToExisting(item.product)) {
    l.productId = p->id;
    l.productName = p->name;
    vexalCursor<Unit> uc;
    if (const Unit* u = uc.moveToExisting(p->unit)) l.unitName = u->name;
  }
  return l;
}

}  // namespace

void PurchaseLines::load(const PurchaseOrder& order) {
  lines_.clear();
  vexalCursor<PurchaseItem> c;
  for (std::size_t i = 0; i < order.purchaseItems.length(); ++i) {
    const dbReference<PurchaseItem> ref = order.purchaseItems[i];
    // Items that no longer exist are dropped, so row numbers follow only the items that were
    // found.
    if (const PurchaseItem* item = c.moveToExisting(ref)) lines_.push_back(describe(ref, *item));
  }
}

PurchaseLines::Line& PurchaseLines::line(std::size_t row) { return lines_.at(row); }

void PurchaseLines::storeLine(const Line& l) {
  vexalCursor<PurchaseItem> c(cursorWritable);
  PurchaseItem* item = c.moveToExisting(l.ref);
  // An item removed meanwhile is not written, though the line in memory keeps its values.
  if (item == nullptr) return;
  item->ordered = static_cast<real4>(l.ordered);
  item->quantity = static_cast<real4>(l.received);
  item->price = static_cast<real4>(l.price);
  c.storeCurrent();
}

PurchaseLines::Added PurchaseLines::add(const dbReference<Product>& product, double ordered, double received,
                                        double price) {
  // Rounding first makes the price comparison below match prices as they were stored.
  ordered = asStored(ordered);
  received = asStored(received);
  price = asStored(price);
  Added r;
  std::size_t row = 0;
  for (; row < lines_.size(); ++row)
    if (lines_[row].product == product && qb::amountsEqual(lines_[row].price, price)) break;
  if (row < lines_.size()) {
    Line& l = lines_[row];
    l.ordered = asStored(l.ordered + ordered);
    l.received = asStored(l.received + received);
    storeLine(l);
    r.merged = true;
  } else {
    PurchaseItem item;
    item.ordered = static_cast<real4>(ordered);
    item.quantity = static_cast<real4>(received);
    item.price = static_cast<real4>(price);
    item.product = product;
    const dbReference<PurchaseItem> ref = insertRecord(item);
    lines_.push_back(describe(ref, item));
  }
  r.row = row;
  // Stock moves only when something was received; otherwise the product's current stock is
  // reported.
  r.stock = !qb::amountsEqual(received, 0) ? receiveIntoStock(product, received, price, price) : stockOf(product);
  return r;
}

double PurchaseLines::change(std::size_t row, double price, double received) {
  Line& l = line(row);
  // The old receipt is taken out at its old price before the new one goes in, so the average cost
  // does not count it twice.
  moveStock(l.product, Move::Out, l.received, l.price, l.price, true);
  l.price = asStored(price);
  l.received = asStored(received);
  const double stock = moveStock(l.product, Move::In, l.received, l.price, l.price, true);
  storeLine(l);
  return stock;
}

double PurchaseLines::remove(std::size_t row) {
  // The line is copied because it is erased from `lines_` below.
  const Line l = line(row);
  const double stock = moveStock(l.product, Move::Out, l.received, l.price, l.price, true);
  vexalCursor<PurchaseItem> c(cursorWritable);
  if (c.moveToExisting(l.ref) != nullptr) c.removeCurrent();
  lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(row));
  return stock;
}

void PurchaseLines::receiveAll() {
  for (Line& l : lines_) {
    // Only the difference moves. For example, 10 ordered and 4 received receives 6 more, while 2
    // ordered and 5 received takes out 3.
    if (!qb::amountsEqual(l.received, l.ordered)) {
      const double d = l.ordered - l.received;
      if (d > 0)
        receiveIntoStock(l.product, d, l.price, l.price);
      else
        takeOutOfStock(l.product, -d, l.price, l.price);
    }
    l.received = l.ordered;
    storeLine(l);
  }
}

double PurchaseLines::totalOrdered() const {
  double sum = 0;
  for (const Line& l : lines_) sum += l.ordered;
  return sum;
}

double PurchaseLines::totalAmount() const {
  double sum = 0;
  for (const Line& l : lines_) sum += l.amount();
  return sum;
}

void PurchaseLines::storeInto(PurchaseOrder& order) const {
  // The order's item list is rebuilt from the lines, so removed lines drop out and the order
  // follows the rows.
  dbArray<dbReference<PurchaseItem>> items;
  for (const Line& l : lines_) items.append(l.ref);
  order.purchaseItems = std::move(items);
}

std::vector<std::string> PurchaseLines::cells(std::size_t row) const {
  const Line& l = lines_.at(row);
  // The cells follow the column order of table().
  return {qb::utf8FromCp950(l.productId),
          qb::utf8FromCp950(l.productName),
          qb::utf8FromCp950(l.unitName),
          qb::formatNumber(l.price),
          qb::formatQuantity(l.ordered),
          qb::formatQuantity(l.received),
          qb::formatNumber(l.amount())};
}

qb::GridTable PurchaseLines::table(const std::string& numberTitle, const std::string& unitTitle) const {
  qb::GridTable t({{numberTitle, 80},
                   {"貨品名稱", 300},
                   {unitTitle, 60},
                   {"單價", 70, qb::SortKind::Number},
                   {"數量", 60, qb::SortKind::Number},
                   {"存入", 60, qb::SortKind::Number},
                   {"總金額", 80, qb::SortKind::Number}});
  t.setRowHeight(20);
  // Each row's id is its item's record id, not its product's.
  for (std::size_t i = 0; i < lines_.size(); ++i) t.addRow(lines_[i].ref.getOid(), cells(i));
  return t;
}

}  // namespace purchasing
