/*
 * Keeps one sale on a sale screen in step with its open database transaction. Every line added
 * inserts a SaleItem and moves the product's stock at once, and later price, quantity, sign or
 * removal changes rewrite those records, so the screen and the pending writes agree. Each change
 * first asks totalAllowed whether the new total stays within the amount limit, then refreshTotals
 * recomputes the total from lines_. checkout checks the entries and the number, writes cash, the
 * order, the counters, the customer's spending and the line options, commits, and then clears the
 * screen and runs printing and follow-up steps that can no longer undo the sale. loadSaleOrder
 * switches to view mode, where most editing methods return at once.
 */
#include "sale/sale_session.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "common/typed_number.h"
#include "engine286/database.h"
#include "engine286/insert_record.h"
#include "engine286/query.h"
#include "model/config.h"
#include "model/customer.h"
#include "model/customer_category.h"
#include "model/employee.h"
#include "model/number_lookup.h"
#include "model/option.h"
#include "model/option_category.h"
#include "model/package.h"
#include "model/package_category.h"
#include "model/package_item.h"
#include "model/product.h"
#include "model/product_category.h"
#include "model/sale_item.h"
#include "model/sale_order.h"
#include "model/setting.h"
#include "model/stock_cost.h"
#include "model/unit.h"
#include "model/vexal_cursor.h"
#include "sale/amount_text.h"

namespace qb::sale {

namespace {

constexpr const char* kClearOptions = "\xB2\x4D\xB0\xA3\xBF\xEF\xB6\xB5";  // 清除選項 in code page 950

// Texts handed to SaleEvents::message when an entry or a step is refused.
constexpr const char* kNoStock = "這貨品沒有足夠庫存, 不能銷售.";
constexpr const char* kNoDiscountLine = "請先選擇折扣貨品.";
constexpr const char* kNoCouponLine = "請先選擇贈卷貨品.";
constexpr const char* kBadCustomer = "客戶編號錯誤.";
constexpr const char* kPayTooLittle = "收取不能少於應收.";
constexpr const char* kBadNumber = "編號錯誤";
constexpr const char* kNoLines = "最少要輸入一個銷售貨品";
constexpr const char* kNumberTaken = "銷售編號已存在";
constexpr const char* kNoNumberLeft = "銷售編號已用完, 不能再銷售. 請店主在 [系統設定] 設定下一個銷售編號.";
// Said after the sale that took the last free number: first what became of this sale.
constexpr const char* kStoredNoNumberLeft =
    "此單已儲存. 銷售編號已用完, 不能再銷售. 請店主在 [系統設定] 設定下一個銷售編號.";
constexpr const char* kStoredPrintedNoNumberLeft =
    "此單已儲存並已列印. 銷售編號已用完, 不能再銷售. 請店主在 [系統設定] 設定下一個銷售編號.";
constexpr const char* kNumberBelowOne = "銷售編號必須大於 0, 不能銷售. 請店主在 [系統設定] 設定下一個銷售編號.";
constexpr const char* kNotBetweenSales = "在銷售貨品後不能使用此功能.";
constexpr const char* kNothingToPrint = "請先輸入銷售貨品.";
constexpr const char* kBadDiscount = "折扣比例必須是 0 至 100 的整數.";
constexpr const char* kBadCoupon = "贈卷金額必須是 -128 至 127 之間的數目.";
constexpr const char* kBadQueueNo = "輪侯編號必須是 1 至 999 的整數.";
constexpr const char* kPrintFailed = "列印失敗: ";
// The received amount, as the sale order stores it (real4).
constexpr qb::NumberField kReceiveField{qb::NumberKind::Amount, "收取", "", qb::Separators::Thousands};
// The total, which the received amount takes: within the same limit.
constexpr qb::NumberField kTotalField{qb::NumberKind::Amount, "應收", "", qb::Separators::Thousands};

// A writable cursor: at() moves to the id and returns the record for editing in place, and the
// caller then writes it back with storeCurrent on the same cursor.
template <class T>
struct Writable : vexalCursor<T> {
  Writable() : vexalCursor<T>(cursorWritable) {}
  // The record with that id, fetched for update.
  T& at(oid_t id) {
    this->moveToReference(id);
    return this->record;
  }
};

// Returns the record by value, so it stays usable after the cursor is gone at return.
template <class T>
T readRecord(oid_t id) {
  vexalCursor<T> c;
  c.moveToReference(id);
  return c.record;
}

std::string text(const char* s) { return s ? std::string(s) : std::string(); }

// The cells of `Item` of one category in stored order, upper (hot) or lower grid.
template <class Item, class Category>
std::vector<Cell> itemCells(oid_t category, bool hot, bool saleable) {
  std::vector<Cell> out;
  dbReference<Category> ref(category);
  dbQuery q;
  q.appendText(hot ? "isHot=true" : "isHot=false");
  if (saleable) q.appendText(" and canSale=true");
  q.appendText(" and category=").addReference(&ref);
  vexalCursor<Item> c;
  // An empty category gives an empty grid.
  if (c.selectByQuery(q) > 0) {
    for (Item* r = c.current(); r != nullptr; r = c.fetchNext()) out.push_back({text(r->name), c.currentOid, false});
  }
  return out;
}

template <class Category>
std::vector<Cell> categoryCells() {
  std::vector<Cell> out;
  vexalCursor<Category> c;
  if (c.selectAll() > 0) {
    for (Category* r = c.current(); r != nullptr; r = c.fetchNext()) out.push_back({text(r->name), c.currentOid, false});
  }
  return out;
}

// Truncation toward zero of a product of whole numbers divided by `by`, as the discount reads it.
long long divToward0(long long a, long long by) { return a / by; }

}  // namespace

const char* SaleSession::rolledBackMessage() { return "資料已還原, 此單已清除."; }
const char* SaleSession::storedThenFailedMessage() { return "此單已儲存. 儲存後出錯: "; }

// Rethrows only to read what(); an exception of any other kind adds an empty text after the
// prefix.
void SaleEvents::failedAfterStore(std::exception_ptr error) {
  std::string what;
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    what = e.what();
  } catch (...) {
  }
  message(SaleSession::storedThenFailedMessage() + what);
}

bool saleNumberLeft(int number) { return firstFreeNumber<SaleOrder>(number).has_value(); }
const char* newSaleNumberRefusal(int number) { return newSaleNumber(number).refusal; }

// A number of 0 or below is handed back unchanged with kNumberBelowOne; otherwise the first free
// number from firstFreeNumber comes back with a null refusal, or `next` with kNoNumberLeft when
// none is free.
NewSaleNumber newSaleNumber(int next) {
  if (next <= 0) return {next, kNumberBelowOne};  // checkout takes no such number
  const std::optional<std::int32_t> free = firstFreeNumber<SaleOrder>(next);
  if (!free) return {next, kNoNumberLeft};
  return {*free, nullptr};
}

