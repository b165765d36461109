/*
 * Builds dbException's what() text with the same formatter that writes the error line, and
 * provides the printf-style helpers for consistency checks. describe asks dbFormatError for the
 * line, fetching the system's text only for fileFault, and falls back to a fixed description when
 * the kind writes nothing. dbCheckFailed sends the text to the error sink before it throws, so the
 * line is recorded even if the exception is caught.
 */
#include "engine286/exception.h"

#include <cstdarg>
#include <cstdio>

#include "engine286/error_report.h"
#include "engine286/error_sink.h"
#include "engine286/mapped_file.h"

namespace {

// The line written for the error, without its line feed; a plain description
// for the kinds that write none.
std::string describe(int kind, const char* message, int argument) {
  // Stays empty for every kind but fileFault; 257 bytes hold up to 256 characters and the
  // terminator.
  char systemText[257] = "";
  if (kind == fileFault) dbMappedFile::describeError(argument, systemText, sizeof systemText);
  std::string line = dbFormatError(kind, message, argument, systemText);
  while (!line.empty() && line.back() == '\n') line.pop_back();
  if (!line.empty()) return line;
  switch (kind) {
    case checkFailed: return "Database consistency check failed";
    case fileSizeLimit: return "Database file size limit is reached";
    default: return "Database error " + std::to_string(kind);
  }
}

}  // namespace

dbException::dbException(int kind, const char* message, int argument)
    : std::runtime_error(describe(kind, message, argument)),
      kind_(kind),
      message_(message != nullptr ? std::make_shared<const std::string>(message) : nullptr),
      argument_(argument) {}

std::string dbFormat(const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

void dbCheckFailed(const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  dbWriteErrorLine(std::string(text) + "\n");
  throw dbException(checkFailed, text);
}
