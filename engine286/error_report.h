#pragma once
// How each engine error kind is reported: the exact line written to the
// standard error stream and whether dbDatabase::reportError then throws.

#include <string>

#include "engine286/exception.h"

// True for the kinds that throw dbException after their line is written.
bool dbErrorKindThrows(int kind);

// The line written for an error (empty for the kinds that write nothing).
// `systemText` is the system's text of the error code, used by fileFault only.
std::string dbFormatError(int kind, const char* message, int argument, const char* systemText);