// The lines of a sale are records this session inserted in the open transaction (in view mode,
// the lines of the stored order): they are read and written by id. A cursor would first prove
// that the id belongs to the SaleItem table, which on a long sales history walks the whole table
// once per transaction; a live row shaped like a sale line is what is checked instead.
SaleItem SaleSession::lineRecord(oid_t id) {
  vexalCursor<SaleItem> probe;
  // The read lock is taken before the row is checked and fetched; a row out of bounds stops
  // through dbCheckFailed.
  db_.acquireLock(dbDatabase::readLock);
  if (!probe.rowInBounds(id)) dbCheckFailed("Sale line %u is no stored row", id);
  SaleItem item;
  db_.fetchRecord(&SaleItem::dbDescriptor, id, &item);
  return item;
}

void SaleSession::storeLine(oid_t id, const SaleItem& item) {
  vexalCursor<SaleItem> probe;
  if (!probe.rowInBounds(id)) dbCheckFailed("Sale line %u is no stored row", id);
  db_.updateRecord(id, &SaleItem::dbDescriptor, &item);
}

// Settings are read once here; without a Setting record the members keep their defaults. A
// positive number moves to the first free one and numberLeft_ records whether there was one; a
// number of 0 or below is kept for checkout to refuse. The pole display then shows "0" and the
// current mode's categories are listed.
SaleSession::SaleSession(dbDatabase& db, SaleEvents& events, ScreenKind kind, dbReference<Employee> employee,
                         int saleNumber, int decimals)
    : db_(db), events_(events), kind_(kind), decimals_(decimals), employee_(employee), number_(saleNumber) {
  transDate_ = dbDateTime::now();
  vexalCursor<Setting> s;
  if (s.selectAll() > 0) {
    cashierPort_ = s.record.cashier_port;
    displayPort_ = s.record.display_port;
    priceDisplay_ = s.record.priceDisplay;
    printCount_ = s.record.printCount;
    allowNegative_ = s.record.allowNegative;
    printReceipt_ = s.record.printReceipt;
    productIdCaption_ = text(s.record.productID);
    productUnitCaption_ = text(s.record.productUnit);
    queueNo_ = std::to_string(s.record.queueNo);
  }
  if (number_ > 0) {
    const std::optional<std::int32_t> free = firstFreeNumber<SaleOrder>(number_);
    numberLeft_ = free.has_value();
    if (free) number_ = *free;
  }
  sendDisplay("0", 1);
  fillCategories();
}

// ---------------------------------------------------------------- display helpers

std::string SaleSession::amountText(double value) const { return qb::sale::amountText(value, decimals_); }
std::string SaleSession::totalText() const { return amountText(total_); }
std::string SaleSession::changeText() const { return amountText(change_); }
std::string SaleSession::countText() const { return quantityText(count_); }

// In view mode the sign moves from quantity to price, so a stored line of -2 at 5 prints as price
// -5, count 2. Otherwise a line is a return when clickLine has negated shownPrice against price
// (quantity -1, price 5, shownPrice -5 gives count 1 at -5); a zero price never counts as negated.
SaleSession::ShownUnits SaleSession::shownUnits(const SaleLine& l) const {
  if (view_) return {l.quantity < 0 ? -l.price : l.price, std::fabs(l.quantity)};
  const bool negated = hundredths(l.price) != 0 && hundredths(l.shownPrice) == -hundredths(l.price);
  return {l.shownPrice, negated ? -l.quantity : l.quantity};
}

std::string SaleSession::shownName(const SaleLine& l) const { return quantityFirst(l.productName, shownUnits(l).count); }

// The switch covers every Entry; the final return only serves a value outside the enum.
const std::string& SaleSession::entry(Entry e) const {
  switch (e) {
    case Entry::Receive: return receive_;
    case Entry::Discount: return discount_;
    case Entry::Coupon: return coupon_;
    case Entry::QueueNo: return queueNo_;
    case Entry::Remark: return remark_;
  }
  return receive_;
}

// Hands out a pending focus request once and resets it to None, so the screen acts on each request
// a single time.
Focus SaleSession::takeFocus() {
  Focus f = focus_;
  focus_ = Focus::None;
  return f;
}

dbReference<Customer> SaleSession::customerRef() const { return dbReference<Customer>(customer_.id); }

void SaleSession::sendDisplay(const std::string& t, int lamp) { events_.poleDisplay(displayPort_, t, lamp); }

// Marks the received text as wholly selected, so on the Main screen the next keypad digit replaces
// it.
void SaleSession::selectReceive() {
  receiveSelected_ = true;
  focus_ = Focus::Receive;
}

// Raw sum of quantity × price with no rounding; refreshTotals and totalAllowed round it to the
// shown decimals.
double SaleSession::linesSum() const {
  double sum = 0;
  for (const SaleLine& l : lines_) sum += l.quantity * l.price;
  return sum;
}

// Rounds to the shown decimals and narrows to real4 as SaleItem stores a price, so a sum checked
// in advance matches the sum after the store.
double SaleSession::storedPrice(double price) const { return static_cast<real4>(shownAmount(price, decimals_)); }

// The lines' sum if only this line's price changed: sum 30 with a line of 2 at 5 repriced to 4
// gives 30 + 2 × (4 - 5) = 28.
double SaleSession::sumWithPrice(const SaleLine& line, double price) const {
  return linesSum() + line.quantity * (storedPrice(price) - line.price);
}

// A sum passes when it is within the amount limit, or when it is no larger in magnitude than the
// current total, so a change that brings an already oversized total down is never refused.
bool SaleSession::totalAllowed(double sum) {
  const double total = shownAmount(sum, decimals_);
  if (qb::withinNumberLimit(total, qb::NumberKind::Amount, decimals_) || std::fabs(total) <= std::fabs(total_))
    return true;
  events_.message(qb::outOfRangeMessage(kTotalField, decimals_));
  return false;
}

// The count adds quantities as they stand, so a return line of -1 lowers it.
void SaleSession::refreshTotals() {
  double count = 0;
  for (const SaleLine& l : lines_) count += l.quantity;
  total_ = shownAmount(linesSum(), decimals_);
  count_ = count;
}

void SaleSession::showTotal() { sendDisplay(totalText(), 1); }

// ---------------------------------------------------------------- grids

void SaleSession::fillCategories() {
  switch (mode_) {
    case ItemMode::Products: categories_ = categoryCells<ProductCategory>(); break;
    case ItemMode::Packages: categories_ = categoryCells<PackageCategory>(); break;
    case ItemMode::Options: categories_ = categoryCells<OptionCategory>(); break;
  }
  selectCategory(0);
}

