#pragma once
// Customers and suppliers with their categories: the record work of their editors and lists.
//
// Both kinds follow one scheme (T = Customer or Supplier, C = its category type):
// - a category's next number grows by 1 after each partner inserted with that category, whatever
//   number it got (the automatic number itself: model/categories.h);
// - partner numbers are unique, looked up with the typed text bound as a value;
// - a partner is deleted only while no order (sale orders of a customer, purchase orders of a
//   supplier, cancelled ones included) refers to it (its categories: model/categories.h).
// Lists filter by category reference and by number and name fragments bound as LIKE patterns.
// Nothing here commits.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine286/reference.h"
#include "model/customer.h"
#include "model/customer_category.h"
#include "model/supplier.h"
#include "model/supplier_category.h"

namespace purchasing {

template <class C>
struct CategoryRow {
  dbReference<C> ref;
  std::string name;
  std::string initString;
  std::int32_t count = 0;
  int discount = 0;   // customer categories
  int expireDay = 0;  // customer categories
};

// Every category of the table in the order of a selection of all of them.
template <class C>
std::vector<CategoryRow<C>> categoryRows();

// A partner of T has exactly this number, and it is not `current`, the number the changed partner
// holds already (none for a new partner): a partner may keep its own number, even one another
// partner holds too.
template <class T>
bool numberTaken(const std::string& number, std::optional<std::string_view> current = std::nullopt);

// The partner with exactly this number, or a null reference.
template <class T>
dbReference<T> partnerByNumber(const std::string& number);

// Adds 1 to the category's next number (not beyond the int4 limit).
template <class C>
void raiseCount(const dbReference<C>& category);

// Inserts a new partner as its editor left it; its category's next number grows by 1.
template <class T>
dbReference<T> insertPartner(const T& partner);

// Stores the changed values into the partner. False (nothing written) when it no longer exists.
template <class T>
bool updatePartner(const dbReference<T>& partner, const T& changed);

// True when the order table holds an order of the partner (cancelled ones included).
bool customerHasSales(const dbReference<Customer>& customer);
bool supplierHasOrders(const dbReference<Supplier>& supplier);

template <class T>
void removeRecord(const dbReference<T>& ref);

struct PartnerRow {
  std::uint32_t oid = 0;
  std::string category;
  std::string id;
  std::string name;
  std::string person;
  std::string telephone;
  std::string email;
  double mark = 0;  // customers
};

// The partners of the category (all with a null one) whose number and name contain the
// fragments (an empty fragment matches everything), in stored order.
template <class T, class C>
std::vector<PartnerRow> partnerRows(const dbReference<C>& category, const std::string& idFragment,
                                    const std::string& nameFragment);

// The first and last order dates of a partner: the customer's sales that are not cancelled, all
// of the supplier's purchase orders.
struct OrderPeriod {
  std::int32_t first = -1;
  std::int32_t last = -1;
};
std::optional<OrderPeriod> customerSalesPeriod(const dbReference<Customer>& customer);
std::optional<OrderPeriod> supplierOrdersPeriod(const dbReference<Supplier>& supplier);

// The cells the customer export adds after the grid's: the expiry date (only when the category's
// membership expires; in the short date format), the four address lines joined, the remark.
struct CustomerExtras {
  std::string expiry;
  std::string address;
  std::string remark;
};
CustomerExtras customerExtras(const dbReference<Customer>& customer);

}  // namespace purchasing
