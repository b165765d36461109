#pragma once
// SaleSession: one sale on a sale screen, from the first line to checkout or cancel, and the
// screen's state between sales. The windows (sale/window/) are views over it.
//
// One sale is one database transaction: the opener commits before the screen shows; every line,
// stock and cost change, price change and a customer added at the counter is written at once;
// checkout commits, cancel rolls back. Records are read and written through typed cursors, and
// every looked-up text (a customer number) is a bound parameter. Item and category cells carry
// the object id of the record they list, so a name shared by two records never sells the other.
//
// Amounts are numbers kept as the screen shows them (rounded to `decimals` at each step); the
// total is always the sum of the lines' quantity x price, so what checkout adds to the cash on
// hand and to the customer's spending matches the stored lines. Amounts compare in whole
// hundredths. Texts of records are code page 950 bytes; messages are UTF-8.
//
// The 800x600 screen is the `Small` kind of the same session: every sale is a cash sale, a new
// line is not selected, a click on a line only switches to options, the discount reprices the
// selected line to tenths, deleting a line leaves the pole display and the change alone, its
// keypad has its own rules, and "改" changes a line's price and quantity.
//
// Entries refuse bad numbers with a message before anything changes: discount 0-100, coupon
// -128..127, queue number 1-999, a received amount within the amounts' limit (99,999.99 with two
// decimals; also at checkout, which then stores nothing). The total stays within that limit too,
// since the received amount takes it: a product, package, option, price, discount, coupon,
// quantity, return or deleted line that would take it beyond is refused with a message naming the
// limit before anything changes (one that brings the total nearer zero never is). A sale shown in
// view mode (a stored order) changes no stored line, stock or price: only its customer and remark
// are corrected.

#include <exception>
#include <functional>
#include <map>
#include <utility>
#include <optional>
#include <string>
#include <vector>

#include "engine286/date_time.h"
#include "engine286/reference.h"
#include "engine286/types.h"
#include "model/stored_printers.h"
#include "sale/receipt_sale.h"

class dbDatabase;
struct Employee;
struct Customer;
struct SaleItem;