void SaleSession::setMode(ItemMode mode) {
  if (view_) return;
  mode_ = mode;
  fillCategories();
}

// In Options mode the clear-options cell heads the upper grid even when the index is out of range.
// A category's cells are read once per (mode, category id) and kept in listed_ for later visits.
void SaleSession::selectCategory(int index) {
  category_ = index;
  hot_.clear();
  cold_.clear();
  if (mode_ == ItemMode::Options) hot_.push_back({kClearOptions, 0, true});
  if (index < 0 || index >= static_cast<int>(categories_.size())) return;
  const oid_t id = categories_[static_cast<size_t>(index)].id;
  const auto key = std::make_pair(static_cast<int>(mode_), id);
  auto it = listed_.find(key);
  if (it == listed_.end()) {
    std::pair<std::vector<Cell>, std::vector<Cell>> cells;
    for (bool hot : {true, false}) {
      std::vector<Cell>& grid = hot ? cells.first : cells.second;
      switch (mode_) {
        case ItemMode::Products: grid = itemCells<Product, ProductCategory>(id, hot, true); break;
        case ItemMode::Packages: grid = itemCells<Package, PackageCategory>(id, hot, true); break;
        case ItemMode::Options: grid = itemCells<Option, OptionCategory>(id, hot, false); break;
      }
    }
    it = listed_.emplace(key, std::move(cells)).first;
  }
  // Appended after the clear-options cell, which was pushed before the cached cells.
  hot_.insert(hot_.end(), it->second.first.begin(), it->second.first.end());
  cold_ = it->second.second;
}

// ---------------------------------------------------------------- lines

void SaleSession::touchItem(const Cell& cell) {
  // An empty cell is ignored unless it is the clear-options cell.
  if (view_) return;
  if (cell.name.empty() && !cell.clearOptions) return;
  switch (mode_) {
    case ItemMode::Products: {
      if (cell.id == 0) return;
      vexalCursor<Product> p;
      if (p.moveToExisting(dbReference<Product>(cell.id)) == nullptr) return;
      // An unreadable discount counts as 0, so a product at 20.00 with discount "10" is added at
      // 20.00 × 90 × 0.01 = 18.00.
      const long d = readWhole(discount_).value_or(0);
      addLine(cell.id, p.record.salePrice * static_cast<double>(100 - d) * 0.01, 1);
      break;
    }
    // Items without a product are skipped. The total is checked for the whole package first, but
    // addLine still checks stock per item, so an item short of stock is left out with a message
    // while the others are added.
    case ItemMode::Packages: {
      if (cell.id == 0) return;
      vexalCursor<Package> pk;
      if (pk.moveToExisting(dbReference<Package>(cell.id)) == nullptr) return;
      std::vector<PackageItem> items;
      double sum = linesSum();
      for (size_t i = 0; i < pk.record.items.length(); ++i) {
        const PackageItem it = readRecord<PackageItem>(pk.record.items[i].getOid());
        if (it.product.getOid() == 0) continue;
        items.push_back(it);
        sum += storedPrice(it.price) * it.quantity;
      }
      if (!totalAllowed(sum)) return;  // the whole package, not the lines that fit
      for (const PackageItem& it : items) addLine(it.product.getOid(), it.price, it.quantity);
      break;
    }
    case ItemMode::Options: {
      // Options need a selected line; with none the touch does nothing.
      if (selected_ < 0) return;
      SaleLine& line = lines_[static_cast<size_t>(selected_)];
      if (cell.clearOptions) {
        // Clearing restores the price the line was added with and drops every option.
        if (!totalAllowed(sumWithPrice(line, line.originalPrice))) return;
        line.option.clear();
        storeLinePrice(line, line.originalPrice);
        afterPriceChange(true);
        return;
      }
      // Options are joined with ",": "走冰" then "少甜" gives "走冰,少甜".
      const std::string options = line.option.empty() ? cell.name : line.option + "," + cell.name;
      double extra = 0;
      vexalCursor<Option> o;
      if (cell.id != 0 && o.moveToExisting(dbReference<Option>(cell.id)) != nullptr) extra = o.record.price;
      // An option with no price (below 0.000001 either way) only adds its text: no total check and
      // no store.
      if (std::fabs(extra) < 0.000001) {
        line.option = options;
        return;
      }
      // A negative option price can lower the line price to 0 but not below it.
      const double price = std::max(line.price + extra, 0.0);
      if (!totalAllowed(sumWithPrice(line, price))) return;
      line.option = options;
      storeLinePrice(line, price);
      afterPriceChange(true);
      break;
    }
  }
}

void SaleSession::addLine(oid_t productId, double price, double quantity) {
  Writable<Product> pc;
  Product& p = pc.at(productId);
  // Refused only when the product tracks stock, negative stock is not allowed, and the stock falls
  // short by at least 0.0000001, so a stock equal to the quantity up to that margin is enough.
  if (!p.noStock && !allowNegative_ && p.totalQuantity < quantity &&
      std::fabs(p.totalQuantity - quantity) >= 0.0000001) {
    events_.message(kNoStock);
    return;
  }
  price = shownAmount(price, decimals_);
  if (!totalAllowed(linesSum() + storedPrice(price) * static_cast<real4>(quantity))) return;
  // stock::sell gives both the new stock and the line's cost; that cost is stored as averagePrice,
  // which deleteLine later hands to cancelSaleLine.
  const stock::SaleEffect effect = stock::sell(stock::stockOf(p), quantity);
  SaleItem item;
  item.averagePrice = static_cast<real4>(effect.lineCost);
  item.price = static_cast<real4>(price);
  item.quantity = static_cast<real4>(quantity);
  item.product = dbReference<Product>(productId);
  SaleLine line;
  line.product = productId;
  line.productId = text(p.id);
  line.productName = text(p.name);
  line.printer = p.printer;
  line.item = insertRecord(item).getOid();
  // Quantity and price are read back from the real4 record, so later sums use the stored values.
  line.quantity = item.quantity;
  line.price = item.price;
  // originalPrice is the rounded price the line was added with; clearing options and
  // cancelLineDiscount restore it.
  line.shownPrice = line.originalPrice = price;
  const oid_t unit = p.unit.getOid();
  stock::setStock(p, effect.stock);
  pc.storeCurrent();
  if (unit != 0) {
    vexalCursor<Unit> u;
    if (u.moveToExisting(dbReference<Unit>(unit)) != nullptr) line.unitName = text(u.record.name);
  }
  lines_.push_back(std::move(line));
  // Main selects the new last line; other screens select the first line only when none is selected
  // and otherwise keep the selection.
  if (kind_ == ScreenKind::Main || selected_ < 0) selected_ = kind_ == ScreenKind::Main ? static_cast<int>(lines_.size()) - 1 : 0;
  refreshTotals();
  // Any received amount typed earlier is replaced by the new total and the change goes back to 0.
  receive_ = totalText();
  receiveSelected_ = false;
  change_ = 0;
  showTotal();
  typing_ = false;
}

