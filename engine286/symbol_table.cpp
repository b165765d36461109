/*
 * Maps each name spelling to one interned pointer and a token value in a single process-wide
 * table. The Table is built on first use and enters the scanner's keywords before any other name.
 * add, intern and find then all go through its mutex. Entries are chained in 1009 buckets chosen
 * by dbSymbolTable::hash, are added at the head of their bucket and are never removed.
 */
#include "engine286/symbol_table.h"

#include <cstring>
#include <memory>
#include <mutex>

#include "engine286/query_scanner.h"

namespace {

// name points either at the caller's text or at copy. The stored hash is compared before length
// and bytes.
struct Entry {
  Entry* next;
  const char* name;
  std::size_t length;
  std::uint32_t hash;
  int value;
  std::unique_ptr<char[]> copy;  // owned text, when the entry copied its name
};

class Table {
 public:
  // Runs once, inside table()'s static initialisation, so the keywords go in without the mutex.
  // Because copy is false, the scanner's own pointers are stored.
  Table() {
    for (const auto& k : dbQueryScanner::keywords()) {
      const char* name = k.name;
      insertLocked(name, std::strlen(name), k.token, false);
    }
  }
  int add(const char*& name, int value, bool copy) {
    std::lock_guard<std::mutex> guard(mutex_);
    return insertLocked(name, std::strlen(name), value, copy);
  }

  const char* find(const char* name, std::size_t length, int& value) {
    std::lock_guard<std::mutex> guard(mutex_);
    const std::uint32_t h = dbSymbolTable::hash(name, length);
    for (Entry* e = buckets_[h % dbSymbolTable::kBuckets]; e != nullptr; e = e->next) {
      if (e->hash == h && e->length == length && std::memcmp(e->name, name, length) == 0) {
        value = e->value;
        return e->name;
      }
    }
    return nullptr;
  }

 private:
  // The caller holds mutex_. A duplicate keeps its first value: name is redirected to the stored
  // text and that value is returned.
  int insertLocked(const char*& name, std::size_t length, int value, bool copy) {
    const std::uint32_t h = dbSymbolTable::hash(name, length);
    Entry*& head = buckets_[h % dbSymbolTable::kBuckets];
    for (Entry* e = head; e != nullptr; e = e->next) {
      if (e->hash == h && e->length == length && std::memcmp(e->name, name, length) == 0) {
        name = e->name;
        return e->value;
      }
    }
    auto* e = new Entry{head, name, length, h, value, nullptr};
    if (copy) {
      e->copy.reset(new char[length + 1]);
      std::memcpy(e->copy.get(), name, length);
      e->copy[length] = '\0';
      e->name = e->copy.get();
    }
    head = e;
    name = e->name;
    return value;
  }

  std::mutex mutex_;
  Entry* buckets_[dbSymbolTable::kBuckets] = {};
};

// Never destroyed: descriptors of static record types hold interned names
// until the very end of the program.
Table& table() {
  static Table* instance = new Table;
  return *instance;
}

}  // namespace

std::uint32_t dbSymbolTable::hash(const char* name, std::size_t length) {
  std::uint32_t h = 0;
  // Example: "ab" gives 97*31+98 = 3105, which lands in bucket 3105 % 1009 = 78.
  for (std::size_t i = 0; i < length; i++) h = h * 31 + static_cast<unsigned char>(name[i]);
  return h;
}

int dbSymbolTable::add(const char*& name, int tokenValue, bool copy) {
  return table().add(name, tokenValue, copy);
}

// A name already entered, keywords included, returns its existing text, and the 0 passed here is
// ignored.
const char* dbSymbolTable::intern(const char* name) {
  add(name, 0, true);
  return name;
}

const char* dbSymbolTable::find(const char* name, std::size_t length, int& tokenValue) {
  return table().find(name, length, tokenValue);
}
