#pragma once
// Method trampolines: how a condition calls a query-callable method of a
// structure (for example the calendar parts of a date).
//
// A method is a component descriptor of its structure with a type of
// 10 + result type; `parts` names the structure's field and `storedOffset` is
// the structure's stored offset. The general trampoline copies the structure
// out of the stored row into a temporary object and calls the method on it; when
// the structure's stored layout equals its application layout the table
// replaces it by the direct form, which calls the method on the stored bytes.

#include <cstring>

#include "engine286/field_descriptor.h"
#include "engine286/types.h"

class dbAnyMethodTrampoline {
 public:
  explicit dbAnyMethodTrampoline(dbFieldDescriptor* method) : method_(method) {}
  virtual ~dbAnyMethodTrampoline() = default;

  // Calls the method for the stored row `row` and writes the result.
  virtual void callMethod(const byte* row, void* result) = 0;
  // The direct form replacing this one (this object is deleted).
  virtual dbAnyMethodTrampoline* makeDirect() = 0;

  dbFieldDescriptor* method() const { return method_; }

 protected:
  dbFieldDescriptor* method_;
};

template <class S, class R>
class dbMethodFastTrampoline : public dbAnyMethodTrampoline {
 public:
  using Method = R (S::*)() const;
  dbMethodFastTrampoline(dbFieldDescriptor* method, Method m) : dbAnyMethodTrampoline(method), m_(m) {}

  void callMethod(const byte* row, void* result) override {
    // One-to-one layout: the stored bytes are the object.
    S value;
    std::memcpy(static_cast<void*>(&value), row + method_->storedOffset, sizeof(S));
    R r = (value.*m_)();
    std::memcpy(result, &r, sizeof(R));
  }
  dbAnyMethodTrampoline* makeDirect() override { return this; }

 private:
  Method m_;
};

template <class S, class R>
class dbMethodTrampoline : public dbAnyMethodTrampoline {
 public:
  using Method = R (S::*)() const;
  dbMethodTrampoline(dbFieldDescriptor* method, Method m) : dbAnyMethodTrampoline(method), m_(m) {}

  void callMethod(const byte* row, void* result) override {
    S value;
    // parts of a method is its structure; the structure's components carry
    // row offsets and offsets inside S.
    method_->parts->parts->copyLevel(reinterpret_cast<byte*>(&value), row, 0);
    R r = (value.*m_)();
    std::memcpy(result, &r, sizeof(R));
  }
  dbAnyMethodTrampoline* makeDirect() override {
    dbAnyMethodTrampoline* direct = new dbMethodFastTrampoline<S, R>(method_, m_);
    delete this;
    return direct;
  }

 private:
  Method m_;
};
