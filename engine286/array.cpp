/*
 * Backs insertAt and removeAt index checks: prints the failed condition, then aborts.
 */
#include "engine286/array.h"

#include <cstdio>
#include <cstdlib>

void dbArrayCheckFailed(const char* text) {
  std::fprintf(stderr, "Assertion failed: %s\n", text);
  // Flushed first, since abort does not flush stream buffers.
  std::fflush(stderr);
  std::abort();
}
