#include "engine286/query.h"

#include <cstring>
#include <mutex>

#include "engine286/expr_node.h"
#include "engine286/text_bytes.h"

namespace {

// Recycles query elements for the life of the program (never destroyed, so
// queries in static objects may be reset at any time).
class ElementPool {
 public:
  dbQueryElement* take() {
    std::lock_guard<std::mutex> guard(mutex_);
    dbQueryElement* e = free_;
    if (e != nullptr) {
      free_ = e->next;
    } else {
      e = new dbQueryElement;
    }
    *e = dbQueryElement();
    return e;
  }
  // Returns a whole chain.
  void give(dbQueryElement* first) {
    if (first == nullptr) return;
    dbQueryElement* last = first;
    for (;;) {
      delete[] last->owned;
      last->owned = nullptr;
      if (last->next == nullptr) break;
      last = last->next;
    }
    std::lock_guard<std::mutex> guard(mutex_);
    last->next = free_;
    free_ = first;
  }

 private:
  std::mutex mutex_;
  dbQueryElement* free_ = nullptr;
};

ElementPool& elements() {
  static ElementPool* pool = new ElementPool;
  return *pool;
}

char* copyText(std::string_view text);
// A null text is taken as the empty text.
char* copyText(const char* text) { return copyText(std::string_view(text != nullptr ? text : "")); }

char* copyText(std::string_view text) {
  char* copy = new char[text.size() + 1];
  std::memcpy(copy, text.data(), text.size());
  copy[text.size()] = '\0';
  return copy;
}

// Appends an element at *tail; text elements and string values get their own copy.
dbQueryElement* link(dbQueryElement**& tail, std::uint8_t kind, const void* ptr, const dbTableDescriptor* table,
                     char* owned = nullptr) {
  dbQueryElement* e = elements().take();
  e->kind = kind;
  e->ptr = ptr;
  e->refTable = table;
  e->owned = owned;
  if (owned != nullptr) e->ptr = owned;
  *tail = e;
  tail = &e->next;
  return e;
}

}  // namespace

void dbCompiledQuery::destroy() {
  dbExprNodeAllocator::release(tree);
  tree = nullptr;
  while (order != nullptr) {
    dbOrderByNode* next = order->next;
    dbExprNodeAllocator::release(order->expr);
    delete order;
    order = next;
  }
  while (follow != nullptr) {
    dbFollowByNode* next = follow->next;
    delete follow;
    follow = next;
  }
  table = nullptr;
  startFrom = startNone;
  startVariable = nullptr;
}

// --- dbQueryFragment -------------------------------------------------------

dbQueryFragment::dbQueryFragment(dbQueryFragment&& other) noexcept { *this = std::move(other); }

dbQueryFragment& dbQueryFragment::operator=(dbQueryFragment&& other) noexcept {
  if (this != &other) {
    reset();
    first_ = other.first_;
    tail_ = first_ == nullptr ? &first_ : other.tail_;
    operand_ = other.operand_;
    other.first_ = nullptr;
    other.tail_ = &other.first_;
    other.operand_ = false;
  }
  return *this;
}

void dbQueryFragment::reset() {
  elements().give(first_);
  first_ = nullptr;
  tail_ = &first_;
  operand_ = false;
}

dbQueryFragment& dbQueryFragment::appendElement(std::uint8_t kind, const void* ptr, const dbTableDescriptor* table) {
  if (kind == dbqText) {
    link(tail_, kind, nullptr, nullptr, copyText(static_cast<const char*>(ptr)));
  } else {
    link(tail_, kind, ptr, table);
  }
  operand_ = kind == dbqText;
  return *this;
}

dbQueryFragment& dbQueryFragment::appendString(const char* text) {
  if (operand_) {
    link(tail_, dbqString, nullptr, nullptr, copyText(text));
    operand_ = false;
    return *this;
  }
  return appendElement(dbqText, text);
}

dbQueryFragment& dbQueryFragment::assignFieldPath(const char* field, const char* component) {
  reset();
  appendElement(dbqText, field);
  if (component != nullptr) {
    appendElement(dbqText, ".");
    appendElement(dbqText, component);
  }
  operand_ = false;
  return *this;
}

// --- dbQuery ---------------------------------------------------------------

dbQuery::dbQuery(const char* text) {
  appendElement(dbqText, text);
}

void dbQuery::reset() {
  elements().give(first_);
  first_ = nullptr;
  tail_ = &first_;
  operand_ = false;
  destroy();
}

dbQuery& dbQuery::assignText(const char* text) {
  reset();
  return appendElement(dbqText, text);
}

dbQuery& dbQuery::appendElement(std::uint8_t kind, const void* ptr, const dbTableDescriptor* table) {
  if (kind == dbqText) {
    link(tail_, kind, nullptr, nullptr, copyText(static_cast<const char*>(ptr)));
  } else {
    link(tail_, kind, ptr, table);
  }
  operand_ = kind == dbqText;
  return *this;
}

dbQuery& dbQuery::appendString(const char* text) {
  if (operand_) {
    link(tail_, dbqString, nullptr, nullptr, copyText(text));
    operand_ = false;
    return *this;
  }
  return appendElement(dbqText, text);
}

dbQuery& dbQuery::appendText(std::string_view text) {
  link(tail_, dbqText, nullptr, nullptr, copyText(text));
  operand_ = true;
  return *this;
}

dbQuery& dbQuery::bindText(std::string_view value) {
  link(tail_, dbqString, nullptr, nullptr, copyText(value));
  operand_ = false;
  return *this;
}

std::string dbQuery::escapePattern(std::string_view value) {
  std::string out;
  out.reserve(value.size() * 2);
  for (std::size_t i = 0; i < value.size();) {
    std::size_t n = cp950CharLength(value.data() + i, value.size() - i);
    if (n == 1 && (value[i] == '%' || value[i] == '_' || value[i] == kPatternEscape)) out.push_back(kPatternEscape);
    out.append(value.data() + i, n);
    i += n;
  }
  return out;
}

dbQuery& dbQuery::bindPattern(std::string_view value, PatternKind kind) {
  std::string pattern;
  if (kind == matchSuffix || kind == matchContains) pattern.push_back('%');
  pattern += escapePattern(value);
  if (kind == matchPrefix || kind == matchContains) pattern.push_back('%');
  bindText(pattern);
  appendText(" escape '\\'");
  operand_ = false;  // what follows is condition text again
  return *this;
}

dbQuery& dbQuery::appendGroup(dbQueryFragment& fragment) {
  appendElement(dbqText, "(");
  if (fragment.first_ != nullptr) {
    *tail_ = fragment.first_;
    tail_ = fragment.tail_;
    fragment.first_ = nullptr;
    fragment.tail_ = &fragment.first_;
    fragment.operand_ = false;
  }
  appendElement(dbqText, ")");
  operand_ = false;
  return *this;
}
