#pragma once
// dbException: what the engine throws for a failed operation, and the error
// kinds it carries.
//
// A standard exception: what() is the line the engine writes to the standard
// error stream for the error (engine286/error_report.h), without its line
// feed, so that whoever catches it (the program's exception box, a log) can
// say what went wrong. Every error has a text; a kind that writes no line of
// its own gets a plain description. The three values the engine reports stay
// readable: the kind (getErrCode), the message (getMsg, null when none) and
// the integer argument (getArg: a position, index, size or system error code).
// Copies share the texts and never throw.
//
// Internal consistency checks go through assertOrThrow or dbCheckFailed: the
// check's text is written to the error stream and thrown as the message of
// kind checkFailed.

#include <memory>
#include <stdexcept>
#include <string>

enum dbErrorKind : signed char {
  checkFailed = 0,
  badQuery = 1,
  arithmeticFault = 2,
  indexOutOfBounds = 3,
  openFailed = 4,
  fileFault = 5,
  noMemory = 6,
  upgradeDeadlock = 7,
  nullReference = 8,
  lockLost = 9,
  fileSizeLimit = 10,
  inverseMismatch = 11,
  readOnlyDatabase = 12,
};

class dbException : public std::runtime_error {
 public:
  explicit dbException(int kind, const char* message = nullptr, int argument = 0);

  int getErrCode() const noexcept { return kind_; }
  const char* getMsg() const noexcept { return message_ != nullptr ? message_->c_str() : nullptr; }
  int getArg() const noexcept { return argument_; }

 private:
  int kind_;
  std::shared_ptr<const std::string> message_;
  int argument_;
};

// The text of a printf format, cut at 511 bytes: the found-fault lines of the
// file checks and audits.
std::string dbFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Writes the text (printf format) and a line feed to the error stream, then
// throws dbException(checkFailed, text).
[[noreturn]] void dbCheckFailed(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Throws as dbCheckFailed(message) when the condition does not hold. Always
// active, also in release builds.
inline void assertOrThrow(bool condition, const char* message) {
  if (!condition) dbCheckFailed("%s", message);
}
