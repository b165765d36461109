#pragma once
// Code page 950 text at the Qt boundary.
//
// Stored and printed texts are 8-bit code page 950 bytes with the Hong Kong supplement
// (std::string); windows show QString. These convert between them through the program's one
// converter (model/cp950_text.h, which also holds the character rules this header passes on:
// cp950Boundary, cp950CharStart, cp950Upper). Lengths in the cut and wrap rules count code page
// 950 bytes (a Chinese character is two bytes), never Qt characters.
//
// A typed text that holds a character neither code holds (an emoji, a simplified-only character)
// cannot be stored. A window checks its texts (storableOrSay(), platform/dialogs.h, which names
// the character) before it stores anything and keeps the typed work; toCp950() throws
// UnstorableText for such a text, so that nothing is ever stored as "?". A search or look-up text
// that cannot be stored matches nothing (searchCp950()).

#include <QString>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "model/cp950_text.h"

namespace qb {

// A QString as stored bytes; throws UnstorableText for a character neither code holds.
std::string toCp950(const QString& text);

// A QString as stored bytes with the first character that cannot be stored, if any ("?" stands
// for it in the bytes): for what is measured or shown, and for what is stored only once
// stored() said every character could be.
Cp950Written writeCp950(const QString& text);

// A search or look-up text as stored bytes; nothing when it holds a character that cannot be
// stored, since no stored text can then match it.
std::optional<std::string> searchCp950(const QString& text);

// The first character of `text` that cannot be stored (a surrogate pair as one character; a lone
// surrogate as U+FFFD); an empty text when every character can.
QString unstorableCharacter(const QString& text);

// "「" + character + "」不能儲存." for the first character of `text` that cannot be stored; an
// empty text when every character can.
QString unstorableMessage(const QString& text);

// Stored bytes as a QString; a byte that starts no character becomes U+FFFD.
QString fromCp950(std::string_view bytes);

// The number of stored bytes of `text` ("?" counts one byte for a character that cannot be
// stored).
std::size_t cp950Length(const QString& text);

}  // namespace qb
