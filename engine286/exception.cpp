#include "engine286/exception.h"

#include <cstring>

namespace {
char* copyText(const char* text) {
  if (text == nullptr) return nullptr;
  size_t n = std::strlen(text) + 1;
  char* copy = new char[n];
  std::memcpy(copy, text, n);
  return copy;
}
}  // namespace

dbException::dbException(int kind, const char* message, int argument)
    : kind_(kind), message_(copyText(message)), argument_(argument) {}

dbException::dbException(const dbException& other)
    : kind_(other.kind_), message_(copyText(other.message_)), argument_(other.argument_) {}

dbException& dbException::operator=(const dbException& other) {
  if (this != &other) {
    char* copy = copyText(other.message_);
    delete[] message_;
    message_ = copy;
    kind_ = other.kind_;
    argument_ = other.argument_;
  }
  return *this;
}

dbException::~dbException() { delete[] message_; }
