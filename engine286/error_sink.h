#pragma once
// Where the engine and the model write the lines that say what went wrong: a reported error
// (dbDatabase::reportError), a query that does not compile, a fault met while evaluating a
// condition, a date out of range, a class whose fields were not all described. Each line ends in
// a newline.
//
// By default the lines go to the standard error stream. A program or a test installs its own sink
// (tests read the lines there instead of capturing the stream). The sink is process-wide; lines
// written by several threads at once reach it one at a time. Failed internal assertions, which
// end the process, always write to the standard error stream.

#include <functional>
#include <string_view>

using dbErrorSink = std::function<void(std::string_view line)>;

// Installs `sink` (an empty one restores the standard error stream); gives the one it replaces.
dbErrorSink dbSetErrorSink(dbErrorSink sink);

// Writes one line to the sink.
void dbWriteErrorLine(std::string_view line);