void SaleSession::storeLinePrice(SaleLine& line, double price) {
  price = shownAmount(price, decimals_);
  SaleItem item = lineRecord(line.item);
  item.price = static_cast<real4>(price);
  storeLine(line.item, item);
  line.price = item.price;
  // shownPrice takes the sign of the quantity, so a return line keeps showing a negative price
  // after a reprice.
  line.shownPrice = line.quantity > 0 ? price : -price;
}

void SaleSession::afterPriceChange(bool display) {
  refreshTotals();
  if (display) showTotal();
  receive_ = totalText();
}

void SaleSession::selectLine(int index) {
  // Any index outside lines_ clears the selection to -1.
  selected_ = (index >= 0 && index < static_cast<int>(lines_.size())) ? index : -1;
}

void SaleSession::clickLine(int index, int column) {
  selectLine(index);
  if (view_) return;
  // On the Main screen, clicking column 4 with Setting's clickNegative on turns the line into a
  // return, or back again. Old quantity 3 becomes -3 and sell(-6) returns six units to stock: the
  // three sold plus three taken back. The check uses sum - 2 × quantity × price for the same
  // reason.
  if (kind_ == ScreenKind::Main && column == 4 && selected_ >= 0) {
    bool returnsAllowed = false;
    vexalCursor<Setting> s;
    if (s.selectAll() > 0) returnsAllowed = s.record.clickNegative;
    if (returnsAllowed) {
      SaleLine& line = lines_[static_cast<size_t>(selected_)];
      if (!totalAllowed(linesSum() - 2 * line.quantity * line.price)) return;
      SaleItem item = lineRecord(line.item);
      Writable<Product> pc;
      Product& p = pc.at(line.product);
      const double old = item.quantity;
      stock::setStock(p, stock::sell(stock::stockOf(p), -2 * old).stock);
      item.quantity = static_cast<real4>(-old);
      storeLine(line.item, item);
      pc.storeCurrent();
      line.quantity = item.quantity;
      line.shownPrice = -line.shownPrice;
      refreshTotals();
      receive_ = totalText();
      selectReceive();
      return;
    }
  }
  // Any other click switches to Options mode, so the next touched cell adds an option to the line;
  // a refused total returns before this.
  if (mode_ != ItemMode::Options) setMode(ItemMode::Options);
}

void SaleSession::deleteLine() {
  if (view_ || selected_ < 0) return;
  const SaleLine line = lines_[static_cast<size_t>(selected_)];
  if (!totalAllowed(linesSum() - line.quantity * line.price)) return;  // a return line
  const SaleItem item = lineRecord(line.item);
  Writable<Product> pc;
  Product& p = pc.at(line.product);
  // The stock gets back the line's stored quantity at its stored averagePrice before the SaleItem
  // is removed.
  stock::setStock(p, stock::cancelSaleLine(stock::stockOf(p), item.quantity, item.averagePrice));
  pc.storeCurrent();
  db_.removeRecord(&SaleItem::dbDescriptor, line.item);
  lines_.erase(lines_.begin() + selected_);
  // Deleting the last line selects the new last one, and deleting the only line leaves -1.
  if (selected_ >= static_cast<int>(lines_.size())) selected_ = static_cast<int>(lines_.size()) - 1;
  refreshTotals();
  receive_ = totalText();
  // Only the Main screen updates the pole display and resets the change here.
  if (kind_ == ScreenKind::Main) {
    showTotal();
    change_ = 0;
  }
}

void SaleSession::changeLine(double price, double quantity) {
  // Infinite or NaN values are refused before anything is read or written.
  if (view_ || selected_ < 0 || !std::isfinite(price) || !std::isfinite(quantity)) return;
  SaleLine& line = lines_[static_cast<size_t>(selected_)];
  const double amount = storedPrice(price) * static_cast<real4>(quantity);
  if (!totalAllowed(linesSum() - line.quantity * line.price + amount)) return;
  SaleItem item = lineRecord(line.item);
  // Stock moves only by the difference, and only when it is at least 0.000001: changing 2 to 5
  // sells 3 more, and 5 to 2 sells -3.
  if (std::fabs(quantity - item.quantity) >= 0.000001) {
    Writable<Product> pc;
    Product& p = pc.at(line.product);
    stock::setStock(p, stock::sell(stock::stockOf(p), quantity - item.quantity).stock);
    pc.storeCurrent();
  }
  price = shownAmount(price, decimals_);
  item.price = static_cast<real4>(price);
  item.quantity = static_cast<real4>(quantity);
  storeLine(line.item, item);
  line.price = item.price;
  line.quantity = item.quantity;
  line.shownPrice = price;
  const double keptCount = count_;
  refreshTotals();
  count_ = keptCount;  // the count column is not updated by this change
  receive_ = totalText();
}

// ---------------------------------------------------------------- discounts and coupon

bool SaleSession::readDiscount(int& percent) {
  const auto d = readWhole(discount_);
  if (!d || *d < 0 || *d > 100) {
    events_.message(kBadDiscount);
    return false;
  }
  percent = static_cast<int>(*d);
  return true;
}

// The bounds let checkout store trunc(coupon) as order.discountPrice: 127.5 passes and is stored
// as 127, while 128 is refused.
bool SaleSession::readCoupon(double& amount) {
  const auto c = readAmount(coupon_);
  if (!c || *c < -128 || *c >= 128) {
    events_.message(kBadCoupon);
    return false;
  }
  amount = *c;
  return true;
}

// Accepts 1 to 999; checkout wraps the following queue number back to 1 after 999.
bool SaleSession::readQueueNo(int& n) {
  const auto q = readWhole(queueNo_);
  if (!q || *q < 1 || *q > 999) {
    events_.message(kBadQueueNo);
    return false;
  }
  n = static_cast<int>(*q);
  return true;
}

