#pragma once
// Login passwords are stored as salted slow hashes (argon2id at the interactive limits, the
// self-describing "$argon2id$..." text of libsodium), never in the clear. The hash text goes
// into the employee's `barcode` field; a typed or scanned password is checked against it.

#include <string>
#include <string_view>

namespace password {

// The hash text of `plain` (a fresh random salt each call). Throws std::runtime_error when
// the library cannot start or runs out of memory.
std::string hash(std::string_view plain);

// True when `stored` is a hash text that `plain` matches. A stored text that is not a hash
// (an old clear password before the data upgrade converted it) never matches.
bool verify(const std::string& stored, std::string_view plain);

// True when `stored` has the form of a hash text made by hash().
bool isHash(std::string_view stored);

}  // namespace password
