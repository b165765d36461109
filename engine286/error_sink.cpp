/*
 * Holds the one process-wide error sink behind a single mutex that both installing and writing
 * take, so each line reaches the sink whole; with no sink set, lines go to stderr and are flushed
 * at once.
 */
#include "engine286/error_sink.h"

#include <cstdio>
#include <mutex>
#include <utility>

namespace {
std::mutex& sinkMutex() {
  static std::mutex m;
  return m;
}
dbErrorSink& currentSink() {
  static dbErrorSink sink;
  return sink;
}
}  // namespace

dbErrorSink dbSetErrorSink(dbErrorSink sink) {
  std::lock_guard<std::mutex> lock(sinkMutex());
  return std::exchange(currentSink(), std::move(sink));
}

void dbWriteErrorLine(std::string_view line) {
  std::lock_guard<std::mutex> lock(sinkMutex());
  if (currentSink()) {
    currentSink()(line);
    return;
  }
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}
