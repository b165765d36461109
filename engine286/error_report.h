#pragma once
// How each engine error kind is reported: the exact line written to the
// standard error stream and whether dbDatabase::reportError then throws.
//
// The engine's error texts, here and where the engine reports them (open,
// commit, locks), are kept word for word, spelling slips such as "moode" and
// "Inverse references ... is" included, on purpose: callers, tests and the
// logs of existing installations match them exactly.

#include <string>

#include "engine286/exception.h"

// True for the kinds that throw dbException after their line is written.
bool dbErrorKindThrows(int kind);

// The line written for an error (empty for the kinds that write nothing).
// `systemText` is the system's text of the error code, used by fileFault only.
std::string dbFormatError(int kind, const char* message, int argument, const char* systemText);