namespace qb::sale {

enum class ScreenKind { Main, Small };
enum class ItemMode { Products, Packages, Options };
enum class Entry { Receive, Discount, Coupon, QueueNo, Remark };
enum class TextSelection { None, Part, Whole };
// Where the screen should put the focus after an action.
enum class Focus { None, Receive, SaveButton, CustomerId, SaleNumber };

// A cell of the category or item grids: the name shown and the record it lists.
struct Cell {
  std::string name;
  oid_t id = 0;
  bool clearOptions = false;  // the "清除選項" cell of the option mode
};

// One sale line (one row of the item list).
struct SaleLine {
  oid_t item = 0;  // its SaleItem
  oid_t product = 0;
  std::string productId, productName, unitName;
  double quantity = 0;
  double price = 0;          // the SaleItem's unit price
  double shownPrice = 0;     // the price column (negative on a return line)
  double originalPrice = 0;  // the price the line had when added (a line amount in view mode)
  std::string option;        // the option names joined by ","
  int printer = 0;           // the product's ticket printer: 0 cashier, 1 kitchen, 2 bar
};

// What a receipt or ticket print needs of the sale on screen, as shown. A stored sale being
// viewed is a reprint (`reprint`), which prints no queue text: its number was not stored with the
// sale, and the one the screen shows (`queueNo`) is the next sale's.
struct PrintedSale {
  struct Line {
    oid_t item = 0;
    std::string productId, productName;
    std::string price;  // the unit price as the list shows it
    std::string option;
    int printer = 0;
    double count = 1;     // how many of `price` the line holds
    double quantity = 1;  // the line's quantity
  };
  std::vector<Line> lines;
  std::string number, queueNo, total, receive, change, discount, coupon, remark;
  std::string employeeName, customerName;  // code page 950
  dbDateTime transDate;
  bool cancelled = false;
  bool reprint = false;
  bool small = false;
};

// The sale as the receipt composer takes it (sale/receipt_sale.h), and the screen's print-out.
ReceiptSale receiptSaleOf(const PrintedSale& sale);
inline ReceiptVariant receiptVariantOf(const PrintedSale& sale) {
  return sale.small ? ReceiptVariant::Screen800 : ReceiptVariant::Main;
}

// What the session asks of its screen and devices.
class SaleEvents {
 public:
  virtual ~SaleEvents() = default;
  virtual void message(const std::string& utf8) = 0;
  virtual void openDrawer(int port) = 0;
  virtual void poleDisplay(int port, const std::string& text, int lamp) = 0;
  // Prints the receipt and tickets of the sale (mode 0 both, 1 receipt, 2 tickets); may throw.
  // Gives true when some job went out and every one did; a failure the printing told itself, or
  // nothing to print, gives false. `stored` says who commits what the printing stores of the
  // printers (model/stored_printers.h): a checkout passes NamesCommit::ByCaller and commits it.
  virtual bool print(const PrintedSale& sale, int mode, NamesCommit stored) = 0;
  // After a checkout's copies went out: the screen tells what the printing left out.
  virtual void printingDone() {}
  // Something after a checkout's commit failed (keeping a printer's place, telling the printing's
  // outcome, clearing the screen, finding the next number): the sale is stored and has ended. Says
  // so and what failed; by default as a message: storedThenFailedMessage() and the error's text.
  virtual void failedAfterStore(std::exception_ptr error);
  // Whether `error` ends the process (a scripted exit): it is let through wherever other errors
  // are caught and told. None does by default.
  virtual bool endsProcess(std::exception_ptr error) const {
    (void)error;
    return false;
  }
};

enum class CheckoutResult { Stored, Refused, ViewClose };

// Sale numbers are whole int4 values up to 2147483647; after the sale of that number no number
// follows (the settings keep it as the next one). A new sale can be numbered from `number` (the
// next sale number of the settings) on when some number from it up to 2147483647 is no stored
// sale's. When none is left, the screen says so and sells nothing until the owner sets another
// next number in the settings.
bool saleNumberLeft(int number);
// Why no new sale can start from `number` (UTF-8, saying what the owner does about it), nullptr
// when one can: a number below 1, which checkout never takes, or no number left.
const char* newSaleNumberRefusal(int number);

// The number a new sale screen opens on, for the settings' next sale number `next`: the first
// number from it that no stored sale has (one lookup when `next` is free, else one walk over the
// sale numbers), so that a sale keyed in is not refused for its number. `refusal` is
// newSaleNumberRefusal(next), `number` then being `next`.
struct NewSaleNumber {
  int number = 0;
  const char* refusal = nullptr;
};
NewSaleNumber newSaleNumber(int next);

class SaleSession {
 public:
  // Reads the settings, opens on the first number from `saleNumber` on that no stored sale has
  // (saleNumber(); one lookup when `saleNumber` is free, as newSaleNumber() gives it; a number
  // below 1 stays, for checkout to refuse) and finds whether there is one (numberLeft()), sends
  // "0" to the pole display and fills the category grid. `decimals` is the number of decimals of
  // amounts (0 to 2).
  SaleSession(dbDatabase& db, SaleEvents& events, ScreenKind kind, dbReference<Employee> employee, int saleNumber,
              int decimals = 2);

  // ---- what the screen shows
  ScreenKind kind() const { return kind_; }
  bool viewMode() const { return view_; }
  const std::vector<SaleLine>& lines() const { return lines_; }
  int selected() const { return selected_; }  // index into lines(), -1 none
  double total() const { return total_; }
  double totalCount() const { return count_; }
  double change() const { return change_; }
  std::string totalText() const;
  std::string changeText() const;
  std::string countText() const;
  std::string amountText(double value) const;
  // A line as the list and the receipt count it: the unit price as shown and how many of it the
  // line holds (price x count = the line's quantity x price). A return line shows its price
  // negated and so counts its quantity negated; a stored sale (view mode) shows line amounts in
  // the price column, and counts the quantity of its stored unit price.
  struct ShownUnits {
    double price = 0;
    double count = 1;
  };
  ShownUnits shownUnits(const SaleLine& line) const;
  // The product name as the list shows it: after the count and "X " when that is not 1 ("2X 漢堡"),
  // so that a long name cut by its column never takes the count with it.
  std::string shownName(const SaleLine& line) const;
  const std::string& entry(Entry e) const;
  int saleNumber() const { return number_; }
  bool isCash() const { return cash_; }
  ItemMode mode() const { return mode_; }
  Entry keypadTarget() const { return target_; }
  bool typing() const { return typing_; }
  Focus takeFocus();  // the focus the last action asked for (then None)
  bool receiveSelected() const { return receiveSelected_; }
  dbDateTime transDate() const { return transDate_; }

