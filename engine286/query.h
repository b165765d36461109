#pragma once
// dbQuery: a search condition as a chain of condition-text pieces and bound
// parameters, together with its compiled form.
//
// Texts and values alternate the way a condition is written: a text piece ends
// where a value belongs, the value follows as a parameter element, and the text
// goes on in the next piece. Tokens never span two elements.
//
// Text pieces are copied into the query, so a temporary string may be passed.
// Most parameters are bound by address and read when the query runs: changing
// the bound variable and selecting again uses the new value without
// recompiling. Such variables must outlive every select with the query.
//
// Typed or stored text must never become condition text. Bind it with
// bindText() (an exact value) or bindPattern() (a LIKE pattern with the text's
// wildcards escaped); both keep their own copy of the text.
//
// Not thread-safe as an object: build a query in one thread. compileMutex
// serialises compilation of one query between selecting threads.

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

class dbTableDescriptor;
class dbFieldDescriptor;
template <class T>
class dbReference;
struct dbExprNode;

// Element kinds; the numbers are fixed (the compiler derives node kinds from them).
enum dbQueryElementKind : std::uint8_t {
  dbqText = 0,
  dbqBool = 1,
  dbqInt1 = 2,
  dbqInt2 = 3,
  dbqInt4 = 4,
  dbqInt8 = 5,
  dbqReal4 = 6,
  dbqReal8 = 7,
  dbqString = 8,          // address of the first character of a zero-terminated text
  dbqStringPtr = 9,       // address of a `const char*` variable
  dbqReference = 10,      // address of a 32-bit object id; carries the referenced table
  dbqArrayOfRef = 11,     // address of a dbAnyArray of references
  dbqArrayOfRefPtr = 12,  // address of a pointer to such an array
  dbqRawBinary = 13,      // address of the bytes
};

struct dbQueryElement {
  dbQueryElement* next = nullptr;
  const void* ptr = nullptr;  // the text (kind 0) or the bound address
  std::uint8_t kind = dbqText;
  const dbTableDescriptor* refTable = nullptr;  // referenced table of a reference parameter
  char* owned = nullptr;  // the element's own copy of a text or string value, or null
};

// One ORDER BY key: a field of the query's table (also the LENGTH of one of its
// array fields) or an expression.
struct dbOrderByNode {
  dbOrderByNode* next = nullptr;
  const dbFieldDescriptor* field = nullptr;
  const dbTableDescriptor* table = nullptr;
  dbExprNode* expr = nullptr;
  bool ascent = true;
};

// One FOLLOW BY field: a reference or array-of-references field of the table.
struct dbFollowByNode {
  dbFollowByNode* next = nullptr;
  const dbFieldDescriptor* field = nullptr;
};

// The compiled form of a query, bound to one table.
class dbCompiledQuery {
 public:
  enum StartKind : std::uint8_t {
    startNone = 0,
    startFirst = 1,
    startLast = 2,
    startReference = 3,
    startArray = 4,
    startArrayPtr = 5,
  };

  dbExprNode* tree = nullptr;  // the condition, null when not compiled
  dbOrderByNode* order = nullptr;  // text order
  dbFollowByNode* follow = nullptr;  // reverse text order
  const dbTableDescriptor* table = nullptr;
  std::uint32_t schemaVersion = 0;
  StartKind startFrom = startNone;
  const void* startVariable = nullptr;  // bound address for kinds 3-5

  dbCompiledQuery() = default;
  dbCompiledQuery(const dbCompiledQuery&) = delete;
  dbCompiledQuery& operator=(const dbCompiledQuery&) = delete;
  ~dbCompiledQuery() { destroy(); }

  bool compiled() const { return tree != nullptr; }
  // Releases the tree and both lists and clears the form.
  void destroy();
};

// The element chain of a query or fragment: the first element, the tail link
// (so that appending needs no walk) and the operand flag (set after a text
// element: a plain text appended next is taken as a string value).
class dbElementChain {
 public:
  dbElementChain() = default;
  dbElementChain(const dbElementChain&) = delete;
  dbElementChain& operator=(const dbElementChain&) = delete;
  ~dbElementChain() { reset(); }

  // A text element (kind 0) gets its own copy of the text (null: empty).
  void append(std::uint8_t kind, const void* ptr, const dbTableDescriptor* refTable);
  void appendText(std::string_view text);
  // A string parameter holding its own copy of `value`.
  void appendValue(std::string_view value);
  // A value right after a text element, condition text otherwise.
  void appendString(const char* text);
  // Returns every element to the shared pool.
  void reset();
  // Moves the elements of `other` to the end of this chain; `other` is left empty.
  void splice(dbElementChain& other);

  dbQueryElement* first = nullptr;
  dbQueryElement** tail = &first;
  bool operand = false;
};

