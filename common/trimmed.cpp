/*
 * Removes leading and trailing bytes of code 32 or below and gives the rest as a new string.
 */
#include "common/trimmed.h"

namespace qb {

namespace {
// The unsigned cast keeps bytes of 128 and above, which are negative as char, from counting as
// blank.
bool isBlank(char c) { return static_cast<unsigned char>(c) <= 32; }
}  // namespace

std::string trimmed(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return std::string(text);
}

}  // namespace qb
