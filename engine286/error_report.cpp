/*
 * Holds two independent functions. dbErrorKindThrows names the kinds that end in an exception.
 * dbFormatError builds the text for a kind from its message, integer argument and system text.
 */
#include "engine286/error_report.h"

#include <cstdio>

bool dbErrorKindThrows(int kind) {
  switch (kind) {
    case checkFailed:
    case arithmeticFault:
    case indexOutOfBounds:
    case fileFault:
    case noMemory:
    case upgradeDeadlock:
    case nullReference:
    case lockLost:
    case readOnlyDatabase:
      return true;
    default:
      return false;
  }
}

std::string dbFormatError(int kind, const char* message, int argument, const char* systemText) {
  char line[1024];
  // Replacing a null message with "" keeps the string concatenations below from ever receiving
  // null.
  const char* msg = message != nullptr ? message : "";
  switch (kind) {
    case checkFailed:
      // A consistency check says nothing; a damaged file says what was found.
      return message != nullptr ? std::string(msg) + "\n" : std::string();
    case badQuery:
      // For example, message "syntax error" with argument 12 gives "syntax error in position
      // 12\n".
      std::snprintf(line, sizeof line, "%s in position %d\n", msg, argument);
      return line;
    case arithmeticFault:
    case openFailed:
    case inverseMismatch:
      return std::string(msg) + "\n";
    case indexOutOfBounds:
      std::snprintf(line, sizeof line, "Index %d is out of range\n", argument);
      return line;
    case fileFault: {
      char sys[257];
      // The system text is copied into a 257-byte buffer, so at most 256 characters of it are
      // kept.
      std::snprintf(sys, sizeof sys, "%s", systemText != nullptr ? systemText : "");
      return std::string(msg) + ": " + sys + "\n";
    }
    case noMemory:
      std::snprintf(line, sizeof line, "Not enough memory: failed to allocate %d bytes\n", argument);
      return line;
    case upgradeDeadlock:
      return "Deadlock is caused by upgrading shared locks to exclusive";
    case nullReference:
      return "Null object reference is accessed\n";
    case lockLost:
      return "Lock is revoked by some other client";
    case readOnlyDatabase:
      return "Attempt to modify readonly database";
    default:
      // Kinds not listed above yield an empty string.
      return std::string();
  }
}