// A detached element chain, spliced into a query as a parenthesised group.
class dbQueryFragment {
 public:
  dbQueryFragment() = default;
  dbQueryFragment(const dbQueryFragment&) = delete;
  dbQueryFragment& operator=(const dbQueryFragment&) = delete;
  dbQueryFragment(dbQueryFragment&& other) noexcept;
  dbQueryFragment& operator=(dbQueryFragment&& other) noexcept;
  ~dbQueryFragment() = default;

  dbQueryFragment& appendElement(std::uint8_t kind, const void* ptr, const dbTableDescriptor* refTable = nullptr);
  // Condition text after a parameter, a copied string value after a text.
  dbQueryFragment& appendString(const char* text);
  dbQueryFragment& appendInt4(const std::int32_t* value) { return appendElement(dbqInt4, value); }
  // The texts of a field path: the field name, and "." and the component when given.
  dbQueryFragment& assignFieldPath(const char* field, const char* component = nullptr);

  void reset() { chain_.reset(); }
  dbQueryElement* first() const { return chain_.first; }
  bool empty() const { return chain_.first == nullptr; }

 private:
  friend class dbQuery;
  dbElementChain chain_;
};

class dbQuery : public dbCompiledQuery {
 public:
  dbQuery() = default;
  // One text element; the next plain text appended is taken as a string value.
  explicit dbQuery(const char* text);
  dbQuery(const dbQuery&) = delete;
  dbQuery& operator=(const dbQuery&) = delete;
  ~dbQuery() { reset(); }

  // Releases every element and the compiled form.
  void reset();
  dbQuery& assignText(const char* text);

  // The primitive under the others. A text element (kind 0) is copied.
  dbQuery& appendElement(std::uint8_t kind, const void* ptr, const dbTableDescriptor* refTable = nullptr);
  // Right after a text element: a string parameter holding a copy of `text`;
  // otherwise condition text.
  dbQuery& appendString(const char* text);
  dbQuery& appendText(std::string_view text);  // always condition text

  dbQuery& appendBool(const bool* v) { return appendElement(dbqBool, v); }
  dbQuery& appendInt4(const std::int32_t* v) { return appendElement(dbqInt4, v); }
  dbQuery& appendInt8(const std::int64_t* v) { return appendElement(dbqInt8, v); }
  dbQuery& appendReal8(const double* v) { return appendElement(dbqReal8, v); }
  // A bound 32-bit object id (the layout of a reference) to a record of `table`.
  dbQuery& appendReference(const std::uint32_t* oid, const dbTableDescriptor* target) {
    return appendElement(dbqReference, oid, target);
  }

  // Binds a copy of `value` as a string parameter, whatever came before:
  // the text is compared as a value and never parsed as condition text.
  dbQuery& bindText(std::string_view value);

  enum PatternKind { matchExact, matchPrefix, matchSuffix, matchContains };
  // Binds a LIKE pattern built from `value`: its own "%", "_" and escape bytes
  // match themselves, then "%" is added before and/or after as `kind` asks.
  // Appends the parameter and the text " escape '\'"; the caller writes
  // "field like " before it.
  dbQuery& bindPattern(std::string_view value, PatternKind kind);

  // Appends "(", moves the fragment's elements in (the fragment is left empty) and ")".
  dbQuery& appendGroup(dbQueryFragment& fragment);

  // Building forms used by the windows; each returns the query so calls chain.
  dbQuery& addInt4(const std::int32_t* value) { return appendInt4(value); }
  // A string value right after a text element, condition text otherwise.
  dbQuery& addString(const char* text) { return appendString(text); }
  // A bound reference to a record of T (T's table descriptor travels with it).
  template <class T>
  dbQuery& addReference(const dbReference<T>* ref) {
    return appendElement(dbqReference, ref, &T::dbDescriptor);
  }
  // Replaces the query by the fragment as a group / appends it as a group.
  dbQuery& assignFragment(dbQueryFragment& fragment) {
    reset();
    return appendGroup(fragment);
  }
  dbQuery& appendFragment(dbQueryFragment& fragment) { return appendGroup(fragment); }
  dbQuery& assignFragment(dbQueryFragment&& fragment) { return assignFragment(fragment); }
  dbQuery& appendFragment(dbQueryFragment&& fragment) { return appendGroup(fragment); }

  dbQueryElement* first() const { return chain_.first; }
  bool operandExpected() const { return chain_.operand; }

  // The escape character used by bindPattern.
  static constexpr char kPatternEscape = '\\';
  // `value` with every "%", "_" and escape character that stands as a character
  // of its own (not inside a double-byte character) preceded by the escape.
  static std::string escapePattern(std::string_view value);

  std::mutex compileMutex;
  std::int32_t positionOffset = 0;

 private:
  dbElementChain chain_;
};
