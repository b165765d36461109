#pragma once
// Lookups of a record by its number, the ones the sale screen and the lists
// make time after time (a product or a partner by the number typed, whether
// a sale or order number is taken), and the first number that no record has.
// Each table's condition "id=<number>" is prepared once per thread and
// compiled at its first select; every lookup binds the new number as a value
// (typed text never becomes condition text) and selects again.
//
// The query returned is the calling thread's own and stays bound to the
// number until the next lookup of the same table in that thread: select with
// it at once.

#include <cstdint>
#include <optional>
#include <string_view>

#include "engine286/prepared_query.h"
#include "engine286/table_descriptor.h"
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

// Whether a record of type T has this number: one lookup.
template <class T>
bool numberTaken(std::int32_t number) {
  vexalCursor<T> c;
  return c.selectByQuery(byIntNumber<T>(number)) != 0;
}

// The first value from `from` up to the largest int4 that the int4 field `field` (a top-level
// field's name, such as "id") of no row of `table` holds; nothing when every one of them is held.
// One walk over the table's rows in stored order that reads the field in place, fetching no
// record: at most as many values as the table has rows can be held, so the first free value lies
// within that many past `from`, and the held ones in that span are marked in a bitmap. Takes the
// transaction's read lock first, as a select does; a row too short for the field is reported as
// a damaged file.
std::optional<std::int32_t> firstFreeValue(dbTableDescriptor& table, const char* field, std::int32_t from);

// The first number from `from` up to the largest int4 that no record of type T has; nothing when
// every one of them is taken. One lookup when `from` is free, as it usually is; when it is taken,
// one walk over T's numbers (firstFreeValue), never one lookup per taken number.
template <class T>
std::optional<std::int32_t> firstFreeNumber(std::int32_t from) {
  if (!numberTaken<T>(from)) return from;
  return firstFreeValue(T::dbDescriptor, "id", from);
}