  // Settings read at construction.
  int cashierPort() const { return cashierPort_; }
  int displayPort() const { return displayPort_; }
  int printCount() const { return printCount_; }
  bool printReceipt() const { return printReceipt_; }
  int priceDisplay() const { return priceDisplay_; }
  const std::string& productIdCaption() const { return productIdCaption_; }
  const std::string& productUnitCaption() const { return productUnitCaption_; }

  // The customer of the sale and its fields as shown (code page 950 texts).
  struct CustomerView {
    oid_t id = 0;
    std::string number, name, telephone, person, fax, address;  // address: four lines joined by "\n"
    double mark = 0;
  };
  const CustomerView& customer() const { return customer_; }
  dbReference<Employee> employee() const { return employee_; }
  dbReference<Customer> customerRef() const;

  // ---- grids
  const std::vector<Cell>& categories() const { return categories_; }
  int selectedCategory() const { return category_; }
  const std::vector<Cell>& hotItems() const { return hot_; }
  const std::vector<Cell>& coldItems() const { return cold_; }
  void setMode(ItemMode mode);
  void selectCategory(int index);

  // ---- lines
  // A touch on an item cell: a product line, the lines of a package, or an option for the
  // selected line (by mode).
  void touchItem(const Cell& cell);
  void selectLine(int index);
  // A click on a line: on the price column with returns allowed it turns the line over
  // (main screen); otherwise the screen goes to option mode.
  void clickLine(int index, int column);
  void deleteLine();  // "減"
  // "改" (800x600): the selected line's price and quantity.
  void changeLine(double price, double quantity);

  // ---- discounts, coupon, customer, payment
  void setEntry(Entry e, const std::string& text);
  void setKeypadTarget(Entry e);
  void enterDiscount();
  void discountButton(int percent);  // "八折" 20, "八五折" 15, "九折" 10
  void cancelLineDiscount();         // "取消折扣贈卷"
  void enterCoupon();
  void enterQueueNo();
  // The typed number as code page 950; nothing for a typed number with a character no stored
  // number holds, which no customer has.
  void enterCustomerNumber(const std::optional<std::string>& number);
  // Makes a newly chosen customer the sale's; a removed one is refused with a message. A stored
  // sale (view mode) keeps its prices and shows the customer it was stored with as it is.
  void applyCustomer(dbReference<Customer> customer);
  void clearCustomer();  // the customer picker cancelled
  void enterPayment();
  void setCash(bool cash);
  void openDrawer();
  // A keypad key on the keypad target. `selection` is how much of the target's text is selected
  // on screen; without it, the received amount counts as wholly selected after the session
  // selected it.
  void keypad(const std::string& key, std::optional<TextSelection> selection = std::nullopt);

  // ---- end of a sale
  // Stores the sale under saleNumber() and commits, then prints the receipt copies of the sale as
  // it was stored (its number, queue number, date, lines and amounts): a paid sale is never lost
  // to a print that hangs or fails, and a failed print changes nothing stored. After the copies,
  // printingDone() comes before any message of the session's own (a copy that threw, the last
  // number). A stored printer's place that the printing moved to follow its queue is committed
  // too. Once the sale is committed nothing escapes but what ends the process: a failure of what
  // follows (the commit of what the printing stored, the telling, clearing the screen and the
  // display, the next number) leaves the sale stored and ended, and is told by failedAfterStore()
  // once the rest has run, before the last-number message. The number is checked once, by one lookup:
  // the screen opened on a free one and only a sale stored meanwhile takes it; a number taken so
  // is refused with its message and the screen's number moves to the next free one. After a
  // stored sale the number is the first free one from the next one of the settings; when no
  // number is left for another sale, checkout says first that this sale was stored (and printed,
  // when every copy printed whole), then that no number is left and what the owner does about it, and
  // numberLeft() turns false. A received amount typed without Enter is taken first as Enter
  // shows it (the total when it is short or no number), so the receipt prints the received
  // amount and change the stored sale gives.
  CheckoutResult checkout();
  // Whether a sale can still be numbered from saleNumber() on (saleNumberLeft()).
  bool numberLeft() const { return numberLeft_; }
  // True when F5 / F7 may run (no line on screen); otherwise says why.
  bool betweenSales();
  // Rolls the sale back (after "取消此單?" Yes) and clears the screen.
  void cancelSale();
  // Closing: rolls back unless `keep` (a view-mode checkout), sends "0" to the display.
  void close(bool keep);
  // The transaction was rolled back by somebody else: clears the screen and says so when
  // anything of the sale was gone.
  void rolledBack();
  void resetSale();
  PrintedSale printedSale() const;
  // The sale on screen for manual printing: false (with the message) without lines.
  bool canPrint();