// Every line is repriced from its current stored price. t counts tenths of a unit and is rounded
// to whole units (5 tenths up): 12.00 at 10% off gives 1200 × 90 / 1000 = 108, which becomes 110,
// so 11.0. All prices are worked out and their total checked before any is stored, so a refusal
// changes no line.
void SaleSession::repriceMain() {
  int percent = 0;
  if (!readDiscount(percent)) return;
  const long long p = 100 - percent;
  std::vector<double> prices;
  double sum = 0;
  for (const SaleLine& line : lines_) {
    // t = price x p x 0.01 x 10 cut toward zero, on the price's whole hundredths.
    long long t = divToward0(hundredths(line.price) * p, 1000);
    const long long r = t % 10;
    t = r > 4 ? t + 10 - r : t - r;
    prices.push_back(static_cast<double>(t) * 0.1);
    sum += line.quantity * storedPrice(prices.back());
  }
  if (!totalAllowed(sum)) return;  // rounded up to whole units
  for (size_t i = 0; i < lines_.size(); ++i) storeLinePrice(lines_[i], prices[i]);
  afterPriceChange(false);
  selectReceive();
}

// Works from the shown price in hundredths, rounded to tenths: 12.35 at 10% off gives 1235 × 90 /
// 100 = 1111, which becomes 1110, so 11.10.
double SaleSession::smallDiscountPrice(const SaleLine& line, int percent) const {
  // b = shown price x p x 0.01 in whole hundredths, cut toward zero, then to tenths (5 up).
  long long b = divToward0(hundredths(line.shownPrice) * (100 - percent), 100);
  const long long r = b % 10;
  b = r < 5 ? b - r : b - r + 10;
  return static_cast<double>(b) * 0.01;
}

void SaleSession::enterDiscount() {
  if (view_) return;
  // Both screens need a selected line, although on Main the discount then applies to every line.
  if (selected_ < 0) {
    events_.message(kNoDiscountLine);
    return;
  }
  if (kind_ == ScreenKind::Main) {
    repriceMain();
    return;
  }
  int percent = 0;
  if (!readDiscount(percent)) return;
  SaleLine& line = lines_[static_cast<size_t>(selected_)];
  const double price = smallDiscountPrice(line, percent);
  if (!totalAllowed(sumWithPrice(line, price))) return;  // rounded up to tenths
  storeLinePrice(line, price);
  afterPriceChange(false);
  selectReceive();
}

void SaleSession::discountButton(int percent) {
  if (view_) return;
  // The button's percent becomes the discount entry, so the entry shows it and readDiscount checks
  // it as if it were typed.
  discount_ = std::to_string(percent);
  enterDiscount();
}

void SaleSession::cancelLineDiscount() {
  if (view_ || selected_ < 0) return;
  SaleLine& line = lines_[static_cast<size_t>(selected_)];
  if (!totalAllowed(sumWithPrice(line, line.originalPrice))) return;
  // Restores the price the line was added with, whatever discounts or coupons came since.
  storeLinePrice(line, line.originalPrice);
  afterPriceChange(false);
}

void SaleSession::enterCoupon() {
  if (view_) return;
  if (selected_ < 0) {
    events_.message(kNoCouponLine);
    return;
  }
  double c = 0;
  if (!readCoupon(c)) return;
  SaleLine& line = lines_[static_cast<size_t>(selected_)];
  double price = line.price;
  // Sold lines, and every line on the Small screen, cannot go below 0: price 5 with coupon 8 gives
  // 0. A Main return line takes the coupon off without that floor.
  if (line.quantity > 0 || kind_ == ScreenKind::Small)
    price = c < price ? price - c : 0;
  else
    price -= c;
  if (!totalAllowed(sumWithPrice(line, price))) return;
  storeLinePrice(line, price);
  afterPriceChange(false);
  selectReceive();
}

void SaleSession::enterQueueNo() {
  int n = 0;
  // Only a valid number is written back, as plain digits; a refused entry stays as typed.
  if (readQueueNo(n)) queueNo_ = std::to_string(n);
}

// ---------------------------------------------------------------- customer

void SaleSession::enterCustomerNumber(const std::optional<std::string>& number) {
  // A blank or empty number looks nothing up and only puts the total back into the received entry.
  // A missing number (nullopt) counts as a wrong one.
  if (number && number->find_first_not_of(' ') == std::string::npos) {
    receive_ = totalText();
    selectReceive();
    return;
  }
  vexalCursor<Customer> c;
  if (number && c.selectByQuery(byTextNumber<Customer>(*number)) > 0) {
    applyCustomer(c.currentReference());
    receive_ = totalText();
    // A removed customer leaves focus on the customer number, and that focus is then kept instead
    // of moving to the received entry.
    if (focus_ != Focus::CustomerId) selectReceive();
  } else {
    events_.message(kBadCustomer);
    focus_ = Focus::CustomerId;
  }
}

void SaleSession::applyCustomer(dbReference<Customer> ref) {
  vexalCursor<Customer> c;
  if (c.moveToExisting(ref) == nullptr) return;
  const Customer cu = c.record;
  if (cu.removed) {
    events_.message("客戶編號 '" + text(cu.id) + "' 己被刪除, 不能銷售.");
    focus_ = Focus::CustomerId;
    return;
  }
  int percent = 0;
  if (cu.category.getOid() != 0) {
    vexalCursor<CustomerCategory> cc;
    if (cc.moveToExisting(cu.category) != nullptr) {
      // A category discount counts when the category has no expiry (expireDay 0) or the customer's
      // expiry date is after the start of today; otherwise the discount is 0.
      const bool valid = cc.record.expireDay == 0 || cu.expireDate.stamp > dbDateTime::startOfToday().stamp;
      if (valid) percent = cc.record.discount;
    }
  }
  showCustomer(ref.getOid(), cu);
  // The customer is shown before this check, so in view mode only the display changes.
  if (view_) return;  // a stored sale keeps its prices
  // The discount is set even when it is 0, and every line is then repriced with it: Main through
  // repriceMain on the last line, other screens through smallDiscountPrice.
  discount_ = std::to_string(percent);
  if (lines_.empty()) return;
  if (kind_ == ScreenKind::Main) {
    selected_ = static_cast<int>(lines_.size()) - 1;
    repriceMain();
  } else {
    std::vector<double> prices;
    double sum = 0;
    for (const SaleLine& line : lines_) {
      prices.push_back(smallDiscountPrice(line, percent));
      sum += line.quantity * storedPrice(prices.back());
    }
    if (!totalAllowed(sum)) return;  // rounded up to tenths
    for (size_t i = 0; i < lines_.size(); ++i) storeLinePrice(lines_[i], prices[i]);
    selected_ = static_cast<int>(lines_.size()) - 1;
    afterPriceChange(false);
    selectReceive();
  }
}

void SaleSession::showCustomer(oid_t id, const Customer& cu) {
  customer_.id = id;
  customer_.number = text(cu.id);
  customer_.name = text(cu.name);
  customer_.mark = cu.mark;
  customer_.telephone = text(cu.telephone);
  customer_.person = text(cu.person);
  customer_.fax = text(cu.fax);
  customer_.address.clear();
  // A newline goes before a part only once the text is non-empty, so empty leading parts leave no
  // blank line: "", "A", "", "B" gives "A\n\nB".
  for (const char* a : {cu.address1, cu.address2, cu.address3, cu.address4}) {
    if (!customer_.address.empty()) customer_.address += "\n";
    customer_.address += text(a);
  }
}

