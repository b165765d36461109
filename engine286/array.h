#pragma once
// dbAnyArray and dbArray<T>: a counted run of elements, stored as an array field
// (references to line records, bytes of fonts and pictures).
//
// After a fetch the elements may lie in the database image (or a caller's
// buffer): the array then owns nothing (allocated 0) and must never write
// there. Every change first gives the array a buffer of its own, so a fetched
// row is changed only when the record is stored in a transaction. Copies are
// deep: a copy owns its own elements, so no buffer is ever freed twice.
//
// Index checks are always on: at() throws dbException(checkFailed) for an index
// not below the length; insertAt/removeAt with a bad index stop the program with
// "index <= len" / "index < len" (a caller error).

#include <cstring>
#include <new>
#include <type_traits>

#include "engine286/exception.h"
#include "engine286/types.h"

// Prints "Assertion failed: <text>" to the error stream and aborts.
[[noreturn]] void dbArrayCheckFailed(const char* text);

class dbAnyArray {
 public:
  size_t length() const { return len_; }
  // Element slots owned by the array (0 = owns nothing).
  size_t allocatedSlots() const { return static_cast<size_t>(allocated_); }
  const void* base() const { return elems_; }

 protected:
  dbAnyArray() = default;
  ~dbAnyArray() = default;

  nat4 len_ = 0;
  void* elems_ = nullptr;
  int4 allocated_ = 0;
};

template <class T>
class dbArray : public dbAnyArray {
  static_assert(std::is_trivially_copyable_v<T>, "array elements are stored bytes");

 public:
  dbArray() = default;
  ~dbArray() { release(); }

  dbArray(const dbArray& other) { copyFrom(other); }
  dbArray& operator=(const dbArray& other) {
    if (this != &other) {
      release();
      copyFrom(other);
    }
    return *this;
  }
  dbArray(dbArray&& other) noexcept { steal(other); }
  dbArray& operator=(dbArray&& other) noexcept {
    if (this != &other) {
      release();
      steal(other);
    }
    return *this;
  }

  // Read access to element i.
  const T* at(size_t i) const {
    if (i >= len_) dbCheckFailed("Array index %zu is out of range (%zu elements)", i, size_t(len_));
    return data() + i;
  }
  // Write access to element i: an array that does not own its elements first
  // copies them into a buffer of its own.
  T* at(size_t i) {
    if (i >= len_) dbCheckFailed("Array index %zu is out of range (%zu elements)", i, size_t(len_));
    own();
    return data() + i;
  }
  T operator[](size_t i) const { return *at(i); }

  const T* elements() const { return data(); }
  // The elements in a buffer the array owns (copied first when needed).
  T* writableElements() {
    own();
    return data();
  }

  // Inserts a copy of e before position i (i <= length).
  void insertAt(const T& e, size_t i) {
    if (i > len_) dbArrayCheckFailed("index <= len");
    T copy = e;  // e may live inside this array
    if (len_ < static_cast<size_t>(allocated_)) {
      T* p = data();
      std::memmove(static_cast<void*>(p + i + 1), p + i, (len_ - i) * sizeof(T));
      p[i] = copy;
    } else {
      size_t capacity = len_ == 0 ? 8 : 2 * static_cast<size_t>(len_);
      T* fresh = allocate(capacity);
      const T* old = data();
      if (i > 0) std::memcpy(static_cast<void*>(fresh), old, i * sizeof(T));
      fresh[i] = copy;
      if (len_ > i) std::memcpy(static_cast<void*>(fresh + i + 1), old + i, (len_ - i) * sizeof(T));
      nat4 n = len_;
      release();
      len_ = n;
      elems_ = fresh;
      allocated_ = static_cast<int4>(capacity);
    }
    ++len_;
  }
  void append(const T& e) { insertAt(e, len_); }

  // Removes element i (i < length).
  void removeAt(size_t i) {
    if (i >= len_) dbArrayCheckFailed("index < len");
    size_t n = --len_;
    if (i == n || allocated_ != 0) {
      T* p = static_cast<T*>(elems_);
      if (n > i) std::memmove(static_cast<void*>(p + i), p + i + 1, (n - i) * sizeof(T));
      return;
    }
    const T* old = data();
    T* fresh = allocate(n);
    std::memcpy(static_cast<void*>(fresh), old, i * sizeof(T));
    std::memcpy(static_cast<void*>(fresh + i), old + i + 1, (n - i) * sizeof(T));
    elems_ = fresh;
    allocated_ = static_cast<int4>(n);
  }

  // Fetch hook: n elements at `address` (not owned), or n owned slots when
  // address is null.
  void resizeForLoad(void* address, size_t n) {
    release();
    len_ = static_cast<nat4>(n);
    if (address != nullptr || n == 0) {
      elems_ = address;
    } else {
      elems_ = allocate(n);
      allocated_ = static_cast<int4>(n);
    }
  }
  static void loadHook(void* array, void* address, size_t n) {
    static_cast<dbArray*>(array)->resizeForLoad(address, n);
  }

  // n elements from `address`: copied into an owned buffer when `copy` is set
  // (and n is not 0), otherwise pointed at (the caller keeps them alive until
  // the record is stored).
  void assign(const T* address, size_t n, bool copy = true) {
    release();
    len_ = static_cast<nat4>(n);
    if (copy && n != 0) {
      T* fresh = allocate(n);
      std::memcpy(static_cast<void*>(fresh), address, n * sizeof(T));
      elems_ = fresh;
      allocated_ = static_cast<int4>(n);
    } else {
      elems_ = const_cast<T*>(address);
    }
  }

  void clear() { release(); }

 private:
  T* data() { return static_cast<T*>(elems_); }
  const T* data() const { return static_cast<const T*>(elems_); }

  static T* allocate(size_t n) { return new T[n](); }

  void own() {
    if (allocated_ == 0 && len_ != 0) assign(data(), len_, true);
  }

  void release() {
    if (allocated_ != 0) delete[] static_cast<T*>(elems_);
    elems_ = nullptr;
    len_ = 0;
    allocated_ = 0;
  }

  void copyFrom(const dbArray& other) {
    if (other.len_ != 0) assign(other.data(), other.len_, true);
  }

  void steal(dbArray& other) {
    len_ = other.len_;
    elems_ = other.elems_;
    allocated_ = other.allocated_;
    other.len_ = 0;
    other.elems_ = nullptr;
    other.allocated_ = 0;
  }
};
