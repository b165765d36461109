#pragma once
// dbSymbolTable: the program-wide table of interned names.
//
// Keywords of the condition language, table names and field names are entered
// once; afterwards a name is identified by the address of its interned text, so
// comparing two names is comparing two pointers. The table is shared by every
// thread and guarded by its own mutex. Entries live until the program ends.
//
// The keywords are entered on first use of the table, before any other name,
// so a field or table can never take a keyword's spelling from it.

#include <cstdint>

class dbSymbolTable {
 public:
  // Token value of names entered only as identifiers (table and field names).
  static constexpr int identTag = 0;

  // Looks `name` up. When present, `name` is replaced by the interned text and
  // the stored token value is returned. Otherwise the name is entered with
  // `tokenValue` (a private copy when `copy` is set, else the caller's text,
  // which must then live for the rest of the program), `name` is set to the
  // interned text and `tokenValue` is returned.
  static int add(const char*& name, int tokenValue, bool copy = true);

  // The interned text of `name`, entering it as an identifier (value 0) when new.
  static const char* intern(const char* name);

  // Looks `name` (of `length` bytes, not necessarily zero-terminated) up
  // without entering it. Returns the interned text and sets `tokenValue`, or
  // returns null when the name is unknown.
  static const char* find(const char* name, std::size_t length, int& tokenValue);

  // The hash used to place names: h = h * 31 + byte over the bytes, unsigned 32-bit.
  static std::uint32_t hash(const char* name, std::size_t length);

  static constexpr unsigned kBuckets = 1009;
};
