/*
 * Builds a prepared condition by appending text and value elements to the query, each value
 * element pointing at a field of a slot in the deque. Setting a value later changes that field in
 * place, so the compiled query reads the new value. Slots are set by their index in the order they
 * were added.
 */
#include "engine286/prepared_query.h"

#include "engine286/exception.h"

dbPreparedQuery& dbPreparedQuery::text(std::string_view condition) {
  query_.appendText(condition);
  return *this;
}

dbPreparedQuery& dbPreparedQuery::slot(SlotKind kind, const dbTableDescriptor* refTable) {
  // A pattern slot must also append the escape clause and start with its empty pattern, which only
  // patternSlot does.
  assertOrThrow(kind != kPattern, "A pattern slot is added by patternSlot");
  Slot& s = slots_.emplace_back();
  s.kind = kind;
  switch (kind) {
    case kText:
      query_.appendElement(dbqStringPtr, &s.chars);
      break;
    case kInt4:
      query_.appendElement(dbqInt4, &s.int4);
      break;
    case kInt8:
      query_.appendElement(dbqInt8, &s.int8);
      break;
    case kReal8:
      query_.appendElement(dbqReal8, &s.real8);
      break;
    case kReference:
      query_.appendElement(dbqReference, &s.reference, refTable);
      break;
    case kPattern:
      break;
  }
  return *this;
}

dbPreparedQuery& dbPreparedQuery::patternSlot(dbQuery::PatternKind kind) {
  Slot& s = slots_.emplace_back();
  s.kind = kPattern;
  s.pattern = kind;
  query_.appendElement(dbqStringPtr, &s.chars);
  query_.appendText(" escape '\\'");
  set(slots_.size() - 1, std::string_view());
  return *this;
}

dbPreparedQuery::Slot& dbPreparedQuery::at(std::size_t slot, SlotKind kind) {
  if (slot >= slots_.size()) dbCheckFailed("Prepared query has no slot %zu", slot);
  Slot& s = slots_[slot];
  // A text value may set a kText or a kPattern slot; every other kind must match exactly.
  const bool textual = kind == kText && (s.kind == kText || s.kind == kPattern);
  if (!textual && s.kind != kind) dbCheckFailed("Slot %zu of a prepared query holds another type", slot);
  return s;
}

dbPreparedQuery& dbPreparedQuery::set(std::size_t slot, std::string_view value) {
  Slot& s = at(slot, kText);
  if (s.kind == kPattern) {
    s.text.clear();
    if (s.pattern == dbQuery::matchSuffix || s.pattern == dbQuery::matchContains) s.text.push_back('%');
    s.text += dbQuery::escapePattern(value);
    if (s.pattern == dbQuery::matchPrefix || s.pattern == dbQuery::matchContains) s.text.push_back('%');
  } else {
    s.text.assign(value);
  }
  // Re-pointed after each change, because assigning to the string can move its buffer.
  s.chars = s.text.c_str();
  return *this;
}

dbPreparedQuery& dbPreparedQuery::set(std::size_t slot, std::int32_t value) {
  at(slot, kInt4).int4 = value;
  return *this;
}

dbPreparedQuery& dbPreparedQuery::set(std::size_t slot, std::int64_t value) {
  at(slot, kInt8).int8 = value;
  return *this;
}

dbPreparedQuery& dbPreparedQuery::set(std::size_t slot, double value) {
  at(slot, kReal8).real8 = value;
  return *this;
}

dbPreparedQuery& dbPreparedQuery::set(std::size_t slot, const dbAnyReference& value) {
  at(slot, kReference).reference = value.getOid();
  return *this;
}
