#pragma once
// dbPreparedQuery: a condition compiled once and selected again with new
// values, for lookups made by the same condition time after time (a product
// by its number, a customer by its number, whether a number is taken).
//
// Built once from condition text and parameter slots the query owns. Before a
// select the caller sets the slots' values (copied in: a temporary may be
// passed) and selects with query(); the compiled form is kept from select to
// select, on the same table. Typed or stored text goes into a slot and is
// compared as a value: it never becomes condition text.
//
//   static thread_local dbPreparedQuery byNumber = dbPreparedQuery::of("id=", dbPreparedQuery::kText);
//   cursor.selectByQuery(byNumber.bind(typed));
//
// A slot keeps its value until it is set again; a new slot starts empty (0,
// the empty text, the null reference). Setting a value of another type than
// the slot's, or a slot that does not exist, is a program error (dbException).
// Not thread-safe: keep one per thread (thread_local) or guard it.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "engine286/query.h"
#include "engine286/reference.h"

class dbTableDescriptor;

class dbPreparedQuery {
 public:
  enum SlotKind : std::uint8_t { kText, kPattern, kInt4, kInt8, kReal8, kReference };

  dbPreparedQuery() = default;
  dbPreparedQuery(dbPreparedQuery&&) = delete;  // the query's elements point into the slots

  // The common shape "<field>=<one slot>", e.g. of("id=", kText).
  static dbPreparedQuery of(std::string_view condition, SlotKind kind) {
    return dbPreparedQuery(condition, kind);
  }

  // Condition text (the program's own, never typed or stored text).
  dbPreparedQuery& text(std::string_view condition);
  // A value slot: a string compared as a value, a number or a reference.
  dbPreparedQuery& slot(SlotKind kind, const dbTableDescriptor* refTable = nullptr);
  // A LIKE pattern slot for "<field> like ": the value's own "%", "_" and
  // escape bytes match themselves; `kind` adds "%" before and/or after.
  dbPreparedQuery& patternSlot(dbQuery::PatternKind kind);

  dbPreparedQuery& set(std::size_t slot, std::string_view value);
  dbPreparedQuery& set(std::size_t slot, const char* value) { return set(slot, std::string_view(value ? value : "")); }
  dbPreparedQuery& set(std::size_t slot, std::int32_t value);
  dbPreparedQuery& set(std::size_t slot, std::int64_t value);
  dbPreparedQuery& set(std::size_t slot, double value);
  dbPreparedQuery& set(std::size_t slot, const dbAnyReference& value);

  // Sets slot 0 (and the next ones in order) and returns the query to select with.
  template <class... Values>
  dbQuery& bind(const Values&... values) {
    std::size_t k = 0;
    (set(k++, values), ...);
    return query_;
  }

  dbQuery& query() { return query_; }
  std::size_t slotCount() const { return slots_.size(); }

 private:
  dbPreparedQuery(std::string_view condition, SlotKind kind) {
    text(condition);
    slot(kind);
  }

  struct Slot {
    SlotKind kind = kText;
    dbQuery::PatternKind pattern = dbQuery::matchExact;
    std::string text;
    const char* chars = "";  // what the query reads: text.c_str()
    std::int32_t int4 = 0;
    std::int64_t int8 = 0;
    double real8 = 0;
    oid_t reference = 0;
  };
  Slot& at(std::size_t slot, SlotKind kind);

  std::deque<Slot> slots_;  // a deque: a slot's address stays as slots are added
  dbQuery query_;
};
