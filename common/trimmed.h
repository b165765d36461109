#pragma once
// Typed text with the blanks at both ends removed, as the searches and checks of every subsystem
// read it. A blank is any byte of code 32 or below (space, tab, line ends, other control
// characters); the bytes of a code page 950 character are all above that, so a Chinese text is
// never cut.

#include <string>
#include <string_view>

namespace qb {

std::string trimmed(std::string_view text);

}  // namespace qb
