#pragma once
// The rules behind the category dialog and its openers (product, supplier and customer
// categories), without a window.
//
// The dialog's numbers are read here and checked against the fields they go into, so that no
// typed number reaches a conversion error (which would roll back the whole open transaction):
// the next automatic number is an int4 of 0..2147483647, a customer category's discount a
// percentage 0..100 (one stored byte) and its membership length 0..32767 days (two stored bytes).
//
// A category name is looked up as a bound value, never as condition text.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine286/query.h"
#include "model/vexal_cursor.h"

namespace catalogue {

// A whole number written in decimal (optional sign, surrounding blanks allowed) that lies in
// [low, high]; nothing otherwise.
std::optional<std::int64_t> wholeNumberIn(std::string_view text, std::int64_t low, std::int64_t high);

// The dialog's number fields read and checked; `error` names the first field at fault.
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

// True when a record of T (a table with a `name`: a category table such as ProductCategory,
// SupplierCategory or CustomerCategory, or Unit) has exactly this name.
template <class T>
bool nameTaken(std::string_view name) {
  dbQuery q;
  q.appendText("name=").bindText(name);
  vexalCursor<T> c;
  return c.selectByQuery(q) > 0;
}
template <class T>
bool categoryNameTaken(std::string_view name) {
  return nameTaken<T>(name);
}

}  // namespace catalogue
