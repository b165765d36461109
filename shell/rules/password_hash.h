#pragma once
// Login passwords are stored as salted slow hashes (argon2id, the self-describing
// "$argon2id$..." text of libsodium), never in the clear, in the employee's `barcode` field. A
// typed or scanned password is checked against it.
//
// Password tags: a login does not know whose password was typed, and checking the slow hash of
// every employee in turn costs about 80 ms each. So the stored text carries, after the hash, a
// tag of the password: "#" + 32 hex digits of a random key of this hash + 2 hex digits of the
// first byte of the keyed short hash (crypto_shorthash, SipHash) of the password under that key.
// A typed password whose tag differs cannot match and costs no slow hash; one in 256 wrong
// passwords passes the tag and is refused by the slow hash. One byte tells a guesser who holds
// the file almost nothing, and a key of each hash keeps equal passwords from having equal tags.
// A hash stored without a tag (before tags existed) is always checked by its slow hash; it gains
// its tag at the employee's next login (withTag).

#include <cstddef>
#include <string>
#include <string_view>

namespace password {

// The cost of new hashes: the interactive limits of libsodium (the default), or its minimum
// limits (tests and benchmarks that make many hashes). Checking a hash costs what it was made with.
enum class Cost { Interactive, Minimum };
void setCost(Cost cost);

// The stored text of `plain`: its hash (a fresh random salt each call) and its tag. Throws
// std::runtime_error when the library cannot start or runs out of memory.
std::string hash(std::string_view plain);

// True when `stored` (a stored text made by hash(), with or without its tag) is the hash of
// `plain`. A stored text that is not a hash (an old clear password before the data upgrade
// converted it) never matches.
bool verify(const std::string& stored, std::string_view plain);

// The cheap check first: false when `stored` has a tag and the tag of `plain` differs (then
// verify() would be false too); otherwise verify().
bool matches(const std::string& stored, std::string_view plain);

// True when `stored` has the form of a text made by hash() (with or without a tag).
bool isHash(std::string_view stored);
bool hasTag(std::string_view stored);

// `stored` (a hash of `plain` without a tag) with a tag of `plain` added; anything else unchanged.
std::string withTag(const std::string& stored, std::string_view plain);

}  // namespace password
