#pragma once
// qbtest::ErrorLines: while the object lives, the lines the engine and the model write
// (engine286/error_sink.h) are kept here instead of reaching the standard error stream.
//
//   qbtest::ErrorLines errors;
//   EXPECT_FALSE(db.openFile("t", "t.vxl"));
//   EXPECT_EQ(errors.take(), "Database file was corrupted: ...\n");

#include <mutex>
#include <string>
#include <string_view>

#include "engine286/error_sink.h"

namespace qbtest {

class ErrorLines {
 public:
  ErrorLines() {
    previous_ = dbSetErrorSink([this](std::string_view line) {
      std::lock_guard<std::mutex> lock(mutex_);
      text_.append(line);
    });
  }
  ~ErrorLines() { dbSetErrorSink(std::move(previous_)); }
  ErrorLines(const ErrorLines&) = delete;
  ErrorLines& operator=(const ErrorLines&) = delete;

  // Every line written since the last take(), joined; then forgets them.
  std::string take() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string out;
    out.swap(text_);
    return out;
  }

 private:
  std::mutex mutex_;
  std::string text_;
  dbErrorSink previous_;
};

}  // namespace qbtest