void SaleSession::clearCustomer() {
  customer_ = CustomerView{};
  // A viewed sale keeps its stored discount and coupon texts.
  if (view_) return;
  discount_ = "0";
  coupon_ = "0";
}

// ---------------------------------------------------------------- payment

void SaleSession::setCash(bool cash) {
  // Only the Main screen chooses; checkout treats every Small-screen sale as cash.
  if (kind_ == ScreenKind::Main) cash_ = cash;
}

void SaleSession::openDrawer() { events_.openDrawer(cashierPort_); }

bool SaleSession::receivedWithinLimit() {
  const qb::CheckedNumber typed = qb::checkNumber(receive_, kReceiveField, decimals_);
  // Only an amount too large for the stored field is refused here; unreadable text passes and
  // readAmount deals with it later.
  if (typed.fault != qb::TypedNumber::Fault::TooLarge) return true;
  events_.message(typed.refusal);
  receive_ = totalText();
  change_ = 0;
  selectReceive();
  return false;
}

void SaleSession::enterPayment() {
  if (view_) return;
  if (!receivedWithinLimit()) return;
  const auto r = readAmount(receive_);
  const double received = r.value_or(0);
  if (r) receive_ = amountText(received);
  // The difference is in hundredths and may be short by one: total 10.00 with 9.99 received gives
  // d = -1, accepted with a change of -0.01.
  const std::int64_t d = hundredths(shownAmount(received, decimals_)) - hundredths(total_);
  if (r && d >= -1) {
    change_ = shownAmount(static_cast<double>(d) / 100.0, decimals_);
    receiveSelected_ = false;
    // The drawer opens only when the sale has lines; lamp 4 shows the change on the pole display.
    if (!lines_.empty()) events_.openDrawer(cashierPort_);
    sendDisplay(changeText(), 4);
    focus_ = Focus::SaveButton;
  } else {
    events_.message(kPayTooLittle);
    receive_ = totalText();
    selectReceive();
  }
}

double SaleSession::takeReceived() {
  const auto typed = readAmount(receive_);
  // Unreadable text, or any amount below the total, becomes the total, so 9.99 against 10.00 is
  // stored as 10.00 with no change.
  double received = typed ? shownAmount(*typed, decimals_) : total_;
  if (hundredths(received) < hundredths(total_)) received = total_;
  receive_ = amountText(received);
  change_ = shownAmount(received - total_, decimals_);
  return received;
}

void SaleSession::setEntry(Entry e, const std::string& t) {
  switch (e) {
    // Text typed into the received entry ends its whole selection.
    case Entry::Receive: receive_ = t; receiveSelected_ = false; break;
    case Entry::Discount: discount_ = t; break;
    case Entry::Coupon: coupon_ = t; break;
    case Entry::QueueNo: queueNo_ = t; break;
    case Entry::Remark: remark_ = t; break;
  }
}

void SaleSession::setKeypadTarget(Entry e) {
  // The Small screen never points the keypad at the remark.
  if (kind_ == ScreenKind::Small && e == Entry::Remark) return;
  target_ = e;
}

void SaleSession::keypad(const std::string& key, std::optional<TextSelection> shown) {
  // entry() returns a const reference to one of this session's own string members, which this
  // non-const method may write through.
  std::string& t = const_cast<std::string&>(entry(target_));
  const std::string total = totalText();
  TextSelection selection =
      shown ? *shown : (target_ == Entry::Receive && receiveSelected_ ? TextSelection::Whole : TextSelection::None);
  // On Main, a wholly selected received text is cleared before the key applies, so the key starts
  // a fresh amount.
  if (kind_ == ScreenKind::Main && target_ == Entry::Receive && selection == TextSelection::Whole) {
    t.clear();
    selection = TextSelection::None;
  }
  receiveSelected_ = false;
  // "C" puts the total back into the received entry with no change, and "0" into any other entry.
  if (key == "C") {
    if (target_ == Entry::Receive) {
      t = total;
      change_ = 0;  // received as much as is due: no change
      if (kind_ == ScreenKind::Main) receiveSelected_ = true;
    } else {
      t = "0";
    }
    return;
  }
  if (key == "Enter") {
    switch (target_) {
      case Entry::Receive: enterPayment(); break;
      case Entry::Discount: enterDiscount(); break;
      case Entry::Coupon: enterCoupon(); break;
      default: break;
    }
    return;
  }
  // A note key replaces a received text equal to the total and is otherwise added only while below
  // the total. With total 35: "20" gives 20, a second "20" gives 40.00, and payment is then
  // entered because it covers the total.
  if ((key == "20" || key == "100") && target_ == Entry::Receive) {
    if (t == total) {
      t = key;
    } else {
      const double got = readAmount(t).value_or(0);
      if (hundredths(got) < hundredths(total_)) t = amountText(got + std::atof(key.c_str()));
    }
    if (hundredths(readAmount(t).value_or(0)) >= hundredths(total_)) enterPayment();
    return;
  }
  if (key == "-") {
    // "-" only flips the sign of a Main-screen coupon; anywhere else it does nothing.
    if (kind_ == ScreenKind::Main && target_ == Entry::Coupon) {
      const auto c = readAmount(t);
      if (c) t = amountText(-*c);
    }
    return;
  }
  // The first key after the total or "0" replaces it, and typing_ stays set until addLine clears
  // it. After that, Main replaces "0" or a selection and every other case appends.
  if (!typing_ && (t == total || t == "0")) {
    typing_ = true;
    t = key;
  } else if (kind_ == ScreenKind::Main && (t == "0" || selection != TextSelection::None)) {
    t = key;
  } else {
    t += key;
  }
}

// ---------------------------------------------------------------- end of a sale

namespace {
// The largest sale number: no number follows it.
constexpr int kLastSaleNumber = std::numeric_limits<std::int32_t>::max();
// The largest number is its own follower: 2147483647 gives 2147483647.
int followingNumber(int number) { return number < kLastSaleNumber ? number + 1 : kLastSaleNumber; }
}  // namespace