  // ---- view mode: a stored sale shown for correcting its customer and remark
  void loadSaleOrder(oid_t order);
  oid_t viewedOrder() const { return viewedOrder_; }

  // The message shown after a rollback cleared the sale.
  static const char* rolledBackMessage();
  // The start of the message that a failure after a checkout's commit is told with.
  static const char* storedThenFailedMessage();

 private:
  // The sale's own state back to an empty sale (what resetSale() does before the pole display and
  // the category grid, which can fail).
  void clearSale();
  void addLine(oid_t product, double price, double quantity);
  void refreshTotals();
  // The lines' quantity x price added up, which the total shows.
  double linesSum() const;
  // A unit price as a line stores it (shown, then real4).
  double storedPrice(double price) const;
  // linesSum() with `line` at `price`.
  double sumWithPrice(const SaleLine& line, double price) const;
  // False after saying so when lines adding up to `sum` would total beyond the amounts' limit,
  // further from zero than the total now: the change is then not made.
  bool totalAllowed(double sum);
  void lineChanged(int index);  // refresh totals after a price change
  void storeLinePrice(SaleLine& line, double price);
  void repriceMain();
  // The 800x600 screen's discount of a line: its shown price less `percent`, to tenths.
  double smallDiscountPrice(const SaleLine& line, int percent) const;
  void afterPriceChange(bool display);
  void showTotal();
  void sendDisplay(const std::string& text, int lamp);
  void selectReceive();
  bool readDiscount(int& percent);
  bool readCoupon(double& amount);
  bool readQueueNo(int& n);
  // False after saying so (the received amount back to the total, no change) when the received
  // amount is a number beyond the amounts' limit (common/typed_number.h).
  bool receivedWithinLimit();
  // The received amount as checkout stores it: the typed one as shown (the total when it is no
  // number or less), shown with its change for the receipt, as Enter would have shown it.
  double takeReceived();
  void fillCategories();
  void applyPayment();
  void showCustomer(oid_t id, const Customer& record);
  SaleItem lineRecord(oid_t id);
  void storeLine(oid_t id, const SaleItem& item);

  dbDatabase& db_;
  SaleEvents& events_;
  ScreenKind kind_;
  int decimals_;
  dbReference<Employee> employee_;
  int number_;
  bool numberLeft_ = true;
  bool view_ = false;
  oid_t viewedOrder_ = 0;
  bool viewCancelled_ = false;

  int cashierPort_ = 0, displayPort_ = 0, priceDisplay_ = 0, printCount_ = 0;
  bool allowNegative_ = false, printReceipt_ = false;
  std::string productIdCaption_, productUnitCaption_;

  std::vector<SaleLine> lines_;
  int selected_ = -1;
  double total_ = 0, count_ = 0, change_ = 0;
  std::string receive_ = "0", discount_ = "0", coupon_ = "0", queueNo_ = "1", remark_;
  bool cash_ = true;
  ItemMode mode_ = ItemMode::Products;
  Entry target_ = Entry::Receive;
  bool typing_ = false;
  bool receiveSelected_ = false;
  Focus focus_ = Focus::None;
  dbDateTime transDate_;
  CustomerView customer_;

  std::vector<Cell> categories_, hot_, cold_;
  int category_ = 0;
  // The item cells of each category already listed: the catalogue cannot change while a sale
  // screen is open (its windows are modal), so a category is read once per screen.
  std::map<std::pair<int, oid_t>, std::pair<std::vector<Cell>, std::vector<Cell>>> listed_;
};

}  // namespace qb::sale
