/*
 * Does the record work for customers and suppliers through templates over the partner type T and
 * its category type C, explicitly instantiated at the end for the two pairs. Overloads such as
 * fillExtras and markOf cover the fields only customers or customer categories have. Lists build a
 * query from the category and the fragments and read each partner's category name through a second
 * cursor. insertPartner raises the category's count, and the order checks and periods query the
 * sale and purchase order tables by partner reference.
 */
#include "purchasing/partners.h"

#include <limits>

#include "engine286/date_time.h"
#include "engine286/insert_record.h"
#include "engine286/query.h"
#include "model/date_conversion.h"
#include "model/number_lookup.h"
#include "model/purchase_order.h"
#include "model/sale_order.h"
#include "model/vexal_cursor.h"

namespace purchasing {

namespace {

// Only customer categories carry a discount and an expiry day, so the supplier overload fills
// nothing.
void fillExtras(CategoryRow<CustomerCategory>& r, const CustomerCategory& c) {
  r.discount = c.discount;
  r.expireDay = c.expireDay;
}
void fillExtras(CategoryRow<SupplierCategory>&, const SupplierCategory&) {}

double markOf(const Customer& c) { return c.mark; }
// Suppliers have no spending, so their rows show 0.
double markOf(const Supplier&) { return 0; }

template <class T>
int selectByNumber(vexalCursor<T>& c, const std::string& number) {
  return c.selectByQuery(byTextNumber<T>(number));
}

// The first and last dates of the orders the query selects, ascending by date.
template <class O>
std::optional<OrderPeriod> period(dbQuery& q) {
  // The ordering must be appended last, after the caller's filter, so that the first and last
  // records of the cursor are the earliest and latest dates.
  q.appendText(" order by transDate.stamp");
  vexalCursor<O> c;
  if (c.selectByQuery(q) == 0) return std::nullopt;
  OrderPeriod p;
  c.first();
  c.fetchCurrent();
  p.first = c.record.transDate.stamp;
  c.last();
  c.fetchCurrent();
  p.last = c.record.transDate.stamp;
  return p;
}

}  // namespace

template <class C>
std::vector<CategoryRow<C>> categoryRows() {
  std::vector<CategoryRow<C>> rows;
  vexalCursor<C> c;
  if (c.selectAll() > 0) {
    do {
      c.fetchCurrent();
      CategoryRow<C> r;
      r.ref = c.currentReference();
      r.name = c.record.name;
      r.initString = c.record.initString;
      r.count = c.record.count;
      fillExtras(r, c.record);
      rows.push_back(std::move(r));
    } while (c.next());
  }
  return rows;
}

template <class T>
bool numberTaken(const std::string& number, std::optional<std::string_view> current) {
  // A partner that keeps its own number is never reported as taken, and no query runs in that
  // case.
  if (current && number == *current) return false;
  vexalCursor<T> c;
  return selectByNumber(c, number) > 0;
}

template <class T>
dbReference<T> partnerByNumber(const std::string& number) {
  vexalCursor<T> c;
  if (selectByNumber(c, number) == 0) return {};
  return c.currentReference();
}

template <class C>
void raiseCount(const dbReference<C>& category) {
  vexalCursor<C> c(cursorWritable);
  // A missing category is left alone, and a count already at int4's maximum stays there instead of
  // wrapping.
  if (C* r = c.moveToExisting(category); r != nullptr && r->count < std::numeric_limits<int4>::max()) {
    r->count += 1;
    c.storeCurrent();
  }
}

template <class T>
dbReference<T> insertPartner(const T& partner) {
  const dbReference<T> ref = insertRecord(partner);
  // The count grows after the insert, whatever number the new partner got.
  raiseCount(partner.category);
  return ref;
}

template <class T>
bool updatePartner(const dbReference<T>& partner, const T& changed) {
  vexalCursor<T> c(cursorWritable);
  // A null reference is refused before the lookup, and the whole record is replaced by `changed`.
  if (partner.getOid() == 0 || c.moveToExisting(partner) == nullptr) return false;
  c.record = changed;
  c.storeCurrent();
  return true;
}

bool customerHasSales(const dbReference<Customer>& customer) {
  dbQuery q;
  // No filter on cancellation here, so cancelled sales also block deleting a customer.
  q.appendText("customer=").addReference(&customer);
  vexalCursor<SaleOrder> c;
  return c.selectByQuery(q) > 0;
}

bool supplierHasOrders(const dbReference<Supplier>& supplier) {
  dbQuery q;
  q.appendText("supplier=").addReference(&supplier);
  vexalCursor<PurchaseOrder> c;
  return c.selectByQuery(q) > 0;
}

template <class T>
void removeRecord(const dbReference<T>& ref) {
  vexalCursor<T> c(cursorWritable);
  // A record that is already gone is skipped without error.
  if (c.moveToExisting(ref) != nullptr) c.removeCurrent();
}

template <class T, class C>
std::vector<PartnerRow> partnerRows(const dbReference<C>& category, const std::string& idFragment,
                                    const std::string& nameFragment) {
  dbQuery q;
  // `join` holds " and " only once a condition is in the query. For example, with a null category
  // and id fragment "A", the text is just "id like" with the bound pattern.
  const char* join = "";
  if (category.getOid() != 0) {
    q.appendText("category=").addReference(&category);
    join = " and ";
  }
  if (!idFragment.empty()) {
    q.appendText(std::string(join) + "id like ").bindPattern(idFragment, dbQuery::matchContains);
    join = " and ";
  }
  if (!nameFragment.empty()) q.appendText(std::string(join) + "name like ").bindPattern(nameFragment, dbQuery::matchContains);

  std::vector<PartnerRow> rows;
  vexalCursor<T> c;
  vexalCursor<C> cat;
  // An empty query, meaning no category and both fragments empty, selects every partner.
  const int n = q.first() == nullptr ? c.selectAll() : c.selectByQuery(q);
  if (n > 0) {
    do {
      c.fetchCurrent();
      PartnerRow r;
      r.oid = c.currentOid;
      // A partner whose category no longer exists gets an empty category cell.
      if (const C* k = cat.moveToExisting(c.record.category)) r.category = k->name;
      r.id = c.record.id;
      r.name = c.record.name;
      r.person = c.record.person;
      r.telephone = c.record.telephone;
      r.email = c.record.email;
      r.mark = markOf(c.record);
      rows.push_back(std::move(r));
    } while (c.next());
  }
  return rows;
}

std::optional<OrderPeriod> customerSalesPeriod(const dbReference<Customer>& customer) {
  dbQuery q;
  // Cancelled sales are left out of a customer's period, unlike the supplier's, which counts every
  // purchase order.
  q.appendText("cancel=false and customer=").addReference(&customer);
  return period<SaleOrder>(q);
}

std::optional<OrderPeriod> supplierOrdersPeriod(const dbReference<Supplier>& supplier) {
  dbQuery q;
  q.appendText("supplier=").addReference(&supplier);
  return period<PurchaseOrder>(q);
}

CustomerExtras customerExtras(const dbReference<Customer>& customer) {
  CustomerExtras x;
  vexalCursor<Customer> c;
  const Customer* r = c.moveToExisting(customer);
  // A customer that no longer exists gives three empty cells.
  if (r == nullptr) return x;
  vexalCursor<CustomerCategory> cat;
  const CustomerCategory* k = cat.moveToExisting(r->category);
  if (k != nullptr && k->expireDay != 0) x.expiry = formatDbDate(r->expireDate);
  // The four address lines are joined with no separator between them.
  x.address = std::string(r->address1) + r->address2 + r->address3 + r->address4;
  x.remark = r->remark;
  return x;
}

// Only these instantiations are compiled, so the templates link only for Customer and Supplier
// with their own category types.
template std::vector<CategoryRow<CustomerCategory>> categoryRows<CustomerCategory>();
template std::vector<CategoryRow<SupplierCategory>> categoryRows<SupplierCategory>();
template bool numberTaken<Customer>(const std::string&, std::optional<std::string_view>);
template bool numberTaken<Supplier>(const std::string&, std::optional<std::string_view>);
template dbReference<Customer> insertPartner<Customer>(const Customer&);
template dbReference<Supplier> insertPartner<Supplier>(const Supplier&);
template bool updatePartner<Customer>(const dbReference<Customer>&, const Customer&);
template bool updatePartner<Supplier>(const dbReference<Supplier>&, const Supplier&);
template dbReference<Customer> partnerByNumber<Customer>(const std::string&);
template dbReference<Supplier> partnerByNumber<Supplier>(const std::string&);
template void raiseCount<CustomerCategory>(const dbReference<CustomerCategory>&);
template void raiseCount<SupplierCategory>(const dbReference<SupplierCategory>&);
template void removeRecord<Customer>(const dbReference<Customer>&);
template void removeRecord<Supplier>(const dbReference<Supplier>&);
template std::vector<PartnerRow> partnerRows<Customer, CustomerCategory>(const dbReference<CustomerCategory>&,
                                                                       const std::string&, const std::string&);
template std::vector<PartnerRow> partnerRows<Supplier, SupplierCategory>(const dbReference<SupplierCategory>&,
                                                                       const std::string&, const std::string&);

}  // namespace purchasing