CheckoutResult SaleSession::checkout() {
  if (view_) return CheckoutResult::ViewClose;
  // Every refusal below returns before anything is written.
  if (number_ <= 0) {
    events_.message(kBadNumber);
    return CheckoutResult::Refused;
  }
  if (lines_.empty()) {
    events_.message(kNoLines);
    return CheckoutResult::Refused;
  }
  int percent = 0, queue = 0;
  double coupon = 0;
  if (!readDiscount(percent) || !readCoupon(coupon) || !readQueueNo(queue) || !receivedWithinLimit())
    return CheckoutResult::Refused;
  // The number went to another sale since it was chosen: the screen moves to the next free number
  // and puts focus on it; when none is free the sale is refused outright.
  if (numberTaken<SaleOrder>(number_)) {
    // Taken only by a sale stored since the screen took this number as free (or no number left).
    const std::optional<std::int32_t> freeNumber = firstFreeNumber<SaleOrder>(number_);
    numberLeft_ = freeNumber.has_value();
    if (!numberLeft_) {
      events_.message(kNoNumberLeft);
      return CheckoutResult::Refused;
    }
    events_.message(kNumberTaken);
    number_ = *freeNumber;
    focus_ = Focus::SaleNumber;
    return CheckoutResult::Refused;
  }
  transDate_ = dbDateTime::now();
  // A Small-screen sale always counts as cash.
  const bool cashSale = kind_ == ScreenKind::Small || cash_;
  const double received = takeReceived();

  // What the copies print: the sale as it is stored below, before its numbers move on.
  const std::optional<PrintedSale> toPrint = printReceipt_ ? std::optional<PrintedSale>(printedSale()) : std::nullopt;

  {
    Writable<Config> cc;
    // Without a Config record one is created, holding the total for a cash sale or 0 otherwise.
    if (cc.selectAll() > 0) {
      if (cashSale) cc.record.cash += total_;
      cc.storeCurrent();
    } else {
      Config c;
      c.cash = cashSale ? total_ : 0;
      insertRecord(c);
    }
  }

  SaleOrder order;
  order.id = number_;
  order.transDate = transDate_;
  order.customer = customerRef();
  order.employee = employee_;
  order.remark = remark_.c_str();
  order.discount = static_cast<int1>(percent);
  // readCoupon has already kept the coupon within what trunc can fit into the one-byte field.
  order.discountPrice = static_cast<int1>(std::trunc(coupon));
  order.receive = static_cast<real4>(received);
  order.isCash = cashSale;
  order.cancel = false;
  for (const SaleLine& l : lines_) order.saleItems.append(dbReference<SaleItem>(l.item));
  insertRecord(order);

  int nextNumber = followingNumber(number_);
  int nextQueue = queue + 1;
  if (nextQueue >= 1000) nextQueue = 1;
  {
    Writable<Setting> s;
    if (s.selectAll() > 0) {
      // The stored next number only moves forward: with soID 120 and this sale numbered 100, soID
      // stays 120 and the screen goes on from 120.
      if (s.record.soID <= number_) s.record.soID = nextNumber;
      s.record.queueNo = static_cast<int2>(nextQueue);
      s.storeCurrent();
      // Taken from the record whether or not it was raised, so a next number set higher in Setting
      // wins.
      nextNumber = s.record.soID;
    }
  }
  number_ = nextNumber;
  queueNo_ = std::to_string(nextQueue);

  if (customer_.id != 0) {
    Writable<Customer> c;
    Customer& cu = c.at(customer_.id);
    cu.mark += total_;
    c.storeCurrent();
  }
  // The options are written into the SaleItems only here; until checkout they live only in lines_.
  for (const SaleLine& l : lines_) {
    SaleItem item = lineRecord(l.item);
    item.option = l.option.c_str();
    storeLine(l.item, item);
  }
  db_.commit();

  // The sale is stored and counted: from here nothing escapes, and the sale always ends as stored
  // (the screen cleared, the next number taken), whatever fails on the way. The sale's own state
  // goes first, so that nothing told from here on (a rollback heard while a message waits) finds
  // the sale still on screen. Each step runs even when one before it failed; the first failure is
  // told once the rest has run. Only what ends the process goes through (SaleEvents::endsProcess).
  clearSale();
  std::exception_ptr failure;
  // Each step catches everything; exceptions that end the process are rethrown, and of the rest
  // only the first is kept for failedAfterStore.
  const auto step = [this, &failure](const std::function<void()>& work) {
    try {
      work();
    } catch (...) {
      if (events_.endsProcess(std::current_exception())) throw;
      if (!failure) failure = std::current_exception();
    }
  };

  // Its copies, which change nothing stored whatever becomes of them.
  bool printed = false;  // every copy of the sale came out whole
  if (toPrint) {
    // With a print count of 0 nothing prints and `printed` stays false. A copy that returns false
    // marks the sale as not printed but the remaining copies still run; a copy that throws stops
    // the loop.
    printed = printCount_ > 0;
    std::optional<std::string> thrown;  // what a copy that threw said
    for (int i = 0; i < printCount_; ++i) {
      try {
        if (!events_.print(*toPrint, 0, NamesCommit::ByCaller)) printed = false;
      } catch (const std::exception& e) {
        thrown = std::string(kPrintFailed) + e.what();
      } catch (...) {
        if (events_.endsProcess(std::current_exception())) throw;
        thrown = kPrintFailed;
      }
      if (thrown) {
        printed = false;
        break;
      }
    }
    // What the printing stored (a printer's place that followed its queue, the names a file stored
    // before names were kept took from the listing), kept at once; a commit that fails rolls back
    // no more than that. A write that failed midway in the printing fails this commit too.
    step([&] {
      if (db_.isModified() || db_.transactionFailed()) db_.commit();
    });
    step([&] { events_.printingDone(); });
    if (thrown) step([&] { events_.message(*thrown); });
  }

  step([&] { sendDisplay("0", 1); });
  step([&] { selectCategory(0); });
  if (kind_ == ScreenKind::Main && mode_ != ItemMode::Products) step([&] { setMode(ItemMode::Products); });
  // The following free number is looked up from the new number_; numberLeft_ then chooses the
  // closing message below.
  step([&] {
    const std::optional<std::int32_t> following = firstFreeNumber<SaleOrder>(number_);
    numberLeft_ = following.has_value();
    if (numberLeft_) number_ = *following;
  });
  // What a failure left pending is none of the sale's: dropped, so that the next sale's commit
  // neither carries it nor fails for it.
  step([&] {
    if (db_.transactionFailed() || (failure && db_.isModified())) db_.rollback();
  });
  if (failure) step([&] { events_.failedAfterStore(failure); });
  // The message says whether every copy came out whole.
  if (!numberLeft_) step([&] { events_.message(printed ? kStoredPrintedNoNumberLeft : kStoredNoNumberLeft); });
  return CheckoutResult::Stored;
}

bool SaleSession::betweenSales() {
  if (lines_.empty()) return true;
  events_.message(kNotBetweenSales);
  return false;
}

