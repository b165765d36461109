#pragma once
// dbException: what the engine throws for a failed operation, and the error
// kinds it carries.
//
// A plain value class: kind, an owned copy of the message (null when none) and
// an integer argument (position, index, size or system error code). Internal
// consistency checks go through assertOrThrow, which throws kind checkFailed
// with no message and argument 0.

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

class dbException {
 public:
  dbException(int kind, const char* message = nullptr, int argument = 0);
  dbException(const dbException& other);
  dbException& operator=(const dbException& other);
  ~dbException();

  int getErrCode() const { return kind_; }
  const char* getMsg() const { return message_; }
  int getArg() const { return argument_; }

 private:
  int kind_;
  char* message_;
  int argument_;
};

// Throws dbException(checkFailed) when the condition does not hold. Always
// active, also in release builds.
inline void assertOrThrow(bool condition) {
  if (!condition) throw dbException(checkFailed);
}
