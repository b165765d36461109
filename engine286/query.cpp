/*
 * Builds the element chains behind queries and fragments. Elements come from a process-wide pool
 * guarded by a mutex, and every text or string value is copied into a buffer that the element owns
 * and that the pool frees when the element is returned. dbElementChain keeps a pointer to its last
 * next-link, so link() appends in constant time and splice() moves a whole chain without walking
 * it. The operand flag records whether the last append was condition text, and appendString uses
 * it to choose between a string value and more text. dbQuery adds LIKE-pattern binding and
 * parenthesised groups on top, and its reset clears both the chain and the compiled form.
 */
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
    // Pops from the free list under the lock, or allocates when the list is empty. Either way the
    // element is reset to its defaults, so no link, kind or owned buffer from its last use
    // survives.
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
    // The walk frees each element's owned copy and stops at the last element so that its next link
    // can point at the old free list. The whole chain then joins the list with one locked update.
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
  // Allocated once and never deleted, so the pool outlives every static query. Initialisation of a
  // function-local static is thread-safe in C++.
  static ElementPool* pool = new ElementPool;
  return *pool;
}

char* copyText(std::string_view text);
// A null text is taken as the empty text.
char* copyText(const char* text) { return copyText(std::string_view(text != nullptr ? text : "")); }

char* copyText(std::string_view text) {
  // One extra byte holds the terminator, so the copy reads as a C string. An empty text gives a
  // one-byte buffer holding only the terminator.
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
  // An owned copy takes the place of the passed pointer, so a text element never points at caller
  // memory.
  if (owned != nullptr) e->ptr = owned;
  *tail = e;
  // The tail moves to the new element's next link, which is where the following append lands.
  tail = &e->next;
  return e;
}

}  // namespace

void dbCompiledQuery::destroy() {
  // Only the condition tree and the ORDER BY expressions go back through the node allocator; the
  // ORDER BY and FOLLOW BY list nodes are plain heap objects.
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

// --- dbElementChain ----------------------------------------------------------

void dbElementChain::append(std::uint8_t kind, const void* ptr, const dbTableDescriptor* table) {
  if (kind == dbqText) {
    link(tail, kind, nullptr, nullptr, copyText(static_cast<const char*>(ptr)));
  } else {
    link(tail, kind, ptr, table);
  }
  // Only a text element leaves a value expected; any parameter makes the next plain string
  // condition text again.
  operand = kind == dbqText;
}

void dbElementChain::appendText(std::string_view text) {
  link(tail, dbqText, nullptr, nullptr, copyText(text));
  operand = true;
}

void dbElementChain::appendValue(std::string_view value) {
  link(tail, dbqString, nullptr, nullptr, copyText(value));
  operand = false;
}

void dbElementChain::appendString(const char* text) {
  if (operand) {
    // A null text becomes an empty value here, just as it becomes an empty text in append().
    appendValue(text != nullptr ? text : "");
  } else {
    append(dbqText, text, nullptr);
  }
}

void dbElementChain::reset() {
  elements().give(first);
  first = nullptr;
  tail = &first;
  operand = false;
}

void dbElementChain::splice(dbElementChain& other) {
  // An empty other leaves this tail in place; otherwise the tail moves to other's last link. This
  // chain's operand flag is left untouched.
  if (other.first != nullptr) {
    *tail = other.first;
    tail = other.tail;
  }
  other.first = nullptr;
  other.tail = &other.first;
  other.operand = false;
}

// --- dbQueryFragment -------------------------------------------------------

dbQueryFragment::dbQueryFragment(dbQueryFragment&& other) noexcept { *this = std::move(other); }

dbQueryFragment& dbQueryFragment::operator=(dbQueryFragment&& other) noexcept {
  if (this != &other) {
    reset();
    // The flag is read before splice() clears it on the source.
    const bool operand = other.chain_.operand;
    chain_.splice(other.chain_);
    chain_.operand = operand;
  }
  return *this;
}

dbQueryFragment& dbQueryFragment::appendElement(std::uint8_t kind, const void* ptr, const dbTableDescriptor* table) {
  chain_.append(kind, ptr, table);
  return *this;
}

dbQueryFragment& dbQueryFragment::appendString(const char* text) {
  chain_.appendString(text);
  return *this;
}

dbQueryFragment& dbQueryFragment::assignFieldPath(const char* field, const char* component) {
  reset();
  chain_.append(dbqText, field, nullptr);
  if (component != nullptr) {
    chain_.append(dbqText, ".", nullptr);
    chain_.append(dbqText, component, nullptr);
  }
  // Each text append set the flag, so it is cleared here to make the next appendString add
  // condition text.
  chain_.operand = false;
  return *this;
}

// --- dbQuery ---------------------------------------------------------------

dbQuery::dbQuery(const char* text) { chain_.append(dbqText, text, nullptr); }

void dbQuery::reset() {
  // Both the elements and the compiled tree are released, so the next select must compile again.
  chain_.reset();
  destroy();
}

dbQuery& dbQuery::assignText(const char* text) {
  reset();
  return appendElement(dbqText, text);
}

dbQuery& dbQuery::appendElement(std::uint8_t kind, const void* ptr, const dbTableDescriptor* target) {
  chain_.append(kind, ptr, target);
  return *this;
}

dbQuery& dbQuery::appendString(const char* text) {
  chain_.appendString(text);
  return *this;
}

dbQuery& dbQuery::appendText(std::string_view text) {
  chain_.appendText(text);
  return *this;
}

dbQuery& dbQuery::bindText(std::string_view value) {
  chain_.appendValue(value);
  return *this;
}

std::string dbQuery::escapePattern(std::string_view value) {
  std::string out;
  out.reserve(value.size() * 2);
  for (std::size_t i = 0; i < value.size();) {
    // The character length keeps the bytes of a double-byte character together, so a trail byte
    // equal to "_" or the escape is never escaped. For "50%_" the result is "50\%\_". The reserve
    // covers the case where every byte is escaped.
    std::size_t n = cp950CharLength(value.data() + i, value.size() - i);
    if (n == 1 && (value[i] == '%' || value[i] == '_' || value[i] == kPatternEscape)) out.push_back(kPatternEscape);
    out.append(value.data() + i, n);
    i += n;
  }
  return out;
}

dbQuery& dbQuery::bindPattern(std::string_view value, PatternKind kind) {
  std::string pattern;
  // For matchContains and "a_b" the bound value is "%a\_b%"; matchExact adds no wildcard.
  if (kind == matchSuffix || kind == matchContains) pattern.push_back('%');
  pattern += escapePattern(value);
  if (kind == matchPrefix || kind == matchContains) pattern.push_back('%');
  bindText(pattern);
  appendText(" escape '\\'");
  chain_.operand = false;  // what follows is condition text again
  return *this;
}

dbQuery& dbQuery::appendGroup(dbQueryFragment& fragment) {
  chain_.append(dbqText, "(", nullptr);
  chain_.splice(fragment.chain_);
  chain_.append(dbqText, ")", nullptr);
  // The "(" text set the flag, so it is cleared after ")" to make the next appendString condition
  // text.
  chain_.operand = false;
  return *this;
}