void SaleSession::cancelSale() {
  // The rollback removes the inserted SaleItems and their stock changes together with the lines on
  // screen.
  db_.rollback();
  resetSale();
}

void SaleSession::close(bool keep) {
  // With keep set the transaction is left as it is, so its pending writes remain for the caller.
  if (!keep) db_.rollback();
  sendDisplay("0", 1);
}

void SaleSession::rolledBack() {
  bool gone = false;
  // A line whose SaleItem row is gone, or a customer no longer in its table, shows that a rollback
  // reached this sale. Outside view mode any line at all counts, since its record was pending in
  // the transaction that rolled back.
  for (const SaleLine& l : lines_) {
    vexalCursor<SaleItem> c;
    if (!c.rowInBounds(l.item)) gone = true;
  }
  if (customer_.id != 0) {
    vexalCursor<Customer> c;
    if (!c.belongsToTable(customer_.id)) gone = true;
  }
  if (!gone && !view_) gone = !lines_.empty();
  if (!gone) return;
  // A viewed sale only loses its lines and customer and stays in view mode; a sale being entered
  // is reset in full.
  if (view_) {
    lines_.clear();
    customer_ = {};
  } else {
    resetSale();
  }
  events_.message(rolledBackMessage());
}

void SaleSession::resetSale() {
  clearSale();
  sendDisplay("0", 1);
  selectCategory(0);
}

// Keeps number_, queueNo_, view_, mode_ and the categories; cash_ goes back to true for the next
// sale.
void SaleSession::clearSale() {
  remark_.clear();
  total_ = count_ = change_ = 0;
  receive_ = "0";
  lines_.clear();
  selected_ = -1;
  customer_ = CustomerView{};
  discount_ = "0";
  coupon_ = "0";
  target_ = Entry::Receive;
  receiveSelected_ = false;
  cash_ = true;
}

bool SaleSession::canPrint() {
  if (!lines_.empty()) return true;
  events_.message(kNothingToPrint);
  return false;
}

PrintedSale SaleSession::printedSale() const {
  PrintedSale s;
  for (const SaleLine& l : lines_) {
    const ShownUnits u = shownUnits(l);
    // Prices and counts come from shownUnits, so a return line prints a negative price with a
    // positive count.
    s.lines.push_back({l.item, l.productId, l.productName, amountText(u.price), l.option, l.printer, u.count, l.quantity});
  }
  s.number = std::to_string(number_);
  s.queueNo = queueNo_;
  s.reprint = view_;  // a stored sale keeps no queue number: the screen's is the next sale's
  s.total = totalText();
  s.receive = receive_;
  s.change = changeText();
  s.discount = discount_;
  s.coupon = coupon_;
  // Only the Main screen prints the remark.
  s.remark = kind_ == ScreenKind::Main ? remark_ : std::string();
  s.customerName = customer_.name;
  // The employee's name is read only when the reference is set and the record can still be found.
  if (employee_.getOid() != 0) {
    vexalCursor<Employee> e;
    if (e.moveToExisting(employee_) != nullptr) s.employeeName = text(e.record.name);
  }
  s.transDate = transDate_;
  s.cancelled = viewCancelled_;
  s.small = kind_ == ScreenKind::Small;
  return s;
}

ReceiptSale receiptSaleOf(const PrintedSale& sale) {
  ReceiptSale r;
  for (const PrintedSale::Line& l : sale.lines)
    r.lines.push_back({l.productId, l.productName, l.price, l.option, l.printer, l.count, l.quantity});
  r.saleNumber = sale.number;
  r.queueNo = sale.queueNo;
  r.reprint = sale.reprint;
  r.transDate = sale.transDate.stamp;
  r.cancelled = sale.cancelled;
  r.total = sale.total;
  r.received = sale.receive;
  r.change = sale.change;
  r.employee = sale.employeeName;
  r.customer = sale.customerName;
  r.discount = sale.discount;
  r.coupon = sale.coupon;
  r.remark = sale.remark;
  return r;
}

// ---------------------------------------------------------------- view mode

void SaleSession::loadSaleOrder(oid_t orderId) {
  // View mode lasts for the rest of the session, since clearSale and resetSale leave view_ as it
  // is. Every stored line is read through lineRecord, which stops through dbCheckFailed when a row
  // is missing.
  view_ = true;
  viewedOrder_ = orderId;
  const SaleOrder o = readRecord<SaleOrder>(orderId);
  number_ = o.id;
  transDate_ = o.transDate;
  remark_ = text(o.remark);
  viewCancelled_ = o.cancel;
  cash_ = o.isCash;
  employee_ = o.employee;
  std::vector<oid_t> items;
  for (size_t i = 0; i < o.saleItems.length(); ++i) items.push_back(o.saleItems[i].getOid());
  const double received = o.receive;
  const int1 discount = o.discount, coupon = o.discountPrice;
  const oid_t customer = o.customer.getOid();
  lines_.clear();
  for (oid_t id : items) {
    const SaleItem it = lineRecord(id);
    SaleLine l;
    l.item = id;
    l.product = it.product.getOid();
    l.quantity = it.quantity;
    l.price = it.price;
    // shownPrice and originalPrice hold the line's amount (quantity × price), not its unit price.
    l.shownPrice = l.originalPrice = shownAmount(static_cast<double>(it.quantity) * it.price, decimals_);
    l.option = text(it.option);
    vexalCursor<Product> p;
    // A line whose product is gone keeps an empty number and name and printer 0.
    if (p.moveToExisting(it.product) != nullptr) {
      l.productId = text(p.record.id);
      l.productName = text(p.record.name);
      l.printer = p.record.printer;
      const oid_t unit = p.record.unit.getOid();
      vexalCursor<Unit> u;
      if (unit != 0 && u.moveToExisting(dbReference<Unit>(unit)) != nullptr) l.unitName = text(u.record.name);
    }
    lines_.push_back(std::move(l));
  }
  refreshTotals();
  receive_ = amountText(received);
  // Received amount and change come from the stored receive; the stored discount and coupon are
  // shown as their numbers.
  change_ = shownAmount(received - total_, decimals_);
  discount_ = std::to_string(discount);
  coupon_ = std::to_string(coupon);
  // The customer as stored, whatever became of them since (a customer marked removed later
  // stays on their sales): only a choice the user makes moves the sale to another one.
  customer_ = CustomerView{};
  // The stored customer id is kept even when the record is gone; its fields fill in only when it
  // can be found.
  customer_.id = customer;
  if (customer != 0) {
    vexalCursor<Customer> c;
    if (c.moveToExisting(dbReference<Customer>(customer)) != nullptr) showCustomer(customer, c.record);
  }
  selected_ = -1;
}

}  // namespace qb::sale
