#pragma once
// Categories: the records that sort others into groups and that the editors add, rename and
// delete in place. One service for all of them, without a window:
//
//   category table      its users    the users' field    numbered
//   ProductCategory     Product      category            yes
//   Unit                Product      unit                no
//   PackageCategory     Package      category            no
//   OptionCategory      Option       category            no
//   CustomerCategory    Customer     category            yes (with a discount and membership days)
//   SupplierCategory    Supplier     category            yes
//   ExpenseCategory     Expense      category            no
//
// Contract:
// - A name is unique within its table: an add, or a change to a name another category of the
//   table holds, is refused (NameTaken). A category may keep its own name. Names are compared
//   exactly (case, blanks and all) as bound values, never as condition text.
// - A category that a record of its users refers to (by reference) is in use and is not removed
//   (InUse).
// - A category that no longer exists is Missing; nothing is written then.
// - Every change is written into the open transaction: the editor's opener, or the window, commits
//   or rolls it back. The record's texts are copied by the write; they need to live only during
//   the call.
// - A numbered category also holds the prefix and the next number of its members' automatic
//   numbers (automaticNumber); the category dialog's numbers are read by readCategoryNumbers, so
//   that no typed number reaches a conversion error: the next number is an int4 of
//   0..2147483647, a customer category's discount a percentage 0..100 (one stored byte) and its
//   membership length 0..32767 days (two stored bytes).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine286/insert_record.h"
#include "engine286/query.h"
#include "engine286/reference.h"
#include "model/customer.h"
#include "model/customer_category.h"
#include "model/expense.h"
#include "model/expense_category.h"
#include "model/option.h"
#include "model/option_category.h"
#include "model/package.h"
#include "model/package_category.h"
#include "model/product.h"
#include "model/product_category.h"
#include "model/supplier.h"
#include "model/supplier_category.h"
#include "model/unit.h"
#include "model/vexal_cursor.h"

namespace qb::categories {

// The records that refer to a category of T (Users<T>::Record), and the condition that finds
// them (Users<T>::condition followed by the category's reference).
template <class R>
struct ReferredToBy {
  using Record = R;
  static constexpr const char* condition = "category=";
};
template <class T>
struct Users;
template <>
struct Users<ProductCategory> : ReferredToBy<Product> {};
template <>
struct Users<Unit> : ReferredToBy<Product> {
  static constexpr const char* condition = "unit=";
};
template <>
struct Users<PackageCategory> : ReferredToBy<Package> {};
template <>
struct Users<OptionCategory> : ReferredToBy<Option> {};
template <>
struct Users<CustomerCategory> : ReferredToBy<Customer> {};
template <>
struct Users<SupplierCategory> : ReferredToBy<Supplier> {};
template <>
struct Users<ExpenseCategory> : ReferredToBy<Expense> {};

// A category with the prefix and next number of its members' automatic numbers.
template <class T>
concept Numbered = requires(T t) {
  t.initString;
  t.count;
};

enum class Change {
  Done,
  NameTaken,  // another category of the table has the name
  InUse,      // a record refers to it
  Missing,    // the category does not exist (any more)
};

// The first record of T (any table with a `name`: a category table, Option) with exactly this
// name, or null.
template <class T>
dbReference<T> named(std::string_view name) {
  dbQuery q;
  q.appendText("name=").bindText(name);
  vexalCursor<T> c;
  return c.selectByQuery(q) > 0 ? c.currentReference() : dbReference<T>();
}
template <class T>
bool nameTaken(std::string_view name) {
  return named<T>(name).getOid() != 0;
}

// True when a record of the category's users refers to it.
template <class T>
bool inUse(dbReference<T> category) {
  dbQuery q;
  q.appendText(Users<T>::condition).addReference(&category);
  vexalCursor<typename Users<T>::Record> c;
  return c.selectByQuery(q) > 0;
}

// Inserts a category with the values of `values`; `added` receives it.
template <class T>
Change add(const T& values, dbReference<T>* added = nullptr) {
  if (nameTaken<T>(values.name)) return Change::NameTaken;
  const dbReference<T> ref = insertRecord(values);
  if (added != nullptr) *added = ref;
  return Change::Done;
}

// Gives the category every value of `values` (for a name-only category, its name).
template <class T>
Change change(dbReference<T> category, const T& values) {
  vexalCursor<T> c(cursorWritable);
  if (category.getOid() == 0 || c.moveToExisting(category) == nullptr) return Change::Missing;
  if (std::string_view(values.name) != std::string_view(c.record.name) && nameTaken<T>(values.name))
    return Change::NameTaken;
  c.record = values;
  c.storeCurrent();
  return Change::Done;
}

// Removes the category unless it is in use.
template <class T>
Change remove(dbReference<T> category) {
  vexalCursor<T> c(cursorWritable);
  if (category.getOid() == 0 || c.moveToExisting(category) == nullptr) return Change::Missing;
  if (inUse(category)) return Change::InUse;
  c.removeCurrent();
  return Change::Done;
}

// ---- numbered categories

// A whole number written in decimal (optional sign, surrounding blanks allowed) that lies in
// [low, high]; nothing otherwise.
std::optional<std::int64_t> wholeNumberIn(std::string_view text, std::int64_t low, std::int64_t high);

// The category dialog's number fields read and checked; `error` names the first field at fault.
struct CategoryNumbers {
  std::int32_t count = 1;
  std::int32_t discount = 0;
  std::int32_t expireDay = 0;
};
enum class CategoryNumberError { None, Count, Discount, ExpireDay };
// With `customer` false the discount and the days are not read (they stay 0).
CategoryNumberError readCategoryNumbers(std::string_view count, std::string_view discount,
                                        std::string_view expireDay, bool customer, CategoryNumbers& out);

// The automatic number of a new member of a category: the prefix followed by the count in
// decimal without leading zeros ("A" and 7 give "A7"; an empty prefix gives "7").
std::string automaticNumber(std::string_view initString, std::int32_t count);

}  // namespace qb::categories
