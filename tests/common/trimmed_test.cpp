// Trimming typed text: blanks and control characters off both ends, nothing else.

#include "common/trimmed.h"

#include <gtest/gtest.h>

namespace {

TEST(Trimmed, RemovesBytesOfCode32AndBelowAtBothEndsOnly) {
  struct Case {
    std::string typed;
    std::string expected;
  } cases[] = {
      {"", ""},
      {" \t\r\n", ""},
      {"  A1 ", "A1"},
      {"\x01Pie\x1f", "Pie"},
      {"a  b", "a  b"},                        // blanks inside stay
      {" \xa4\xfd\xa4\xfd ", "\xa4\xfd\xa4\xfd"},  // a Big5 text (bytes above 127) is not a blank
      {std::string("\0x\0", 3), "x"},
  };
  for (const Case& c : cases) EXPECT_EQ(qb::trimmed(c.typed), c.expected) << '"' << c.typed << '"';
}

}  // namespace
