#pragma once
// The stored sales as the sale-order list shows them, and what the list does to one: cancel,
// un-cancel and the correction of its customer, employee and remark.
//
// Listing. The sales of a period (both ends included) newest first, narrowed by the typed
// filters: the sale number (a whole number, bound as one, blanks around it ignored: any other
// text lists nothing), the customer number (bound text; sales without a customer never match),
// a remark containing the typed text (a bound LIKE pattern whose own "%" and "_" match
// themselves) and the state (all, not cancelled, cancelled). Each sale's totals are plain sums over its lines: quantity, and
// quantity x price, without the sale's discount or coupon. A sale with a line that can no longer
// be read is listed with the lines that can, marked in its number column, and reported; listing
// never changes or removes anything.
//
// Cancel and un-cancel. Cancelling puts every line's goods back into stock at the line's own cost
// (the product's purchase price when the stock ends at zero), lowers the customer's spending
// (`mark`) by the sale's total but not below 0 and, for a cash sale, the cash on hand (`cash` of
// Config) by the total; un-cancelling takes the goods out again at the same cost (no stock check:
// the stock may go below zero), raises `mark` by the whole total and, for a cash sale, the cash.
// Stock and cost follow model/stock_cost.h. Nothing here commits; a product, line or Config
// that cannot be reached throws SaleOrderFailure part-way and the caller rolls back.
//
// Texts handed in are code page 950; table cells are UTF-8 (common/grid_table.h).

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/grid_table.h"
#include "engine286/date_time.h"
#include "engine286/reference.h"

struct Customer;
struct Employee;
struct SaleOrder;

namespace qb::sale {

enum class SaleOrderState { All = 0, NotCancelled = 1, Cancelled = 2 };

struct SaleOrderFilter {
  dbDateTime from, to;   // both included
  std::string number;    // the sale number as typed; empty or blank: any
  std::string customer;  // the customer number; empty: any
  std::string remark;    // a part of the remark; empty: any
  SaleOrderState state = SaleOrderState::All;
};

// The columns of the list (the record id of a row is its SaleOrder).
enum SaleOrderColumn { colDate, colNumber, colCustomer, colEmployee, colQuantity, colAmount, colCancelled };

struct SaleOrderList {
  qb::GridTable table;
  std::vector<std::int32_t> damaged;  // numbers of the sales with a line that cannot be read
};

// The list's table with its titles; `widths` (when it has 7 entries) replaces the design widths.
qb::GridTable saleOrderTable(const std::vector<int>& widths = {});

// Fills the rows of `table` (its columns stay) from the records.
std::vector<std::int32_t> fillSaleOrders(const SaleOrderFilter& filter, qb::GridTable& table);

// The text added to the number of a sale whose lines cannot all be read.
inline constexpr const char* kDamagedMark = " (!)";

// The message naming those sales (UTF-8).
std::string damagedMessage(const std::vector<std::int32_t>& numbers);

// A sale's cells as the list shows them.
std::string customerCell(const dbReference<Customer>& customer);
std::string employeeCell(const dbReference<Employee>& employee);

struct SaleOrderFacts {
  bool found = false;
  std::int32_t number = 0;
  bool cancelled = false;
  bool isCash = false;
  dbReference<Customer> customer;
  dbReference<Employee> employee;
  double total = 0;  // sum of quantity x price over the lines that can be read
};
SaleOrderFacts saleOrderFacts(const dbReference<SaleOrder>& order);

class SaleOrderFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;  // UTF-8 text for the user
};

// Cancels (`cancel` true) or un-cancels the sale with every effect described above; false when the
// sale does not exist or is already in that state (nothing changes). Throws SaleOrderFailure.
bool setSaleOrderCancelled(const dbReference<SaleOrder>& order, bool cancel);

// The correction made in the sale screen's view mode: a new customer takes the sale's total from
// the old customer's `mark` to the new one's; the employee and remark (code page 950) are set.
// False when the sale no longer exists.
bool correctSaleOrder(const dbReference<SaleOrder>& order, const dbReference<Customer>& customer,
                      const dbReference<Employee>& employee, const std::string& remark);

}  // namespace qb::sale
