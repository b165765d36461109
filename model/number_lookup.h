#pragma once
// Lookups of a record by its number, the ones the sale screen and the lists
// make time after time (a product or a partner by the number typed, whether
// a sale or order number is taken). Each table's condition "id=<number>" is
// prepared once per thread and compiled at its first select; every lookup
// binds the new number as a value (typed text never becomes condition text)
// and selects again.
//
// The query returned is the calling thread's own and stays bound to the
// number until the next lookup of the same table in that thread: select with
// it at once.

#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

#include "engine286/prepared_query.h"
#include "model/vexal_cursor.h"

// The query "id=<number>" for a record type whose number is text.
template <class T>
dbQuery& byTextNumber(std::string_view number) {
  static thread_local dbPreparedQuery query = dbPreparedQuery::of("id=", dbPreparedQuery::kText);
  return query.bind(number);
}

// The query "id=<number>" for a record type whose number is an int4.
template <class T>
dbQuery& byIntNumber(std::int32_t number) {
  static thread_local dbPreparedQuery query = dbPreparedQuery::of("id=", dbPreparedQuery::kInt4);
  return query.bind(number);
}

// The first number from `from` up to the largest int4 that no record of type T has; nothing when
// every one of them is taken. One lookup for `from` and one more for each taken number after it;
// the walk stops at the largest int4 and never steps past it.
template <class T>
std::optional<std::int32_t> firstFreeNumber(std::int32_t from) {
  for (std::int32_t n = from;; ++n) {
    vexalCursor<T> c;
    if (c.selectByQuery(byIntNumber<T>(n)) == 0) return n;
    if (n == std::numeric_limits<std::int32_t>::max()) return std::nullopt;
  }
}
