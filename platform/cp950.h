#pragma once
// Code page 950 text at the Qt boundary.
//
// Stored and printed texts are 8-bit code page 950 bytes (std::string); windows show QString.
// These convert between them through the program's one converter (model/cp950_text.h, which also
// holds the character rules this header passes on: cp950Boundary, cp950CharStart, cp950Upper).
// Lengths in the cut and wrap rules count code page 950 bytes (a Chinese character is two
// bytes), never Qt characters.

#include <QString>
#include <cstddef>
#include <string>
#include <string_view>

#include "model/cp950_text.h"

namespace qb {

// A QString as code page 950 bytes; a character the code page cannot hold becomes "?".
std::string toCp950(const QString& text);

// Code page 950 bytes as a QString; a byte sequence that is not valid becomes U+FFFD per byte.
QString fromCp950(std::string_view bytes);

// The number of code page 950 bytes of `text`.
std::size_t cp950Length(const QString& text);

}  // namespace qb
